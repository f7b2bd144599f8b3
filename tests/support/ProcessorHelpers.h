#pragma once

#include "processor/PluginProcessor.h"

#include <vector>

namespace quelo::test
{
inline void setRaw(ZYRVSTAudioProcessor& processor, const char* id, float raw)
{
    auto* parameter = processor.apvts.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(raw));
}

inline float raw(ZYRVSTAudioProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue(id)->load();
}

/** Every parameter's raw value, in the hosts' order. */
inline std::vector<float> rawValues(ZYRVSTAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back(dynamic_cast<juce::RangedAudioParameter*>(p)->convertFrom0to1(p->getValue()));
    return values;
}

/** One block of 64 samples holding a control change at its first sample, as a controller sends it. */
inline void controlChangeBlock(ZYRVSTAudioProcessor& processor, int controller, int value = 64)
{
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, controller, value), 0);
    processor.processBlock(buffer, midi);
}

/** Reports a fixed position; a tempo only when one is given. */
struct TestPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!hasPosition)
            return {};
        PositionInfo info;
        if (bpm > 0.0 || reportAnyBpm)
            info.setBpm(bpm);
        return info;
    }

    bool hasPosition = true;
    double bpm = 0.0;
    bool reportAnyBpm = false; // report even a tempo no host should send
};
} // namespace quelo::test
