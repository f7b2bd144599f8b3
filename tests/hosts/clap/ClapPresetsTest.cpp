// The preset discovery and preset-load extensions: what a host that indexes presets finds, and the
// sound it gets when it loads one.
#include "ClapTestSupport.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <clap/ext/preset-load.h>
#include <clap/factory/preset-discovery.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

using namespace quelo::claphost;

namespace
{
/** What the provider declared and the receiver was told, as a host's indexer keeps it. */
struct Index
{
    // Filled by the indexer callbacks while a provider starts; the presets and errors below come
    // through the receiver when get_metadata reads a file.
    std::vector<std::string> extensions;
    struct Location
    {
        uint32_t flags;
        std::string name, path;
    };
    std::vector<Location> locations;
    struct Preset
    {
        // Key and feature stay empty, and flags stay 0, for a preset whose provider gives none, so
        // a test can tell a missing value from a wrong one.
        std::string name, key, pluginAbi, pluginId, feature;
        uint32_t flags = 0;
    };
    std::vector<Preset> presets;
    std::vector<std::string> errors;

    // Both callback tables carry a pointer to this object, through which their captureless lambdas
    // find the vectors. An Index must therefore stay where it was made for as long as a provider
    // uses it.
    clap_preset_discovery_indexer_t indexer{
        CLAP_VERSION,
        "quelovst-clap-host-tests",
        nullptr,
        nullptr,
        nullptr,
        this,
        [](const clap_preset_discovery_indexer_t* i, const clap_preset_discovery_filetype_t* type)
        {
            of(i).extensions.emplace_back(type->file_extension);
            return true;
        },
        [](const clap_preset_discovery_indexer_t* i, const clap_preset_discovery_location_t* location)
        {
            of(i).locations.push_back({ location->flags, location->name, location->location });
            // The location is recorded before its kind is judged, so one the index turns down
            // still shows up in the list.
            return location->kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE;
        },
        [](const clap_preset_discovery_indexer_t*, const clap_preset_discovery_soundpack_t*) { return true; },
        [](const clap_preset_discovery_indexer_t*, const char*) -> const void* { return nullptr; }
    };

    // The callback that names a preset appends it, and the later ones write to the last element. A
    // provider must therefore begin a preset before it gives its plug-in id, flags or feature. Of
    // several features only the last is kept.
    clap_preset_discovery_metadata_receiver_t receiver{
        this,
        [](const clap_preset_discovery_metadata_receiver_t* r, int32_t, const char* message)
        { of(r).errors.emplace_back(message); },
        [](const clap_preset_discovery_metadata_receiver_t* r, const char* name, const char* key)
        {
            // A null key, which CLAP allows for a file holding a single preset, becomes an empty
            // string here.
            of(r).presets.push_back({ name, key ? key : "", {}, {}, {}, 0 });
            return true;
        },
        [](const clap_preset_discovery_metadata_receiver_t* r, const clap_universal_plugin_id_t* id)
        {
            of(r).presets.back().pluginAbi = id->abi;
            of(r).presets.back().pluginId = id->id;
        },
        [](const clap_preset_discovery_metadata_receiver_t*, const char*) {},
        [](const clap_preset_discovery_metadata_receiver_t* r, uint32_t flags) { of(r).presets.back().flags = flags; },
        [](const clap_preset_discovery_metadata_receiver_t*, const char*) {},
        [](const clap_preset_discovery_metadata_receiver_t*, const char*) {},
        [](const clap_preset_discovery_metadata_receiver_t*, clap_timestamp, clap_timestamp) {},
        [](const clap_preset_discovery_metadata_receiver_t* r, const char* feature)
        { of(r).presets.back().feature = feature; },
        [](const clap_preset_discovery_metadata_receiver_t*, const char*, const char*) {}
    };

