#include "engine/ZyrEngine.h"

namespace zyr
{
// The envelope, LFO and roll are classes of their own; these are the voice's ties to them, the
// panel values each reads and what a roll stroke restarts.

void Engine::triggerEg()
{
    envelope.trigger(Envelope::mappedSeconds(params.egTime), sampleRate);
}

float Engine::nextEgSample()
{
    return envelope.next();
}

float Engine::nextLfo(double bpm)
{
    updateLfoRate(bpm);
    return nextLfoValue();
}

void Engine::updateLfoRate(double bpm)
{
    lfo.setRate(params.modSpeed, params.bpmSync, bpm, sampleRate);
}

float Engine::nextLfoValue()
{
    return lfo.next(params.modType, [this] { return nextNoise(); });
}

void Engine::skipLfoValue()
{
    lfo.skip(params.modType, [this] { return nextNoise(); });
}

float Engine::nextNoise()
{
    const auto u = (float) rng();
    return u * 2.3283064365386963e-10f * 2.0f + -1.0f;
}

void Engine::stepRoll(double bpm)
{
    if (roll.step(params.roll && gate && currentNote >= 0, gate, sampleRate, bpm, params.rollDivisions))
    {
        restartPcmPlayback(currentNote);
        triggerEg();
    }
}
} // namespace zyr
