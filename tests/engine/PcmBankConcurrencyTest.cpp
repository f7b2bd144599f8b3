/*
 * Runs a render loop on one thread while the test thread swaps PCM banks under it 400 times, then
 * checks that the first output channel stayed finite. Both sides use the same engine, while the
 * atomics carry only the stop signal, the block count and the result. The engine is prepared and
 * given its parameters before the thread starts, and the thread is joined before the engine is
 * destroyed.
 */
#include "support/PcmFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quelo::test;

// Banks are loaded and cleared on this thread while another renders, as the editor and the
// audio callback do. Built with -DQUELOVST_SANITIZE_THREAD=ON, ThreadSanitizer watches it for races.
TEST(PcmBankConcurrency, LoadingAndClearingWhileRenderingIsSafe)
{
    TempFolder dir;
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
    std::atomic<bool> finite{ true };
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 64);
            juce::MidiBuffer midi;
            midi.ensureSize(256);
            int note = 0;
            while (running.load())
            {
                midi.clear();
                // Notes run from 40 to 79, across the second bank's split between 60 and 61, so
                // both of its zones can be reached.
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
        // EXPECT rather than ASSERT matters here: an early return would destroy a thread that is
        // still joinable, which terminates the program.
        EXPECT_TRUE(
            engine.loadPcmBank(dir / (round % 2 == 0 ? "one.json" : "two.json")).startsWith("Loaded PCM bank:"));
        EXPECT_FALSE(engine.getLoadedPcmBankName().isEmpty());
        if (round % 4 == 0)
            engine.clearPcmBank();
        std::this_thread::yield();
    }
    while (blocks.load() < 2000)
        std::this_thread::yield();
    running = false;
    audio.join();
    EXPECT_TRUE(finite.load());
}
