#pragma once

#include <juce_core/juce_core.h>

/** The reasons a file is refused before parsing, in one place. */
namespace quelo::inputtext
{
inline const char* const cannotRead = "the file could not be read.";
inline const char* const tooLarge = "the file is larger than 16 MB.";
inline const char* const empty = "the file is empty.";
inline const char* const notText = "the file is not UTF-8 or UTF-16 text.";
inline const char* const numberTooLong = "the JSON holds a number of more than 18 digits.";
inline const char* const exponentTooLong = "the JSON holds a number with an exponent of more than 4 digits.";
inline const char* const tooDeep = "the JSON is nested more than 64 levels deep.";
} // namespace quelo::inputtext
