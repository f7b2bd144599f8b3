#include "editor/WindowSettings.h"

#include "common/InputFiles.h"
#include "common/OutputFiles.h"

#include <algorithm>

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
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Quelovst")
        .getChildFile("window.settings");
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
