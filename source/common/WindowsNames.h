#pragma once

#include <juce_core/juce_core.h>

/** Windows' rules for names, kept apart from the calls that use them so that every system's tests
    check them. */
namespace quelo::windowsnames
{
/** Whether a Windows path names a device rather than a file: a reserved name in any folder (CON,
    PRN, AUX, NUL, COM0..9, LPT0..9, CONIN$, CONOUT$; in any case, with any extension, and with the
    trailing dots and spaces that Windows drops), or the device namespace ("\\.\" and "\\?\" not
    followed by a drive or UNC). Opening a device can have effects of its own, so such a path is
    refused before anything opens it. */
bool namesADevice(const juce::String& path);

/** The path for Windows' wide-character calls: an absolute path gets the "\\?\" prefix (UNC paths
    "\\?\UNC\"), with which it may be longer than 260 characters; others are left as they are. The
    path is expected whole, as GetFullPathNameW gives it. */
juce::String longPathForm(const juce::String& fullPath);
} // namespace quelo::windowsnames
