// Each effect type in one slot beside its floor, and the whole instrument beside the sum of its
// parts' floors.
#include "BenchSupport.h"
#include "EffectFloors.h"

using namespace quelo::bench;

namespace
{
const char* const effectNames[] = { "REVERB",     "BPM SYNC DELAY", "SHORT DELAY", "MOD DELAY",   "GRAIN SHIFTER",
                                    "CHO/FLG",    "PHASER",         "RING MOD",    "TALKING MOD", "PITCH SHIFTER",
                                    "COMPRESSOR", "DISTORTION",     "DECIMATOR",   "EQ",          "LPF",
                                    "HPF" };

/** A stereo block of noise, copied in before each timed run so both start from the same input. */
juce::AudioBuffer<float> noiseBlock()
{
    juce::AudioBuffer<float> noise(2, blockSize);
    juce::Random random(1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample(c, i, random.nextFloat() - 0.5f);
    return noise;
}

void effectType(benchmark::State& state)
{
    const int type = (int) state.range(0);
    quelo::FxSlotState slot;
    quelo::prepareSlot(slot, sampleRate);
    EffectFloor floor(type, sampleRate);
    const auto noise = noiseBlock();
    juce::AudioBuffer<float> buffer(2, blockSize);
    timeSideBySide(
        state, blockSize,
        [&]
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom(c, 0, noise, c, 0, blockSize);
        },
        [&]
        {
            quelo::EffectRack::processSlot(buffer, slot, type, 90.0f, 100.0f, 120.0);
            benchmark::DoNotOptimize(buffer.getReadPointer(0));
        },
        [&]
        {
            floor.run(buffer.getWritePointer(0), buffer.getWritePointer(1), blockSize);
            benchmark::DoNotOptimize(buffer.getReadPointer(0));
        });
    state.SetLabel(effectNames[type]);
}
} // namespace

BENCHMARK(effectType)->DenseRange(0, 15)->UseManualTime()->Unit(benchmark::kMicrosecond);
