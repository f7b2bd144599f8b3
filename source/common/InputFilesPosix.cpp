#include "common/InputFiles.h"

#include "common/InputLimits.h"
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
    return error == ENOENT || error == ENOTDIR ? inputtext::notFound : inputtext::cannotRead;
}
} // namespace

RegularFileStream::~RegularFileStream()
{
    if (fd >= 0)
        ::close(fd);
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

int RegularFileStream::read(void* destBuffer, int maxBytesToRead)
{
    if (maxBytesToRead <= 0)
        return 0;
    auto* out = static_cast<char*>(destBuffer);
    int total = 0;
    while (total < maxBytesToRead)
    {
        const auto got = ::read(fd, out + total, (size_t) (maxBytesToRead - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += (int) got;
    }
    position += total;
    delivered += total;
    atEnd = total < maxBytesToRead;
    if (total == 0)
        ++endSignals;
    return total;
}

bool RegularFileStream::isExhausted()
{
    // The size taken at opening is not trusted alone: a decoder that asks again after a file was cut
    // short would wait for ever for the bytes it was promised.
    const bool exhausted = position >= length || atEnd;
    if (exhausted)
        ++endSignals;
    return exhausted;
}

bool RegularFileStream::setPosition(juce::int64 newPosition)
{
    if (newPosition < 0 || ::lseek(fd, (off_t) newPosition, SEEK_SET) < 0)
        return false;
    position = newPosition;
    atEnd = false;
    return true;
}

juce::Result checkRegularFile(const juce::File& file)
{
    struct stat info = {};
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return juce::Result::fail(reasonForError(errno));
    if (const auto* reason = reasonForType(info.st_mode))
        return juce::Result::fail(reason);
    return juce::Result::ok();
}

juce::Result readWholeFile(const juce::File& file, juce::MemoryBlock& data)
{
    juce::String whyNot;
    const auto stream = RegularFileStream::open(file, whyNot);
    if (stream == nullptr)
        return juce::Result::fail(whyNot);

    // The size a file reports can be wrong (a growing file), so the reading itself is bounded.
    juce::MemoryOutputStream read;
    read.preallocate((size_t) juce::jlimit<juce::int64>(0, maxFileBytes + 1, stream->getTotalLength()));
    read.writeFromInputStream(*stream, maxFileBytes + 1);
    if ((juce::int64) read.getDataSize() > maxFileBytes)
        return juce::Result::fail(inputtext::tooLarge);
    data = read.getMemoryBlock();
    return juce::Result::ok();
}
} // namespace quelo::input
