/*
 * Per-sample stereo processors for the effects that modulate or filter. Each constructor turns the
 * control values into fixed coefficients, so the costlier setup maths runs once per effect object,
 * not per sample. The process methods are const: what changes from sample to sample lives in the
 * FxRunningState and delay lines passed in. Left and right keep separate filter states but share
 * the coefficients and, where there is one, the oscillator phase.
 */
#pragma once

#include "effects/EffectControls.h"

// Effect types that modulate or filter without reading the delay lines; each still writes
// its dry input there so that a delay type switched in later finds recent sound.
namespace quelo::fx
{
/** "PHASER": four swept all-pass stages mixed with the dry signal. */
struct Phaser
{
    // Squaring p1 gives finer control of slow sweeps: p1 = 0.5 gives 2.02 Hz. At p2 = 1 the dry
    // signal still plays at half level, so the phase-shifted copy has something to cancel against.
    explicit Phaser(const Controls& c)
        : phaseStep((0.02 + 8.0 * c.p1 * c.p1) / c.sr)
        , dry(1.0f - 0.5f * c.p2)
        , wet(c.p2)
        , srf(c.srf)
    {
    }

    static float allPassChain(float v, float a, std::array<float, 4>& in, std::array<float, 4>& out)
    {
        for (size_t k = 0; k < 4; ++k)
        {
            // Needs the stage's previous input and output, so both are read here before being
            // overwritten; the result then feeds the next stage.
            const float y = -a * v + in[k] + a * out[k];
            in[k] = v;
            out[k] = y;
            v = y;
        }
        return v;
    }

    Stereo process(FxRunningState& s, DelayLines& lines, float inL, float inR) const
    {
        const auto x = (float) (0.5 * std::sin(twoPi * s.phase) + 0.5);
        // The sweep is exponential, from 180 Hz to 3240 Hz, with its midpoint near 764 Hz.
        const float fc = std::pow(18.0f, x) * 180.0f;
        const float t = std::tan(fc * 3.14159265f / srf);
        // The limit keeps the feedback below 1, also where fc passes half the sample rate and tan
        // turns negative. It also bounds the sweep: at 96 kHz, 180 Hz would need 0.988, so the low
        // end stops near 309 Hz.
        const float a = std::clamp((1.0f - t) / (1.0f + t), -0.98f, 0.98f);
        const float wetL = allPassChain(inL, a, s.apInL, s.apOutL);
        const float wetR = allPassChain(inR, a, s.apInR, s.apOutR);
        lines.writeDry(inL, inR);
        s.phase = wrapPhase(s.phase + phaseStep);
        return { inL * dry + wetL * wet, inR * dry + wetR * wet };
    }

    double phaseStep;
    float dry, wet, srf;
};

/** "RING MOD": the input times a sine from 0.5 Hz to 8 kHz. */
struct RingModulator
{
    // The frequency rises exponentially with p1: 0.5 gives about 63 Hz.
    explicit RingModulator(const Controls& c) : phaseStep(0.5 * std::pow(16000.0, (double) c.p1) / c.sr), balance(c.p2)
    {
    }

    Stereo process(FxRunningState& s, DelayLines& lines, float inL, float inR) const
    {
        const auto carrier = (float) std::sin(twoPi * s.phase);
        s.phase = wrapPhase(s.phase + phaseStep);
        lines.writeDry(inL, inR);
        return { inL * (1.0f - balance) + inL * carrier * balance, inR * (1.0f - balance) + inR * carrier * balance };
    }

