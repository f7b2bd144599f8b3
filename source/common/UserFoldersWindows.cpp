#include "common/UserFolders.h"

#include <cstdlib>

namespace quelo
{
juce::File userSettingsFolder()
{
    // The variable is the profile's own answer, and names in any script survive it in UTF-16.
    if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData != nullptr)
        if (const juce::String folder(appData); juce::File::isAbsolutePath(folder))
            return juce::File(folder);
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
}
} // namespace quelo
