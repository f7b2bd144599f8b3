/*
 * Decides from a path's text alone whether it names a device, and gives paths the prefix for long
 * names. No call here touches the disk, so a name can be judged before it is opened.
 */
#include "common/WindowsNames.h"

namespace quelo::windowsnames
{
namespace
{
bool isSeparator(juce::juce_wchar c)
{
    return c == '\\' || c == '/';
}

bool isDrivePath(const juce::String& path, int at)
{
    return path.length() >= at + 2 && juce::CharacterFunctions::isLetter(path[at]) && path[at + 1] == ':';
}

bool isReservedName(juce::String name)
{
    // Windows drops trailing dots and spaces, reserves the name whatever its extension, and takes
    // "CON:" for CON.
    name = name.trimCharactersAtEnd(".: ");
    // The first dot counts, not the last: "con.tar.gz" is cut to "con". The second trim catches a
    // space before the dot, as in "NUL .txt".
    if (const int dot = name.indexOfChar('.'); dot >= 0)
        name = name.substring(0, dot);
    name = name.trimCharactersAtEnd(" ").toUpperCase();
    if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" || name == "CONOUT$")
        return true;
    if (name.length() == 4 && (name.startsWith("COM") || name.startsWith("LPT")))
    {
        const auto digit = name[3];
        // The superscript digits ¹ ² ³ count too.
        return (digit >= '0' && digit <= '9') || digit == 0xb9 || digit == 0xb2 || digit == 0xb3;
    }
    return false;
}
} // namespace

bool namesADevice(const juce::String& path)
{
    if (path.length() >= 4 && isSeparator(path[0]) && isSeparator(path[1]) && (path[2] == '.' || path[2] == '?') &&
        isSeparator(path[3]))
    {
        // "\\?\C:\..." and "\\?\UNC\..." are files with long names; everything else there is a device.
        const auto rest = path.substring(4);
        const bool file = path[2] == '?' && (isDrivePath(rest, 0) || rest.startsWithIgnoreCase("UNC\\"));
        if (!file)
            return true;
    }
    int start = 0;
    for (int i = 0; i <= path.length(); ++i)
    {
        // Each part between separators is tested, folders included, and a drive's colon ends a
        // part too. In "C:\logs\aux.txt" the parts are "C", "logs" and "aux.txt", and the last one
        // matches AUX.
        if (i == path.length() || isSeparator(path[i]) || (i == 1 && path[i] == ':'))
        {
            if (i > start && isReservedName(path.substring(start, i)))
                return true;
            start = i + 1;
        }
    }
    return false;
}

juce::String longPathForm(const juce::String& fullPath)
{
    if (fullPath.startsWith("\\\\?\\") || fullPath.startsWith("\\\\.\\"))
        return fullPath;
    // Must come after the test above, since prefixed paths also start with two backslashes.
    // "\\server\share" becomes "\\?\UNC\server\share".
    if (fullPath.startsWith("\\\\"))
        return "\\\\?\\UNC\\" + fullPath.substring(2);
    // A path such as "C:name" is relative to the drive's current folder and cannot take the
    // prefix. Behind the prefix Windows no longer turns slashes into backslashes, so that is done
    // here.
    if (isDrivePath(fullPath, 0) && fullPath.length() >= 3 && isSeparator(fullPath[2]))
        return "\\\\?\\" + fullPath.replaceCharacter('/', '\\');
    return fullPath;
}
} // namespace quelo::windowsnames
