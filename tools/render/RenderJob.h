#pragma once

#include "RenderOptions.h"
#include "SoundSetup.h"

#include <juce_audio_processors/juce_audio_processors.h>

class ZYRVSTAudioProcessor;

namespace quelo::render
{
using cli::Failure;

/** Writes the processor's state to a file, through a temporary file. */
std::optional<Failure> saveStateFile(ZYRVSTAudioProcessor& processor, const juce::File& file);

/** Every parameter's raw value as one JSON object, in parameter order. */
juce::String parameterValuesJson(ZYRVSTAudioProcessor& processor);

/** One line per parameter: ID, name, kind, range, default. */
juce::String parameterListing(ZYRVSTAudioProcessor& processor);

using TimedEvents = std::vector<std::pair<double, juce::MidiMessage>>;

/** The notes of --note and --midi, in seconds; read before anything is written. */
std::optional<Failure> collectEvents(const RenderOptions& options, TimedEvents& events);

/** Renders the events into options.outFile. */
std::optional<Failure> renderToFile(ZYRVSTAudioProcessor& processor, const RenderOptions& options,
                                    const TimedEvents& events);
} // namespace quelo::render
