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
} // namespace quelo
