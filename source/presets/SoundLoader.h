#pragma once

#include <optional>

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace quelo
{
/** Changes the whole sound on the parameter tree, each value as one gesture the host hears:
    imported presets, libraries, legacy files and pattern dumps, and RANDOM. */
class SoundLoader
{
public:
    /** beforeChanging runs once a load has checked everything and is about to set values, so that
        changes still waiting to be told (a controller's) cannot land over the new sound later. */
    SoundLoader(juce::AudioProcessorValueTreeState& tree, std::function<void()> beforeChanging);

    /** Imports a preset library row, a single preset, a legacy JSON file or synth part `index`
        of a ".syx" pattern dump; returns a message that starts with "Loaded" on success. */
    juce::String importFile(const juce::File& file, int index);
    /** The same, from a file already read: its parsed root and its name without extension. */
    juce::String import(const juce::var& root, const juce::String& fileName, int index);

    /** Gives every parameter a random legal value from the seed, or from a new one when none is
        given, and returns the seed: the same seed gives the same sound. */
    juce::int64 randomize(std::optional<juce::int64> seed = std::nullopt);

private:
    juce::AudioProcessorValueTreeState& tree;
    std::function<void()> beforeChanging;
};
} // namespace quelo
