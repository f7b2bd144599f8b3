#pragma once

#include "engine/OscillatorMaps.h"

#include <cmath>
#include <cstdint>

namespace zyr
{
/** The voice's envelope: an instant attack, then an exponential fall to -80 dB, and no sustain. */
class Envelope
{
public:
    /** The level at which the fall ends. */
    static constexpr float floor = 0.0001f;

    /** How long the fall lasts for an EG TIME value: 20 ms up to 45 s. */
    static float mappedSeconds(float egTime) { return 0.02f * std::pow(2250.0f, oscmaps::clamp01(egTime / 127.0f)); }

    /** Starts again at full level, falling to the floor over `seconds`. */
    void trigger(float seconds, double sampleRate)
    {
        level = 1.0f;
        auto length = (int64_t) std::llround((double) seconds * sampleRate);
        if (length < 2)
            length = 1;
        samplesLeft = length;
        multiplier = (float) std::pow((double) floor, 1.0 / (double) length);
    }

    /** This sample's level, then one step of the fall. */
    float next() noexcept
    {
        const float output = level;
        if (samplesLeft > 0)
        {
            const int64_t before = samplesLeft;
            level *= multiplier;
            samplesLeft -= 1;
            if (before == 1 || level < floor)
            {
                level = 0.0f;
                samplesLeft = 0;
            }
        }
        return output;
    }

    /** Silent at once; the next trigger sets the fall again. */
    void silence() noexcept
    {
        level = 0.0f;
        samplesLeft = 0;
    }
    void reset() noexcept
    {
        silence();
        multiplier = 0.0f;
    }

    float currentLevel() const noexcept { return level; }
    int64_t remainingSamples() const noexcept { return samplesLeft; }

private:
    float level = 0.0f;
    float multiplier = 0.0f;
    int64_t samplesLeft = 0;
};
} // namespace zyr
