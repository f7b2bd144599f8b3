#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quelo
{
/** The sound on the tree as a single preset: the synth part's bytes, the three effect slots with
    their chain, and the keys the bytes cannot hold ("rollType"; "fxSelect" and "fxChain" when
    they are beyond what byte 14 and "fx" can say). Imported back, it sets the same 31 values. */
juce::var presetFromParameters(juce::AudioProcessorValueTreeState& tree);

/** A preset library holding one row. */
juce::var libraryWithOneSound(const juce::String& name, const juce::var& preset);

/** The library with the sound as its row `name`: the row of that name is replaced, or the sound
    is added at the end. The library given is not changed. */
juce::var libraryWithSound(const juce::var& library, const juce::String& name, const juce::var& preset);

/** True when the library holds a row of that name. */
bool libraryHasSound(const juce::var& library, const juce::String& name);

/** The JSON text a library is stored as. */
juce::String libraryText(const juce::var& library);
} // namespace quelo
