#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Decoding one sample file of a PCM bank into one channel. Memory follows what the file really
    holds: a header can claim millions of frames that are not there, and every reader pads those with
    silence without a word. */
namespace zyr::pcmdecode
{
struct DecodedSample
{
    juce::AudioBuffer<float> samples; // one channel, the mean of the file's channels
    double sampleRate = 0.0;
    /** Why the file gives no zone (a report warning), or empty when it gives one. */
    juce::String skipped;
    /** Warnings about a zone that still plays. */
    juce::StringArray warnings;
    /** Set when decoding stopped at the memory limit it was given; the rest is unset then. */
    bool overLimit = false;
};

struct Limits
{
    juce::int64 longestFrames = 0; // per file, as the header claims it
    juce::int64 mostBytes = 0;     // of decoded samples
};

/** Decodes the file; fileText is the name the report uses for it. */
DecodedSample decode(juce::AudioFormatManager& formats, const juce::File& file, const juce::String& fileText,
                     const Limits& limits);
} // namespace zyr::pcmdecode
