#include "HostedPlugin.h"
#include "PluginSearch.h"
#ifndef _WIN32
#include "support/WindowManagerAtoms.h"
#endif

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Before anything starts a thread: a mount namespace can only be entered by a single thread.
    // QUELOVST_HOST_TESTS_SEARCH_EVERYWHERE leaves the folders visible, to show what the hiding prevents.
    if (std::getenv("QUELOVST_HOST_TESTS_SEARCH_EVERYWHERE") == nullptr)
        if (const auto failure = quelo::hosts::hideInstalledPlugins())
            std::fprintf(stderr,
                         "quelovst-host-tests: installed plug-ins stay visible: %s. A bundle there with the "
                         "instrument's URI would be loaded instead of the one under test, and "
                         "LoadsTheBundleUnderTest fails.\n",
                         failure->toRawUTF8());
    ::testing::InitGoogleTest(&argc, argv);

#ifndef _WIN32
    const quelo::test::WindowManagerAtoms atoms;
#endif

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce; // plug-in instances and their windows live on this thread
        result = RUN_ALL_TESTS();
        quelo::hosts::releaseFormats();
    }
    quelo::hosts::restoreHome();
    return result;
}
