#include "editor/WindowSettings.h"

#include "common/InputFiles.h"
#include "common/OutputFiles.h"
#include "common/UserFolders.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quelo::windowsettings
{
namespace
{
constexpr const char* zoomKey = "zoom";
constexpr const char* importFolderKey = "importFolder";
constexpr const char* pcmBankFolderKey = "pcmBankFolder";

bool isOffered(int percent)
{
    return std::find(zoomChoices.begin(), zoomChoices.end(), percent) != zoomChoices.end();
}

/** The file's lines as bytes, as they are: a line this program cannot read (not UTF-8, or holding a
    zero byte) is kept for the next save all the same. None when there is no file. A file that is
    there but cannot be read, or is larger than any settings file, fails, so that saving one setting
    never drops the others. */
juce::Result readLines(const juce::File& file, std::vector<std::string>& lines)
{
    lines.clear();
    if (!file.exists() && !file.isSymbolicLink())
        return juce::Result::ok();
    juce::String whyNot;
    const auto stream = quelo::input::RegularFileStream::open(file, whyNot);
    if (stream == nullptr)
        return juce::Result::fail(whyNot);
    std::string bytes(largestFile + 1, '\0');
    int got = 0;
    for (int n; got < (int) bytes.size() && (n = stream->read(bytes.data() + got, (int) bytes.size() - got)) > 0;)
        got += n;
    if (got > largestFile)
        return juce::Result::fail("'" + file.getFullPathName() + "' is larger than a settings file can be (" +
                                  juce::String(largestFile / 1024) + " KB); it is left as it is");
    bytes.resize((size_t) got);
    for (size_t from = 0; from < bytes.size();)
    {
        auto end = bytes.find('\n', from);
        if (end == std::string::npos)
            end = bytes.size();
        auto line = bytes.substr(from, end - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        from = end + 1;
    }
    return juce::Result::ok();
}

/** Whether the line sets the key: its name before the first '=', without surrounding spaces. The
    bytes are compared as they are, as JUCE's strings read past the end of bytes that are no UTF-8. */
bool isLineOf(const std::string& line, const std::string& key)
{
    const auto equals = line.find('=');
    if (equals == std::string::npos)
        return false;
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; };
    size_t begin = 0, end = equals;
    while (begin < end && isSpace(line[begin]))
        ++begin;
    while (end > begin && isSpace(line[end - 1]))
        --end;
    return line.compare(begin, end - begin, key) == 0;
}

juce::String loadSetting(const juce::File& file, const char* key)
{
    std::vector<std::string> lines;
    readLines(file, lines); // an unreadable file holds no setting
    for (const auto& line : lines)
        if (isLineOf(line, key))
        {
            const auto value = line.substr(line.find('=') + 1);
            // A value that is not UTF-8 names nothing this program can open: read as none.
            if (value.find('\0') != std::string::npos ||
                !juce::CharPointer_UTF8::isValidString(value.data(), (int) value.size()))
                return {};
            return juce::String::fromUTF8(value.data(), (int) value.size());
        }
    return {};
}

/** Rewrites the file with the key's new value and every other line as it was. */
juce::Result saveSetting(const juce::File& file, const char* key, const juce::String& value)
{
    if (value.containsAnyOf("\r\n"))
        return juce::Result::fail("a setting cannot hold a line break");
    if (const auto folder = file.getParentDirectory().createDirectory(); folder.failed())
        return folder;
    // Two programs (the app and a host, say) saving at once take turns instead of each rewriting
    // the file from what it read before the other wrote; a stuck one is not waited for.
    const quelo::output::FileLock lock(file.getSiblingFile(file.getFileName() + ".lock"));
    if (!lock.isLocked())
        return juce::Result::fail("cannot lock '" + file.getFullPathName() + ".lock' to save the window settings");
    std::vector<std::string> lines;
    if (const auto read = readLines(file, lines); read.failed())
        return read;
    std::string text;
    for (const auto& line : lines)
        if (!line.empty() && !isLineOf(line, key))
            text.append(line).append("\n");
    text.append(key).append("=").append(value.toStdString()).append("\n");
    if (text.size() > (size_t) largestFile)
        return juce::Result::fail("the window settings would be larger than a settings file can be");
    return quelo::output::writeWholeFile(file, [&text](const juce::File& temporary)
                                         { return temporary.replaceWithData(text.data(), text.size()); });
}
} // namespace

juce::File settingsFile()
{
    return quelo::userSettingsFolder().getChildFile("Quelovst").getChildFile("window.settings");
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

namespace
{
/** A folder kept under the key; none when it is not kept or is no longer a folder. */
juce::File loadFolder(const juce::File& file, const char* key)
{
    const auto path = loadSetting(file, key);
    if (!juce::File::isAbsolutePath(path))
        return {};
    const juce::File folder(path);
    return folder.isDirectory() ? folder : juce::File();
}
} // namespace

juce::File loadImportFolder(const juce::File& file)
{
    return loadFolder(file, importFolderKey);
}

juce::Result saveImportFolder(const juce::File& file, const juce::File& folder)
{
    return saveSetting(file, importFolderKey, folder.getFullPathName());
}

juce::File loadPcmBankFolder(const juce::File& file)
{
    return loadFolder(file, pcmBankFolderKey);
}

juce::Result savePcmBankFolder(const juce::File& file, const juce::File& folder)
{
    return saveSetting(file, pcmBankFolderKey, folder.getFullPathName());
}
} // namespace quelo::windowsettings
