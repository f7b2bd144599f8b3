/*
 * Runs the renderer through runRenderer and judges it from outside, by its exit code, its printed
 * output and the files it leaves. Each test works in a fresh folder from the RenderTool fixture,
 * and rendered files come back through readWav as a format description and the left channel's
 * samples. Where a test needs a state, a MIDI file or a pattern dump, it builds one in that folder
 * first. Expected positions are counted in samples, at 48000 per second unless a test sets another
 * rate.
 */
#include "RenderJob.h"
#include "presets/Randomiser.h"
#include "processor/PluginProcessor.h"
#include "support/EngineHarness.h"
#include "support/PatternDumpBuilder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <juce_audio_formats/juce_audio_formats.h>
#include <limits>

using quelo::test::runRenderer;

namespace
{
// The zero defaults are what a file that cannot be read yields, so a failed read shows up as a
// mismatch in the checks on rate, channels or size.
struct Wav
{
    double sampleRate = 0;
    int channels = 0;
    int bits = 0;
    bool floatingPoint = false;
    std::vector<float> left;
};

Wav readWav(const juce::File& file)
{
    Wav wav;
    juce::WavAudioFormat format;
    // release() hands the stream over to the format, and the true makes createReaderFor delete it
    // if no reader can be made; otherwise the reader owns it.
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(file.createInputStream().release(), true));
    if (reader == nullptr)
        return wav;
    wav.sampleRate = reader->sampleRate;
    wav.channels = (int) reader->numChannels;
    wav.bits = (int) reader->bitsPerSample;
    wav.floatingPoint = reader->usesFloatingPointData;
    juce::AudioBuffer<float> buffer((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read(&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    // Channel 0 is the left channel of a stereo file and the whole sound of a mono one.
    wav.left.assign(buffer.getReadPointer(0), buffer.getReadPointer(0) + buffer.getNumSamples());
    return wav;
}

// GoogleTest makes a new fixture object for each test, so each gets its own folder; the random
// number in the name keeps tests that run at the same time apart. TearDown deletes the folder with
// all its contents, so tests need not remove their files.
class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File file(const char* name) const { return folder.getChildFile(name); }

    juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory)
            .getChildFile("quelovst-render-test-" + juce::String(juce::Random::getSystemRandom().nextInt64()));
};
} // namespace

TEST_F(RenderTool, RendersA440ToneThatStopsAtOneSecondAnd880AtTune75)
{
    // Note 69 is the A at 440 Hz. Tune 50 leaves it there and tune 75 has to double it, so 25
    // steps make one octave.
    for (const auto& [tune, hz] : { std::pair{ "50", 440.0 }, std::pair{ "75", 880.0 } })
    {
        const auto out = file("a.wav");
        const auto run = runRenderer({ "--note", "69:0:1", "--set", "oscType=0", "--set", "wave=3", "--set",
                                       juce::String("tune=") + tune, "--out", out.getFullPathName() });
        ASSERT_EQ(run.exitCode, 0) << run.output;

        const auto wav = readWav(out);
        EXPECT_EQ(wav.sampleRate, 48000.0);
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.bits, 32);
        EXPECT_TRUE(wav.floatingPoint);
        // The note ends at 1 s, its last event; two more seconds make 3 * 48000 = 144000 frames.
        EXPECT_EQ(wav.left.size(), 3u * 48000u) << "the last event plus two seconds";
        // The first second covers samples 0 to 47999, so sample 48000 must already be exactly
        // zero. The frequency is then measured on that second alone, without the silence.
        EXPECT_EQ(quelo::test::lastNonZero(wav.left), 47999) << "the gate closes on the note-off sample";
        std::vector<float> tone(wav.left.begin(), wav.left.begin() + 48000);
        EXPECT_NEAR(quelo::test::measureFrequency(tone, 48000.0, 100), hz, 0.05);
    }
}

TEST_F(RenderTool, TheSameInputsGiveABitIdenticalFile)
{
    const juce::StringArray common{ "--note",       "60:0:0.5",   "--note",     "67:0.25:0.5:64",
                                    "--set",        "oscType=12", "--set",      "modType=3",
                                    "--format",     "s24",        "--channels", "1",
                                    "--block-size", "100" };
    // The two argument lists differ only in the output path, so a difference in the bytes can come
    // only from the rendering.
    auto first = common, second = common;
    first.addArray({ "--out", file("1.wav").getFullPathName() });
    second.addArray({ "--out", file("2.wav").getFullPathName() });
    ASSERT_EQ(runRenderer(first).exitCode, 0);
    ASSERT_EQ(runRenderer(second).exitCode, 0);
    juce::MemoryBlock a, b;
    file("1.wav").loadFileAsData(a);
    file("2.wav").loadFileAsData(b);
    // Two files that failed to load would give two empty blocks, and those compare equal; the size
    // check rules that out.
    EXPECT_GT(a.getSize(), 1000u);
    EXPECT_TRUE(a == b);
    const auto wav = readWav(file("1.wav"));
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.bits, 24);
}

