// The factory and user sounds in the selector, stepping through them, and "Save sound...".
#include "common/InputLimits.h"
#include "common/OutputFiles.h"
#include "presets/UserLibrary.h"
#include "support/EditorFixture.h"
#include "support/FifoFixture.h"
#include "support/MessageLoop.h"

using namespace quelo::test;

namespace
{
// Rows are counted from zero in this file, so row 1 in the tests below is "Bass: Rubber Sub", the
// second Bass sound.
const juce::File factoryLibrary = juce::File(QUELOVST_EXAMPLES).getChildFile("presets/factory-library.json");

/** The selector's top level: each entry's text, a sub-menu's as "name >". */
juce::StringArray topLevel(juce::ComboBox& box)
{
    juce::StringArray out;
    // The iterator does not descend into sub-menus unless asked to, so each category turns up
    // once, as a single entry in its place.
    for (juce::PopupMenu::MenuItemIterator item(*box.getRootMenu()); item.next();)
    {
        const auto& entry = item.getItem();
        if (entry.isSeparator)
            out.add("--");
        else
            out.add(entry.text + (entry.subMenu != nullptr ? " >" : ""));
    }
    return out;
}

/** The entries of one category's sub-menu. */
juce::StringArray subMenu(juce::ComboBox& box, const juce::String& category)
{
    // An unknown category leaves this empty, so a missing sub-menu shows up as a failed
    // comparison.
    juce::StringArray out;
    for (juce::PopupMenu::MenuItemIterator item(*box.getRootMenu()); item.next();)
        if (item.getItem().subMenu != nullptr && item.getItem().text == category)
            for (juce::PopupMenu::MenuItemIterator entry(*item.getItem().subMenu); entry.next();)
                out.add(entry.getItem().isSeparator ? juce::String("--") : entry.getItem().text);
    return out;
}

// Turns a name into the id that rowChosen takes: the sound's position in e.sounds plus
// firstSoundId. The users flag separates a factory sound from a saved one, as both may carry the
// same name.
int idOf(ZYRVSTAudioProcessorEditor& e, const juce::String& name, bool users = false)
{
    for (size_t i = 0; i < e.sounds.size(); ++i)
        if (e.sounds[i].name == name && e.sounds[i].isUsers == users)
            return ZYRVSTAudioProcessorEditor::firstSoundId + (int) i;
    // A combo box uses 0 for "nothing selected", so it cannot be mistaken for a sound.
    return 0;
}

// Keeps the user library inside the fixture's own folder. Neither the file nor its parent folder
// is there at the start: a save makes them, or a test that needs a prepared file does.
class EditorSounds : public EditorTest
{
protected:
    // Each test hands this path to listSounds before it saves, so the selector and the checks look
    // at the same library.
    juce::File userFile() const { return dir.folder.getChildFile("data/quelovst/presets/user-library.json"); }
};
} // namespace

TEST_F(EditorSounds, TheSelectorListsTheFactorySoundsByCategoryAndAChoiceImportsTheRow)
{
    auto& e = open();
    e.listSounds(factoryLibrary, userFile());
    EXPECT_EQ(topLevel(e.presetBox).joinIntoString("|"), "Sounds|Bass >|Lead >|Pad >|Keys >|Chord >|Drum >|Seq >|FX >");
    EXPECT_EQ(subMenu(e.presetBox, "Bass").joinIntoString("|"),
              "Bass: Acid Squelch|Bass: Rubber Sub|Bass: Unison Reese|Bass: FM Pluck|Bass: Sync Growl|"
              "Bass: Dual Octave|Bass: Slap PCM");
    EXPECT_EQ(e.presetBox.getTextWhenNothingSelected(), "Choose a sound");

    // The reference imports the same row without a window, which gives the values that the choice
    // has to produce.
    ZYRVSTAudioProcessor reference;
    ASSERT_TRUE(reference.importQueloPresetJson(factoryLibrary, 1).startsWith("Loaded"));
    // Stands in for a click in the popup menu, which is never opened here.
    e.presetBox.rowChosen(idOf(e, "Bass: Rubber Sub"));
    for (auto* p : processor.getParameters())
        EXPECT_EQ(p->getValue(), reference.getParameters()[p->getParameterIndex()]->getValue()) << p->getName(40);
    EXPECT_EQ(e.presetBox.getText(), "Bass: Rubber Sub");
    EXPECT_EQ(e.seedLabel.getText(), "Preset loaded");
}

