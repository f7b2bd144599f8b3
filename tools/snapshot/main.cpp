#include "SnapshotOptions.h"
#include "SoundSetup.h"
#include "processor/PluginProcessor.h"

#include <cstdio>

namespace
{
int report(const quelo::cli::Failure& failure)
{
    std::fprintf(stderr, "quelovst-snapshot: %s\n", failure.message.toRawUTF8());
    return failure.exitCode;
}

/** Draws the window as the processor's sound shows it, in software, so no display is needed. */
juce::Image drawWindow(ZYRVSTAudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    return editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
}
} // namespace

int main(int argc, char* argv[])
{
    using namespace quelo::snapshot;
    using namespace quelo::cli;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    const auto parsed = parseSnapshotOptions(args);
    if (parsed.options.help)
    {
        std::fputs(snapshotUsage().toRawUTF8(), stdout);
        return 0;
    }
    if (!parsed.ok())
        return report({ parsed.error, 2 });

    const auto& options = parsed.options;
    juce::ScopedJuceInitialiser_GUI juce;
    ZYRVSTAudioProcessor processor;

    if (options.pcmBank.isNotEmpty())
        if (auto failure = loadPcmBank(processor, argumentFile(options.pcmBank)))
            return report(*failure);
    if (options.presetFile.isNotEmpty())
        if (auto failure = importPreset(processor, argumentFile(options.presetFile), options.presetIndex))
            return report(*failure);
    if (auto failure = applyParameterSettings(processor, options.sets))
        return report(*failure);

    const auto image = drawWindow(processor);
    const auto target = argumentFile(options.outFile);
    if (auto failure = writeThroughTemporary(target,
                                             [&image](const juce::File& temporary)
                                             {
                                                 juce::FileOutputStream stream(temporary);
                                                 juce::PNGImageFormat png;
                                                 return stream.openedOk() && png.writeImageToStream(image, stream) &&
                                                        (stream.flush(), stream.getStatus().wasOk());
                                             }))
        return report(*failure);
    return 0;
}
