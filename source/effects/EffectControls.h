#pragma once

#include "effects/FxSlotState.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace quelo::fx
{
constexpr double twoPi = 6.283185307179586;

/** The values every effect type derives from a slot's edits once per block. */
struct Controls
{
    Controls(float rawEdit1, float rawEdit2, double bpm, const FxSlotState& slot)
        : p1(std::clamp(rawEdit1 / 127.0f, 0.0f, 1.0f))
        , p2(std::clamp(rawEdit2 / 127.0f, 0.0f, 1.0f))
        , b1(std::clamp((126.0f * (rawEdit1 / 127.0f) - 63.0f) / 63.0f, -1.0f, 1.0f))
        , b2(std::clamp((126.0f * (rawEdit2 / 127.0f) - 63.0f) / 63.0f, -1.0f, 1.0f))
        , edit1(rawEdit1)
        , edit2(rawEdit2)
        , tempo(bpm > 1.0 ? bpm : 120.0)
        , sr(slot.sampleRate)
        , srf((float) slot.sampleRate)
        , length((int) slot.delayL.size())
    {
    }

    float p1, p2; // edits normalised to 0..1
    float b1, b2; // edits as -1..+1 around 63.5
    float edit1, edit2;
    double tempo; // the host's, or 120
    double sr;
    float srf;
    int length; // delay-line length N
};

struct Stereo
{
    float left, right;
};

/** The slot's delay lines for one block: their pointers and length read once, the write
    position carried along in a register and stored back after the block. */
struct DelayLines
{
    float* left;
    float* right;
    int length;
    int writePos;

    /** The distances a tap can reach: at least one sample, and short of the write position. */
    static double limitDistance(double d, int length) { return d < 1.0 ? 1.0 : std::min(d, (double) (length - 3)); }

    /** A tap d samples back from the write position, linearly interpolated. */
    float tapLeft(double d) const { return tapWithin(left, limitDistance(d, length)); }
    float tapRight(double d) const { return tapWithin(right, limitDistance(d, length)); }

    /** The same for a distance already limited, as a distance fixed for the block is. */
    float tapLeftWithin(double d) const { return tapWithin(left, d); }
    float tapRightWithin(double d) const { return tapWithin(right, d); }

    void writeDry(float inL, float inR) const
    {
        left[writePos] = inL;
        right[writePos] = inR;
    }

    void advance() { writePos = writePos + 1 == length ? 0 : writePos + 1; }

private:
    float tapWithin(const float* line, double d) const
    {
        // d is at most length - 3, so one turn brings x back into the line.
        double x = writePos - d;
        if (x < 0.0)
            x += length;
        // x lies in [0, length] (it can round up to length): its integer part is its floor, and
        // comparisons wrap the indices.
        int i = (int) x;
        const auto f = (float) (x - (double) i);
        if (i >= length)
            i -= length;
        const int j = i + 1 == length ? 0 : i + 1;
        return line[i] + (line[j] - line[i]) * f;
    }
};

/** phase - floor(phase), to the bit; a phase already in [0, 1) (+0 included) is itself. */
inline double wrapPhase(double phase)
{
    if (std::bit_cast<std::uint64_t>(phase) < std::bit_cast<std::uint64_t>(1.0))
        return phase;
    return phase - std::floor(phase);
}

/** Rounds halves to even, as the note-value and decimator tables expect. */
inline int roundHalfEven(double x)
{
    return (int) std::nearbyint(x);
}

/** A note value from "TIME": 1/64 .. 1/1, in quarter notes. */
inline float noteDivisionBeats(float x)
{
    static constexpr double quarterNoteBeats[] = { 0.0625,    1.0 / 12.0, 0.125, 1.0 / 6.0, 0.25, 1.0 / 3.0, 0.5,
                                                   2.0 / 3.0, 0.75,       1.0,   1.5,       2.0,  3.0,       4.0 };
    return (float) quarterNoteBeats[std::clamp(roundHalfEven(x * 13.0), 0, 13)];
}

/** The state-variable filter coefficient of a frequency in hertz. */
inline float svfCoefficient(float hz, const Controls& c)
{
    const float limited = hz < 30.0f ? 30.0f : std::min(hz, 0.45f * c.srf);
    return std::clamp(2.0f * std::sin(3.14159265f * limited / c.srf), 0.001f, 1.85f);
}

/** The coefficient f, lowered where the filter step with damping q would grow without
    bound. The step decays only while f < sqrt(q^2 + 4) - q; a little inside that edge
    leaves every stable setting as it was while an open filter with little resonance,
    which would otherwise overflow within a hundred samples, stays finite. */
inline float stableSvfCoefficient(float f, float q)
{
    return std::min(f, 0.995f * (std::sqrt(q * q + 4.0f) - q));
}

/** One step of the state-variable filter; low and band are updated in place. */
inline void svfStep(float in, float f, float q, float& low, float& band)
{
    const float high = in - low - q * band;
    band += f * high;
    low += f * band;
}
} // namespace quelo::fx