    static Index& of(const clap_preset_discovery_indexer_t* i) { return *static_cast<Index*>(i->indexer_data); }
    static Index& of(const clap_preset_discovery_metadata_receiver_t* r)
    {
        return *static_cast<Index*>(r->receiver_data);
    }
};

const clap_preset_discovery_factory_t* discovery()
{
    return static_cast<const clap_preset_discovery_factory_t*>(bundle().otherFactory(CLAP_PRESET_DISCOVERY_FACTORY_ID));
}

/** A provider made and started for the index; destroyed with it. */
struct Provider
{
    explicit Provider(Index& index)
    {
        // Creation is tried only when the factory offers exactly one provider. If any step fails,
        // started stays false, and the tests assert on it before they use the provider.
        const auto* factory = discovery();
        if (factory != nullptr && factory->count(factory) == 1)
            provider = factory->create(factory, &index.indexer, factory->get_descriptor(factory, 0)->id);
        // The provider declares its file types and locations to the indexer during init, so the
        // index has them once this constructor returns.
        started = provider != nullptr && provider->init(provider);
    }
    ~Provider()
    {
        // A provider whose init failed was still created, so the pointer decides here and not
        // started. The index must be declared before its provider: locals are destroyed in reverse
        // order, which keeps the indexer alive until this call.
        if (provider != nullptr)
            provider->destroy(provider);
    }
    const clap_preset_discovery_provider_t* provider = nullptr;
    bool started = false;
};

/** Where the plug-in keeps the user's saved sounds in this test run (ClapTestMain.cpp). */
std::filesystem::path userLibrary()
{
#ifdef _WIN32
    // As the plug-in reads it: the C library's copy of the environment misses what main() set.
    wchar_t data[1024] = {};
    // If the variable is not set, the zeroed buffer stays empty and the path becomes a relative
    // one.
    GetEnvironmentVariableW(L"APPDATA", data, 1024);
    return std::filesystem::path(data) / "Quelovst" / "presets" / "user-library.json";
#else
    const char* data = std::getenv("XDG_DATA_HOME");
    return std::filesystem::path(data != nullptr ? data : ".") / "quelovst" / "presets" / "user-library.json";
#endif
}

/** Every raw value the renderer gives after importing the library's row, by parameter id. */
std::map<std::string, double> rowValues(const std::string& library, int row)
{
#ifdef _WIN32
    const char* noErrors = " 2>NUL";
#else
    const char* noErrors = " 2>/dev/null";
#endif
    // Errors are sent to the null device. If the renderer prints nothing, the map comes back
    // empty, which the caller catches by checking its size.
    const auto dump = runCommand(quoted(QUELOVST_RENDER_PATH) + " --preset " + quoted(library) + " --index " +
                                 std::to_string(row) + " --dump-params" + noErrors);
    std::map<std::string, double> values;
    // Picks out each quoted id followed by a colon, a space and a number. For "cutoff": 0.5 at the
    // start of the text, the quotes are at 0 and 7, the id is the 6 characters from 1, and the
    // number is read from 10. The search goes on behind the closing quote, and the first quoted
    // text without that colon and space ends it.
    for (size_t at = dump.find('"'); at != std::string::npos; at = dump.find('"', at))
    {
        const auto end = dump.find('"', at + 1);
        if (end == std::string::npos || dump.compare(end, 3, "\": ") != 0)
            break;
        values[dump.substr(at + 1, end - at - 1)] = std::atof(dump.c_str() + end + 3);
        at = end + 1;
    }
    return values;
}

} // namespace

