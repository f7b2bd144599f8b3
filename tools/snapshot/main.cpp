/*
 * Draws the plug-in's window into a PNG file. main sets up a processor from the options, first the
 * PCM bank, then the preset and then the --set values, and drawWindow opens an editor on it and
 * takes its picture. The image is then written through a temporary file. The first step to fail
 * ends the run through report.
 */
#include "SnapshotOptions.h"
#include "SoundSetup.h"
#include "common/OutputFiles.h"
#include "editor/PluginEditor.h"
#include "plugin/QuelovstPlugin.h"
#include "processor/PluginProcessor.h"

#include <cstdio>

namespace
{

/** Draws the window as the processor's sound shows it, in software, so no display is needed; the
    selector lists the preset file's rows as the app does after importing one. */
juce::Image drawWindow(ZYRVSTAudioProcessor& processor, float scale, const juce::File& presetFile, int row)
{
    // Drawn at the scale, not enlarged afterwards: text and lines stay sharp.
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    // A default-made File stands for no preset. If the editor is of another type the cast gives
    // null, and the window is drawn without naming the preset's source.
    if (presetFile != juce::File())
        if (auto* window = dynamic_cast<ZYRVSTAudioProcessorEditor*>(editor.get()))
            window->showPresetSource(presetFile, row);
    // At scale 2 a window of 1240 x 720 gives an image of 2480 x 1440. The editor is destroyed on
    // return, while the processor it belongs to still exists.
    return editor->createComponentSnapshot(editor->getLocalBounds(), true, scale);
}
} // namespace

int main(int argc, char* argv[])
{
    constexpr const char* tool = "quelovst-snapshot";
    using namespace quelo::snapshot;
    using namespace quelo::cli;

    quelo::output::removeTemporaryFilesOnInterrupt(); // an interrupted write leaves nothing behind
    const auto args = commandLineArguments(argc, argv);
    const auto parsed = parseSnapshotOptions(args);
    if (parsed.options.help)
    {
        std::fputs(snapshotUsage().toRawUTF8(), stdout);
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
    // Must outlive the processor and the editor, so it is declared first.
    juce::ScopedJuceInitialiser_GUI juce;
    QuelovstPlugin processor;

    if (options.pcmBank.isNotEmpty())
        if (auto failure = loadPcmBank(processor, argumentFile(options.pcmBank)))
            return report(tool, *failure);
    if (options.presetFile.isNotEmpty())
        if (auto failure = importPreset(processor, argumentFile(options.presetFile), options.presetIndex))
            return report(tool, *failure);
    if (auto failure = applyParameterSettings(processor, options.sets))
        return report(tool, *failure);

    // Follows the whole sound setup, as the editor is created and drawn in this one call.
    const auto image = drawWindow(processor, options.scale,
                                  options.presetFile.isNotEmpty() ? argumentFile(options.presetFile) : juce::File(),
                                  options.presetIndex);
    const auto target = argumentFile(options.outFile);
    if (auto failure = writeThroughTemporary(target,
                                             [&image](const juce::File& temporary)
                                             {
                                                 // Local to the lambda, so the file is closed before
                                                 // writeThroughTemporary carries on with it.
                                                 juce::FileOutputStream stream(temporary);
                                                 juce::PNGImageFormat png;
                                                 // The stream buffers its writes, so a full disk may
                                                 // show up no earlier than the flush; the status is
                                                 // therefore read after it, and the comma keeps that
                                                 // order.
                                                 return stream.openedOk() && png.writeImageToStream(image, stream) &&
                                                        (stream.flush(), stream.getStatus().wasOk());
                                             }))
        return report(tool, *failure);
    return 0;
}
