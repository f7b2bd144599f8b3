#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zyr
{
/** ROLL's clock: while a key is held it strikes the note again 2, 3 or 4 times per sixteenth, and
    opens a gate for 62 % of each stroke. */
class Roll
{
public:
    /** Samples between strokes at a tempo (120 BPM when the host gives none). */
    static int64_t intervalSamples(double sampleRate, double bpm, int divisions)
    {
        const double beatsPerMinute = bpm > 1.0 ? bpm : fallbackBpm;
        const int d = std::clamp(divisions, 2, 4);
        return std::max<int64_t>(1, std::llround(sampleRate * 60.0 / beatsPerMinute * 0.25 / d));
    }
    static int64_t gateLength(int64_t interval) { return std::max<int64_t>(1, std::llround((double) interval * 0.62)); }

    /** A note struck with roll on: the gate opens, and the count starts at the next step. */
    void start() noexcept { armPending = gateOpen = true; }
    /** The count starts again at the next step, as when the divisions change. */
    void rearm() noexcept { armPending = true; }
    void stop() noexcept
    {
        armPending = gateOpen = false;
        gateSamples = samplesToNext = 0;
    }

    /** One sample. While not rolling the gate follows the key's. Returns whether the note is
        struck again at this sample. */
    bool step(bool rolling, bool keyGate, double sampleRate, double bpm, int divisions) noexcept
    {
        if (!rolling)
        {
            gateOpen = keyGate;
            return false;
        }

        if (armPending)
            arm(sampleRate, bpm, divisions);

        const int64_t countdown = samplesToNext;
        samplesToNext = countdown - 1;

        const bool strike = countdown <= 1;
        if (strike)
        {
            gateOpen = true;
            arm(sampleRate, bpm, divisions);
        }
        else if (gateSamples <= 0)
        {
            return false;
        }

        const int64_t gateLeft = gateSamples;
        gateSamples = gateLeft - 1;
        if (gateLeft == 1)
            gateOpen = false;
        return strike;
    }

    bool isGateOpen() const noexcept { return gateOpen; }

private:
    static constexpr double fallbackBpm = 120.0;

    void arm(double sampleRate, double bpm, int divisions) noexcept
    {
        const int64_t interval = intervalSamples(sampleRate, bpm, divisions);
        gateSamples = gateLength(interval);
        samplesToNext = interval;
        armPending = false;
    }

    bool armPending = false;
    bool gateOpen = false;
    int64_t gateSamples = 0;
    int64_t samplesToNext = 0;
};
} // namespace zyr
