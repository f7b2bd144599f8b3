#pragma once

#include "RenderOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace quelo::render
{
/** A MIDI message at an exact sample of the render. */
struct ScheduledMidi
{
    juce::int64 sample = 0;
    juce::MidiMessage message;
};

/** Reads a standard MIDI file (format 0 or 1), merges all tracks and channels and
    converts its times through the tempo map to seconds. */
juce::Result readMidiFileEvents(const juce::File& file, std::vector<std::pair<double, juce::MidiMessage>>& events);

/** Note-on and note-off pairs for the command-line notes, in seconds. */
std::vector<std::pair<double, juce::MidiMessage>> noteEvents(const std::vector<NoteSpec>& notes);

/** Places timed events on samples, in time order; at one sample note-offs go first, so that
    a note ending where the next begins does not cut it off. */
std::vector<ScheduledMidi> scheduleEvents(const std::vector<std::pair<double, juce::MidiMessage>>& events,
                                          double sampleRate);

/** The time of the last event in seconds, or 0 when there is none. */
double lastEventSeconds(const std::vector<std::pair<double, juce::MidiMessage>>& events);
} // namespace quelo::render
