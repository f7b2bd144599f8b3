/*
 * Holds the wording of what users are told, as constants where the text is fixed and as functions
 * where names, numbers or reasons go into it. All of it is inline, so that several source files
 * can include it. The constants are plain C strings with static lifetime, so they can go straight
 * into a C interface, as the CLAP preset discovery does with them, or turn into a juce::String at
 * the caller. Some texts are fragments made to follow others, so their case, leading space and
 * full stop matter.
 */
#pragma once

#include <juce_core/juce_core.h>

/** The texts the preset importers, the dump reader and the randomiser report, in one place. */
namespace quelo::importtext
{
// Pattern dump reader
inline juce::String chooseSynth()
{
    // The literal is split before the 5 because a hex escape takes in every hex digit that
    // follows, and would read \x935 as one character. CharPointer_UTF8 is needed as juce::String
    // expects plain ASCII from a bare char pointer.
    return juce::String(juce::CharPointer_UTF8("Choose Synth 1\xe2\x80\x93"
                                               "5.")); // an en dash
}
inline const char* const couldNotOpenDump = "Could not open MIDI dump.";
/** The reason, from inputtext, starts in lower case; it follows as a sentence of its own. */
inline juce::String couldNotOpenDumpBecause(const juce::String& reason)
{
    // The reason "no access." gives "Could not open MIDI dump. No access."
    return juce::String(couldNotOpenDump) + " " + reason.substring(0, 1).toUpperCase() + reason.substring(1);
}
// The figure is part of the text, so it has to be changed by hand along with the limit it names.
inline const char* const dumpTooLarge = "MIDI dump exceeds the 16 MB file limit.";
inline const char* const incompleteDump = "Incomplete Current Pattern dump.";
inline const char* const dumpTooLong = "Current Pattern dump is too long.";
inline const char* const noDump = "No complete ZYR Current Pattern dump received.";
inline const char* const decodedSizeInvalid = "Decoded Pattern size is invalid.";
inline const char* const decodedTooLong = "Decoded Pattern is too long.";

// Preset "fx" object
inline const char* const fxNotAnObject = "Preset FX must be an object.";
inline const char* const fxChainInvalid = "Preset FX chain must be an integer from 0 to 3.";
inline const char* const fxSlotCount = "Preset FX must contain exactly three slots.";
inline juce::String fxSlotInvalid(int slot)
{
    // The number is shown as given: 2 reads "Preset FX2". Without the juce::String around it,
    // adding an int to the literal would move the pointer instead of joining text.
    return "Preset FX" + juce::String(slot) + " contains invalid Type/Edit values.";
}

// Importer
inline const char* const fileNotFound = "Preset file not found.";
inline juce::String importFailed(const juce::String& reason)
{
    // No full stop is added, so the reason brings its own, as fileNotFound does.
    return "Import failed: " + reason;
}
inline const char* const notAnObject = "Unsupported Quelo JSON: expected a JSON object.";
inline const char* const libraryEmpty = "Invalid Quelo preset library: no presets found.";
inline juce::String libraryRowMissing(int index, int rows)
{
    // rows is a count, so the last row is one less: index 9 of 8 rows reads "rows 0 to 7". It
    // needs at least one row; libraryEmpty is the text for none.
    return "Library row " + juce::String(index) + " does not exist: the library has rows 0 to " +
           juce::String(rows - 1) + ".";
}
inline const char* const libraryEntryInvalid = "Invalid Quelo preset library entry.";
inline const char* const libraryRowEmpty = "The selected Quelo preset row is empty.";
inline const char* const presetInvalid = "Invalid Quelo preset data.";
inline const char* const noSynthParameters = "Preset contains no recognized synth parameters.";
inline juce::String byteInvalid(const juce::String& key)
{
    return "Preset byte +" + key + " must be an integer from 0 to 255.";
}
inline const char* const legacyNothingFound = "JSON parsed, but no recognised Quelo synth parameters were found.";

inline juce::String keyInvalid(const char* key, int maximum)
{
    // The maximum is itself allowed, and the lower end is always 0.
    return "Preset key \"" + juce::String(key) + "\" must be an integer from 0 to " + juce::String(maximum) + ".";
}

inline juce::String presetLoaded(const juce::String& name, const juce::String& info, int count, bool levelOrPanPresent,
                                 int fxCount, bool nativeFx, bool rollTypeImported)
{
    juce::String message = "Loaded Quelo preset \"" + name + "\"";
    if (info.isNotEmpty())
        message << " (" << info << ")";
    message << ". Imported " << count << " parameters.";
    if (levelOrPanPresent)
        message << " Ignored Level/Pan because those are handled by the DAW.";
    // Tested first, so nativeFx matters only when some FX values were imported.
    if (fxCount == 0)
        message << " No FX settings supplied; current effect types, edits and chain were preserved.";
    else if (nativeFx)
        message << " Imported all three FX slots and the native chain.";
    else
        message << " Imported legacy FX settings.";
    // One of these two sentences always closes the message, so the user learns either way what
    // became of Roll Type.
    if (rollTypeImported)
        message << " Imported Roll Type.";
    else
        message << " Roll Type is not stored in the Quelo synth preset format, so the current Roll Type is preserved.";
    return message;
}

inline juce::String legacyLoaded(const juce::String& name, int count)
{
    return "Loaded legacy Quelo JSON \"" + name + "\". Imported " + juce::String(count) + " parameters.";
}

/** Appended to an import's message when values that are no numbers were left out. */
inline juce::String refusedValues(const juce::StringArray& parameterIds)
{
    // An empty list gives an empty string, so a caller can append the result without a test;
    // otherwise the text starts with the space that parts it from the message before.
    if (parameterIds.isEmpty())
        return {};
    return " Refused values that are not finite numbers: " + parameterIds.joinIntoString(", ") + ".";
}

// presetLoaded and legacyLoaded both begin with this word and importFailed does not, so the start
// of a message tells success from failure. Rewording either success text must keep it.
inline const juce::String successPrefix = "Loaded";

// A host's preset index and preset loading (CLAP)
inline const char* const presetNoLibraryRow = "The preset is no row of a sound library file.";
inline const char* const discoveryFilesOnly = "Quelovst reads its sounds from library files only.";
inline const char* const discoveryNoLibrary = "The file holds no sound library that Quelovst can read.";
inline const char* const libraryFileDescription = "Sounds of the instrument, one per row";
inline const char* const factoryLocationName = "Quelovst factory sounds";
inline const char* const userLocationName = "Your Quelovst sounds";

// The user's library of saved sounds
inline juce::String userLibraryUnreadable(const juce::String& path, const juce::String& reason)
{
    // The reason stands in brackets inside the sentence, so it reads best as a phrase without a
    // full stop, unlike the one for userLibraryNotWritten.
    return "Your sound library " + path + " cannot be read (" + reason +
           "), so nothing was saved and it was left as it is.";
}
inline juce::String userLibraryNotALibrary(const juce::String& path)
{
    return "Your sound library " + path +
           " is not a Quelo synth preset library, so nothing was saved and it was left "
           "as it is.";
}
inline const char* const soundNameEmpty = "Give the sound a name.";
inline juce::String userLibraryFull(const juce::String& path)
{
    return "Your sound library " + path +
           " would grow past the 16 MB a library may hold, so nothing was saved and "
           "it was left as it is.";
}
// This and libraryLocked start in lower case and end in a full stop, to fit after the colon of
// userLibraryNotWritten.
inline const char* const folderNotMade = "its folder cannot be made.";
inline const char* const libraryLocked = "another program is saving a sound in it; try again.";
inline juce::String userLibraryNotWritten(const juce::String& path, const juce::String& reason)
{
    return "Your sound library " + path + " could not be written: " + reason;
}
} // namespace quelo::importtext
