#pragma once

#include "common/RunningBinary.h"

#include <juce_core/juce_core.h>

/** Where the factory sounds are found once the instrument is installed. */
namespace quelo::factory
{
inline constexpr const char* libraryFileName = "factory-library.json";

/** The folder that holds the installed factory library: share/quelovst/presets of the prefix that
    the running program or plug-in was installed under, where its install layout puts it, or of
    /usr/local or /usr. Nothing else is searched, so that a folder planted above a build or a copied
    plug-in is never taken. Empty when none holds the library, as in a build folder. */
juce::File findFactoryFolder(const juce::File& runningBinary = quelo::runningBinary());
} // namespace quelo::factory
