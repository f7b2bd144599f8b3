// quelovst-render --all, run as a user runs it.
#include "presets/SoundPhrases.h"
#include "support/PatternDumpBuilder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using quelo::test::runRenderer;

namespace
{
// Runs the renderer as a separate process on a preset library or a pattern dump and judges it by
// its exit status, its printed text and the files it leaves. Each test starts from a fresh
// temporary folder holding the four-row library below, builds its arguments from one shared base
// list and looks into an output folder that the renderer itself has to create. Several tests run
// the renderer more than once on the same output folder, so what one run leaves there is the
// starting state of the next, and the order of steps within a test matters.
const char* const library = R"({ "format": "Quelo synth preset library", "version": 1, "presets": [
  { "name": "Bass: Low/Down", "preset": { "values": { "2": 0, "7": 60, "14": 16, "13": 40 } } },
  { "name": "  Lead: \u00dcber \u2603 Test  ", "preset": { "values": { "2": 3, "0": 2 } } },
  { "preset": { "values": { "2": 9 } } },
  { "name": "FX: A name far too long to be a file name in any folder that a musician keeps tidy",
    "preset": { "values": { "2": 12 } } } ] })";

// GoogleTest builds a new fixture object for each test, so each gets its own folder and library,
// and a test may rewrite the library without touching the others.
class RenderAll : public ::testing::Test
{
protected:
    // Leaves the output folder unmade, so that a successful run also shows that the renderer makes
    // it.
    void SetUp() override
    {
        folder.createDirectory();
        libraryFile.replaceWithText(library);
    }
    // Runs even after a failed ASSERT has ended the test body early, so the FIFOs, links and
    // renders left there go too.
    void TearDown() override { folder.deleteRecursively(); }

    // The order matters: the output folder is element 4 of the list, and a test replaces it by
    // that index.
    juce::StringArray allArgs(const juce::File& preset) const
    {
        return { "--all", "--preset", preset.getFullPathName(), "--out-dir", out.getFullPathName() };
    }

    // Must stay declared before the two paths below, which are initialised from it in declaration
    // order. The random number keeps runs at the same time apart.
    juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory)
            .getChildFile("quelovst-render-all-test-" + juce::String(juce::Random::getSystemRandom().nextInt64()));
    juce::File libraryFile = folder.getChildFile("lib.json");
    juce::File out = folder.getChildFile("out");
};

// Lists folders as well as files, so that anything unexpected left beside the renders fails the
// comparison. The sort is needed because a directory is read in no fixed order.
juce::StringArray fileNames(const juce::File& dir)
{
    juce::StringArray names;
    for (const auto& f : dir.findChildFiles(juce::File::findFilesAndDirectories, false))
        names.add(f.getFileName());
    names.sort(false);
    return names;
}
} // namespace

