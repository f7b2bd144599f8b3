// Hosts on Windows find plug-ins only in the folders they scan, and these tests load the bundles by
// their paths, so there is nothing to hide.
#include "PluginSearch.h"

namespace quelo::hosts
{
std::optional<juce::String> hideInstalledPlugins()
{
    return std::nullopt;
}

void restoreHome() {}
} // namespace quelo::hosts
