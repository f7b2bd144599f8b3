/*
 * Runs the render tool: reads the options, brings one processor to the wanted sound, then writes
 * what was asked for. The sound is built up in a fixed order, state, PCM bank, preset, random
 * values and last the --set values, so a --set still applies on top of a preset or a random sound.
 * A step that fails returns a Failure, and the first one ends the run through report. With --all
 * the work goes to renderAll, which gets the options but not this processor.
 */
#include "RenderAll.h"
#include "RenderJob.h"
#include "RenderOptions.h"
#include "common/OutputFiles.h"
#include "processor/PluginProcessor.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    constexpr const char* tool = "quelovst-render";
    using namespace quelo::render;
    using namespace quelo::cli;

    quelo::output::removeTemporaryFilesOnInterrupt(); // an interrupted write leaves nothing behind
    const auto args = commandLineArguments(argc, argv);
    const auto parsed = parseRenderOptions(args);
    // Tested before ok(), because --help followed by an unknown option carries both the flag and
    // an error; the help then wins.
    if (parsed.options.help)
    {
        std::fputs(usageText().toRawUTF8(), stdout);
        return 0;
    }
    if (parsed.options.version)
    {
        std::fputs(versionText(tool).toRawUTF8(), stdout);
        return 0;
    }
    if (!parsed.ok())
        return report(tool, { parsed.error, 2 });

    const auto& options = parsed.options;
    // Declared before the processor so that it is destroyed after it.
    juce::ScopedJuceInitialiser_GUI juce; // the parameter tree needs a message manager
    ZYRVSTAudioProcessor processor;

    if (options.listParams)
    {
        std::fputs(parameterListing(processor).toRawUTF8(), stdout);
        return 0;
    }

    if (options.all)
    {
        if (auto failure = renderAll(options))
            return report(tool, *failure);
        return 0;
    }

    TimedEvents events;
    TempoMap tempoMap;
    // Comes before the sound is set up, so unusable notes end the run before any output.
    if (auto failure = collectEvents(options, events, tempoMap))
        return report(tool, *failure);

    if (options.stateFile.isNotEmpty())
        if (auto failure = restoreStateFile(processor, argumentFile(options.stateFile), options.pcmBank.isNotEmpty()))
            return report(tool, *failure);
    if (options.pcmBank.isNotEmpty())
        if (auto failure = loadPcmBank(processor, argumentFile(options.pcmBank)))
            return report(tool, *failure);
    if (options.presetFile.isNotEmpty())
        if (auto failure = importPreset(processor, argumentFile(options.presetFile), options.presetIndex))
            return report(tool, *failure);
    // Goes to stderr, which leaves stdout to the JSON when --dump-params is given as well.
    if (options.randomize)
        std::fprintf(stderr, "SEED %lld\n", (long long) processor.randomizeSound(options.seed));
    if (auto failure = applyParameterSettings(processor, options.sets))
        return report(tool, *failure);

    if (options.dumpParams)
        std::printf("%s\n", parameterValuesJson(processor).toRawUTF8());
    if (options.saveStateFile.isNotEmpty())
        if (auto failure = saveStateFile(processor, argumentFile(options.saveStateFile)))
            return report(tool, *failure);
    if (options.savePresetFile.isNotEmpty())
        if (auto failure = savePresetFile(processor, argumentFile(options.savePresetFile), options.presetName))
            return report(tool, *failure);
    if (options.outFile.isNotEmpty())
        if (auto failure = renderToFile(processor, options, events, tempoMap))
            return report(tool, *failure);
    return 0;
}
