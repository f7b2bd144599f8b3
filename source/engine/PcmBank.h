#pragma once

#include "engine/OscModel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace zyr
{
/** One sample zone of a user PCM bank. */
struct PcmZone
{
    int rootNote = 60;
    int lowNote = 0;
    int highNote = 127;
    bool loop = true;
    int loopStart = 0;
    int loopEnd = 0;
    int loopCrossfade = 0;
    double sampleRate = 44100.0;
    juce::AudioBuffer<float> samples; // one channel
};

/** The zones of one PCM slot, sorted by lowNote, then rootNote. */
struct PcmSlot
{
    std::vector<PcmZone> zones;
};

/** A loaded bank; never modified once published to the audio thread. */
struct PcmBank
{
    juce::String name;
    std::array<PcmSlot, pcmSlotCount> slots;
};
} // namespace zyr
