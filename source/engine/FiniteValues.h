#pragma once

#include <cmath>

/** Values from a host are checked once per block: NaN or infinity from automation or a play head
    would otherwise stay in the voice's phases and filters for good. */
namespace quelo
{
inline float finiteOr(float value, float fallback) noexcept
{
    return std::isfinite(value) ? value : fallback;
}

inline constexpr double defaultTempo = 120.0;

inline constexpr double defaultSampleRate = 44100.0;
inline constexpr double lowestSampleRate = 1000.0;
inline constexpr double highestSampleRate = 768000.0;

/** The host's sample rate limited to what the voice and the effects' delay lines are made for;
    a rate that is no number, zero or negative gives the default. */
inline double usableSampleRate(double rate) noexcept
{
    if (!std::isfinite(rate) || rate <= 0.0)
        return defaultSampleRate;
    return rate < lowestSampleRate ? lowestSampleRate : rate > highestSampleRate ? highestSampleRate : rate;
}

/** Far above any host's tempo, and far below one whose synced LFO rate would overflow to
    infinity and leave the LFO's phase NaN for good. */
inline constexpr double highestTempo = 100000.0;

/** The host's tempo when it is a usable one (limited to highestTempo), else the default. */
inline double usableTempo(double bpm) noexcept
{
    if (!std::isfinite(bpm) || bpm <= 0.0)
        return defaultTempo;
    return bpm > highestTempo ? highestTempo : bpm;
}
} // namespace quelo
