#include "engine/ZyrEngine.h"

#include <bit>
#include <cmath>

namespace zyr
{
Engine::Engine()
{
    heldNotes.reserve(heldNoteCapacity);
    initialiseStaticTables();
    updateParameterConstants();
}

Engine::~Engine() = default;

void Engine::prepare(double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    sampleRateF = (float) sampleRate;
    filterCutoffLimit = juce::jmax(20.0f, 0.45f * sampleRateF);
    lfo.forgetRate(); // its step depends on the rate
    juce::ignoreUnused(maximumBlockSize);
    filter.prepare(sampleRate);
    filterCutoffSet = filterResonanceSet = -1.0f;
    glideSamples = (int) std::floor(sampleRate * 0.01);
    currentHz = targetHz = 440.0f;
    glideRemaining = 0;
    lastGlide = -1.0f; // so the next setParams recomputes the glide length
    prepared = true;
    reset();
}

void Engine::reset()
{
    filter.reset();
    heldNotes.clear();
    currentNote = -1;
    currentVelocity = 0.0f;
    gate = false;
    envelope.reset();
    roll.stop();
    resetPcmPlayback();
    oscPhase.fill(0.0);
    combBuffer.fill(0.0f);
    combWritePos = 0;
    noiseHeld = noiseSmoothed = 0.0f;
    noiseHoldCounter = 0;
    lfo.reset();
    idleSamples = 0;
}

void Engine::setParams(const Params& newParams)
{
    const bool oldAmpEg = params.ampEg;
    const bool oldRoll = params.roll;
    const int oldDivisions = params.rollDivisions;
    // Most blocks bring the same values as the last: their constants stand. The edits are compared
    // by their bits as well, as a value compare takes -0 for +0 and the models keep a zero's sign.
    const auto sameBits = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); };
    const bool changed =
        !(newParams == params) || !sameBits(newParams.edit1, params.edit1) || !sameBits(newParams.edit2, params.edit2);
    params = newParams;
    if (changed)
        updateParameterConstants();

    const bool divisionsChanged = params.rollDivisions != oldDivisions;
    if (oldRoll && !params.roll)
    {
        roll.stop();
    }
    else if (oldRoll && params.roll)
    {
        if (divisionsChanged)
            roll.rearm();
    }
    else if (!oldRoll && params.roll)
    {
        if (gate || divisionsChanged)
            roll.rearm();
    }

    if (!prepared)
        return;

    if (params.ampEg && !oldAmpEg && gate)
        triggerEg();

    const bool rollChanged = params.roll != oldRoll;
    if (std::abs(params.glide - lastGlide) <= 0.001f && !rollChanged)
        return;

    glideSamples = (int) std::floor(glideSeconds() * sampleRate);
    currentHz = targetHz;
    glideRemaining = 0;
    lastGlide = params.glide;

    if (currentNote >= 0)
        moveToPitch(noteFrequency(currentNote), true);
}
} // namespace zyr