TEST(ClapPresets, TheDiscoveryDeclaresTheLibraryFormatAndOnlyAnInstalledFactoryLibrary)
{
    const auto* factory = discovery();
    ASSERT_NE(factory, nullptr) << "no preset discovery factory";
    ASSERT_EQ(factory->count(factory), 1u);
    const auto* descriptor = factory->get_descriptor(factory, 0);
    EXPECT_STREQ(descriptor->name, "Quelovst sounds");
    EXPECT_STREQ(descriptor->vendor, "Quelovst");
    // Without an indexer there is nobody to declare anything to, so creation has to fail rather
    // than give a provider.
    EXPECT_EQ(factory->create(factory, nullptr, descriptor->id), nullptr);

    Index index;
    Provider provider(index);
    ASSERT_TRUE(provider.started);
    EXPECT_EQ(index.extensions, std::vector<std::string>{ "json" });
    // The installed plug-in declares the installed factory sounds; one in a build folder finds none.
    const char* installed = std::getenv("QUELOVST_EXPECTED_FACTORY_LIBRARY");
    std::vector<std::string> factoryLocations;
    for (const auto& location : index.locations)
        if (location.flags == CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT)
            factoryLocations.push_back(location.path);
    // The whole list is compared: a second factory location fails the test just as a missing one
    // does. Without the environment variable, the list has to be empty.
    EXPECT_EQ(factoryLocations,
              installed != nullptr ? std::vector<std::string>{ installed } : std::vector<std::string>{});
}

TEST(ClapPresets, EveryRowIsAPresetAndLoadingOneGivesTheRowsSound)
{
    Index index;
    Provider provider(index);
    ASSERT_TRUE(provider.started);
    const std::string library = QUELOVST_FACTORY_LIBRARY;
    // The library is named directly instead of being taken from the declared locations, so the
    // test also works where the plug-in declares no factory library.
    ASSERT_TRUE(provider.provider->get_metadata(provider.provider, CLAP_PRESET_DISCOVERY_LOCATION_FILE, library.c_str(),
                                                &index.receiver));
    ASSERT_EQ(index.presets.size(), 51u);
    EXPECT_EQ(index.presets[0].name, "Bass: Acid Squelch");
    // The key is the row's index as text, counted from 0, so 51 rows end at key 50. It is the same
    // text that from_location takes below.
    EXPECT_EQ(index.presets[0].key, "0");
    EXPECT_EQ(index.presets[0].feature, "bass");
    EXPECT_EQ(index.presets[50].name, "FX: Radio Voice");
    EXPECT_EQ(index.presets[50].key, "50");
    for (const auto& preset : index.presets)
    {
        EXPECT_EQ(preset.pluginAbi, "clap") << preset.name;
        EXPECT_EQ(preset.pluginId, pluginId) << preset.name;
    }

    Instance instance(bundle(), pluginId);
    const auto* load = instance.extension<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
    ASSERT_NE(load, nullptr) << "no preset-load extension";
    const auto* params = instance.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    ASSERT_NE(params, nullptr);
    // One instance loads all three rows in turn, so a parameter that a load forgot to set would
    // keep the previous row's value and show up wherever the rows differ. Row 50 is the last one.
    for (const int row : { 1, 32, 50 })
    {
        ASSERT_TRUE(load->from_location(instance.plugin(), CLAP_PRESET_DISCOVERY_LOCATION_FILE, library.c_str(),
                                        std::to_string(row).c_str()))
            << row;
        const auto expected = rowValues(library, row);
        // Without this check, a failed dump would leave nothing to compare and the loop below
        // would pass.
        ASSERT_EQ(expected.size(), 31u);
        for (const auto& [id, raw] : expected)
        {
            double value = -1;
            ASSERT_TRUE(params->get_value(instance.plugin(), idOf(id), &value)) << id;
            // Compared exactly, with no tolerance: the plug-in and the renderer have to arrive at
            // the same raw value for the row.
            EXPECT_EQ(value, raw) << "row " << row << ", " << id;
        }
    }
}

