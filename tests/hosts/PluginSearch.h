#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace quelo::hosts
{
/** The bundle under test: QUELOVST_VST3_BUNDLE or QUELOVST_LV2_BUNDLE from the environment when
    set (an installed bundle, say), otherwise the one this build made. */
juce::File vst3BundleUnderTest();
juce::File lv2BundleUnderTest();

/** Hides every folder where a host looks for plug-ins by default, so that the tests can load the
    instrument only from the bundles under test: JUCE's LV2 hosting searches ~/.lv2, /usr/lib/lv2 and
    /usr/local/lib/lv2 before any folder it is given, and of two bundles with one URI it keeps the
    first. The home folder becomes an empty one; the system folders are covered by empty ones in a
    mount namespace of the process's own. Must run before the process starts a thread.
    Returns why the system folders stay visible, when they do. */
std::optional<juce::String> hideInstalledPlugins();

/** Removes the empty home folder. */
void restoreHome();

/** The file with every symbolic link on its path followed; the file itself when it does not exist. */
juce::File realPath(const juce::File& file);

/** The shared objects this process has mapped from a plug-in bundle (a folder named *.lv2 or *.vst3)
    or with "Quelovst" in their name, as real paths. */
juce::Array<juce::File> mappedPluginObjects();
} // namespace quelo::hosts
