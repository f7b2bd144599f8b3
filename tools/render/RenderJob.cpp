#include "RenderJob.h"

#include "MidiInput.h"
#include "engine/PcmBankReport.h"
#include "presets/ImportMessages.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <unistd.h>

namespace quelo::render
{
namespace
{
/** Reports a fixed tempo; the instrument reads nothing else from the play head. */
class FixedTempoPlayHead final : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead(double beatsPerMinute) : bpm(beatsPerMinute) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(bpm);
        info.setIsPlaying(true);
        return info;
    }

private:
    double bpm;
};

juce::String kindOf(const juce::RangedAudioParameter& parameter)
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

bool needsWholeNumber(const juce::RangedAudioParameter& parameter)
{
    return kindOf(parameter) != "float" || parameter.getNormalisableRange().interval >= 1.0f;
}

/** Writes through a temporary file beside the target, so a failure never leaves a half-written file. */
std::optional<Failure> writeThroughTemporary(const juce::File& target,
                                             const std::function<bool(const juce::File&)>& write)
{
    juce::TemporaryFile temporary(target);
    if (!write(temporary.getFile()) || !temporary.overwriteTargetFileWithTemporary())
        return Failure{ "cannot write '" + target.getFullPathName() + "'", 1 };
    return std::nullopt;
}

int bitsFor(SampleFormat format)
{
    switch (format)
    {
    case SampleFormat::int16: return 16;
    case SampleFormat::int24: return 24;
    default: return 32;
    }
}
} // namespace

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
    constexpr juce::uint32 xmlMagic = 0x21324356;
    const bool wrapped = data.getSize() > 8 && juce::ByteOrder::littleEndianInt(data.getData()) == xmlMagic;
    std::unique_ptr<juce::XmlElement> xml;
    if (wrapped)
    {
        const auto length = (size_t) juce::ByteOrder::littleEndianInt(static_cast<const char*>(data.getData()) + 4);
        const auto available = juce::jmin(length, data.getSize() - 8);
        xml = juce::parseXML(juce::String::fromUTF8(static_cast<const char*>(data.getData()) + 8, (int) available));
    }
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

std::optional<Failure> saveStateFile(ZYRVSTAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    return writeThroughTemporary(file, [&state](const juce::File& temporary)
                                 { return temporary.replaceWithData(state.getData(), state.getSize()); });
}

juce::String parameterValuesJson(ZYRVSTAudioProcessor& processor)
{
    juce::String json = "{";
    bool first = true;
    for (auto* p : processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(p))
        {
            const auto& id = parameter->getParameterID();
            const auto raw = (double) processor.apvts.getRawParameterValue(id)->load();
            json << (first ? "" : ", ") << juce::JSON::toString(id) << ": " << numberText(raw);
            first = false;
        }
    return json + "}";
}

juce::String parameterListing(ZYRVSTAudioProcessor& processor)
{
    juce::String text = "ID\tname\tkind\trange\tdefault\n";
    for (auto* p : processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(p))
        {
            const double defaultValue = parameter->convertFrom0to1(parameter->getDefaultValue());
            text << parameter->getParameterID() << '\t' << parameter->getName(64) << '\t' << kindOf(*parameter) << '\t'
                 << rangeText(*parameter) << '\t' << numberText(defaultValue) << '\n';
        }
    return text;
}

std::optional<Failure> collectEvents(const RenderOptions& options, TimedEvents& events)
{
    events = noteEvents(options.notes);
    if (options.midiFile.isNotEmpty())
    {
        const auto result =
            readMidiFileEvents(juce::File::getCurrentWorkingDirectory().getChildFile(options.midiFile), events);
        if (result.failed())
            return Failure{ result.getErrorMessage(), 1 };
    }
    return std::nullopt;
}

std::optional<Failure> renderToFile(ZYRVSTAudioProcessor& processor, const RenderOptions& options,
                                    const TimedEvents& events)
{
    const double seconds = options.lengthSeconds.value_or(lastEventSeconds(events) + 2.0);
    const auto totalSamples = (juce::int64) std::llround(seconds * options.sampleRate);
    const auto schedule = scheduleEvents(events, options.sampleRate);

    const auto channelSet = options.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    if (!processor.setBusesLayout({ {}, { channelSet } }))
        return Failure{ "the instrument refused " + juce::String(options.channels) + " output channels", 2 };

    std::unique_ptr<FixedTempoPlayHead> playHead;
    if (options.bpm)
    {
        playHead = std::make_unique<FixedTempoPlayHead>(*options.bpm);
        processor.setPlayHead(playHead.get());
    }
    processor.setRateAndBufferSizeDetails(options.sampleRate, options.blockSize);
    processor.prepareToPlay(options.sampleRate, options.blockSize);

    const juce::File target = juce::File::getCurrentWorkingDirectory().getChildFile(options.outFile);
    const bool showProgress = isatty(STDERR_FILENO) && seconds > 20.0;

    auto failure = writeThroughTemporary(
        target,
        [&](const juce::File& temporary)
        {
            auto stream = std::make_unique<juce::FileOutputStream>(temporary);
            if (!stream->openedOk())
                return false;
            juce::WavAudioFormat wav;
            // No metadata: the same inputs must give a bit-identical file.
            std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
                stream.get(), options.sampleRate, (unsigned) options.channels, bitsFor(options.format), {}, 0));
            if (writer == nullptr)
                return false;
            stream.release(); // the writer owns it now

            juce::AudioBuffer<float> buffer(options.channels, options.blockSize);
            juce::MidiBuffer midi;
            size_t nextEvent = 0;
            int lastPercent = -1;
            for (juce::int64 start = 0; start < totalSamples; start += options.blockSize)
            {
                const int count = (int) std::min<juce::int64>(options.blockSize, totalSamples - start);
                buffer.setSize(options.channels, count, false, false, true);
                midi.clear();
                for (; nextEvent < schedule.size() && schedule[nextEvent].sample < start + count; ++nextEvent)
                    midi.addEvent(schedule[nextEvent].message, (int) (schedule[nextEvent].sample - start));

                processor.processBlock(buffer, midi);
                if (!writer->writeFromAudioSampleBuffer(buffer, 0, count))
                    return false;

                if (showProgress)
                {
                    const int percent = (int) (100 * (start + count) / totalSamples);
                    if (percent != lastPercent)
                        std::fprintf(stderr, "\rRendering %3d%%", lastPercent = percent);
                }
            }
            if (showProgress)
                std::fprintf(stderr, "\n");
            return writer->flush();
        });

    processor.releaseResources();
    processor.setPlayHead(nullptr);
    return failure;
}
} // namespace quelo::render
