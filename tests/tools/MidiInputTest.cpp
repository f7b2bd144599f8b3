/*
 * Checks how MIDI files become events timed in seconds and how those are then placed on sample
 * numbers. Most tests write a file to the temporary folder, fill a vector with readMidiFileEvents
 * and pass it to scheduleEvents with a sample rate. Well-formed files come from JUCE's writer;
 * broken or extreme ones are put together byte by byte. File names are fixed, so two runs at the
 * same time would share files, and tests delete what they wrote.
 */
#include "MidiInput.h"

#include <gtest/gtest.h>

using namespace quelo::render;

namespace
{
// Writes the same events in either layout: format 0 merges tempo and notes into one track, while
// format 1 keeps the tempo in a track of its own, from where it must still govern the notes.
juce::File writeMidiFile(const juce::String& name, int format)
{
    // 96 ticks per quarter; 120 BPM for the first beat, then 60 BPM.
    juce::MidiMessageSequence tempo, notes;
    // Tempo is in microseconds per quarter note. Ticks 0, 96, 192 and 288 therefore fall at 0,
    // 0.5, 1.5 and 2.5 s.
    tempo.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0);
    tempo.addEvent(juce::MidiMessage::tempoMetaEvent(1000000), 96);
    notes.addEvent(juce::MidiMessage::noteOn(2, 60, (juce::uint8) 100), 0);
    notes.addEvent(juce::MidiMessage::noteOff(2, 60), 96);
    notes.addEvent(juce::MidiMessage::noteOn(5, 64, (juce::uint8) 100), 192);
    notes.addEvent(juce::MidiMessage::noteOff(5, 64), 288);

    juce::MidiFile file;
    file.setTicksPerQuarterNote(96);
    if (format == 0)
    {
        tempo.addSequence(notes, 0);
        // The merged notes are copies, so each note-on has to be linked to its note-off again.
        tempo.updateMatchedPairs();
        file.addTrack(tempo);
    }
    else
    {
        file.addTrack(tempo);
        file.addTrack(notes);
    }
    auto target = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(name);
    // A FileOutputStream appends to an existing file, so one left by an earlier run has to go
    // first.
    target.deleteFile();
    juce::FileOutputStream out(target);
    file.writeTo(out, format);
    return target;
}
} // namespace

TEST(MidiInput, TempoMapIsHonouredForFormatZeroAndOne)
{
    for (const int format : { 0, 1 })
    {
        std::vector<std::pair<double, juce::MidiMessage>> events;
        const auto file = writeMidiFile("quelovst-tempo-" + juce::String(format) + ".mid", format);
        ASSERT_TRUE(readMidiFileEvents(file, events).wasOk());
        const auto scheduled = scheduleEvents(events, 48000.0);
        // Four note events only: tempo changes steer the times but are not handed on as events.
        ASSERT_EQ(scheduled.size(), 4u) << "format " << format;
        EXPECT_EQ(scheduled[0].sample, 0);
        EXPECT_EQ(scheduled[1].sample, 24000);         // one beat at 120 BPM
        EXPECT_EQ(scheduled[2].sample, 24000 + 48000); // then a beat at 60 BPM
        // 120000 samples, or 2.5 s at 48000 Hz.
        EXPECT_EQ(scheduled[3].sample, 24000 + 96000);
        EXPECT_EQ(scheduled[2].message.getChannel(), 5);
        EXPECT_DOUBLE_EQ(lastEventSeconds(events), 2.5);
        file.deleteFile();
    }
}

TEST(MidiInput, UnreadableAndForeignFilesAreRefusedWithTheirName)
{
    std::vector<std::pair<double, juce::MidiMessage>> events;
    const auto missing = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("quelovst-missing.mid");
    auto result = readMidiFileEvents(missing, events);
    EXPECT_TRUE(result.failed());
    EXPECT_TRUE(result.getErrorMessage().contains("quelovst-missing.mid"));

    const auto text = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("quelovst-not-midi.mid");
    text.replaceWithText("hello, this is not MIDI");
    result = readMidiFileEvents(text, events);
    EXPECT_TRUE(result.failed());
    EXPECT_TRUE(result.getErrorMessage().contains("not a standard MIDI file")) << result.getErrorMessage();
    text.deleteFile();
}

