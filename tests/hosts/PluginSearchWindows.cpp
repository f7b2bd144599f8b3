// The bundles under test on Windows. Hosts there find plug-ins only in the folders they scan, and
// these tests load the bundles by their paths, so there is nothing to hide.
#include "PluginSearch.h"

#include <cstdlib>

namespace quelo::hosts
{
namespace
{
juce::File bundleFromEnvironment(const char* variable, const char* built)
{
    if (const char* given = std::getenv(variable); given != nullptr && *given != '\0')
        return juce::File::getCurrentWorkingDirectory().getChildFile(given);
    return juce::File(built);
}
} // namespace

juce::File vst3BundleUnderTest()
{
    return bundleFromEnvironment("QUELOVST_VST3_BUNDLE", QUELOVST_VST3_BUNDLE);
}

juce::File lv2BundleUnderTest()
{
    return {}; // Windows has no LV2 build
}

std::optional<juce::String> hideInstalledPlugins()
{
    return std::nullopt;
}

void restoreHome() {}
} // namespace quelo::hosts
