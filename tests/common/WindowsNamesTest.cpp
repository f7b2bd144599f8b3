#include "common/WindowsNames.h"

#include <gtest/gtest.h>

// Windows' rules for names are plain text rules, so they are checked on every system.
TEST(WindowsNames, ReservedDeviceNamesAndTheDeviceNamespaceAreDevicesInAnyFolderCaseAndExtension)
{
    for (const char* device : { "CON",
                                "C:\\presets\\CON",
                                "C:\\presets\\con.json",
                                "C:\\presets\\Nul.syx",
                                "C:\\presets\\NUL ",
                                "C:\\presets\\nul.",
                                "NUL:",
                                "C:\\presets\\CON:",
                                "C:\\presets\\aux . json",
                                "D:/banks/PRN",
                                "COM1",
                                "C:\\x\\com9.wav",
                                "C:\\x\\LPT0.txt",
                                "C:\\x\\lpt1",
                                "C:\\x\\CONIN$",
                                "C:\\x\\conout$.log",
                                "C:\\CON\\sound.json",
                                "\\\\.\\PhysicalDrive0",
                                "\\\\.\\pipe\\quelovst",
                                "//./COM1",
                                "\\\\?\\GLOBALROOT\\Device\\Null",
                                "\\\\.\\C:\\presets\\sound.json" })
        EXPECT_TRUE(quelo::windowsnames::namesADevice(juce::String(device))) << device;
    // Windows treats superscript digits like plain ones in these names. The text goes through
    // CharPointer_UTF8 because a plain char pointer is meant for ASCII in juce::String.
    EXPECT_TRUE(quelo::windowsnames::namesADevice(juce::CharPointer_UTF8("C:\\x\\COM\xc2\xb9"))) << "COM superscript 1";

    for (const char* file :
         { "C:\\presets\\sound.json", "C:\\presets\\CONSOLE.json", "C:\\presets\\console", "C:\\presets\\COM10",
           "C:\\presets\\COMA", "C:\\presets\\nullable.json", "C:\\presets\\my con.json", "C:\\LPT", "C:\\x\\_CON",
           "\\\\?\\C:\\presets\\sound.json", "\\\\?\\UNC\\server\\share\\sound.json", "\\\\server\\share\\sound.json",
           "presets\\sound.json", "" })
        EXPECT_FALSE(quelo::windowsnames::namesADevice(juce::String(file))) << file;
}

TEST(WindowsNames, AbsolutePathsTakeTheLongFormAndOthersStayAsTheyAre)
{
    struct Case
    {
        const char* path;
        const char* longForm;
    };
    // Slashes become backslashes, and a share trades its two leading backslashes for \\?\UNC\.
    // Paths that already have a prefix stay, as does "C:", which means the current folder of that
    // drive and is not absolute.
    for (const auto& c : { Case{ "C:\\presets\\sound.json", "\\\\?\\C:\\presets\\sound.json" },
                           Case{ "C:/presets/sound.json", "\\\\?\\C:\\presets\\sound.json" },
                           Case{ "\\\\server\\share\\sound.json", "\\\\?\\UNC\\server\\share\\sound.json" },
                           Case{ "\\\\?\\C:\\presets\\sound.json", "\\\\?\\C:\\presets\\sound.json" },
                           Case{ "\\\\.\\pipe\\x", "\\\\.\\pipe\\x" },
                           Case{ "presets\\sound.json", "presets\\sound.json" }, Case{ "C:", "C:" } })
        EXPECT_EQ(quelo::windowsnames::longPathForm(c.path), juce::String(c.longForm)) << c.path;
}
