/*
 * Drives the editor's commands without a user: importing presets, choosing rows, randomising,
 * loading PCM banks, and finding the folders where the file choosers start. A test writes files
 * into its temporary folder, opens the editor, calls the command directly, and then reads the
 * parameters, the status label with its tooltip, and the preset list. Importing fills the list and
 * remembers the source file, which is read again when a row is chosen. Import and bank folders are
 * kept in a settings file shared between tests, so the tests that depend on it delete it first.
 */
#include "editor/WindowSettings.h"
#include "presets/FactoryLibrary.h"
#include "presets/Randomiser.h"
#include "support/EditorFixture.h"
#include "support/FifoFixture.h"
#include "support/PatternDumpBuilder.h"

using namespace quelo::test;

namespace
{
// Puts the enabled state into the text, so that one comparison covers names, order and state of
// the rows.
juce::StringArray listed(const juce::ComboBox& box)
{
    juce::StringArray items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.add(box.getItemText(i) + (box.isItemEnabled(box.getItemId(i)) ? "" : " (disabled)"));
    return items;
}

/** Where an install under `root` puts the factory sounds and the app, with the factory library in
    place, in each system's layout. */
struct Install
{
    juce::File factory, app;
};
// Creates the presets folder and its library file. The app's path is just named, since the folder
// search works from the path and does not need the program to exist.
Install installUnder(const juce::File& root)
{
#ifdef _WIN32
    const Install install{ root.getChildFile("Quelovst/presets"), root.getChildFile("Quelovst/Quelovst.exe") };
#else
    const Install install{ root.getChildFile("usr/share/quelovst/presets"), root.getChildFile("usr/bin/quelovst") };
#endif
    install.factory.createDirectory();
    // The library file is what marks the folder as a factory folder, so an empty object will do;
    // the FactoryFolder test below finds nothing once that file is deleted.
    install.factory.getChildFile(quelo::factory::libraryFileName).replaceWithText("{}");
    return install;
}

/** A single preset whose "cutoff" byte (7) is the given value. */
juce::String presetWithCutoff(int cutoff)
{
    return R"({"format":"Quelo synth preset","version":2,"values":{"7":)" + juce::String(cutoff) + "}}";
}
} // namespace

TEST_F(EditorTest, ImportingADumpListsItsFiveSynthPartsAndChoosingOneImportsIt)
{
    PatternDumpBuilder builder;
    // Each part gets a cutoff of its own, 10 to 14, so the value read back tells which part was
    // imported.
    for (int part = 0; part < 5; ++part)
        builder.synthPart(part)[7] = (uint8_t) (10 + part); // cutoff
    const auto data = builder.sysex();
    (dir / "Live Set.syx").replaceWithData(data.data(), data.size());
    auto& e = open();

    e.importPresetFile(dir / "Live Set.syx");
    EXPECT_EQ(listed(e.presetBox), juce::StringArray({ "Synth 1", "Synth 2", "Synth 3", "Synth 4", "Synth 5" }));
    EXPECT_EQ(e.presetBox.getSelectedId(), 1);
    EXPECT_EQ(raw("cutoff"), 10.0f);
    EXPECT_EQ(e.seedLabel.getText(), "Preset loaded");
    EXPECT_TRUE(e.seedLabel.getTooltip().startsWith("Loaded Quelo preset \"Live Set\""));
    EXPECT_EQ(e.presetSourceFile, dir / "Live Set.syx");

    // The synchronous notification runs the box's handler before the call returns, so the result
    // can be read on the next line. Row ids count from 1, so id 3 is the part with cutoff 12.
    e.presetBox.setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(raw("cutoff"), 12.0f);
    EXPECT_EQ(e.seedLabel.getText(), "Preset loaded");
}

