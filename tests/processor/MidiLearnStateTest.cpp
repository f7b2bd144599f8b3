/*
 * Checks that controller bindings made by MIDI learn are saved with the processor's state, come
 * back from it and are cleared by a state that has none. The helpers turn a processor into a state
 * block, the block into XML and edited XML back into a block, so a test can look inside a state or
 * forge one. Bindings are made by arming a learn and then processing a block with a controller
 * change. That block also moves the bound parameter, which matters wherever two states are
 * compared byte for byte.
 */
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

using namespace quelo::test;
using P = quelo::AudioParameter;
using Bindings = quelo::MidiLearn::Bindings;

namespace
{
juce::MemoryBlock stateOf(ZYRVSTAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

// The caller owns the result, which is null if the block does not hold JUCE's binary XML.
std::unique_ptr<juce::XmlElement> xmlOf(const juce::MemoryBlock& state)
{
    return juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize());
}

juce::MemoryBlock stateFrom(const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(xml, block);
    return block;
}

Bindings bindingsOf(std::initializer_list<std::pair<int, P>> pairs)
{
    Bindings bindings;
    // The array is indexed by controller number, so a controller not listed must read as unbound
    // for a comparison of whole arrays to hold.
    bindings.fill(quelo::MidiLearn::unbound);
    for (auto [controller, parameter] : pairs)
        bindings[(size_t) controller] = (int8_t) parameter;
    return bindings;
}

/** Binds through a block, as a controller does. */
void learnThroughABlock(ZYRVSTAudioProcessor& processor, int controller, P parameter)
{
    // The learn must be armed first: the controller change in the next block is what completes the
    // binding.
    processor.getMidiLearn().learn(parameter);
    controlChangeBlock(processor, controller);
}
} // namespace

TEST(MidiLearnState, BindingsTravelWithTheStateAsOneChildThatTheNextStateDoesNotRepeat)
{
    ZYRVSTAudioProcessor source;
    source.prepareToPlay(48000.0, 64);
    learnThroughABlock(source, 74, P::cutoff);
    learnThroughABlock(source, 0, P::oscType);
    learnThroughABlock(source, 119, P::fx3Edit2);
    const auto saved = stateOf(source);

    const auto xml = xmlOf(saved);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getNumChildElements(), 32) << "31 PARAM children and the bindings";
    const auto* learned = xml->getChildByName("MIDI_LEARN");
    ASSERT_NE(learned, nullptr);
    // Learned in the order 74, 0, 119 but written by controller number, so the same bindings give
    // the same text whatever the order of learning.
    EXPECT_EQ(learned->toString(juce::XmlElement::TextFormat().withoutHeader().singleLine()),
              "<MIDI_LEARN><BINDING cc=\"0\" id=\"oscType\"/><BINDING cc=\"74\" id=\"cutoff\"/>"
              "<BINDING cc=\"119\" id=\"fx3Edit2\"/></MIDI_LEARN>");
    EXPECT_EQ(xml->getChildByAttribute("id", "cutoff")->getDoubleAttribute("value"), 64.0)
        << "the value the controller set is saved before the tree hears of it";

    ZYRVSTAudioProcessor restored;
    ASSERT_TRUE(restored.restoreState(saved.getData(), saved.getSize()).wasOk());
    EXPECT_EQ(restored.getMidiLearn().bindings(),
              bindingsOf({ { 0, P::oscType }, { 74, P::cutoff }, { 119, P::fx3Edit2 } }));
    EXPECT_EQ(stateOf(restored), saved) << "saved again, byte for byte, with the child once";
}

TEST(MidiLearnState, AStateWithoutBindingsKeepsItsBytesAndClearsBindingsWhenRestored)
{
    ZYRVSTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 64);
    // With the value already in place, the block below changes nothing but the bindings, and
    // forgetting them must bring back the very same bytes.
    setRaw(processor, "cutoff", 64); // the value the controller will set
    const auto before = stateOf(processor);
    const auto xml = xmlOf(before);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getNumChildElements(), 31);
    EXPECT_EQ(xml->getChildByName("MIDI_LEARN"), nullptr);

    learnThroughABlock(processor, 74, P::cutoff);
    EXPECT_NE(stateOf(processor), before);
    processor.getMidiLearn().forget(P::cutoff);
    EXPECT_EQ(stateOf(processor), before);

    learnThroughABlock(processor, 74, P::cutoff);
    // No block follows, so this learn is still waiting when the state is restored, beside a
    // finished binding on 74.
    processor.getMidiLearn().learn(P::drive);
    ASSERT_TRUE(processor.restoreState(before.getData(), before.getSize()).wasOk());
    EXPECT_EQ(processor.getMidiLearn().bindings(), bindingsOf({}));
    EXPECT_FALSE(processor.getMidiLearn().learningParameter().has_value()) << "a restored state cancels a learn";
    EXPECT_EQ(stateOf(processor), before);
}

TEST(MidiLearnState, HostileBindingsAreDroppedOneByOneAndTheRestOfTheStateLoads)
{
    ZYRVSTAudioProcessor source;
    setRaw(source, "drive", 99);
    auto xml = xmlOf(stateOf(source));
    // The element belongs to xml, which must outlive this pointer.
    auto* learned = xml->createNewChildElement("MIDI_LEARN");
    const auto add = [&](const char* controller, const char* id)
    {
        auto* binding = learned->createNewChildElement("BINDING");
        // A null leaves the attribute out altogether, a different case from the empty string tried
        // below.
        if (controller != nullptr)
            binding->setAttribute("cc", controller);
        if (id != nullptr)
            binding->setAttribute("id", id);
    };
    // Thousands of entries: each takes its controller from the one before, and the last stays.
    for (int i = 0; i < 5000; ++i)
        add(juce::String(i % 120).toRawUTF8(), "modDepth");
    // The highest controller that binds is 119. "0100" is dropped too, although "010" further down
    // is read as 10.
    for (const char* controller : { "120", "127", "-1", "7.5", "0x10", " 12", "1e1", "", "0100", "99999999999" })
        add(controller, "tune");
    add(nullptr, "tune");
    add("12", nullptr);
    add("13", "PARAM");
    add("14", "Cutoff"); // IDs are case-sensitive
    add("15", "nonexistent");
    add("74", "cutoff");
    add("75", "cutoff"); // a later entry for the same parameter wins
    add("3", "glide");
    add("3", "resonance"); // and for the same controller
    add("010", "egTime");  // leading zeros are still a number
    learned->createNewChildElement("SOMETHING")->setAttribute("cc", "20");
    const auto hostile = stateFrom(*xml);

    ZYRVSTAudioProcessor restored;
    ASSERT_TRUE(restored.restoreState(hostile.getData(), hostile.getSize()).wasOk());
    // The last of the 5000 entries names controller 4999 % 120 = 79.
    EXPECT_EQ(restored.getMidiLearn().bindings(),
              bindingsOf({ { 3, P::resonance }, { 10, P::egTime }, { 75, P::cutoff }, { 79, P::modDepth } }));
    EXPECT_EQ(raw(restored, "drive"), 99.0f);
    EXPECT_EQ(restored.apvts.state.getNumChildren(), 31) << "the tree keeps only its parameters";

    // Only the four survivors, on controllers 3, 10, 75 and 79, are written back.
    const auto again = xmlOf(stateOf(restored));
    EXPECT_EQ(again->getChildByName("MIDI_LEARN")->getNumChildElements(), 4);
}
