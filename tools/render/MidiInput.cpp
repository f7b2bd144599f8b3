/*
 * Turns MIDI files and command-line notes into lists of messages timed in seconds, and such lists
 * into messages placed on samples. The file readers append to the list they are given, so notes
 * and a file can share one. The lists need not be in time order, because scheduleEvents sorts; a
 * tempo map must be, because tempoAt searches it by bisection.
 */
#include "MidiInput.h"

#include "StandardMidiFile.h"
#include "common/InputFiles.h"

#include <algorithm>
#include <cmath>

namespace quelo::render
{
juce::Result readMidiFileEvents(const juce::File& file, std::vector<std::pair<double, juce::MidiMessage>>& events,
                                TempoMap* tempoMap)
{
    const auto name = file.getFullPathName();
    juce::MemoryBlock data;
    if (const auto read = input::readWholeFile(file, data); read.failed())
        return juce::Result::fail("cannot read MIDI file '" + name + "': " + read.getErrorMessage());
    if (const auto parsed = midiFileEvents(data.getData(), data.getSize(), events, tempoMap); parsed.failed())
        return juce::Result::fail("'" + name + "' " + parsed.getErrorMessage());
    return juce::Result::ok();
}

juce::Result midiFileEvents(const void* data, size_t size, std::vector<std::pair<double, juce::MidiMessage>>& events,
                            TempoMap* tempoMap)
{
    smf::Contents contents;
    // A failed parse returns before events or tempoMap is touched.
    if (const auto parsed = smf::parse(data, size, contents); parsed.failed())
        return parsed;

    smf::TickClock clock(contents);
    events.reserve(events.size() + contents.events.size());
    for (auto& event : contents.events)
    {
        const double seconds = clock.secondsAt(event.tick);
        event.message.setTimeStamp(seconds);
        // The message is moved out of contents, which is used below only for its tempos and
        // timing.
        events.emplace_back(seconds, std::move(event.message));
    }
    if (tempoMap != nullptr)
    {
        smf::TickClock tempoClock(contents);
        for (const auto& point : contents.tempos)
        {
            const double seconds = tempoClock.secondsAt(point.tick);
            // 500000 microseconds a quarter give 60 / 0.5 = 120 BPM. A zero would divide by zero,
            // so it adds no entry and the tempo before it holds on.
            if (point.microsecondsPerQuarter > 0)
                tempoMap->push_back({ seconds, 60.0 / (point.microsecondsPerQuarter / 1000000.0) });
        }
    }
    return juce::Result::ok();
}

std::vector<std::pair<double, juce::MidiMessage>> noteEvents(const std::vector<NoteSpec>& notes)
{
    std::vector<std::pair<double, juce::MidiMessage>> events;
    for (const auto& note : notes)
    {
        events.emplace_back(note.start, juce::MidiMessage::noteOn(1, note.note, (juce::uint8) note.velocity));
        events.emplace_back(note.start + note.length, juce::MidiMessage::noteOff(1, note.note));
    }
    return events;
}

std::vector<ScheduledMidi> scheduleEvents(const std::vector<std::pair<double, juce::MidiMessage>>& events,
                                          double sampleRate, double untilSeconds)
{
    // At 48000 Hz an event at 0.5 s lands on sample 24000; one before the start is moved to sample
    // 0.
    std::vector<ScheduledMidi> scheduled;
    scheduled.reserve(events.size());
    // Only what falls inside the render is placed: a time far beyond would overflow a sample count.
    for (const auto& [seconds, message] : events)
        if (seconds <= untilSeconds)
            scheduled.push_back({ (juce::int64) std::llround(std::max(0.0, seconds) * sampleRate), message });

    // A stable sort keeps messages of one sample in their given order, apart from the note-offs
    // moved ahead.
    std::stable_sort(scheduled.begin(), scheduled.end(),
                     [](const ScheduledMidi& a, const ScheduledMidi& b)
                     {
                         if (a.sample != b.sample)
                             return a.sample < b.sample;
                         // The true also counts a note-on of velocity 0 as a note-off, as MIDI
                         // files often write it.
                         return a.message.isNoteOff(true) && !b.message.isNoteOff(true);
                     });
    return scheduled;
}

double tempoAt(const TempoMap& tempoMap, double seconds)
{
    // Bisection: the play head asks at every block, and a file can hold a tempo change at every tick.
    const auto after = std::upper_bound(tempoMap.begin(), tempoMap.end(), seconds,
                                        [](double t, const TempoChange& change) { return t < change.seconds; });
    // A change counts from its own moment: with 100 BPM at 0 s and 140 at 2 s, 1.9 s gives 100 and
    // 2 s gives 140.
    return after == tempoMap.begin() ? 120.0 : std::prev(after)->bpm;
}

double lastEventSeconds(const std::vector<std::pair<double, juce::MidiMessage>>& events)
{
    // Every event is looked at, since the list may be unsorted; the result is never below 0.
    double last = 0.0;
    for (const auto& event : events)
        last = std::max(last, event.first);
    return last;
}
} // namespace quelo::render
