#include "HostFixture.h"

using namespace quelo::hosts;

namespace
{
using HostParameters = InHost;

/** The instrument's 31 parameters as the host lists them, in the instrument's order. A VST3 host
    keeps the plug-in's order; an LV2 host orders them itself (RDF has no order), so they are
    found by name. Missing ones are null. */
std::vector<juce::AudioProcessorParameter*> instrumentParameters(juce::AudioPluginInstance& plugin, Format format)
{
    const auto listed = listedParameters();
    std::vector<juce::AudioProcessorParameter*> found;
    const auto& all = plugin.getParameters();
    for (size_t i = 0; i < listed.size(); ++i)
    {
        juce::AudioProcessorParameter* match = nullptr;
        if (format == Format::vst3)
            match = (int) i < all.size() ? all[(int) i] : nullptr;
        else
            for (auto* p : all)
                if (p->getName(100) == listed[i].name)
                    match = p;
        found.push_back(match);
    }
    return found;
}

/** The raw value the instrument stored for the parameter, read back from the host's state. */
double storedRawValue(juce::AudioPluginInstance& plugin, Format format, const juce::String& id)
{
    juce::MemoryBlock state;
    plugin.getStateInformation(state);
    const auto values = rawValuesIn(instrumentStateIn(format, state));
    const auto found = values.find(id);
    return found == values.end() ? -1.0 : found->second;
}
} // namespace

TEST_P(HostParameters, TheHostSeesTheThirtyOneParametersWithTheirNamesOrderAndDefaults)
{
    ASSERT_NE(plugin, nullptr);
    const auto listed = listedParameters();
    ASSERT_EQ(listed.size(), 31u);
    const auto hosted = instrumentParameters(*plugin, GetParam());
    ASSERT_EQ(hosted.size(), listed.size());
    for (size_t i = 0; i < listed.size(); ++i)
    {
        auto* p = hosted[i];
        const auto& expected = listed[i];
        ASSERT_NE(p, nullptr) << expected.name << " is missing";
        EXPECT_EQ(p->getName(100), expected.name) << "parameter " << i;
        EXPECT_TRUE(p->isAutomatable()) << expected.name;
        const double defaultRaw = expected.minimum + p->getDefaultValue() * (expected.maximum - expected.minimum);
        EXPECT_NEAR(defaultRaw, expected.defaultValue, 1e-4) << expected.id;
    }

    // Beside them, only what each format's wrapper adds by itself.
    int bypass = 0, midiControllers = 0, other = 0;
    for (auto* p : plugin->getParameters())
    {
        const auto name = p->getName(100);
        if (std::find(hosted.begin(), hosted.end(), p) != hosted.end())
            continue;
        if (name == "Bypass")
            ++bypass;
        else if (name.startsWith("MIDI CC ") && !p->isAutomatable())
            ++midiControllers;
        else
            ++other;
    }
    EXPECT_EQ(bypass, 1);
    // VST3 has no controller events: JUCE's wrapper maps each of the 16 x 130 controllers
    // (panic among them) onto a hidden parameter that hosts do not automate.
    EXPECT_EQ(midiControllers, GetParam() == Format::vst3 ? 16 * 130 : 0);
    EXPECT_EQ(other, 0);
}

TEST_P(HostParameters, EachNormalisedStepGivesTheListedRawValue)
{
    ASSERT_NE(plugin, nullptr);
    const auto listed = listedParameters();
    ASSERT_EQ(listed.size(), 31u);
    const auto hosted = instrumentParameters(*plugin, GetParam());
    juce::AudioBuffer<float> block(2, 64);
    juce::MidiBuffer midi;
    for (size_t i = 0; i < listed.size(); ++i)
    {
        const auto& expected = listed[i];
        auto* p = hosted[i];
        ASSERT_NE(p, nullptr) << expected.name;
        const int steps = (int) (expected.maximum - expected.minimum);
        for (int k = 0; k <= steps; ++k)
        {
            p->setValue((float) k / (float) steps);
            plugin->processBlock(block, midi); // LV2 hands parameter changes over in the next block
            ASSERT_EQ(storedRawValue(*plugin, GetParam(), expected.id), expected.minimum + k)
                << expected.id << " at step " << k << " of " << steps;
        }
        p->setValue(p->getDefaultValue());
    }
}

QUELOVST_IN_EVERY_HOST(HostParameters);
