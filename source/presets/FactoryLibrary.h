#pragma once

#include <juce_core/juce_core.h>

/** Where the factory sounds are found once the instrument is installed. */
namespace quelo::factory
{
inline constexpr const char* libraryFileName = "factory-library.json";

/** The folder that holds the installed factory library: share/quelovst/presets of the prefix that
    the running program or plug-in was installed under, found by walking up from its file, or of
    /usr/local or /usr. Empty when none holds the library, as in a build folder. */
juce::File
findFactoryFolder(const juce::File& runningBinary = juce::File::getSpecialLocation(juce::File::currentExecutableFile));
} // namespace quelo::factory