TEST_F(RenderAll, WritesEveryRowUnderASafeNumberedNamePlayingItsCategorysPhrase)
{
    const auto run = runRenderer(allArgs(libraryFile));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The number is the row's place counted from 1. Runs of other characters become one hyphen,
    // and the letters outside ASCII are dropped, so "Über" gives "ber". The third row has no name
    // and is called after its number; the fourth is cut to 59 characters after its number, with no
    // hyphen at the end.
    EXPECT_EQ(fileNames(out),
              juce::StringArray({ "01-bass-low-down.wav", "02-lead-ber-test.wav", "03-preset-3.wav",
                                  "04-fx-a-name-far-too-long-to-be-a-file-name-in-any-folder-that.wav" }));

    // The first row's file is what a single render of that row with the bass phrase's notes gives.
    juce::StringArray single{ "--preset", libraryFile.getFullPathName(), "--index", "0", "--bpm", "120" };
    const auto& phrase = quelo::phrases::phraseFor("Bass: Low/Down");
    // A beat lasts 0.5 seconds at the 120 bpm given above, so a note at beat 3 starts at 1.5
    // seconds. The factor and the tempo must change together.
    for (const auto& n : phrase.notes)
        single.addArray({ "--note", juce::String(n.note) + ":" + juce::String(n.startBeats * 0.5) + ":" +
                                        juce::String(n.lengthBeats * 0.5) + ":" + juce::String(n.velocity) });
    single.addArray({ "--length", "auto", "--out", folder.getChildFile("single.wav").getFullPathName() });
    ASSERT_EQ(runRenderer(single).exitCode, 0);
    juce::MemoryBlock all, one;
    out.getChildFile("01-bass-low-down.wav").loadFileAsData(all);
    folder.getChildFile("single.wav").loadFileAsData(one);
    // Sixteen beats at 120 bpm are 8 seconds: 8 * 48000 frames of 8 bytes, or 3072000 bytes. It
    // also keeps two empty blocks, from files that could not be read, from passing as equal below.
    EXPECT_GT(one.getSize(), 48000u * 8u * 8u); // 4 bars and a tail, two float channels
    EXPECT_TRUE(all == one);

    // --note replaces the phrases: every row then plays the same note, each until it has faded.
    auto withNote = allArgs(libraryFile);
    // The first run's files are still in the folder, so without --force this run would be refused.
    withNote.addArray({ "--note", "60:0:0.5", "--force" });
    ASSERT_EQ(runRenderer(withNote).exitCode, 0);
    // --index counts from 0 while file names count from 1, so index 2 is the row written as 03.
    juce::StringArray sameNote{ "--preset", libraryFile.getFullPathName(),
                                "--index",  "2",
                                "--bpm",    "120",
                                "--note",   "60:0:0.5",
                                "--length", "auto",
                                "--out",    folder.getChildFile("note.wav").getFullPathName() };
    ASSERT_EQ(runRenderer(sameNote).exitCode, 0);
    out.getChildFile("03-preset-3.wav").loadFileAsData(all);
    folder.getChildFile("note.wav").loadFileAsData(one);
    EXPECT_GE(one.getSize(), 1.0 * 48000 * 8); // the note and half a second of silence, two float channels
    EXPECT_TRUE(all == one);

    // A length given holds for every row.
    auto withLength = allArgs(libraryFile);
    withLength.addArray({ "--note", "60:0:0.5", "--length", "2.5", "--force" });
    ASSERT_EQ(runRenderer(withLength).exitCode, 0);
    const auto given = out.getChildFile("03-preset-3.wav").getSize();
    // 2.5 seconds are 960000 bytes of samples. The file is larger by its header, and the 1000
    // bytes allowed for that are only 125 frames, so a tail added to the given length would show.
    EXPECT_GT(given, 2.5 * 48000 * 8);
    EXPECT_LT(given, 2.5 * 48000 * 8 + 1000);
}

