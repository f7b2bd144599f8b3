#pragma once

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

/** Handles one pending message of the message thread's queue; false at once when there is none.
    For tests that drive the message loop themselves: JUCE keeps this function internal, and JUCE 8
    moved it into its detail namespace. */
inline bool dispatchNextMessage();
} // namespace quelo::compat

namespace juce
{
#if JUCE_MAJOR_VERSION >= 8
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
#if JUCE_MAJOR_VERSION >= 8
    return juce::detail::dispatchNextMessageOnSystemQueue(true);
#else
    return juce::dispatchNextMessageOnSystemQueue(true);
#endif
}
