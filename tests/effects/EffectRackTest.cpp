#include "support/BitHash.h"
#include "support/EngineHarness.h"
#include "support/FxHarness.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace quelo::test;

namespace
{
/** Renders a few blocks of a held note through the processor and returns the left channel. */
std::vector<float> renderThroughProcessor(ZYRVSTAudioProcessor& processor, int blocks, int blockSize = 256)
{
    processor.prepareToPlay(48000.0, blockSize);
    std::vector<float> left;
    juce::AudioBuffer<float> buffer(2, blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
        processor.processBlock(buffer, midi);
        left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize);
    }
    return left;
}
} // namespace

TEST(EffectRack, FxSelectNoneLeavesTheVoiceBitIdentical)
{
    ZYRVSTAudioProcessor plain, routed;
    for (const char* id : { "fx1Type", "fx2Type", "fx3Type" })
        setRaw(routed, id, 11);
    setRaw(routed, "fxChain", 4);
    EXPECT_EQ(renderThroughProcessor(plain, 8), renderThroughProcessor(routed, 8));
}

TEST(EffectRack, SlotsRunInOrderOverTheWholeBlock)
{
    // FX1 distorts, FX2 quantises what FX1 made: only that order leaves every sample on the coarse grid.
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "fxSelect", 4); // FX1+FX2
    setRaw(processor, "fx1Type", 11);
    setRaw(processor, "fx1Edit1", 127);
    setRaw(processor, "fx1Edit2", 127);
    setRaw(processor, "fx2Type", 12); // decimator: quantises what FX1 produced
    setRaw(processor, "fx2Edit2", 127);
    const auto out = renderThroughProcessor(processor, 4);
    for (float v : out)
        ASSERT_NEAR(v * 7.0f, std::round(v * 7.0f), 1e-4f) << "the last slot's quantisation must be what is heard";
}

TEST(EffectRack, AnUnpreparedSlotPassesTheBufferThrough)
{
    quelo::FxSlotState unprepared;
    juce::AudioBuffer<float> buffer(2, 64);
    for (int i = 0; i < 64; ++i)
    {
        buffer.setSample(0, i, 0.01f * (float) i);
        buffer.setSample(1, i, -0.02f * (float) i);
    }
    juce::AudioBuffer<float> copy(buffer);
    quelo::EffectRack::processSlot(buffer, unprepared, 0, 127, 127, 120.0);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(buffer.getSample(0, i), copy.getSample(0, i));
    EXPECT_TRUE(unprepared.delayL.empty());
}

TEST(EffectRack, MonoBuffersFeedTheLeftInputToBothSides)
{
    FxRig rig;
    juce::AudioBuffer<float> buffer(1, 200);
    buffer.clear();
    buffer.setSample(0, 0, 1.0f);
    // Ping-pong delay of 1 ms: the right line's echo, fed from the left input, returns on the left.
    quelo::EffectRack::processSlot(buffer, rig.slot, 2, 0.0f, 127.0f, 120.0);
    EXPECT_FLOAT_EQ(buffer.getSample(0, 48), 1.0f);
    EXPECT_FLOAT_EQ(rig.slot.delayR[0], 1.0f) << "the effect saw the left input on its right side";
}

TEST(EffectRack, AnInputThatIsNoNumberIsSilenceOnItsOwnChannelOnly)
{
    // Blocks of a few samples clean each sample as it is read, longer ones in a pass first.
    for (const int size : { 4, 64 })
    {
        FxRig rig;
        juce::AudioBuffer<float> buffer(2, size);
        buffer.clear();
        buffer.setSample(0, 1, std::numeric_limits<float>::quiet_NaN());
        buffer.setSample(1, 1, 0.5f);
        quelo::EffectRack::processSlot(buffer, rig.slot, 11, 0.0f, 127.0f, 120.0);
        EXPECT_EQ(buffer.getSample(0, 1), 0.0f) << "block of " << size;
        EXPECT_FLOAT_EQ(buffer.getSample(1, 1), std::tanh(0.5f) * 1.5f) << "block of " << size;
    }
}

