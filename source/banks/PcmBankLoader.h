#pragma once

#include "engine/ZyrEngine.h"

#include <juce_core/juce_core.h>

namespace zyr
{
/** Reads a user PCM bank (a manifest, or a folder holding "pcm_bank.json"), decodes its samples
    at the engine's rate and hands the bank to the engine; returns the loader's report. A bank that
    does not load leaves the engine's as it was. */
juce::String loadPcmBank(Engine& engine, const juce::File& file);
} // namespace zyr
