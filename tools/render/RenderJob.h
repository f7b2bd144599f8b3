#pragma once

#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

class ZYRVSTAudioProcessor;

namespace quelo::render
{
/** What went wrong, as the renderer reports it: a message and the exit status. */
struct Failure
{
    juce::String message;
    int exitCode = 1;
};

/** Sets each --set ID=VALUE after checking the ID and the value against the parameter's range. */
std::optional<Failure> applyParameterSettings(ZYRVSTAudioProcessor& processor,
                                              const std::vector<std::pair<juce::String, juce::String>>& sets);

/** Restores a state written by the plug-in; a file that is not such a state is refused. */
std::optional<Failure> restoreStateFile(ZYRVSTAudioProcessor& processor, const juce::File& file);

/** Loads a PCM bank and prints the loader's report on stderr; anything but a successful load fails. */
std::optional<Failure> loadPcmBank(ZYRVSTAudioProcessor& processor, const juce::File& manifestOrFolder);

/** Imports a preset and prints the importer's message on stderr; anything but "Loaded..." fails. */
std::optional<Failure> importPreset(ZYRVSTAudioProcessor& processor, const juce::File& file, int index);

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
