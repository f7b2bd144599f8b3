// The window's settings file as other programs and users leave it: large, with bytes that are no
// UTF-8, and written by two programs at once.
#include "editor/WindowSettings.h"
#include "support/PcmFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace quelo::test;
namespace settings = quelo::windowsettings;

namespace
{
std::string bytesOf(const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    return { static_cast<const char*>(data.getData()), data.getSize() };
}

void writeBytes(const juce::File& file, const std::string& bytes)
{
    ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
}
} // namespace

TEST(WindowSettings, AFileLargerThanSettingsCanBeIsNeitherReadNorRewritten)
{
    TempFolder dir;
    const auto file = dir / "window.settings";
    std::string huge = "zoom=150\n";
    for (int i = 0; i < 200000; ++i)
        huge.append("k").append(std::to_string(i)).append("=v\n");
    writeBytes(file, huge);
    EXPECT_EQ(settings::loadZoom(file), settings::defaultZoom);
    const auto saved = settings::saveZoom(file, 125);
    EXPECT_TRUE(saved.failed());
    EXPECT_TRUE(saved.getErrorMessage().contains("larger than a settings file can be")) << saved.getErrorMessage();
    EXPECT_EQ(bytesOf(file), huge);

    // Up to the limit it is a settings file like any other.
    std::string full = "zoom=150\n";
    while (full.size() < (size_t) settings::largestFile - 20)
        full += "x=y\n";
    writeBytes(file, full);
    EXPECT_EQ(settings::loadZoom(file), 150);
    EXPECT_TRUE(settings::saveZoom(file, 125).wasOk());
    EXPECT_EQ(settings::loadZoom(file), 125);
}

TEST(WindowSettings, LinesThatAreNoUtf8OrHoldAZeroByteAreKeptAsTheyAreAndPathsRoundTrip)
{
    TempFolder dir;
    const auto file = dir / "window.settings";
    const std::string latin1 = "importFolder=/home/j\xf6rg/Kl\xe4nge\n";
    const std::string zero = std::string("other=a\0b", 9) + "\n";
    writeBytes(file, zero + latin1 + "later=kept\n");

    // A folder named in bytes this program cannot read is none, and stays in the file.
    EXPECT_EQ(settings::loadImportFolder(file), juce::File());
    ASSERT_TRUE(settings::saveZoom(file, 150).wasOk());
    EXPECT_EQ(bytesOf(file), zero + latin1 + "later=kept\nzoom=150\n");
    EXPECT_EQ(settings::loadZoom(file), 150);

    // A folder with any UTF-8 name comes back exactly, and replaces the one that could not be read.
    const auto folder = dir / juce::CharPointer_UTF8("Kl\xc3\xa4nge \xe2\x99\xab \xe6\x97\xa5\xe6\x9c\xac");
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(settings::saveImportFolder(file, folder).wasOk());
    EXPECT_EQ(settings::loadImportFolder(file), folder);
    EXPECT_EQ(settings::loadZoom(file), 150);
    EXPECT_NE(bytesOf(file).find(zero), std::string::npos);
    EXPECT_NE(bytesOf(file).find("later=kept\n"), std::string::npos);
}

// Run by the next test as programs of their own: saves one setting once another file appears, so
// that two of them save at the same moment.
TEST(WindowSettings, DISABLED_SavesOneSettingOnTheSignal)
{
    const char* path = std::getenv("QUELOVST_SETTINGS_FILE");
    const char* key = std::getenv("QUELOVST_SETTINGS_KEY");
    ASSERT_TRUE(path != nullptr && key != nullptr);
    const juce::File file(path), go = juce::File(path).getSiblingFile("go");
    for (int spins = 0; !go.exists() && spins < 100000000; ++spins)
    {
    }
    const auto saved = std::string(key) == "zoom" ? settings::saveZoom(file, 150)
                                                  : settings::saveImportFolder(file, file.getParentDirectory());
    ASSERT_TRUE(saved.wasOk()) << saved.getErrorMessage();
}

#ifndef _WIN32 // started through /bin/sh from /proc/self/exe
TEST(WindowSettings, TwoProgramsSavingAtOnceLoseNothing)
{
    const auto self = juce::File("/proc/self/exe").getLinkedTarget();
    int lost = 0;
    for (int round = 0; round < 16; ++round)
    {
        TempFolder dir;
        const auto file = dir / "window.settings";
        juce::ChildProcess zoom, folder;
        const auto start = [&](juce::ChildProcess& child, const char* key)
        {
            const auto command = "QUELOVST_SETTINGS_FILE='" + file.getFullPathName() +
                                 "' QUELOVST_SETTINGS_KEY=" + key + " '" + self.getFullPathName() +
                                 "' --gtest_filter=WindowSettings.DISABLED_SavesOneSettingOnTheSignal "
                                 "--gtest_also_run_disabled_tests";
            return child.start(juce::StringArray{ "/bin/sh", "-c", command });
        };
        ASSERT_TRUE(start(zoom, "zoom"));
        ASSERT_TRUE(start(folder, "importFolder"));
        juce::Thread::sleep(300); // both started and waiting
        ASSERT_TRUE((dir / "go").create().wasOk());
        EXPECT_TRUE(zoom.readAllProcessOutput().contains("[  PASSED  ] 1 test"));
        EXPECT_TRUE(folder.readAllProcessOutput().contains("[  PASSED  ] 1 test"));
        const bool both = settings::loadZoom(file) == 150 && settings::loadImportFolder(file) == dir.folder;
        lost += both ? 0 : 1;
    }
    EXPECT_EQ(lost, 0) << "a setting was lost in " << lost << " of 16 rounds";
}
#endif
