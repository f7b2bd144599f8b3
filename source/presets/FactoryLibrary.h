#pragma once

#include "common/RunningBinary.h"

#include <juce_core/juce_core.h>

/** Where the factory sounds are found once the instrument is installed. */
namespace quelo::factory
{
inline constexpr const char* libraryFileName = "factory-library.json";
/** Where the Windows installer records the folder it installed to, for the plug-ins. */
inline constexpr const char* installKey = "Software\\Quelovst";
inline constexpr const char* installFolderValue = "InstallDir";

/** The folder that holds the installed factory library, found only where an install puts it, so
    that a folder planted above a build or a copied plug-in is never taken. Empty when none holds the
    library, as in a build folder.
    - Linux: share/quelovst/presets of the prefix that the running program or plug-in was installed
      under, where its install layout puts it, or of /usr/local or /usr.
    - Windows: presets beside the running program, or in the folder the installer recorded in the
      registry (HKEY_LOCAL_MACHINE\Software\Quelovst, InstallDir), or in Program Files\Quelovst. */
juce::File findFactoryFolder(const juce::File& runningBinary = quelo::runningBinary());

/** The installed example PCM bank: the folder pcm-bank beside the factory folder, which every
    install puts there. Empty when there is none. */
juce::File findExampleBankFolder(const juce::File& runningBinary = quelo::runningBinary());
} // namespace quelo::factory