TEST_F(EditorTest, ALibraryListsTrimmedNamesDisablesRowsWithoutAPresetAndImportsTheFirstEnabledRow)
{
    (dir / "lib.json")
        .replaceWithText(R"({"format":"Quelo synth preset library","presets":[
            {"name":"No Sound"},
            {"name":"  Warm Bass  ","preset":)" +
                         presetWithCutoff(33) + R"(},
            "not an object",
            {"name":"","preset":)" +
                         presetWithCutoff(44) +
                         R"(},
            {"preset":)" +
                         presetWithCutoff(55) + "}]}");
    auto& e = open();
    e.importPresetFile(dir / "lib.json");

    // Rows without a usable name are numbered by their place in the file, counting the disabled
    // ones, which is why the fourth row is "Preset 4" and not "Preset 1".
    EXPECT_EQ(listed(e.presetBox),
              juce::StringArray({ "No Sound (disabled)", "Warm Bass", "Preset 3 (disabled)", "Preset 4", "Preset 5" }));
    EXPECT_EQ(e.presetBox.getSelectedId(), 2);
    EXPECT_EQ(raw("cutoff"), 33.0f) << "row 1, the first enabled one";
    EXPECT_EQ(e.seedLabel.getText(), "Preset loaded");

    // Id 5 has to reach the fifth entry. If disabled rows were left out of the count, another
    // preset or none would be imported.
    e.presetBox.setSelectedId(5, juce::sendNotificationSync);
    EXPECT_EQ(raw("cutoff"), 55.0f);
}

TEST_F(EditorTest, ALibraryWithNothingToImportChangesNeitherTheSoundNorTheStatus)
{
    (dir / "empty.json").replaceWithText(R"({"format":"Quelo synth preset library","presets":[]})");
    (dir / "disabled.json")
        .replaceWithText(R"({"format":"Quelo synth preset library","presets":[{"name":"A"},{"name":"B"}]})");
    auto& e = open();
    set("cutoff", 99);

    // An empty library is still a library: the list is emptied and shows its placeholder, but the
    // status stays as it was and does not turn to "Import failed".
    e.importPresetFile(dir / "empty.json");
    EXPECT_EQ(e.presetBox.getNumItems(), 0);
    EXPECT_EQ(e.presetBox.getText(), "");
    EXPECT_EQ(e.presetBox.getTextWhenNothingSelected(), "No preset library loaded");
    EXPECT_EQ(e.seedLabel.getText(), "SEED --");

    e.importPresetFile(dir / "disabled.json");
    EXPECT_EQ(listed(e.presetBox), juce::StringArray({ "A (disabled)", "B (disabled)" }));
    EXPECT_EQ(e.seedLabel.getText(), "SEED --");
    EXPECT_EQ(raw("cutoff"), 99.0f);
}

TEST_F(EditorTest, AFileThatIsNoPresetSaysImportFailedAndKeepsTheList)
{
    (dir / "single.json").replaceWithText(presetWithCutoff(20));
    (dir / "array.json").replaceWithText("[1, 2]");
    (dir / "broken.json").replaceWithText("{\"format\": ");
    auto& e = open();
    e.importPresetFile(dir / "single.json");
    EXPECT_EQ(listed(e.presetBox), juce::StringArray({ "single" }));

    // Valid JSON of the wrong kind has no parser message to show, so the tooltip is empty; the
    // broken file below has one.
    e.importPresetFile(dir / "array.json");
    EXPECT_EQ(e.seedLabel.getText(), "Import failed");
    EXPECT_EQ(e.seedLabel.getTooltip(), "");
    EXPECT_EQ(listed(e.presetBox), juce::StringArray({ "single" }));
    // The source file has to stay together with the list, or choosing a row of the old list would
    // read the wrong file.
    EXPECT_EQ(e.presetSourceFile, dir / "single.json");

    e.importPresetFile(dir / "broken.json");
    EXPECT_EQ(e.seedLabel.getText(), "Import failed");
    EXPECT_TRUE(e.seedLabel.getTooltip().isNotEmpty()) << "the parser's message";
    EXPECT_EQ(raw("cutoff"), 20.0f);
}

TEST_F(EditorTest, AnImportTheImporterRejectsShowsItsMessage)
{
    (dir / "empty.json").replaceWithText(R"({"format":"Quelo synth preset","version":2,"values":{}})");
    auto& e = open();
    e.importPresetFile(dir / "empty.json");
    EXPECT_EQ(e.seedLabel.getText(), "Import failed");
    // Asks the processor for the same import and compares, so the wording of the message is not
    // fixed here.
    EXPECT_EQ(e.seedLabel.getTooltip(), processor.importQueloPresetJson(dir / "empty.json", 0));
    // Unlike a file that is no preset, this one is recognised and so takes over the list; it fails
    // later, at its empty values.
    EXPECT_EQ(listed(e.presetBox), juce::StringArray({ "empty" }));
}

