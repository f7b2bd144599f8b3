#pragma once

#include "HostedPlugin.h"

namespace quelo::hosts
{
/** What the command-line renderer printed and returned. */
struct ToolRun
{
    int exitCode = -1;
    juce::String output;
};

/** Runs quelovst-render with the arguments, as a user would. */
ToolRun runRenderer(const juce::StringArray& arguments);

/** The renderer's output for the notes at 48 kHz in blocks of 512 over totalSamples, after the
    sound options; empty with the reason in `error` when it fails. */
juce::AudioBuffer<float> renderWithTool(const juce::StringArray& soundOptions, const std::vector<Note>& notes,
                                        int totalSamples, juce::String& error);

/** One row of the renderer's --list-params table. */
struct ListedParameter
{
    juce::String id, name, kind;
    double minimum = 0, maximum = 0, defaultValue = 0;
    juce::StringArray choices;
};
/** The renderer's --list-params table, in order. */
std::vector<ListedParameter> listedParameters();
} // namespace quelo::hosts