TEST(EffectRack, TypesOutsideTheListAreLimited)
{
    const auto input = sine(2000, 300.0, 48000.0);
    for (const auto& [wild, limited] : { std::pair{ 40, 15 }, std::pair{ -7, 0 } })
    {
        FxRig a, b;
        EXPECT_EQ(a.run(wild, 90, 30, input, input), b.run(limited, 90, 30, input, input)) << wild;
    }
}

TEST(EffectRack, ATempoOfOneOrLessCountsAs120)
{
    const auto in = impulse(30000);
    for (const double bpm : { 0.0, 1.0, -5.0 })
    {
        FxRig rig;
        const auto [left, right] = rig.run(1, 0.0f, 127.0f, in, std::vector<float>(in.size()), bpm);
        EXPECT_FLOAT_EQ(right[1500], 1.0f) << "a 1/64 note at 120 BPM is 1500 samples; bpm " << bpm;
    }
}

TEST(EffectRack, TheHostTempoReachesTheRack)
{
    struct Case
    {
        bool hasPosition;
        double bpm;
        int echoAt;
    };
    for (const Case c : { Case{ false, 0, 1500 }, { true, 0, 1500 }, { true, 60, 3000 } })
    {
        ZYRVSTAudioProcessor processor;
        TestPlayHead head;
        head.hasPosition = c.hasPosition;
        head.bpm = c.bpm;
        processor.setPlayHead(&head);
        setRaw(processor, "fxSelect", 1);
        setRaw(processor, "fx1Type", 1);
        setRaw(processor, "fx1Edit1", 0);
        setRaw(processor, "fx1Edit2", 127);
        setRaw(processor, "ampEg", 1);
        setRaw(processor, "egTime", 0);
        processor.prepareToPlay(48000.0, 64);

        // A one-sample click from the voice (note-on, then all notes off), echoed on the right.
        juce::AudioBuffer<float> buffer(2, 64);
        std::vector<float> right;
        for (int b = 0; b < 80; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
            {
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
                midi.addEvent(juce::MidiMessage::allNotesOff(1), 1);
            }
            processor.processBlock(buffer, midi);
            right.insert(right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + 64);
        }
        EXPECT_EQ(right[(size_t) c.echoAt - 1], 0.0f) << c.bpm;
        EXPECT_NE(right[(size_t) c.echoAt], 0.0f) << c.bpm;
        processor.setPlayHead(nullptr);
    }
}

TEST(EffectRack, AnOutputThatIsNoNumberIsSilenceAndTheSlotStartsAfreshThere)
{
    // Inputs near the largest float overflow an effect that adds or amplifies. The sample that
    // overflowed is silence, the slot starts afresh from it, and the rest of the block plays on.
    // The hashes hold every output bit and the running state after the block.
    struct Case
    {
        int type;
        int channels;
        int hugeAt[2];
        const char* hash;
    };
    // In one block, and in blocks of a few samples, which take another path through the slot.
    for (const int blockSize : { 300, 1, 5 })
        for (const Case c :
             { Case{ 13, 2, { 100, 200 }, "c431e0808622b4d0" }, // EQ: the shelves' gain
               Case{ 13, 1, { 100, 200 }, "b2148e7d9fb17a0f" },
               Case{ 2, 2, { 100, 148 }, "7b6124063acf951d" } }) // short delay: the echo meets the next input
        {
            SCOPED_TRACE("blocks of " + std::to_string(blockSize));
            FxRig rig;
            juce::AudioBuffer<float> buffer(c.channels, 300);
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < 300; ++i)
                    buffer.setSample(ch, i, 0.3f * std::sin(0.05f * (float) (i + 7 * ch)));
            for (const int at : c.hugeAt)
                for (int ch = 0; ch < c.channels; ++ch)
                    buffer.setSample(ch, at, 3.0e38f);

            for (int start = 0; start < 300; start += blockSize)
            {
                juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), c.channels, start,
                                               std::min(blockSize, 300 - start));
                quelo::EffectRack::processSlot(block, rig.slot, c.type, 0.0f, 127.0f, 120.0);
            }

            const int lastReset = c.hugeAt[1];
            for (int ch = 0; ch < c.channels; ++ch)
            {
                EXPECT_EQ(buffer.getSample(ch, lastReset), 0.0f) << c.type;
                for (int i = 0; i < 300; ++i)
                    ASSERT_TRUE(std::isfinite(buffer.getSample(ch, i))) << c.type << " sample " << i;
            }
            EXPECT_EQ(rig.slot.writePos, 300 - lastReset) << "the slot restarted at the sample that overflowed";

            BitHash hash;
            for (int ch = 0; ch < c.channels; ++ch)
                hash.add(buffer.getReadPointer(ch), 300);
            const auto& s = rig.slot;
            for (const float v :
                 { s.envelope, s.heldL, s.heldR, s.svfLowL, s.svfBandL, s.svfLowR, s.svfBandR, s.eqLowL, s.eqLowR })
                hash.add(v);
            for (const double v : { s.phase, s.phase2 })
                hash.add(v);
            hash.add(s.delayL.data(), 400);
            hash.add(s.delayR.data(), 400);
            // The hashes are Linux's: the input's sin rounds otherwise on Windows.
