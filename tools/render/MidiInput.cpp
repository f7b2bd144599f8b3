#include "MidiInput.h"

#include <algorithm>
#include <cmath>

namespace quelo::render
{
juce::Result readMidiFileEvents(const juce::File& file, std::vector<std::pair<double, juce::MidiMessage>>& events,
                                TempoMap* tempoMap)
{
    const auto name = file.getFullPathName();
    if (!file.existsAsFile())
        return juce::Result::fail("cannot read MIDI file '" + name + "': no such file");

    juce::FileInputStream stream(file);
    if (!stream.openedOk())
        return juce::Result::fail("cannot read MIDI file '" + name + "': " + stream.getStatus().getErrorMessage());

    juce::MidiFile midiFile;
    int format = -1;
    if (!midiFile.readFrom(stream, true, &format))
        return juce::Result::fail("'" + name + "' is not a standard MIDI file");
    if (format != 0 && format != 1)
        return juce::Result::fail("'" + name + "' is a type " + juce::String(format) +
                                  " MIDI file; only types 0 and 1 are supported");
    if (midiFile.getTimeFormat() <= 0)
        return juce::Result::fail("'" + name + "' uses SMPTE time; only tempo-based MIDI files are supported");

    midiFile.convertTimestampTicksToSeconds();
    for (int track = 0; track < midiFile.getNumTracks(); ++track)
        for (const auto* holder : *midiFile.getTrack(track))
        {
            const auto& message = holder->message;
            if (!message.isMetaEvent())
                events.emplace_back(message.getTimeStamp(), message);
            else if (tempoMap != nullptr && message.isTempoMetaEvent() && message.getTempoSecondsPerQuarterNote() > 0.0)
                tempoMap->push_back({ message.getTimeStamp(), 60.0 / message.getTempoSecondsPerQuarterNote() });
        }
    if (tempoMap != nullptr)
        std::stable_sort(tempoMap->begin(), tempoMap->end(),
                         [](const TempoChange& a, const TempoChange& b) { return a.seconds < b.seconds; });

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
                                          double sampleRate)
{
    std::vector<ScheduledMidi> scheduled;
    scheduled.reserve(events.size());
    for (const auto& [seconds, message] : events)
        scheduled.push_back({ (juce::int64) std::llround(std::max(0.0, seconds) * sampleRate), message });

    std::stable_sort(scheduled.begin(), scheduled.end(),
                     [](const ScheduledMidi& a, const ScheduledMidi& b)
                     {
                         if (a.sample != b.sample)
                             return a.sample < b.sample;
                         return a.message.isNoteOff(true) && !b.message.isNoteOff(true);
                     });
    return scheduled;
}

double tempoAt(const TempoMap& tempoMap, double seconds)
{
    double bpm = 120.0;
    for (const auto& change : tempoMap)
    {
        if (change.seconds > seconds)
            break;
        bpm = change.bpm;
    }
    return bpm;
}

double lastEventSeconds(const std::vector<std::pair<double, juce::MidiMessage>>& events)
{
    double last = 0.0;
    for (const auto& event : events)
        last = std::max(last, event.first);
    return last;
}
} // namespace quelo::render
