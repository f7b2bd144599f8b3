#include "editor/WindowSettings.h"

#include "common/InputFiles.h"
#include "common/OutputFiles.h"

#include <algorithm>
#include <cstdlib>

namespace quelo::windowsettings
{
namespace
{
constexpr const char* zoomKey = "zoom=";

bool isOffered(int percent)
{
    return std::find(zoomChoices.begin(), zoomChoices.end(), percent) != zoomChoices.end();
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
    juce::MemoryBlock data;
    if (!file.existsAsFile() || quelo::input::readWholeFile(file, data).failed())
        return defaultZoom;
    for (const auto& line : juce::StringArray::fromLines(data.toString()))
        if (line.trim().startsWith(zoomKey))
        {
            const auto value = line.trim().substring((int) std::char_traits<char>::length(zoomKey));
            if (value.containsOnly("0123456789") && value.length() <= 3 && isOffered(value.getIntValue()))
                return value.getIntValue();
        }
    return defaultZoom;
}

juce::Result saveZoom(const juce::File& file, int percent)
{
    if (!isOffered(percent))
        return juce::Result::fail("no such zoom: " + juce::String(percent) + " %");
    if (const auto folder = file.getParentDirectory().createDirectory(); folder.failed())
        return folder;
    const auto text = juce::String(zoomKey) + juce::String(percent) + "\n";
    return quelo::output::writeWholeFile(file, [&text](const juce::File& temporary)
                                         { return temporary.replaceWithText(text, false, false, "\n"); });
}
} // namespace quelo::windowsettings
