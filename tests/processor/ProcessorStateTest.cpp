#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

using namespace quelo::test;

namespace
{
juce::MemoryBlock stateOf(ZYRVSTAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

/** A state as the processor writes it, with the XML changed by the caller. */
juce::MemoryBlock editedState(const std::function<void(juce::XmlElement&)>& edit)
{
    ZYRVSTAudioProcessor source;
    setRaw(source, "fxChain", 3);
    const auto block = stateOf(source);
    auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int) block.getSize());
    edit(*xml);
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary(*xml, result);
    return result;
}
} // namespace

TEST(ProcessorState, RoundTripsEveryParameter)
{
    ZYRVSTAudioProcessor source;
    setRaw(source, "oscType", 11);
    setRaw(source, "wave", 42);
    setRaw(source, "cutoff", 17);
    setRaw(source, "roll", 1);
    setRaw(source, "fxChain", 4);
    setRaw(source, "modSpeed", 3);
    const auto block = stateOf(source);

    const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int) block.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "Quelovst");
    EXPECT_EQ(xml->getNumChildElements(), 31);
    EXPECT_FALSE(xml->hasAttribute("pcmBankPath"));

    ZYRVSTAudioProcessor restored;
    restored.setStateInformation(block.getData(), (int) block.getSize());
    for (auto* p : source.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*>(p)->getParameterID();
        EXPECT_EQ(raw(restored, id.toRawUTF8()), raw(source, id.toRawUTF8())) << id;
    }
}

TEST(ProcessorState, AStateWithoutFxChainRestoresDirectRouting)
{
    const auto old = editedState(
        [](juce::XmlElement& xml)
        {
            for (auto* child : xml.getChildIterator())
                if (child->getStringAttribute("id") == "fxChain")
                {
                    xml.removeChildElement(child, true);
                    break;
                }
        });
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "fxChain", 2);
    processor.setStateInformation(old.getData(), (int) old.getSize());
    EXPECT_EQ(raw(processor, "fxChain"), 0.0f);
}

TEST(ProcessorState, ABankPathWhoseFileIsGoneIsKeptAndSavedAgain)
{
    const juce::String gone = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                  .getChildFile("quelovst-no-such-bank/pcm_bank.json")
                                  .getFullPathName();
    const auto withPath = editedState([&gone](juce::XmlElement& xml) { xml.setAttribute("pcmBankPath", gone); });

    ZYRVSTAudioProcessor processor;
    processor.setStateInformation(withPath.getData(), (int) withPath.getSize());
    EXPECT_EQ(processor.getPcmBankPath(), gone);
    EXPECT_EQ(raw(processor, "fxChain"), 3.0f);

    const auto saved = stateOf(processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
    EXPECT_EQ(xml->getStringAttribute("pcmBankPath"), gone);

    const auto withoutPath = editedState([](juce::XmlElement&) {});
    processor.setStateInformation(withoutPath.getData(), (int) withoutPath.getSize());
    EXPECT_EQ(processor.getPcmBankPath(), "");
}

TEST(ProcessorState, UnreadableOrForeignStatesChangeNothing)
{
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "cutoff", 33);

    const char garbage[] = "definitely not a state";
    processor.setStateInformation(garbage, (int) sizeof(garbage));
    processor.setStateInformation(nullptr, 0);

    const auto foreign = editedState(
        [](juce::XmlElement& xml)
        {
            xml.setTagName("SomethingElse");
            for (auto* child : xml.getChildIterator())
                child->setAttribute("value", 1.0);
        });
    processor.setStateInformation(foreign.getData(), (int) foreign.getSize());
    EXPECT_EQ(raw(processor, "cutoff"), 33.0f);
}
