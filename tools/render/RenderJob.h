#pragma once

#include "MidiInput.h"
#include "RenderOptions.h"
#include "SoundSetup.h"

#include <juce_audio_processors/juce_audio_processors.h>

class ZYRVSTAudioProcessor;

namespace quelo::render
{
using cli::Failure;

/** Writes the processor's state to a file, through a temporary file. */
std::optional<Failure> saveStateFile(ZYRVSTAudioProcessor& processor, const juce::File& file);
/** Writes the processor's sound as a library of one row called name. */
std::optional<Failure> savePresetFile(ZYRVSTAudioProcessor& processor, const juce::File& file,
                                      const juce::String& name);

/** Every parameter's raw value as one JSON object, in parameter order. */
juce::String parameterValuesJson(ZYRVSTAudioProcessor& processor);

/** One line per parameter: ID, name, kind, range, default. */
juce::String parameterListing(ZYRVSTAudioProcessor& processor);

using TimedEvents = std::vector<std::pair<double, juce::MidiMessage>>;

/** The notes of --note and --midi, in seconds, and the MIDI file's tempo map; read, and the
    render's length checked, before anything is written. */
std::optional<Failure> collectEvents(const RenderOptions& options, TimedEvents& events, TempoMap& tempoMap);

/** Far more than music puts into a block, far fewer than makes filling the block slow. */
inline constexpr size_t mostEventsInABlock = 4096;

/** --length auto: the render ends once the sound has stayed below this for this long... */
inline constexpr double fadedDb = -90.0;
inline constexpr double fadedSeconds = 0.5;
/** ...and at the latest this long after the last event. */
inline constexpr double longestFadeSeconds = 60.0;
/** A render of a given length that ends louder than this is said to end while the sound still plays. */
inline constexpr double stillSoundingDb = -60.0;

/** The warnings a render gives on stderr when it ends before the sound has faded. */
juce::String endsWhileSoundingWarning(double db);
juce::String neverFadedWarning();

/** --length, or with --length auto the longest it may last, or the last event plus 2 s. */
double renderSeconds(const RenderOptions& options, const TimedEvents& events);

/** Renders the events into options.outFile. The play head reports --bpm when it is given;
    otherwise, with --midi, the file's tempo at each block, as a host playing the file would;
    with neither there is no play head. */
std::optional<Failure> renderToFile(ZYRVSTAudioProcessor& processor, const RenderOptions& options,
                                    const TimedEvents& events, const TempoMap& tempoMap);
} // namespace quelo::render
