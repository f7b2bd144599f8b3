#include "support/WindowManagerAtoms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const quelo::test::WindowManagerAtoms atoms; // for the window test
    // The plug-in keeps the user's window settings under $XDG_CONFIG_HOME: the tests get a folder
    // of their own, so that a saved zoom neither changes the window nor is changed.
    char folder[] = "/tmp/quelovst-clap-config-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    ::setenv("XDG_CONFIG_HOME", folder, 1);
    const int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(folder);
    return result;
}
