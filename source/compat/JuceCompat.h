#pragma once

#include <juce_graphics/juce_graphics.h>

/** Differences between the JUCE versions the instrument builds against. */
namespace quelo::compat
{
/** A font of the given height; JUCE 8 builds fonts from FontOptions, JUCE 7 from a height. */
inline juce::Font fontOfHeight(float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font(juce::FontOptions(height));
#else
    return juce::Font(height);
#endif
}
} // namespace quelo::compat
