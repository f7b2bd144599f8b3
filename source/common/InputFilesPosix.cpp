/*
 * Implements the stream's opening, reading and seeking, and the path check, with POSIX calls. A
 * path is judged by stat() before it is opened and by fstat() afterwards, and both verdicts go
 * through the same type test. Once open, the stream owns the descriptor until its destructor
 * closes it.
 */
#include "common/InputFiles.h"

#include "common/InputMessages.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelo::input
{
namespace
{
const char* reasonForType(mode_t mode)
{
    if (S_ISREG(mode))
        return nullptr;
    return S_ISDIR(mode) ? inputtext::isFolder : inputtext::notRegular;
}

const char* reasonForError(int error)
{
    // ENOTDIR means that a parent in the path is no folder, as in "a.txt/b", so nothing can exist
    // there either.
    return error == ENOENT || error == ENOTDIR ? inputtext::notFound : inputtext::cannotRead;
}
} // namespace

RegularFileStream::~RegularFileStream()
{
    if (handle >= 0)
        ::close((int) handle);
}

std::unique_ptr<RegularFileStream> RegularFileStream::open(const juce::File& file, juce::String& whyNot)
{
    const auto path = file.getFullPathName();
    struct stat info = {};
    // A device is not even opened: opening some has effects of its own.
    if (::stat(path.toRawUTF8(), &info) != 0)
    {
        whyNot = reasonForError(errno);
        return nullptr;
    }
    if (const auto* reason = reasonForType(info.st_mode))
    {
        whyNot = reason;
        return nullptr;
    }

    // Non-blocking, in case the path has become a FIFO since: then open() returns at once and the
    // type is checked again on what was opened.
    const int fd = ::open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        whyNot = reasonForError(errno);
        return nullptr;
    }
    // Asks the descriptor, not the path, so a file swapped in after stat() is noticed; the size
    // passed on below comes from this call too.
    const char* reason = ::fstat(fd, &info) == 0 ? reasonForType(info.st_mode) : inputtext::cannotRead;
    if (reason != nullptr)
    {
        whyNot = reason;
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::unique_ptr<RegularFileStream>(new RegularFileStream(fd, (juce::int64) info.st_size));
}

int RegularFileStream::readNative(char* destination, int maxBytes)
{
    int total = 0;
    // One read() may deliver less than asked: of 10 bytes wanted, 6 and then 4 give 10, while 6
    // and then 0 give 6.
    while (total < maxBytes)
    {
        const auto got = ::read((int) handle, destination + total, (size_t) (maxBytes - total));
        if (got < 0 && errno == EINTR)
            continue;
        // An error ends the loop like the file's end does, and the bytes already read still count.
        if (got <= 0)
            break;
        total += (int) got;
    }
    return total;
}

bool RegularFileStream::seekNative(juce::int64 newPosition)
{
    return ::lseek((int) handle, (off_t) newPosition, SEEK_SET) >= 0;
}

juce::Result checkRegularFile(const juce::File& file)
{
    // Nothing is opened here, so a file without read permission passes and fails only in open().
    struct stat info = {};
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return juce::Result::fail(reasonForError(errno));
    if (const auto* reason = reasonForType(info.st_mode))
        return juce::Result::fail(reason);
    return juce::Result::ok();
}
} // namespace quelo::input
