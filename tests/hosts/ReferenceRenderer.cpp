/*
 * Runs the command-line renderer as a child process and turns its results into values that tests
 * can compare. Both renderWithTool and listedParameters go through runRenderer, which collects the
 * printed text and the exit code. The first reads samples back from a temporary WAV file, the
 * second parses a tab-separated table out of the text.
 */
#include "ReferenceRenderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace quelo::hosts
{
ToolRun runRenderer(const juce::StringArray& arguments)
{
    juce::StringArray command(QUELOVST_RENDER_PATH);
    command.addArray(arguments);
    juce::ChildProcess process;
    ToolRun run;
    // A child that cannot be started leaves the defaults: exit code -1 and no output.
    if (!process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    // The output is read to its end before waiting, because a child blocked on a full pipe would
    // never exit.
    run.output = process.readAllProcessOutput();
    run.exitCode = process.waitForProcessToFinish(60000) ? (int) process.getExitCode() : -1;
    return run;
}

juce::AudioBuffer<float> renderWithTool(const juce::StringArray& soundOptions, const std::vector<Note>& notes,
                                        int totalSamples, juce::String& error)
{
    const juce::TemporaryFile wav(".wav");
    juce::StringArray arguments(soundOptions);
    // Frames become seconds with six decimals: 9000 frames are written as 0.187500. The rounding
    // error stays below a twentieth of a frame.
    for (const auto& n : notes)
        arguments.addArray({ "--note", juce::String(n.note) + ":" + juce::String(n.start / 48000.0, 6) + ":" +
                                           juce::String(n.length / 48000.0, 6) + ":" + juce::String(n.velocity) });
    arguments.addArray({ "--sample-rate", "48000", "--block-size", "512", "--length",
                         juce::String(totalSamples / 48000.0, 6), "--out", wav.getFile().getFullPathName() });
    const auto run = runRenderer(arguments);
    if (run.exitCode != 0)
    {
        error = "the renderer failed (" + juce::String(run.exitCode) + "): " + run.output;
        return {};
    }
    juce::WavAudioFormat format;
    // The reader owns the stream, and it is destroyed before `wav`, so the file is closed before
    // it is deleted.
    std::unique_ptr<juce::AudioFormatReader> reader(
        format.createReaderFor(new juce::FileInputStream(wav.getFile()), true));
    if (reader == nullptr)
    {
        error = "the renderer wrote no readable WAV file";
        return {};
    }
    juce::AudioBuffer<float> buffer((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

std::vector<ListedParameter> listedParameters()
{
    std::vector<ListedParameter> listed;
    const auto run = runRenderer({ "--list-params" });
    auto lines = juce::StringArray::fromLines(run.output.trim());
    lines.remove(0); // the heading
    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens(line, "\t", "");
        if (fields.size() != 5)
            continue;
        ListedParameter p;
        p.id = fields[0];
        p.name = fields[1];
        p.kind = fields[2];
        // For "0..2 (A, B, C)" the range is "0..2", which gives 0 and 2, and the choices are A, B
        // and C.
        const auto range = fields[3].upToFirstOccurrenceOf(" ", false, false);
        p.minimum = range.upToFirstOccurrenceOf("..", false, false).getDoubleValue();
        p.maximum = range.fromFirstOccurrenceOf("..", false, false).getDoubleValue();
        if (fields[3].contains("("))
        {
            p.choices.addTokens(
                fields[3].fromFirstOccurrenceOf("(", false, false).upToLastOccurrenceOf(")", false, false), ",", "");
            p.choices.trim();
        }
        p.defaultValue = fields[4].getDoubleValue();
        listed.push_back(p);
    }
    return listed;
}
} // namespace quelo::hosts
