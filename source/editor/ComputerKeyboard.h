#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Playing notes from the computer keyboard: the home row holds the white keys from C, the row
    above it the black keys, as on a piano; Z and X move the whole mapping an octave down or up. */
namespace quelo::computerkeys
{
/** The note that a C on the home row ("a") plays at first. */
inline constexpr int defaultBaseNote = 60;
/** Computer keys play at this velocity; the mouse on the on-screen keys sets its own. */
inline constexpr int velocity = 100;
inline constexpr juce::juce_wchar octaveDownKey = 'z';
inline constexpr juce::juce_wchar octaveUpKey = 'x';

/** The keys that play, from the lowest note up. */
inline const char* const noteKeys = "awsedftgyhujkolp;";

/** The note a key plays with the mapping's C at baseNote; none for other keys or notes beyond MIDI. */
std::optional<int> noteForKey(juce::juce_wchar key, int baseNote);

/** The base note after moving it by whole octaves, kept where every mapped key still plays a note. */
int shiftedBaseNote(int baseNote, int octaves);
} // namespace quelo::computerkeys
