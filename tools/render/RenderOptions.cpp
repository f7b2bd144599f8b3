/*
 * Turns the render tool's command line into a RenderOptions, or into a one-line reason why it
 * can't be used. parseRenderOptions walks the arguments once from left to right, checks a value as
 * soon as it is read and stops at the first bad one; after the walk it checks which options may
 * stand together. Notes go through parseNoteSpec and small whole numbers through a local helper,
 * both built on parseNumber from quelo::cli. Files named on the command line are not opened and
 * parameter IDs are not looked up here. Errors are handed back as text, not printed.
 */
#include "RenderOptions.h"
#include "MidiInput.h"
#include "SoundSetup.h"

#include <cmath>

namespace quelo::render
{
namespace
{
using quelo::cli::parseNumber;

// Reads the text as a double and keeps it if the value has no fraction: 60.0 gives 60, 60.5 gives
// nothing. Unqualified calls in this file reach this helper, not cli::parseWholeNumber.
std::optional<int> parseWholeNumber(const juce::String& text)
{
    const auto value = parseNumber(text);
    // NaN differs from its own floor, so the second test refuses it; infinity equals its floor and
    // is caught by the bound. The bound also lies below the largest int, 2147483647, which keeps
    // the cast below defined.
    if (!value || *value != std::floor(*value) || std::abs(*value) > 1.0e9)
        return std::nullopt;
    return (int) *value;
}
} // namespace

// The defaults quoted here repeat the member initialisers of RenderOptions, such as 48000 and 512,
// and ranges repeat the checks below. Nothing ties them together, so change both places at once.
juce::String usageText()
{
    return "Usage: quelovst-render [options]\n"
           "Renders the Quelovst instrument to a WAV file without a host.\n"
           "\n"
           "Notes:\n"
           "  --midi FILE                     standard MIDI file (format 0 or 1); tempo map honoured\n"
           "  --note NOTE:START:LENGTH[:VEL]  one note; start and length in seconds, velocity 1..127\n"
           "                                  (default 100); repeatable, combinable with --midi\n"
           "Output:\n"
           "  --out FILE                      the WAV file to write\n"
           "  --format f32|s24|s16            sample format (default f32)\n"
           "  --sample-rate HZ                sample rate (default 48000)\n"
           "  --block-size N                  samples per processing block (default 512)\n"
           "  --channels 1|2                  output channels (default 2)\n"
           "  --length SECONDS|auto           length to render (default: last event plus 2 s); auto renders\n"
           "                                  until the sound has stayed below -90 dBFS for 0.5 s, at most\n"
           "                                  60 s past the last event (the default of --all)\n"
           "  --all                           render every row of the --preset library, or the five parts\n"
           "                                  of a dump, each playing its category's phrase at 120 BPM\n"
           "                                  unless --note or --midi give the notes\n"
           "  --out-dir DIR                   where --all writes NN-name.wav, one file per row\n"
           "  --force                         let --all overwrite files of those names\n"
           "  --bpm BPM                       tempo reported by the play head (default: the --midi file's\n"
           "                                  tempo at each moment; without --midi, no play head: 120)\n"
           "Sound:\n"
           "  --state FILE                    restore a state saved by the plug-in first\n"
           "  --pcm-bank PATH                 load a PCM bank (its pcm_bank.json or the folder holding it)\n"
           "  --preset FILE                   import a preset (.json) or a pattern dump (.syx)\n"
           "  --index N                       library row, or synth part 0..4 of a dump (default 0)\n"
           "  --randomize                     give every parameter a random value; prints the seed\n"
           "  --seed N                        with --randomize: the seed to use, such as one RANDOM showed,\n"
           "                                  to make its sound again\n"
           "  --set ID=VALUE                  set a parameter to a raw value in its range; repeatable\n"
           "  --save-state FILE               write the plug-in state after all options are applied\n"
           "  --save-preset FILE              write the sound after all options are applied as a preset\n"
           "                                  library of one row, which --preset and the window import\n"
           "  --name NAME                     with --save-preset: the row's name, such as \"Bass: Mine\"\n"
           "Information:\n"
           "  --dump-params                   print every parameter's raw value as JSON\n"
           "  --list-params                   print ID, name, kind, range and default of each parameter\n"
           "  --help                          show this text\n"
           "  --version                       show the version\n"
           "\n"
           "Exit status: 0 success, 1 a file could not be read or written, 2 bad usage.\n";
}

// Writes to note after every field has passed, so a caller's note is unchanged when an error comes
// back. For example 60:0.5:0.25:90 gives note 60 from 0.5 s to 0.75 s at velocity 90.
std::optional<juce::String> parseNoteSpec(const juce::String& text, NoteSpec& note)
{
    // Empty fields are kept: 60::1 counts as three fields, and its empty start is left to the
    // number check rather than shifting the length into its place.
    const auto fields = juce::StringArray::fromTokens(text, ":", "");
    const juce::String expected = "expected NOTE:START:LENGTH[:VELOCITY], e.g. 69:0:1 or 60:0.5:0.25:90";
    if (fields.size() < 3 || fields.size() > 4)
        return "bad --note '" + text + "': " + expected;

    const auto number = parseWholeNumber(fields[0]);
    if (!number || *number < 0 || *number > 127)
        return "bad --note '" + text + "': note must be a whole number 0..127";
    const auto start = parseNumber(fields[1]);
    // Start and length are each held to the limit on their own, so a note may still end at up to
    // twice that time. The message spells the limit out as 86400; keep it in step with
    // longestRenderSeconds.
    if (!start || *start < 0.0 || *start > longestRenderSeconds)
        return "bad --note '" + text + "': start must be a number of seconds from 0 to 86400";
    const auto length = parseNumber(fields[2]);
    if (!length || *length <= 0.0 || *length > longestRenderSeconds)
        return "bad --note '" + text + "': length must be a number of seconds above 0 and up to 86400";

    int velocity = 100;
    if (fields.size() == 4)
    {
        // The range begins at 1 because MIDI takes a note-on with velocity 0 as a note-off.
        const auto v = parseWholeNumber(fields[3]);
        if (!v || *v < 1 || *v > 127)
            return "bad --note '" + text + "': velocity must be a whole number 1..127";
        velocity = *v;
    }

    // Filled by position, in the order NoteSpec declares its members. Start and length are both
    // doubles, so swapping them would still compile.
    note = { *number, *start, *length, velocity };
    return std::nullopt;
}

// When an option with a single value is repeated, the last one counts; --note and --set add to
// their lists in the order given. The checks after the loop see the final result, so the order of
// options on the command line doesn't matter to them.
ParsedOptions parseRenderOptions(const juce::StringArray& args)
{
    ParsedOptions parsed;
    auto& o = parsed.options;

    for (int i = 0; i < args.size(); ++i)
    {
        // Stays bound to the option's name when value() moves i on, which lets the file-name error
        // below still quote the option.
        const auto& arg = args[i];
        // Returns a copy of parsed, with the options read so far beside the error, so a flag set
        // earlier in the walk still reaches the caller.
        auto fail = [&parsed](const juce::String& message)
        {
            parsed.error = message;
            return parsed;
        };
        // Moves i onto the value, so the loop doesn't read it again as an option. The next
        // argument is taken whatever it begins with: --seed -5 works, and --out --force makes
        // --force the file name. At the end of the arguments it leaves out and i as they were.
        auto value = [&](juce::String& out)
        {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };

        // New for each argument, so a missing value shows up as '' in the error texts and not as
        // the value of an earlier option.
        juce::String v;
        if (arg == "--help" || arg == "-h")
            o.help = true;
        else if (arg == "--version")
            o.version = true;
        else if (arg == "--list-params")
            o.listParams = true;
        else if (arg == "--dump-params")
            o.dumpParams = true;
        else if (arg == "--randomize")
            o.randomize = true;
        else if (arg == "--all")
            o.all = true;
        else if (arg == "--force")
            o.force = true;
        else if (arg == "--index")
        {
            const auto index = value(v) ? cli::parseIndex(v) : std::nullopt;
            if (!index)
                return fail(cli::badIndex(v));
            o.presetIndex = *index;
            // Index 0 is also the default, so the number alone can't tell --index 0 from no
            // --index; the --all check needs to know.
            o.presetIndexGiven = true;
        }
        else if (auto* file = arg == "--midi"          ? &o.midiFile
                              : arg == "--out"         ? &o.outFile
                              : arg == "--out-dir"     ? &o.outDir
                              : arg == "--state"       ? &o.stateFile
                              : arg == "--save-state"  ? &o.saveStateFile
                              : arg == "--save-preset" ? &o.savePresetFile
                              : arg == "--pcm-bank"    ? &o.pcmBank
                              : arg == "--preset"      ? &o.presetFile
                                                       : nullptr)
        {
            // file points at the member this option fills. An empty name is refused because the
            // checks below and main take an empty string to mean that the option wasn't given.
            if (!value(v) || v.isEmpty())
                return fail(arg + " needs a file name");
            *file = v;
        }
        else if (arg == "--name")
        {
            // Tested after trimming, since a name of spaces would be stored as empty and then look
            // like a missing --name to the pairing check with --save-preset.
            if (!value(v) || v.trim().isEmpty())
                return fail("--name needs the sound's name, such as \"Bass: Mine\"");
            o.presetName = v.trim();
        }
        else if (arg == "--note")
        {
            if (!value(v))
                return fail("--note needs NOTE:START:LENGTH[:VELOCITY]");
            NoteSpec note;
            if (auto error = parseNoteSpec(v, note))
                return fail(*error);
            o.notes.push_back(note);
        }
        else if (arg == "--format")
        {
            if (!value(v))
                return fail("--format needs one of f32, s24, s16");
            if (v == "f32")
                o.format = SampleFormat::float32;
            else if (v == "s24")
                o.format = SampleFormat::int24;
            else if (v == "s16")
                o.format = SampleFormat::int16;
            else
                return fail("bad --format '" + v + "': choose f32, s24 or s16");
        }
        else if (arg == "--sample-rate")
        {
            // A missing value and an unreadable one both end as nullopt, so one message serves
            // both. The condition runs first, so v is filled before it is parsed.
            const auto rate = value(v) ? parseNumber(v) : std::nullopt;
            if (!rate || *rate < 8000.0 || *rate > 384000.0)
                return fail("bad --sample-rate '" + v + "': give a rate in Hz from 8000 to 384000");
            o.sampleRate = *rate;
        }
        else if (arg == "--block-size")
        {
            const auto size = value(v) ? parseWholeNumber(v) : std::nullopt;
            if (!size || *size < 1 || *size > 65536)
                return fail("bad --block-size '" + v + "': give a whole number from 1 to 65536");
            o.blockSize = *size;
        }
        else if (arg == "--channels")
        {
            const auto channels = value(v) ? parseWholeNumber(v) : std::nullopt;
            if (!channels || (*channels != 1 && *channels != 2))
                return fail("bad --channels '" + v + "': choose 1 or 2");
            o.channels = *channels;
        }
        else if (arg == "--length")
        {
            const bool given = value(v);
            // Set on each --length, so a later one replaces an earlier one completely: auto and
            // then 3 leaves lengthAuto false and 3 seconds, while 3 and then auto leaves
            // lengthAuto true and lengthSeconds empty.
            o.lengthAuto = given && v == "auto";
            const auto seconds = given && !o.lengthAuto ? parseNumber(v) : std::nullopt;
            if (!o.lengthAuto && (!seconds || *seconds < 0.0 || *seconds > longestRenderSeconds))
                return fail("bad --length '" + v + "': give seconds from 0 to 86400, or auto");
            o.lengthSeconds = seconds;
        }
        else if (arg == "--bpm")
        {
            const auto bpm = value(v) ? parseNumber(v) : std::nullopt;
            if (!bpm || *bpm <= 0.0 || *bpm > 1000.0)
                return fail("bad --bpm '" + v + "': give a tempo above 0 and up to 1000");
            o.bpm = *bpm;
        }
        else if (arg == "--seed")
        {
            // The qualified name matters: the local helper stops at 1.0e9 and goes through a
            // double, which can't hold every whole number above 2^53, so a long seed would come
            // back changed or refused.
            const auto seed = value(v) ? cli::parseWholeNumber(v) : std::nullopt;
            if (!seed)
                return fail("bad --seed '" + v +
                            "': give a whole number from -9223372036854775808 to "
                            "9223372036854775807, as RANDOM shows it");
            o.seed = *seed;
        }
        else if (arg == "--set")
        {
            if (!value(v) || !v.containsChar('='))
                return fail("bad --set '" + v + "': expected ID=VALUE, e.g. cutoff=90 (see --list-params)");
            // Splits at the first '=', so a value may hold further ones. Spaces around both parts
            // are dropped: "cutoff = 90" gives cutoff and 90.
            o.sets.emplace_back(v.upToFirstOccurrenceOf("=", false, false).trim(),
                                v.fromFirstOccurrenceOf("=", false, false).trim());
        }
        else
        {
            // Bare words end here too, as there are no positional arguments.
            return fail("unknown option '" + arg + "' (see --help)");
        }
    }

    // These need no output option, so they leave before the checks below, which would answer a
    // lone --list-params with "nothing to do".
    if (o.help || o.version || o.listParams)
        return parsed;
    if (o.all)
    {
        // seed is an optional tested for presence, so --seed 0 is refused here like any other
        // seed.
        if (o.presetFile.isEmpty() || o.outDir.isEmpty())
            parsed.error = "--all needs --preset FILE and --out-dir DIR";
        else if (o.outFile.isNotEmpty() || o.saveStateFile.isNotEmpty() || o.savePresetFile.isNotEmpty() ||
                 o.presetName.isNotEmpty() || o.dumpParams || o.randomize || o.seed || o.presetIndexGiven)
            parsed.error = "--all renders every row into --out-dir; it takes no --out, --save-state, --save-preset, "
                           "--name, --dump-params, --randomize, --seed or --index";
        // Must return here: the checks below refuse --out-dir and would also miss an --out that
        // --all doesn't take.
        return parsed;
    }
    // One error is reported, the first that applies. The pairing test compares two flags and is
    // true when exactly one of --save-preset and --name was given.
    if (o.seed && !o.randomize)
        parsed.error = "--seed goes with --randomize (see --help)";
    else if (o.outDir.isNotEmpty() || o.force)
        parsed.error = "--out-dir and --force go with --all (see --help)";
    else if (o.savePresetFile.isNotEmpty() != o.presetName.isNotEmpty())
        parsed.error = "--save-preset FILE and --name NAME go together (see --help)";
    else if (!o.dumpParams && o.outFile.isEmpty() && o.saveStateFile.isEmpty() && o.savePresetFile.isEmpty())
        parsed.error = "nothing to do: give --out FILE (or --dump-params, --save-state, --save-preset, --list-params; "
                       "see --help)";
    return parsed;
}
} // namespace quelo::render
