#include "presets/FactoryLibrary.h"

namespace quelo::factory
{
namespace
{
bool holdsLibrary(const juce::File& folder)
{
    return folder.getChildFile(libraryFileName).existsAsFile();
}

juce::File presetsUnder(const juce::File& prefix)
{
    return prefix.getChildFile("share").getChildFile("quelovst").getChildFile("presets");
}
} // namespace

juce::File findFactoryFolder(const juce::File& runningBinary)
{
    // bin/quelovst is one level under the prefix, lib/vst3/Quelovst.vst3/Contents/x86_64-linux/Quelovst.so
    // five; a few more allow for a multiarch lib folder.
    constexpr int deepestInstall = 7;
    auto folder = runningBinary.getParentDirectory();
    for (int level = 0; level < deepestInstall && folder != folder.getParentDirectory(); ++level)
    {
        if (holdsLibrary(presetsUnder(folder)))
            return presetsUnder(folder);
        folder = folder.getParentDirectory();
    }
    for (const auto* prefix : { "/usr/local", "/usr" })
        if (holdsLibrary(presetsUnder(juce::File(prefix))))
            return presetsUnder(juce::File(prefix));
    return {};
}
} // namespace quelo::factory
