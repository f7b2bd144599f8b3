#ifdef _WIN32
#include <windows.h>
#else
#include "support/WindowManagerAtoms.h"
#endif

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The window keeps the user's settings under $XDG_CONFIG_HOME and the sounds they save under
    // $XDG_DATA_HOME (on Windows both in %APPDATA%): the tests
    // get a folder of their own, so that they neither read nor change the user's.
    const juce::TemporaryFile configHome;
    configHome.getFile().createDirectory();
#ifdef _WIN32
    SetEnvironmentVariableW(L"APPDATA", configHome.getFile().getFullPathName().toWideCharPointer());
#else
    const quelo::test::WindowManagerAtoms atoms; // for the tests that show the window
    ::setenv("XDG_CONFIG_HOME", configHome.getFile().getFullPathName().toRawUTF8(), 1);
    ::setenv("XDG_DATA_HOME", configHome.getFile().getFullPathName().toRawUTF8(), 1); // the saved sounds
#endif
    juce::ScopedJuceInitialiser_GUI juce; // the parameter tree needs a message manager
    const int result = RUN_ALL_TESTS();
    configHome.getFile().deleteRecursively();
    return result;
}
