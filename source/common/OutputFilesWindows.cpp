#include "common/OutputFiles.h"

#include "common/InputMessages.h"
#include "common/WindowsFiles.h"
#include "common/WindowsNames.h"

#include <atomic>
#include <cstring>
#include <optional>

#include <windows.h>

namespace quelo::output
{
namespace
{
// The temporary file being written, for the console's handler, which runs on a thread of its own
// while the program goes on. Kept only in the tools, which install the handler; the lock keeps the
// handler from reading a path half written.
wchar_t pendingPath[32768];
SRWLOCK pendingLock = SRWLOCK_INIT;
std::atomic<bool> hasPendingPath{ false };
std::atomic<bool> handlerInstalled{ false };
std::atomic<bool> interrupted{ false };
std::atomic<unsigned> interruptExitCode{ 130 };

void setPendingTemporary(const juce::File& file)
{
    if (!handlerInstalled.load())
        return;
    const auto path = windowsfiles::systemPath(file);
    AcquireSRWLockExclusive(&pendingLock);
    const bool fits = path.size() < std::size(pendingPath);
    if (fits)
        std::memcpy(pendingPath, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    hasPendingPath.store(fits);
    ReleaseSRWLockExclusive(&pendingLock);
}

void clearPendingTemporary()
{
    AcquireSRWLockExclusive(&pendingLock);
    hasPendingPath.store(false);
    ReleaseSRWLockExclusive(&pendingLock);
}

BOOL WINAPI removePendingAndExit(DWORD event)
{
    interruptExitCode.store(event == CTRL_C_EVENT ? 130u : 143u);
    interrupted.store(true);
    // The writer sees the request between its parts, closes and deletes the file, and ends the
    // program; a writer that does not look is waited for a few seconds.
    for (int waits = 0; waits < 500 && hasPendingPath.load(); ++waits)
        Sleep(10);
    // The lock stays taken, so no new temporary file starts; the process ends without running its
    // other threads' clean-up, as a POSIX signal handler's _exit does, since they are stopped anywhere.
    AcquireSRWLockExclusive(&pendingLock);
    if (hasPendingPath.load())
        DeleteFileW(pendingPath);
    TerminateProcess(GetCurrentProcess(), interruptExitCode.load());
    return TRUE;
}

/** The path the system gives for an open handle, without the long form's prefix. */
std::optional<juce::File> finalPathOf(HANDLE handle)
{
    std::wstring path(1024, L'\0');
    for (int tries = 0; tries < 2; ++tries)
    {
        const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), (DWORD) path.size(), FILE_NAME_NORMALIZED);
        if (length == 0)
            return std::nullopt;
        if (length < path.size())
        {
            path.resize(length);
            return windowsfiles::fileFromSystemPath(path);
        }
        path.assign(length + 1, L'\0');
    }
    return std::nullopt;
}

/** The file a link finally names, as the system follows it; nothing for a link that leads nowhere. */
std::optional<juce::File> followLink(const juce::File& link)
{
    const HANDLE handle =
        CreateFileW(windowsfiles::systemPath(link).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    auto followed = finalPathOf(handle);
    CloseHandle(handle);
    return followed;
}

DWORD attributesOf(const juce::File& file)
{
    return GetFileAttributesW(windowsfiles::systemPath(file).c_str());
}

/** Whether a name with these attributes is a symbolic link or a junction. Other reparse points
    (cloud placeholders, deduplicated or compressed system files) are files as their owners see them. */
bool isLink(const juce::File& file, DWORD attributes)
{
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return false;
    WIN32_FIND_DATAW found = {};
    const HANDLE search = FindFirstFileW(windowsfiles::systemPath(file).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT;
}
} // namespace

NameHolds whatNameHolds(const juce::File& file)
{
    if (windowsnames::namesADevice(file.getFullPathName()))
        return NameHolds::other;
    const DWORD attributes = attributesOf(file);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return NameHolds::nothing;
    if (isLink(file, attributes))
        return NameHolds::link;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return NameHolds::folder;
    return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? NameHolds::other : NameHolds::file;
}

bool errorsGoToATerminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

juce::Result writeWholeFile(const juce::File& target, const std::function<bool(const juce::File&)>& write,
                            LinkAtName link)
{
    const auto name = target.getFullPathName();
    if (windowsnames::namesADevice(name))
        return juce::Result::fail(outputtext::notRegular(name));

    auto file = target;
    DWORD attributes = attributesOf(file);
    bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    const bool atALink = isLink(file, attributes);
    if (atALink && link == LinkAtName::follow)
    {
        const auto followed = followLink(target);
        if (!followed)
            return juce::Result::fail(outputtext::cannotWrite(name));
        file = *followed;
        attributes = attributesOf(file);
        exists = attributes != INVALID_FILE_ATTRIBUTES;
    }
    // Replacing a link, the name itself is looked at: the link goes and its target stays as it is.
    const bool replacingALink = atALink && link == LinkAtName::replace;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return juce::Result::fail(outputtext::isFolder(name));
    if (exists && (attributes & FILE_ATTRIBUTE_DEVICE) != 0)
        return juce::Result::fail(outputtext::notRegular(name));
    // Windows refuses to replace a read-only file; Wine would replace it, so it is refused here.
    if (exists && !replacingALink && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return juce::Result::fail(outputtext::cannotWrite(name));
    if (!file.getParentDirectory().isDirectory())
        return juce::Result::fail(outputtext::noFolder(name));

    juce::TemporaryFile temporary(file);
    setPendingTemporary(temporary.getFile());
    bool written = write(temporary.getFile());
    if (interrupted.load())
    {
        temporary.deleteTemporaryFile();
        clearPendingTemporary();
        ExitProcess(interruptExitCode.load());
    }
    const auto temporaryPath = windowsfiles::systemPath(temporary.getFile());
    if (written && exists && !replacingALink)
        SetFileAttributesW(temporaryPath.c_str(), attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE |
                                                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
    // One step that replaces the target, as rename() does on POSIX systems; a read-only target is
    // refused, as Windows refuses to replace it.
    written = written && MoveFileExW(temporaryPath.c_str(), windowsfiles::systemPath(file).c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    clearPendingTemporary();
    if (!written)
        return juce::Result::fail(outputtext::cannotWrite(name));
    return juce::Result::ok();
}

FileLock::FileLock(const juce::File& lockFile)
{
    // The link itself is opened, never what it points at.
    const HANDLE opened = CreateFileW(windowsfiles::systemPath(lockFile).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return;
    handle = reinterpret_cast<std::intptr_t>(opened);
    for (int tries = 0; tries < 20 && !locked; ++tries)
    {
        OVERLAPPED whole = {};
        locked = LockFileEx(opened, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole) != 0;
        if (!locked)
            Sleep(10);
    }
}

FileLock::~FileLock()
{
    if (handle != -1)
        CloseHandle(reinterpret_cast<HANDLE>(handle)); // and with it the lock
}

bool interruptRequested() noexcept
{
    return interrupted.load();
}

void removeTemporaryFilesOnInterrupt()
{
    handlerInstalled.store(true);
    SetConsoleCtrlHandler(removePendingAndExit, TRUE);
}
} // namespace quelo::output
