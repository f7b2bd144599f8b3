#pragma once

#include <juce_core/juce_core.h>

/** Bounds on files and text from outside, checked before anything parses them: a file the size of
    a disk, or text nested deeper than the parsers' recursion can take, is refused up front. */
namespace quelo::input
{
/** The largest preset, manifest or dump file read. */
inline constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;
/** Deeper nesting than any of the formats uses by far, and far shallower than overflows a stack. */
inline constexpr int maxNesting = 64;

/** Reads a whole text file of at most maxFileBytes; the reason in words when it cannot. A file with
    a NUL character is no text. */
juce::Result readTextFile(const juce::File& file, juce::String& text);

/** The most digits a JSON number may have in a row: JUCE's parser overflows a 64-bit integer on more. */
inline constexpr int maxNumberDigits = 18;
/** The most digits an exponent may have: JUCE's parser overflows an int on ten, and four already
    reach far beyond any double. */
inline constexpr int maxExponentDigits = 4;

/** Why the JSON text must not be parsed (nesting deeper than maxNesting, a number of more than
    maxNumberDigits digits, an exponent of more than maxExponentDigits, or a minus sign that no digit
    follows), or nullptr when it may. */
const char* jsonLimitExceeded(const juce::String& text);

/** A JSON value as an int. A number beyond the int range is limited to it, one that is no finite
    number (JSON's "1e999" parses as infinity) gives fallback; a cast would be undefined for both. */
int intFrom(const juce::var& value, int fallback);

/** Whether no XML element in the UTF-8 text is nested deeper than maxDepth. */
bool xmlNestingWithin(const char* text, size_t size, int maxDepth = maxNesting);

/** Whether all the bytes are well-formed UTF-8. JUCE's text parsers step over a broken sequence past
    the end of their buffer, so text from outside is checked first. */
bool isUtf8Text(const char* data, size_t size);

/** The XML text of a state in JUCE's binary wrapping, when it is well-formed UTF-8 nested no deeper
    than maxNesting; nullptr otherwise. */
const char* checkedStateXml(const void* data, size_t size, size_t& textSize);

/** The most characters of a name from a file that the window and the messages show. */
inline constexpr int maxShownNameLength = 64;

/** A name from a file as it is shown: at most maxShownNameLength characters, the cut marked with an
    ellipsis, so a name of megabytes costs no more to show than a short one. */
juce::String shownName(const juce::String& name);

/** A name or version from a file as it is shown: a string or a number, shortened as shownName does;
    anything else (an object, a list) counts as missing and gives an empty text. */
juce::String shownText(const juce::var& value);

/** readTextFile, then the nesting bound, then JUCE's JSON parser. */
juce::Result parseJsonFile(const juce::File& file, juce::var& result);
} // namespace quelo::input
