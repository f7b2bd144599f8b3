/*
 * Runs the bank bookkeeping from several threads at once, against a bare engine and against the
 * whole processor. In the first two tests banks change while a separate thread renders; in the
 * third the roles turn round, and this thread renders so that it can judge every block while
 * another publishes. Atomic flags end the endless loops, and the threads are joined before the
 * engine or processor they use is destroyed. The tests check what can be heard or asked for, while
 * a race without such a trace shows up only under ThreadSanitizer.
 */
#include "banks/PcmBankLoader.h"
#include "support/MessageLoop.h"
#include "support/PcmFixtures.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quelo::test;

// Banks are loaded and cleared on this thread while another renders, as the editor and the
// audio callback do. Built with -DQUELOVST_SANITIZE_THREAD=ON, ThreadSanitizer watches it for races.
TEST(PcmBankConcurrency, LoadingAndClearingWhileRenderingIsSafe)
{
    TempFolder dir;
    // A rising ramp of 50 samples, from -1.0 at its first to 0.96 at its last.
    writeWav(dir / "a.wav", 2000, 1, 48000.0, [](int, int i) { return (float) ((i % 50) - 25) / 25.0f; });
    writeWav(dir / "b.wav", 1500, 2);
    (dir / "one.json")
        .replaceWithText(
            R"({"name":"One","slots":[{"index":0,"zones":[{"file":"a.wav","loopStart":100,"loopCrossfade":200}]}]})");
    (dir / "two.json")
        .replaceWithText(
            R"({"name":"Two","slots":[{"index":0,"zones":[{"file":"b.wav","lowNote":0,"highNote":60},{"file":"a.wav","lowNote":61}]}]})");

    zyr::Engine engine;
    engine.prepare(48000.0, 64);
    zyr::Params params;
    params.oscType = 13;
    engine.setParams(params);

    std::atomic<bool> running{ true };
    std::atomic<int> blocks{ 0 };
    // The rendering thread only notes a bad sample here; the test judges it once that thread has
    // been joined.
    std::atomic<bool> finite{ true };
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 64);
            juce::MidiBuffer midi;
            // Room taken before the loop, and kept by clear(), spares the rendering thread an
            // allocation when it adds a note.
            midi.ensureSize(256);
            int note = 0;
            while (running.load())
            {
                midi.clear();
                // Every third block starts a note, walking from 40 to 79 and round again, so both
                // key zones of the second bank are reached: 40 to 60 play b.wav, 61 to 79 a.wav.
                if (blocks.load() % 3 == 0)
                    midi.addEvent(juce::MidiMessage::noteOn(1, 40 + (note++ % 40), 1.0f), 5);
                engine.render(buffer, midi, nullptr);
                for (int i = 0; i < 64; ++i)
                    if (!std::isfinite(buffer.getSample(0, i)))
                        finite = false;
                ++blocks;
            }
        });

    for (int round = 0; round < 400; ++round)
    {
        EXPECT_TRUE(
            zyr::loadPcmBank(engine, dir / (round % 2 == 0 ? "one.json" : "two.json")).startsWith("Loaded PCM bank:"));
        // Asked before the clear below, while a bank is sure to be loaded.
        EXPECT_FALSE(engine.getLoadedPcmBankName().isEmpty());
        // Rounds 0, 4, 8 and so on clear the bank just loaded, so the next load starts from none,
        // while the other loads replace a bank that may be sounding.
        if (round % 4 == 0)
            engine.clearPcmBank();
        std::this_thread::yield();
    }
    // The loads may finish before the other thread has rendered much, so the test waits for 2000
    // blocks, about 2.7 seconds of sound, before it stops.
    while (blocks.load() < 2000)
        std::this_thread::yield();
    running = false;
    audio.join();
    EXPECT_TRUE(finite.load());
}