TEST(ClapPresets, WhatIsNoLibraryRowIsRefusedAndLeavesTheSoundAsItWas)
{
    const auto folder = newTemporaryFolder();
    const auto notALibrary = (folder / "state.json").string();
    // Well-formed JSON whose format name is not the library's, so it is the content that gets
    // refused and not the syntax. The temporary stream closes at the end of the statement, which
    // puts the text on disk before the provider reads it.
    std::ofstream(notALibrary) << R"({"format": "Quelo synth preset", "values": {"7": 3}})";

    Index index;
    Provider provider(index);
    ASSERT_TRUE(provider.started);
    EXPECT_FALSE(provider.provider->get_metadata(provider.provider, CLAP_PRESET_DISCOVERY_LOCATION_FILE,
                                                 notALibrary.c_str(), &index.receiver));
    EXPECT_FALSE(provider.provider->get_metadata(provider.provider, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr,
                                                 &index.receiver));
    // One error for each of the two refused calls: a refusal has to be reported to the receiver as
    // well as returned.
    EXPECT_EQ(index.errors.size(), 2u);
    EXPECT_TRUE(index.presets.empty());

    Instance instance(bundle(), pluginId);
    const auto* load = instance.extension<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
    const auto* params = instance.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    ASSERT_NE(load, nullptr);
    double before = -1, after = -1;
    params->get_value(instance.plugin(), idOf("cutoff"), &before);
    const std::string library = QUELOVST_FACTORY_LIBRARY;
    // Keys that are no number, negative, one past the last row (50) or empty; then a relative path
    // and a missing file. The last entry has a good path and key, so only its kind can be the
    // reason to refuse it.
    const struct
    {
        uint32_t kind;
        std::string location, key;
    } refused[] = { { CLAP_PRESET_DISCOVERY_LOCATION_FILE, library, "x" },
                    { CLAP_PRESET_DISCOVERY_LOCATION_FILE, library, "-1" },
                    { CLAP_PRESET_DISCOVERY_LOCATION_FILE, library, "51" },
                    { CLAP_PRESET_DISCOVERY_LOCATION_FILE, library, "" },
                    { CLAP_PRESET_DISCOVERY_LOCATION_FILE, "relative.json", "0" },
                    { CLAP_PRESET_DISCOVERY_LOCATION_FILE, (folder / "missing.json").string(), "0" },
                    { CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, library, "0" } };
    for (const auto& r : refused)
        EXPECT_FALSE(load->from_location(instance.plugin(), r.kind, r.location.c_str(), r.key.c_str()))
            << r.location << " " << r.key;
    params->get_value(instance.plugin(), idOf("cutoff"), &after);
    EXPECT_EQ(after, before);
    std::filesystem::remove_all(folder);
}

TEST(ClapPresets, TheUsersSavedSoundsAreTheirOwnLocationAndContent)
{
    const auto file = userLibrary();
    std::filesystem::create_directories(file.parent_path());
    // The file has to be there before the provider starts, because its location is declared during
    // init.
    std::ofstream(file) << R"({"format": "Quelo synth preset library", "version": 1, "presets": [
        {"name": "Strings: Mine", "preset": {"values": {"7": 33}}}, {"name": "No category", "preset": {"values": {}}}]})";

    Index index;
    Provider provider(index);
    ASSERT_TRUE(provider.started);
    const auto user =
        std::find_if(index.locations.begin(), index.locations.end(),
                     [](const Index::Location& l) { return l.flags == CLAP_PRESET_DISCOVERY_IS_USER_CONTENT; });
    ASSERT_NE(user, index.locations.end()) << "the saved sounds are declared once there are some";
    // Compared as paths and not as text, so that on Windows a slash and a backslash count as the
    // same separator.
    EXPECT_EQ(std::filesystem::path(user->path), file);
    ASSERT_TRUE(provider.provider->get_metadata(provider.provider, CLAP_PRESET_DISCOVERY_LOCATION_FILE,
                                                user->path.c_str(), &index.receiver));
    ASSERT_EQ(index.presets.size(), 2u);
    EXPECT_EQ(index.presets[0].name, "Strings: Mine");
    EXPECT_EQ(index.presets[0].flags, (uint32_t) CLAP_PRESET_DISCOVERY_IS_USER_CONTENT);
    // The feature is the part of the name before the colon, in lower case: "Strings: Mine" gives
    // "strings".
    EXPECT_EQ(index.presets[0].feature, "strings");
    EXPECT_EQ(index.presets[1].feature, "") << "a name without a category has no feature";
    // The data folder is shared by the whole test run, so a library left here would be declared to
    // the providers of later tests too.
    std::filesystem::remove(file);
}
