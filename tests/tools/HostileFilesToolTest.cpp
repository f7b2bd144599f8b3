// The command-line tools against files and numbers a hostile user gives them: nothing is replaced that
// is not a regular file, nothing waits for a writer, nothing grows beyond the input's real size.
#include "support/FifoFixture.h"
#include "support/PcmFixtures.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace quelo::test;

extern char** environ;

namespace
{
// Shared ending of the messages for refused inputs. Refused output targets have a wording of their
// own, spelled out in the first test.
const juce::String notRegular = "it is not a regular file (a device, pipe or socket).";

// Uses lstat, so a link to a FIFO does not count as one, and nothing is opened, which could block.
// A missing file gives false.
bool isFifo(const juce::File& file)
{
    struct stat info = {};
    return ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO(info.st_mode);
}

/** One note-on at tick 0 and its note-off 2^28 - 1 ticks later, at 16.7 s a tick: 4.5e9 s. */
void writeFarMidi(const juce::File& file)
{
    // Format 0, one track, one tick per quarter note. The tempo 0xffffff is 16777215 microseconds
    // a quarter, and the delta ff ff ff 7f is 268435455 ticks, which together give about
    // 4503599342.16 s. The track's 18 bytes are the tempo event (7), the note-on (4) and the
    // note-off with its long delta (7).
    const juce::uint8 bytes[] = { 'M',  'T', 'h',  'd', 0,   0,    0,    6,    0,    0,    0,    1, 0,    1,
                                  'M',  'T', 'r',  'k', 0,   0,    0,    18,   0,    0xff, 0x51, 3, 0xff, 0xff,
                                  0xff, 0,   0x90, 60,  100, 0xff, 0xff, 0xff, 0x7f, 0x80, 60,   0 };
    file.replaceWithData(bytes, sizeof(bytes));
}

// Gives the WAV's length in sample frames, or -1 when JUCE finds no readable WAV in it, which
// equals no length a test expects.
int framesIn(const juce::File& wavFile)
{
    juce::WavAudioFormat wav;
    // The reader takes over the released stream. The true flag makes JUCE delete the stream as
    // well when no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(wavFile.createInputStream().release(), true));
    return reader != nullptr ? (int) reader->lengthInSamples : -1;
}
} // namespace

// Tries each kind of output the tools write (audio, state, picture) on a FIFO and on a folder,
// then writes through symbolic links, where the file behind the link must change and the link
// itself must not.
TEST(HostileFiles, TargetsThatAreNoRegularFilesAreNeverReplaced)
{
    TempFolder dir;
    Fifo fifo(dir / "pipe.out");
    (dir / "folder.out").createDirectory();
    (dir / "target.wav").replaceWithText("old");
    // JUCE makes the link at the path in the argument, pointing to the file the method is called
    // on. Without the link the later checks would test a missing or plain file, hence ASSERT.
    ASSERT_TRUE((dir / "target.wav").createSymbolicLink(dir / "link.wav", true));
    (dir / "target.png").replaceWithText("old");
    ASSERT_TRUE((dir / "target.png").createSymbolicLink(dir / "link.png", true));
    const auto path = [&dir](const char* name) { return (dir / name).getFullPathName(); };

    for (const char* target : { "pipe.out", "folder.out" })
    {
        const juce::String reason = juce::String(target) == "pipe.out"
                                        ? "' is not a regular file (a device, pipe or socket); it is left as it is"
                                        : "' is a folder; give the name of a file to write";
        // The list is built before the loop body starts, so all three tools have run on the target
        // by the time the first result is checked.
        for (const auto& run :
             { runRenderer({ "--note", "60:0:0.1", "--out", path(target) }),
               runRenderer({ "--save-state", path(target) }), runSnapshot({ "--out", path(target) }) })
        {
            EXPECT_EQ(run.exitCode, 1) << run.output;
            // Only the end is compared, because the text before the colon is the name of whichever
            // tool ran.
            EXPECT_TRUE(run.output.endsWith(": '" + path(target) + reason + "\n")) << run.output;
        }
    }
    // A tool that writes a temporary file and renames it over the target would have turned the
    // FIFO into a regular file.
    EXPECT_TRUE(isFifo(fifo.file));
    EXPECT_TRUE((dir / "folder.out").isDirectory());
    EXPECT_FALSE(fifo.someoneBlocked());

    // A link's target is written; the link stays.
    EXPECT_EQ(runRenderer({ "--note", "60:0:0.1", "--out", path("link.wav") }).exitCode, 0);
    EXPECT_EQ(runSnapshot({ "--out", path("link.png") }).exitCode, 0);
    EXPECT_TRUE((dir / "link.wav").isSymbolicLink());
    EXPECT_TRUE((dir / "link.png").isSymbolicLink());
    // 0.1 s of note plus the 2 s added after the last event is 2.1 s, at 48000 Hz 100800 frames.
    // Multiplying before dividing keeps the integer sum exact.
    EXPECT_EQ(framesIn(dir / "target.wav"), 48000 * 21 / 10);
    // The old content was three bytes, so a size above 1000 shows that a picture was written
    // through the link.
    EXPECT_GT((dir / "target.png").getSize(), 1000);
    // The six are the pipe, the folder, two targets and two links.
    EXPECT_EQ(dir.folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 6) << "no temporary file left";
}

