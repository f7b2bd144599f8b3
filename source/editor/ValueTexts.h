#pragma once

#include <juce_core/juce_core.h>

/** What the knobs show for a value on the 0..127 panel scale, in the units of the selected type. */
namespace quelo::valuetext
{
juce::String wholeNumber(double value);
/** -63 .. 63 spread over the whole travel: -63 at 0, 0 at 64, 63 at 127. */
juce::String fxBipolar(double value);
/** -2400 .. 2400 cents. */
juce::String fxPitch(double value);
/** A tempo division from "1/64" to "1/1". */
juce::String noteDivisionFrom127(double value);
/** A cycle of so many beats as a note value: 4 beats "1/1", 1 beat "1/4", 1/32 beat "1/128". */
juce::String noteValueOfBeats(double beats);
/** -63 .. 63 around 64, with 0 and 1 both at -63. */
juce::String oscillatorBipolar(double value);
juce::String chordName(double value);
juce::String voicing(double value);
/** Harmonic ratio 0.25 .. 32.00 in quarter steps. */
juce::String harmonic(double value);

/** The bipolar pair that a knob edits as -63 .. 63 around 64. */
juce::String nativeBipolarText(double value);
/** Text typed into a bipolar knob; the knob keeps its value when the text names the value it shows. */
double nativeBipolarValue(const juce::String& text, double currentValue);
} // namespace quelo::valuetext
