#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace quelo::render
{
/** One note given on the command line: times in seconds. */
struct NoteSpec
{
    int note = 60;
    double start = 0.0;
    double length = 0.0;
    int velocity = 100;
};

enum class SampleFormat
{
    float32,
    int24,
    int16
};

struct RenderOptions
{
    juce::String midiFile;
    std::vector<NoteSpec> notes;
    juce::String outFile;
    bool outFileIsOurs = false; // a name --all chose: a link there is replaced, never followed
    bool all = false;           // every row of --preset, each into a file of its own in outDir
    juce::String outDir;
    bool force = false;
    SampleFormat format = SampleFormat::float32;
    double sampleRate = 48000.0;
    int blockSize = 512;
    int channels = 2;
    std::optional<double> lengthSeconds;
    bool lengthAuto = false; // --length auto: until the sound has faded
    std::optional<double> bpm;
    std::vector<std::pair<juce::String, juce::String>> sets;
    juce::String stateFile;
    juce::String pcmBank;
    juce::String presetFile;
    int presetIndex = 0;
    bool presetIndexGiven = false;
    bool randomize = false;
    std::optional<juce::int64> seed; // with randomize: the seed to use
    juce::String saveStateFile;
    juce::String savePresetFile; // the sound as a one-row library
    juce::String presetName;     // --name: that row's name
    bool dumpParams = false;
    bool listParams = false;
    bool help = false;
    bool version = false;
};

/** Outcome of reading the command line: the options, or the one-line reason they are unusable. */
struct ParsedOptions
{
    RenderOptions options;
    juce::String error;

    bool ok() const { return error.isEmpty(); }
};

ParsedOptions parseRenderOptions(const juce::StringArray& args);

/** Parses NOTE:START:LENGTH[:VELOCITY]; returns an error text or nothing. */
std::optional<juce::String> parseNoteSpec(const juce::String& text, NoteSpec& note);

juce::String usageText();
} // namespace quelo::render