TEST_F(RenderTool, BadInputFailsWithAClearErrorAndLeavesNoFile)
{
    const auto out = file("bad.wav");
    file("not.mid").replaceWithText("plain text");
    {
        // A state nested far deeper than the XML parser's recursion can take.
        const auto text = "<Quelovst>" + juce::String::repeatedString("<a>", 200000);
        // The data is an integer, the length of the text with its closing zero, the text and that
        // zero. The text has 10 + 200000 * 3 = 600010 bytes, so the length written is 600011. None
        // of its tags is closed.
        juce::MemoryOutputStream deep;
        deep.writeInt(0x21324356);
        deep.writeInt((int) text.getNumBytesAsUTF8() + 1);
        deep << text;
        deep.writeByte(0);
        file("deep.state").replaceWithData(deep.getData(), deep.getDataSize());
    }
    struct Case
    {
        juce::StringArray args;
        int exitCode;
        const char* mentions;
    };
    // A command line that is wrong in itself is expected to end with 2, and a file that is missing
    // or has the wrong contents with 1.
    const Case cases[] = {
        { { "--note", "60:0:1", "--set", "nosuch=1" }, 2, "unknown parameter ID 'nosuch'" },
        { { "--note", "60:0:1", "--set", "cutoff=128" }, 2, "0..127" },
        { { "--note", "60:0:1", "--set", "oscType=2.5" }, 2, "whole number" },
        { { "--note", "60:0" }, 2, "NOTE:START:LENGTH" },
        { { "--midi", file("missing.mid").getFullPathName() }, 1, "missing.mid" },
        { { "--midi", file("not.mid").getFullPathName() }, 1, "not a standard MIDI file" },
        { { "--state", file("not.mid").getFullPathName() }, 1, "not a Quelovst state file" },
        { { "--state", file("deep.state").getFullPathName() }, 1, "not a Quelovst state file" },
    };
    for (const auto& c : cases)
    {
        auto args = c.args;
        args.addArray({ "--out", out.getFullPathName() });
        const auto run = runRenderer(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << args.joinIntoString(" ");
        EXPECT_TRUE(run.output.contains(c.mentions)) << run.output;
        // The cases share one output path, so this is checked after each of them.
        EXPECT_FALSE(out.exists()) << args.joinIntoString(" ");
    }
    // The two files are not.mid and deep.state, which the test wrote itself; missing.mid is never
    // created.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 2) << "no temporary file left behind";
}

TEST_F(RenderTool, StatesAndParameterDumpsRoundTrip)
{
    const auto state = file("state.bin");
    auto run = runRenderer({ "--set", "cutoff=90", "--set", "ampEg=1", "--save-state", state.getFullPathName() });
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The state supplies cutoff and ampEg, and --set is applied on top of it. Tune was set in
    // neither run and must still have its default of 50.
    run = runRenderer({ "--state", state.getFullPathName(), "--set", "oscType=3", "--dump-params" });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The output is parsed whole, so text ahead of the opening brace would make the parse fail and
    // the object null.
    const auto json = juce::JSON::parse(run.output);
    auto* object = json.getDynamicObject();
    ASSERT_NE(object, nullptr) << run.output;
    EXPECT_EQ(object->getProperties().size(), 31);
    EXPECT_EQ(object->getProperties().getName(0).toString(), "oscType");
    EXPECT_EQ((int) json["cutoff"], 90);
    EXPECT_EQ((int) json["ampEg"], 1);
    EXPECT_EQ((int) json["oscType"], 3);
    EXPECT_EQ((int) json["tune"], 50);
}

TEST_F(RenderTool, ASavedPresetImportsBackToTheSoundItWasSavedFrom)
{
    const auto preset = file("mine.json");
    // The two --set values replace whatever the seed gave those parameters, so they are known
    // numbers in an otherwise random sound.
    const juce::StringArray sound{ "--randomize", "--seed", "-77", "--set", "rollType=2", "--set", "fxSelect=5" };
    auto saving = sound;
    saving.addArray({ "--save-preset", preset.getFullPathName(), "--name", "Lead: Mine", "--dump-params" });
    auto run = runRenderer(saving);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto saved = juce::JSON::parse(run.output.fromFirstOccurrenceOf("{", true, false));

    run = runRenderer({ "--preset", preset.getFullPathName(), "--dump-params" });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("Loaded Quelo preset \"Lead: Mine\" (Library v1). Imported 31 parameters."))
        << run.output;
    // Parsing and printing both dumps again removes differences in layout, while the order of the
    // properties still counts.
    EXPECT_EQ(juce::JSON::toString(juce::JSON::parse(run.output.fromFirstOccurrenceOf("{", true, false))),
              juce::JSON::toString(saved));
    // Two dumps that failed to parse would also be equal; these values show that a real sound was
    // compared.
    EXPECT_EQ((int) saved["rollType"], 2);
    EXPECT_EQ((int) saved["fxSelect"], 5);
}

