/*
 * Feeds MIDI events to an engine and measures the mono samples that come back. The rig keeps the
 * same engine between renders, so a later call continues from the state the earlier one left.
 */
#include "support/EngineHarness.h"

#include <cmath>

namespace quelo::test
{
EngineRig::EngineRig(double rate, const zyr::Params& initialParams) : params(initialParams), sampleRate(rate)
{
    engine.prepare(sampleRate, 512);
    engine.setParams(params);
}

void EngineRig::setParams(const zyr::Params& newParams)
{
    params = newParams;
    engine.setParams(params);
}

std::vector<float> EngineRig::render(int numSamples, const std::vector<std::pair<int, juce::MidiMessage>>& events,
                                     const juce::AudioPlayHead::PositionInfo* position)
{
    juce::AudioBuffer<float> buffer(1, numSamples);
    juce::MidiBuffer midi;
    for (const auto& [sample, message] : events)
        midi.addEvent(message, sample);
    engine.render(buffer, midi, position);
    return { buffer.getReadPointer(0), buffer.getReadPointer(0) + numSamples };
}

double measureFrequency(const std::vector<float>& samples, double sampleRate, size_t skip)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = std::max<size_t>(skip, 1); i < samples.size(); ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            // The earlier sample is below zero and this one is not, so the divisor is never zero:
            // -0.25 then 0.75 gives 0.25, a quarter of the way between them.
            const double fraction = samples[i - 1] / (double) (samples[i - 1] - samples[i]);
            const double position = (double) (i - 1) + fraction;
            if (first < 0.0)
                first = position;
            else
                ++crossings;
            last = position;
        }
    // The first crossing only opens the span, so crossings at 100, 200 and 300 count 2 over 200
    // samples, 480 Hz at 48000. Fewer than two give 0.
    return crossings > 0 ? sampleRate * crossings / (last - first) : 0.0;
}

int lastNonZero(const std::vector<float>& samples)
{
    for (int i = (int) samples.size() - 1; i >= 0; --i)
        if (samples[(size_t) i] != 0.0f)
            return i;
    return -1;
}
} // namespace quelo::test