TEST_F(EditorSounds, PreviousAndNextStepThroughEveryEntryAndWrapAround)
{
    auto& e = open();
    e.listSounds(factoryLibrary, userFile());
    // The key code is 0 and just the character is set, so the shortcut has to be recognised by
    // what was typed. Which key gives a bracket depends on the keyboard layout.
    const auto press = [&e](char c) { return e.keyPressed(juce::KeyPress(0, {}, (juce::juce_wchar) c)); };

    EXPECT_TRUE(press(']'));
    EXPECT_EQ(e.presetBox.getText(), "Bass: Acid Squelch") << "the first, when none was chosen";
    EXPECT_TRUE(press(']'));
    EXPECT_EQ(e.presetBox.getText(), "Bass: Rubber Sub");
    EXPECT_EQ(raw("cutoff"),
              []
              {
                  ZYRVSTAudioProcessor reference;
                  reference.importQueloPresetJson(factoryLibrary, 1);
                  // The qualification is needed because the fixture's own raw hides the free
                  // function of the same name.
                  return quelo::test::raw(reference, "cutoff");
              }())
        << "stepping imports";
    // The second sound is chosen at this point, so one step back reaches the first and the next
    // one wraps to the end of the list.
    EXPECT_TRUE(press('['));
    EXPECT_TRUE(press('['));
    EXPECT_EQ(e.presetBox.getText(), "FX: Radio Voice") << "back past the first to the last";
    // This id is a command and not a sound: it must step on from the last entry to the first and
    // not become the selection itself.
    e.presetBox.rowChosen(ZYRVSTAudioProcessorEditor::nextSoundId); // the menu's command
    EXPECT_EQ(e.presetBox.getText(), "Bass: Acid Squelch");
    EXPECT_FALSE(press('q')) << "other keys are left to the window and the computer keyboard";
}

TEST_F(EditorSounds, ASavedSoundJoinsItsCategoryAndImportsBackToTheSameValues)
{
    auto& e = open();
    e.listSounds(factoryLibrary, userFile());
    // The fixed seed gives the same sound in each run. Random values rarely equal the defaults, so
    // a parameter missing from the saved file shows up after the import.
    processor.randomizeSound(321);
    set("rollType", 2);
    set("fxSelect", 6);
    // Taken before the save, so a save that altered the sound would be noticed as well.
    const auto made = [this]
    {
        std::vector<float> values;
        for (auto* p : processor.getParameters())
            values.push_back(p->getValue());
        return values;
    }();

    ASSERT_TRUE(e.saveSound("Lead: Mine").wasOk());
    EXPECT_TRUE(userFile().existsAsFile()) << "the folder is made";
    EXPECT_EQ(e.seedLabel.getText(), "Sound saved");
    EXPECT_EQ(e.seedLabel.getTooltip(), "Saved \"Lead: Mine\" in " + userFile().getFullPathName());
    // Saved sounds follow the factory ones of their category, set off by a separator.
    EXPECT_EQ(subMenu(e.presetBox, "Lead").joinIntoString("|"),
              "Lead: Sync Scream|Lead: Square Vibrato|Lead: Ring Bell|Lead: Cross Mod Brass|Lead: Additive Flute|"
              "Lead: Talking Saw|Lead: Fifth Shifter|--|Lead: Mine");
    EXPECT_EQ(e.presetBox.getText(), "Lead: Mine") << "the saved sound is the one chosen";

    // A fresh processor starts from the defaults, so equal values can come from the file alone.
    // Row 0 is the one sound saved so far.
    ZYRVSTAudioProcessor other;
    ASSERT_TRUE(other.importQueloPresetJson(userFile(), 0).startsWith("Loaded"));
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(other.getParameters()[(int) i]->getValue(), made[i]) << other.getParameters()[(int) i]->getName(40);

    // Saved again under the same name, the row is replaced; a name without a category is the user's own.
    set("cutoff", 3);
    ASSERT_TRUE(e.saveSound("Lead: Mine").wasOk());
    ASSERT_TRUE(e.saveSound("Sunday").wasOk());
    juce::var library;
    ASSERT_TRUE(quelo::userlibrary::readLibrary(userFile(), library).wasOk());
    // Three saves leave two rows: the second "Lead: Mine" took the place of the first and is still
    // row 0, and "Sunday" was added after it.
    ASSERT_EQ(library["presets"].size(), 2);
    // The cutoff is stored under "7" as its raw value, and the 3 comes from the second save.
    EXPECT_EQ((int) library["presets"][0]["preset"]["values"]["7"], 3);
    EXPECT_EQ(subMenu(e.presetBox, "My sounds").joinIntoString("|"), "Sunday");
    EXPECT_TRUE(quelo::userlibrary::holdsSound(userFile(), "Sunday"));
}

