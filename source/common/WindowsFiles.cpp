#include "common/WindowsFiles.h"

#include "common/WindowsNames.h"

#include <windows.h>

namespace quelo::windowsfiles
{
std::wstring systemPath(const juce::File& file)
{
    const std::wstring given = file.getFullPathName().toWideCharPointer();
    // GetFullPathNameW resolves "." and ".." as the system would, which the long form no longer does.
    std::wstring whole(given.size() + 1, L'\0');
    DWORD length = GetFullPathNameW(given.c_str(), (DWORD) whole.size(), whole.data(), nullptr);
    if (length >= whole.size()) // the size it needs, which a path never exceeds on a second call
    {
        whole.assign(length, L'\0');
        length = GetFullPathNameW(given.c_str(), (DWORD) whole.size(), whole.data(), nullptr);
    }
    if (length == 0 || length >= whole.size())
        whole = given;
    else
        whole.resize(length);
    return windowsnames::longPathForm(juce::String(whole.c_str())).toWideCharPointer();
}

juce::File fileFromSystemPath(const std::wstring& path)
{
    auto text = juce::String(path.c_str());
    if (text.startsWith("\\\\?\\UNC\\"))
        return juce::File("\\\\" + text.substring(8));
    if (text.startsWith("\\\\?\\"))
        return juce::File(text.substring(4));
    return juce::File(text);
}
} // namespace quelo::windowsfiles