TEST_F(RenderTool, ListsTheParametersAndExplainsItself)
{
    auto run = runRenderer({ "--list-params" });
    EXPECT_EQ(run.exitCode, 0);
    // trim() drops the final line break, which would otherwise count as an empty line.
    EXPECT_EQ(juce::StringArray::fromLines(run.output.trim()).size(), 32) << "a header and 31 parameters";
    EXPECT_TRUE(run.output.contains("cutoff\tCutoff\tfloat\t0..127\t127"));
    EXPECT_TRUE(run.output.contains("wave\tWave / PCM\tint\t0..75\t0"));

    run = runRenderer({ "--help" });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains("--sample-rate"));

    run = runRenderer({ "--version" });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "quelovst-render " QUELOVST_PROJECT_VERSION "\n");
}

TEST_F(RenderTool, ImportsSynthPartThreeOfAPatternDump)
{
    quelo::test::PatternDumpBuilder builder;
    // Bytes that stand for different parameters mostly have different values, so one read from the
    // wrong place shows up: the first two, 12 and 60, must come back as wave and tune. The part
    // index counts from 0, so 2 is the third part here and in --index.
    const uint8_t part[20] = { 12, 60, 3, 40, 90, 5, 1, 70, 30, 80, 20, 100, 64, 50, 0x14, 0, 0x21, 33, 99, 0 };
    std::copy(std::begin(part), std::end(part), builder.synthPart(2));
    builder.setEffects(2, { { { 5, 10, 20 }, { 6, 30, 40 }, { 7, 50, 60 } } });
    const auto data = builder.sysex();
    file("dump.syx").replaceWithData(data.data(), data.size());

    const auto run =
        runRenderer({ "--preset", file("dump.syx").getFullPathName(), "--index", "2", "--dump-params" }, false);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The JSON has to be all there is in the output; the saved-preset test, which leaves out the
    // false argument, starts from the first brace instead.
    const auto json = juce::JSON::parse(run.output);
    struct Expect
    {
        const char* id;
        int value;
    };
    for (const Expect e :
         { Expect{ "wave", 12 }, { "tune", 60 },      { "oscType", 3 },   { "edit1", 40 },     { "edit2", 90 },
           { "glide", 5 },       { "filterType", 1 }, { "cutoff", 70 },   { "resonance", 30 }, { "egInt", 80 },
           { "drive", 20 },      { "egTime", 50 },    { "ampEg", 1 },     { "roll", 0 },       { "fxSelect", 1 },
           { "modType", 2 },     { "bpmSync", 0 },    { "modDest", 1 },   { "modSpeed", 33 },  { "modDepth", 99 },
           { "fx1Type", 5 },     { "fx2Edit1", 30 },  { "fx3Edit2", 60 }, { "fxChain", 3 },    { "rollType", 0 } })
        EXPECT_EQ((int) json[e.id], e.value) << e.id;
}

