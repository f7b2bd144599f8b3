#pragma once

#include <juce_core/juce_core.h>

namespace quelo
{
/** The file this code runs from, as the system knows it: the plug-in's own file when it is loaded
    into a host, the program's file otherwise. Unlike JUCE's currentExecutableFile it never relies on
    how the program was started, which for a program started by name through PATH gives a file in the
    current folder. */
juce::File runningBinary();
} // namespace quelo