    double phaseStep;
    float balance;
};

/** "TALKING MOD": two band-pass formant filters tuned to a vowel; fully wet. */
struct TalkingModulator
{
    explicit TalkingModulator(const Controls& c)
    {
        static constexpr float vowelF1[] = { 800.0f, 500.0f, 300.0f, 500.0f, 350.0f };
        static constexpr float vowelF2[] = { 1150.0f, 1700.0f, 2200.0f, 900.0f, 700.0f };
        const int v = std::clamp((int) std::floor(4.0f * c.p1), 0, 4);
        // Blends neighbouring vowels: p1 = 0.6 gives v = 2 and fraction 0.4, so 380 Hz and 1680 Hz
        // before the shift. At p1 = 1 both indices are 4, which keeps the read inside the tables.
        const int next = std::min(v, 3) + 1;
        const float fraction = 4.0f * c.p1 - (float) v;
        // Moves both formants by the same ratio; b2 = 0.5 doubles them.
        const float shift = std::exp2(2.0f * c.b2);
        f1 = stableSvfCoefficient(svfCoefficient(((vowelF1[next] - vowelF1[v]) * fraction + vowelF1[v]) * shift, c),
                                  damping1);
        f2 = stableSvfCoefficient(svfCoefficient(((vowelF2[next] - vowelF2[v]) * fraction + vowelF2[v]) * shift, c),
                                  damping2);
    }

    float channel(float in, float& low1, float& band1, float& low2, float& band2) const
    {
        svfStep(in, f1, damping1, low1, band1);
        svfStep(in, f2, damping2, low2, band2);
        // The filters run in parallel on the same input. The clamp bounds only the output, not the
        // stored states.
        return std::clamp(1.4f * (0.75f * band1 + 0.55f * band2), -2.0f, 2.0f);
    }

    Stereo process(FxRunningState& s, DelayLines& lines, float inL, float inR) const
    {
        const float outL = channel(inL, s.svfLowL, s.svfBandL, s.svf2LowL, s.svf2BandL);
        const float outR = channel(inR, s.svfLowR, s.svfBandR, s.svf2LowR, s.svf2BandR);
        lines.writeDry(inL, inR);
        return { outL, outR };
    }

    static constexpr float damping1 = 0.18f, damping2 = 0.14f;
    float f1 = 0.0f, f2 = 0.0f;
};

/** "EQ": low and high shelves split by a one-pole low-pass at 550 Hz. */
struct Equaliser
{
    // Gains are 12 dB up or down at b1 or b2 of ±1, and 1 at zero.
    explicit Equaliser(const Controls& c)
        : a(1.0f - std::exp(-3455.752f / c.srf))
        , lowGain(std::pow(10.0f, 0.6f * c.b1))
        , highGain(std::pow(10.0f, 0.6f * c.b2))
    {
    }

    float channel(float in, float& lowPassed) const
    {
        lowPassed += (in - lowPassed) * a;
        // The high band is whatever the low-pass left out, so equal gains give the input scaled,
        // with no colouring at the split.
        return lowGain * lowPassed + highGain * (in - lowPassed);
    }

    Stereo process(FxRunningState& s, DelayLines& lines, float inL, float inR) const
    {
        const float outL = channel(inL, s.eqLowL);
        const float outR = channel(inR, s.eqLowR);
        lines.writeDry(inL, inR);
        return { outL, outR };
    }

    float a, lowGain, highGain;
};

/** "LPF" and "HPF": one state-variable filter per channel. */
struct StateVariableFilter
{
    // More resonance means less damping: q falls from 1.85 to 0.13 as p2 goes from 0 to 1. The
    // cutoff runs from 35 Hz to 18 kHz, with p1 = 0.5 near 794 Hz.
    StateVariableFilter(const Controls& c, bool isHighPass)
        : q(1.85f - 1.72f * c.p2)
        , f(stableSvfCoefficient(svfCoefficient(35.0f * std::pow(514.2857f, c.p1), c), q))
        , highPass(isHighPass)
    {
    }

    float channel(float in, float& low, float& band) const
    {
        svfStep(in, f, q, low, band);
        return highPass ? in - low - q * band : low;
    }

    Stereo process(FxRunningState& s, DelayLines& lines, float inL, float inR) const
    {
        const float outL = channel(inL, s.svfLowL, s.svfBandL);
        const float outR = channel(inR, s.svfLowR, s.svfBandR);
        lines.writeDry(inL, inR);
        return { outL, outR };
    }

    // q must stay declared before f, because members initialise in this order and f is worked out
    // from q.
    float q, f;
    bool highPass;
};
} // namespace quelo::fx
