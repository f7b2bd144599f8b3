#include "common/FiniteValues.h"
#include "engine/ZyrEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zyr
{
namespace
{
double tempoOf(const juce::AudioPlayHead::PositionInfo* position)
{
    if (position != nullptr)
        if (auto bpm = position->getBpm())
            return quelo::usableTempo(*bpm);
    return quelo::defaultTempo;
}

/** A complete channel message: its length is the one its status byte calls for, and its data bytes
    are below 0x80. Anything longer (system exclusive, meta events) would need heap storage to become
    a MidiMessage, and none of it concerns the voice; a cut or garbled message could read as a false
    note or velocity. */
bool isChannelMessage(const juce::MidiMessageMetadata& event)
{
    if (event.numBytes <= 0 || event.data[0] < 0x80 || event.data[0] >= 0xf0)
        return false;
    const int kind = event.data[0] & 0xf0;
    const int expected = kind == 0xc0 || kind == 0xd0 ? 2 : 3;
    if (event.numBytes != expected)
        return false;
    for (int i = 1; i < expected; ++i)
        if (event.data[i] >= 0x80)
            return false;
    return true;
}
} // namespace

Engine::Modulation Engine::routeModulation(float lfo) const
{
    const float m = lfo * constants.modulationDepth;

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

// Flattened: every per-sample function inlines into the sample loop, which costs less than the calls.
[[gnu::flatten]] void Engine::render(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                     const juce::AudioPlayHead::PositionInfo* position)
{
    takeRenderBank();

    const double bpm = tempoOf(position);
    const int numSamples = buffer.getNumSamples();
    auto event = midi.cbegin();
    const auto lastEvent = midi.cend();
    const auto applyEventsUpTo = [&](int sample)
    {
        for (; event != lastEvent && (*event).samplePosition <= sample; ++event)
        {
            const auto metadata = *event;
            if (isChannelMessage(metadata))
                handleMidiMessage(metadata.getMessage());
        }
    };

    // Some hosts send MIDI in blocks of no samples; a note-off lost there would leave the note sounding.
    if (numSamples <= 0)
    {
        applyEventsUpTo(std::numeric_limits<int>::max());
        return;
    }

    // Every sample of every channel is written below, so the buffer needs no clearing first.
    const int channels = buffer.getNumChannels();
    float* const left = channels > 0 ? buffer.getWritePointer(0) : nullptr;
    float* const right = channels > 1 ? buffer.getWritePointer(1) : nullptr;
    const float egIntensity = mappedEgIntensity();

    // At a depth of zero the LFO moves nothing: every route adds or multiplies a signed zero (or
    // adds 1 ± 0 to the level), which leaves any value a parameter can hold as it is. It still runs,
    // as its phase and its noise draws carry on into later blocks.
    const bool lfoIsSilent = constants.modulationDepth == 0.0f;
    updateLfoRate(bpm);
    Modulation unmodulated;
    unmodulated.edit1 = params.edit1;
    unmodulated.edit2 = params.edit2;

    // The samples are made in chunks into local arrays, then written out: a store into the host's
    // buffer could, for all the compiler knows, change the voice's own state, and would force it to
    // read that state again from memory after every sample.
    constexpr int chunkSize = 64;
    float outs[chunkSize], pans[chunkSize];
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int chunk = std::min(chunkSize, numSamples - start);
        for (int k = 0; k < chunk; ++k)
        {
            applyEventsUpTo(start + k);

            stepRoll(bpm);
            Modulation mod = unmodulated;
            if (lfoIsSilent)
                skipLfoValue();
            else
                mod = routeModulation(nextLfoValue());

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

            float y = processFilter(driven, egIntensity * env + mod.cutoffOffset);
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

            outs[k] = y * level * currentVelocity * mod.amp;
            pans[k] = mod.pan;
        }

        if (right != nullptr)
        {
            for (int k = 0; k < chunk; ++k)
            {
                left[start + k] = outs[k] * (pans[k] > 0.0f ? 1.0f - pans[k] : 1.0f);
                right[start + k] = outs[k] * (pans[k] < 0.0f ? 1.0f + pans[k] : 1.0f);
            }
        }
        else if (left != nullptr)
        {
            std::copy(outs, outs + chunk, left + start);
        }
    }
    // Any further channel carries the right one.
    for (int channel = 2; channel < channels; ++channel)
        buffer.copyFrom(channel, 0, buffer, 1, 0, numSamples);
}
} // namespace zyr
