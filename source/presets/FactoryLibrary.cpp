#include "presets/FactoryLibrary.h"

// What every install layout shares; where the factory folder is differs per system
// (FactoryLibraryPosix.cpp, FactoryLibraryWindows.cpp).
namespace quelo::factory
{
juce::File findExampleBankFolder(const juce::File& runningBinary)
{
    const auto factory = findFactoryFolder(runningBinary);
    const auto bank = factory.getSiblingFile("pcm-bank");
    return factory != juce::File() && bank.getChildFile("pcm_bank.json").existsAsFile() ? bank : juce::File();
}
} // namespace quelo::factory
