#include "engine/ExactTanh.h"
#include "engine/OscillatorMaps.h"
#include "engine/ZyrEngine.h"

#include <cmath>

namespace zyr
{
using oscmaps::clamp01;

float Engine::softClip(float x, float drive)
{
    const float k = 1.0f + 12.0f * clamp01(drive / 127.0f);
    return exact::tanh(k * x) / exact::tanh(k); // as the render loop's drive, on every system
}

void Engine::updateParameterConstants()
{
    constants.driveGain = 1.0f + 12.0f * clamp01(params.drive / 127.0f);
    constants.driveNorm = driveNormOf(constants.driveGain, [](float gain) { return exact::tanh(gain); });
    constants.resonanceQ = resonanceQOf(params.resonance, mappedResonance);
    constants.modulationDepth = juce::jlimit(-1.0f, 1.0f, (params.modDepth - 64.0f) / 63.0f);
    updateBlockSetup();
}

float Engine::mappedEgIntensity() const
{
    return juce::jlimit(-63.0f, 63.0f, params.egInt - 64.0f);
}

float Engine::mappedCutoffHz(float cutoff)
{
    return 35.0f * std::pow(514.2857f, clamp01(cutoff / 127.0f));
}

float Engine::mappedResonance(float resonance)
{
    return 0.5f * std::pow(48.0f, std::pow(clamp01(resonance / 127.0f), 1.6f));
}

float Engine::processFilter(float input, float cutoffOffset)
{
    return filterSample(input, filterCoefficients(cutoffOffset));
}

VoiceFilter::Coefficients Engine::filterCoefficients(float cutoffOffset)
{
    const float cutoffHz =
        juce::jlimit(20.0f, filterCutoffLimit, cutoffHzOf(params.cutoff + cutoffOffset, mappedCutoffHz));
    const float q = constants.resonanceQ;

    // Setting a value recomputes the coefficients; skipping unchanged values gives the same
    // coefficients at a fraction of the cost.
    if (cutoffHz != filterCutoffSet)
    {
        filter.setCutoff(cutoffHz);
        filterCutoffSet = cutoffHz;
    }
    if (q != filterResonanceSet)
    {
        filter.setResonance(q);
        filterResonanceSet = q;
    }
    return filter.coefficients();
}

float Engine::filterSample(float input, VoiceFilter::Coefficients coefficients)
{
    return filter.processType(juce::jlimit(0, 3, params.filterType), input, coefficients);
}
} // namespace zyr