TEST_F(RenderTool, ASeedGivesTheSoundRandomGaveForIt)
{
    // The seed the window shows after RANDOM, taken back by the renderer.
    // The values as the renderer prints them, its output's line ends as ToolRun gives them.
    const auto valuesOf = [](ZYRVSTAudioProcessor& p)
    { return quelo::render::parameterValuesJson(p).replace("\r\n", "\n"); };
    ZYRVSTAudioProcessor pressed;
    // randomizeSound returns the seed it used, and the values are taken at once, before anything
    // else can change this processor.
    const auto seed = pressed.randomizeSound();
    const auto expected = valuesOf(pressed);
    for (const auto shown : { seed, (juce::int64) -42, std::numeric_limits<juce::int64>::min() })
    {
        // A new processor for each seed, so that nothing of the sound before it remains in the
        // reference.
        ZYRVSTAudioProcessor reference;
        quelo::randomizeParameters(reference.getParameters(), shown);
        const auto run = runRenderer({ "--randomize", "--seed", juce::String(shown), "--dump-params" });
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(run.output.contains("SEED " + juce::String(shown) + "\n")) << run.output;
        EXPECT_TRUE(run.output.contains(valuesOf(reference))) << shown;
        // Only the returned seed has a sound made by randomizeSound itself; the other two are
        // compared with the direct call alone.
        if (shown == seed)
        {
            EXPECT_TRUE(run.output.contains(expected)) << "the sound RANDOM made";
        }
    }
    // The SEED lines name different numbers and would make the outputs differ by themselves, so
    // both runs pass false to compare the dumps alone.
    const auto other = runRenderer({ "--randomize", "--seed", "-41", "--dump-params" }, false);
    EXPECT_FALSE(runRenderer({ "--randomize", "--seed", "-42", "--dump-params" }, false).output == other.output)
        << "another seed, another sound";
}

TEST_F(RenderTool, PresetsBanksAndRandomSoundsAreReportedOnStderr)
{
    const juce::File examples(QUELOVST_EXAMPLES);
    auto run = runRenderer({ "--preset", examples.getChildFile("presets/quelo-library.json").getFullPathName(),
                             "--index", "1", "--randomize", "--set", "cutoff=5", "--dump-params" });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("Loaded Quelo preset \"Glass Pad\" (Library v1)")) << run.output;
    EXPECT_TRUE(run.output.contains("SEED ")) << run.output;
    EXPECT_TRUE(run.output.contains("\"cutoff\": 5")) << "the --set comes after the random sound";

    const auto out = file("x.wav");
    // 300 does not fit a byte, and the error has to name the position, +0, which is the key in
    // this file.
    file("bad.json").replaceWithText("{\"values\":{\"0\":300}}");
    run = runRenderer(
        { "--preset", file("bad.json").getFullPathName(), "--note", "60:0:1", "--out", out.getFullPathName() });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("Preset byte +0 must be an integer from 0 to 255.")) << run.output;
    EXPECT_FALSE(out.exists());

    // The test's own folder exists but holds no bank, so it is the manifest that is missing, not
    // the folder.
    run = runRenderer({ "--pcm-bank", folder.getFullPathName(), "--note", "60:0:1", "--out", out.getFullPathName() });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("PCM bank manifest not found: ")) << run.output;
    EXPECT_FALSE(out.exists());

    // The same output path did not exist after the two failed runs, so the file found below comes
    // from this one.
    run = runRenderer({ "--pcm-bank", examples.getChildFile("pcm-bank").getFullPathName(), "--set", "oscType=13",
                        "--note", "60:0:0.5", "--out", out.getFullPathName() });
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("Loaded PCM bank: Quelovst Example Bank")) << run.output;
    EXPECT_TRUE(out.existsAsFile());
}

namespace
{
/** A format-1 file holding one note from 0 s to 3 s: 120 BPM for the first two beats
    (1 s), then 60 BPM. */
juce::File writeTempoChangeFile(const juce::File& target)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote(480);
    juce::MidiMessageSequence tempo, notes;
    // Tempo events give microseconds per quarter note: 500000 is 120 BPM. At 480 ticks per
    // quarter, tick 960 is two beats, or 1 s, and from there 1000000 gives 60 BPM.
    tempo.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0);
    tempo.addEvent(juce::MidiMessage::tempoMetaEvent(1000000), 960);
    notes.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
    // Two more beats at 60 BPM last 2 s, so tick 1920 falls at 3 s.
    notes.addEvent(juce::MidiMessage::noteOff(1, 60), 960 + 2 * 480);
    file.addTrack(tempo);
    file.addTrack(notes);
    juce::FileOutputStream out(target);
    file.writeTo(out, 1);
    return target;
}

