#include "common/InputLimits.h"

#include <cctype>

#include "common/InputFiles.h"
#include "common/InputMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace quelo::input
{
namespace
{
bool holdsNul(const unsigned char* bytes, size_t size, bool utf16)
{
    if (!utf16)
        return std::memchr(bytes, 0, size) != nullptr;
    for (size_t i = 2; i + 1 < size; i += 2)
        if (bytes[i] == 0 && bytes[i + 1] == 0)
            return true;
    return false;
}
} // namespace

juce::Result readTextFile(const juce::File& file, juce::String& text)
{
    juce::MemoryBlock data;
    if (const auto read = readWholeFile(file, data); read.failed())
        return read;
    if (data.isEmpty())
        return juce::Result::fail(inputtext::empty);
    const auto* bytes = static_cast<const unsigned char*>(data.getData());
    const bool utf16 =
        data.getSize() >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff));
    if (!utf16 && !isUtf8Text(static_cast<const char*>(data.getData()), data.getSize()))
        return juce::Result::fail(inputtext::notText);
    // JUCE's strings end at the first NUL, so the parsers would see the file cut short there.
    if (holdsNul(bytes, data.getSize(), utf16))
        return juce::Result::fail(inputtext::notText);
    text = juce::String::createStringFromData(data.getData(), (int) data.getSize());
    return juce::Result::ok();
}

const char* jsonLimitExceeded(const juce::String& text)
{
    // One pass over the text outside its strings: bracket depth and the length of digit runs, the
    // run after an 'e' or 'E' (and its sign) being an exponent. JUCE's parser reads on past the end
    // of the text after a minus that no digit follows, so such a minus is refused here.
    int depth = 0;
    int digits = 0;
    bool inExponent = false;
    bool inString = false;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (inString)
        {
            if (c == '\\')
            {
                if ((++p).isEmpty())
                    break;
            }
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c >= '0' && c <= '9')
        {
            if (++digits > (inExponent ? maxExponentDigits : maxNumberDigits))
                return inExponent ? inputtext::exponentTooLong : inputtext::numberTooLong;
            continue;
        }
        if (c == '-' && !inExponent && !(p + 1).findEndOfWhitespace().isDigit())
            return inputtext::minusWithoutNumber;
        const bool signOfExponent = (c == '+' || c == '-') && inExponent && digits == 0;
        inExponent = c == 'e' || c == 'E' || signOfExponent;
        digits = 0;
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxNesting)
                return inputtext::tooDeep;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return nullptr;
}

bool xmlNestingWithin(const char* text, size_t size, int maxDepth)
{
    // Only tags count: an element opens at "<name", closes at "</" or "/>"; comments, processing
    // instructions and declarations ("<!", "<?") nest nothing. Attribute values are skipped whole.
    int depth = 0;
    for (size_t i = 0; i < size; ++i)
    {
        if (text[i] != '<' || i + 1 >= size)
            continue;
        const char next = text[i + 1];
        if (next == '/')
        {
            depth = juce::jmax(0, depth - 1);
            continue;
        }
        if (next == '!' || next == '?')
            continue;
        if (++depth > maxDepth)
            return false;
        char quote = 0;
        for (++i; i < size; ++i)
        {
            const char c = text[i];
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
            {
                if (text[i - 1] == '/')
                    --depth;
                break;
            }
        }
    }
    return true;
}

int intFrom(const juce::var& value, int fallback)
{
    if (!value.isDouble() && !value.isInt64())
        return (int) value; // ints, switches and texts convert without overflow
    const auto number = (double) value;
    if (!std::isfinite(number))
        return fallback;
    return (int) std::clamp(number, (double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max());
}

bool isUtf8Text(const char* data, size_t size)
{
    // Checked here rather than by JUCE, whose test is more lenient in some versions than in
    // others: well-formed UTF-8 has no stray continuation bytes, no truncated, overlong or
    // surrogate sequences and nothing above U+10FFFF.
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < size)
    {
        const unsigned char lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xbf; // the allowed range of the second byte
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false;
        if (size - i < (size_t) length || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (int k = 2; k < length; ++k)
            if ((bytes[i + (size_t) k] & 0xc0) != 0x80)
                return false;
        i += (size_t) length;
    }
    return true;
}

namespace
{
/** Whether every "&" begins a reference that a ";" ends within a name's length. JUCE's XML parser
    reads past the end of its text after a reference left open there ("&#x" at the end); XML allows
    no other "&", so a well-formed state loses nothing. */
bool xmlReferencesClosed(std::string_view xml)
{
    constexpr size_t longestReference = 32;
    for (size_t at = xml.find('&'); at != std::string_view::npos; at = xml.find('&', at + 1))
    {
        size_t end = at + 1;
        while (end < xml.size() && end - at <= longestReference &&
               (std::isalnum((unsigned char) xml[end]) != 0 || xml[end] == '#'))
            ++end;
        if (end == at + 1 || end >= xml.size() || xml[end] != ';')
            return false;
    }
    return true;
}
} // namespace

const char* checkedStateXml(const void* data, size_t size, size_t& textSize)
{
    // JUCE's wrapping: a magic number, the text's length, the text.
    constexpr juce::uint32 xmlMagic = 0x21324356;
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt(data) != xmlMagic)
        return nullptr;
    const auto* text = static_cast<const char*>(data) + 8;
    // JUCE reads the length as a signed int: from 2^31 on it restores nothing, without a word.
    const auto declared = juce::ByteOrder::littleEndianInt(static_cast<const char*>(data) + 4);
    if (declared == 0 || declared > (juce::uint32) std::numeric_limits<int>::max())
        return nullptr;
    textSize = juce::jmin((size_t) declared, size - 8);
    // The text ends with its one zero byte: JUCE's XML parser loops for ever on a zero inside it.
    if (const auto* zero = static_cast<const char*>(std::memchr(text, 0, textSize)))
        if (zero != text + textSize - 1)
            return nullptr;
    if (!isUtf8Text(text, textSize) || !xmlNestingWithin(text, textSize))
        return nullptr;
    // A state holds one declaration at its start and no comments, CDATA or DTD. JUCE's parser loops
    // for ever on a comment or a processing instruction followed by text inside an element.
    const std::string_view xml(text, textSize);
    if (xml.find("<!") != std::string_view::npos || xml.find("<?", 1) != std::string_view::npos)
        return nullptr;
    if (!xmlReferencesClosed(xml))
        return nullptr;
    return text;
}

juce::String shownText(const juce::var& value)
{
    if (!(value.isString() || value.isInt() || value.isInt64() || value.isDouble()))
        return {};
    return shownName(value.toString());
}

juce::String shownName(const juce::String& name)
{
    // Counting stops after the bound, so a long name is not walked to its end.
    auto p = name.getCharPointer();
    for (int i = 0; i < maxShownNameLength; ++i)
        if (p.getAndAdvance() == 0)
            return name;
    if (p.isEmpty())
        return name;
    return juce::String(name.getCharPointer(), (size_t) maxShownNameLength - 1) +
           juce::String(juce::CharPointer_UTF8("\xe2\x80\xa6"));
}

juce::Result parseJsonFile(const juce::File& file, juce::var& result)
{
    juce::String text;
    if (const auto read = readTextFile(file, text); read.failed())
        return read;
    if (const auto* problem = jsonLimitExceeded(text))
        return juce::Result::fail(problem);
    return juce::JSON::parse(text, result);
}
} // namespace quelo::input
