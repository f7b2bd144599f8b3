#pragma once

#include "effects/EffectControls.h"

// Level effects; each writes its dry input into the delay lines like every other type.
namespace quelo::fx
{
/** "COMPRESSOR": a stereo-linked peak compressor of about 3.6:1. */
struct Compressor
{
    explicit Compressor(const Controls& c)
        : attack((float) std::exp(-1.0 / ((0.5 + 120.0 * c.p2 * c.p2) * 0.001 * c.sr)))
        , release((float) std::exp(-1.0 / (0.14 * c.sr)))
        , threshold(std::pow(10.0f, (-6.0f - 36.0f * c.p1) / 20.0f))
        , makeUp(1.0f + 1.6f * c.p1)
    {
    }

    Stereo process(FxRunningState& s, DelayLines& lines, float inL, float inR) const
    {
        const float peak = std::max(std::abs(inL), std::abs(inR));
        const float coefficient = peak > s.envelope ? attack : release;
        s.envelope = s.envelope * coefficient + peak * (1.0f - coefficient);
        const float gain = s.envelope > threshold ? std::pow(threshold / std::max(s.envelope, 0.000001f), 0.72f) : 1.0f;
        lines.writeDry(inL, inR);
        return { inL * gain * makeUp, inR * gain * makeUp };
    }

    float attack, release, threshold, makeUp;
};

/** "DISTORTION": tanh saturation with an output level. */
struct Distortion
{
    explicit Distortion(const Controls& c) : drive(1.0f + 28.0f * c.p1 * c.p1), level(0.05f + 1.45f * c.p2) {}

    Stereo process(FxRunningState&, DelayLines& lines, float inL, float inR) const
    {
        lines.writeDry(inL, inR);
        return { std::tanh(drive * inL) * level, std::tanh(drive * inR) * level };
    }

    float drive, level;
};

/** "DECIMATOR": sample-and-hold with a coarser quantisation. */
struct Decimator
{
    /** Every output is a quantised input clamped to -1..1, or silence before the first. */
    static constexpr bool outputAlwaysFinite = true;

    explicit Decimator(const Controls& c)
        : hold(roundHalfEven(63.0 * c.p1 * c.p1))
        , levels(std::exp2(16.0f - (float) roundHalfEven(12.0 * c.p2) - 1.0f) - 1.0f)
    {
    }

    float quantise(float in) const { return std::round(std::clamp(in, -1.0f, 1.0f) * levels) / levels; }

    Stereo process(FxRunningState& s, DelayLines& lines, float inL, float inR) const
    {
        const int countdown = s.holdCounter;
        s.holdCounter = countdown - 1;
        if (countdown <= 0)
        {
            s.heldL = quantise(inL);
            s.heldR = quantise(inR);
            s.holdCounter = hold;
        }
        lines.writeDry(inL, inR);
        return { s.heldL, s.heldR };
    }

    int hold;
    float levels;
};
} // namespace quelo::fx