TEST_F(EditorTest, SelectingARowAfterTheFileWasDeletedDoesNothing)
{
    (dir / "lib.json")
        .replaceWithText(R"({"format":"Quelo synth preset library","presets":[{"name":"A","preset":)" +
                         presetWithCutoff(30) + R"(},{"name":"B","preset":)" + presetWithCutoff(40) + "}]}");
    auto& e = open();
    e.importPresetFile(dir / "lib.json");
    ASSERT_EQ(raw("cutoff"), 30.0f);
    // Replaces both the imported sound and the "Preset loaded" status, so an import or an error
    // message caused by the next choice would show.
    e.randomizeSound();
    const float randomCutoff = raw("cutoff");
    const auto status = e.seedLabel.getText();

    (dir / "lib.json").deleteFile();
    // Choosing a row reads the file again, and here it is gone. Sound and status both have to
    // stay.
    e.presetBox.setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(raw("cutoff"), randomCutoff);
    EXPECT_EQ(e.seedLabel.getText(), status);
}

TEST_F(EditorTest, AnImportKeepsTheWaveItBringsForTheTypeItBrings)
{
    // Byte 0 is the wave, byte 2 the oscillator type: the type arrives after a wave it can show.
    (dir / "dual.json").replaceWithText(R"({"format":"Quelo synth preset","version":2,"values":{"0":17,"2":1}})");
    auto& e = open();
    e.importPresetFile(dir / "dual.json");
    EXPECT_EQ(raw("oscType"), 1.0f);
    // Resetting the wave on each change of type would lose the 17 that the preset brought along.
    EXPECT_EQ(raw("wave"), 17.0f);
    // The text comes from the wave list of type 1, so the list has to be refilled before the wave
    // is shown in it.
    EXPECT_EQ(e.waveCombo.combo.getText(), "OSC1 Sine + OSC2 Triangle");
    EXPECT_EQ(e.edit1Dial.caption.getText(), "OSC BALANCE");
}

TEST_F(EditorTest, RandomShowsTheWholeSixtyFourBitSeedAndRelabelsTheKnobs)
{
    auto& e = open();
    // Stands for the message of an earlier import, which the new seed must replace.
    e.seedLabel.setTooltip("kept");
    e.randomButton.onClick();
    const auto text = e.seedLabel.getText();
    ASSERT_TRUE(text.startsWith("SEED "));
    const auto digits = text.fromFirstOccurrenceOf("SEED ", false, false);
    // The seed is a signed 64-bit number, so a minus sign is allowed.
    ASSERT_TRUE(digits.containsOnly("-0123456789"));
    EXPECT_EQ(e.seedLabel.getTooltip(), "Click to copy the seed") << "not an earlier import's message";

    // The shown seed gives the same sound again, so it is the whole seed that was used.
    ZYRVSTAudioProcessor again;
    // Reads the digits back as 64 bits; an ordinary int would lose the upper half of the seed and
    // give another sound.
    quelo::randomizeParameters(again.getParameters(), digits.getLargeIntValue());
    for (auto* p : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*>(p)->getParameterID();
        // The fixture's raw() reads the editor's processor, while the qualified one reads the
        // processor it is given.
        EXPECT_EQ(raw(id.toRawUTF8()), quelo::test::raw(again, id.toRawUTF8())) << id;
    }

    // The labels were rebuilt for whatever types the randomiser chose.
    EXPECT_EQ(e.lastOscType, (int) raw("oscType"));
    EXPECT_EQ(e.lastFxType[0], (int) raw("fx1Type"));
    EXPECT_EQ(e.oscTypeCombo.combo.getSelectedItemIndex(), (int) raw("oscType"));
}

