#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quelo
{
/** Gives every ranged parameter a uniformly drawn legal value; the draws depend only on the seed. */
void randomizeParameters(const juce::Array<juce::AudioProcessorParameter*>& parameters, juce::int64 seed);
} // namespace quelo
