#pragma once

#include <juce_core/juce_core.h>

#include <bit>
#include <cstddef>
#include <cstdint>

namespace quelo::test
{
/** FNV-1a over the bit patterns of values, each from its lowest byte: one hash for a whole render,
    which any changed bit changes. */
class BitHash
{
public:
    void add(float value) { addBits(std::bit_cast<std::uint32_t>(value), 4); }
    void add(double value) { addBits(std::bit_cast<std::uint64_t>(value), 8); }

    void add(const float* values, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            add(values[i]);
    }

    juce::String hex() const { return juce::String::toHexString((juce::int64) hash).paddedLeft('0', 16); }

private:
    void addBits(std::uint64_t bits, int bytes)
    {
        for (int b = 0; b < bytes; ++b)
        {
            hash ^= (bits >> (8 * b)) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }

    std::uint64_t hash = 0xcbf29ce484222325ull;
};
} // namespace quelo::test
