#pragma once

#include "processor/PluginProcessor.h"

#include <cstddef>
#include <cstdint>

/** What every fuzz target shares: the framework set up once, a scratch folder, and the checks whose
    failure is a finding (it aborts, so libFuzzer keeps the input). */
namespace quelo::fuzz
{
/** Sets up JUCE's message manager once for the whole run. */
void initialise();

/** A folder of this process's own for the files a target writes. */
const juce::File& scratchFolder();

/** Aborts with the reason when the condition does not hold. */
void require(bool condition, const char* what);

/** Every parameter finite and inside its range. */
void requireParametersValid(ZYRVSTAudioProcessor& processor);

/** Every sample finite. */
void requireFinite(const juce::AudioBuffer<float>& buffer, const char* what);

/** A processor prepared at 48 kHz, kept for the whole run as a host keeps its instance. */
ZYRVSTAudioProcessor& preparedProcessor();

/** Renders a few blocks of a prepared processor with a note and requires finite output. */
void requirePlaysFinite(ZYRVSTAudioProcessor& processor);
} // namespace quelo::fuzz
