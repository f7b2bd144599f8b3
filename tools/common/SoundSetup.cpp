/*
 * Turns the words of a command line into changes to a ZYRVSTAudioProcessor, and whatever goes
 * wrong into a message and an exit status. The steps that change the processor or write a file
 * return nothing on success and a Failure otherwise, with status 2 for a bad parameter setting and
 * 1 for a file or content that was refused. The caller hands that Failure to report, which prints
 * it and gives back the status. The number parsers return an empty optional and leave the wording
 * to others. Where a state and a separate bank are both given, the state must be restored first.
 */
#include "SoundSetup.h"

#include "banks/PcmBankReport.h"
#include "common/InputFiles.h"
#include "common/InputLimits.h"
#include "common/OutputFiles.h"
#include "presets/ImportMessages.h"
#include "processor/PluginProcessor.h"

#include <cerrno>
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

// The three classes are siblings, so the order of the casts does not matter; whatever is none of
// them is called "float".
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
    // Below 1.0e15 a whole double is exact and fits the 64-bit cast, so 3.0 gives "3". Larger
    // values, infinities and NaN fail this test and take the other path.
    if (value == std::floor(value) && std::abs(value) < 1.0e15)
        return juce::String((juce::int64) value);
    return juce::String(value);
}

// For a choice the range is that of its indexes, and the names follow in index order, so a reader
// can count to the number to give.
juce::String rangeText(const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    juce::String text = numberText(range.start) + ".." + numberText(range.end);
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*>(&parameter))
        text << " (" << choice->choices.joinIntoString(", ") << ")";
    return text;
}

std::optional<Failure> writeThroughTemporary(const juce::File& target,
                                             const std::function<bool(const juce::File&)>& write,
                                             quelo::output::LinkAtName link)
{
    if (const auto written = quelo::output::writeWholeFile(target, write, link); written.failed())
        return Failure{ written.getErrorMessage(), 1 };
    return std::nullopt;
}

