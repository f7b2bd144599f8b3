/*
 * Checks how input from outside is screened before the rest of the program uses it: bytes that
 * should be UTF-8, JSON numbers that should be ints, and saved states that carry XML. Each test
 * feeds a table of inputs to one function of quelo::input and compares the answer. The state test
 * first builds the binary wrapper around its XML, as the check takes the whole block and not the
 * bare text.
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
    // The length is passed along, so a sequence cut short has to be noticed from the size, without
    // reading on.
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
    // Finite values beyond the range go to the nearest limit, so 2 to the power of 40 gives the
    // largest int. Infinity and NaN have no sensible nearest int and give the fallback, 99.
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

TEST(InputLimits, AStateWhoseXmlLeavesAReferenceOpenIsNoState)
{
    // JUCE's XML parser reads past the end of its text after a reference left open there.
    const auto wrapped = [](const std::string& xml)
    {
        std::string state = "VC2!";
        // The stored size includes the closing zero byte and is written lowest byte first: the six
        // characters of "<Q>&#x" give 7, 0, 0, 0.
        const auto size = (juce::uint32) xml.size() + 1;
        for (int k = 0; k < 4; ++k)
            state += (char) ((size >> (8 * k)) & 0xff);
        return state + xml + '\0';
    };
    struct Case
    {
        const char* xml;
        bool isState;
    };
    // The refused rows are references without a semicolon, without a name, with a space after the
    // ampersand, or with the number of a surrogate, which is no character in XML.
    for (const auto& c : { Case{ "<Quelovst a=\"R&amp;B &quot;1&quot;&#10;&#x41;\"/>", true },
                           Case{ "<Quelovst>&lt;&gt;&apos;</Quelovst>", true }, Case{ "<Q>&#x", false },
                           Case{ "<Quelovst>&amp", false }, Case{ "<Quelovst>&#xdDDD</Quelovst>", false },
                           Case{ "<Quelovst a=\"&\"/>", false }, Case{ "<Quelovst>&;</Quelovst>", false },
                           Case{ "<Quelovst>& x;</Quelovst>", false } })
    {
        const auto state = wrapped(c.xml);
        size_t textSize = 0;
        EXPECT_EQ(quelo::input::checkedStateXml(state.data(), state.size(), textSize) != nullptr, c.isState) << c.xml;
    }
    // A reference longer than any name is none.
    const auto longName = wrapped("<Quelovst>&" + std::string(40, 'a') + ";</Quelovst>");
    size_t textSize = 0;
    EXPECT_EQ(quelo::input::checkedStateXml(longName.data(), longName.size(), textSize), nullptr);
}