TEST_F(RenderAll, NeverOverwritesWithoutForceAndRefusesAFileAsTheFolder)
{
    ASSERT_EQ(runRenderer(allArgs(libraryFile)).exitCode, 0);
    const auto kept = out.getChildFile("02-lead-ber-test.wav");
    kept.replaceWithText("mine");
    const auto fresh = out.getChildFile("03-preset-3.wav");
    // With this file gone and the other one in the way, a renderer that skipped the obstacle and
    // went on would make it again.
    fresh.deleteFile();

    const auto refused = runRenderer(allArgs(libraryFile));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.output.contains("give --force")) << refused.output;
    EXPECT_EQ(kept.loadFileAsString(), "mine");
    EXPECT_FALSE(fresh.exists()) << "nothing is rendered when one file is in the way";

    auto forced = allArgs(libraryFile);
    forced.add("--force");
    ASSERT_EQ(runRenderer(forced).exitCode, 0);
    // The marker text is 4 bytes long, so a size above 1000 means that a render took its place.
    EXPECT_GT(kept.getSize(), 1000);
    EXPECT_TRUE(fresh.existsAsFile());

    // A FIFO in a file's place is never written into or replaced, even with --force.
    kept.deleteFile();
    // mkfifo fails when the name exists, which is why the render is deleted first.
    ASSERT_EQ(mkfifo(kept.getFullPathName().toRawUTF8(), 0600), 0);
    const auto fifo = runRenderer(forced);
    EXPECT_EQ(fifo.exitCode, 1) << fifo.output;
    struct stat info
    {
    };
    ASSERT_EQ(stat(kept.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // A link in a file's place is never followed, even with --force: the file it names stays.
    const auto victim = folder.getChildFile("victim.txt");
    victim.replaceWithText("keep me");
    kept.deleteFile();
    // The file it is called on is the target; the argument is where the link is made.
    ASSERT_TRUE(victim.createSymbolicLink(kept, true));
    const auto link = runRenderer(forced);
    EXPECT_EQ(link.exitCode, 1);
    EXPECT_TRUE(link.output.contains("is a link")) << link.output;
    EXPECT_EQ(victim.loadFileAsString(), "keep me");

    auto intoFile = allArgs(libraryFile);
    // Element 4 is the value of --out-dir, which now names an existing regular file.
    intoFile.set(4, libraryFile.getFullPathName());
    const auto notAFolder = runRenderer(intoFile);
    EXPECT_EQ(notAFolder.exitCode, 1);
    EXPECT_TRUE(notAFolder.output.contains("is not a folder")) << notAFolder.output;
}

TEST_F(RenderAll, ADumpGivesItsFivePartsAndABadRowIsNamedWhileTheOthersRender)
{
    // The pattern is left all zero, since only the number of parts and their names are tested.
    quelo::test::PatternDumpBuilder builder;
    const auto data = builder.sysex();
    const auto dump = folder.getChildFile("pattern.syx");
    dump.replaceWithData(data.data(), data.size());
    ASSERT_EQ(runRenderer(allArgs(dump)).exitCode, 0);
    EXPECT_EQ(fileNames(out), juce::StringArray({ "01-synth-1.wav", "02-synth-2.wav", "03-synth-3.wav",
                                                  "04-synth-4.wav", "05-synth-5.wav" }));

    // The dump's five files would otherwise appear in the next listing.
    out.deleteRecursively();
    libraryFile.replaceWithText(R"({ "format": "Quelo synth preset library", "presets": [
      { "name": "Keys: Good", "preset": { "values": { "2": 0 } } },
      { "name": "Keys: Empty" },
      { "name": "Keys: Also Good", "preset": { "values": { "2": 1 } } } ] })");
    const auto run = runRenderer(allArgs(libraryFile));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("row 2 (Keys: Empty): The selected Quelo preset row is empty.")) << run.output;
    EXPECT_TRUE(run.output.contains("1 of 3 sounds could not be rendered")) << run.output;
    // The third row keeps its number 03 although the second failed, so a file's number still tells
    // its row.
    EXPECT_EQ(fileNames(out), juce::StringArray({ "01-keys-good.wav", "03-keys-also-good.wav" }));

    // A name that would steer the terminal is printed harmless.
    libraryFile.replaceWithText(R"({ "format": "Quelo synth preset library", "presets": [
      { "name": "Keys: Clear\u001b[2J" } ] })");
    // The JSON escape becomes a real escape character in the name, and the row has no preset, so
    // its error message has to print that name.
    const auto steering = runRenderer(allArgs(libraryFile));
    EXPECT_EQ(steering.exitCode, 1);
    EXPECT_FALSE(steering.output.containsChar((juce::juce_wchar) 0x1b)) << steering.output;
    // The three bytes are U+FFFD in UTF-8, put in place of the escape character; the rest of the
    // sequence stays as plain text.
    EXPECT_TRUE(steering.output.contains(juce::String(juce::CharPointer_UTF8("Keys: Clear\xef\xbf\xbd[2J"))))
        << steering.output;

    // What every row shares fails once, before the folder is made.
    out.deleteRecursively();
    auto missingMidi = allArgs(libraryFile);
    missingMidi.addArray({ "--midi", folder.getChildFile("none.mid").getFullPathName() });
    const auto once = runRenderer(missingMidi);
    EXPECT_EQ(once.exitCode, 1);
    EXPECT_EQ(juce::StringArray::fromLines(once.output.trim()).size(), 1) << once.output;
    EXPECT_FALSE(out.exists());

    libraryFile.replaceWithText("{ not json");
    const auto broken = runRenderer(allArgs(libraryFile));
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_TRUE(broken.output.contains("Import failed: ")) << broken.output;
}

