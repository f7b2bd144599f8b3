/*
 * Reads the command line of the snapshot tool into a SnapshotOptions, or gives a one-line reason
 * why it can't. Arguments are handled one by one and the first bad one ends the parse; the need
 * for an output file is checked only at the end. Files and parameter IDs are kept as text for the
 * caller to resolve.
 */
#include "SnapshotOptions.h"
#include "SoundSetup.h"

namespace quelo::snapshot
{
juce::String snapshotUsage()
{
    // The sizes here belong together: 2480 x 1440 is the 1240 x 720 window at scale 2. The scale
    // range repeats the check in parseSnapshotOptions, so change both.
    return "Usage: quelovst-snapshot --out FILE.png [options]\n"
           "Draws the Quelovst window (1240 x 720) for a sound into a PNG file, without a display.\n"
           "\n"
           "  --out FILE.png      the picture to write\n"
           "  --pcm-bank PATH     load a PCM bank (its pcm_bank.json or the folder holding it)\n"
           "  --preset FILE       import a preset (.json) or a pattern dump (.syx)\n"
           "  --index N           library row, or synth part 0..4 of a dump (default 0)\n"
           "  --set ID=VALUE      set a parameter to a raw value in its range; repeatable\n"
           "  --scale S           draw at S times the size, 0.25 .. 4 (default 1; 2 gives 2480 x 1440)\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "\n"
           "The options apply in this order: --pcm-bank, --preset, the --sets.\n"
           "Exit status: 0 success, 1 a file could not be read or written, 2 bad usage.\n";
}

// A repeated option replaces its earlier value, except --set, which collects its pairs in order.
// An error leaves the options read before it in the result, so help can be set together with an
// error.
ParsedSnapshotOptions parseSnapshotOptions(const juce::StringArray& args)
{
    ParsedSnapshotOptions parsed;
    auto& o = parsed.options;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        auto fail = [&parsed](const juce::String& message)
        {
            parsed.error = message;
            return parsed;
        };
        juce::String v;
        // Puts the next argument into v and steps i past it, so the loop won't take it for an
        // option. Returns false when nothing follows, and v is then still empty.
        auto value = [&]
        {
            if (i + 1 >= args.size())
                return false;
            v = args[++i];
            return true;
        };

        if (arg == "--help" || arg == "-h")
            o.help = true;
        else if (arg == "--version")
            o.version = true;
        else if (auto* file = arg == "--out"        ? &o.outFile
                              : arg == "--preset"   ? &o.presetFile
                              : arg == "--pcm-bank" ? &o.pcmBank
                                                    : nullptr)
        {
            // Refuses an empty name too, since an empty field stands for an option that wasn't
            // given.
            if (!value() || v.isEmpty())
                return fail(arg + " needs a file name");
            *file = v;
        }
        else if (arg == "--index")
        {
            // Only the text is judged here; whether the preset has such a row can't be known
            // before it is loaded.
            const auto index = value() ? cli::parseIndex(v) : std::nullopt;
            if (!index)
                return fail(cli::badIndex(v));
            o.presetIndex = *index;
        }
        else if (arg == "--scale")
        {
            const auto scale = value() ? cli::parseNumber(v) : std::nullopt;
            // Both ends are allowed: 0.25 draws 310 x 180 and 4 draws 4960 x 2880.
            if (!scale || *scale < 0.25 || *scale > 4.0)
                return fail("bad --scale '" + v + "': expected a number from 0.25 to 4, e.g. 2");
            o.scale = (float) *scale;
        }
        else if (arg == "--set")
        {
            if (!value() || !v.containsChar('='))
                return fail("bad --set '" + v + "': expected ID=VALUE, e.g. cutoff=90");
            // The first equals sign divides ID from value, so further ones stay in the value;
            // outer spaces are dropped from both.
            o.sets.emplace_back(v.upToFirstOccurrenceOf("=", false, false).trim(),
                                v.fromFirstOccurrenceOf("=", false, false).trim());
        }
        else
        {
            return fail("unknown option '" + arg + "' (see --help)");
        }
    }
    // Help and version print text only, so they are let through without a picture to write.
    if (!o.help && !o.version && o.outFile.isEmpty())
        parsed.error = "nothing to do: give --out FILE.png (see --help)";
    return parsed;
}
} // namespace quelo::snapshot
