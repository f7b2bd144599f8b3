#include "common/UserFolders.h"

#include <string>

#include <windows.h>

namespace quelo
{
juce::File userSettingsFolder()
{
    // The variable is the profile's own answer; read from the system in UTF-16, as the C library's
    // copy of the environment may have been made through the ANSI code page.
    if (const DWORD length = GetEnvironmentVariableW(L"APPDATA", nullptr, 0); length > 1)
    {
        std::wstring appData(length, L'\0');
        if (GetEnvironmentVariableW(L"APPDATA", appData.data(), length) == length - 1)
            if (const juce::String folder(appData.c_str()); juce::File::isAbsolutePath(folder))
                return juce::File(folder);
    }
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
}

juce::File userDataFolder()
{
    return userSettingsFolder().getChildFile("Quelovst");
}
} // namespace quelo
