/*
 * Checks the functions that turn a knob value from 0 to 127 into its text, and the one that turns
 * typed text back into a value. The display cases share a table helper that takes the function by
 * pointer; typing also depends on the knob's current value and has its own table.
 */
#include "editor/ValueTexts.h"

#include <gtest/gtest.h>

using namespace quelo::valuetext;

namespace
{
struct TextCase
{
    double value;
    const char* text;
};

void expectTexts(juce::String (*function)(double), std::initializer_list<TextCase> cases, const char* name)
{
    for (const auto& c : cases)
        EXPECT_EQ(function(c.value), c.text) << name << " at " << c.value;
}
} // namespace

TEST(ValueTexts, EachKnobTextShowsItsUnitAcrossThePanelRange)
{
    expectTexts(wholeNumber, { { 0, "0" }, { 63.5, "64" }, { 127, "127" } }, "whole number");
    expectTexts(fxBipolar, { { 0, "-63" }, { 1, "-62" }, { 64, "0" }, { 127, "63" } }, "FX bipolar");
    // A straight line over 4800 cents: 64 / 127 * 4800 - 2400 = 18.9, shown as 19.
    expectTexts(fxPitch, { { 0, "-2400" }, { 64, "19" }, { 127, "2400" } }, "FX pitch");
    expectTexts(
        noteDivisionFrom127,
        { { 0, "1/64" }, { 4, "1/64" }, { 5, "1/48" }, { 64, "1/6" }, { 122, "3/4" }, { 123, "1/1" }, { 127, "1/1" } },
        "note value");
    expectTexts(oscillatorBipolar, { { 0, "-63" }, { 1, "-63" }, { 2, "-62" }, { 64, "0" }, { 127, "63" } },
                "oscillator bipolar");
    expectTexts(chordName,
                { { 0, "Major" }, { 8, "6th" }, { 34, "m7(b5)" }, { 93, "m7(b5)" }, { 119, "sus4" }, { 127, "sus7" } },
                "chord name");
    expectTexts(voicing, { { 0, "-3" }, { 10, "-3" }, { 11, "-2" }, { 64, "0" }, { 127, "3" } }, "voicing");
    expectTexts(harmonic, { { 0, "0.25" }, { 3, "1.00" }, { 64, "16.25" }, { 127, "32.00" } }, "harmonic");
    expectTexts(nativeBipolarText, { { 0, "-63" }, { 1, "-63" }, { 63, "-1" }, { 64, "0" }, { 127, "63" } },
                "native bipolar");
}

TEST(ValueTexts, TypingIntoABipolarKnobMapsAroundTheCentreAndKeepsAValueItAlreadyShows)
{
    // Both 0 and 1 show "-63", so typing it at 1 keeps 1, while at 64 it gives 0. Text without a
    // number gives the centre, 64, and results stay within 0 to 127: 64 + 200 becomes 127.
    const struct
    {
        const char* typed;
        double current;
        double expected;
    } cases[] = {
        { "10", 64, 74 },   { "200", 64, 127 }, { "-100", 64, 0 },   { "-63", 1, 1 },
        { "-63", 64, 0 },   { "abc", 20, 64 },  { "abc", 64, 64 },   { "0", 64, 64 },
        { "63", 127, 127 }, { "-62", 64, 2 },   { "5.5", 64, 69.5 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(nativeBipolarValue(c.typed, c.current), c.expected) << "'" << c.typed << "' at " << c.current;
}
