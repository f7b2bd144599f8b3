#pragma once

// The floor of any sound: the arithmetic its held note needs per sample, from the sound's own
// panel and rack, as plain loops with what is constant within a block worked out once.
#include "BenchSupport.h"
#include "EffectFloors.h"

#include "effects/EffectRack.h"
#include "engine/Envelope.h"
#include "engine/Lfo.h"
#include "engine/Roll.h"
#include "engine/VoiceFilter.h"
#include "engine/ZyrEngine.h"

#include <random>
#include <vector>

namespace quelo::bench
{
/** What a sound's floor keeps, for each stage, only as far as the sound uses it:

    - the LFO's phase, every sample (it carries on into later blocks), and its value and route
      only where its depth is not zero;
    - roll's count, where roll is on, with the envelope it strikes again;
    - the envelope, every sample (the voice tells idleness by it, and AMP EG may come on);
    - the pitch, constant unless the LFO moves it;
    - the oscillator: the model's own loop over the run (Engine::oscillatorRun), on a voice of its
      own that plays the same note;
    - the drive, by the exact fast tanh over the run;
    - the cutoff's map and the filter's coefficients only while the envelope or the LFO moves the
      cutoff, and otherwise worked out once;
    - the filter, the level and the pan; the same output to both channels unless the pan moves;
    - each effect that the rack runs, by its own floor with the sound's edits. */
class SoundFloor
{
public:
    SoundFloor(const zyr::Engine& voice, const RackSettings& rack, int note, double rate, int maxBlock);

    /** Strikes the note again, as the benchmark's held note is struck. */
    void strike();
    void run(float* left, float* right, int n);

private:
    void runChunk(float* left, float* right, int n);
    void runSteadyChunk(float* left, float* right, int n);
    void moveCutoff(float env, float lfoOffset);
    float nextNoise();

    zyr::Params params;
    double sampleRate;
    int note;
    zyr::Engine oscillator;
    zyr::Envelope envelope;
    zyr::Lfo lfo;
    zyr::Roll roll;
    zyr::VoiceFilter filter;
    std::mt19937 noise{ 0x5A5952u };

    float hz = 0.0f, velocity = 1.0f, egSeconds = 0.0f, egIntensity = 0.0f, depth = 0.0f;
    float driveGain = 1.0f, driveNorm = 1.0f, cutoffLimit = 20.0f;
    int modDest = 0;
    bool lfoMoves = false, cutoffMoves = false;
    float cutoffAsked = 0.0f, cutoffSet = -1.0f;
    std::vector<EffectFloor> effects;
};
/** Times the processor's held note beside the floor of the sound it plays, struck again with it. */
inline void timeBesideSoundFloor(benchmark::State& state, ZYRVSTAudioProcessor& processor, HeldNote& held, int note)
{
    SoundFloor floor(processor.getEngine(), processor.getAppliedRackSettings(), note, sampleRate, blockSize);
    juce::AudioBuffer<float> floorBuffer(2, blockSize);
    int floorBlocks = 0;
    timeSideBySide(
        state, blockSize, [] {}, [&] { held.play(); },
        [&]
        {
            if (++floorBlocks % (HeldNote::restrikeSamples / blockSize) == 0)
                floor.strike();
            floor.run(floorBuffer.getWritePointer(0), floorBuffer.getWritePointer(1), blockSize);
            benchmark::DoNotOptimize(floorBuffer.getReadPointer(0));
        });
}
} // namespace quelo::bench
