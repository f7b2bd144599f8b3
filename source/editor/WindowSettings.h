#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The window's settings that belong to the user, not to a sound: kept in a file of their own,
    never in the sound's state. One "key=value" line per setting. */
namespace quelo::windowsettings
{
/** The zooms the window offers, in percent of its 1240 x 720 layout. */
inline constexpr std::array<int, 5> zoomChoices{ 75, 100, 125, 150, 200 };
inline constexpr int defaultZoom = 100;
/** Settings are a few short lines: a file larger than this is none of ours, and is neither read
    nor rewritten. */
inline constexpr int largestFile = 16 * 1024;

/** Quelovst/window.settings in the user's settings folder: ~/.config or $XDG_CONFIG_HOME on
    Linux, %APPDATA% on Windows. */
juce::File settingsFile();

/** The zoom kept in the file; 100 when there is none, or the file is unreadable or holds no
    zoom the window offers. */
int loadZoom(const juce::File& file);

/** Keeps the zoom in the file, written whole or not at all; the other settings stay. */
juce::Result saveZoom(const juce::File& file, int percent);

/** The folder of the last preset import; empty when none is kept or it is no longer a folder. */
juce::File loadImportFolder(const juce::File& file);

/** Keeps the folder of the last preset import, as loadZoom's file keeps the zoom. */
juce::Result saveImportFolder(const juce::File& file, const juce::File& folder);

/** The folder of the last PCM bank loaded, kept and given back as the import folder is. */
juce::File loadPcmBankFolder(const juce::File& file);
juce::Result savePcmBankFolder(const juce::File& file, const juce::File& folder);
} // namespace quelo::windowsettings
