#include "SoundSetup.h"

#include "common/InputLimits.h"
#include "engine/PcmBankReport.h"
#include "presets/ImportMessages.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstdio>

namespace quelo::cli
{
namespace
{
bool needsWholeNumber(const juce::RangedAudioParameter& parameter)
{
    return parameterKind(parameter) != "float" || parameter.getNormalisableRange().interval >= 1.0f;
}
} // namespace

juce::String parameterKind(const juce::RangedAudioParameter& parameter)
{
    if (dynamic_cast<const juce::AudioParameterChoice*>(&parameter) != nullptr)
        return "choice";
    if (dynamic_cast<const juce::AudioParameterBool*>(&parameter) != nullptr)
        return "bool";
    if (dynamic_cast<const juce::AudioParameterInt*>(&parameter) != nullptr)
        return "int";
    return "float";
}

juce::String numberText(double value)
{
    if (value == std::floor(value) && std::abs(value) < 1.0e15)
        return juce::String((juce::int64) value);
    return juce::String(value);
}

juce::String rangeText(const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    juce::String text = numberText(range.start) + ".." + numberText(range.end);
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*>(&parameter))
        text << " (" << choice->choices.joinIntoString(", ") << ")";
    return text;
}

std::optional<Failure> writeThroughTemporary(const juce::File& target,
                                             const std::function<bool(const juce::File&)>& write)
{
    juce::TemporaryFile temporary(target);
    if (!write(temporary.getFile()) || !temporary.overwriteTargetFileWithTemporary())
        return Failure{ "cannot write '" + target.getFullPathName() + "'", 1 };
    return std::nullopt;
}

juce::StringArray commandLineArguments(int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    return args;
}

int report(const char* tool, const Failure& failure)
{
    std::fprintf(stderr, "%s: %s\n", tool, failure.message.toRawUTF8());
    return failure.exitCode;
}

juce::File argumentFile(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

std::optional<Failure> applyParameterSettings(ZYRVSTAudioProcessor& processor,
                                              const std::vector<std::pair<juce::String, juce::String>>& sets)
{
    for (const auto& [id, valueText] : sets)
    {
        auto* parameter = processor.apvts.getParameter(id);
        if (parameter == nullptr)
        {
            juce::StringArray ids;
            for (auto* p : processor.getParameters())
                if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(p))
                    ids.add(withId->getParameterID());
            return Failure{ "unknown parameter ID '" + id + "'; valid IDs: " + ids.joinIntoString(", "), 2 };
        }

        const auto trimmed = valueText.trim();
        char* end = nullptr;
        const double value = std::strtod(trimmed.toRawUTF8(), &end);
        const bool numeric = trimmed.isNotEmpty() && end != nullptr && *end == '\0' && std::isfinite(value);
        const auto& range = parameter->getNormalisableRange();
        if (!numeric || value < range.start || value > range.end ||
            (needsWholeNumber(*parameter) && value != std::floor(value)))
            return Failure{ "bad value '" + valueText + "' for " + id + ": give a " +
                                (needsWholeNumber(*parameter) ? "whole number " : "number ") + "in " +
                                rangeText(*parameter),
                            2 };

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(parameter->convertTo0to1((float) value));
        parameter->endChangeGesture();
    }
    return std::nullopt;
}

std::optional<Failure> restoreStateFile(ZYRVSTAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;
    if (!file.existsAsFile() || !file.loadFileAsData(data))
        return Failure{ "cannot read state file '" + file.getFullPathName() + "'", 1 };

    // The plug-in's state is JUCE's binary wrapping of XML: a magic number, a length, the text.
    std::unique_ptr<juce::XmlElement> xml;
    size_t textSize = 0;
    if (const auto* text = quelo::input::checkedStateXml(data.getData(), data.getSize(), textSize))
        xml = juce::parseXML(juce::String::fromUTF8(text, (int) textSize));
    if (xml == nullptr || !xml->hasTagName(processor.apvts.state.getType()))
        return Failure{ "'" + file.getFullPathName() + "' is not a Quelovst state file", 1 };

    processor.setStateInformation(data.getData(), (int) data.getSize());
    return std::nullopt;
}

std::optional<Failure> loadPcmBank(ZYRVSTAudioProcessor& processor, const juce::File& manifestOrFolder)
{
    const auto report = processor.loadPcmBank(manifestOrFolder);
    if (!zyr::pcmreport::isSuccess(report))
        return Failure{ report, 1 };
    std::fprintf(stderr, "%s\n", report.toRawUTF8());
    return std::nullopt;
}

std::optional<Failure> importPreset(ZYRVSTAudioProcessor& processor, const juce::File& file, int index)
{
    const auto message = processor.importQueloPresetJson(file, index);
    if (!message.startsWith(quelo::importtext::successPrefix))
        return Failure{ message, 1 };
    std::fprintf(stderr, "%s\n", message.toRawUTF8());
    return std::nullopt;
}

} // namespace quelo::cli