// Each way of naming an input file is given something that is not a regular file. The tool must
// fail with the exact reason and must not start on its output.
TEST(HostileFiles, InputsThatAreNoRegularFilesAreRefusedAtOnce)
{
    TempFolder dir;
    Fifo fifo(dir / "pipe");
    const auto pipe = fifo.file.getFullPathName();
    const auto folder = dir.folder.getFullPathName();
    struct Case
    {
        juce::StringArray args;
        juce::String message;
    };
    // The import messages leave out the path, while those for banks, MIDI and state files name it.
    // /dev/zero and /dev/urandom have no end, so a tool that read them whole would never return.
    const Case cases[] = {
        { { "--preset", pipe }, "Import failed: " + notRegular },
        { { "--preset", folder }, "Import failed: it is a folder, not a file." },
        { { "--pcm-bank", pipe }, "PCM bank manifest cannot be read: " + pipe + ": " + notRegular },
        { { "--midi", pipe }, "cannot read MIDI file '" + pipe + "': " + notRegular },
        { { "--midi", folder }, "cannot read MIDI file '" + folder + "': it is a folder, not a file." },
        { { "--state", pipe }, "cannot read state file '" + pipe + "': " + notRegular },
        { { "--state", "/dev/zero" }, "cannot read state file '/dev/zero': " + notRegular },
        { { "--state", "/dev/urandom" }, "cannot read state file '/dev/urandom': " + notRegular },
    };
    for (const auto& c : cases)
    {
        auto args = c.args;
        // A valid output is asked for each time, so a missing x.wav shows that the input's refusal
        // stopped the render.
        args.addArray({ "--out", (dir / "x.wav").getFullPathName() });
        const auto run = runRenderer(args);
        EXPECT_EQ(run.exitCode, 1) << args.joinIntoString(" ");
        // Compares everything printed, stderr included, so an extra warning or a second error line
        // would fail here too.
        EXPECT_EQ(run.output, "quelovst-render: " + c.message + "\n");
        EXPECT_FALSE((dir / "x.wav").exists());
    }
    const auto snapshot = runSnapshot({ "--preset", pipe, "--out", (dir / "x.png").getFullPathName() });
    EXPECT_EQ(snapshot.output, "quelovst-snapshot: Import failed: " + notRegular + "\n");
    EXPECT_FALSE(fifo.someoneBlocked());
}

