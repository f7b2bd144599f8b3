/*
 * Maps a key to a note by its position in noteKeys, counted from a movable base note.
 */
#include "editor/ComputerKeyboard.h"

namespace quelo::computerkeys
{
std::optional<int> noteForKey(juce::juce_wchar key, int baseNote)
{
    const int index = juce::String(noteKeys).indexOfChar(juce::CharacterFunctions::toLowerCase(key));
    if (index < 0 || baseNote + index > 127 || baseNote + index < 0)
        return std::nullopt;
    return baseNote + index;
}

int shiftedBaseNote(int baseNote, int octaves)
{
    // With 17 keys this is 111: from 60 the base climbs to 108, and a step to 120 leaves it there.
    const int highestBase = 127 - (juce::String(noteKeys).length() - 1);
    const int shifted = baseNote + 12 * octaves;
    return shifted < 0 || shifted > highestBase ? baseNote : shifted;
}
} // namespace quelo::computerkeys