TEST_F(EditorTest, LoadingABankShowsItsNameAndAnInformationAlertAndAFailureAWarning)
{
    writeWav(dir / "a.wav", 500);
    (dir / "pcm_bank.json").replaceWithText(R"({"name":"Tape Choir","slots":[{"index":4,"file":"a.wav"}]})");
    (dir / "bad.json").replaceWithText(R"({"name":"Bad","slots":[]})");
    auto& e = open();

    // The command returns the icon, title and text of its alert, so the outcome can be checked
    // without a message box on screen.
    const auto failedFirst = e.loadPcmBankFile(dir / "bad.json");
    EXPECT_EQ(failedFirst.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ(e.pcmLabel.getText(), "PCM: internal proxy") << "no bank loaded, so unchanged";

    const auto loaded = e.loadPcmBankFile(dir / "pcm_bank.json");
    EXPECT_EQ(loaded.icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ(loaded.title, "PCM Bank");
    EXPECT_TRUE(loaded.message.startsWith("Loaded PCM bank:"));
    EXPECT_EQ(e.pcmLabel.getText(), "PCM: Tape Choir");

    const auto failed = e.loadPcmBankFile(dir / "bad.json");
    EXPECT_EQ(failed.icon, juce::MessageBoxIconType::WarningIcon);
    // Loads the bad file once more, directly, to get the text to compare with. That fails as well
    // and leaves Tape Choir in place for the next check.
    EXPECT_EQ(failed.message, processor.loadPcmBank(dir / "bad.json"));
    EXPECT_EQ(e.pcmLabel.getText(), "PCM: Tape Choir") << "the bank still loaded";
}

#ifndef _WIN32 // POSIX only (FIFOs, modes, /proc); Windows has its counterparts in WindowsFilesTest.cpp
TEST_F(EditorTest, AFifoIsRefusedAtOnceAndLongNamesAreShortenedInTheSelector)
{
    Fifo fifo(dir / "pipe.json");
    Fifo dump(dir / "pipe.syx");
    auto& e = open();
    // Both endings are tried, as JSON presets and SysEx dumps are different formats and each has
    // to refuse the pipe before opening it.
    for (const auto& file : { fifo.file, dump.file })
    {
        e.importPresetFile(file);
        EXPECT_EQ(e.seedLabel.getText(), "Import failed");
        EXPECT_TRUE(e.seedLabel.getTooltip().contains("not a regular file (a device, pipe or socket)"))
            << e.seedLabel.getTooltip();
    }
    EXPECT_FALSE(fifo.someoneBlocked());
    EXPECT_FALSE(dump.someoneBlocked());

    const auto longName = juce::String::repeatedString("x", 1000000);
    (dir / "lib.json")
        .replaceWithText(R"({"format":"Quelo synth preset library","presets":[{"name":")" + longName +
                         R"(","preset":)" + presetWithCutoff(33) + "}]}");
    e.importPresetFile(dir / "lib.json");
    const auto shown = juce::String::repeatedString("x", 63) + juce::String(juce::CharPointer_UTF8("\xe2\x80\xa6"));
    // A name of a million characters shrinks to 63 and an ellipsis, in the list as well as in the
    // tooltip.
    EXPECT_EQ(listed(e.presetBox), juce::StringArray({ shown }));
    EXPECT_TRUE(e.seedLabel.getTooltip().startsWith("Loaded Quelo preset \"" + shown + "\""));
}
#endif

TEST_F(EditorTest, TheStatusLineCopiesTheSeedOrShowsTheWholeImportMessageAndTooltipsAppear)
{
    auto& e = open();
    EXPECT_FALSE(e.statusLineAlert().has_value()) << "SEED -- has nothing to copy or show";

    // The longest seed fits the line at full width: no squeezing.
    const auto longest = "SEED " + juce::String(std::numeric_limits<juce::int64>::min());
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(e.seedLabel.getFont(), longest, 0.0f, 0.0f);
    // The label's border takes up part of its width, so the text has to fit what is left.
    const auto room = e.seedLabel.getBorderSize().subtractedFrom(e.seedLabel.getLocalBounds()).getWidth();
    EXPECT_LE(glyphs.getBoundingBox(0, -1, true).getWidth(), (float) room) << longest;

    (dir / "broken.json").replaceWithText("{ \"format\": ");
    e.importPresetFile(dir / "broken.json"); // a failure, then a seed: the seed's tip is no failure
    e.randomizeSound();
    EXPECT_EQ(e.seedLabel.getTooltip(), "Click to copy the seed");
    // Puts other text on the clipboard first, so the comparison below proves that the call copied
    // the seed.
    juce::SystemClipboard::copyTextToClipboard("something else");
    // With a seed on the line the call copies it and returns nothing; after a failed import it
    // returns an alert with the whole message.
    EXPECT_FALSE(e.statusLineAlert().has_value());
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), e.seedLabel.getText());
    EXPECT_TRUE(e.seedLabel.getText().startsWith("SEED "));

    e.importPresetFile(dir / "broken.json");
    ASSERT_EQ(e.seedLabel.getText(), "Import failed");
    const auto alert = e.statusLineAlert();
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ(alert->icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ(alert->title, "Import failed");
    EXPECT_EQ(alert->message, e.seedLabel.getTooltip());
    EXPECT_TRUE(alert->message.isNotEmpty());

    // The window shows tooltips itself, in a host or the app alike.
    EXPECT_EQ(e.tooltipWindow.getParentComponent(), &e);
}

