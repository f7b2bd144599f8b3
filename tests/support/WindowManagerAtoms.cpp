/*
 * Asks the X server for a fixed list of window-manager atom names when constructed, and keeps the
 * connection open until destruction. If no display can be opened the pointer stays null, and both
 * the constructor and the destructor then do nothing more.
 */
#include "support/WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <iterator>

namespace quelo::test
{
WindowManagerAtoms::WindowManagerAtoms() : display(XOpenDisplay(nullptr))
{
    if (display == nullptr)
        return;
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
    // False is the only-if-exists flag, so the server creates the names it lacks. The returned
    // atom numbers are dropped, since only their existence on the server counts.
    XInternAtoms(static_cast<Display*>(display), const_cast<char**>(names), (int) std::size(names), False, atoms);
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (display != nullptr)
        XCloseDisplay(static_cast<Display*>(display));
}
} // namespace quelo::test
