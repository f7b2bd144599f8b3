#include "engine/OscillatorMaps.h"
#include "engine/ZyrEngine.h"

namespace zyr
{
using namespace oscmaps;

float Engine::combSection(float source, float hz, float e2, float amount)
{
    const float combHz = std::max(octaveRatioOf(e2, octaveRatio) * hz, 35.0f);
    auto length = (int) std::min(std::trunc(sampleRate / (double) combHz), (double) (combBufferSize - 1));
    if (length < 3)
        length = 2;

    int readPos = combWritePos - length;
    if (readPos < 0)
        readPos += combBufferSize;
    const float delayed = combBuffer[(size_t) readPos];

    const float feedback = juce::jlimit(0.0f, 0.985f, amount * 0.985f);
    combBuffer[(size_t) combWritePos] = std::tanh(feedback * delayed + source);
    combWritePos = (combWritePos + 1) % combBufferSize;

    return 0.65f * source + 0.55f * delayed;
}

float Engine::modelComb(float hz, int w, float e2, float amount)
{
    float source = 0.0f;
    if (w % 5 == 4)
    {
        source = nextNoise();
    }
    else
    {
        source = basicShape(w % 4, heldPhase(oscPhase[0]));
        advance(oscPhase[0], 1.0f, hz);
    }
    return combSection(source, hz, e2, amount);
}

float Engine::modelFormant(float hz, float e2, float amount)
{
    const float theta = twoPi * heldPhase(oscPhase[0]);
    const float formant = 1.25f + 4.75f * amount;
    const float offset =
        formantOffsetOf(e2, [](float x) { return std::exp2(intervalSemitones(intervalStep(x)) / 24.0f); });
    const float f1 = formant * offset;
    const float f2 = (formant + 2.2f) * offset;
    advance(oscPhase[0], 1.0f, hz);
    return 0.52f * std::sin(theta) + 0.3f * std::sin(f1 * theta) + 0.18f * std::sin(f2 * theta);
}

float Engine::modelNoise(float e2, float amount)
{
    const int countdown = noiseHoldCounter;
    noiseHoldCounter = countdown - 1;
    if (countdown < 2)
    {
        noiseHeld = nextNoise();
        const float rate = 18000.0f * std::pow(0.0019444445f, amount);
        noiseHoldCounter = std::max(1, (int) std::trunc(sampleRate / (double) rate));
    }

    noiseSmoothed += (noiseHeld - noiseSmoothed) * 0.08f;
    const float colour = intervalStepOf(e2, [](float x) { return (float) intervalStep(x); }) / 63.0f;
    return (1.0f - colour) * 0.5f * noiseSmoothed + (1.0f + colour) * 0.5f * (noiseHeld - noiseSmoothed);
}
float Engine::modelPcmWaveShaper(float hz, int w, float e2, float amount)
{
    const float v = nextPcmProxy(w % numPcmSlots, hz);
    const float drive = 14.0f * amount + 1.0f;
    const float x = v * drive;
    const float saturated = std::tanh(x) / pcmShaperNormOf(drive, [](float d) { return std::tanh(d); });
    const float folded = std::sin(x * 1.5707964f);
    return saturated + (folded - saturated) * (e2 / 127.0f);
}
} // namespace zyr
