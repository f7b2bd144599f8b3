#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quelo::test
{
/** Builds Current Pattern dumps the way the hardware sends them. */
struct PatternDumpBuilder
{
    std::array<uint8_t, 4806> pattern{};

    /** The 20 synth-part bytes of part 0..4. */
    uint8_t* synthPart(int part) { return pattern.data() + 258 + 276 * part; }

    void setEffects(int chain, std::array<std::array<uint8_t, 3>, 3> slots)
    {
        pattern[12] = (uint8_t) chain;
        for (std::size_t s = 0; s < 3; ++s)
            for (std::size_t k = 0; k < 3; ++k)
                pattern[1674 + 4 * s + k] = slots[s][k];
    }

    /** The 7-bit form: a byte of top bits, then the low seven bits of up to seven bytes. */
    std::vector<uint8_t> packed() const
    {
        std::vector<uint8_t> data;
        for (std::size_t start = 0; start < pattern.size(); start += 7)
        {
            uint8_t top = 0;
            const std::size_t count = std::min<std::size_t>(7, pattern.size() - start);
            for (std::size_t k = 0; k < count; ++k)
                top = (uint8_t) (top | ((pattern[start + k] >> 7) << k));
            data.push_back(top);
            for (std::size_t k = 0; k < count; ++k)
                data.push_back((uint8_t) (pattern[start + k] & 0x7f));
        }
        return data;
    }

    /** F0 42 3n 69 40 data F7. */
    std::vector<uint8_t> sysex(int channel = 0) const
    {
        std::vector<uint8_t> message{ 0xf0, 0x42, (uint8_t) (0x30 + channel), 0x69, 0x40 };
        const auto data = packed();
        message.insert(message.end(), data.begin(), data.end());
        message.push_back(0xf7);
        return message;
    }
};
} // namespace quelo::test