TEST_F(EditorTest, ChoosingTheSelectedPresetAgainImportsItAgain)
{
    (dir / "lib.json")
        .replaceWithText(R"({"format":"Quelo synth preset library","presets":[{"name":"A","preset":)" +
                         presetWithCutoff(33) + R"(},{"name":"B","preset":)" + presetWithCutoff(44) + "}]}");
    auto& e = open();
    e.importPresetFile(dir / "lib.json");
    // JUCE's setSelectedId sends no change when the id is already selected, so choosing the same
    // row twice is tested through rowChosen.
    e.presetBox.rowChosen(2);
    ASSERT_EQ(raw("cutoff"), 44.0f);

    set("cutoff", 100.0f); // an edit
    e.presetBox.rowChosen(2);
    EXPECT_EQ(raw("cutoff"), 44.0f) << "choosing B again undid the edit";
    EXPECT_EQ(e.presetBox.getSelectedId(), 2);
    EXPECT_EQ(e.seedLabel.getText(), "Preset loaded");
}

TEST_F(EditorTest, APresetSourceShownWithoutImportListsItsRowsWithTheChosenOneAndKeepsTheSound)
{
    // As the snapshot tool shows the window of a sound it imported itself.
    namespace settings = quelo::windowsettings;
    // A folder kept by an earlier test would spoil the last check, which expects none.
    settings::settingsFile().deleteFile();
    const juce::File library(juce::File(QUELOVST_EXAMPLES).getChildFile("presets/quelo-library.json"));
    auto& e = open();
    set("cutoff", 33.0f);
    e.showPresetSource(library, 1);
    EXPECT_EQ(e.presetBox.getText(), "Glass Pad");
    EXPECT_GT(e.presetBox.getNumItems(), 2);
    e.showPresetSource(library, 99);
    EXPECT_EQ(e.presetBox.getSelectedId(), 1) << "a row the file has not: its first";
    EXPECT_EQ(raw("cutoff"), 33.0f) << "nothing was imported";
    // An empty File means that no folder is stored. A real import would have stored the library's
    // folder.
    EXPECT_EQ(settings::loadImportFolder(settings::settingsFile()), juce::File()) << "and nothing kept";
}

