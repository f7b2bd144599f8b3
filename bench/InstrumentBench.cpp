// The whole instrument: the voice with three effect slots beside the sum of its parts' floors, and
// how its cost per sample follows the block size and the sample rate.
#include "BenchSupport.h"
#include "EffectFloors.h"
#include "VoiceFloor.h"

using namespace quelo::bench;

namespace
{
static_assert(HeldNote::restrikeSamples % blockSize == 0, "the floors strike again with the real note");

void setFullRack(ZYRVSTAudioProcessor& processor)
{
    setSweptVoice(processor);
    setRaw(processor, "fxSelect", 6);
    setRaw(processor, "fx1Type", 5);
    setRaw(processor, "fx2Type", 1);
    setRaw(processor, "fx3Type", 0);
    setRaw(processor, "fx1Edit1", 90.0f);
    setRaw(processor, "fx2Edit1", 90.0f);
    setRaw(processor, "fx3Edit1", 90.0f);
    setRaw(processor, "fx1Edit2", 100.0f);
    setRaw(processor, "fx2Edit2", 100.0f);
    setRaw(processor, "fx3Edit2", 100.0f);
}

void fullRack(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZYRVSTAudioProcessor processor;
    setFullRack(processor);
    HeldNote note(processor, sampleRate, blockSize);

    VoiceFloor voice;
    ModelFloor oscillator(0);
    EffectFloor chorus(5, sampleRate), delay(1, sampleRate), reverb(0, sampleRate);
    juce::AudioBuffer<float> floorBuffer(2, blockSize);
    int floorBlocks = 0;
    timeSideBySide(
        state, blockSize, [] {}, [&] { note.play(); },
        [&]
        {
            if (++floorBlocks % (HeldNote::restrikeSamples / blockSize) == 0)
                voice.envLevel = 1.0f;
            float* left = floorBuffer.getWritePointer(0);
            float* right = floorBuffer.getWritePointer(1);
            voice.run(left, right, blockSize, oscillator);
            const quelo::ScopedFlushDenormals noDenormals;
            chorus.run(left, right, blockSize);
            delay.run(left, right, blockSize);
            reverb.run(left, right, blockSize);
            benchmark::DoNotOptimize(left);
        });
    state.SetLabel("voice + CHO/FLG, BPM SYNC DELAY, REVERB");
}

/** The instrument with its rack at one block size (48 kHz) or one sample rate (512 samples). */
void scaling(benchmark::State& state)
{
    const int size = (int) state.range(0);
    const double rate = (double) state.range(1);
    juce::ScopedJuceInitialiser_GUI juce;
    ZYRVSTAudioProcessor processor;
    setFullRack(processor);
    HeldNote note(processor, rate, size);
    for (auto _ : state)
        note.play();
    reportPerSample(state, size);
    // How many instances one core could run in real time.
    state.counters["real-time factor"] =
        benchmark::Counter((double) state.iterations() * size / rate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(fullRack)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(scaling)
    ->ArgNames({ "block", "rate" })
    ->Args({ 1, 48000 })
    ->Args({ 16, 48000 })
    ->Args({ 64, 48000 })
    ->Args({ 512, 48000 })
    ->Args({ 4096, 48000 })
    ->Args({ 512, 44100 })
    ->Args({ 512, 96000 })
    ->Args({ 512, 192000 })
    ->Unit(benchmark::kMicrosecond);