/** The samples at which the roll gate opened again after a closed stretch. */
std::vector<int> rollStrokes(const std::vector<float>& samples)
{
    // Only exact zeros count as closed, and it takes 100 of them in a row, so a waveform that
    // merely crosses zero starts no stroke. With zeros at 0 to 99 and sound at 100, the stroke is
    // 100. Sound from the very first sample is not listed, as no closed stretch comes before it.
    std::vector<int> strokes;
    int silent = 0;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        if (samples[i] == 0.0f)
            ++silent;
        else
        {
            if (silent >= 100)
                strokes.push_back((int) i);
            silent = 0;
        }
    }
    return strokes;
}
} // namespace

TEST_F(RenderTool, AMidiFilesTempoChangesMoveTheRollUnlessBpmIsGiven)
{
    const auto midi = writeTempoChangeFile(file("tempo.mid"));
    // A stroke every half sixteenth: 3000 samples at 120 BPM, 6000 at 60. Each stroke sets the
    // interval to the next from the tempo of its block, so the stroke at 47999, just before
    // the change at one second, still waits 3000.
    std::vector<int> followingTheFile;
    // The list runs 2999, 5999 and so on to 47999 and 50999. That last stroke is the first in a
    // block at 60 BPM, so the next comes 6000 later, at 56999.
    for (int at = 2999; at <= 50999; at += 3000)
        followingTheFile.push_back(at);
    for (int at = 56999; at < 144000; at += 6000)
        followingTheFile.push_back(at);
    std::vector<int> at120;
    for (int at = 2999; at < 144000; at += 3000)
        at120.push_back(at);

    struct Case
    {
        juce::StringArray extra;
        std::vector<int> strokes;
    };
    const Case cases[] = { { {}, followingTheFile }, { { "--bpm", "120" }, at120 } };
    for (const auto& c : cases)
    {
        const auto out = file("roll.wav");
        // Three seconds are 144000 samples, the bound of the loops that build the expected lists;
        // a longer render would leave room for further strokes.
        juce::StringArray args{
            "--midi", midi.getFullPathName(), "--set", "roll=1", "--set", "oscType=0", "--length", "3",
            "--out",  out.getFullPathName()
        };
        args.addArray(c.extra);
        const auto run = runRenderer(args);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(rollStrokes(readWav(out).left), c.strokes) << c.extra.joinIntoString(" ");
    }
}

namespace
{
/** Rms of samples [from, to). */
double rmsOf(const std::vector<float>& samples, size_t from, size_t to)
{
    // The range must not be empty, because the sum is divided by its length, and must lie within
    // the samples. The sum is kept in double so that many small squares are not lost to rounding.
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) samples[i] * samples[i];
    return std::sqrt(sum / (double) (to - from));
}
} // namespace

TEST_F(RenderTool, AMidiFilesControllersMoveWhatTheStatesBindingsNameAndNothingElse)
{
    // A state in which controller 74 drives the cutoff.
    {
        ZYRVSTAudioProcessor source;
        quelo::MidiLearn::Bindings bindings;
        // With every controller unbound first, 74 is the only one that can move a parameter.
        bindings.fill(quelo::MidiLearn::unbound);
        bindings[74] = (int8_t) quelo::AudioParameter::cutoff;
        source.getMidiLearn().replaceBindings(bindings);
        juce::MemoryBlock state;
        source.getStateInformation(state);
        ASSERT_TRUE(file("bound.state").replaceWithData(state.getData(), state.getSize()));
    }
    // One note from 0 s to 2 s at 120 BPM; controller 75, unbound, at 0.5 s; 74 closes the filter at 1 s.
    {
        // At 480 ticks per quarter, ticks 480, 960 and 1920 are 0.5, 1 and 2 s. There is no tempo
        // event, and MIDI files then run at 120 BPM. The controllers are on channel 3 and the note
        // on channel 1, so the binding has to work across channels.
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote(480);
        juce::MidiMessageSequence track;
        track.addEvent(juce::MidiMessage::noteOn(1, 45, (juce::uint8) 100), 0);
        track.addEvent(juce::MidiMessage::controllerEvent(3, 75, 0), 480);
        track.addEvent(juce::MidiMessage::controllerEvent(3, 74, 0), 960);
        track.addEvent(juce::MidiMessage::noteOff(1, 45), 1920);
        midi.addTrack(track);
        juce::FileOutputStream out(file("cc.mid"));
        ASSERT_TRUE(out.openedOk());
        midi.writeTo(out, 1);
    }

    const auto render = [&](const char* out, const juce::StringArray& extra)
    {
        juce::StringArray args{ "--midi", file("cc.mid").getFullPathName(), "--length", "2", "--block-size",
                                "480", // a block starts at 1 s
                                "--out",  file(out).getFullPathName() };
        args.addArray(extra);
        const auto run = runRenderer(args);
        // ASSERT returns without a value and cannot be used in a lambda that returns samples.
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return readWav(file(out)).left;
    };
    const auto bound = render("bound.wav", { "--state", file("bound.state").getFullPathName() });
    const auto unbound = render("unbound.wav", {});
    // std::equal and rmsOf read up to fixed positions without checking, so the lengths have to be
    // certain first.
    ASSERT_EQ(bound.size(), 96000u);
    ASSERT_EQ(unbound.size(), 96000u);

    // Controller 75 comes at 0.5 s, inside this stretch, so equal samples also show that an
    // unbound controller changes nothing.
    EXPECT_TRUE(std::equal(bound.begin(), bound.begin() + 48000, unbound.begin())) << "the same until 1 s";
    // Measured from 52800, 0.1 s after the controller, so the change itself is left out. Below a
    // quarter of the open level means more than 12 dB quieter.
    const double open = rmsOf(unbound, 52800, 96000), closed = rmsOf(bound, 52800, 96000);
    EXPECT_GT(open, 0.05);
    EXPECT_LT(closed, open * 0.25) << "the controller closed the filter";
}