// Both notes use key 60 and meet at 0.5 s, sample 500. If the second note-on came before the first
// note-off, that note-off would silence the new note.
TEST(MidiInput, NoteOffsGoFirstWhereANoteEndsAsTheNextBegins)
{
    const auto events = noteEvents({ { 60, 0.0, 0.5, 100 }, { 60, 0.5, 0.5, 80 } });
    const auto scheduled = scheduleEvents(events, 1000.0);
    ASSERT_EQ(scheduled.size(), 4u);
    EXPECT_TRUE(scheduled[1].message.isNoteOff());
    EXPECT_TRUE(scheduled[2].message.isNoteOn());
    EXPECT_EQ(scheduled[2].message.getVelocity(), 80);
    EXPECT_EQ(scheduled[3].sample, 1000);
}

namespace
{
/** A MIDI file written byte by byte: a header and the given track chunks. */
juce::File writeRawMidi(const juce::String& name, int format, int declaredTracks, int division,
                        const std::vector<std::vector<juce::uint8>>& tracks)
{
    // The declared track count is separate from the chunks written, so that a header can claim
    // tracks the file does not hold.
    juce::MemoryOutputStream out;
    out.write("MThd", 4);
    out.writeIntBigEndian(6);
    out.writeShortBigEndian((short) format);
    out.writeShortBigEndian((short) declaredTracks);
    out.writeShortBigEndian((short) division);
    for (const auto& track : tracks)
    {
        out.write("MTrk", 4);
        out.writeIntBigEndian((int) track.size());
        out.write(track.data(), track.size());
    }
    auto file = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(name);
    file.replaceWithData(out.getData(), out.getDataSize());
    return file;
}

/** Tempo changes on every tick, alternating 120 and 90 BPM, and a note every 7 ticks, in one track. */
std::vector<juce::uint8> manyTempos(int count)
{
    std::vector<juce::uint8> track;
    for (int i = 0; i < count; ++i)
    {
        // 500000 microseconds a quarter is 120 BPM, 666667 is 90. The casts below split the number
        // into three bytes, highest first.
        const juce::uint32 tempo = i % 2 == 0 ? 500000 : 666667;
        track.insert(track.end(),
                     { 1, 0xff, 0x51, 3, (juce::uint8)(tempo >> 16), (juce::uint8)(tempo >> 8), (juce::uint8) tempo });
        // Delta 0 puts the note on the same tick as the tempo change just written.
        if (i % 7 == 0)
            track.insert(track.end(), { 0, 0x90, (juce::uint8)(i % 128), 100 });
    }
    return track;
}
} // namespace

TEST(MidiInput, TimesAreJucesToTheLastBitThroughThousandsOfTempoChanges)
{
    const auto file = writeRawMidi("quelovst-tempos.mid", 0, 1, 480, { manyTempos(3000) });
    std::vector<std::pair<double, juce::MidiMessage>> events;
    TempoMap tempoMap;
    ASSERT_TRUE(readMidiFileEvents(file, events, &tempoMap).wasOk());

    // The reference: JUCE's own reader and conversion, fine at this size.
    juce::FileInputStream stream(file);
    juce::MidiFile reference;
    // False keeps JUCE from pairing notes and adding note-offs, which this track does not have.
    ASSERT_TRUE(reference.readFrom(stream, false));
    reference.convertTimestampTicksToSeconds();
    // The track holds nothing but note-ons and tempo changes, so whatever is not a note-on is a
    // tempo time.
    std::vector<double> noteTimes, tempoTimes;
    for (const auto* holder : *reference.getTrack(0))
        (holder->message.isNoteOn() ? noteTimes : tempoTimes).push_back(holder->message.getTimeStamp());

    ASSERT_EQ(events.size(), noteTimes.size());
    // Compares doubles for exact equality, so even a reordering of the arithmetic that changes
    // only the rounding fails.
    for (size_t i = 0; i < events.size(); ++i)
        ASSERT_EQ(events[i].first, noteTimes[i]) << i;
    ASSERT_EQ(tempoMap.size(), tempoTimes.size());
    for (size_t i = 0; i < tempoMap.size(); ++i)
        ASSERT_EQ(tempoMap[i].seconds, tempoTimes[i]) << i;

    // The play head's tempo at any moment, against a search of the whole map.
    for (double t = -1.0; t < tempoMap.back().seconds + 1.0; t += 0.0137)
    {
        // 120 BPM is the MIDI default and holds before the first change, which comes at tick 1. A
        // change counts from its own moment on, and the last one reached wins.
        double expected = 120.0;
        for (const auto& change : tempoMap)
            if (change.seconds <= t)
                expected = change.bpm;
        ASSERT_EQ(tempoAt(tempoMap, t), expected) << t;
    }
    file.deleteFile();
}