TEST_F(EditorSounds, TheDialogAsksForANameAndAsksAgainBeforeReplacing)
{
    auto& e = open();
    e.listSounds(factoryLibrary, userFile());
    // The chosen sound decides which name the dialog proposes.
    e.presetBox.rowChosen(idOf(e, "Pad: Glass Choir"));
    // Gives null when nothing is modal or when the modal component is not an alert window. It is
    // asked again for each dialog, as each one is a new object.
    const auto modal = [] { return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent()); };

    e.saveSoundClicked();
    auto* dialog = modal();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName(), "Save sound");
    EXPECT_EQ(dialog->getTextEditorContents("name"), "Pad: ") << "a factory sound's category to start from";
    dialog->getTextEditor("name")->setText("Pad: Mine");
    // The result 1 stands for the confirming button. JUCE calls the dialog's callback later, from
    // the message loop, so nothing is saved yet when this returns and the test has to run
    // messages.
    dialog->exitModalState(1);
    EXPECT_TRUE(runMessagesUntil([&] { return quelo::userlibrary::holdsSound(userFile(), "Pad: Mine"); }));
    // The baseline for both answers below. The cutoff is changed right after it, so a replacement
    // has to alter the file's text.
    const auto saved = userFile().loadFileAsString();

    set("cutoff", 1);
    // Starts behind the name dialog, directly at the check for an existing sound.
    e.saveSoundNamed("Pad: Mine");
    auto* question = modal();
    ASSERT_NE(question, nullptr) << "a sound of that name is not replaced without asking";
    EXPECT_EQ(question->getName(), "Replace sound");
    question->exitModalState(0);
    // Without this wait the comparison below would pass merely because the answer had not been
    // handled yet.
    EXPECT_TRUE(runMessagesUntil([&] { return modal() == nullptr; }));
    EXPECT_EQ(userFile().loadFileAsString(), saved) << "Cancel keeps the saved sound";

    e.saveSoundNamed("Pad: Mine");
    ASSERT_NE(modal(), nullptr);
    modal()->exitModalState(1);
    EXPECT_TRUE(runMessagesUntil([&] { return userFile().loadFileAsString() != saved; })) << "Replace replaces it";
}

TEST_F(EditorSounds, AUserLibraryThatCannotBeReadIsNeverWrittenOver)
{
    auto& e = open();
    userFile().getParentDirectory().createDirectory();
    // The first content breaks off in the middle of the JSON. The other two parse but are no
    // library: an object with another format, and an array, which has no format at all.
    struct Case
    {
        const char* what;
        const char* content;
        const char* mentions;
    } cases[] = { { "damaged", "{\"format\": \"Quelo synth preset library\", \"presets\": [", "cannot be read" },
                  { "another format", "{\"format\": \"Quelo synth preset\", \"values\": {}}",
                    "is not a Quelo synth preset library" },
                  { "a list", "[1, 2]", "is not a Quelo synth preset library" } };
    for (const auto& c : cases)
    {
        userFile().replaceWithText(c.content);
        // Listing meets the unreadable file first. The save that follows must still refuse, and
        // not start a new library in its place.
        e.listSounds(factoryLibrary, userFile());
        const auto result = e.saveSound("Bass: Mine");
        EXPECT_TRUE(result.failed()) << c.what;
        EXPECT_TRUE(result.getErrorMessage().contains(c.mentions)) << c.what << ": " << result.getErrorMessage();
        EXPECT_TRUE(result.getErrorMessage().contains("left as it is")) << c.what;
        EXPECT_EQ(userFile().loadFileAsString(), c.content) << c.what;
        EXPECT_EQ(e.seedLabel.getText(), "Save failed");
        EXPECT_EQ(e.seedLabel.getTooltip(), result.getErrorMessage());
        // Looks among the user's sounds, so a failed save must not leave an entry in the selector
        // either.
        EXPECT_EQ(idOf(e, "Bass: Mine", true), 0);
    }
    // A name of nothing but spaces counts as empty and is turned down with its own message, even
    // though the library is unreadable too.
    EXPECT_EQ(e.saveSound("  ").getErrorMessage(), "Give the sound a name.");

#ifndef _WIN32
    // Opening a FIFO for reading normally blocks until a writer opens it, so a plain read of the
    // library would hang the window.
    Fifo fifo(userFile());
    ASSERT_TRUE(fifo.wasCreated());
    e.listSounds(factoryLibrary, userFile()); // reading the list must not wait for a writer either
    const auto result = e.saveSound("Bass: Mine");
    EXPECT_TRUE(result.failed());
    EXPECT_FALSE(fifo.someoneBlocked());
    // A save that renamed a finished file onto this name would remove the FIFO, so what holds the
    // name is checked besides the result.
    EXPECT_EQ(quelo::output::whatNameHolds(userFile()), quelo::output::NameHolds::other) << "the FIFO stays";
#endif
}

