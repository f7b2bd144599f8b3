#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quelo::test;

// Parameters are set on this thread while another renders, as automation and the editor do.
// Built with -DQUELOVST_SANITIZE_THREAD=ON, ThreadSanitizer watches the values and the count of
// changes for races; the last values must reach the sound.
TEST(ParameterConcurrency, ValuesSetWhileBlocksRunAllReachTheSound)
{
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "fxSelect", 1.0f);
    processor.prepareToPlay(48000.0, 16);

    std::atomic<bool> running{ true };
    std::atomic<int> blocks{ 0 };
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 16);
            juce::MidiBuffer midi;
            while (running.load())
            {
                processor.processBlock(buffer, midi);
                ++blocks;
            }
        });
    // Values change until a good number of blocks have run alongside, however the two threads
    // are scheduled.
    const int blocksBefore = blocks.load();
    for (int k = 0; k < 20000 || blocks.load() < blocksBefore + 50; ++k)
    {
        setRaw(processor, "cutoff", (float) (k % 128));
        setRaw(processor, "fx1Edit1", (float) ((k * 7) % 128));
    }
    setRaw(processor, "cutoff", 5.0f);
    setRaw(processor, "fx1Edit1", 77.0f);
    running = false;
    audio.join();

    juce::AudioBuffer<float> buffer(2, 16);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    EXPECT_EQ(processor.getEngine().getParams().cutoff, 5.0f);
    EXPECT_EQ(processor.getAppliedRackSettings().edits1[0], 77.0f);
}
