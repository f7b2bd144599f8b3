#pragma once

#include <juce_core/juce_core.h>

namespace quelo
{
/** The folder that holds a user's settings for all programs: $XDG_CONFIG_HOME when it is an absolute
    path, else ~/.config on Linux; %APPDATA% (the roaming application data) on Windows. JUCE's own
    answer reads neither variable. */
juce::File userSettingsFolder();
} // namespace quelo
