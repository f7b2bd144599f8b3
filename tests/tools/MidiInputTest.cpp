#include "MidiInput.h"

#include <gtest/gtest.h>

using namespace quelo::render;

namespace
{
juce::File writeMidiFile(const juce::String& name, int format)
{
    // 96 ticks per quarter; 120 BPM for the first beat, then 60 BPM.
    juce::MidiMessageSequence tempo, notes;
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
        tempo.updateMatchedPairs();
        file.addTrack(tempo);
    }
    else
    {
        file.addTrack(tempo);
        file.addTrack(notes);
    }
    auto target = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(name);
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
        ASSERT_EQ(scheduled.size(), 4u) << "format " << format;
        EXPECT_EQ(scheduled[0].sample, 0);
        EXPECT_EQ(scheduled[1].sample, 24000);         // one beat at 120 BPM
        EXPECT_EQ(scheduled[2].sample, 24000 + 48000); // then a beat at 60 BPM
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
