#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Controllers move parameters on the audio thread while this thread learns, forgets, restores
// bindings, tells the listeners and saves the state, as the window and the host do.
TEST(ParameterConcurrency, ControllersMoveParametersWhileBindingsChangeAndListenersAreTold)
{
    ZYRVSTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 16);
    using P = quelo::AudioParameter;
    quelo::MidiLearn::Bindings bindings;
    bindings.fill(quelo::MidiLearn::unbound);
    bindings[74] = (int8_t) P::cutoff;
    bindings[71] = (int8_t) P::resonance;

    std::atomic<bool> running{ true };
    std::atomic<int> blocks{ 0 };
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 16);
            juce::MidiBuffer midi;
            for (int k = 0; running.load(); ++k)
            {
                midi.clear();
                midi.addEvent(juce::MidiMessage::controllerEvent(1, 74, k % 128), 0);
                midi.addEvent(juce::MidiMessage::controllerEvent(1, 71, (k * 3) % 128), 1);
                midi.addEvent(juce::MidiMessage::controllerEvent(1, 20 + k % 8, 64), 2);
                processor.processBlock(buffer, midi);
                ++blocks;
            }
        });
    auto& learn = processor.getMidiLearn();
    const int blocksBefore = blocks.load();
    for (int k = 0; k < 2000 || blocks.load() < blocksBefore + 50; ++k)
    {
        learn.replaceBindings(bindings);
        learn.learn(k % 2 == 0 ? P::drive : P::glide);
        learn.deliverChanges();
        if (k % 3 == 0)
            learn.forget(P::resonance);
        if (k % 50 == 0)
        {
            juce::MemoryBlock state;
            processor.getStateInformation(state);
        }
        learn.cancelLearning();
    }
    running = false;
    audio.join();
    learn.replaceBindings(bindings); // a learn can land up to the last block

    juce::AudioBuffer<float> buffer(2, 16);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 74, 5), 0);
    processor.processBlock(buffer, midi);
    EXPECT_EQ(processor.getEngine().getParams().cutoff, 5.0f);
    EXPECT_EQ(learn.bindings(), bindings);
}

// Learns completed by controllers on the audio thread while the message thread restores bindings
// and forgets them: however they interleave, no parameter ends up on two controllers.
TEST(ParameterConcurrency, LearnsRestoresAndForgetsNeverLeaveAParameterOnTwoControllers)
{
    using P = quelo::AudioParameter;
    ZYRVSTAudioProcessor processor;
    processor.prepareToPlay(48000.0, 16);
    auto& learn = processor.getMidiLearn();
    quelo::MidiLearn::Bindings restored;
    restored.fill(quelo::MidiLearn::unbound);
    restored[5] = (int8_t) P::cutoff; // what the restores bind: the cutoff on controller 5
    restored[6] = (int8_t) P::resonance;

    std::atomic<bool> running{ true };
    std::atomic<int> blocks{ 0 };
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 16);
            juce::MidiBuffer midi;
            for (int n = 0; running.load(); ++n)
            {
                midi.clear();
                midi.addEvent(juce::MidiMessage::controllerEvent(1, 20 + n % 40, n % 128), 0);
                processor.processBlock(buffer, midi);
                ++blocks;
            }
        });
    int broken = -1; // the first round that left a parameter on two controllers
    for (int k = 0; (k < 3000 || blocks.load() < 3000) && broken < 0; ++k)
    {
        learn.learn(k % 2 == 0 ? P::cutoff : P::resonance); // bound by the audio thread's next controller
        learn.replaceBindings(restored);
        if (k % 3 == 0)
            learn.forget(P::resonance);
        learn.deliverChanges();
        const auto bindings = learn.bindings();
        for (const auto parameter : { P::cutoff, P::resonance })
            if (std::count(bindings.begin(), bindings.end(), (int8_t) parameter) > 1)
                broken = k;
    }
    running = false;
    audio.join();
    EXPECT_EQ(broken, -1) << "a parameter was on two controllers after round " << broken;
    learn.deliverChanges();
    const auto bindings = learn.bindings();
    for (size_t p = 0; p < quelo::audioParameterCount; ++p)
        EXPECT_LE(std::count(bindings.begin(), bindings.end(), (int8_t) p), 1) << quelo::idOf((P) p);
}
