#include "HostFixture.h"

using namespace quelo::hosts;

namespace
{
using HostMidiLearn = InHost;

/** Counts the value changes the host hears of. */
struct Ear final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float) override { ++changes; }
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }
    std::atomic<int> changes{ 0 }, begins{ 0 }, ends{ 0 };
};

juce::AudioProcessorParameter* parameterNamed(juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName(100) == name)
            return p;
    return nullptr;
}

void playControllers(juce::AudioPluginInstance& plugin, std::initializer_list<std::pair<int, int>> controllers)
{
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    int at = 0;
    for (auto [controller, value] : controllers)
        midi.addEvent(juce::MidiMessage::controllerEvent(5, controller, value), at += 10);
    plugin.processBlock(buffer, midi);
}
} // namespace

// In VST3 the host turns a controller into one of JUCE's "MIDI CC" parameters, which the plug-in
// turns back into a control change; in LV2 it arrives as MIDI.
TEST_P(HostMidiLearn, AStatesBoundControllerMovesItsParameterAndTheHostHearsOfIt)
{
    ASSERT_NE(plugin, nullptr);
    const juce::TemporaryFile stateFile(".state");
    const auto saved = runRenderer({ "--set", "cutoff=100", "--save-state", stateFile.getFile().getFullPathName() });
    ASSERT_EQ(saved.exitCode, 0) << saved.output;
    const auto plain = bytesOf(stateFile.getFile());
    auto xml = juce::AudioProcessor::getXmlFromBinary(plain.getData(), (int) plain.getSize());
    ASSERT_NE(xml, nullptr);
    auto* binding = xml->createNewChildElement("MIDI_LEARN")->createNewChildElement("BINDING");
    binding->setAttribute("cc", "74");
    binding->setAttribute("id", "cutoff");
    juce::MemoryBlock withBinding;
    juce::AudioProcessor::copyXmlToBinary(*xml, withBinding);

    const auto restored = withInstrumentState(GetParam(), hostState(*plugin), withBinding);
    ASSERT_GT(restored.getSize(), 0u);
    plugin->setStateInformation(restored.getData(), (int) restored.getSize());
    // An LV2 host reads the plug-in's values from what its next block sends out.
    playControllers(*plugin, {});
    drainMessages();
    auto* cutoff = parameterNamed(*plugin, "Cutoff");
    ASSERT_NE(cutoff, nullptr);
    EXPECT_NEAR(cutoff->getValue(), 100.0f / 127.0f, 1e-6f);

    Ear ear;
    cutoff->addListener(&ear);
    playControllers(*plugin, { { 75, 0 }, { 1, 0 } }); // unbound
    runMessageLoop(150);
    playControllers(*plugin, {});
    runMessageLoop(50);
    EXPECT_EQ(ear.changes.load(), 0);
    EXPECT_NEAR(cutoff->getValue(), 100.0f / 127.0f, 1e-6f);

    playControllers(*plugin, { { 74, 90 }, { 74, 0 } });
    runMessageLoop(150); // the plug-in tells its listeners on its message thread
    playControllers(*plugin, {});
    runMessageLoop(50);
    EXPECT_GT(ear.changes.load(), 0) << "the host heard of the change";
    if (GetParam() == Format::vst3) // LV2 has no change gestures to report
    {
        EXPECT_GT(ear.begins.load(), 0) << "as an edit, inside a gesture";
        EXPECT_EQ(ear.begins.load(), ear.ends.load());
    }
    EXPECT_NEAR(cutoff->getValue(), 0.0f, 1e-6f);
    cutoff->removeListener(&ear);

    const auto state = instrumentStateIn(GetParam(), hostState(*plugin));
    EXPECT_EQ(rawValuesIn(state).at("cutoff"), 0.0);
    const auto after = juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize());
    ASSERT_NE(after, nullptr);
    ASSERT_NE(after->getChildByName("MIDI_LEARN"), nullptr) << "the binding is saved again";
    EXPECT_EQ(after->getChildByName("MIDI_LEARN")->getNumChildElements(), 1);
}

QUELOVST_IN_EVERY_HOST(HostMidiLearn);
