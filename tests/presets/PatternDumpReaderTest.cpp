/*
 * Builds Current Pattern dumps as MIDI byte streams and checks how they are received and turned
 * into presets. The receiver tests pass a stream through decodeStream(), whole or in pieces, and
 * compare the decoded pattern with the one the builder packed, or the error text with the expected
 * one. The readPatternPreset() tests write the stream to a file in a temporary folder and examine
 * the resulting JSON object. Where reading must fail, they also check that the caller's value is
 * left as it was.
 */
#include "presets/PatternDumpReceiver.h"
#include "support/FifoFixture.h"
#include "support/PatternDumpBuilder.h"
#include "support/PcmFixtures.h"

#include <gtest/gtest.h>

using namespace quelo::test;

namespace
{
// Since 37 is odd, the sequence runs through all 256 byte values before it repeats, so a byte that
// is lost or shifted shows in the comparison.
PatternDumpBuilder richPattern()
{
    PatternDumpBuilder builder;
    for (size_t i = 0; i < builder.pattern.size(); ++i)
        builder.pattern[i] = (uint8_t) ((i * 37 + 11) & 0xff); // every bit pattern, high bits included
    return builder;
}

// Uses a new receiver for each call, so nothing is carried over between streams. A chunk of 0
// feeds everything at once; otherwise the last piece may be shorter.
juce::Result decodeStream(const std::vector<uint8_t>& stream, quelo::PatternDumpReceiver::Pattern& pattern,
                          size_t chunk = 0)
{
    quelo::PatternDumpReceiver receiver;
    if (chunk == 0)
        receiver.feed(stream.data(), stream.size());
    else
        for (size_t start = 0; start < stream.size(); start += chunk)
            receiver.feed(stream.data() + start, std::min(chunk, stream.size() - start));
    // Cleared first, so that a match can only come from what decode() writes.
    pattern.fill(0);
    return receiver.decode(pattern);
}

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
} // namespace

TEST(PatternDumpReceiver, UnpacksTheSevenBitFormWhateverTheSplitAndChannel)
{
    const auto builder = richPattern();
    // Pieces of one byte split the stream at every possible place, header and packed groups
    // included.
    for (const int channel : { 0, 8, 9, 15 })
        for (const size_t chunk : { (size_t) 0, (size_t) 1, (size_t) 7, (size_t) 256, (size_t) 1000 })
        {
            quelo::PatternDumpReceiver::Pattern pattern{};
            const auto stream = builder.sysex(channel);
            ASSERT_TRUE(decodeStream(stream, pattern, chunk).wasOk()) << "channel " << channel << " chunk " << chunk;
            EXPECT_EQ(pattern, builder.pattern);
        }
}

TEST(PatternDumpReceiver, SkipsRealTimeBytesForeignSysExAndMidiBeforeTheDump)
{
    const auto builder = richPattern();
    auto dump = builder.sysex();
    // The later position goes in first, so that both indices count in the original dump. The
    // second byte lands within the header.
    dump.insert(dump.begin() + 2000, 0xf8); // clock in the middle of the data
    dump.insert(dump.begin() + 3, 0xfe);
    // Notes come before the dump and a foreign message after it; neither may disturb the result.
    const auto stream = concat({ { 0x90, 60, 100, 0x80, 60, 0 },
                                 { 0xf0, 0x43, 0x10, 0x01, 0xf7 },             // another maker's SysEx
                                 { 0xf0, 0x42, 0x30, 0x69, 0x41, 0x01, 0xf7 }, // another function
                                 dump,
                                 { 0xf0, 0x7e, 0x00, 0xf7 } });
    quelo::PatternDumpReceiver::Pattern pattern{};
    ASSERT_TRUE(decodeStream(stream, pattern).wasOk());
    EXPECT_EQ(pattern, builder.pattern);
}

TEST(PatternDumpReceiver, ReportsWhatWentWrongWhenNoCompleteDumpArrives)
{
    const auto dump = richPattern().sysex();
    auto shortDump = dump;
    // Removes the last data byte and keeps the closing 0xf7, so the message ends properly but is
    // one byte short.
    shortDump.erase(shortDump.end() - 2); // 5496 stored bytes
    auto longDump = dump;
    longDump.insert(longDump.end() - 1, 0x00);
    auto interrupted = dump;
    // Unlike the real-time bytes above, a channel status byte ends the SysEx, so nothing complete
    // is left to measure as too short or too long.
    interrupted[1000] = 0x90;

    struct Case
    {
        std::vector<uint8_t> stream;
        const char* error;
    };
    // The last case shows that of several errors the most recent one is reported.
    const Case cases[] = {
        { shortDump, "Incomplete Current Pattern dump." },
        { longDump, "Current Pattern dump is too long." },
        { interrupted, "No complete ZYR Current Pattern dump received." },
        { {}, "No complete ZYR Current Pattern dump received." },
        { concat({ shortDump, longDump }), "Current Pattern dump is too long." },
    };
    for (const auto& c : cases)
    {
        quelo::PatternDumpReceiver::Pattern pattern{};
        const auto result = decodeStream(c.stream, pattern);
        EXPECT_EQ(result.getErrorMessage(), c.error);
    }
}