std::optional<double> parseNumber(const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;
    // begin and end point into trimmed, which must therefore outlive them.
    const char* begin = trimmed.toRawUTF8();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    // The end check refuses trailing text such as "3dB"; isfinite refuses "nan", "inf" and numbers
    // too large for a double, which strtod returns as infinity.
    if (end == begin || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The characters are checked before strtoll sees them, since it would also take a plus sign. "--5"
// fails because only one minus is removed before the check for digits.
std::optional<juce::int64> parseWholeNumber(const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto digits = trimmed.startsWithChar('-') ? trimmed.substring(1) : trimmed;
    // The largest 64-bit value has 19 digits. 9223372036854775808 has 19 as well and passes here,
    // and is then caught by ERANGE; 20 digits are refused even when they begin with zeros.
    if (digits.isEmpty() || !digits.containsOnly("0123456789") || digits.length() > 19)
        return std::nullopt;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(trimmed.toRawUTF8(), &end, 10);
    if (errno == ERANGE || end == nullptr || *end != '\0')
        return std::nullopt;
    return (juce::int64) value;
}

// Reads a double first, so "3.0" and "1e2" (100) count as whole numbers while "2.5" does not. The
// bound of 1.0e9 keeps the cast within int; negative numbers pass through.
std::optional<int> parseIndex(const juce::String& text)
{
    const auto trimmed = text.trim();
    char* end = nullptr;
    const double value = std::strtod(trimmed.toRawUTF8(), &end);
    if (trimmed.isEmpty() || end == nullptr || *end != '\0' || !std::isfinite(value) || value != std::floor(value) ||
        std::abs(value) > 1.0e9)
        return std::nullopt;
    return (int) value;
}

juce::String badIndex(const juce::String& text)
{
    return "bad --index '" + text + "': give a whole number (a library row from 0, or 0..4 for Synth 1..5)";
}

// Leaves out argv[0] and reads the rest as UTF-8; with no arguments the list is empty.
juce::StringArray commandLineArguments(int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    return args;
}

juce::String versionText(const char* tool)
{
    return juce::String(tool) + " " + JucePlugin_VersionString + "\n";
}

// Goes by whole code points, so a character of several bytes is judged once. Tabs and carriage
// returns count as control characters and are replaced as well.
juce::String printable(const juce::String& text, bool keepLineFeeds)
{
    juce::String shown;
    for (auto c : text)
    {
        const bool control = (c < 0x20 && !(c == '\n' && keepLineFeeds)) || (c >= 0x7f && c < 0xa0);
        const bool reorders =
            (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0x200e || c == 0x200f || c == 0x061c;
        const bool breaks = c == 0x2028 || c == 0x2029;
        // One replacement for one character, so the shown text keeps its length and the place of
        // the removed character stays visible.
        shown << (control || reorders || breaks ? (juce::juce_wchar) 0xfffd : c);
    }
    return shown;
}

int report(const char* tool, const Failure& failure)
{
    std::fprintf(stderr, "%s: %s\n", tool, printable(failure.message).toRawUTF8());
    return failure.exitCode;
}

// An absolute path is taken as it is, since getChildFile ignores the folder it is called on in
// that case.
juce::File argumentFile(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

// Settings are applied in the order given, so the last of two for the same ID wins. The first bad
// one ends the run, and those before it stay applied.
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
        // Both ends of the range are allowed: for a choice of 0..15, "0" and "15" pass, while "16"
        // and "2.5" are refused.
        if (!numeric || value < range.start || value > range.end ||
            (needsWholeNumber(*parameter) && value != std::floor(value)))
            return Failure{ "bad value '" + valueText + "' for " + id + ": give a " +
                                (needsWholeNumber(*parameter) ? "whole number " : "number ") + "in " +
                                rangeText(*parameter),
                            2 };

        // The gesture brackets the change as an edit by hand would, which is what JUCE expects
        // around setValueNotifyingHost. That call takes 0..1, so the value is converted: in a
        // linear range of 0..15, 3 becomes 0.2.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(parameter->convertTo0to1((float) value));
        parameter->endChangeGesture();
    }
    return std::nullopt;
}

std::optional<Failure> restoreStateFile(ZYRVSTAudioProcessor& processor, const juce::File& file,
                                        bool anotherBankFollows)
{
    const auto name = file.getFullPathName();
    juce::MemoryBlock data;
    // The whole file is in memory before the processor is touched, so a failed read leaves the
    // current sound alone.
    if (const auto read = quelo::input::readWholeFile(file, data); read.failed())
        return Failure{ "cannot read state file '" + name + "': " + read.getErrorMessage(), 1 };
    if (const auto restored = processor.restoreState(data.getData(), data.getSize()); restored.failed())
        return Failure{ "'" + name + "' is " + restored.getErrorMessage(), 1 };
    // The sound would be another than the state's: as with --pcm-bank, that is no success, unless
    // a bank given after the state takes its place.
    if (processor.getPcmBankProblem().isEmpty())
        return std::nullopt;
    const auto problem = "the PCM bank of state file '" + name + "' did not load: " + processor.getPcmBankProblem();
    if (!anotherBankFollows)
        return Failure{ problem, 1 };
    // This message does not pass through report, so it has to go through printable here.
    std::fprintf(stderr, "%s; --pcm-bank takes its place\n", printable(problem).toRawUTF8());
    return std::nullopt;
}

std::optional<Failure> loadPcmBank(ZYRVSTAudioProcessor& processor, const juce::File& manifestOrFolder,
                                   bool reportSuccess)
{
    const auto report = processor.loadPcmBank(manifestOrFolder);
    // The report is text in either case, and isSuccess tells which. A failed one is returned and
    // not printed, whatever reportSuccess says, so that it does not appear twice.
    if (!zyr::pcmreport::isSuccess(report))
        return Failure{ report, 1 };
    if (reportSuccess)
        std::fprintf(stderr, "%s\n", printable(report).toRawUTF8());
    return std::nullopt;
}

std::optional<Failure> importPreset(ZYRVSTAudioProcessor& processor, const juce::File& file, int index)
{
    const auto message = processor.importQueloPresetJson(file, index);
    // The importer answers with text only, so success is recognised by the shared prefix; a
    // success message that began otherwise would be reported as a failure.
    if (!message.startsWith(quelo::importtext::successPrefix))
        return Failure{ message, 1 };
    std::fprintf(stderr, "%s\n", printable(message).toRawUTF8());
    return std::nullopt;
}

} // namespace quelo::cli