// The limit is 86400 s. These refusals exit with 2, unlike the unreadable inputs above, which exit
// with 1. The test also covers the limit on events in a single block.
TEST(HostileFiles, RendersLongerThanADayAreRefusedBeforeAnythingIsWritten)
{
    TempFolder dir;
    writeFarMidi(dir / "far.mid");
    const auto out = (dir / "x.wav").getFullPathName();
    const auto state = (dir / "x.state").getFullPathName();
    struct Case
    {
        juce::StringArray args;
        juce::String message;
    };
    // The first two notes break the range of a single number. In the third each number is allowed,
    // but 86000 + 1000 + 2 = 87002 s is too long. The MIDI file's 4503599342.16 s plus 2 is
    // reported rounded up, as 4503599345.
    const Case cases[] = {
        { { "--note", "60:0:100000" },
          "bad --note '60:0:100000': length must be a number of seconds above 0 and up to 86400" },
        { { "--note", "60:1e308:1" }, "bad --note '60:1e308:1': start must be a number of seconds from 0 to 86400" },
        { { "--note", "60:86000:1000" },
          "the render would last 87002 s (the last event plus 2 s), more than the "
          "longest, 86400 s; give --length SECONDS" },
        { { "--midi", (dir / "far.mid").getFullPathName() },
          "the render would last 4503599345 s (the last event plus 2 s), more than the longest, 86400 s; give "
          "--length SECONDS" },
    };
    for (const auto& c : cases)
    {
        auto args = c.args;
        // Both outputs are requested, so the file count below proves that neither the audio nor
        // the state was written before the refusal.
        args.addArray({ "--out", out, "--save-state", state });
        const auto run = runRenderer(args);
        EXPECT_EQ(run.exitCode, 2) << args.joinIntoString(" ");
        EXPECT_EQ(run.output, "quelovst-render: " + c.message + "\n");
        EXPECT_EQ(dir.folder.getNumberOfChildFiles(juce::File::findFiles), 1) << "only far.mid";
    }

    // More events in one block than JUCE's MIDI buffer takes in reasonable time.
    for (const int count : { 4097, 4096 })
    {
        juce::MemoryOutputStream track;
        // Each event is four bytes: delta 0, note-on, a key from 0 to 127 and velocity 100. With
        // every delta 0, all of them fall at 0 s and so into the first block.
        for (int i = 0; i < count; ++i)
            for (const int byte : { 0, 0x90, i % 128, 100 })
                track.writeByte((char) byte);
        juce::MemoryOutputStream midi;
        // The length 18 must be given because the text contains zero bytes: 14 bytes of header and
        // the 4 of MTrk. The hex escape ends after 60, as M is no hex digit.
        midi.write("MThd\0\0\0\6\0\0\0\1\0\x60MTrk", 18);
        // MIDI chunk lengths are big-endian; for 4097 events this is 16388 bytes.
        midi.writeIntBigEndian((int) track.getDataSize());
        midi << track.getMemoryBlock();
        (dir / "dense.mid").replaceWithData(midi.getData(), midi.getDataSize());
        const auto dense =
            runRenderer({ "--midi", (dir / "dense.mid").getFullPathName(), "--length", "0.1", "--out", out });
        EXPECT_EQ(dense.exitCode, count > 4096 ? 1 : 0) << dense.output;
        if (count > 4096)
        {
            EXPECT_EQ(dense.output, "quelovst-render: the MIDI input puts 4097 events into the block of 512 samples at "
                                    "0 s; at most 4096 fit in a block\n");
        }
    }
    (dir / "dense.mid").deleteFile();
    (dir / "x.wav").deleteFile();

    // With a length, the far note-off is simply beyond the end.
    const auto run = runRenderer({ "--midi", (dir / "far.mid").getFullPathName(), "--length", "1", "--out", out });
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // --length sets the whole duration: one second is 48000 frames, with no 2 s added after it.
    EXPECT_EQ(framesIn(dir / "x.wav"), 48000);
}

// Saves a state that refers to a PCM bank, then damages a copy of the state, removes the bank, and
// at last offers another bank in its place.
TEST(HostileFiles, StatesThatRestoreNothingOrLoseTheirBankAreErrors)
{
    TempFolder dir;
    writeTwoSlotBank(dir);
    const auto state = (dir / "s.state").getFullPathName();
    ASSERT_EQ(runRenderer({ "--pcm-bank", dir.folder.getFullPathName(), "--save-state", state }).exitCode, 0);

    // A length field JUCE reads as negative.
    juce::MemoryBlock bytes;
    (dir / "s.state").loadFileAsData(bytes);
    // Bytes 4 to 7 hold a little-endian 32-bit length, so 0x80 in byte 7 sets its sign bit.
    static_cast<juce::uint8*>(bytes.getData())[7] = 0x80;
    (dir / "big.state").replaceWithData(bytes.getData(), bytes.getSize());
    auto run = runRenderer({ "--state", (dir / "big.state").getFullPathName(), "--dump-params" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output,
              "quelovst-render: '" + (dir / "big.state").getFullPathName() + "' is not a Quelovst state file\n");

    // A bank that has gone: the sound would not be the state's.
    (dir / "pcm_bank.json").deleteFile();
    // The state file itself is intact here. It names the bank by its place on disk, so deleting
    // the manifest is enough to make loading fail.
    run = runRenderer({ "--state", state, "--dump-params" });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output,
              "quelovst-render: the PCM bank of state file '" + state +
                  "' did not load: PCM bank manifest not found: " + (dir / "pcm_bank.json").getFullPathName() + "\n");

    // A bank given after the state takes its place: said, and no failure.
    TempFolder other;
    writeTwoSlotBank(other);
    run = runRenderer({ "--state", state, "--pcm-bank", other.folder.getFullPathName(), "--dump-params" });
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Only the start is compared, since the parameter dump follows. As a notice it lacks the
    // tool's name, which the errors above begin with.
    EXPECT_TRUE(run.output.startsWith("the PCM bank of state file '" + state +
                                      "' did not load: PCM bank manifest "
                                      "not found: " +
                                      (dir / "pcm_bank.json").getFullPathName() + "; --pcm-bank takes its place\n"))
        << run.output;
}

