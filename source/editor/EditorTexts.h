/*
 * Supplies the wording of the editor window as plain constants, plus small functions that build a
 * juce::String where a number or a name has to go into the text. The constants are character
 * literals and not String objects, so they are ready before static initialisation runs in another
 * file and can be used from it. The functions keep no state and return a new String by value.
 * Numbers are printed as passed, with no offset or range check, so the caller chooses the
 * counting.
 */
#pragma once

#include <juce_core/juce_core.h>

/** The texts the window shows in its header, status line and dialogs, in one place. */
namespace quelo::editortext
{
inline juce::String title()
{
    // The first piece is made a juce::String because the version macro is a string literal too,
    // and two literals cannot be joined with +.
    return juce::String("Quelovst v") + JucePlugin_VersionString;
}
inline const char* const subtitle = "ZYR-1 inspired synthesis engine";

inline const char* const importButton = "IMPORT PRESET";
inline const char* const randomButton = "RANDOM";
inline const char* const pcmButton = "LOAD PCM BANK";
inline const char* const noPresetLibrary = "No preset library loaded";
inline const char* const zoomMenuTitle = "Window size";
inline juce::String zoomChoice(int percent)
{
    return juce::String(percent) + " %";
}
inline const char* const presetListTitle = "PRESET"; // what a screen reader calls the selector

inline const char* const seedPrefix = "SEED ";
inline const char* const noSeed = "SEED --";
// Takes 64 bits, so a large seed keeps all its digits, and a negative one keeps its sign: -5 gives
// "SEED -5".
inline juce::String seed(juce::int64 value)
{
    return seedPrefix + juce::String(value);
}
inline const char* const copySeedTip = "Click to copy the seed";
inline const char* const presetLoaded = "Preset loaded";
inline const char* const importFailed = "Import failed";

inline const char* const internalPcm = "PCM: internal proxy";
inline juce::String pcmSource(const juce::String& bankName)
{
    // An empty name leaves the bare prefix with nothing after it; internalPcm is the text for
    // having no bank.
    return "PCM: " + bankName;
}

inline juce::String synthPart(int id)
{
    return "Synth " + juce::String(id);
}
inline juce::String libraryRow(int id)
{
    return "Preset " + juce::String(id);
}
inline const char* const noWaveChoice = "-";

// The sounds under the file's rows, and what the selector's menu does with them
inline const char* const chooseSound = "Choose a sound";
inline const char* const soundsHeading = "Sounds";
inline const char* const uncategorisedSounds = "My sounds"; // a saved sound whose name has no "Category: "
inline const char* const previousSound = "Previous sound";
inline const char* const nextSound = "Next sound";
inline const char* const previousSoundKey = "[";
inline const char* const nextSoundKey = "]";
inline juce::String saveSoundItem()
{
    // The ellipsis is three UTF-8 bytes, and juce::String reads a plain char pointer as ASCII, so
    // the wrapper is needed to get one character and not three.
    return juce::String(juce::CharPointer_UTF8("Save sound\xe2\x80\xa6")); // an ellipsis: it asks first
}
inline const char* const saveDialogTitle = "Save sound";
inline const char* const saveDialogMessage =
    "Name the sound. A name that starts with a category, such as \"Bass: Deep Sub\", files it under that category.";
inline const char* const saveDialogField = "Name";
inline const char* const saveButton = "Save";
inline const char* const cancelButton = "Cancel";
inline const char* const replaceDialogTitle = "Replace sound";
inline juce::String replaceDialogMessage(const juce::String& name)
{
    return "Your sounds already hold \"" + name + "\". Replace it with this sound?";
}
inline const char* const replaceButton = "Replace";
inline const char* const soundSaved = "Sound saved";
inline juce::String soundSavedTip(const juce::String& name, const juce::String& path)
{
    return "Saved \"" + name + "\" in " + path;
}
inline const char* const saveFailed = "Save failed";
inline const char* const switchOn = "ON";
inline const char* const switchOff = "OFF";
inline const char* const centsUnit = "cents"; // spoken after a pitch in cents
/** A PCM wave list entry whose slot a loaded bank replaces. */
inline juce::String pcmSlotFromBank(const juce::String& builtInName, const juce::String& bankName)
{
    // Keeps the built-in name in front: "Piano" with the bank "Set A" gives "Piano [Set A]".
    return builtInName + " [" + bankName + "]";
}

inline const char* const importDialogTitle = "Import Quelo JSON preset or ZYR Current Pattern (.syx)";
// Wildcards separated by semicolons, the form a juce::FileChooser filter takes, so one dialog can
// offer both kinds of file.
inline const char* const importPatterns = "*.json;*.syx";
inline const char* const pcmDialogTitle = "Load Quelovst PCM bank manifest";
inline const char* const pcmPatterns = "*.json";
inline const char* const pcmAlertTitle = "PCM Bank";
// MIDI learn: a control's right-click menu, its tooltip and the status line.
inline const char* const learnMidiCc = "Learn MIDI CC";
inline juce::String forgetCc(int controller)
{
    return "Forget CC " + juce::String(controller);
}
inline juce::String boundCcTip(int controller)
{
    return "MIDI CC " + juce::String(controller);
}
inline const char* const learningStatus = "Move a MIDI controller";
inline juce::String learnedStatus(const juce::String& parameterName, int controller)
{
    // A parameter named "Cutoff" bound to controller 74 reads "Cutoff: CC 74".
    return parameterName + ": CC " + juce::String(controller);
}
inline const char* const learnCancelled = "MIDI learn cancelled";
// The standalone application's keyboard strip.
inline const char* const octaveDownButton = "<";
inline const char* const octaveUpButton = ">";
inline const char* const panicButton = "PANIC";
inline const char* const octaveDownTip = "Shift the keys an octave down";
inline const char* const octaveUpTip = "Shift the keys an octave up";
inline const char* const panicTip = "All notes off (Escape)";
} // namespace quelo::editortext
