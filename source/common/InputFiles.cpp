#include "common/InputFiles.h"

#include "common/InputLimits.h"
#include "common/InputMessages.h"

// What reading does on every system; opening, reading and seeking are the system's
// (InputFilesPosix.cpp, InputFilesWindows.cpp).
namespace quelo::input
{
int RegularFileStream::read(void* destBuffer, int maxBytesToRead)
{
    if (maxBytesToRead <= 0)
        return 0;
    const int total = readNative(static_cast<char*>(destBuffer), maxBytesToRead);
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
    if (newPosition < 0 || !seekNative(newPosition))
        return false;
    position = newPosition;
    atEnd = false;
    return true;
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