TEST_F(RenderTool, LengthAutoEndsHalfASecondAfterTheSoundFellBelowMinus90AndSaysWhenItCannot)
{
    // A note of 1 s whose amplifier envelope rings on for seconds after it.
    const auto out = file("auto.wav");
    const juce::StringArray ringing{ "--set", "ampEg=1", "--set", "egTime=100", "--channels", "1", "--note", "60:0:1" };
    auto args = ringing;
    args.addArray({ "--length", "auto", "--out", out.getFullPathName() });
    auto run = runRenderer(args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.output.contains("dBFS")) << run.output;
    const auto wav = readWav(out);
    // -90 dBFS as a sample value, about 0.0000316.
    const float faded = std::pow(10.0f, -90.0f / 20.0f);
    const auto frames = (int) wav.left.size();
    // The bounds are the note plus the half second, 72000 frames, and the note plus the 60 s at
    // which the search gives up.
    ASSERT_GT(frames, 48000 + 24000);
    ASSERT_LT(frames, 61 * 48000);
    // The render is mono, so these samples are the whole sound. The last 24000 frames must be
    // quiet and the one before them still loud, which fixes the end to the sample.
    for (int i = frames - 24000; i < frames; ++i)
        ASSERT_LT(std::abs(wav.left[(size_t) i]), faded) << "frame " << i << " of the last half second";
    EXPECT_GE(std::abs(wav.left[(size_t) (frames - 24001)]), faded) << "and not a sample later than that";

    // The default length cuts it off, and says so.
    auto cut = ringing;
    cut.addArray({ "--out", file("cut.wav").getFullPathName() });
    run = runRenderer(cut);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("the sound is still at -")) << run.output;
    EXPECT_TRUE(run.output.contains(" dBFS where the render ends; --length auto renders until it has faded"))
        << run.output;
    EXPECT_EQ(readWav(file("cut.wav")).left.size(), 3u * 48000u);
    // Without ampEg the gate closes at the note-off, so nothing is left to cut at 3 s.
    run = runRenderer({ "--note", "60:0:1", "--out", file("gate.wav").getFullPathName() });
    EXPECT_FALSE(run.output.contains("dBFS")) << "a sound that has faded is not said to be cut: " << run.output;

    // A key that is never let go sounds on: the render ends 60 s after the last event, and says so.
    juce::MidiMessageSequence track;
    // This is the only event, so the last event is at 0 s and the render is 60 s long; 8000 Hz,
    // mono and 16 bits keep that file small.
    track.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0.0);
    juce::MidiFile held;
    held.setTicksPerQuarterNote(480);
    held.addTrack(track);
    juce::FileOutputStream stream(file("held.mid"));
    ASSERT_TRUE(stream.openedOk() && held.writeTo(stream));
    // The stream is still open when the renderer reads the file, so its buffer has to be written
    // out now.
    stream.flush();
    run = runRenderer({ "--midi", file("held.mid").getFullPathName(), "--length", "auto", "--sample-rate", "8000",
                        "--channels", "1", "--format", "s16", "--out", file("held.wav").getFullPathName() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("the sound had not faded 60 s after the last event; the render ends there"))
        << run.output;
    EXPECT_EQ(readWav(file("held.wav")).left.size(), 60u * 8000u);
}
