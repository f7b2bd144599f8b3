#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

/** Opening files from outside: only regular files are read, and opening never waits. A FIFO named
    as a preset would otherwise block open() until a writer comes, in a host's message thread too;
    on Windows a reserved device name (CON, NUL, COM1, \\.\...) is refused before anything opens it.
    One interface, with an implementation for POSIX systems and one for Windows. */
namespace quelo::input
{
/** Reads a regular file opened without blocking. It counts what it delivers, so a decoder's reads
    past the file's real end can be told apart from data. */
class RegularFileStream final : public juce::InputStream
{
public:
    ~RegularFileStream() override;

    /** The stream, or nullptr with the reason in words (see inputtext). Symbolic links are followed. */
    static std::unique_ptr<RegularFileStream> open(const juce::File& file, juce::String& whyNot);

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override;
    int read(void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition(juce::int64 newPosition) override;

    /** All the bytes read so far. */
    juce::int64 getBytesDelivered() const noexcept { return delivered; }
    /** How often the reader was told there is no more: asking whether the stream is exhausted when
        it is, or reading and getting nothing. A decoder does that only when it looks past the end. */
    juce::int64 getEndSignals() const noexcept { return endSignals; }

private:
    /** The system's handle: a file descriptor, or a Windows HANDLE. */
    using NativeHandle = std::intptr_t;
    RegularFileStream(NativeHandle opened, juce::int64 size) : handle(opened), length(size) {}

    /** Up to maxBytes (more than 0) from the file, fewer only at its end or on an error. */
    int readNative(char* destination, int maxBytes);
    bool seekNative(juce::int64 newPosition);

    NativeHandle handle = -1;
    juce::int64 length = 0;
    juce::int64 position = 0;
    juce::int64 delivered = 0;
    juce::int64 endSignals = 0;
    bool atEnd = false; // a read came back short: the file is shorter than when it was opened
};

/** Fails with the reason when the path is no existing regular file (after following links). */
juce::Result checkRegularFile(const juce::File& file);

/** Reads a whole regular file of at most maxFileBytes (InputLimits.h); the bound holds while
    reading, whatever size the file reports. */
juce::Result readWholeFile(const juce::File& file, juce::MemoryBlock& data);
} // namespace quelo::input
