#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace quelo
{
/** Finds a Current Pattern dump in a MIDI byte stream and unpacks it. */
class PatternDumpReceiver
{
public:
    static constexpr size_t messageSize = 5497; // header and 7-bit data, without F0 and F7
    static constexpr size_t patternSize = 4806;
    using Pattern = std::array<uint8_t, patternSize>;

    /** Consumes bytes; any split of the stream gives the same result. */
    void feed(const uint8_t* data, size_t size);

    /** Unpacks the stored dump into a pattern the caller has cleared. */
    juce::Result decode(Pattern& pattern) const;

    bool isComplete() const noexcept { return complete; }

    /** -1 accepts every MIDI channel, 0..15 only that one. */
    int channelFilter = -1;

private:
    void abandon() noexcept;

    std::array<uint8_t, messageSize> buffer{};
    size_t stored = 0;
    bool inside = false;
    bool complete = false;
    juce::String lastError;
};

/** Turns synth part 0..4 of the dump in a ".syx" file into a single-preset object. */
juce::Result readPatternPreset(const juce::File& file, int synthIndex, juce::var& out);
} // namespace quelo
