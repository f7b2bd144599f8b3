/*
 * Runs the snapshot tool through runSnapshot and checks the PNG files it writes, or the message
 * and exit code when it refuses. Nothing is compared with a stored picture: the tests load the
 * results and look at their size, at single background pixels and at whether a region differs
 * between two runs. Each test has its own TempFolder for its output.
 */
#include "editor/Palette.h"
#include "support/PcmFixtures.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

using quelo::test::runSnapshot;
using quelo::test::TempFolder;

namespace
{
// A juce::String, so that + can join a path literal to it.
const juce::String examples = QUELOVST_EXAMPLES;
} // namespace

TEST(SnapshotTool, DrawsTheWindowOfASoundIntoAPngOfTheWindowsSize)
{
    TempFolder dir;
    const auto plain = dir / "default.png";
    const auto imported = dir / "imported.png";
    auto run = runSnapshot({ "--out", plain.getFullPathName() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Index 1 picks a row of the library, and --set then changes the FX1 type on top of it.
    run = runSnapshot({ "--preset", examples + "/presets/quelo-library.json", "--index", "1", "--set", "fx1Type=9",
                        "--out", imported.getFullPathName() });
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto first = juce::ImageFileFormat::loadFrom(plain);
    const auto second = juce::ImageFileFormat::loadFrom(imported);
    // The sizes are asserted before any pixel is read, because outside an image getPixelAt returns
    // a transparent colour, and two unreadable pictures would look the same.
    ASSERT_EQ(first.getBounds(), juce::Rectangle<int>(0, 0, 1240, 720));
    ASSERT_EQ(second.getBounds(), juce::Rectangle<int>(0, 0, 1240, 720));
    EXPECT_EQ(first.getPixelAt(5, 0), zyrBlueDark.darker(0.25f)) << "the window's own background";

    // The FX1 edit caption (panel at 748, 372; knob at 164, 40) reads differently for another type.
    const juce::Rectangle<int> caption(748 + 164, 372 + 40, 149, 20);
    // One differing pixel is enough; the flag in both loop conditions ends the search there. The
    // region is 149 x 20 pixels from (912, 412).
    bool differs = false;
    for (int y = caption.getY(); y < caption.getBottom() && !differs; ++y)
        for (int x = caption.getX(); x < caption.getRight() && !differs; ++x)
            differs = first.getPixelAt(x, y) != second.getPixelAt(x, y);
    EXPECT_TRUE(differs);
}

TEST(SnapshotTool, ThePresetSelectorShowsTheImportedRowAsTheAppShowsIt)
{
    TempFolder dir;
    // The row number is part of the file name, so the second picture does not overwrite the first.
    const auto rowPicture = [&](int row)
    {
        const auto out = dir / ("row" + juce::String(row) + ".png");
        const auto run = runSnapshot({ "--preset", examples + "/presets/quelo-library.json", "--index",
                                       juce::String(row), "--out", out.getFullPathName() });
        // EXPECT, because the lambda returns an image and ASSERT would have to return nothing.
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return juce::ImageFileFormat::loadFrom(out);
    };
    const auto first = rowPicture(0), second = rowPicture(1);
    // The selector, under IMPORT PRESET, names the row: the two pictures differ there.
    const juce::Rectangle<int> selector(1050, 46, 170, 22);
    bool differs = false;
    for (int y = selector.getY(); y < selector.getBottom() && !differs; ++y)
        for (int x = selector.getX(); x < selector.getRight() && !differs; ++x)
            differs = first.getPixelAt(x, y) != second.getPixelAt(x, y);
    EXPECT_TRUE(differs);
}

TEST(SnapshotTool, AScaledPictureIsDrawnAtThatResolution)
{
    TempFolder dir;
    const auto once = dir / "100.png";
    const auto twice = dir / "200.png";
    ASSERT_EQ(runSnapshot({ "--out", once.getFullPathName() }).exitCode, 0);
    const auto run = runSnapshot({ "--scale", "2", "--out", twice.getFullPathName() });
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto small = juce::ImageFileFormat::loadFrom(once);
    const auto large = juce::ImageFileFormat::loadFrom(twice);
    ASSERT_EQ(large.getBounds(), juce::Rectangle<int>(0, 0, 2480, 1440));
    // An enlarged 100 % picture repeats each pixel in a 2 x 2 block; one drawn at 200 % has detail
    // inside the blocks along every edge of text and lines.
    int detailedBlocks = 0;
    // Pixel (10, 5) of the window becomes the block from (20, 10) to (21, 11) in the large
    // picture. A block counts once if any of its other three pixels differs from the first.
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1240; ++x)
        {
            const auto a = large.getPixelAt(2 * x, 2 * y);
            if (a != large.getPixelAt(2 * x + 1, 2 * y) || a != large.getPixelAt(2 * x, 2 * y + 1) ||
                a != large.getPixelAt(2 * x + 1, 2 * y + 1))
                ++detailedBlocks;
        }
    // Repeated pixels would give 0. The bound is a little over 2 % of the 892800 blocks, as plain
    // areas have no detail at either size.
    EXPECT_GT(detailedBlocks, 20000);
    // The same window: the background colour at the same place.
    EXPECT_EQ(large.getPixelAt(10, 0), small.getPixelAt(5, 0));
}

TEST(SnapshotTool, BadInputIsNamedAndWritesNothing)
{
    TempFolder dir;
    const auto out = dir / "x.png";
    // As in the renderer's tests, 2 goes with a bad command line and 1 with a file that cannot be
    // read or written. "nan" has a case beside "9" because NaN compares false with any limit, so a
    // range check can miss it.
    const struct
    {
        juce::StringArray args;
        int exitCode;
        const char* message;
    } cases[] = {
        { { "--out", out.getFullPathName(), "--wobble" }, 2, "unknown option '--wobble'" },
        { {}, 2, "nothing to do" },
        { { "--out", out.getFullPathName(), "--set", "nope=1" }, 2, "unknown parameter ID 'nope'" },
        { { "--out", out.getFullPathName(), "--set", "cutoff=200" }, 2, "bad value '200' for cutoff" },
        { { "--out", out.getFullPathName(), "--index", "x" }, 2, "bad --index 'x'" },
        { { "--out", out.getFullPathName(), "--scale", "9" }, 2, "bad --scale '9'" },
        { { "--out", out.getFullPathName(), "--scale", "nan" }, 2, "bad --scale 'nan'" },
        { { "--out", out.getFullPathName(), "--preset", (dir / "missing.json").getFullPathName() },
          1,
          "Preset file not found." },
        { { "--out", out.getFullPathName(), "--pcm-bank", dir.folder.getFullPathName() }, 1, "" },
        { { "--out", (dir / "no/such/folder/x.png").getFullPathName() }, 1, "cannot write" },
    };
    for (const auto& c : cases)
    {
        // The arguments are passed as they stand, since each case names its own --out or, in the
        // empty one, leaves it out.
        const auto run = runSnapshot(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.joinIntoString(" ") << ": " << run.output;
        // The message must begin with the tool's name, so nothing may be printed ahead of it.
        EXPECT_TRUE(run.output.startsWith("quelovst-snapshot: ")) << run.output;
        EXPECT_TRUE(run.output.contains(c.message)) << run.output;
        // The cases share x.png, so a file left by one of them would be noticed at once.
        EXPECT_FALSE(out.exists()) << c.args.joinIntoString(" ");
    }

    const auto help = runSnapshot({ "--help" });
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.startsWith("Usage: quelovst-snapshot --out FILE.png"));

    const auto version = runSnapshot({ "--version" });
    EXPECT_EQ(version.exitCode, 0);
    // An exact comparison: the version line must be the whole output.
    EXPECT_EQ(version.output, "quelovst-snapshot " QUELOVST_PROJECT_VERSION "\n");
}
