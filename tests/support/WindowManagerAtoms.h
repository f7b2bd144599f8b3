#pragma once

namespace quelo::test
{
/** JUCE 7 looks up the window manager's atoms without creating them and then sets properties of
    those names. A virtual display without a window manager has none of them yet, and the first such
    request kills the process, so test programs that put windows on the desktop create them first, as
    a desktop would. The connection stays open while the tests run: the server forgets atoms when its
    last client leaves. */
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();
    WindowManagerAtoms(const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator=(const WindowManagerAtoms&) = delete;

private:
    void* display; // an Xlib Display, whose header stays out of the tests' way
};
} // namespace quelo::test
