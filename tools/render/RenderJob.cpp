/*
 * Plays timed events through the instrument block by block into a WAV file, and also writes its
 * state, a preset and lists of its parameters. collectEvents comes first: it gathers the notes and
 * the MIDI file's events with their tempo map and refuses input that is too long or too dense.
 * renderToFile then takes those events and that map. Both get the length from renderSeconds and
 * the sample positions from scheduleEvents, so what was checked is what is played. Files are
 * written inside a callback of cli::writeThroughTemporary, which reports failure by returning
 * false.
 */
#include "RenderJob.h"

#include "MidiInput.h"
#include "banks/PcmBankReport.h"
#include "common/OutputFiles.h"
#include "compat/JuceCompat.h"
#include "presets/ImportMessages.h"
#include "presets/PresetWriter.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace quelo::render
{
namespace
{
/** A playing transport at the tempo of --bpm, or at each moment's tempo of a MIDI file. */
class RenderPlayHead final : public juce::AudioPlayHead
{
public:
    explicit RenderPlayHead(TempoMap map) : tempoMap(std::move(map)) {}

    // To be called before each processBlock; until the next call getPosition keeps answering with
    // this moment.
    void moveTo(juce::int64 sample, double sampleRate)
    {
        position = sample;
        seconds = (double) sample / sampleRate;
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        // The tempo is the one at the start of the block, so a change in the middle of a block is
        // seen only from the next block on.
        info.setBpm(tempoAt(tempoMap, seconds));
        info.setIsPlaying(true);
        info.setTimeInSamples(position);
        info.setTimeInSeconds(seconds);
        return info;
    }

private:
    TempoMap tempoMap;
    juce::int64 position = 0;
    double seconds = 0.0;
};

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

std::optional<Failure> saveStateFile(ZYRVSTAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    // Straight into the temporary file: File::replaceWithData would make a temporary file of its own.
    return cli::writeThroughTemporary(file,
                                      [&state](const juce::File& temporary)
                                      {
                                          juce::FileOutputStream stream(temporary);
                                          // The stream buffers its writes, so a full disk may show
                                          // only at the flush; the comma makes the flush run
                                          // before the status is read.
                                          return stream.openedOk() && stream.write(state.getData(), state.getSize()) &&
                                                 (stream.flush(), stream.getStatus().wasOk());
                                      });
}

std::optional<Failure> savePresetFile(ZYRVSTAudioProcessor& processor, const juce::File& file, const juce::String& name)
{
    // The whole text is made before the temporary file is opened, so the callback has nothing to
    // do but write it.
    const auto text =
        quelo::libraryText(quelo::libraryWithOneSound(name, quelo::presetFromParameters(processor.apvts)));
    return cli::writeThroughTemporary(file,
                                      [&text](const juce::File& temporary)
                                      {
                                          juce::FileOutputStream stream(temporary);
                                          return stream.openedOk() &&
                                                 stream.write(text.toRawUTF8(), text.getNumBytesAsUTF8()) &&
                                                 (stream.flush(), stream.getStatus().wasOk());
                                      });
}

juce::String parameterValuesJson(ZYRVSTAudioProcessor& processor)
{
    juce::String json = "{";
    bool first = true;
    for (auto* p : processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(p))
        {
            const auto& id = parameter->getParameterID();
            // This is the value in the parameter's real range, not 0..1. Every ranged parameter
            // must belong to apvts, because an ID it does not know gives a null pointer.
            const auto raw = (double) processor.apvts.getRawParameterValue(id)->load();
            json << (first ? "" : ", ") << juce::JSON::toString(id) << ": " << cli::numberText(raw);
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
            // JUCE keeps the default normalised to 0..1; it is converted so that it can be
            // compared with the range printed beside it.
            const double defaultValue = parameter->convertFrom0to1(parameter->getDefaultValue());
            text << parameter->getParameterID() << '\t' << parameter->getName(64) << '\t'
                 << cli::parameterKind(*parameter) << '\t' << cli::rangeText(*parameter) << '\t'
                 << cli::numberText(defaultValue) << '\n';
        }
    return text;
}

// Fills events and tempoMap for renderToFile and refuses what could not be rendered in reasonable
// time or space. The tempo map is filled only from a MIDI file.
std::optional<Failure> collectEvents(const RenderOptions& options, TimedEvents& events, TempoMap& tempoMap)
{
    events = noteEvents(options.notes);
    if (options.midiFile.isNotEmpty())
    {
        const auto result = readMidiFileEvents(juce::File::getCurrentWorkingDirectory().getChildFile(options.midiFile),
                                               events, &tempoMap);
        if (result.failed())
            return Failure{ result.getErrorMessage(), 1 };
    }
    // Refused before anything is written: a far event would otherwise fill the disk.
    const double seconds = renderSeconds(options, events);
    // Written as a negation so that a length that is no number is refused too. In the message the
    // cap of 1e18 keeps the cast within a 64-bit integer.
    if (!(seconds <= longestRenderSeconds))
        return Failure{ "the render would last " + juce::String((juce::int64) std::ceil(std::min(seconds, 1.0e18))) +
                            " s (the last event plus 2 s), " + "more than the longest, " +
                            cli::numberText(longestRenderSeconds) + " s; give --length SECONDS",
                        2 };

    // JUCE's MIDI buffer takes each event in time linear in the events before it in the block.
    const auto schedule = scheduleEvents(events, options.sampleRate, seconds);
    // Counts the events of each block, relying on the schedule being in time order. With blocks of
    // 512, samples 0 and 511 fall into block 0 and sample 512 into block 1, the same borders at
    // which renderToFile cuts. The event at first always matches its own block, so next moves on
    // and the loop ends.
    for (size_t first = 0, next = 0; first < schedule.size(); first = next)
    {
        const auto block = schedule[first].sample / options.blockSize;
        while (next < schedule.size() && schedule[next].sample / options.blockSize == block)
            ++next;
        if (next - first > mostEventsInABlock)
            return Failure{ "the MIDI input puts " + juce::String((juce::int64)(next - first)) +
                                " events into the block of " + juce::String(options.blockSize) + " samples at " +
                                cli::numberText((double) (block * options.blockSize) / options.sampleRate) +
                                " s; at most " + juce::String((int) mostEventsInABlock) + " fit in a block",
                            1 };
    }
    return std::nullopt;
}

// With --length auto this is the upper limit, and renderToFile may stop earlier; auto also wins
// over a given length. Otherwise a last event at 3 s gives 5 s unless a length is set.
double renderSeconds(const RenderOptions& options, const TimedEvents& events)
{
    if (options.lengthAuto)
        return lastEventSeconds(events) + longestFadeSeconds;
    return options.lengthSeconds.value_or(lastEventSeconds(events) + 2.0);
}

juce::String endsWhileSoundingWarning(double db)
{
    return "the sound is still at " + juce::String(db, 1) +
           " dBFS where the render ends; --length auto renders until it has faded";
}

juce::String neverFadedWarning()
{
    return "the sound had not faded " + cli::numberText(longestFadeSeconds) +
           " s after the last event; the render ends there";
}

std::optional<Failure> renderToFile(ZYRVSTAudioProcessor& processor, const RenderOptions& options,
                                    const TimedEvents& events, const TempoMap& tempoMap)
{
    const double seconds = renderSeconds(options, events);
    // Rounded to the nearest sample: 1.5 s at 44100 Hz are 66150 samples.
    const auto totalSamples = (juce::int64) std::llround(seconds * options.sampleRate);
    const auto schedule = scheduleEvents(events, options.sampleRate, seconds);

    const auto channelSet = options.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    // The layout has to stand before prepareToPlay, so that the instrument prepares for the
    // channels it will be asked to fill.
    if (!processor.setBusesLayout({ {}, { channelSet } }))
        return Failure{ "the instrument refused " + juce::String(options.channels) + " output channels", 2 };

    // A given tempo wins over the MIDI file's map. With neither, the pointer stays null and the
    // instrument runs without a transport.
    std::unique_ptr<RenderPlayHead> playHead;
    if (options.bpm)
        playHead = std::make_unique<RenderPlayHead>(TempoMap{ { 0.0, *options.bpm } });
    else if (options.midiFile.isNotEmpty())
        playHead = std::make_unique<RenderPlayHead>(tempoMap);
    processor.setPlayHead(playHead.get());
    // prepareToPlay does not store these values in the processor itself; JUCE expects the host to
    // set them first, for getSampleRate and getBlockSize.
    processor.setRateAndBufferSizeDetails(options.sampleRate, options.blockSize);
    processor.prepareToPlay(options.sampleRate, options.blockSize);

    const juce::File target = juce::File::getCurrentWorkingDirectory().getChildFile(options.outFile);
    // With --length auto the end is not known beforehand, so a percentage would mean nothing.
    const bool showProgress = output::errorsGoToATerminal() && seconds > 20.0 && !options.lengthAuto;

    // How loud the end is: with --length auto the render stops at the first sample after the last
    // event that ends fadedSeconds below fadedDb; a given length that ends louder than
    // stillSoundingDb is said to cut the sound off.
    const auto lastEventSample = (juce::int64) std::llround(lastEventSeconds(events) * options.sampleRate);
    const auto fadeLength = (juce::int64) std::llround(fadedSeconds * options.sampleRate);
    // The last 10 ms, 480 samples at 48000 Hz, whose peak decides whether the end cuts off a
    // sound.
    const auto tailLength = (juce::int64) std::llround(0.01 * options.sampleRate);
    const float fadedLevel = juce::Decibels::decibelsToGain((float) fadedDb);
    // Starting at -1 makes silence from sample 0 on count in full: after fadeLength quiet samples,
    // at - lastAudible is exactly fadeLength.
    juce::int64 lastAudible = -1; // the last sample at or above fadedLevel
    bool faded = false;
    float tailPeak = 0.0f;

    // The callback captures by reference and leaves its findings in faded and tailPeak, which the
    // warnings after it read.
    auto failure = cli::writeThroughTemporary(
        target,
        [&](const juce::File& temporary)
        {
            auto file = std::make_unique<juce::FileOutputStream>(temporary);
            // Asked before the pointer becomes a plain OutputStream, which has no openedOk.
            if (!file->openedOk())
                return false;
            std::unique_ptr<juce::OutputStream> stream = std::move(file);
            juce::WavAudioFormat wav;
            // No metadata: the same inputs must give a bit-identical file.
            const auto writer =
                quelo::compat::createWriter(wav, stream, options.sampleRate, options.channels, bitsFor(options.format));
            if (writer == nullptr)
                return false;

            juce::AudioBuffer<float> buffer(options.channels, options.blockSize);
            juce::MidiBuffer midi;
            size_t nextEvent = 0;
            int lastPercent = -1;
            for (juce::int64 start = 0; start < totalSamples; start += options.blockSize)
            {
                // The last block may be shorter: 1000 samples in blocks of 512 give 512 and 488.
                const int count = (int) std::min<juce::int64>(options.blockSize, totalSamples - start);
                // Neither keeps nor clears the contents and reuses the memory, so processBlock
                // meets leftover samples and has to overwrite them.
                buffer.setSize(options.channels, count, false, false, true);
                midi.clear();
                // Positions in the MIDI buffer count from the start of the block: with blocks of
                // 512, an event at sample 700 lands at 188 of the second one. An event at or
                // beyond totalSamples is not sent.
                for (; nextEvent < schedule.size() && schedule[nextEvent].sample < start + count; ++nextEvent)
                    midi.addEvent(schedule[nextEvent].message, (int) (schedule[nextEvent].sample - start));

                if (playHead != nullptr)
                    playHead->moveTo(start, options.sampleRate);
                processor.processBlock(buffer, midi);
                int kept = count;
                for (int i = 0; i < count; ++i)
                {
                    float peak = 0.0f;
                    for (int channel = 0; channel < options.channels; ++channel)
                        peak = std::max(peak, std::abs(buffer.getSample(channel, i)));
                    const auto at = start + i;
                    if (!(peak < fadedLevel)) // a sample that is no number counts as heard
                        lastAudible = at;
                    if (at >= totalSamples - tailLength)
                        tailPeak = std::max(tailPeak, peak);
                    // Waiting for the last event keeps a pause between notes from ending the
                    // render. Quiet before that event counts too: if the sound faded long before
                    // the last note-off, the render stops at that very sample. With a fadeLength
                    // of 4800 and the last audible sample at 10000, it stops at 14800.
                    if (options.lengthAuto && at >= lastEventSample && at - lastAudible >= fadeLength)
                    {
                        // Only the samples up to and including this one are written; the rest of
                        // the block is dropped.
                        kept = i + 1;
                        faded = true;
                        break;
                    }
                }
                // An interrupt is handled like a failed write, so the callback ends within one
                // block and reports failure.
                if (!writer->writeFromAudioSampleBuffer(buffer, 0, kept) || output::interruptRequested())
                    return false;
                if (faded)
                    break;

                if (showProgress)
                {
                    // start is a 64-bit number, so multiplying by 100 does not overflow even for a
                    // render of 24 hours.
                    const int percent = (int) (100 * (start + count) / totalSamples);
                    if (percent != lastPercent)
                        std::fprintf(stderr, "\rRendering %3d%%", lastPercent = percent);
                }
            }
            if (showProgress)
                std::fprintf(stderr, "\n");
            // The flush can fail as well, and its result decides whether the file counts as
            // written.
            return writer->flush();
        },
        options.outFileIsOurs ? quelo::output::LinkAtName::replace : quelo::output::LinkAtName::follow);

    // Runs after a failed render too. The processor holds only a raw pointer to the play head, so
    // it must be detached before playHead is destroyed at the end of this method.
    processor.releaseResources();
    processor.setPlayHead(nullptr);
    // Warnings follow only a written file: with --length auto when the limit came before the fade,
    // otherwise when the last 10 ms were still too loud.
    if (!failure && options.lengthAuto && !faded)
        std::fprintf(stderr, "%s\n", cli::printable(neverFadedWarning()).toRawUTF8());
    else if (!failure && !options.lengthAuto && !(tailPeak < juce::Decibels::decibelsToGain((float) stillSoundingDb)))
        std::fprintf(stderr, "%s\n",
                     cli::printable(endsWhileSoundingWarning(juce::Decibels::gainToDecibels(tailPeak))).toRawUTF8());
    return failure;
}
} // namespace quelo::render
