/*
 * Tests how input files are opened, read and named in messages. Only regular files, reached
 * directly or through a link, may be read, up to 16 MB, and refusals come back as text instead of
 * blocking or throwing. readWholeFile fills a memory block, while RegularFileStream serves
 * decoders that read in pieces.
 */
#include "common/InputFiles.h"
#include "common/InputLimits.h"
#include "support/FifoFixture.h"
#include "support/PcmFixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace quelo::test;

TEST(InputFiles, OnlyRegularFilesAreReadAndNothingWaitsForAWriter)
{
    TempFolder dir;
    (dir / "sound.json").replaceWithText("{}");
    Fifo fifo(dir / "pipe.json");
    ASSERT_TRUE(fifo.wasCreated());
    // /dev/zero never ends, so reading it to the end would not return.
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(dir / "zero.json", true));
    ASSERT_TRUE((dir / "sound.json").createSymbolicLink(dir / "link.json", true));
    (dir / "folder.json").createDirectory();

    struct Case
    {
        juce::File file;
        const char* error; // nullptr: read
    };
    // A link is judged by its target: link.json is read and zero.json refused.
    const Case cases[] = {
        { dir / "sound.json", nullptr },
        { dir / "link.json", nullptr },
        { fifo.file, "it is not a regular file (a device, pipe or socket)." },
        { dir / "zero.json", "it is not a regular file (a device, pipe or socket)." },
        { dir / "folder.json", "it is a folder, not a file." },
        { dir / "absent.json", "the file does not exist." },
    };
    for (const auto& c : cases)
    {
        juce::MemoryBlock data;
        const auto read = quelo::input::readWholeFile(c.file, data);
        EXPECT_EQ(read.getErrorMessage(), c.error != nullptr ? c.error : "") << c.file.getFileName();
        // A refused file leaves the block empty.
        EXPECT_EQ(data.toString(), c.error != nullptr ? "" : "{}") << c.file.getFileName();

        juce::String whyNot;
        // The stream must reach the same verdict as readWholeFile for each path.
        EXPECT_EQ(quelo::input::RegularFileStream::open(c.file, whyNot) == nullptr, c.error != nullptr);
    }
    EXPECT_FALSE(fifo.someoneBlocked());
}

TEST(InputFiles, AFileOfMoreThan16MBIsRefusedAndOneOfExactly16MBIsRead)
{
    TempFolder dir;
    juce::MemoryBlock bytes((size_t) quelo::input::maxFileBytes, true);
    (dir / "exact.bin").replaceWithData(bytes.getData(), bytes.getSize());
    // One byte more than the limit, to test both sides of it.
    bytes.setSize(bytes.getSize() + 1, true);
    (dir / "over.bin").replaceWithData(bytes.getData(), bytes.getSize());

    juce::MemoryBlock data;
    EXPECT_TRUE(quelo::input::readWholeFile(dir / "exact.bin", data).wasOk());
    EXPECT_EQ((juce::int64) data.getSize(), quelo::input::maxFileBytes);
    EXPECT_EQ(quelo::input::readWholeFile(dir / "over.bin", data).getErrorMessage(), "the file is larger than 16 MB.");
}

TEST(InputFiles, NamesAreShownAtMost64CharactersWithAnEllipsis)
{
    const juce::String ellipsis(juce::CharPointer_UTF8("\xe2\x80\xa6"));
    const auto long64 = juce::String::repeatedString("a", 64);
    const auto umlauts = juce::String::repeatedString(juce::CharPointer_UTF8("\xc3\xbc"), 100);
    EXPECT_EQ(quelo::input::shownName("Glass Pad"), "Glass Pad");
    EXPECT_EQ(quelo::input::shownName(long64), long64);
    // 65 characters become 63 plus the ellipsis, so the result is 64 long again.
    EXPECT_EQ(quelo::input::shownName(long64 + "b"), juce::String::repeatedString("a", 63) + ellipsis);
    // Each of these characters takes two bytes in UTF-8, so cutting by bytes would give a shorter
    // name.
    EXPECT_EQ(quelo::input::shownName(umlauts).length(), 64) << "characters, not bytes";
    EXPECT_TRUE(quelo::input::shownName(umlauts).endsWith(ellipsis));
}

TEST(InputFiles, AFileCutShortWhileOpenIsExhaustedAtItsNewEnd)
{
    // A decoder that asks whether the stream is exhausted must not wait for the bytes it was promised.
    TempFolder dir;
    juce::MemoryBlock bytes(1000, true);
    (dir / "cut.wav").replaceWithData(bytes.getData(), bytes.getSize());
    juce::String whyNot;
    const auto stream = quelo::input::RegularFileStream::open(dir / "cut.wav", whyNot);
    ASSERT_NE(stream, nullptr);
    // Shortens the file after the stream was opened, when it still had 1000 bytes.
    ASSERT_EQ(::truncate((dir / "cut.wav").getFullPathName().toRawUTF8(), 100), 0);
    char buffer[300];
    // 300 bytes are asked for and the 100 that remain are returned.
    EXPECT_EQ(stream->read(buffer, 300), 100);
    EXPECT_TRUE(stream->isExhausted());
    EXPECT_EQ(stream->read(buffer, 300), 0);
    EXPECT_TRUE(stream->isExhausted());
    EXPECT_TRUE(stream->setPosition(50));
    // Being exhausted is not permanent: after the seek, bytes 50 to 99 can be read again.
    EXPECT_FALSE(stream->isExhausted());
}
