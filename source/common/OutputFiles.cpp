#include "common/OutputFiles.h"

#include "common/InputMessages.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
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

/** The file a path finally names, following symbolic links; nothing when they loop or go too deep. */
std::optional<juce::File> followLinks(const juce::File& target)
{
    auto file = target;
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info = {};
        if (::lstat(file.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISLNK(info.st_mode))
            return file;
        char link[4096];
        const auto length = ::readlink(file.getFullPathName().toRawUTF8(), link, sizeof(link) - 1);
        if (length < 0)
            return file;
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
    return std::nullopt;
}
} // namespace

juce::Result writeWholeFile(const juce::File& target, const std::function<bool(const juce::File&)>& write)
{
    const auto name = target.getFullPathName();
    const auto resolved = followLinks(target);
    if (!resolved)
        return juce::Result::fail(outputtext::tooManyLinks(name));
    const auto file = *resolved;

    struct stat info = {};
    const bool exists = ::stat(file.getFullPathName().toRawUTF8(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode))
        return juce::Result::fail(outputtext::isFolder(name));
    if (exists && !S_ISREG(info.st_mode))
        return juce::Result::fail(outputtext::notRegular(name));
    if (!file.getParentDirectory().isDirectory())
        return juce::Result::fail(outputtext::noFolder(name));

    juce::TemporaryFile temporary(file);
    setPendingTemporary(temporary.getFile());
    bool written = write(temporary.getFile());
    const auto temporaryPath = temporary.getFile().getFullPathName();
    if (written && exists)
        ::chmod(temporaryPath.toRawUTF8(), info.st_mode & 07777); // the replaced file's permissions stay
    // rename() replaces the target in one step; JUCE's move deletes it first.
    written = written && ::rename(temporaryPath.toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;
    clearPendingTemporary();
    if (!written)
        return juce::Result::fail(outputtext::cannotWrite(name));
    return juce::Result::ok();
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
