/*
 * Turns knob values into display text, and for one bipolar scale turns typed text back into a
 * value. The formatters keep no changing state: they scale the value, round it and, for table
 * lookups, clamp the index. nativeBipolarText and nativeBipolarValue are a pair and must keep the
 * same offset of 64 and the same limits.
 */
#include "editor/ValueTexts.h"

#include "common/NumberText.h"

#include <cmath>
#include <limits>

namespace quelo::valuetext
{
namespace
{
int nearest(double value)
{
    return juce::roundToInt(value);
}

// The same tolerance on JUCE 7 and 8, whose approximatelyEqual differ.
bool nearlyEqual(float a, float b)
{
    const float difference = std::abs(a - b);
    // The absolute term covers values at or next to zero, where the relative tolerance shrinks to
    // nothing.
    return difference <= std::numeric_limits<float>::min() ||
           difference <= std::numeric_limits<float>::epsilon() * juce::jmax(std::abs(a), std::abs(b));
}
} // namespace

juce::String wholeNumber(double value)
{
    return juce::String(nearest(value));
}

juce::String fxBipolar(double value)
{
    // 63 and 64 both show 0, as they scale to about -0.5 and 0.5 short of a half.
    return juce::String(nearest(value / 127.0 * 126.0 - 63.0));
}

juce::String fxPitch(double value)
{
    return juce::String(nearest(value / 127.0 * 4800.0 - 2400.0));
}

juce::String noteDivisionFrom127(double value)
{
    static const juce::StringArray divisions{ "1/64", "1/48", "1/32", "1/24", "1/16", "1/12", "1/8",
                                              "1/6",  "3/16", "1/4",  "3/8",  "1/2",  "3/4",  "1/1" };
    // 64 gives 6.55, so index 7, "1/6".
    return divisions[juce::jlimit(0, 13, nearest(13.0 * value / 127.0))];
}

juce::String noteValueOfBeats(double beats)
{
    // Written as a negation so that NaN also ends here.
    if (!(beats > 0.0))
        return "-";
    const double notesPerWhole = 4.0 / beats;
    if (notesPerWhole >= 1.0)
        return "1/" + juce::String(juce::roundToInt(notesPerWhole));
    // Cycles longer than four beats: 8 beats give 0.5, shown as "2/1".
    return juce::String(juce::roundToInt(1.0 / notesPerWhole)) + "/1";
}

juce::String oscillatorBipolar(double value)
{
    const int a = nearest(value);
    return juce::String(a <= 0 ? -63 : juce::jmin(a, 127) - 64);
}

juce::String chordName(double value)
{
    // "m7(b5)" stands twice, as in the chord model's own table.
    static const juce::StringArray chords{ "Major", "6th", "7th",  "M7",     "m7(b5)", "minor", "m6",   "m7",
                                           "mMaj7", "dim", "dim7", "m7(b5)", "aug",    "aug7",  "sus4", "sus7" };
    return chords[juce::jlimit(0, 15, nearest(value * 15.0 / 127.0))];
}

juce::String voicing(double value)
{
    const int a = nearest(value * 6.0 / 127.0);
    return juce::String(a < 0 ? -3 : juce::jmin(a, 6) - 3);
}

juce::String harmonic(double value)
{
    const int n = juce::jlimit(0, 127, nearest(value));
    return juce::String((n + 1) * 0.25, 2);
}

juce::String nativeBipolarText(double value)
{
    // The cast drops the fraction instead of rounding: 74.9 shows 10.
    return juce::String((int) juce::jlimit(-63.0f, 63.0f, (float) value - 64.0f));
}

double nativeBipolarValue(const juce::String& text, double currentValue)
{
    const double number = quelo::numberIn(text);
    if (std::isnan(number))
        return currentValue;
    const float typed = juce::jlimit(-63.0f, 63.0f, (float) number);
    const float shown = juce::jlimit(-63.0f, 63.0f, (float) currentValue - 64.0f);
    // Both 0 and 1 show -63, so retyping -63 at 1 must not move the knob to 0.
    if (nearlyEqual(typed, shown))
        return currentValue;
    return typed <= -63.0f ? 0.0 : (double) typed + 64.0;
}
} // namespace quelo::valuetext
