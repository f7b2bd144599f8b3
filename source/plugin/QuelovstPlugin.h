#pragma once

#include "processor/PluginProcessor.h"

/** The instrument as hosts and the standalone application load it: the processor with its window. */
class QuelovstPlugin final : public ZYRVSTAudioProcessor
{
public:
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
};
