// What people play: the default sound and every factory sound, each holding the first note of its
// category's phrase through the whole instrument, its rack included.
#include "BenchSupport.h"
#include "VoiceFloor.h"
#include "presets/SoundPhrases.h"

using namespace quelo::bench;

namespace
{
const juce::File factoryLibrary(QUELOVST_FACTORY_LIBRARY);

/** The default sound's floor: a saw (Wave Form at OSC EDIT 1 = 0) through the drive at its gain
    of one, the LFO's phase (its depth is 0, so nothing follows it), and the low-pass at a cutoff
    and resonance that no envelope moves, so its coefficients are worked out once; the same output
    to both channels. */
struct DefaultSoundFloor
{
    DefaultSoundFloor()
    {
        const double hz = 35.0 * std::pow(514.2857, 1.0); // cutoff 127
        g = (float) std::tan(3.141592653589793 * hz / sampleRate);
        const float r2 = 2.0f; // resonance 0
        h = 1.0f / (1.0f + r2 * g + g * g);
        gr = g + r2;
    }

    void run(float* left, float* right, int n)
    {
        const quelo::ScopedFlushDenormals noDenormals;
        for (int i = 0; i < n; ++i)
        {
            lfoPhase = wrap(lfoPhase + lfoStep);
            const float driven = std::tanh(2.0f * oscillator.next() - 1.0f) / driveNorm;
            const float high = h * (driven - s1 * gr - s2);
            const float band = high * g + s1;
            s1 = high * g + band;
            const float low = band * g + s2;
            s2 = band * g + low;
            left[i] = right[i] = low;
        }
    }

    Phase oscillator;
    double lfoPhase = 0.0, lfoStep = 2.0 / sampleRate;
    float driveNorm = std::tanh(1.0f), g = 0.0f, h = 0.0f, gr = 0.0f, s1 = 0.0f, s2 = 0.0f;
};

/** Row 0 is the default sound, beside its floor; row n the library's row n - 1. */
void factorySound(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZYRVSTAudioProcessor processor;
    const int row = (int) state.range(0);
    juce::String name = "default sound";
    int note = 57;
    if (row > 0)
    {
        const auto message = processor.importQueloPresetJson(factoryLibrary, row - 1);
        if (!message.startsWith("Loaded"))
        {
            state.SkipWithError(message.toRawUTF8());
            return;
        }
        name = message.fromFirstOccurrenceOf("\"", false, false).upToFirstOccurrenceOf("\"", false, false);
        note = quelo::phrases::phraseFor(name).notes.front().note;
    }
    HeldNote held(processor, sampleRate, blockSize, note);
    state.SetLabel(name.toStdString());
    if (row == 0)
    {
        DefaultSoundFloor floor;
        juce::AudioBuffer<float> floorBuffer(2, blockSize);
        timeSideBySide(
            state, blockSize, [] {}, [&] { held.play(); },
            [&]
            {
                floor.run(floorBuffer.getWritePointer(0), floorBuffer.getWritePointer(1), blockSize);
                benchmark::DoNotOptimize(floorBuffer.getReadPointer(0));
            });
        return;
    }
    for (auto _ : state)
        held.play();
    reportPerSample(state, blockSize);
}
} // namespace

BENCHMARK(factorySound)->ArgName("row")->DenseRange(0, 51)->Unit(benchmark::kMicrosecond);
