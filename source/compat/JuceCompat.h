#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

/** Differences between the JUCE versions the instrument builds against (7 from Debian, and 8). */
namespace quelo::compat
{
/** A font of the given height and style; JUCE 8 builds fonts from FontOptions, JUCE 7 from a height. */
inline juce::Font font(float height, int styleFlags = juce::Font::plain)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font(juce::FontOptions(height, styleFlags));
#else
    return juce::Font(height, styleFlags);
#endif
}

/** A writer of the format on the stream, with the format's own choice of sample type as JUCE 7 made it
    (32-bit WAV is float). On success the writer owns the stream and the pointer is emptied; on failure
    the stream stays with the caller. JUCE 8 replaced the raw-pointer overload with options. */
inline std::unique_ptr<juce::AudioFormatWriter> createWriter(juce::AudioFormat& format,
                                                             std::unique_ptr<juce::OutputStream>& stream,
                                                             double sampleRate, int channels, int bitsPerSample,
                                                             int qualityOptionIndex = 0)
{
#if JUCE_MAJOR_VERSION >= 8
    return format.createWriterFor(stream, juce::AudioFormatWriterOptions{}
                                              .withSampleRate(sampleRate)
                                              .withNumChannels(channels)
                                              .withBitsPerSample(bitsPerSample)
                                              .withQualityOptionIndex(qualityOptionIndex));
#else
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(stream.get(), sampleRate, (unsigned) channels, bitsPerSample, {}, qualityOptionIndex));
    if (writer != nullptr)
        stream.release();
    return writer;
#endif
}

/** Handles one pending message of the message thread's queue; false at once when there is none.
    For tests that drive the message loop themselves: JUCE keeps this function internal, and JUCE 7.0.5
    (Debian's) has it in its own namespace, which later versions (7.0.12, the Windows builds', and 8)
    moved into their detail namespace. */
inline bool dispatchNextMessage();
} // namespace quelo::compat

#define QUELOVST_JUCE_DISPATCH_IN_DETAIL                                                                               \
    (JUCE_MAJOR_VERSION * 10000 + JUCE_MINOR_VERSION * 100 + JUCE_BUILDNUMBER > 70005)

namespace juce
{
#if QUELOVST_JUCE_DISPATCH_IN_DETAIL
namespace detail
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}
#else
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
#endif
} // namespace juce

inline bool quelo::compat::dispatchNextMessage()
{
#if QUELOVST_JUCE_DISPATCH_IN_DETAIL
    return juce::detail::dispatchNextMessageOnSystemQueue(true);
#else
    return juce::dispatchNextMessageOnSystemQueue(true);
#endif
}
