/*
 * Renders every sound of one preset file to a WAV file of its own. listRowsToRender turns the file
 * into numbered rows with their target paths; renderAll checks the targets and what the rows
 * share, makes the folder, then takes row after row through import, collectEvents and
 * renderToFile. The parsed JSON travels in RowsToRender and is handed to each import; for a dump
 * it stays void, and that void is what selects the import from the file. A row that does not
 * import is counted and skipped, while a failure in the shared setup or in rendering ends the run
 * and leaves the files of earlier rows in place.
 */
#include "RenderAll.h"

#include "RenderJob.h"
#include "common/InputLimits.h"
#include "common/OutputFiles.h"
#include "presets/ImportMessages.h"
#include "presets/PatternDumpReceiver.h"
#include "presets/SoundPhrases.h"
#include "processor/PluginProcessor.h"

#include <cstdio>

namespace quelo::render
{
namespace
{
constexpr int longestStem = 60;
constexpr int dumpParts = 5;

juce::String rowName(const juce::var& entry, int index)
{
    // A row that is no JSON object, or whose name is empty after trimming, is named by its place
    // counted from 1: index 2 becomes "Preset 3".
    const auto given = entry.getDynamicObject() != nullptr
                           ? quelo::input::shownText(entry.getProperty("name", {})).trim()
                           : juce::String();
    return given.isNotEmpty() ? given : "Preset " + juce::String(index + 1);
}

/** The notes of the row's category phrase at the given tempo, in seconds. */
std::vector<NoteSpec> phraseNotes(const juce::String& name, double bpm)
{
    // At 120 BPM a beat lasts 0.5 s, so a note at beat 3 that is 2 beats long starts at 1.5 s and
    // lasts 1 s.
    const double secondsPerBeat = 60.0 / bpm;
    std::vector<NoteSpec> notes;
    for (const auto& n : quelo::phrases::phraseFor(name).notes)
        notes.push_back({ n.note, n.startBeats * secondsPerBeat, n.lengthBeats * secondsPerBeat, n.velocity });
    return notes;
}

/** What every row shares: the state, the bank and the --set values, applied to a fresh instrument.
    A failure here is the same for every row, so it ends the run. */
std::optional<cli::Failure> setUpSound(ZYRVSTAudioProcessor& processor, const RenderOptions& options)
{
    // The state goes in before the bank, so that a bank given by its own option is loaded last;
    // the flag tells the restore that one follows.
    if (options.stateFile.isNotEmpty())
        if (auto failure =
                cli::restoreStateFile(processor, cli::argumentFile(options.stateFile), options.pcmBank.isNotEmpty()))
            return failure;
    if (options.pcmBank.isNotEmpty())
        if (auto failure = cli::loadPcmBank(processor, cli::argumentFile(options.pcmBank), false))
            return failure;
    return std::nullopt;
}

/** The notes and length one row plays: the given notes, or its category's phrase. */
RenderOptions optionsForRow(const RenderOptions& options, const RowToRender& row)
{
    RenderOptions one = options;
    one.outFile = row.file.getFullPathName();
    // Makes renderToFile replace a link found at the name instead of following it.
    one.outFileIsOurs = true;
    if (options.notes.empty() && options.midiFile.isEmpty())
    {
        // The tempo is stored as well as used for the notes: renderToFile builds the play head
        // from it, so the instrument's transport and the phrase run at the same speed.
        one.bpm = options.bpm.value_or(quelo::phrases::phraseBpm);
        one.notes = phraseNotes(row.name, *one.bpm);
    }
    // Each row until its sound has faded, unless a length is given.
    if (!options.lengthSeconds)
        one.lengthAuto = true;
    return one;
}
} // namespace

// Only ASCII letters and digits survive, so "Bass & Lead 2" gives "bass-lead-2" and "Für" gives
// "f-r". Two names can give the same stem; the row number in front keeps the files apart.
juce::String safeFileStem(const juce::String& name)
{
    juce::String stem;
    bool separatorDue = false;
    for (auto c : name.toLowerCase())
    {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        {
            // The '-' waits until another letter or digit follows, so a run of other characters
            // gives one and none stands at the start or the end.
            if (separatorDue && stem.isNotEmpty())
                stem << '-';
            if (stem.length() >= longestStem)
                break;
            stem << (juce::juce_wchar) c;
            separatorDue = false;
        }
        else
        {
            separatorDue = true;
        }
    }
    // The length is tested after the '-' is added, so the stem can be 61 long here, or 60 with a
    // '-' at its end; cutting and trimming cover both.
    stem = stem.substring(0, longestStem).trimCharactersAtEnd("-");
    return stem.isEmpty() ? juce::String("sound") : stem;
}

std::optional<cli::Failure> listRowsToRender(const juce::File& preset, const juce::File& folder, RowsToRender& found)
{
    // A reused result must not keep an old root, since a root that is not void would make
    // renderAll treat a dump as JSON.
    found = {};
    std::vector<juce::String> names;
    if (preset.hasFileExtension("syx"))
    {
        juce::var part;
        // Part 0 is read only to find out whether the dump can be read at all; its content is
        // dropped and root stays void.
        if (const auto read = quelo::readPatternPreset(preset, 0, part); read.failed())
            return cli::Failure{ quelo::importtext::importFailed(read.getErrorMessage()), 1 };
        for (int number = 1; number <= dumpParts; ++number)
            names.push_back("Synth " + juce::String(number));
    }
    else
    {
        if (!preset.existsAsFile())
            return cli::Failure{ quelo::importtext::fileNotFound, 1 };
        if (const auto read = quelo::input::parseJsonFile(preset, found.root); read.failed())
            return cli::Failure{ quelo::importtext::importFailed(read.getErrorMessage()), 1 };
        const auto presets = found.root.getProperty("presets", {});
        // Both the format text and the array are needed; any other JSON counts as a single preset
        // and gives one row named after the file.
        if (found.root.getProperty("format", {}).toString() == "Quelo synth preset library" && presets.isArray())
        {
            if (presets.size() == 0)
                return cli::Failure{ quelo::importtext::libraryEmpty, 1 };
            if (presets.size() > mostRowsToRender)
                return cli::Failure{ "the library has " + juce::String(presets.size()) +
                                         " rows; --all renders at most " + juce::String(mostRowsToRender),
                                     1 };
            for (int i = 0; i < presets.size(); ++i)
                names.push_back(rowName(presets[i], i));
        }
        else
        {
            names.push_back(quelo::input::shownName(preset.getFileNameWithoutExtension()));
        }
    }

    // At least two digits, more when the count needs them: 12 rows start at "01" and 150 at "001",
    // so sorting by file name keeps the order of the rows.
    const int width = juce::jmax(2, (int) juce::String((int) names.size()).length());
    for (size_t i = 0; i < names.size(); ++i)
    {
        const auto number = juce::String((int) i + 1).paddedLeft('0', width);
        found.rows.push_back(
            { (int) i, names[i], folder.getChildFile(number + "-" + safeFileStem(names[i]) + ".wav") });
    }
    return std::nullopt;
}

std::optional<cli::Failure> renderAll(const RenderOptions& options)
{
    const auto presetFile = cli::argumentFile(options.presetFile);
    const auto folder = cli::argumentFile(options.outDir);
    if (folder.exists() && !folder.isDirectory())
        return cli::Failure{ "--out-dir '" + options.outDir + "' is not a folder", 1 };

    RowsToRender found;
    if (auto failure = listRowsToRender(presetFile, folder, found))
        return failure;
    // Every obstacle is found before anything is written.
    for (const auto& row : found.rows)
    {
        // The names are the tool's own, so a link there was put in its way: it is never followed,
        // and one planted while the run goes on is replaced, not written through.
        const auto path = row.file.getFullPathName();
        const auto holds = output::whatNameHolds(row.file);
        if (holds == output::NameHolds::nothing)
            continue;
        if (holds == output::NameHolds::link)
            return cli::Failure{ "'" + path + "' is a link; --all writes only files of its own", 1 };
        if (holds != output::NameHolds::file)
            return cli::Failure{ "'" + path + "' is " +
                                     (holds == output::NameHolds::folder ? "a folder" : "not a regular file") +
                                     "; --all writes only files of its own",
                                 1 };
        // Tested last, so --force lifts only the refusal of a regular file, not that of a link or
        // a folder.
        if (!options.force)
            return cli::Failure{ "'" + path + "' exists; give --force to overwrite what --all writes", 1 };
    }

    // What every row shares is read and checked once, before the folder is made.
    if (options.notes.size() + (options.midiFile.isNotEmpty() ? 1 : 0) > 0)
    {
        // These events serve only the check and are collected again for each row. Without given
        // notes each row has its own phrase, so there is nothing shared to check.
        TimedEvents events;
        TempoMap tempoMap;
        if (auto failure = collectEvents(options, events, tempoMap))
            return failure;
    }
    {
        // A throwaway instrument meets a bad state, bank or setting here, while the disk is still
        // untouched.
        ZYRVSTAudioProcessor probe;
        if (auto failure = setUpSound(probe, options))
            return failure;
        if (auto failure = cli::applyParameterSettings(probe, options.sets))
            return failure;
    }
    if (const auto created = folder.createDirectory(); created.failed())
        return cli::Failure{ "cannot make --out-dir '" + options.outDir + "': " + created.getErrorMessage(), 1 };

    const bool showProgress = output::errorsGoToATerminal();
    const bool isDump = found.root.isVoid();
    const auto fileName = presetFile.getFileNameWithoutExtension();
    int failed = 0;
    for (const auto& row : found.rows)
    {
        if (showProgress)
            std::fprintf(stderr, "[%d/%d] %s  %s\n", row.index + 1, (int) found.rows.size(),
                         cli::printable(row.file.getFileName(), false).toRawUTF8(),
                         cli::printable(row.name, false).toRawUTF8());

        // A new instrument for each row, so that one sound's parameters and ringing voices do not
        // reach the next.
        ZYRVSTAudioProcessor processor;
        if (auto failure = setUpSound(processor, options))
            return failure;
        const auto message = isDump ? processor.importQueloPresetJson(presetFile, row.index)
                                    : processor.importQueloPreset(found.root, fileName, row.index);
        // The import answers with a text alone, so its opening words decide between success and
        // failure.
        if (!message.startsWith(quelo::importtext::successPrefix))
        {
            std::fprintf(stderr, "quelovst-render: row %d (%s): %s\n", row.index + 1,
                         cli::printable(row.name, false).toRawUTF8(), cli::printable(message).toRawUTF8());
            ++failed;
            continue;
        }
        // Applied after the import, so that the row's own values cannot overwrite them; setUpSound
        // leaves them out.
        if (auto failure = cli::applyParameterSettings(processor, options.sets))
            return failure;

        const auto one = optionsForRow(options, row);
        TimedEvents events;
        TempoMap tempoMap;
        if (auto failure = collectEvents(one, events, tempoMap))
            return failure;
        // Unlike a failed import this ends the run; an interrupt during the render also arrives
        // here as a failure.
        if (auto failure = renderToFile(processor, one, events, tempoMap))
            return failure;
    }
    // Told only after the last row, so the sounds that could be rendered are on disk although the
    // run counts as failed.
    if (failed > 0)
        return cli::Failure{
            juce::String(failed) + " of " + juce::String((int) found.rows.size()) + " sounds could not be rendered", 1
        };
    if (showProgress)
        std::fprintf(stderr, "Rendered %d sounds into %s\n", (int) found.rows.size(),
                     cli::printable(folder.getFullPathName()).toRawUTF8());
    return std::nullopt;
}
} // namespace quelo::render