TEST_F(EditorTest, LoadPcmBankStartsInTheLastBanksFolderOrTheInstalledExampleBank)
{
    namespace settings = quelo::windowsettings;
    const auto file = settings::settingsFile();
    file.deleteFile();
    // A zoom that is not part of this test, saved so that the check further down can show that
    // storing a folder keeps the other settings.
    ASSERT_TRUE(settings::saveZoom(file, 150).wasOk());
    const auto [factory, installedApp] = installUnder(dir.folder);
    EXPECT_EQ(ZYRVSTAudioProcessorEditor::pcmBankStartFolder(installedApp), juce::File())
        << "no example bank is installed yet";
    // The example bank lies beside the presets folder, so its place follows from the factory
    // folder in either layout.
    const auto example = factory.getSiblingFile("pcm-bank");
    ASSERT_TRUE(juce::File(QUELOVST_EXAMPLE_BANK).copyDirectoryTo(example));
    EXPECT_EQ(ZYRVSTAudioProcessorEditor::pcmBankStartFolder(installedApp), example);

    // A bank loaded from elsewhere moves the start there, whether it loads or not.
    const auto mine = dir / "My Banks";
    ASSERT_TRUE(juce::File(QUELOVST_EXAMPLE_BANK).copyDirectoryTo(mine));
    auto& e = open();
    e.loadPcmBankFile(mine.getChildFile("pcm_bank.json"));
    EXPECT_EQ(ZYRVSTAudioProcessorEditor::pcmBankStartFolder(installedApp), mine);
    const auto broken = dir / "Broken";
    broken.createDirectory();
    // This manifest cannot be parsed, yet its folder is kept, because the folder is stored whether
    // or not the load succeeds.
    broken.getChildFile("pcm_bank.json").replaceWithText("{ nope");
    e.loadPcmBankFile(broken.getChildFile("pcm_bank.json"));
    EXPECT_EQ(ZYRVSTAudioProcessorEditor::pcmBankStartFolder(installedApp), broken);
    EXPECT_EQ(settings::loadZoom(file), 150) << "the other settings stay";

    broken.deleteRecursively();
    EXPECT_EQ(ZYRVSTAudioProcessorEditor::pcmBankStartFolder(installedApp), example)
        << "a folder that is gone is not offered";
    // Leaves no settings behind that a later test could pick up.
    file.deleteFile();
}

TEST_F(EditorTest, ImportStartsInTheFolderOfTheLastImportAndKeepsTheOtherSettings)
{
    namespace settings = quelo::windowsettings;
    const auto file = settings::settingsFile();
    file.deleteFile();
    ASSERT_TRUE(settings::saveZoom(file, 150).wasOk());
    const auto [factory, installedApp] = installUnder(dir.folder);
    EXPECT_EQ(ZYRVSTAudioProcessorEditor::importStartFolder(installedApp), factory) << "nothing imported yet";

    const auto sets = dir / "My Sets";
    sets.createDirectory();
    sets.getChildFile("lead.json").replaceWithText(presetWithCutoff(33));
    auto& e = open();
    e.importPresetFile(sets.getChildFile("lead.json"));
    EXPECT_EQ(ZYRVSTAudioProcessorEditor::importStartFolder(installedApp), sets);
    EXPECT_EQ(settings::loadZoom(file), 150);

    // A file that does not import still moves the start: the user was looking in that folder.
    const auto other = dir / "Other";
    other.createDirectory();
    other.getChildFile("broken.json").replaceWithText("{ nope");
    e.importPresetFile(other.getChildFile("broken.json"));
    // Needs no app path, since a kept folder that still exists comes before the factory folder.
    EXPECT_EQ(ZYRVSTAudioProcessorEditor::importStartFolder(), other);

    other.deleteRecursively();
    EXPECT_EQ(ZYRVSTAudioProcessorEditor::importStartFolder(installedApp), factory)
        << "a folder that is gone is not offered";

#ifndef _WIN32 // FIFOs, and names with a line break, are POSIX's
    // A settings file that cannot be read is not rewritten without the settings it may hold.
    Fifo fifo(file.getSiblingFile("unreadable.settings"));
    ASSERT_TRUE(fifo.wasCreated());
    // Saving one setting means reading the others first. When that is not possible, the save has
    // to fail instead of writing a file that holds the folder alone.
    EXPECT_TRUE(settings::saveImportFolder(file.getSiblingFile("unreadable.settings"), sets).failed());
    EXPECT_FALSE(fifo.someoneBlocked());
    EXPECT_TRUE(settings::saveImportFolder(file, juce::File("/tmp/two\nlines")).failed());
#endif
    file.deleteFile();
}

