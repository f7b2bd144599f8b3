#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

/** Writing files: whole or not at all, and never in place of something that is not a regular file.
    One interface, with an implementation for POSIX systems and one for Windows. */
namespace quelo::output
{
/** What a symbolic link at the name written becomes. */
enum class LinkAtName
{
    /** It is followed and its target written, as a user who points a name at a file expects; one
        in a folder that anyone may write and that keeps others' files (sticky, as /tmp) is refused
        unless it is the user's own or the folder owner's, as the kernel refuses to follow it.
        Windows has no such folders. */
    follow,
    /** It is replaced by the file, and whatever it points at is left alone: for names the program
        chose itself, where a link can only have been put in its way. */
    replace
};

/** What a name holds, a link at it not followed. */
enum class NameHolds
{
    nothing,
    file,
    link,
    folder,
    other // a device, FIFO or socket; on Windows also a reserved device name
};
NameHolds whatNameHolds(const juce::File& file);

/** Whether the standard error stream is a terminal, where progress may be shown. */
bool errorsGoToATerminal();

/** Writes target through a temporary file beside it that replaces it only once written whole. A
    folder, a device, a FIFO or a socket (on Windows, a reserved device name) is refused and left as
    it is. write gets the temporary file and says whether it succeeded. */
juce::Result writeWholeFile(const juce::File& target, const std::function<bool(const juce::File&)>& write,
                            LinkAtName link = LinkAtName::follow);

/** An advisory lock, held for as long as this lives, on a lock file of its own (made if missing,
    never through a link). Another program that holds it is waited for at most 0.2 s; then
    isLocked() is false. */
class FileLock
{
public:
    explicit FileLock(const juce::File& lockFile);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool isLocked() const noexcept { return locked; }

private:
    std::intptr_t handle = -1; // a file descriptor, or a Windows HANDLE
    bool locked = false;
};

/** Whether Ctrl+C asked a command-line tool to stop. On Windows the console's handler runs beside
    the program and cannot delete a file that is still open, so a write that may last (a render)
    checks this between its parts and gives up: writeWholeFile then deletes the temporary file and
    ends the tool with 130. A write that does not look is waited for 5 s, after which its temporary
    file may stay. On POSIX systems the signal's handler does all of that itself, and this is always
    false. */
bool interruptRequested() noexcept;

/** From now on SIGINT, SIGTERM and SIGHUP delete the temporary file being written, if any, and end
    the process with 128 + the signal's number; on Windows Ctrl+C (130), Ctrl+Break and closing the
    console (143) do the same. For command-line tools. */
void removeTemporaryFilesOnInterrupt();
} // namespace quelo::output
