#include "common/UserFolders.h"

#include <cstdlib>

namespace quelo
{
juce::File userSettingsFolder()
{
    // The XDG rule: an absolute path in the variable takes the place of ~/.config.
    if (const char* configHome = std::getenv("XDG_CONFIG_HOME");
        configHome != nullptr && juce::File::isAbsolutePath(juce::CharPointer_UTF8(configHome)))
        return juce::File(juce::CharPointer_UTF8(configHome));
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
}

juce::File userDataFolder()
{
    if (const char* dataHome = std::getenv("XDG_DATA_HOME");
        dataHome != nullptr && juce::File::isAbsolutePath(juce::CharPointer_UTF8(dataHome)))
        return juce::File(juce::CharPointer_UTF8(dataHome)).getChildFile("quelovst");
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".local/share/quelovst");
}
} // namespace quelo
