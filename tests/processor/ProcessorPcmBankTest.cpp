/*
 * Checks how the processor loads PCM banks from manifests, which path it remembers, how a restored
 * state brings a bank back, and when a replaced bank's memory is given up. The fixture writes the
 * manifests to a temporary folder, and the tests hand them over either through loadPcmBank or as a
 * path inside an edited state. The last two tests turn on whether processBlock has run with the
 * first bank: that decides whether it goes at once or has to wait for the audio callback and the
 * message loop.
 */
#include "banks/PcmBankLoader.h"
#include "support/MessageLoop.h"
#include "support/PcmFixtures.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

using namespace quelo::test;

namespace
{
// GoogleTest builds a new fixture for each test, so every one starts with its own folder and the
// same three manifests.
class ProcessorPcmBank : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both valid manifests use this one sound file but carry different bank names, so the name
        // alone tells which manifest was loaded.
        writeWav(dir / "a.wav", 400);
        (dir / "pcm_bank.json").replaceWithText(R"({"name":"Folder Bank","slots":[{"index":0,"file":"a.wav"}]})");
        (dir / "other.json").replaceWithText(R"({"name":"Other Bank","slots":[{"index":1,"file":"a.wav"}]})");
        (dir / "broken.json").replaceWithText("{");
    }

    // Unwraps the state of a fresh processor, sets only pcmBankPath and wraps it again, so the
    // blob keeps the real format. The path need not exist.
    juce::MemoryBlock stateWithPath(const juce::String& path)
    {
        ZYRVSTAudioProcessor source;
        juce::MemoryBlock block;
        source.getStateInformation(block);
        auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int) block.getSize());
        xml->setAttribute("pcmBankPath", path);
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary(*xml, result);
        return result;
    }

    TempFolder dir;
};
} // namespace

TEST_F(ProcessorPcmBank, RemembersTheManifestOfASuccessfulLoadOnly)
{
    ZYRVSTAudioProcessor processor;
    // A folder is accepted in place of a manifest; what is remembered is the pcm_bank.json inside
    // it, not the folder.
    EXPECT_TRUE(processor.loadPcmBank(dir.folder).startsWith("Loaded PCM bank: Folder Bank"));
    EXPECT_EQ(processor.getPcmBankPath(), (dir / "pcm_bank.json").getFullPathName());
    EXPECT_EQ(processor.getLoadedPcmBankName(), "Folder Bank");

    EXPECT_TRUE(processor.loadPcmBank(dir / "other.json").startsWith("Loaded PCM bank: Other Bank"));
    EXPECT_EQ(processor.getPcmBankPath(), (dir / "other.json").getFullPathName());

    // A failed load must leave both path and name at the last good bank, or the next save would
    // name a manifest that was never loaded.
    EXPECT_TRUE(processor.loadPcmBank(dir / "broken.json").startsWith("Invalid PCM bank JSON: "));
    EXPECT_EQ(processor.getPcmBankPath(), (dir / "other.json").getFullPathName());
    EXPECT_EQ(processor.getLoadedPcmBankName(), "Other Bank");
}

TEST_F(ProcessorPcmBank, ARestoredStateLoadsTheBankItNames)
{
    ZYRVSTAudioProcessor processor;
    const auto state = stateWithPath((dir / "other.json").getFullPathName());
    processor.setStateInformation(state.getData(), (int) state.getSize());
    EXPECT_EQ(processor.getLoadedPcmBankName(), "Other Bank");
    EXPECT_EQ(processor.getPcmBankPath(), (dir / "other.json").getFullPathName());
}

TEST_F(ProcessorPcmBank, AMissingOrEmptyPathKeepsTheCurrentBank)
{
    ZYRVSTAudioProcessor processor;
    ASSERT_TRUE(processor.loadPcmBank(dir.folder).startsWith("Loaded PCM bank:"));

    // This subfolder is never created. The restore takes over the path but keeps the loaded bank,
    // so path and bank name can disagree afterwards.
    const auto gone = (dir / "moved-away/pcm_bank.json").getFullPathName();
    const auto missing = stateWithPath(gone);
    processor.setStateInformation(missing.getData(), (int) missing.getSize());
    EXPECT_EQ(processor.getPcmBankPath(), gone);
    EXPECT_EQ(processor.getLoadedPcmBankName(), "Folder Bank");

    const auto none = stateWithPath("");
    processor.setStateInformation(none.getData(), (int) none.getSize());
    EXPECT_EQ(processor.getPcmBankPath(), "");
    EXPECT_EQ(processor.getLoadedPcmBankName(), "Folder Bank");
}

TEST(ExampleBank, LoadsWithoutWarnings)
{
    zyr::Engine engine;
    const auto report = zyr::loadPcmBank(engine, juce::File(QUELOVST_EXAMPLE_BANK));
    EXPECT_EQ(report, "Loaded PCM bank: Quelovst Example Bank\n3 slots, 4 sample zones.");
}

TEST_F(ProcessorPcmBank, AReplacedBankIsFreedWithoutAWindowSoonAfterTheAudioThreadMovesOn)
{
    ZYRVSTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;

    ASSERT_TRUE(processor.loadPcmBank(dir.folder).startsWith("Loaded PCM bank:"));
    processor.processBlock(buffer, midi); // the audio thread now reads the first bank
    // A weak pointer watches the bank without owning it; a shared pointer held here would keep
    // expired() from ever turning true.
    std::weak_ptr<const zyr::Engine::PcmBank> first = processor.getEngine().getPcmBank();

    ASSERT_TRUE(processor.loadPcmBank(dir / "other.json").startsWith("Loaded PCM bank:"));
    EXPECT_FALSE(first.expired()) << "still in use";
    EXPECT_TRUE(processor.isWaitingToFreeAPcmBank());

    processor.processBlock(buffer, midi);
    EXPECT_TRUE(runMessagesUntil([&] { return first.expired(); })) << "freed by the message thread";
    EXPECT_FALSE(processor.isWaitingToFreeAPcmBank()) << "and the wait is over";
    processor.releaseResources();
}

TEST_F(ProcessorPcmBank, ABankNotYetPlayedIsFreedAtOnceWhenReplaced)
{
    ZYRVSTAudioProcessor processor;
    ASSERT_TRUE(processor.loadPcmBank(dir.folder).startsWith("Loaded PCM bank:"));
    // No block has run yet, so the next load can drop this bank without any message loop.
    std::weak_ptr<const zyr::Engine::PcmBank> first = processor.getEngine().getPcmBank();
    ASSERT_TRUE(processor.loadPcmBank(dir / "other.json").startsWith("Loaded PCM bank:"));
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(processor.isWaitingToFreeAPcmBank());
}