TEST(MidiInput, ManyNoteOnsWithoutNoteOffsAreReadAsTheyAre)
{
    // A million note-ons on one key and no note-off: JUCE's reader pairs them in quadratic time.
    std::vector<juce::uint8> track{ 0, 0x90, 60, 100 };
    // After the first event the status byte is left out, so each further note-on takes three
    // bytes: delta, key and velocity.
    for (int i = 1; i < 1000000; ++i)
        track.insert(track.end(), { 0, 60, 100 }); // running status
    const auto file = writeRawMidi("quelovst-note-ons.mid", 0, 1, 96, { track });
    std::vector<std::pair<double, juce::MidiMessage>> events;
    ASSERT_TRUE(readMidiFileEvents(file, events).wasOk());
    ASSERT_EQ(events.size(), 1000000u);
    EXPECT_TRUE(events.back().second.isNoteOn());
    EXPECT_EQ(events.back().first, 0.0);
    file.deleteFile();
}

TEST(MidiInput, BrokenAndImpossibleFilesAreRefusedWithTheRealProblem)
{
    const auto dir = juce::File::getSpecialLocation(juce::File::tempDirectory);
    struct Case
    {
        juce::File file;
        juce::String error; // after the quoted file name
    };
    const std::vector<juce::uint8> note{ 0, 0x90, 60, 100 };
    // The byte positions count from the start of the file. The header takes 14 bytes and the
    // track's heading 8, so track data begins at byte 22. A data byte with no status before it is
    // reported at 23, after its delta; a delta of five bytes, one more than MIDI allows, at 22,
    // where it starts. The division 0xe728 has its top bit set, which marks SMPTE time.
    const Case cases[] = {
        { writeRawMidi("quelovst-division0.mid", 0, 1, 0, { note }),
          "has a time division of 0 ticks per quarter note" },
        { writeRawMidi("quelovst-smpte.mid", 0, 1, 0xe728, { note }),
          "uses SMPTE time; only tempo-based MIDI files are supported" },
        { writeRawMidi("quelovst-tracks.mid", 1, 65535, 96, {}), "declares 65535 tracks but holds 0" },
        { writeRawMidi("quelovst-type2.mid", 2, 1, 96, { note }),
          "is a type 2 MIDI file; only types 0 and 1 are supported" },
        { writeRawMidi("quelovst-status.mid", 0, 1, 96, { { 0, 60, 100 } }),
          "has a broken event in track 1 at byte 23" },
        { writeRawMidi("quelovst-delta.mid", 0, 1, 96, { { 0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 100 } }),
          "has a broken event in track 1 at byte 22" },
    };
    for (const auto& c : cases)
    {
        std::vector<std::pair<double, juce::MidiMessage>> events;
        EXPECT_EQ(readMidiFileEvents(c.file, events).getErrorMessage(),
                  "'" + c.file.getFullPathName() + "' " + c.error);
        c.file.deleteFile();
    }

    std::vector<std::pair<double, juce::MidiMessage>> events;
    EXPECT_EQ(readMidiFileEvents(dir, events).getErrorMessage(),
              "cannot read MIDI file '" + dir.getFullPathName() + "': it is a folder, not a file.");
}

TEST(MidiInput, OnlyEventsInsideTheRenderArePlacedOnSamples)
{
    // 2^28 - 1 ticks at 16.7 s per quarter and one tick per quarter: 4.5e9 s, whose sample number
    // overflowed before.
    const auto file =
        writeRawMidi("quelovst-far.mid", 0, 1, 1,
                     { { 0, 0xff, 0x51, 3, 0xff, 0xff, 0xff, 0, 0x90, 60, 100, 0xff, 0xff, 0xff, 0x7f, 0x80, 60, 0 } });
    std::vector<std::pair<double, juce::MidiMessage>> events;
    ASSERT_TRUE(readMidiFileEvents(file, events).wasOk());
    // Reading keeps the far event with its true time; leaving it out is up to scheduleEvents.
    EXPECT_GT(lastEventSeconds(events), 4.0e9);
    // The third argument is the render's length in seconds. Without such a bound the note-off
    // would need sample 2.16e14, far above what 32 bits hold.
    const auto scheduled = scheduleEvents(events, 48000.0, 10.0);
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].sample, 0);
    file.deleteFile();
}
