#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

/** Panel-value maps shared by the oscillator models. */
namespace zyr::oscmaps
{
constexpr float twoPi = 6.2831855f;

/** A panel fraction limited to 0..1. */
inline float clamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

/** Rounds to the nearest integer, halves to even. */
inline double roundHalfEven(double x)
{
    return std::nearbyint(x);
}

/** Edit 2 as a step from -63 to +63, 64 being the centre. */
inline int intervalStep(float e2)
{
    const double r = roundHalfEven(e2);
    return r <= 0.0 ? -63 : (int) std::min(r, 127.0) - 64;
}

/** One octave over the first 47 steps each side, the second over the last 16. */
inline float intervalSemitones(int step)
{
    const float magnitude = (float) std::abs(step);
    const float semitones = magnitude <= 47.0f ? magnitude * 0.25531915f : 12.0f + (magnitude - 47.0f) * 0.75f;
    return step < 0 ? -semitones : semitones;
}

inline float intervalRatio(float e2)
{
    return std::exp2(intervalSemitones(intervalStep(e2)) / 12.0f);
}

/** Edit 2 as 0..4 octaves in four segments. */
inline float octaves(float e2)
{
    const float x = std::max(e2, 0.0f);
    if (x <= 31.0f)
        return x / 31.0f;
    if (x <= 63.0f)
        return 1.0f + (x - 31.0f) * 0.03125f;
    if (x <= 95.0f)
        return 2.0f + (x - 63.0f) * 0.03125f;
    return 3.0f + (x - 95.0f) * 0.03125f;
}

inline float octaveRatio(float e2)
{
    return std::exp2(octaves(e2));
}

/** 0.25 .. 32 in quarter steps. */
inline float harmonic(float x)
{
    return (float) (std::clamp(roundHalfEven(x), 0.0, 127.0) + 1.0) * 0.25f;
}

/** Saw, square, triangle or sine of a phase value in [0, 1). */
inline float basicShape(int shape, float p)
{
    switch (shape & 3)
    {
    case 0: return 2.0f * p - 1.0f;
    case 1: return p < 0.5f ? 1.0f : -1.0f;
    case 2: return 1.0f - 4.0f * std::abs(p - 0.5f);
    default: return std::sin(twoPi * p);
    }
}

/** std::floor, to the bit. Phases are positive and far below 2^52, where truncating through an
    integer gives the same result in two instructions, where std::floor takes a dozen without
    SSE4.1. Zero, negatives, huge values, infinities and NaN take std::floor. */
inline double floorOf(double x)
{
    if (x > 0.0 && x < 0x1p52)
        return (double) (int64_t) x;
    return std::floor(x);
}

/** x - floorOf(x), to the bit. A phase that has stepped by less than a cycle is mostly in [0, 1)
    already, where that is x itself: testing for it costs the phase's chain from sample to sample a
    predicted branch instead of a round trip through an integer. +0 is in the range; -0 (which the
    subtraction turns into +0) and NaN are not. */
inline double wrappedPhase(double x)
{
    if (std::bit_cast<std::uint64_t>(x) < std::bit_cast<std::uint64_t>(1.0))
        return x;
    return x - floorOf(x);
}

/** An oscillator phase as the models read it. Every step wraps a phase into [0, 1), where
    phaseValue would give the phase itself, so it is only rounded to a float. */
inline float heldPhase(double phase)
{
    return (float) phase;
}

inline float phaseValue(double phase)
{
    return (float) wrappedPhase(phase);
}

inline float fractional(double x)
{
    return (float) wrappedPhase(x);
}
} // namespace zyr::oscmaps
