#include "engine/ZyrEngine.h"

#include <cmath>

namespace zyr
{
namespace
{
constexpr double defaultBpm = 120.0;

double tempoOf(const juce::AudioPlayHead::PositionInfo* position)
{
    if (position != nullptr)
        if (auto bpm = position->getBpm())
            return *bpm;
    return defaultBpm;
}

/** Note and controller messages; anything longer (system exclusive, meta events) would need
    heap storage to become a MidiMessage, and none of it concerns the voice. */
bool isChannelMessage(const juce::MidiMessageMetadata& event)
{
    return event.numBytes > 0 && event.numBytes <= 3 && event.data[0] >= 0x80 && event.data[0] < 0xf0;
}
} // namespace

Engine::Modulation Engine::routeModulation(float lfo) const
{
    const float depth = juce::jlimit(-1.0f, 1.0f, (params.modDepth - 64.0f) / 63.0f);
    const float m = lfo * depth;

    Modulation mod;
    mod.edit1 = params.edit1;
    mod.edit2 = params.edit2;
    switch (juce::jlimit(0, 5, params.modDest))
    {
    case 0: mod.pitchSemitones = 12.0f * m; break;
    case 1: mod.edit1 = juce::jlimit(0.0f, 127.0f, params.edit1 + 63.0f * m); break;
    case 2: mod.edit2 = juce::jlimit(0.0f, 127.0f, params.edit2 + 63.0f * m); break;
    case 3: mod.cutoffOffset = 63.0f * m; break;
    case 4: mod.amp = juce::jlimit(0.0f, 1.2f, 1.0f + 0.8f * m); break;
    default: mod.pan = juce::jlimit(-1.0f, 1.0f, m); break;
    }
    return mod;
}

void Engine::writeOutput(juce::AudioBuffer<float>& buffer, int sampleIndex, float out, float pan)
{
    const int channels = buffer.getNumChannels();
    if (channels == 0)
        return;
    if (channels == 1)
    {
        buffer.setSample(0, sampleIndex, out);
        return;
    }
    buffer.setSample(0, sampleIndex, out * (pan > 0.0f ? 1.0f - pan : 1.0f));
    const float right = out * (pan < 0.0f ? 1.0f + pan : 1.0f);
    for (int channel = 1; channel < channels; ++channel)
        buffer.setSample(channel, sampleIndex, right);
}

void Engine::render(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                    const juce::AudioPlayHead::PositionInfo* position)
{
    if (!buffer.hasBeenCleared())
        buffer.clear();
    takeRenderBank();

    const double bpm = tempoOf(position);
    const int numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;

    auto event = midi.cbegin();
    const auto lastEvent = midi.cend();

    for (int i = 0; i < numSamples; ++i)
    {
        for (; event != lastEvent && (*event).samplePosition <= i; ++event)
        {
            const auto metadata = *event;
            if (isChannelMessage(metadata))
                handleMidiMessage(metadata.getMessage());
        }

        stepRoll(bpm);
        const Modulation mod = routeModulation(nextLfo(bpm));

        float hz = targetHz;
        if (glideRemaining > 0)
        {
            if (--glideRemaining == 0)
                currentHz = hz = targetHz;
            else
                hz = (currentHz += glideStep);
        }
        if (mod.pitchSemitones != 0.0f)
            hz *= std::exp2(mod.pitchSemitones / 12.0f);

        const float osc = nextOscillatorSample(hz, mod.edit1, mod.edit2);
        const float driven = std::tanh(constants.driveGain * osc) / constants.driveNorm; // softClip(osc, drive)
        const float env = nextEgSample();

        float y = processFilter(driven, mappedEgIntensity() * env + mod.cutoffOffset);
        if (!std::isfinite(y))
        {
            filter.reset();
            y = 0.0f;
        }

        float level = 0.0f;
        if (params.ampEg)
            level = env;
        else
            level = (params.roll ? rollGateOpen : gate) ? 1.0f : 0.0f;

        writeOutput(buffer, i, y * level * currentVelocity * mod.amp, mod.pan);
    }
}
} // namespace zyr