TEST(PatternDumpReceiver, TheFirstCompleteDumpWinsAndEarlierErrorsNoLongerMatter)
{
    auto first = richPattern();
    PatternDumpBuilder second;
    second.pattern[5] = 99;
    auto broken = first.sysex();
    // One byte short, which leaves an error behind for the next dump to clear.
    broken.erase(broken.begin() + 100);

    quelo::PatternDumpReceiver::Pattern pattern{};
    // The patterns differ at index 5, 196 against 99, so a later dump replacing the first would
    // show.
    ASSERT_TRUE(decodeStream(concat({ broken, first.sysex(), second.sysex() }), pattern).wasOk());
    EXPECT_EQ(pattern, first.pattern);
}

TEST(PatternDumpReceiver, AChannelFilterAcceptsOnlyItsChannel)
{
    const auto builder = richPattern();
    quelo::PatternDumpReceiver receiver;
    receiver.channelFilter = 3;
    const auto other = builder.sysex(4);
    // The dump on the other channel is complete and valid. It is passed over without stopping the
    // same receiver from taking the next one.
    receiver.feed(other.data(), other.size());
    EXPECT_FALSE(receiver.isComplete());
    const auto own = builder.sysex(3);
    receiver.feed(own.data(), own.size());
    EXPECT_TRUE(receiver.isComplete());
}

TEST(ReadPatternPreset, BuildsASinglePresetFromOneSynthPartAndTheEffects)
{
    TempFolder dir;
    PatternDumpBuilder builder;
    // Gives each part its own range of values: part 2 holds 140 to 159, and the highest value,
    // 199, still fits a byte.
    for (int part = 0; part < 5; ++part)
        for (int k = 0; k < 20; ++k)
            builder.synthPart(part)[k] = (uint8_t) (part * 20 + k + 100);
    builder.setEffects(0xfe, { { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } } });
    const auto data = builder.sysex();
    (dir / "dump.syx").replaceWithData(data.data(), data.size());

    juce::var preset;
    ASSERT_TRUE(quelo::readPatternPreset(dir / "dump.syx", 2, preset).wasOk());
    EXPECT_EQ(preset["format"].toString(), "Quelo synth preset");
    EXPECT_TRUE(preset["version"].isInt());
    EXPECT_EQ((int) preset["version"], 2);

    const auto& values = preset["values"].getDynamicObject()->getProperties();
    // Twenty stored bytes without offset 15, which is left out.
    ASSERT_EQ(values.size(), 19);
    EXPECT_FALSE(values.contains("15"));
    for (int k = 0; k < 20; ++k)
    {
        if (k == 15)
            continue;
        EXPECT_EQ((int) values[juce::Identifier(juce::String(k))], 140 + k) << "offset " << 810 + k;
    }
    // The keys keep ascending order. With 15 missing, the last of the 19 entries is "19".
    EXPECT_EQ(values.getName(0).toString(), "0");
    EXPECT_EQ(values.getName(18).toString(), "19");

    EXPECT_EQ((int) preset["fx"]["chain"], 2) << "only the low two bits";
    EXPECT_EQ((int) preset["fx"]["slots"][2]["edit2"], 9);
    EXPECT_EQ((int) preset["fx"]["slots"][1]["type"], 4);
}

TEST(ReadPatternPreset, RefusesBadPartsUnreadableAndOversizedFiles)
{
    TempFolder dir;
    juce::var untouched("unchanged");
    // Parts count from 0 to 4. The file does not exist either, so the message shows that the part
    // is checked first.
    for (const int part : { 5, -1 })
    {
        const auto result = quelo::readPatternPreset(dir / "missing.syx", part, untouched);
        EXPECT_EQ(result.getErrorMessage(), juce::String(juce::CharPointer_UTF8("Choose Synth 1\xe2\x80\x93"
                                                                                "5.")));
    }
    EXPECT_EQ(quelo::readPatternPreset(dir / "missing.syx", 0, untouched).getErrorMessage(),
              "Could not open MIDI dump. The file does not exist.");
    EXPECT_EQ(untouched.toString(), "unchanged");

    // A file of exactly 16 MB is read; one byte more is refused before reading.
    auto dump = richPattern().sysex();
    juce::MemoryBlock big;
    // The second argument zeroes the memory, so a valid dump is followed by zeros up to exactly
    // the limit.
    big.setSize(16777216, true);
    big.copyFrom(dump.data(), 0, dump.size());
    (dir / "big.syx").replaceWithData(big.getData(), big.getSize());
    EXPECT_TRUE(quelo::readPatternPreset(dir / "big.syx", 0, untouched).wasOk());
    // Keeps the same contents and adds one byte, so only the size can be the reason for the
    // refusal.
    big.setSize(16777217, true);
    (dir / "bigger.syx").replaceWithData(big.getData(), big.getSize());
    EXPECT_EQ(quelo::readPatternPreset(dir / "bigger.syx", 0, untouched).getErrorMessage(),
              "MIDI dump exceeds the 16 MB file limit.");
}

#ifndef _WIN32 // POSIX only (FIFOs, modes, /proc); Windows has its counterparts in WindowsFilesTest.cpp
// Opening a FIFO for reading normally blocks until a writer opens the other end. The kind of file
// therefore has to be found out before opening it, or the host would hang.
TEST(ReadPatternPreset, AFifoIsNotOpenedToWaitForAWriter)
{
    TempFolder dir;
    Fifo fifo(dir / "pipe.syx");
    juce::var untouched("unchanged");
    EXPECT_EQ(quelo::readPatternPreset(fifo.file, 0, untouched).getErrorMessage(),
              "Could not open MIDI dump. It is not a regular file (a device, pipe or socket).");
    EXPECT_EQ(untouched.toString(), "unchanged");
    EXPECT_FALSE(fifo.someoneBlocked());
}
#endif
