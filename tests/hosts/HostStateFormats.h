#pragma once

#include "HostedPlugin.h"

#include <map>

namespace quelo::hosts
{
/** The instrument's own state (JUCE's binary-wrapped XML) inside a host state of the format;
    empty when the host state holds none. */
juce::MemoryBlock instrumentStateIn(Format format, const juce::MemoryBlock& hostState);

/** The host state with the instrument's own state replaced; empty when it holds none to replace. */
juce::MemoryBlock withInstrumentState(Format format, const juce::MemoryBlock& hostState,
                                      const juce::MemoryBlock& instrumentState);

/** Parameter ID to raw value, from the PARAM children of an instrument state. */
std::map<juce::String, double> rawValuesIn(const juce::MemoryBlock& instrumentState);
} // namespace quelo::hosts
