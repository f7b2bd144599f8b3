#include "HostedPlugin.h"
#include "PluginSearch.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>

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

    // JUCE 7 looks up the window manager's atoms without creating them and then sets properties
    // of those names. A virtual display without a window manager has none of them yet, and the
    // first such request kills the process, so this host creates them first, as a desktop would.
    Display* display = XOpenDisplay(nullptr);
    if (display != nullptr)
    {
        const char* names[] = { "WM_PROTOCOLS",
                                "WM_TAKE_FOCUS",
                                "WM_DELETE_WINDOW",
                                "WM_CHANGE_STATE",
                                "WM_STATE",
                                "_NET_WM_PING",
                                "_NET_WM_WINDOW_TYPE",
                                "_NET_WM_WINDOW_TYPE_NORMAL",
                                "_NET_WM_WINDOW_TYPE_COMBO",
                                "_NET_WM_STATE",
                                "_NET_WM_STATE_HIDDEN",
                                "_NET_WM_STATE_ABOVE",
                                "_NET_WM_STATE_SKIP_TASKBAR",
                                "_NET_WM_STATE_FULLSCREEN",
                                "_NET_WM_STATE_MAXIMIZED_HORZ",
                                "_NET_WM_STATE_MAXIMIZED_VERT",
                                "_MOTIF_WM_HINTS",
                                "_NET_WM_ALLOWED_ACTIONS",
                                "_NET_FRAME_EXTENTS",
                                "_NET_WORKAREA" };
        Atom atoms[std::size(names)];
        XInternAtoms(display, const_cast<char**>(names), (int) std::size(names), False, atoms);
    }

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce; // plug-in instances and their windows live on this thread
        result = RUN_ALL_TESTS();
        quelo::hosts::releaseFormats();
    }
    if (display != nullptr)
        XCloseDisplay(display); // kept open until here: the server forgets atoms when its last client leaves
    quelo::hosts::restoreHome();
    return result;
}
