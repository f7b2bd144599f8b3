/*
 * Asks Windows which module holds this function's own address, then reads that module's path into
 * a growing buffer; JUCE's answer serves when either step fails.
 */
#include "common/RunningBinary.h"

#include "common/WindowsFiles.h"

#include <string>

#include <windows.h>

namespace quelo
{
juce::File runningBinary()
{
    // The module that holds this code: the plug-in's DLL in a host, the program otherwise.
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&runningBinary), &module))
        return juce::File::getSpecialLocation(juce::File::currentExecutableFile);

    std::wstring path(MAX_PATH, L'\0');
    for (int tries = 0; tries < 6; ++tries)
    {
        const DWORD length = GetModuleFileNameW(module, path.data(), (DWORD) path.size());
        if (length == 0)
            break;
        // A path that was cut fills the buffer exactly, so only a shorter length is complete. From
        // 260 characters, the sixth try has 266240.
        if (length < path.size())
        {
            path.resize(length);
            return windowsfiles::fileFromSystemPath(path);
        }
        path.assign(path.size() * 4, L'\0');
    }
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile);
}
} // namespace quelo
