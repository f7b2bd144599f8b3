/*
 * Holds the wording of file errors as plain text: constants where the message is the same for
 * every file, functions where it quotes the path concerned. The constants are inline, so sources
 * that include the header share one definition. The reasons for refusing input are lower-case
 * clauses that end in a period, while the output messages end without one, so text put around them
 * must allow for both.
 */
#pragma once

#include <juce_core/juce_core.h>

/** The reasons a file is refused before parsing, in one place. */
namespace quelo::inputtext
{
inline const char* const notFound = "the file does not exist.";
inline const char* const isFolder = "it is a folder, not a file.";
inline const char* const notRegular = "it is not a regular file (a device, pipe or socket).";
inline const char* const cannotRead = "the file could not be read.";
// The bounds in this and the following messages are typed out, not built from the constants in
// InputLimits.h, so changing maxFileBytes, maxNumberDigits, maxExponentDigits or maxNesting means
// changing its sentence too.
inline const char* const tooLarge = "the file is larger than 16 MB.";
inline const char* const empty = "the file is empty.";
inline const char* const notText = "the file is not UTF-8 or UTF-16 text.";
inline const char* const numberTooLong = "the JSON holds a number of more than 18 digits.";
inline const char* const exponentTooLong = "the JSON holds a number with an exponent of more than 4 digits.";
inline const char* const minusWithoutNumber = "the JSON holds a minus sign that no number follows.";
inline const char* const tooDeep = "the JSON is nested more than 64 levels deep.";
} // namespace quelo::inputtext

/** Why a file is not written; each names the path it was given. */
namespace quelo::outputtext
{
inline juce::String isFolder(const juce::String& path)
{
    return "'" + path + "' is a folder; give the name of a file to write";
}
inline juce::String notRegular(const juce::String& path)
{
    return "'" + path + "' is not a regular file (a device, pipe or socket); it is left as it is";
}
inline juce::String noFolder(const juce::String& path)
{
    return "cannot write '" + path + "': its folder does not exist";
}
// followLinks passes the link it stopped at, which after one or more hops can be another path than
// the one asked for.
inline juce::String foreignLinkInSharedFolder(const juce::String& path)
{
    return "cannot write '" + path +
           "': it is a link in a folder shared by all users, made by someone else; it is not followed";
}
inline juce::String tooManyLinks(const juce::String& path)
{
    return "cannot write '" + path + "': too many symbolic links";
}
inline juce::String cannotWrite(const juce::String& path)
{
    return "cannot write '" + path + "'";
}
} // namespace quelo::outputtext

namespace quelo::statetext
{
inline const char* const notAState = "not a Quelovst state file";
} // namespace quelo::statetext
