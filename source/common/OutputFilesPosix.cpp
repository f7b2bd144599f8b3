#include "common/OutputFiles.h"

#include "common/InputMessages.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelo::output
{
namespace
{
// The temporary file being written, for the signal handler: a fixed buffer, as a handler may not
// allocate, and a flag set only once the path in it is whole.
char pendingPath[4096];
std::atomic<bool> hasPendingPath{ false };

void setPendingTemporary(const juce::File& file)
{
    hasPendingPath.store(false);
    const auto path = file.getFullPathName();
    if ((size_t) path.getNumBytesAsUTF8() >= sizeof(pendingPath))
        return;
    std::memcpy(pendingPath, path.toRawUTF8(), (size_t) path.getNumBytesAsUTF8() + 1);
    hasPendingPath.store(true);
}

void clearPendingTemporary()
{
    hasPendingPath.store(false);
}

extern "C" void removePendingAndExit(int signal)
{
    // Only async-signal-safe calls here.
    if (hasPendingPath.load())
        ::unlink(pendingPath);
    ::_exit(128 + signal);
}

/** Whether the kernel's protection of shared folders would refuse to follow this link: it lies in
    a folder that everyone may write and that keeps others' files (sticky, as /tmp), and neither the
    user nor the folder's owner owns it. */
bool isForeignLinkInASharedFolder(const juce::File& link, const struct stat& linkInfo)
{
    struct stat folder = {};
    if (::stat(link.getParentDirectory().getFullPathName().toRawUTF8(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return shared && linkInfo.st_uid != ::geteuid() && linkInfo.st_uid != folder.st_uid;
}

struct Followed
{
    std::optional<juce::File> file; // nothing when the links loop, go too deep or are refused
    juce::String refused;           // why a link was refused
};

/** The file a path finally names, following symbolic links. */
Followed followLinks(const juce::File& target)
{
    auto file = target;
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info = {};
        if (::lstat(file.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISLNK(info.st_mode))
            return { file, {} };
        if (isForeignLinkInASharedFolder(file, info))
            return { std::nullopt, outputtext::foreignLinkInSharedFolder(file.getFullPathName()) };
        char link[4096];
        const auto length = ::readlink(file.getFullPathName().toRawUTF8(), link, sizeof(link) - 1);
        if (length < 0)
            return { file, {} };
        link[length] = 0;
        // A relative link is relative to the folder that really holds it: ".." goes up from there,
        // not from the name the folder was reached by.
        auto folder = file.getParentDirectory();
        if (char* real = ::realpath(folder.getFullPathName().toRawUTF8(), nullptr))
        {
            folder = juce::File(juce::String::fromUTF8(real));
            std::free(real);
        }
        file = folder.getChildFile(juce::String::fromUTF8(link, (int) length));
    }
    return { std::nullopt, outputtext::tooManyLinks(target.getFullPathName()) };
}
} // namespace

NameHolds whatNameHolds(const juce::File& file)
{
    struct stat info = {};
    if (::lstat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return NameHolds::nothing;
    if (S_ISLNK(info.st_mode))
        return NameHolds::link;
    if (S_ISDIR(info.st_mode))
        return NameHolds::folder;
    return S_ISREG(info.st_mode) ? NameHolds::file : NameHolds::other;
}

bool errorsGoToATerminal()
{
    return ::isatty(STDERR_FILENO) != 0;
}

juce::Result writeWholeFile(const juce::File& target, const std::function<bool(const juce::File&)>& write,
                            LinkAtName link)
{
    const auto name = target.getFullPathName();
    auto file = target;
    if (link == LinkAtName::follow)
    {
        const auto followed = followLinks(target);
        if (!followed.file)
            return juce::Result::fail(followed.refused);
        file = *followed.file;
    }

    // Replacing a link, the name itself is looked at: the link goes and its target stays as it is.
    struct stat info = {};
    const bool exists = (link == LinkAtName::follow ? ::stat(file.getFullPathName().toRawUTF8(), &info)
                                                    : ::lstat(file.getFullPathName().toRawUTF8(), &info)) == 0;
    const bool replacingALink = exists && S_ISLNK(info.st_mode);
    if (exists && S_ISDIR(info.st_mode))
        return juce::Result::fail(outputtext::isFolder(name));
    if (exists && !S_ISREG(info.st_mode) && !replacingALink)
        return juce::Result::fail(outputtext::notRegular(name));
    if (!file.getParentDirectory().isDirectory())
        return juce::Result::fail(outputtext::noFolder(name));

    juce::TemporaryFile temporary(file);
    setPendingTemporary(temporary.getFile());
    bool written = write(temporary.getFile());
    const auto temporaryPath = temporary.getFile().getFullPathName();
    if (written && exists && !replacingALink)
        ::chmod(temporaryPath.toRawUTF8(), info.st_mode & 07777); // the replaced file's permissions stay
    // rename() replaces the target in one step; JUCE's move deletes it first.
    written = written && ::rename(temporaryPath.toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;
    clearPendingTemporary();
    if (!written)
        return juce::Result::fail(outputtext::cannotWrite(name));
    return juce::Result::ok();
}

FileLock::FileLock(const juce::File& lockFile)
{
    const int fd =
        ::open(lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return;
    handle = fd;
    for (int tries = 0; tries < 20 && !locked; ++tries)
    {
        locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (!locked)
            ::usleep(10000);
    }
}

FileLock::~FileLock()
{
    if (handle >= 0)
        ::close((int) handle); // and with it the lock
}

bool interruptRequested() noexcept
{
    return false;
}

void removeTemporaryFilesOnInterrupt()
{
    struct sigaction action = {};
    action.sa_handler = removePendingAndExit;
    sigemptyset(&action.sa_mask);
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
    {
        // A signal the caller ignores (nohup, a background job) stays ignored.
        struct sigaction before = {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}
} // namespace quelo::output
