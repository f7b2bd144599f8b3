#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace quelo::hosts
{
enum class Format
{
    vst3,
    lv2
};

juce::String nameOf(Format format);

/** Names the format in test names and messages. */
inline void PrintTo(Format format, std::ostream* os)
{
    *os << nameOf(format);
}

/** A new instance from the built bundle of the format, prepared at the rate and block size.
    Null with the reason in `error` when the bundle cannot be loaded. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin(Format format, juce::String& error, double sampleRate = 48000.0,
                                                      int blockSize = 512);

/** One note, in samples from the start of the render. */
struct Note
{
    int note;
    int start;
    int length;
    int velocity;
};

/** Frees the plug-in formats; call after the last instance is gone and before JUCE shuts down. */
void releaseFormats();

/** Plays the notes through processBlock in blocks of blockSize and returns the whole output. */
juce::AudioBuffer<float> play(juce::AudioPluginInstance& plugin, const std::vector<Note>& notes, int totalSamples,
                              int blockSize = 512);

bool isFinite(const juce::AudioBuffer<float>& buffer);
bool isSilent(const juce::AudioBuffer<float>& buffer);
/** True when both buffers hold the same channels and samples, bit for bit. */
bool identical(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

/** Runs the message loop for a while, as a host's idle time would. */
void runMessageLoop(int milliseconds);

/** Handles every message already waiting, and returns when there is none. */
void drainMessages();
} // namespace quelo::hosts
