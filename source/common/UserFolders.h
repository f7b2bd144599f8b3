#pragma once

#include <juce_core/juce_core.h>

namespace quelo
{
/** The folder that holds a user's settings for all programs: $XDG_CONFIG_HOME when it is an absolute
    path, else ~/.config on Linux; %APPDATA% (the roaming application data) on Windows. JUCE's own
    answer reads neither variable. */
juce::File userSettingsFolder();

/** The folder of the instrument's files that are the user's own work (the sounds they save):
    quelovst in $XDG_DATA_HOME when that is an absolute path, else in ~/.local/share, on Linux;
    Quelovst in %APPDATA% on Windows, beside the settings. */
juce::File userDataFolder();
} // namespace quelo