#ifndef _WIN32 // the Linux install layouts; WindowsFilesTest.cpp has the Windows ones
TEST(FactoryFolder, IsFoundFromTheProgramOrAnyPlugInOfAnInstall)
{
    const juce::TemporaryFile root;
    const auto prefix = root.getFile().getChildFile("prefix");
    const auto presets = prefix.getChildFile("share/quelovst/presets");
    ASSERT_TRUE(presets.createDirectory());
    presets.getChildFile(quelo::factory::libraryFileName).replaceWithText("{}");
    // None of these binaries exists; the folder is worked out from the path alone, going up as
    // many levels as each install layout has.
    for (const char* binary :
         { "bin/quelovst", "bin/quelovst-render", "lib/vst3/Quelovst.vst3/Contents/x86_64-linux/Quelovst.so",
           "lib/lv2/Quelovst.lv2/Quelovst.so", "lib/clap/Quelovst/Quelovst.clap" })
        EXPECT_EQ(quelo::factory::findFactoryFolder(prefix.getChildFile(binary)), presets) << binary;

    // Only the install layouts are looked at: a build, or a plug-in copied anywhere else, does not
    // take a share/quelovst/presets that lies somewhere above it.
    const bool installedOnThisMachine =
        juce::File("/usr/share/quelovst/presets").getChildFile(quelo::factory::libraryFileName).existsAsFile() ||
        juce::File("/usr/local/share/quelovst/presets").getChildFile(quelo::factory::libraryFileName).existsAsFile();
    // On a machine with Quelovst installed, the search could answer with that system folder, so
    // "nothing found" is checked just where there is none.
    if (!installedOnThisMachine)
    {
        // The last path has a proper plug-in layout, but its prefix would be prefix/bin, and no
        // share folder lies there.
        for (const char* elsewhere : { "build/Quelovst_artefacts/Release/Standalone/Quelovst",
                                       "copies/Quelovst.vst3/Contents/x86_64-linux/Quelovst.so",
                                       "plugins/vst3/Quelovst.vst3/Contents/x86_64-linux/Quelovst.so",
                                       "x/Quelovst.lv2/Quelovst.so", "y/Quelovst.clap", "z/Quelovst/Quelovst.clap",
                                       "share/quelovst", "bin/lib/lv2/Quelovst.lv2/Quelovst.so" })
            EXPECT_EQ(quelo::factory::findFactoryFolder(prefix.getChildFile(elsewhere)), juce::File()) << elsewhere;

        // The folder stays and its library file goes, which is enough for it to count no longer.
        presets.getChildFile(quelo::factory::libraryFileName).deleteFile();
        EXPECT_EQ(quelo::factory::findFactoryFolder(prefix.getChildFile("bin/quelovst")), juce::File());
    }
    // The folder still has files in it, so it has to be removed with its contents.
    root.getFile().deleteRecursively();
}
#endif

// Run by the next test as a program of its own; prints the file it runs from.
TEST(RunningBinary, DISABLED_PrintsItself)
{
    // The words before the path are what the next test looks for among the other output of the
    // child program.
    std::printf("running binary: %s\n", quelo::runningBinary().getFullPathName().toRawUTF8());
}

#ifndef _WIN32 // POSIX only (FIFOs, modes, /proc); Windows has its counterparts in WindowsFilesTest.cpp
TEST(RunningBinary, IsTheProgramsOwnFileWhenItIsStartedByNameFromAnotherFolder)
{
    // Started by name through PATH, as a menu entry or a shell starts the app, from a folder that
    // is not the program's.
    const auto self = juce::File("/proc/self/exe").getLinkedTarget();
    ASSERT_TRUE(self.existsAsFile());
    const juce::TemporaryFile elsewhere;
    ASSERT_TRUE(elsewhere.getFile().createDirectory());
    // PATH holds nothing but the program's own folder, and the shell starts it by its bare name.
    // Resolving that name against the current folder would give a path under the temporary folder,
    // which is the mistake this test would catch.
    const auto command = "cd '" + elsewhere.getFile().getFullPathName() + "' && PATH='" +
                         self.getParentDirectory().getFullPathName() + "' '" + self.getFileName() +
                         "' --gtest_filter=RunningBinary.DISABLED_PrintsItself --gtest_also_run_disabled_tests";
    juce::ChildProcess child;
    ASSERT_TRUE(child.start(juce::StringArray{ "/bin/sh", "-c", command }));
    const auto output = child.readAllProcessOutput();
    // The line break at the end makes sure that the whole path matched and not just the start of a
    // longer one.
    EXPECT_TRUE(output.contains("running binary: " + self.getFullPathName() + "\n")) << output;
    elsewhere.getFile().deleteRecursively();
}
#endif
