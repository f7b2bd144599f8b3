#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** A reader of standard MIDI files (format 0 and 1) whose time and memory grow linearly with the
    file, however it is made: JUCE's reader pairs notes, orders notes at one tick and converts ticks
    through the tempo map in ways that take quadratic time on hostile files. */
namespace quelo::render::smf
{
/** A channel message at a moment, in ticks. */
struct TickEvent
{
    juce::uint64 tick = 0;
    juce::MidiMessage message;
};

/** A tempo change, or a time signature (tempo 0), which JUCE's conversion also treats as a point
    where the seconds are summed up; kept, so that times come out the same to the last bit. */
struct TempoPoint
{
    juce::uint64 tick = 0;
    juce::uint32 microsecondsPerQuarter = 0; // 0: no tempo change here
};

struct Contents
{
    int ticksPerQuarter = 96;
    std::vector<TickEvent> events;  // in tick order; equal ticks keep the file's order
    std::vector<TempoPoint> tempos; // in tick order
};

/** Parses the bytes; on failure the reason, in words that follow the file's name. */
juce::Result parse(const void* data, size_t size, Contents& contents);

/** The seconds of each tick, walked with a cursor along the tempo points. */
class TickClock
{
public:
    explicit TickClock(const Contents& contents);
    /** Ticks must come in order. */
    double secondsAt(juce::uint64 tick);

private:
    const std::vector<TempoPoint>& tempos;
    double tickLength;
    size_t next = 0;
    juce::uint64 lastTick = 0;
    double lastSeconds = 0.0;
    double secondsPerTick;
};
} // namespace quelo::render::smf
