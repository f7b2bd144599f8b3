/*
 * Tests two checks on outside data: whether bytes are well-formed UTF-8, and how a JSON value
 * becomes an int without overflowing.
 */
#include "common/InputLimits.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

TEST(InputLimits, OnlyWellFormedUtf8CountsAsText)
{
    struct Case
    {
        std::string bytes;
        bool text;
        const char* what;
    };
    // Decoding alone is not enough: C0 80 would give zero in two bytes where one suffices, ED A0
    // 80 gives the surrogate U+D800, and F4 90 80 80 gives U+110000, just past the last code
    // point.
    const Case cases[] = {
        { "", true, "nothing" },
        { "plain ASCII", true, "ASCII" },
        { "caf\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e", true, "two, three and four bytes" },
        { "\xef\xbb\xbf{}", true, "a byte order mark" },
        { "\xc3", false, "a sequence cut short at the end" },
        { "\xc3(", false, "a lead byte without its continuation" },
        { "\x80", false, "a stray continuation byte" },
        { "\xc0\x80", false, "an overlong zero" },
        { "\xe0\x80\xaf", false, "an overlong slash" },
        { "\xed\xa0\x80", false, "a surrogate" },
        { "\xf4\x90\x80\x80", false, "above U+10FFFF" },
        { "\xff\xfe\x41", false, "bytes that never occur" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(quelo::input::isUtf8Text(c.bytes.data(), c.bytes.size()), c.text) << c.what;
}

TEST(InputLimits, JsonNumbersBecomeIntsWithoutOverflow)
{
    struct Case
    {
        juce::var value;
        int expected;
    };
    // Finite numbers out of range stop at the nearest int limit, so 2^40 gives the maximum.
    // Infinity and NaN give the fallback, 99 here. Fractions are cut off, not rounded.
    const Case cases[] = {
        { 12.7, 12 },
        { -3, -3 },
        { juce::var((juce::int64) 1 << 40), std::numeric_limits<int>::max() },
        { 1e300, std::numeric_limits<int>::max() },
        { -1e300, std::numeric_limits<int>::min() },
        { std::numeric_limits<double>::infinity(), 99 },
        { std::numeric_limits<double>::quiet_NaN(), 99 },
        { "72", 72 },
        { true, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(quelo::input::intFrom(c.value, 99), c.expected) << c.value.toString();
    EXPECT_EQ(quelo::input::intFrom(juce::JSON::parse("[1e999]")[0], 99), 99) << "JSON's way to write infinity";
}
