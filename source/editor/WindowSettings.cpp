#include "editor/WindowSettings.h"

#include "common/InputFiles.h"
#include "common/OutputFiles.h"

#include <algorithm>
#include <cstdlib>

namespace quelo::windowsettings
{
namespace
{
constexpr const char* zoomKey = "zoom";
constexpr const char* importFolderKey = "importFolder";

bool isOffered(int percent)
{
    return std::find(zoomChoices.begin(), zoomChoices.end(), percent) != zoomChoices.end();
}

/** The file's lines; none when there is no file. A file that is there but cannot be read fails, so
    that saving one setting never drops the others. */
juce::Result readLines(const juce::File& file, juce::StringArray& lines)
{
    lines.clear();
    if (!file.exists() && !file.isSymbolicLink())
        return juce::Result::ok();
    juce::MemoryBlock data;
    if (const auto read = quelo::input::readWholeFile(file, data); read.failed())
        return read;
    lines = juce::StringArray::fromLines(data.toString());
    return juce::Result::ok();
}

juce::String loadSetting(const juce::File& file, const juce::String& key)
{
    juce::StringArray lines;
    readLines(file, lines); // an unreadable file holds no setting
    for (const auto& line : lines)
        if (line.upToFirstOccurrenceOf("=", false, false).trim() == key && line.containsChar('='))
            return line.fromFirstOccurrenceOf("=", false, false);
    return {};
}

/** Rewrites the file with the key's new value and every other line as it was. */
juce::Result saveSetting(const juce::File& file, const juce::String& key, const juce::String& value)
{
    if (value.containsAnyOf("\r\n"))
        return juce::Result::fail("a setting cannot hold a line break");
    if (const auto folder = file.getParentDirectory().createDirectory(); folder.failed())
        return folder;
    juce::StringArray lines;
    if (const auto read = readLines(file, lines); read.failed())
        return read;
    juce::String text;
    for (const auto& line : lines)
        if (line.isNotEmpty() && line.upToFirstOccurrenceOf("=", false, false).trim() != key)
            text << line << "\n";
    text << key << "=" << value << "\n";
    return quelo::output::writeWholeFile(file, [&text](const juce::File& temporary)
                                         { return temporary.replaceWithText(text, false, false, "\n"); });
}
} // namespace

juce::File settingsFile()
{
    // JUCE's folder for user settings on Linux does not look at $XDG_CONFIG_HOME; the XDG rule is
    // that an absolute path there takes the place of ~/.config.
    juce::File folder = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
    if (const char* configHome = std::getenv("XDG_CONFIG_HOME");
        configHome != nullptr && juce::File::isAbsolutePath(juce::CharPointer_UTF8(configHome)))
        folder = juce::File(juce::CharPointer_UTF8(configHome));
    return folder.getChildFile("Quelovst").getChildFile("window.settings");
}

int loadZoom(const juce::File& file)
{
    const auto value = loadSetting(file, zoomKey).trim();
    if (value.isNotEmpty() && value.containsOnly("0123456789") && value.length() <= 3 && isOffered(value.getIntValue()))
        return value.getIntValue();
    return defaultZoom;
}

juce::Result saveZoom(const juce::File& file, int percent)
{
    if (!isOffered(percent))
        return juce::Result::fail("no such zoom: " + juce::String(percent) + " %");
    return saveSetting(file, zoomKey, juce::String(percent));
}

juce::File loadImportFolder(const juce::File& file)
{
    const auto path = loadSetting(file, importFolderKey);
    if (!juce::File::isAbsolutePath(path))
        return {};
    const juce::File folder(path);
    return folder.isDirectory() ? folder : juce::File();
}

juce::Result saveImportFolder(const juce::File& file, const juce::File& folder)
{
    return saveSetting(file, importFolderKey, folder.getFullPathName());
}
} // namespace quelo::windowsettings
