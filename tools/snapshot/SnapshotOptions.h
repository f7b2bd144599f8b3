#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace quelo::snapshot
{
struct SnapshotOptions
{
    juce::String outFile;
    std::vector<std::pair<juce::String, juce::String>> sets;
    juce::String presetFile;
    int presetIndex = 0;
    float scale = 1.0f; // of the 1240 x 720 window, drawn at that resolution
    juce::String pcmBank;
    bool help = false;
    bool version = false;
};

/** The options, or the one-line reason they are unusable. */
struct ParsedSnapshotOptions
{
    SnapshotOptions options;
    juce::String error;

    bool ok() const { return error.isEmpty(); }
};

ParsedSnapshotOptions parseSnapshotOptions(const juce::StringArray& args);

juce::String snapshotUsage();
} // namespace quelo::snapshot
