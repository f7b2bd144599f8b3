// The libraries' one-way dependencies, read from the sources: each folder of source/ includes only
// its own library's folders, the libraries below it, and the JUCE modules its library may use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace
{
namespace fs = std::filesystem;

struct Library
{
    std::set<std::string> folders;
    std::set<std::string> juceModules; // empty: any
};

const Library dsp{ { "engine", "effects" }, { "juce_core", "juce_audio_basics", "juce_dsp" } };
const Library core{ { "engine", "effects", "common", "banks", "presets", "processor" },
                    { "juce_core", "juce_audio_basics", "juce_dsp", "juce_audio_formats", "juce_audio_processors",
                      "juce_events", "juce_data_structures" } };
const Library ui{ { "engine", "effects", "common", "banks", "presets", "processor", "compat", "editor" }, {} };
const Library plugin{ { "engine", "effects", "common", "banks", "presets", "processor", "compat", "editor", "plugin" },
                      {} };

// The one header that bridges JUCE 7 and 8, which the window and the tools use; it includes nothing
// of the instrument's.
const Library compat{ { "compat" }, {} };

// What each folder may include, by the library it belongs to.
const std::map<std::string, const Library*> libraryOf{
    { "engine", &dsp },    { "effects", &dsp },       { "common", &core },   { "banks", &core },
    { "presets", &core },  { "processor", &core },    { "compat", &compat }, { "editor", &ui },
    { "plugin", &plugin }, { "standalone", &plugin },
};

TEST(IncludeRules, EachFolderIncludesOnlyItsLibraryAndTheLibrariesBelow)
{
    const fs::path root = QUELOVST_SOURCE_DIR;
    // Either bracket: source/ is on every library's include path.
    const std::regex ownInclude(R"(^\s*#\s*include\s*[<"]([a-z]+)/)");
    const std::regex climbingInclude(R"(^\s*#\s*include\s*[<"][^>"]*\.\.)");
    const std::regex juceInclude(R"(^\s*#\s*include\s+<(juce_[a-z_]+)/)");
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root))
    {
        if (!entry.is_regular_file())
            continue;
        const auto folder = entry.path().parent_path().filename().string();
        const auto found = libraryOf.find(folder);
        ASSERT_NE(found, libraryOf.end()) << "a folder no library claims: " << folder;
        const auto& library = *found->second;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line))
        {
            std::smatch match;
            EXPECT_FALSE(std::regex_search(line, climbingInclude)) << entry.path().string() << ": " << line;
            if (std::regex_search(line, match, ownInclude) && libraryOf.contains(match[1].str()))
                EXPECT_TRUE(library.folders.contains(match[1].str()))
                    << entry.path().string() << " includes " << match[1].str() << "/";
            else if (std::regex_search(line, match, juceInclude) && !library.juceModules.empty())
                EXPECT_TRUE(library.juceModules.contains(match[1].str()))
                    << entry.path().string() << " includes " << match[1].str();
        }
    }
    EXPECT_GT(files, 50);
}
} // namespace