// A host restores states (each loading a bank) on a thread of its own while the message thread asks for
// the bank's name and frees old banks, and the audio thread plays: the bookkeeping must not race.
TEST(PcmBankConcurrency, RestoringStatesOnAHostThreadWhileTheWindowAsksForTheBankIsSafe)
{
    TempFolder dir;
    writeWav(dir / "a.wav", 1200);
    (dir / "one.json").replaceWithText(R"({"name":"One","slots":[{"index":0,"file":"a.wav"}]})");
    (dir / "two.json").replaceWithText(R"({"name":"Two","slots":[{"index":0,"file":"a.wav","loop":false}]})");

    ZYRVSTAudioProcessor processor;
    quelo::test::setRaw(processor, "oscType", 13);
    std::vector<juce::MemoryBlock> states(2);
    for (int i = 0; i < 2; ++i)
    {
        // A state holds the path of the bank's manifest and not its samples, so every restore
        // below reads the files again and needs the folder to stay in place.
        ZYRVSTAudioProcessor source;
        ASSERT_TRUE(source.loadPcmBank(dir / (i == 0 ? "one.json" : "two.json")).startsWith("Loaded PCM bank:"));
        source.getStateInformation(states[(size_t) i]);
    }
    // Loaded before any thread starts, as the loop below expects a bank name from its first pass
    // on.
    ASSERT_TRUE(processor.loadPcmBank(dir / "one.json").startsWith("Loaded PCM bank:"));
    processor.prepareToPlay(48000.0, 64);

    std::atomic<bool> running{ true };
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 64);
            juce::MidiBuffer midi;
            midi.ensureSize(256);
            for (int block = 0; running.load(); ++block)
            {
                midi.clear();
                // Every fourth block starts a note. As block is then a multiple of 4, the notes
                // are 48, 52, 56, 60, 64 and 68, over and over.
                if (block % 4 == 0)
                    midi.addEvent(juce::MidiMessage::noteOn(1, 48 + block % 24, 1.0f), 1);
                processor.processBlock(buffer, midi);
            }
        });
    std::thread host(
        [&]
        {
            for (int round = 0; round < 60; ++round)
                processor.setStateInformation(states[(size_t) round % 2].getData(),
                                              (int) states[(size_t) round % 2].getSize());
        });

    std::atomic<bool> hostDone{ false };
    std::thread watcher(
        [&]
        {
            // Waiting for the host thread is left to a thread of its own, because a join on the
            // test's thread would stop the messages it must keep dispatching, and with them the
            // timer.
            host.join();
            hostDone = true;
        });
    while (!hostDone.load())
    {
        EXPECT_FALSE(processor.getLoadedPcmBankName().isEmpty());
        quelo::compat::dispatchNextMessage(); // the timer that frees old banks
        std::this_thread::yield();
    }
    watcher.join();
    // Playing goes on until the last restore is over. The join must come before releaseResources,
    // which may not run beside processBlock.
    running = false;
    audio.join();
    processor.releaseResources();
}

// Two banks whose samples are +0.5 and -0.5 swap back and forth while large blocks render:
// once the filter has settled, every block must keep one sign from its start to its end.
TEST(PcmBankConcurrency, ASwappedBankNeverTakesEffectInTheMiddleOfABlock)
{
    TempFolder dir;
    writeWav(dir / "up.wav", 4000, 1, 48000.0, [](int, int) { return 0.5f; });
    writeWav(dir / "down.wav", 4000, 1, 48000.0, [](int, int) { return -0.5f; });
    (dir / "up.json").replaceWithText(R"({"name":"Up","slots":[{"index":0,"file":"up.wav"}]})");
    (dir / "down.json").replaceWithText(R"({"name":"Down","slots":[{"index":0,"file":"down.wav"}]})");

    zyr::Engine engine;
    engine.prepare(48000.0, 4096);
    ASSERT_TRUE(zyr::loadPcmBank(engine, dir / "up.json").startsWith("Loaded PCM bank:"));
    // Both banks are kept and published again in the loop, so a swap reads no file and can be far
    // quicker than a block of 4096 samples.
    const auto up = engine.getPcmBank();
    ASSERT_TRUE(zyr::loadPcmBank(engine, dir / "down.json").startsWith("Loaded PCM bank:"));
    const auto down = engine.getPcmBank();
    zyr::Params params;
    params.oscType = 13;
    // An open filter without resonance follows the samples closely; ringing past zero would look
    // like a swap inside the block.
    params.cutoff = 127;
    params.resonance = 0;
    params.egInt = 64;
    engine.setParams(params);

    std::atomic<bool> running{ true };
    std::atomic<int> swaps{ 0 };
    std::thread swapper(
        [&]
        {
            while (running.load())
            {
                // Only this thread changes the count, so even counts publish one bank and odd
                // counts the other in strict turn. A retired bank that cannot be freed yet is
                // tried again on the next pass.
                engine.publishPcmBank(swaps.load() % 2 == 0 ? up : down);
                engine.releaseRetiredPcmBanks();
                ++swaps;
            }
        });

    juce::AudioBuffer<float> buffer(1, 4096);
    juce::MidiBuffer midi;
    // The buffer is cleared after the first block, so this one note is held for the whole run and
    // any change of sign comes from a swap.
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
    int mixedBlocks = 0, blocks = 0;
    int upBlocks = 0, downBlocks = 0;
    // Runs at least 600 blocks, and longer if just one of the banks has been heard by then, as
    // such a run would prove nothing about swaps.
    for (; blocks < 600 || (upBlocks == 0 || downBlocks == 0); ++blocks)
    {
        engine.render(buffer, midi, nullptr);
        midi.clear();
        const float* out = buffer.getReadPointer(0);
        // The first 64 samples, about 1.3 ms, are left for the filter to cross from the old bank's
        // sign to the new one's; the sample after them sets the sign for the rest of the block.
        const bool positive = out[64] > 0.0f;
        (positive ? upBlocks : downBlocks)++;
        // An exact zero counts as mixed too, so silence cannot pass as the negative bank. The
        // break counts a block once, however many samples differ.
        for (int i = 64; i < 4096; ++i)
            if ((out[i] > 0.0f) != positive || out[i] == 0.0f)
            {
                ++mixedBlocks;
                break;
            }
        ASSERT_LT(blocks, 100000) << "the swapping thread never got a turn";
    }
    running = false;
    swapper.join();
    EXPECT_EQ(mixedBlocks, 0) << "of " << blocks << " blocks, during " << swaps.load() << " swaps";
    EXPECT_GT(swaps.load(), blocks) << "the swaps must outpace the blocks for the test to mean anything";
}
