#include "ClapTestSupport.h"
#ifdef _WIN32
#include <windows.h>
#else
#include "support/WindowManagerAtoms.h"
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The plug-in keeps the user's window settings under $XDG_CONFIG_HOME and the saved sounds
    // under $XDG_DATA_HOME (both in %APPDATA% on Windows): the tests get a folder of their own, so
    // that a saved zoom or sound of the user's neither changes what they see nor is changed.
    const auto folder = quelo::claphost::newTemporaryFolder();
#ifdef _WIN32
    SetEnvironmentVariableW(L"APPDATA", folder.wstring().c_str());
#else
    const quelo::test::WindowManagerAtoms atoms; // for the window test
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
#endif
    const int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(folder);
    return result;
}
