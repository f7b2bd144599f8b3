// What people play: the default sound and every factory sound, each holding the first note of its
// category's phrase through the whole instrument, its rack included.
#include "BenchSupport.h"
#include "SoundFloor.h"
#include "VoiceFloor.h"
#include "engine/ExactTanh.h"
#include "presets/SoundPhrases.h"

using namespace quelo::bench;

namespace
{
const juce::File factoryLibrary(QUELOVST_FACTORY_LIBRARY);

/** The default sound's floor written out by hand: a saw (Wave Form at OSC EDIT 1 = 0), the LFO's
    phase (its depth is 0, so nothing follows it), the envelope (nothing follows it either, but it
    runs, as AMP EG may come on), the drive at its gain of one, and the low-pass at a cutoff and
    resonance that nothing moves, its coefficients worked out once; the same output to both
    channels. */
struct DefaultSoundFloor
{
    DefaultSoundFloor()
    {
        const double hz = 35.0 * std::pow(514.2857, 1.0); // cutoff 127
        g = (float) std::tan(3.141592653589793 * hz / sampleRate);
        const float r2 = 2.0f; // resonance 0
        h = 1.0f / (1.0f + r2 * g + g * g);
        gr = g + r2;
        envelope.trigger(zyr::Envelope::mappedSeconds(64.0f), sampleRate);
    }

    void run(float* left, float* right, int n)
    {
        const quelo::ScopedFlushDenormals noDenormals;
        constexpr int chunk = 64;
        for (int start = 0; start < n; start += chunk)
        {
            const int length = std::min(chunk, n - start);
            float osc[chunk], envelopes[chunk];
            for (int i = 0; i < length; ++i)
            {
                lfoPhase = wrap(lfoPhase + lfoStep);
                envelopes[i] = envelope.next();
                osc[i] = 2.0f * oscillator.next() - 1.0f;
            }
            benchmark::DoNotOptimize(envelopes);
            zyr::exact::driveEach(osc, osc, length, 1.0f, driveNorm);
            for (int i = 0; i < length; ++i)
            {
                const float high = h * (osc[i] - s1 * gr - s2);
                const float band = high * g + s1;
                s1 = high * g + band;
                const float low = band * g + s2;
                s2 = band * g + low;
                left[start + i] = right[start + i] = low;
            }
        }
    }

    Phase oscillator;
    zyr::Envelope envelope;
    double lfoPhase = 0.0, lfoStep = 0.0; // the LFO stands still at SPEED 64
    float driveNorm = zyr::exact::tanh(1.0f), g = 0.0f, h = 0.0f, gr = 0.0f, s1 = 0.0f, s2 = 0.0f;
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
    if (row == 0 && state.range(1) == 1)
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
        state.SetLabel("default sound, beside its floor written out by hand");
        return;
    }
    timeBesideSoundFloor(state, processor, held, note);
}
} // namespace

BENCHMARK(factorySound)
    ->ArgNames({ "row", "handFloor" })
    ->ArgsProduct({ benchmark::CreateDenseRange(0, 51, 1), { 0 } })
    ->Args({ 0, 1 })
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
