/*
 * Checks how parseRenderOptions turns a command line into options or an error, without rendering
 * anything. The tests pass a line to parse and look at the result: either ok() holds and the
 * options are compared, or it does not and the error has to contain a given piece of text. Names
 * such as a.wav and lib.json are only words in those lines; no such files are created here.
 */
#include "RenderOptions.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quelo::render;

namespace
{
// Splits at spaces, except inside double quotes, so a test can write its arguments as one line.
ParsedOptions parse(const juce::String& line)
{
    return parseRenderOptions(juce::StringArray::fromTokens(line, " ", "\""));
}
} // namespace

TEST(RenderOptions, DefaultsAndRepeatableOptions)
{
    // The first note has no fourth field, so its velocity must come out as the default 100, while
    // 60:0.5:0.25:90 fills all four. Repeated options keep the order of the command line, so index
    // 1 is note 60 and oscType.
    const auto parsed = parse("--note 69:0:1 --note 60:0.5:0.25:90 --set cutoff=90 --set oscType=3 --out a.wav");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const auto& o = parsed.options;
    EXPECT_EQ(o.sampleRate, 48000.0);
    EXPECT_EQ(o.blockSize, 512);
    EXPECT_EQ(o.channels, 2);
    EXPECT_EQ(o.format, SampleFormat::float32);
    EXPECT_FALSE(o.bpm.has_value());
    EXPECT_FALSE(o.lengthSeconds.has_value());
    // Asserted rather than expected, because the lines below index the elements and must not run
    // on a shorter list.
    ASSERT_EQ(o.notes.size(), 2u);
    EXPECT_EQ(o.notes[0].velocity, 100);
    EXPECT_EQ(o.notes[1].note, 60);
    EXPECT_EQ(o.notes[1].start, 0.5);
    EXPECT_EQ(o.notes[1].length, 0.25);
    EXPECT_EQ(o.notes[1].velocity, 90);
    ASSERT_EQ(o.sets.size(), 2u);
    EXPECT_EQ(o.sets[1].first, "oscType");
    EXPECT_EQ(o.sets[1].second, "3");
}

TEST(RenderOptions, BadInputIsNamedInTheError)
{
    struct Case
    {
        const char* line;
        const char* mentions;
    };
    // The two longest seeds lie one beyond each end of the signed 64-bit range, so a parser that
    // wraps or clamps would wrongly accept them. In "--seed --out a.wav" the next option is taken
    // as the seed's value, hence the error quotes '--out'.
    for (const Case c : { Case{ "--note 69:0 --out a.wav", "NOTE:START:LENGTH" },
                          { "--note 200:0:1 --out a.wav", "0..127" },
                          { "--note 60:x:1 --out a.wav", "start" },
                          { "--note 60:0:0 --out a.wav", "length" },
                          { "--note 60:0:1:0 --out a.wav", "velocity must be a whole number 1..127" },
                          { "--format wav --out a.wav", "f32, s24 or s16" },
                          { "--channels 3 --out a.wav", "choose 1 or 2" },
                          { "--sample-rate fast --out a.wav", "--sample-rate" },
                          { "--block-size 0 --out a.wav", "--block-size" },
                          { "--set cutoff --out a.wav", "ID=VALUE" },
                          { "--frobnicate", "unknown option '--frobnicate'" },
                          { "--note 60:0:1", "nothing to do" },
                          { "--out", "--out needs a file name" },
                          { "--bpm -3 --out a.wav", "--bpm" },
                          { "--length -1 --out a.wav", "--length" },
                          { "--all --preset lib.json", "--all needs --preset FILE and --out-dir DIR" },
                          { "--all --out-dir d", "--all needs --preset FILE and --out-dir DIR" },
                          { "--all --preset lib.json --out-dir d --out a.wav", "it takes no --out" },
                          { "--all --preset lib.json --out-dir d --index 3", "it takes no --out" },
                          { "--preset lib.json --out-dir d --out a.wav", "go with --all" },
                          { "--force --out a.wav", "go with --all" },
                          { "--randomize --seed 12x --out a.wav", "bad --seed '12x'" },
                          { "--randomize --seed 1e3 --out a.wav", "bad --seed '1e3'" },
                          { "--randomize --seed 9223372036854775808 --out a.wav", "bad --seed" },
                          { "--randomize --seed -9223372036854775809 --out a.wav", "bad --seed" },
                          { "--randomize --seed --out a.wav", "bad --seed '--out'" },
                          { "--seed 5 --out a.wav", "--seed goes with --randomize" },
                          { "--all --preset lib.json --out-dir d --seed 5", "--seed" },
                          { "--save-preset mine.json", "--save-preset FILE and --name NAME go together" },
                          { "--name Mine --out a.wav", "--save-preset FILE and --name NAME go together" },
                          { "--save-preset mine.json --name", "--name needs the sound's name" },
                          { "--all --preset lib.json --out-dir d --save-preset m.json --name M", "--save-preset" } })
    {
        const auto parsed = parse(c.line);
        // EXPECT lets the loop go on, so one run reports each line that fails.
        EXPECT_FALSE(parsed.ok()) << c.line;
        EXPECT_TRUE(parsed.error.contains(c.mentions)) << c.line << " -> " << parsed.error;
    }
}

TEST(RenderOptions, ASeedIsAnySigned64BitWholeNumber)
{
    // The casts give 0 and -42 the type of the two limits; the pairs in the braced list must all
    // have one type for it to be deduced.
    for (const auto& [text, seed] : { std::pair{ "0", (juce::int64) 0 }, std::pair{ "-42", (juce::int64) -42 },
                                      std::pair{ "9223372036854775807", std::numeric_limits<juce::int64>::max() },
                                      std::pair{ "-9223372036854775808", std::numeric_limits<juce::int64>::min() } })
    {
        const auto parsed = parse(juce::String("--randomize --seed ") + text + " --out a.wav");
        ASSERT_TRUE(parsed.ok()) << text << ": " << parsed.error;
        EXPECT_EQ(parsed.options.seed, std::optional<juce::int64>(seed)) << text;
    }
}

TEST(RenderOptions, InformationOptionsNeedNoOutput)
{
    // None of these lines has --out, yet each gives the tool something to do, unlike a note alone,
    // which is refused with "nothing to do".
    for (const char* line : { "--help", "--list-params", "--dump-params", "--save-state s.bin",
                              "--all --preset lib.json --out-dir d --force --bpm 90" })
        EXPECT_TRUE(parse(line).ok()) << line;
}
