#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The window's settings that belong to the user, not to a sound: kept in a file of their own,
    never in the sound's state. */
namespace quelo::windowsettings
{
/** The zooms the window offers, in percent of its 1240 x 720 layout. */
inline constexpr std::array<int, 5> zoomChoices{ 75, 100, 125, 150, 200 };
inline constexpr int defaultZoom = 100;

/** ~/.config/Quelovst/window.settings, or under $XDG_CONFIG_HOME when set. */
juce::File settingsFile();

/** The zoom kept in the file; 100 when there is none, or the file is unreadable or holds no
    zoom the window offers. */
int loadZoom(const juce::File& file);

/** Keeps the zoom in the file, written whole or not at all. */
juce::Result saveZoom(const juce::File& file, int percent);
} // namespace quelo::windowsettings
