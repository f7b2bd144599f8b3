#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Writing files: whole or not at all, and never in place of something that is not a regular file. */
namespace quelo::output
{
/** Writes target through a temporary file beside it that replaces it only once written whole. A
    symbolic link is followed and its target written; a folder, a device, a FIFO or a socket is
    refused and left as it is. write gets the temporary file and says whether it succeeded. */
juce::Result writeWholeFile(const juce::File& target, const std::function<bool(const juce::File&)>& write);

/** From now on SIGINT, SIGTERM and SIGHUP delete the temporary file being written, if any, and end
    the process with 128 + the signal's number. For command-line tools. */
void removeTemporaryFilesOnInterrupt();
} // namespace quelo::output