#ifndef _WIN32
            EXPECT_EQ(hash.hex(), c.hash) << "type " << c.type << ", " << c.channels;
#endif
        }
}

TEST(EffectRack, ASlotWorksOutItsCoefficientsAgainForEveryChangeOfTypeEditOrTempo)
{
    // A slot keeps the coefficients of its last block. After each change the next block must
    // sound exactly as in a slot with the same history that kept nothing.
    struct Setting
    {
        int type;
        float edit1, edit2;
        double bpm;
    };
    struct Case
    {
        Setting before, after;
    };
    const std::vector<float> noise = []
    {
        std::vector<float> v(4096);
        juce::Random random(3);
        for (auto& x : v)
            x = random.nextFloat() - 0.5f;
        return v;
    }();
    for (const auto& c : { Case{ { 10, 40, 90, 120 }, { 10, 40, 90, 120 } },     // nothing changed
                           Case{ { 10, 40, 90, 120 }, { 10, 41, 90, 120 } },     // compressor threshold
                           Case{ { 10, 40, 90, 120 }, { 10, 40, 91, 120 } },     // compressor attack
                           Case{ { 1, 40, 127, 120 }, { 1, 40, 127, 97 } },      // the synced delay's tempo
                           Case{ { 1, 20, 127, 120 }, { 2, 20, 127, 120 } },     // synced to short delay
                           Case{ { 14, 60, 127, 120 }, { 15, 60, 127, 120 } } }) // low-pass to high-pass
    {
        FxRig kept;
        kept.run(c.before.type, c.before.edit1, c.before.edit2, noise, noise, c.before.bpm);
        FxRig forgot;
        forgot.slot = kept.slot;
        forgot.slot.coefficients = {};

        const auto a = kept.run(c.after.type, c.after.edit1, c.after.edit2, noise, noise, c.after.bpm);
        const auto b = forgot.run(c.after.type, c.after.edit1, c.after.edit2, noise, noise, c.after.bpm);
        BitHash hashA, hashB;
        hashA.add(a.first.data(), a.first.size());
        hashA.add(a.second.data(), a.second.size());
        hashB.add(b.first.data(), b.first.size());
        hashB.add(b.second.data(), b.second.size());
        EXPECT_EQ(hashA.hex(), hashB.hex()) << "type " << c.before.type << " to " << c.after.type << ", edits "
                                            << c.after.edit1 << "/" << c.after.edit2 << ", tempo " << c.after.bpm;
    }
}

TEST(EffectRack, PrepareAndResetClearTheRunningState)
{
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "fxSelect", 6);
    setRaw(processor, "fx1Type", 4);
    setRaw(processor, "fx2Type", 10);
    renderThroughProcessor(processor, 4);
    EXPECT_NE(processor.getFxSlot(0).writePos, 0);
    processor.releaseResources();
    for (int k = 0; k < 3; ++k)
    {
        const auto& slot = processor.getFxSlot(k);
        EXPECT_EQ(slot.writePos, 0);
        EXPECT_EQ(slot.phase, 0.0);
        EXPECT_EQ(slot.phase2, 0.5);
        EXPECT_EQ(slot.envelope, 0.0f);
        EXPECT_EQ(slot.grainCountdown, 0);
        EXPECT_EQ(slot.delayL.size(), 384000u);
        EXPECT_EQ(*std::max_element(slot.delayL.begin(), slot.delayL.end()), 0.0f);
    }
}