TEST_F(RenderAll, AnObstacleAtALaterRowsNameStopsTheRunBeforeAnythingIsWritten)
{
    auto forced = allArgs(libraryFile);
    forced.add("--force");
    ASSERT_EQ(runRenderer(forced).exitCode, 0);
    // The first row would be written first, so its marker text shows whether rendering began
    // before the last row's name was checked.
    const auto first = out.getChildFile("01-bass-low-down.wav");
    first.replaceWithText("mine");
    const auto last = out.getChildFile("04-fx-a-name-far-too-long-to-be-a-file-name-in-any-folder-that.wav");

    for (const bool fifo : { false, true })
    {
        // Removes whatever is there: the render on the first pass, the folder made by that pass on
        // the second.
        last.deleteRecursively();
        if (fifo)
            ASSERT_EQ(mkfifo(last.getFullPathName().toRawUTF8(), 0600), 0);
        else
            ASSERT_TRUE(last.createDirectory());
        const auto run = runRenderer(forced);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_TRUE(run.output.contains(fifo ? "is not a regular file" : "is a folder")) << run.output;
        EXPECT_EQ(first.loadFileAsString(), "mine") << "the first row is not rendered";
    }
    // Clears the last obstacle, so that the refusal below can only come from --index.
    last.deleteRecursively();

    auto withIndex = allArgs(libraryFile);
    withIndex.addArray({ "--index", "0" });
    const auto refused = runRenderer(withIndex);
    // Status 2 marks arguments that do not go together, apart from the 1 that the obstacles above
    // give.
    EXPECT_EQ(refused.exitCode, 2) << refused.output;
    EXPECT_TRUE(refused.output.contains("--index")) << refused.output;
}

TEST_F(RenderAll, ALinkPlantedAtARowsNameWhileTheRunGoesOnIsReplacedNotWrittenThrough)
{
    const auto victim = folder.getChildFile("victim.txt");
    victim.replaceWithText("keep me");
    const auto first = out.getChildFile("01-bass-low-down.wav");
    const auto last = out.getChildFile("04-fx-a-name-far-too-long-to-be-a-file-name-in-any-folder-that.wav");
    // Long rows, so that the link is in place well before the last row is written.
    auto args = allArgs(libraryFile);
    args.addArray({ "--note", "60:0:1", "--length", "20" });
    // Started directly because runRenderer returns only once the program has ended, and the link
    // has to be made while it runs.
    juce::ChildProcess renderer;
    juce::StringArray command{ QUELOVST_RENDER_PATH };
    command.addArray(args);
    ASSERT_TRUE(renderer.start(command));
    // The first row's file shows that the check of all names is over; a link made earlier would be
    // refused by that check instead. The loop also ends if the renderer stops without writing it.
    while (!first.existsAsFile() && renderer.isRunning())
        juce::Thread::sleep(5);
    ASSERT_FALSE(last.exists()) << "the run ended too soon for this test";
    ASSERT_TRUE(victim.createSymbolicLink(last, true));
    ASSERT_TRUE(renderer.waitForProcessToFinish(120000));
    EXPECT_EQ(renderer.getExitCode(), 0u) << renderer.readAllProcessOutput();
    EXPECT_EQ(victim.loadFileAsString(), "keep me");
    struct stat info
    {
    };
    // lstat looks at the name itself. stat would follow a link to the victim, a regular file too,
    // and the next check would pass wrongly.
    ASSERT_EQ(lstat(last.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // 20 seconds are 7680000 bytes of samples, so the last row was written in full at its own
    // name.
    EXPECT_GT(info.st_size, 20 * 48000 * 8);
}
