/*
 * Picks the bundles to test: an environment variable overrides the path built in, and an empty
 * value counts as unset.
 */
#include "PluginSearch.h"

#include <cstdlib>

// The bundles under test, on every system.
namespace quelo::hosts
{
namespace
{
juce::File bundleFromEnvironment(const char* variable, const char* built)
{
    // A relative path counts from the working directory; getChildFile takes an absolute one as it
    // is.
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
    return bundleFromEnvironment("QUELOVST_LV2_BUNDLE", QUELOVST_LV2_BUNDLE);
}
} // namespace quelo::hosts