// Both tools must print the same text after their own names, so a change to the wording in one has
// to be made in the other.
TEST(HostileFiles, BothToolsRefuseALibraryRowThatIsNotThereAlike)
{
    TempFolder dir;
    const auto library = juce::String(QUELOVST_EXAMPLES) + "/presets/quelo-library.json";
    // One row below the range, the first row past the end, and a value far beyond it that still
    // fits an int.
    for (const char* index : { "-1", "3", "1e9" })
    {
        // The index goes through a double because the message shows the number and not the text
        // given: 1e9 appears as 1000000000.
        const juce::String message = ": Library row " + juce::String((int) juce::String(index).getDoubleValue()) +
                                     " does not exist: the library has rows 0 to 2.\n";
        const auto render =
            runRenderer({ "--preset", library, "--index", index, "--out", (dir / "x.wav").getFullPathName() });
        const auto snapshot =
            runSnapshot({ "--preset", library, "--index", index, "--out", (dir / "x.png").getFullPathName() });
        EXPECT_EQ(render.exitCode, 1);
        EXPECT_EQ(snapshot.exitCode, 1);
        EXPECT_EQ(render.output, "quelovst-render" + message);
        EXPECT_EQ(snapshot.output, "quelovst-snapshot" + message);
    }
    // These are not whole numbers, so they fail as arguments, with the given text quoted back, and
    // not as rows that do not exist.
    for (const char* index : { "x", "1.5" })
    {
        const juce::String message = ": bad --index '" + juce::String(index) +
                                     "': give a whole number (a library row from 0, or 0..4 for Synth 1..5)\n";
        EXPECT_EQ(runRenderer({ "--preset", library, "--index", index, "--dump-params" }).output,
                  "quelovst-render" + message);
        EXPECT_EQ(runSnapshot({ "--preset", library, "--index", index, "--out", "x.png" }).output,
                  "quelovst-snapshot" + message);
    }
    EXPECT_EQ(dir.folder.getNumberOfChildFiles(juce::File::findFiles), 0);
}

// Starts a long render as a child process, signals it while its temporary file is growing, and
// checks its exit status and that the folder is empty afterwards.
TEST(HostileFiles, AnInterruptedRenderLeavesNoTemporaryFile)
{
    // SIGHUP ignored by the caller, as nohup does, stays ignored; SIGTERM then ends the render.
    for (const auto& [signal, status] :
         { std::pair{ SIGTERM, 143 }, std::pair{ SIGINT, 130 }, std::pair{ SIGHUP, 143 } })
    {
        TempFolder dir;
        const auto out = (dir / "long.wav").getFullPathName();
        // 3000 s of audio keeps the render busy long enough for the signal to arrive in the middle
        // of it.
        std::vector<std::string> args{ QUELOVST_RENDER_PATH, "--note", "60:0:3000", "--length", "3000", "--out",
                                       out.toStdString() };
        // The pointers lead into the strings of args, so args must neither change nor go away
        // before the spawn. The list must end with a null pointer.
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // An ignored signal stays ignored across exec. Setting the default in the other rows keeps
        // them independent of how the test program was started, for instance under nohup. The old
        // setting is put back after the spawn.
        const auto before = ::signal(SIGHUP, signal == SIGHUP ? SIG_IGN : SIG_DFL); // the child inherits it
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        ::signal(SIGHUP, before);

        // Until the temporary file has grown past its header.
        for (int wait = 0; wait < 3000; ++wait)
        {
            // Polls every 10 ms for at most 30 s.
            const auto files = dir.folder.findChildFiles(juce::File::findFiles, false);
            if (!files.isEmpty() && files[0].getSize() > 100000)
                break;
            juce::Thread::sleep(10);
        }
        // Without a file here the final check for an empty folder would prove nothing.
        ASSERT_EQ(dir.folder.getNumberOfChildFiles(juce::File::findFiles), 1);
        ::kill(pid, signal);
        if (signal == SIGHUP)
        {
            // Leaves a child that wrongly reacts to SIGHUP the time to end by itself, which would
            // give a status other than 143.
            juce::Thread::sleep(200);
            ::kill(pid, SIGTERM);
        }
        int waitStatus = 0;
        ASSERT_EQ(::waitpid(pid, &waitStatus, 0), pid);
        // The child must end through an exit of its own. One killed outright by the signal would
        // have had no chance to delete its file, and would not count as exited.
        EXPECT_TRUE(WIFEXITED(waitStatus));
        EXPECT_EQ(WEXITSTATUS(waitStatus), status);
        EXPECT_EQ(dir.folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0) << "signal " << signal;
    }
}

