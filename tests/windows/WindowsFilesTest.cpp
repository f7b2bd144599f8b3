// The file layer's promises on Windows, where POSIX's FIFOs, device nodes and modes have these
// counterparts: reserved device names, folders, files another program holds, long paths and names
// in any script.
#include "common/WindowsFiles.h"
#include "common/InputFiles.h"
#include "common/OutputFiles.h"
#include "common/UserFolders.h"
#include "editor/WindowSettings.h"
#include "presets/FactoryLibrary.h"
#include "support/PcmFixtures.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace quelo::test;

namespace
{
// Goes through writeWholeFile as a caller of the file layer would, so a refusal comes back as a
// Result whose message the tests can compare word for word. The lambda only fills the temporary
// file; putting it under the target's name is left to the layer.
juce::Result writeText(const juce::File& target, const char* text)
{
    return quelo::output::writeWholeFile(target, [text](const juce::File& temporary)
                                         { return temporary.replaceWithText(text); });
}

// A failed read gives "(unread)" instead of an empty text, so a comparison with the expected
// content fails visibly and cannot be confused with a file that was read but held nothing.
juce::String readText(const juce::File& file)
{
    juce::MemoryBlock data;
    return quelo::input::readWholeFile(file, data).wasOk() ? data.toString() : juce::String("(unread)");
}

// Lists folders as well as files, one level deep, so that a temporary file left behind or a file
// made under a device's name shows up. The names are sorted because the order of a folder search
// is nothing to compare against.
juce::StringArray namesIn(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        names.add(entry.getFileName());
    names.sort(false);
    return names;
}

/** A file opened with no sharing, as a program that holds it open for itself has it. */
struct HeldFile
{
    // A share mode of 0 makes other attempts to open the file fail for as long as this handle is
    // open. OPEN_EXISTING never creates the file, so a wrong path leaves an invalid handle, which
    // the test has to check for itself.
    explicit HeldFile(const juce::File& file)
        : handle(CreateFileW(quelo::windowsfiles::systemPath(file).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    // Closing the handle ends the hold, so the object's scope decides how long the file is locked.
    ~HeldFile()
    {
        // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null, and then there is
        // nothing to close.
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    HANDLE handle;
};
} // namespace

// Reading, checking and writing must each refuse the same names. The list varies the spelling: a
// bare name, lower case, an extension, and a space before the extension, because Windows can take
// such names for the device whatever folder they are in.
TEST(WindowsFiles, ReservedDeviceNamesAndFoldersAreRefusedAndNeverOpened)
{
    TempFolder dir;
    (dir / "folder.json").createDirectory();
    // (juce::File keeps no "\\.\" path: it takes "\\.\pipe\x" for a share named pipe.)
    for (const auto& device :
         { dir / "NUL", dir / "con.json", dir / "COM1.syx", dir / "aux .wav", juce::File("C:\\CONOUT$") })
    {
        juce::MemoryBlock data;
        EXPECT_EQ(quelo::input::readWholeFile(device, data).getErrorMessage(),
                  "it is not a regular file (a device, pipe or socket).")
            << device.getFullPathName();
        // The check alone must give the same words as the read, so callers that only check first
        // report the same reason.
        EXPECT_EQ(quelo::input::checkRegularFile(device).getErrorMessage(),
                  "it is not a regular file (a device, pipe or socket).");
        EXPECT_EQ(writeText(device, "x").getErrorMessage(),
                  "'" + device.getFullPathName() +
                      "' is not a regular file (a device, pipe or socket); it is left as it is");
        // A device is neither a file nor a folder here; a caller that asks before writing gets an
        // answer of its own for it.
        EXPECT_EQ(quelo::output::whatNameHolds(device), quelo::output::NameHolds::other);
    }
    juce::MemoryBlock data;
    EXPECT_EQ(quelo::input::readWholeFile(dir / "folder.json", data).getErrorMessage(), "it is a folder, not a file.");
    EXPECT_EQ(quelo::input::readWholeFile(dir / "absent.json", data).getErrorMessage(), "the file does not exist.");
    EXPECT_EQ(writeText(dir / "folder.json", "x").getErrorMessage(),
              "'" + (dir / "folder.json").getFullPathName() + "' is a folder; give the name of a file to write");
    EXPECT_EQ(quelo::output::whatNameHolds(dir / "folder.json"), quelo::output::NameHolds::folder);
    EXPECT_EQ(namesIn(dir.folder), juce::StringArray{ "folder.json" }) << "nothing was made beside them";
}

// The hold lasts for the inner block only. Inside it both reading and writing must fail; after it
// the old content is read back to show that the refused write changed nothing.
TEST(WindowsFiles, AFileAnotherProgramHoldsIsRefusedAndLeftWhole)
{
    TempFolder dir;
    const auto file = dir / "held.json";
    ASSERT_TRUE(file.replaceWithText("{\"kept\":1}"));
    {
        const HeldFile held(file);
        // Without a valid handle nobody would hold the file, and the checks below would run
        // against an ordinary one.
        ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
        juce::MemoryBlock data;
        EXPECT_EQ(quelo::input::readWholeFile(file, data).getErrorMessage(), "the file could not be read.");
        EXPECT_EQ(writeText(file, "new").getErrorMessage(), "cannot write '" + file.getFullPathName() + "'");
        EXPECT_EQ(namesIn(dir.folder), juce::StringArray{ "held.json" }) << "the temporary file is gone";
    }
    // Read only after the block has closed the handle, as the file cannot be opened before that.
    EXPECT_EQ(readText(file), "{\"kept\":1}");
}

TEST(WindowsFiles, AReadOnlyFileIsNotReplacedAndAWritableOneIsReplacedWhole)
{
    TempFolder dir;
    const auto file = dir / "sound.json";
    ASSERT_TRUE(file.replaceWithText("old"));
    // The target already exists here, so this covers replacing a file and not just creating one.
    ASSERT_TRUE(writeText(file, "new").wasOk());
    EXPECT_EQ(readText(file), "new");

    ASSERT_TRUE(file.setReadOnly(true));
    // Only the failure is asked for, not its wording; the two checks after it show that the old
    // content stayed and that no temporary file was left.
    EXPECT_TRUE(writeText(file, "newer").failed());
    EXPECT_EQ(readText(file), "new");
    EXPECT_EQ(namesIn(dir.folder), juce::StringArray{ "sound.json" });
    // Windows refuses to delete a read-only file, so the attribute is taken off again before the
    // temporary folder goes out of scope.
    file.setReadOnly(false);
}

TEST(WindowsFiles, PathsLongerThan260CharactersAndNamesInAnyScriptAreReadAndWritten)
{
    TempFolder dir;
    auto folder = dir.folder;
    // Each round adds 41 characters, a separator and 40 letters. From a folder of 50 characters
    // the lengths run 91, 132 and so on to 296, which is still below 300, and end at 337 after
    // seven rounds. Each single name stays far below the 255 characters a name may have.
    while (folder.getFullPathName().length() < 300)
    {
        folder = folder.getChildFile(juce::String::repeatedString("d", 40));
        // CreateDirectoryW makes one level at a time, so each folder must exist before the next is
        // made in it. It gets the path from systemPath because a plain path of this length is
        // beyond its usual limit.
        ASSERT_NE(CreateDirectoryW(quelo::windowsfiles::systemPath(folder).c_str(), nullptr), 0);
    }
    // The second name is spelled as escaped UTF-8 bytes, so it does not depend on the encoding the
    // compiler assumes for this source file.
    const auto names = { juce::String("long.json"),
                         juce::String(juce::CharPointer_UTF8(
                             "\xd0\x97\xd0\xb2\xd1\x83\xd0\xba \xe9\x9f\xb3 \xce\xae\xcf\x87\xce\xbf\xcf\x82.json")) };
    for (const auto& name : names)
    {
        // Both names are tried in the deep folder and in the short one, four cases in all, so a
        // failure tells a problem of length from one of script; the printed length shows which
        // folder it was.
        for (const auto& target : { folder.getChildFile(name), dir.folder.getChildFile(name) })
        {
            EXPECT_TRUE(writeText(target, "{\"sound\":1}").wasOk()) << target.getFullPathName().length();
            EXPECT_EQ(readText(target), "{\"sound\":1}") << target.getFullPathName().length();
            EXPECT_EQ(quelo::output::whatNameHolds(target), quelo::output::NameHolds::file);
        }
    }
    // Looks the second name up through juce::File in the short folder. Reading back through the
    // same layer would also succeed if writing and reading altered the name in the same way.
    EXPECT_TRUE(dir.folder.getChildFile(*std::next(names.begin())).existsAsFile()) << "the name is kept as given";
}

TEST(WindowsFiles, TheWindowSettingsLiveInTheRoamingApplicationData)
{
    const auto appData = juce::SystemStats::getEnvironmentVariable("APPDATA", {});
    // juce::File is meant for absolute paths, so the test stops here if the variable gives none.
    ASSERT_TRUE(juce::File::isAbsolutePath(appData));
    EXPECT_EQ(quelo::userSettingsFolder(), juce::File(appData));
    EXPECT_EQ(quelo::windowsettings::settingsFile(), juce::File(appData).getChildFile("Quelovst\\window.settings"));
}

// Runs in three steps whose order matters: programs beside a planted folder, then places that must
// not find it, and last the registry, which is changed only after the result without that change
// has been kept in installed.
TEST(WindowsFiles, TheFactoryFolderIsFoundBesideTheProgramsAndWhereTheInstallerRecordedItForThePlugIns)
{
    TempFolder dir;
    const auto install = dir / "Quelovst";
    const auto presets = install.getChildFile("presets");
    ASSERT_TRUE(presets.createDirectory());
    presets.getChildFile(quelo::factory::libraryFileName).replaceWithText("{}");
    // The programs themselves are never created: the search works from the path it is given, and
    // only the presets folder and its library file exist.
    for (const char* program : { "Quelovst.exe", "quelovst-render.exe", "quelovst-snapshot.exe" })
        EXPECT_EQ(quelo::factory::findFactoryFolder(install.getChildFile(program)), presets) << program;

    // A plug-in is found through the folder the installer records, which this test does not set:
    // copied plug-ins and a build's programs find nothing of the planted folder.
    const auto installed = quelo::factory::findFactoryFolder(dir / "nowhere.clap");
    for (const char* elsewhere : { "Quelovst/presets/Quelovst.exe", "Quelovst.vst3/Contents/x86_64-win/Quelovst.vst3",
                                   "CLAP/Quelovst.clap", "Quelovst/Quelovst.clap" })
        EXPECT_EQ(quelo::factory::findFactoryFolder(install.getChildFile(elsewhere)), installed) << elsewhere;
    // Gives the loop above its meaning: were installed the planted folder itself, every comparison
    // there would hold although the folder had been found.
    EXPECT_NE(installed, presets);

    // The plug-ins find it where the installer recorded the install folder. (One test with the above,
    // as the registry is the prefix's, which tests running side by side share.)
    const auto elsewhere = dir / "Somewhere Else";
    ASSERT_TRUE(elsewhere.getChildFile("presets").createDirectory());
    elsewhere.getChildFile("presets").getChildFile(quelo::factory::libraryFileName).replaceWithText("{}");
    // The registry functions take the value's name after the last backslash, so the key ends in
    // one here and the value name is simply appended.
    const juce::String key = "HKEY_LOCAL_MACHINE\\" + juce::String(quelo::factory::installKey) + "\\";
    // Kept so that the end of the test can put back what the registry held.
    const auto before = juce::WindowsRegistry::getValue(key + quelo::factory::installFolderValue);
    ASSERT_TRUE(juce::WindowsRegistry::setValue(key + quelo::factory::installFolderValue, elsewhere.getFullPathName()));
    const auto vst3 =
        juce::File("C:\\Program Files\\Common Files\\VST3\\Quelovst.vst3\\Contents\\x86_64-win\\Quelovst.vst3");
    const auto clap = juce::File("C:\\Program Files\\Common Files\\CLAP\\Quelovst.clap");
    EXPECT_EQ(quelo::factory::findFactoryFolder(vst3), elsewhere.getChildFile("presets"));
    EXPECT_EQ(quelo::factory::findFactoryFolder(clap), elsewhere.getChildFile("presets"));
    // A relative folder recorded there is none.
    ASSERT_TRUE(juce::WindowsRegistry::setValue(key + quelo::factory::installFolderValue, "Somewhere Else"));
    // With a relative path recorded, the answer must be the one found before the test wrote to the
    // registry.
    EXPECT_EQ(quelo::factory::findFactoryFolder(clap), installed);
    // An empty value is taken to mean that nothing was recorded, so the key made by this test is
    // removed; otherwise the old value returns. deleteKey wants the key without the trailing
    // backslash.
    if (before.isEmpty())
        juce::WindowsRegistry::deleteKey(key.dropLastCharacters(1));
    else
        juce::WindowsRegistry::setValue(key + quelo::factory::installFolderValue, before);
}

// In an executable, the running binary and JUCE's current executable are the same file; the
// extension confirms that it is a program and not a library.
TEST(WindowsFiles, TheRunningBinaryIsTheTestProgram)
{
    EXPECT_EQ(quelo::runningBinary(), juce::File::getSpecialLocation(juce::File::currentExecutableFile));
    EXPECT_TRUE(quelo::runningBinary().hasFileExtension("exe"));
}
