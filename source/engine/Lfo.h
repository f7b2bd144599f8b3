#pragma once

#include "engine/OscillatorMaps.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

namespace zyr
{
/** The voice's LFO: free running from its last phase, following only the host's tempo. Its shapes
    are MOD TYPE's: 0 saw up, 1 square, 2 triangle, 3 noise, 4 saw down. The noise shape draws from
    a generator the caller hands in, as the voice shares one with its noise oscillators. */
class Lfo
{
public:
    static constexpr int noiseShape = 3;

    /** With BPM SYNC on, the beats one cycle lasts for a SPEED value: 4 (a whole note) down to
        1/32 of a beat (a 1/128 note). */
    static double syncedBeats(float speed)
    {
        static constexpr double beatDivisions[] = { 4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 0.0625, 0.03125 };
        return beatDivisions[juce::jlimit(0, 7, (int) std::round(7.0f * oscmaps::clamp01(speed / 127.0f)))];
    }

    /** The rate in hertz, negative when the phase runs backwards: synced, a division of the beat
        (at 120 BPM when the host gives no tempo); free, zero at the centre and 20 Hz at either end. */
    static float mappedHz(float speed, bool synced, double bpm)
    {
        if (synced)
        {
            const double beat = bpm > 1.0 ? 60.0 / bpm : 0.5;
            return (float) (1.0 / (syncedBeats(speed) * beat));
        }

        float offset = speed - 64.0f;
        if (speed > 64.0f)
            offset *= 1.0158731f;
        const float position = oscmaps::clamp01(std::abs(offset) / 64.0f);
        if (position < 0.0001f)
            return 0.0f;
        const float rate = 0.05f * std::pow(400.0f, position);
        return offset < 0.0f ? -rate : rate;
    }

    /** Sets the rate for the panel and tempo; worked out again only when one of them changed. */
    void setRate(float speed, bool synced, double bpm, double sampleRate)
    {
        if (bpm != rateBpm || speed != rateSpeed || synced != rateSynced)
        {
            rateBpm = bpm;
            rateSpeed = speed;
            rateSynced = synced;
            step = (double) mappedHz(speed, synced, bpm) / sampleRate;
        }
    }
    /** The next setRate works the rate out again, as after a change of sample rate. */
    void forgetRate() noexcept { rateBpm = std::numeric_limits<double>::quiet_NaN(); }

    /** The value at the phase, then one step at the rate last set. */
    template <typename Noise>
    float next(int shape, Noise&& noise)
    {
        const auto p = (float) oscmaps::wrappedPhase(phase);

        float value = 0.0f;
        switch (juce::jlimit(0, 4, shape))
        {
        case 0: value = 2.0f * p - 1.0f; break;
        case 1: value = p < 0.5f ? 1.0f : -1.0f; break;
        case 2: value = 1.0f - 4.0f * std::abs(p - 0.5f); break;
        case noiseShape: value = noise(); break;
        default: value = 1.0f - 2.0f * p; break;
        }

        advance();
        return value;
    }

    /** One step whose value is not needed: the same state afterwards as next. */
    template <typename Noise>
    void skip(int shape, Noise&& noise)
    {
        // The noise shape still draws, as the generator is shared.
        if (juce::jlimit(0, 4, shape) == noiseShape)
            noise();
        advance();
    }

    double currentPhase() const noexcept { return phase; }
    void reset() noexcept { phase = 0.0; }

private:
    void advance() noexcept { phase = oscmaps::wrappedPhase(phase + step); }

    double phase = 0.0;
    double step = 0.0;     // the rate in cycles per sample
    double rateBpm = -1.0; // the tempo, speed and sync the step was worked out for
    float rateSpeed = -1.0f;
    bool rateSynced = false;
};
} // namespace zyr
