// The factory sounds in the hosts' own preset menus: the LV2 bundle's presets and the VST3 preset
// files, each applied by JUCE's hosting and compared with the values the instrument gives the row.
#include "HostFixture.h"

#include <set>

using namespace quelo::hosts;

namespace
{
struct FactoryRow
{
    juce::String name;
    std::map<juce::String, double> values; // as the renderer reports them after importing the row
};

const std::vector<FactoryRow>& factoryRows()
{
    static const auto rows = []
    {
        std::vector<FactoryRow> made;
        const juce::File library(QUELOVST_FACTORY_LIBRARY);
        const auto root = juce::JSON::parse(library.loadFileAsString());
        for (int i = 0; i < root["presets"].size(); ++i)
        {
            const auto run =
                runRenderer({ "--preset", library.getFullPathName(), "--index", juce::String(i), "--dump-params" });
            const auto values = juce::JSON::parse(run.output.fromLastOccurrenceOf("\n{", true, false).trim());
            FactoryRow row{ root["presets"][i]["name"].toString(), {} };
            if (auto* object = values.getDynamicObject())
                for (const auto& property : object->getProperties())
                    row.values[property.name.toString()] = (double) property.value;
            made.push_back(std::move(row));
        }
        return made;
    }();
    return rows;
}

std::map<juce::String, double> valuesInHost(juce::AudioPluginInstance& plugin, Format format)
{
    juce::AudioBuffer<float> block(2, 512);
    juce::MidiBuffer midi;
    plugin.processBlock(block, midi); // LV2 hands a restored state over in the next block
    juce::MemoryBlock state;
    plugin.getStateInformation(state);
    return rawValuesIn(instrumentStateIn(format, state));
}

#ifdef QUELOVST_VST3_PRESETS
/** The installed presets when QUELOVST_VST3_PRESETS is set, otherwise the ones this build made. */
juce::File vst3PresetFolder()
{
    const auto given = juce::SystemStats::getEnvironmentVariable("QUELOVST_VST3_PRESETS", {});
    return juce::File(given.isNotEmpty() ? given : juce::String(QUELOVST_VST3_PRESETS));
}
#endif
} // namespace

TEST(FactoryPresetsInHost, TheRendererGivesEveryFactoryRowsThirtyOneValues)
{
    ASSERT_EQ(factoryRows().size(), 51u);
    for (const auto& row : factoryRows())
        EXPECT_EQ(row.values.size(), 31u) << row.name;
}

#if JUCE_PLUGINHOST_LV2
TEST(FactoryPresetsInHost, TheLv2BundleListsEverySoundByNameAndEachAppliesItsRowsValues)
{
    juce::String error;
    auto plugin = loadPlugin(Format::lv2, error);
    ASSERT_NE(plugin, nullptr) << error;

    std::set<juce::String> names;
    for (int p = 0; p < plugin->getNumPrograms(); ++p)
        names.insert(plugin->getProgramName(p));
    std::set<juce::String> expected{ "Current sound" }; // the one program JUCE's wrapper lists
    for (const auto& row : factoryRows())
        expected.insert(row.name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(plugin->getNumPrograms(), 52) << "each name once";

    for (int p = 0; p < plugin->getNumPrograms(); ++p)
    {
        const auto name = plugin->getProgramName(p);
        const auto row = std::find_if(factoryRows().begin(), factoryRows().end(),
                                      [&name](const FactoryRow& r) { return r.name == name; });
        if (row == factoryRows().end())
            continue;
        plugin->setCurrentProgram(p);
        EXPECT_EQ(valuesInHost(*plugin, Format::lv2), row->values) << name;
    }
}
#endif

#ifdef QUELOVST_VST3_PRESETS // made where the instrument is installed from
TEST(FactoryPresetsInHost, EachVst3PresetFileLoadsItsRowsValues)
{
    const auto folder = vst3PresetFolder().getChildFile("Quelovst").getChildFile("Quelovst");
    juce::String error;
    auto plugin = loadPlugin(Format::vst3, error);
    ASSERT_NE(plugin, nullptr) << error;

    int files = 0;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, true, "*.vstpreset"))
    {
        const auto file = entry.getFile();
        ++files;
        const auto name = file.getParentDirectory().getFileName() + ": " + file.getFileNameWithoutExtension();
        const auto row = std::find_if(factoryRows().begin(), factoryRows().end(),
                                      [&name](const FactoryRow& r) { return r.name == name; });
        ASSERT_NE(row, factoryRows().end()) << file.getFullPathName() << " is no factory sound";

        // What a host does with a preset file: a fresh instance, then the file's states.
        auto fresh = loadPlugin(Format::vst3, error);
        ASSERT_NE(fresh, nullptr) << error;
        struct SetPreset final : juce::ExtensionsVisitor
        {
            void visitVST3Client(const VST3Client& client) override { applied = client.setPreset(preset); }
            juce::MemoryBlock preset;
            bool applied = false;
        } host;
        host.preset = bytesOf(file);
        fresh->getExtensions(host);
        ASSERT_TRUE(host.applied) << name;
        EXPECT_EQ(valuesInHost(*fresh, Format::vst3), row->values) << name;
    }
    EXPECT_EQ(files, 51) << "one file per factory sound in " << folder.getFullPathName();
}
#endif
