#include "engine/OscillatorMaps.h"
#include "engine/ZyrEngine.h"

#include <cmath>

namespace zyr
{
using oscmaps::clamp01;

namespace
{
constexpr float envelopeFloor = 0.0001f;
constexpr double fallbackBpm = 120.0;
} // namespace

// ---- Envelope: instant attack, exponential fall to -80 dB, no sustain ----

float Engine::mappedEgSeconds(float egTime) const
{
    return 0.02f * std::pow(2250.0f, clamp01(egTime / 127.0f));
}

void Engine::triggerEg()
{
    egLevel = 1.0f;
    auto length = (int64_t) std::llround((double) mappedEgSeconds(params.egTime) * sampleRate);
    if (length < 2)
        length = 1;
    egSamplesLeft = length;
    egMul = (float) std::pow((double) envelopeFloor, 1.0 / (double) length);
}

float Engine::nextEgSample()
{
    const float output = egLevel;
    if (egSamplesLeft > 0)
    {
        const int64_t before = egSamplesLeft;
        egLevel *= egMul;
        egSamplesLeft -= 1;
        if (before == 1 || egLevel < envelopeFloor)
        {
            egLevel = 0.0f;
            egSamplesLeft = 0;
        }
    }
    return output;
}

// ---- LFO: free running, only the host tempo is followed ----

double Engine::syncedLfoBeats(float speed)
{
    static constexpr double beatDivisions[] = { 4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 0.0625, 0.03125 };
    return beatDivisions[juce::jlimit(0, 7, (int) std::round(7.0f * clamp01(speed / 127.0f)))];
}

float Engine::mappedLfoHz(float speed, double bpm) const
{
    if (params.bpmSync)
    {
        const double beat = bpm > 1.0 ? 60.0 / bpm : 0.5;
        return (float) (1.0 / (syncedLfoBeats(speed) * beat));
    }

    float offset = speed - 64.0f;
    if (speed > 64.0f)
        offset *= 1.0158731f;
    const float position = clamp01(std::abs(offset) / 64.0f);
    if (position < 0.0001f)
        return 0.0f;
    const float rate = 0.05f * std::pow(400.0f, position);
    return offset < 0.0f ? -rate : rate;
}

float Engine::nextLfo(double bpm)
{
    updateLfoRate(bpm);
    return nextLfoValue();
}

void Engine::updateLfoRate(double bpm)
{
    auto& c = constants;
    if (bpm != c.lfoBpm || params.modSpeed != c.lfoSpeed || params.bpmSync != c.lfoSynced)
    {
        c.lfoBpm = bpm;
        c.lfoSpeed = params.modSpeed;
        c.lfoSynced = params.bpmSync;
        c.lfoHz = mappedLfoHz(params.modSpeed, bpm);
        c.lfoStep = (double) c.lfoHz / sampleRate;
    }
}

float Engine::nextLfoValue()
{
    const auto p = (float) (lfoPhase - oscmaps::floorOf(lfoPhase));

    float value = 0.0f;
    switch (juce::jlimit(0, 4, params.modType))
    {
    case 0: value = 2.0f * p - 1.0f; break;
    case 1: value = p < 0.5f ? 1.0f : -1.0f; break;
    case 2: value = 1.0f - 4.0f * std::abs(p - 0.5f); break;
    case 3: value = nextNoise(); break;
    default: value = 1.0f - 2.0f * p; break;
    }

    advanceLfoPhase();
    return value;
}

void Engine::skipLfoValue()
{
    // The noise shape still draws, as the generator is shared with the noise oscillators.
    if (juce::jlimit(0, 4, params.modType) == 3)
        nextNoise();
    advanceLfoPhase();
}

void Engine::advanceLfoPhase()
{
    lfoPhase += constants.lfoStep;
    lfoPhase -= oscmaps::floorOf(lfoPhase);
}

float Engine::nextNoise()
{
    const auto u = (float) rng();
    return u * 2.3283064365386963e-10f * 2.0f + -1.0f;
}

// ---- Roll: re-strikes the held note 2, 3 or 4 times per sixteenth ----

int64_t Engine::rollIntervalSamples(double rate, double bpm, int divisions)
{
    const double beatsPerMinute = bpm > 1.0 ? bpm : fallbackBpm;
    const int d = juce::jlimit(2, 4, divisions);
    return std::max<int64_t>(1, std::llround(rate * 60.0 / beatsPerMinute * 0.25 / d));
}

int64_t Engine::rollGateLength(int64_t interval)
{
    return std::max<int64_t>(1, std::llround((double) interval * 0.62));
}

void Engine::armNextRollTrigger(double bpm)
{
    const int64_t interval = rollIntervalSamples(sampleRate, bpm, params.rollDivisions);
    rollGateSamples = rollGateLength(interval);
    rollSamplesToNext = interval;
    rollArmPending = false;
}

void Engine::retriggerCurrentNote()
{
    if (currentNote < 0 || !gate)
        return;
    restartPcmPlayback(currentNote);
    triggerEg();
    rollGateOpen = true;
}

void Engine::stepRoll(double bpm)
{
    if (!params.roll || !gate || currentNote < 0)
    {
        rollGateOpen = gate;
        return;
    }

    if (rollArmPending)
        armNextRollTrigger(bpm);

    const int64_t countdown = rollSamplesToNext;
    rollSamplesToNext = countdown - 1;

    int64_t gateLeft = 0;
    if (countdown <= 1)
    {
        retriggerCurrentNote();
        armNextRollTrigger(bpm);
        gateLeft = rollGateSamples;
    }
    else
    {
        gateLeft = rollGateSamples;
        if (gateLeft <= 0)
            return;
    }

    rollGateSamples = gateLeft - 1;
    if (gateLeft == 1)
        rollGateOpen = false;
}
} // namespace zyr
