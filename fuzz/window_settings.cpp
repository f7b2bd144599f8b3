// The window settings file: whatever bytes it holds, reading it never fails hard, and saving a
// setting keeps every other line byte for byte or refuses without changing the file.
#include "FuzzSupport.h"
#include "editor/WindowSettings.h"

#include <algorithm>

using namespace quelo::fuzz;
namespace settings = quelo::windowsettings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    const auto file = scratchFolder().getChildFile("window.settings");
    const std::string before(reinterpret_cast<const char*>(data), std::min<size_t>(size, 1 << 16));
    file.replaceWithData(before.data(), before.size());

    const int zoom = settings::loadZoom(file);
    require(std::find(settings::zoomChoices.begin(), settings::zoomChoices.end(), zoom) != settings::zoomChoices.end(),
            "the zoom read is one the window offers");
    settings::loadImportFolder(file);

    const bool saved = settings::saveZoom(file, 150).wasOk();
    juce::MemoryBlock after;
    file.loadFileAsData(after);
    const std::string text(static_cast<const char*>(after.getData()), after.getSize());
    if (!saved)
    {
        require(text == before, "a refused save leaves the file as it was");
        return 0;
    }
    require(settings::loadZoom(file) == 150, "the saved zoom reads back");
    // Every line but the zoom's, and the empty ones, is kept in its order.
    size_t at = 0;
    for (size_t from = 0; from < before.size();)
    {
        auto end = before.find('\n', from);
        if (end == std::string::npos)
            end = before.size();
        auto line = before.substr(from, end - from);
        from = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The name before '=', spaces around it dropped, as bytes.
        std::string key = line.substr(0, std::min(line.find('='), line.size()));
        const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; };
        while (!key.empty() && isSpace(key.front()))
            key.erase(key.begin());
        while (!key.empty() && isSpace(key.back()))
            key.pop_back();
        if (line.empty() || (line.find('=') != std::string::npos && key == "zoom"))
            continue;
        at = text.find(line + "\n", at);
        require(at != std::string::npos, "every other line is kept as it was");
        at += line.size() + 1;
    }
    return 0;
}