TEST_F(EditorSounds, NamesKeepEveryCharacterAndAnyCategoryAndTheDialogStartsFromTheUsersOwn)
{
    auto& e = open();
    e.listSounds(factoryLibrary, userFile());
    const juce::String longName = "Lead: " + juce::String::repeatedString("x", 80); // longer than a menu shows
    // The escapes are UTF-8 bytes, one character of four and one of two, so a name cut down to
    // ASCII or to 16-bit characters would no longer match.
    const auto emoji = juce::String(juce::CharPointer_UTF8("Keys: Piano \xf0\x9f\x8e\xb9 \xc3\xbc"));
    for (const auto& name : { longName, emoji, juce::String("Strings: Warm") })
    {
        ASSERT_TRUE(e.saveSound(name).wasOk()) << name;
        // The full name is looked up through the selected id, because the text shown for a long
        // name is shortened.
        const auto* chosen = e.soundFor(e.presetBox.getSelectedId());
        ASSERT_NE(chosen, nullptr) << "the saved sound is chosen: " << name;
        EXPECT_EQ(chosen->name, name);
        EXPECT_EQ(e.proposedSoundName(), name) << "one's own is offered under its name, to replace it";
        EXPECT_TRUE(quelo::userlibrary::holdsSound(userFile(), name)) << "so saving it again asks first";
        ASSERT_TRUE(e.saveSound(name).wasOk());
    }
    juce::var library;
    ASSERT_TRUE(quelo::userlibrary::readLibrary(userFile(), library).wasOk());
    EXPECT_EQ(library["presets"].size(), 3) << "each saved twice, kept once";
    // No factory sound has this category, so the saved one gets a sub-menu of its own, without a
    // separator.
    EXPECT_EQ(subMenu(e.presetBox, "Strings").joinIntoString("|"), "Strings: Warm");
    // 7 + 1 + 1 = 9 entries, which puts the long name at index 8.
    EXPECT_EQ(subMenu(e.presetBox, "Lead").size(), 9) << "the seven factory leads, a line, and the long one";
    EXPECT_TRUE(subMenu(e.presetBox, "Lead")[8].endsWith(juce::String(juce::CharPointer_UTF8("\xe2\x80\xa6"))))
        << "shown cut";
}

TEST_F(EditorSounds, ClosingTheWindowClosesItsDialogUnsaved)
{
    {
        // The scope ends this reference along with the editor it refers to, which is destroyed
        // below.
        auto& e = open();
        e.listSounds(factoryLibrary, userFile());
        e.saveSoundClicked();
        ASSERT_NE(juce::Component::getCurrentlyModalComponent(), nullptr);
        // The dialog is still open here, so its callback must cope with an editor that no longer
        // exists.
        editor.reset();
    }
    EXPECT_TRUE(runMessagesUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }))
        << "no dialog is left to block the next window";
    // Closing the window counts as cancelling: not even an empty library is made.
    EXPECT_FALSE(userFile().existsAsFile());
}

TEST_F(EditorSounds, ALibraryIsNeverWrittenPastWhatCanBeReadBack)
{
    auto& e = open();
    // The file is written directly here, so there is no save to make its folder first.
    userFile().getParentDirectory().createDirectory();
    // A valid library a few hundred bytes short of the limit: one more sound would pass it.
    const juce::String head = R"({"format": "Quelo synth preset library", "version": 1, "presets": [{"name": ")";
    const juce::String tail = R"(", "preset": {"values": {"7": 1}}}]})";
    // Brings the content to exactly 200 bytes below the limit. The text is plain ASCII, so its
    // length in characters is also its length in bytes. A further row with all its values needs
    // more than the 200 that are left.
    const auto padding = (int) quelo::input::maxFileBytes - head.length() - tail.length() - 200;
    const auto content = head + juce::String::repeatedString("a", padding) + tail;
    userFile().replaceWithText(content);
    // The file is still within the limit and can be read, so the refusal below has to come from
    // the size it would reach.
    e.listSounds(factoryLibrary, userFile());

    const auto result = e.saveSound("Bass: One Too Many");
    EXPECT_EQ(result.getErrorMessage(), "Your sound library " + userFile().getFullPathName() +
                                            " would grow past the 16 MB a library may hold, so nothing was saved and "
                                            "it was left as it is.");
    // The content has no line breaks that writing could convert, so the size on disk must still
    // equal its byte count.
    EXPECT_EQ(userFile().getSize(), (juce::int64) content.getNumBytesAsUTF8());
}
