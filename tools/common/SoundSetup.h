#pragma once

#include "common/OutputFiles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <utility>
#include <vector>

class ZYRVSTAudioProcessor;

/** What the command-line tools share: setting up a sound from the options, and reporting failures. */
namespace quelo::cli
{
/** What went wrong, as a tool reports it: a message and the exit status. */
struct Failure
{
    juce::String message;
    int exitCode = 1;
};

/** Sets each --set ID=VALUE after checking the ID and the value against the parameter's range. */
std::optional<Failure> applyParameterSettings(ZYRVSTAudioProcessor& processor,
                                              const std::vector<std::pair<juce::String, juce::String>>& sets);

/** Restores a state written by the plug-in; a file that is not such a state is refused, and so is
    one whose PCM bank does not load, unless another bank is loaded after it (then that is said on
    stderr). */
std::optional<Failure> restoreStateFile(ZYRVSTAudioProcessor& processor, const juce::File& file,
                                        bool anotherBankFollows = false);

/** Loads a PCM bank and prints the loader's report on stderr; anything but a successful load fails. */
std::optional<Failure> loadPcmBank(ZYRVSTAudioProcessor& processor, const juce::File& manifestOrFolder,
                                   bool reportSuccess = true);

/** Imports a preset and prints the importer's message on stderr; anything but "Loaded..." fails. */
std::optional<Failure> importPreset(ZYRVSTAudioProcessor& processor, const juce::File& file, int index);

/** A text as it may be printed on a terminal: control characters, and the characters that reorder
    or break the text shown (bidirectional overrides and isolates, line and paragraph separators),
    become U+FFFD. A message keeps its own line feeds; a name printed within a line does not.
    Everything the tools print about files passes through it. */
juce::String printable(const juce::String& text, bool keepLineFeeds = true);

/** Writes a file through a temporary file beside it, so a failure never leaves a half-written file. */
std::optional<Failure> writeThroughTemporary(const juce::File& target,
                                             const std::function<bool(const juce::File&)>& write,
                                             quelo::output::LinkAtName link = quelo::output::LinkAtName::follow);

/** The value of --index: any whole number, which the importer then checks against the library or
    dump; the error for anything else. */
std::optional<int> parseIndex(const juce::String& text);

/** A whole number in the 64-bit range, written in decimal with an optional minus and nothing else. */
std::optional<juce::int64> parseWholeNumber(const juce::String& text);

/** A finite decimal number and nothing else. */
std::optional<double> parseNumber(const juce::String& text);
juce::String badIndex(const juce::String& text);

/** "float", "int", "choice" or "bool". */
juce::String parameterKind(const juce::RangedAudioParameter& parameter);
/** A whole number without decimals, anything else as JUCE writes it. */
juce::String numberText(double value);
/** The range, and for a choice its names: "0..15 (Wave Form, ...)". */
juce::String rangeText(const juce::RangedAudioParameter& parameter);

/** The program's arguments after its name. */
juce::StringArray commandLineArguments(int argc, char* argv[]);

/** "TOOL VERSION", as --version prints it. */
juce::String versionText(const char* tool);

/** Prints "TOOL: message" on stderr and returns the failure's exit status. */
int report(const char* tool, const Failure& failure);

/** A path given on the command line, relative to the working directory. */
juce::File argumentFile(const juce::String& path);
} // namespace quelo::cli
