#pragma once

// The voice's floor: the arithmetic the swept voice needs per sample, written as a plain loop with
// everything that is constant within a block worked out once, around the floors of the models.
#include "BenchSupport.h"
#include "common/DenormalGuard.h"
#include "engine/ExactTanh.h"
#include "engine/OscillatorMaps.h"

#include <cmath>
#include <vector>

namespace quelo::bench
{
inline constexpr float twoPi = 6.2831855f;

/** A phase's fractional part, with the cheapest form that is exact (the voice's own). */
inline double wrap(double phase)
{
    return zyr::oscmaps::wrappedPhase(phase);
}

/** The swept voice's per-sample arithmetic around any oscillator: LFO phase, drive, envelope,
    cutoff, filter coefficients and filter, output to both channels. */
struct VoiceFloor
{
    VoiceFloor()
    {
        const double q = 0.5 * std::pow(48.0, std::pow(70.0 / 127.0, 1.6));
        r2 = (float) (1.0 / q);
    }

    template <typename Oscillator>
    void run(float* left, float* right, int n, Oscillator&& oscillator)
    {
        const quelo::ScopedFlushDenormals noDenormals; // as processBlock runs
        constexpr int chunk = 64;
        for (int start = 0; start < n; start += chunk)
        {
            const int length = std::min(chunk, n - start);
            float osc[chunk], gs[chunk], hs[chunk];
            for (int i = 0; i < length; ++i)
            {
                lfoPhase = wrap(lfoPhase + lfoStep);
                osc[i] = oscillator();
                const float env = envLevel;
                envLevel *= envMul;
                if (envLevel < 0.0001f)
                    envLevel = 0.0f;
                const float position = std::clamp((60.0f + 36.0f * env) / 127.0f, 0.0f, 1.0f);
                const float hz = std::clamp(35.0f * std::pow(514.2857f, position), 20.0f, 21600.0f);
                const auto g = (float) std::tan(3.141592653589793 * hz / sampleRate);
                gs[i] = g;
                hs[i] = (float) (1.0 / (1.0 + r2 * g + g * g));
            }
            zyr::exact::driveEach(osc, osc, length, driveGain, driveNorm);
            for (int i = 0; i < length; ++i)
            {
                const float g = gs[i];
                const float high = hs[i] * (osc[i] - s1 * (g + r2) - s2);
                const float band = high * g + s1;
                s1 = high * g + band;
                const float low = band * g + s2;
                s2 = band * g + low;
                left[start + i] = right[start + i] = low;
            }
        }
    }

    double lfoPhase = 0.0, lfoStep = 0.05 / sampleRate;
    float driveGain = 1.0f + 12.0f * 40.0f / 127.0f, driveNorm = zyr::exact::tanh(driveGain);
    float envLevel = 1.0f, envMul = 0.9999957f;
    float r2 = 1.0f, s1 = 0.0f, s2 = 0.0f;
};

/** One oscillator phase with a constant increment. */
struct Phase
{
    float next()
    {
        const auto value = (float) phase; // kept in [0, 1) by the step below
        phase = wrap(phase + increment);
        return value;
    }
    double phase = 0.0;
    float increment = 220.0f / (float) sampleRate;
};

/** The floors of the models the benchmark holds, with the panel values of setSweptVoice. */
struct ModelFloor
{
    explicit ModelFloor(int modelIndex) : model(modelIndex)
    {
        unisonRatios[1] = std::exp2(-36.0f * amount / 1200.0f);
        unisonRatios[2] = std::exp2(36.0f * amount / 1200.0f);
        for (int j = 0; j < 3; ++j)
            phases[j].increment *= unisonRatios[j];
    }

    /** The PCM floor plays the zone the real voice plays, so that both shape the same signal. */
    void playZone(const zyr::Engine::PcmZone& zone, double voiceRate, float hz)
    {
        pcm.assign(zone.samples.getReadPointer(0), zone.samples.getReadPointer(0) + zone.samples.getNumSamples());
        loopStart = zone.loopStart;
        loopEnd = zone.loopEnd;
        crossfade = zone.loopCrossfade;
        step =
            (zone.sampleRate / voiceRate) * (double) (hz / (440.0f * std::exp2((float) (zone.rootNote - 69) / 12.0f)));
    }

    float lerp(double at) const
    {
        const auto index = (size_t) at;
        const auto fraction = (float) (at - (double) index);
        return pcm[index] + (pcm[index + 1] - pcm[index]) * fraction;
    }

    float operator()()
    {
        switch (model)
        {
        case 0: // Wave Form: a saw morphing into a square
        {
            const float p = phases[0].next();
            const float saw = 2.0f * p - 1.0f;
            return saw + amount * ((p < 0.5f ? 1.0f : -1.0f) - saw);
        }
        case 3: // Unison: three saws
            return ((2.0f * phases[0].next() - 1.0f) + (2.0f * phases[1].next() - 1.0f) +
                    (2.0f * phases[2].next() - 1.0f)) /
                   3.0f;
        case 7: // VPM: a sine modulating the phase of a saw
        {
            const float p0 = phases[0].next();
            const float modulator = std::sin(twoPi * phases[1].next());
            const auto q = (float) wrap((double) p0 + 0.65 * (double) amount * (double) modulator);
            return 2.0f * q - 1.0f;
        }
        case 8: // Wave Shaping: two saws through a tanh
        {
            const float x = ((2.0f * phases[0].next() - 1.0f) + (2.0f * phases[1].next() - 1.0f)) * 0.5f;
            return std::tanh(x * shaperDrive) / shaperNorm;
        }
        default: // PCM + WS: an interpolated sample, its loop crossfaded, through a tanh and a sine fold
        {
            if (position >= loopEnd)
                position = loopStart + crossfade + (position - loopEnd);
            float v = lerp(position);
            const double fadeStart = loopEnd - crossfade;
            if (position >= fadeStart)
            {
                const double intoFade = position - fadeStart;
                const float incoming = lerp(loopStart + intoFade);
                v += (incoming - v) * (float) (intoFade / crossfade);
            }
            position += step;
            const float x = v * pcmDrive;
            const float saturated = std::tanh(x) / pcmNorm;
            return saturated + (std::sin(x * 1.5707964f) - saturated) * 0.5f;
        }
        }
    }

    int model;
    float amount = 64.0f / 127.0f;
    float unisonRatios[3] = { 1.0f, 1.0f, 1.0f };
    Phase phases[3];
    float shaperDrive = 12.0f * amount + 1.0f, shaperNorm = std::tanh(shaperDrive);
    float pcmDrive = 14.0f * amount + 1.0f, pcmNorm = std::tanh(pcmDrive);
    std::vector<float> pcm;
    int loopStart = 0, loopEnd = 0, crossfade = 0;
    double position = 0.0, step = 1.0;
};

} // namespace quelo::bench
