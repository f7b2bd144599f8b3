#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The sounds a user saves, kept as one preset library of their own beside the factory one, and
    the list of both that the window offers. */
namespace quelo::userlibrary
{
/** user-library.json in presets of the user's data folder (UserFolders.h). */
juce::File userLibraryFile();

/** Reads the user's library. A missing file is an empty library; a file that is no regular file,
    cannot be read or parsed, or holds no preset library is refused with the reason, and is never
    changed by what follows. */
juce::Result readLibrary(const juce::File& file, juce::var& library);

/** Whether the user's library already holds a sound of that name; false for a library it cannot read. */
bool holdsSound(const juce::File& file, const juce::String& name);

/** Stores the preset as the row `name` of the user's library, replacing a row of that name, and
    writes the library whole (its folder made when missing), while holding a lock beside it so that
    two programs saving at once take turns. A library that cannot be read, or that would grow past
    what can be read back, is left as it is and the save fails with the reason. */
juce::Result saveSound(const juce::File& file, const juce::String& name, const juce::var& preset);

/** One sound the window lists. */
struct Sound
{
    juce::File file;       // the library that holds it
    int row = 0;           // its row there
    juce::String name;     // "Bass: Acid Squelch", as the library holds it
    juce::String shown;    // the name as menus show it: cut when long, control characters replaced
    juce::String category; // "Bass", the part before the colon; empty when there is none
    bool isUsers = false;
};

/** The category a sound's name files it under: the text before its colon, when there is one and
    it is short; empty otherwise. */
juce::String categoryOf(const juce::String& name);

/** Every usable row of the library file, in its order; none when it cannot be read. */
std::vector<Sound> soundsIn(const juce::File& library, bool isUsers);
} // namespace quelo::userlibrary