// The control characters are written as JSON escapes, so the files hold plain ASCII and the
// characters first come into being when a tool parses the name.
TEST(HostileFiles, NamesFromFilesReachTheTerminalWithoutControlsReorderingOrLineBreaks)
{
    TempFolder dir;
    // Escape sequences (clear the screen, set the window title), a bell, a right-to-left override
    // and a line separator, in a preset's name and in a bank's.
    const juce::String hostile = "Bass\\u001b[2J\\u001b]0;owned\\u0007 \\u202egnp.exe\\u2028second line";
    (dir / "preset.json")
        .replaceWithText(R"({ "format": "Quelo synth preset library", "version": 1, "presets": [ { "name": ")" +
                         hostile + R"(", "preset": { "values": { "2": 3 } } } ] })");
    // Lays down a complete bank first, so that only its manifest has to be replaced by one with
    // the hostile name.
    writeTwoSlotBank(dir);
    (dir / "pcm_bank.json").replaceWithText(R"({"name":")" + hostile + R"(","slots":[{"index":1,"file":"b.wav"}]})");

    // Refuses the control characters below 0x20, DEL and 0x80 to 0x9f, the direction controls
    // U+202A to U+202E, and the line and paragraph separators. Newline is let through because the
    // tools' output has lines of its own.
    const auto isHarmless = [](const juce::String& output)
    {
        for (auto c : output.trimEnd())
            if ((c < 0x20 && c != '\n') || (c >= 0x7f && c < 0xa0) || (c >= 0x202a && c <= 0x202e) || c == 0x2028 ||
                c == 0x2029)
                return false;
        return true;
    };
    struct Case
    {
        const char* name;
        ToolRun run;
    };
    const Case cases[] = {
        { "--preset", runRenderer({ "--preset", (dir / "preset.json").getFullPathName(), "--dump-params" }) },
        { "--pcm-bank", runRenderer({ "--pcm-bank", dir.folder.getFullPathName(), "--dump-params" }) },
        { "quelovst-snapshot --preset", runSnapshot({ "--preset", (dir / "preset.json").getFullPathName(), "--out",
                                                      (dir / "shot.png").getFullPathName() }) },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.run.exitCode, 0) << c.name << ": " << c.run.output;
        // The readable part of the name must still be there; otherwise a tool that printed no name
        // at all would pass the next check.
        EXPECT_TRUE(c.run.output.contains("Bass")) << c.name << ": " << c.run.output;
        EXPECT_TRUE(isHarmless(c.run.output)) << c.name << ": " << c.run.output.quoted();
    }
}

TEST(HostileFiles, ANameOrVersionThatIsNoTextCountsAsMissingAndALongVersionIsShortened)
{
    TempFolder dir;
    // 1048576 digits, given as a JSON string where a version is normally a small number.
    const auto longVersion = juce::String::repeatedString("9", 1 << 20);
    (dir / "library.json")
        .replaceWithText(R"({ "format": "Quelo synth preset library", "version": ")" + longVersion +
                         R"(", "presets": [ { "name": { "a": 1 }, "preset": { "values": { "2": 3 } } },
                                             { "name": [ 1, 2 ], "preset": { "values": { "2": 4 } } } ] })");
    const auto first = runRenderer({ "--preset", (dir / "library.json").getFullPathName(), "--dump-params" });
    EXPECT_EQ(first.exitCode, 0) << first.output;
    // The first row's name is an object, so the tool falls back on the row's number, counted from
    // 1.
    EXPECT_TRUE(first.output.contains("Preset 1")) << first.output;
    // JUCE turns an object into text as "Object" and its memory address, which would differ from
    // run to run.
    EXPECT_FALSE(first.output.contains("Object")) << first.output;
    EXPECT_LT(first.output.length(), 2000) << "the version is shortened";

    // --all names the rows' files the same way on every run.
    const auto all = runRenderer({ "--all", "--preset", (dir / "library.json").getFullPathName(), "--out-dir",
                                   (dir / "out").getFullPathName(), "--note", "60:0:0.1", "--length", "0.2" });
    ASSERT_EQ(all.exitCode, 0) << all.output;
    // File names are made of the two-digit row number and the name in lower case with hyphens, so
    // "Preset 1" becomes 01-preset-1.wav.
    EXPECT_TRUE((dir / "out/01-preset-1.wav").existsAsFile());
    EXPECT_TRUE((dir / "out/02-preset-2.wav").existsAsFile());
}
