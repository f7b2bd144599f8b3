#include "RenderAll.h"

#include "RenderJob.h"
#include "common/InputLimits.h"
#include "presets/ImportMessages.h"
#include "presets/PatternDumpReceiver.h"
#include "presets/SoundPhrases.h"
#include "processor/PluginProcessor.h"

#include <cstdio>
#include <unistd.h>

namespace quelo::render
{
namespace
{
constexpr int longestStem = 60;
constexpr int dumpParts = 5;

juce::String rowName(const juce::var& entry, int index)
{
    const auto given = entry.getDynamicObject() != nullptr
                           ? quelo::input::shownName(entry.getProperty("name", {}).toString().trim())
                           : juce::String();
    return given.isNotEmpty() ? given : "Preset " + juce::String(index + 1);
}

/** The notes of the row's category phrase at the given tempo, in seconds. */
std::vector<NoteSpec> phraseNotes(const juce::String& name, double bpm)
{
    const double secondsPerBeat = 60.0 / bpm;
    std::vector<NoteSpec> notes;
    for (const auto& n : quelo::phrases::phraseFor(name).notes)
        notes.push_back({ n.note, n.startBeats * secondsPerBeat, n.lengthBeats * secondsPerBeat, n.velocity });
    return notes;
}

std::optional<cli::Failure> renderRow(const RenderOptions& options, const RowToRender& row,
                                      const juce::File& presetFile)
{
    ZYRVSTAudioProcessor processor;
    if (options.stateFile.isNotEmpty())
        if (auto failure =
                cli::restoreStateFile(processor, cli::argumentFile(options.stateFile), options.pcmBank.isNotEmpty()))
            return failure;
    if (options.pcmBank.isNotEmpty())
        if (auto failure = cli::loadPcmBank(processor, cli::argumentFile(options.pcmBank)))
            return failure;
    const auto message = processor.importQueloPresetJson(presetFile, row.index);
    if (!message.startsWith(quelo::importtext::successPrefix))
        return cli::Failure{ message, 1 };
    if (auto failure = cli::applyParameterSettings(processor, options.sets))
        return failure;

    RenderOptions one = options;
    one.outFile = row.file.getFullPathName();
    if (options.notes.empty() && options.midiFile.isEmpty())
    {
        const auto& phrase = quelo::phrases::phraseFor(row.name);
        one.bpm = options.bpm.value_or(quelo::phrases::phraseBpm);
        one.notes = phraseNotes(row.name, *one.bpm);
        if (!options.lengthSeconds)
            one.lengthSeconds = (phrase.endBeats() + phrase.tailBeats) * 60.0 / *one.bpm;
    }
    TimedEvents events;
    TempoMap tempoMap;
    if (auto failure = collectEvents(one, events, tempoMap))
        return failure;
    return renderToFile(processor, one, events, tempoMap);
}
} // namespace

juce::String safeFileStem(const juce::String& name)
{
    juce::String stem;
    bool separatorDue = false;
    for (auto c : name.toLowerCase())
    {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        {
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
    stem = stem.substring(0, longestStem).trimCharactersAtEnd("-");
    return stem.isEmpty() ? juce::String("sound") : stem;
}

std::optional<cli::Failure> listRowsToRender(const juce::File& preset, const juce::File& folder,
                                             std::vector<RowToRender>& rows)
{
    rows.clear();
    std::vector<juce::String> names;
    juce::var root;
    if (preset.hasFileExtension("syx"))
    {
        if (const auto read = quelo::readPatternPreset(preset, 0, root); read.failed())
            return cli::Failure{ quelo::importtext::importFailed(read.getErrorMessage()), 1 };
        for (int part = 1; part <= dumpParts; ++part)
            names.push_back("Synth " + juce::String(part));
    }
    else
    {
        if (!preset.existsAsFile())
            return cli::Failure{ quelo::importtext::fileNotFound, 1 };
        if (const auto read = quelo::input::parseJsonFile(preset, root); read.failed())
            return cli::Failure{ quelo::importtext::importFailed(read.getErrorMessage()), 1 };
        const auto presets = root.getProperty("presets", {});
        if (root.getProperty("format", {}).toString() == "Quelo synth preset library" && presets.isArray())
        {
            for (int i = 0; i < presets.size(); ++i)
                names.push_back(rowName(presets[i], i));
            if (names.empty())
                return cli::Failure{ quelo::importtext::libraryEmpty, 1 };
        }
        else
        {
            names.push_back(quelo::input::shownName(preset.getFileNameWithoutExtension()));
        }
    }

    const int width = juce::jmax(2, (int) juce::String((int) names.size()).length());
    for (size_t i = 0; i < names.size(); ++i)
    {
        const auto number = juce::String((int) i + 1).paddedLeft('0', width);
        rows.push_back({ (int) i, names[i], folder.getChildFile(number + "-" + safeFileStem(names[i]) + ".wav") });
    }
    return std::nullopt;
}

std::optional<cli::Failure> renderAll(const RenderOptions& options)
{
    const auto presetFile = cli::argumentFile(options.presetFile);
    const auto folder = cli::argumentFile(options.outDir);
    if (folder.exists() && !folder.isDirectory())
        return cli::Failure{ "--out-dir '" + options.outDir + "' is not a folder", 1 };

    std::vector<RowToRender> rows;
    if (auto failure = listRowsToRender(presetFile, folder, rows))
        return failure;
    if (!options.force)
        for (const auto& row : rows)
            if (row.file.exists() || row.file.isSymbolicLink())
                return cli::Failure{
                    "'" + row.file.getFullPathName() + "' exists; give --force to overwrite what --all writes", 1
                };
    if (const auto created = folder.createDirectory(); created.failed())
        return cli::Failure{ "cannot make --out-dir '" + options.outDir + "': " + created.getErrorMessage(), 1 };

    const bool showProgress = isatty(STDERR_FILENO);
    int failed = 0;
    for (const auto& row : rows)
    {
        if (showProgress)
            std::fprintf(stderr, "[%d/%d] %s  %s\n", row.index + 1, (int) rows.size(),
                         row.file.getFileName().toRawUTF8(), row.name.toRawUTF8());
        if (auto failure = renderRow(options, row, presetFile))
        {
            std::fprintf(stderr, "quelovst-render: row %d (%s): %s\n", row.index + 1, row.name.toRawUTF8(),
                         failure->message.toRawUTF8());
            ++failed;
        }
    }
    if (failed > 0)
        return cli::Failure{
            juce::String(failed) + " of " + juce::String((int) rows.size()) + " sounds could not be rendered", 1
        };
    if (showProgress)
        std::fprintf(stderr, "Rendered %d sounds into %s\n", (int) rows.size(), folder.getFullPathName().toRawUTF8());
    return std::nullopt;
}
} // namespace quelo::render