TEST(EffectRack, ASlotKeepsItsMemoryAcrossTypeChangesAndFreezesWhileSwitchedOut)
{
    // FX1 as a delay hears a note; switched to another type and back, the echo still comes, because the
    // slot's memory runs on. Switched out by FX Select, it neither runs nor forgets.
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "fxSelect", 1);
    setRaw(processor, "fx1Type", 2); // SHORT DELAY
    setRaw(processor, "fx1Edit1", 127);
    setRaw(processor, "fx1Edit2", 127);
    setRaw(processor, "ampEg", 1);
    setRaw(processor, "egTime", 0);
    const auto first = renderThroughProcessor(processor, 2);
    ASSERT_GT(*std::max_element(first.begin(), first.end()), 0.01f);

    const auto frozen = processor.getFxSlot(0);
    setRaw(processor, "fxSelect", 2); // FX2 only
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    for (int b = 0; b < 10; ++b)
        processor.processBlock(buffer, midi);
    EXPECT_EQ(processor.getFxSlot(0).writePos, frozen.writePos);
    EXPECT_EQ(processor.getFxSlot(0).delayL, frozen.delayL);

    setRaw(processor, "fxSelect", 1);
    setRaw(processor, "fx1Type", 13); // EQ for one block: the memory is not cleared
    processor.processBlock(buffer, midi);
    EXPECT_EQ(processor.getFxSlot(0).writePos, (frozen.writePos + 256) % (int) frozen.delayL.size());
    EXPECT_EQ(processor.getFxSlot(0).delayL, frozen.delayL) << "an EQ writes nothing into the delay line";
}

TEST(EffectRack, ASecondPrepareAtAnotherRateResizesTheSlotsAndKeepsThePitch)
{
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "oscType", 0);
    setRaw(processor, "wave", 3); // sine
    setRaw(processor, "fxSelect", 6);
    for (const double rate : { 44100.0, 96000.0, 22050.0 })
    {
        processor.prepareToPlay(rate, 512);
        EXPECT_EQ(processor.getFxSlot(2).delayL.size(), (size_t) quelo::delayLineLength(rate)) << rate;
        EXPECT_EQ(processor.getEngine().getSampleRate(), rate);

        setRaw(processor, "fxSelect", 0);
        std::vector<float> out;
        juce::AudioBuffer<float> buffer(2, 512);
        for (int b = 0; b < 40; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, 69, 1.0f), 0);
            processor.processBlock(buffer, midi);
            out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + 512);
        }
        EXPECT_NEAR(quelo::test::measureFrequency(out, rate, 2000), 440.0, 0.1) << rate;
        setRaw(processor, "fxSelect", 6);
        processor.releaseResources();
    }
}

// The processor splits a block where it may fall asleep: every effect type must sound the same
// however its input is cut into blocks.
TEST(EffectRack, EveryEffectTypeGivesTheSameBitsInAnyBlockSize)
{
    std::vector<float> left(6000), right(6000);
    juce::Random random(26);
    for (size_t i = 0; i < left.size(); ++i)
    {
        // Sound, then silence, so that what the effect keeps plays on its own.
        const float level = i < 3000 ? 0.5f : 0.0f;
        left[i] = level * (random.nextFloat() * 2.0f - 1.0f);
        right[i] = level * std::sin(0.01f * (float) i);
    }
    for (int type = 0; type < 16; ++type)
    {
        FxRig whole, split;
        const auto expected = whole.run(type, 90.0f, 100.0f, left, right, 120.0, 6000);
        for (const int size : { 1, 7, 64, 333 })
        {
            FxRig rig;
            const auto out = rig.run(type, 90.0f, 100.0f, left, right, 120.0, size);
            EXPECT_TRUE(out == expected) << "type " << type << " in blocks of " << size;
        }
    }
}
