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

/** A tempo that holds from a moment of the render on. */
struct TempoChange
{
    double seconds = 0.0;
    double bpm = 120.0;
};

/** A MIDI file's tempo changes in time order; before the first one, and in a file without
    any, the tempo is 120 BPM as the standard says. */
using TempoMap = std::vector<TempoChange>;

/** Reads a standard MIDI file (format 0 or 1) of at most 16 MB, merges all tracks and channels
    and converts its times through the tempo map to seconds; the tempo map itself goes to
    tempoMap when one is given. Time and memory grow linearly with the file. */
juce::Result readMidiFileEvents(const juce::File& file, std::vector<std::pair<double, juce::MidiMessage>>& events,
                                TempoMap* tempoMap = nullptr);

/** The same for the bytes of a MIDI file; the reason on failure follows the file's name. */
juce::Result midiFileEvents(const void* data, size_t size, std::vector<std::pair<double, juce::MidiMessage>>& events,
                            TempoMap* tempoMap = nullptr);

/** The tempo at a moment of the render (the map in time order). */
double tempoAt(const TempoMap& tempoMap, double seconds);

/** Note-on and note-off pairs for the command-line notes, in seconds. */
std::vector<std::pair<double, juce::MidiMessage>> noteEvents(const std::vector<NoteSpec>& notes);

/** The longest render, with --length or without. */
inline constexpr double longestRenderSeconds = 24.0 * 3600.0;

/** Places the timed events up to untilSeconds on samples, in time order; at one sample note-offs go
    first, so that a note ending where the next begins does not cut it off. */
std::vector<ScheduledMidi> scheduleEvents(const std::vector<std::pair<double, juce::MidiMessage>>& events,
                                          double sampleRate, double untilSeconds = longestRenderSeconds);

/** The time of the last event in seconds, or 0 when there is none. */
double lastEventSeconds(const std::vector<std::pair<double, juce::MidiMessage>>& events);
} // namespace quelo::render
