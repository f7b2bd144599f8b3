#include "support/BitHash.h"
#include "support/PcmFixtures.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

using namespace quelo::test;

// Every output sample of a fixed set of sounds, reduced to one hash each. Work on speed must leave
// all of them as they are; a hash changes only with a deliberate change of the sound, and the
// commit that changes it says why.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int lengthInSamples = 48000;

/** A value set between blocks, before the block that starts at its sample. */
struct Automation
{
    int sample;
    const char* id; // none: the play head's tempo
    float value;
};

struct GoldenCase
{
    juce::String name;
    std::vector<std::pair<const char*, float>> settings;
    double bpm = 120.0;
    bool mono = false;
    bool withBank = false;
    std::vector<Automation> automation{};
};

/** The hash of every sample of every channel. */
juce::String hashOf(const juce::AudioBuffer<float>& audio)
{
    BitHash hash;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        hash.add(audio.getReadPointer(c), (size_t) audio.getNumSamples());
    return hash.hex();
}

/** Legato notes (for glide), a gap and a low note, in blocks of changing sizes so that
    anything carried from one block to the next is covered too. */
juce::AudioBuffer<float> render(ZYRVSTAudioProcessor& processor, int channels,
                                const std::vector<Automation>& automation, TestPlayHead& head)
{
    struct NoteEvent
    {
        int sample, note;
        float velocity; // 0: note-off
    };
    static constexpr NoteEvent notes[] = { { 0, 57, 0.8f },     { 12000, 64, 1.0f }, { 14400, 57, 0.0f },
                                           { 28800, 64, 0.0f }, { 33600, 45, 0.5f }, { 45600, 45, 0.0f } };
    static constexpr int blockSizes[] = { 512, 1, 64, 333, 4096, 16 };

    processor.prepareToPlay(sampleRate, 4096);
    juce::AudioBuffer<float> output(channels, lengthInSamples);
    juce::AudioBuffer<float> block(channels, 4096);
    juce::MidiBuffer midi;
    int start = 0;
    auto nextChange = automation.begin();
    for (int k = 0; start < lengthInSamples; ++k)
    {
        for (; nextChange != automation.end() && nextChange->sample <= start; ++nextChange)
        {
            EXPECT_EQ(nextChange->sample, start) << "a change meant for the start of a block";
            if (nextChange->id == nullptr)
                head.bpm = nextChange->value;
            else
                setRaw(processor, nextChange->id, nextChange->value);
        }
        const int size = std::min(blockSizes[(size_t) k % std::size(blockSizes)], lengthInSamples - start);
        midi.clear();
        for (const auto& event : notes)
            if (event.sample >= start && event.sample < start + size)
                midi.addEvent(event.velocity > 0.0f ? juce::MidiMessage::noteOn(1, event.note, event.velocity)
                                                    : juce::MidiMessage::noteOff(1, event.note),
                              event.sample - start);
        block.setSize(channels, size, false, false, true);
        processor.processBlock(block, midi);
        for (int c = 0; c < channels; ++c)
            output.copyFrom(c, start, block, c, 0, size);
        start += size;
    }
    processor.releaseResources();
    return output;
}

// A voice that the envelope sweeps through the filter, with drive: what most sounds do.
const std::vector<std::pair<const char*, float>> sweptVoice = { { "cutoff", 60.0f }, { "resonance", 70.0f },
                                                                { "egInt", 100.0f }, { "drive", 40.0f },
                                                                { "egTime", 70.0f }, { "edit1", 80.0f },
                                                                { "edit2", 30.0f },  { "wave", 5.0f } };

// The hashes as this build renders them; print them with --gtest_also_run_disabled_tests
// --gtest_filter=GoldenRender.DISABLED_PrintHashes.
const std::map<juce::String, const char*> expectedHashes = {
    { "model 0", "e32d9012b0067111" },
    { "model 1", "7e703174f54fa2c1" },
    { "model 2", "391595a8a8b5f999" },
    { "model 3", "43aafd9a9cae4a99" },
    { "model 4", "b6e46287dcc4a459" },
    { "model 5", "3620605b289fad21" },
    { "model 6", "f3e54b812ec614b9" },
    { "model 7", "11fa45d19a842165" },
    { "model 8", "6389a0c333174f09" },
    { "model 9", "41f7e1492b57a515" },
    { "model 10", "f3195bc7c13d2dc5" },
    { "model 11", "398252eb7847299d" },
    { "model 12", "e805c22487c2f4d5" },
    { "model 13", "0d38bae20077f525" },
    { "model 14", "fa4b75cd0f3e24c5" },
    { "model 15", "d5998a159b615325" },
    { "effect 0", "1ac37e1765a6acdf" },
    { "effect 1", "380d1734a01eaa69" },
    { "effect 2", "212d3654d0f4e255" },
    { "effect 3", "60284e7483a57f45" },
    { "effect 4", "64b820c1e2cae0b9" },
    { "effect 5", "23b2276a9d863e70" },
    { "effect 6", "fed62462f09431d5" },
    { "effect 7", "db735b10e87eeead" },
    { "effect 8", "93538b82fba747c1" },
    { "effect 9", "afa52786fb2a86ad" },
    { "effect 10", "6dbcaf788ed8bd91" },
    { "effect 11", "c8d4a021a48374f1" },
    { "effect 12", "268478487116edf5" },
    { "effect 13", "8b6524f44afc2ca5" },
    { "effect 14", "0ec7dd667b7bdb61" },
    { "effect 15", "52ca1e6e01e7f8f5" },
    { "full rack", "78903f88a77f616e" },
    { "roll 2", "68c0dbe622dfedf9" },
    { "roll 3", "639db3ae6f37f63d" },
    { "roll 4", "0d09c8f6ce469f2d" },
    { "glide", "7263a2d6d103449d" },
    { "lfo to 0 free", "3e44b5be656274ed" },
    { "lfo to 0 synced", "7c8ea45d20bf590d" },
    { "lfo to 1 free", "bdf72562bb6665c5" },
    { "lfo to 1 synced", "e69a219058c24fc5" },
    { "lfo to 2 free", "ecf757efc942c31d" },
    { "lfo to 2 synced", "ef02f339f1bb2865" },
    { "lfo to 3 free", "f61e9fc49fa33321" },
    { "lfo to 3 synced", "f076187ab2b787b5" },
    { "lfo to 4 free", "c275aa9709575e65" },
    { "lfo to 4 synced", "00dc6bd5d80735a5" },
    { "lfo to 5 free", "1cf2b20d995fb2f6" },
    { "lfo to 5 synced", "0cc3c0c191113ce2" },
    { "silent noise lfo", "a3a3022e3db395c5" },
    { "bank on model 13", "25ef626a909a1c45" },
    { "bank on model 14", "7e8a6da07c4cc89d" },
    { "bank with glide", "fc2cd590787b87d1" },
    { "bank with roll", "e9b14255b9add549" },
    { "noise lfo on a drum stand-in", "1395b7f12ccc7b45" },
    { "noise lfo on wave shaping", "0d03844df40d3611" },
    { "automation between blocks", "d37d42b5aee3b050" },
    { "panel changes between blocks", "4765fce709d0950d" },
    { "mono bus", "a8ab4a36a2f6d144" },
};

std::vector<GoldenCase> goldenCases()
{
    std::vector<GoldenCase> cases;
    for (int model = 0; model < 16; ++model)
    {
        const juce::String name = "model " + juce::String(model);
        auto settings = sweptVoice;
        settings.push_back({ "oscType", (float) model });
        cases.push_back({ name, settings });
    }
    for (int type = 0; type < 16; ++type)
    {
        const juce::String name = "effect " + juce::String(type);
        auto settings = sweptVoice;
        settings.insert(settings.end(), { { "ampEg", 1.0f },
                                          { "fxSelect", 1.0f },
                                          { "fx1Type", (float) type },
                                          { "fx1Edit1", 70.0f },
                                          { "fx1Edit2", 90.0f } });
        cases.push_back({ name, settings, 132.0 });
    }

    auto rack = sweptVoice;
    rack.insert(rack.end(), { { "fxSelect", 6.0f },
                              { "fxChain", 4.0f },
                              { "fx1Type", 5.0f },
                              { "fx2Type", 1.0f },
                              { "fx3Type", 0.0f },
                              { "fx2Edit1", 40.0f } });
    cases.push_back({ "full rack", rack });

    for (int divisions = 0; divisions < 3; ++divisions)
    {
        const juce::String name = "roll " + juce::String(divisions + 2);
        auto settings = sweptVoice;
        settings.insert(settings.end(), { { "roll", 1.0f }, { "rollType", (float) divisions }, { "ampEg", 1.0f } });
        cases.push_back({ name, settings, 100.0 + 25.0 * divisions });
    }
    auto glide = sweptVoice;
    glide.push_back({ "glide", 90.0f });
    cases.push_back({ "glide", glide });

    // The LFO on each destination with each of its shapes, free and synced to the tempo.
    for (int destination = 0; destination < 6; ++destination)
        for (int sync = 0; sync < 2; ++sync)
        {
            const juce::String name = "lfo to " + juce::String(destination) + (sync != 0 ? " synced" : " free");
            auto settings = sweptVoice;
            settings.insert(settings.end(), { { "modDest", (float) destination },
                                              { "modType", (float) ((destination + sync) % 5) },
                                              { "modDepth", destination % 2 == 0 ? 110.0f : 20.0f },
                                              { "modSpeed", sync != 0 ? 80.0f : 100.0f },
                                              { "bpmSync", (float) sync } });
            cases.push_back({ name, settings, 141.0 });
        }

    // At a depth of zero the noise LFO still draws from the generator the noise oscillator shares.
    auto silentNoise = sweptVoice;
    silentNoise.insert(silentNoise.end(), { { "oscType", 12.0f }, { "modType", 3.0f }, { "modDepth", 64.0f } });
    cases.push_back({ "silent noise lfo", silentNoise });

    for (const int model : { 13, 14 })
    {
        const juce::String name = "bank on model " + juce::String(model);
        auto settings = sweptVoice;
        settings.insert(settings.end(), { { "oscType", (float) model }, { "wave", 0.0f } });
        cases.push_back({ name, settings, 120.0, false, true });
    }
    // A gliding pitch moves the sample's playback step every sample.
    auto bankGlide = sweptVoice;
    bankGlide.insert(bankGlide.end(), { { "oscType", 14.0f }, { "wave", 0.0f }, { "glide", 90.0f } });
    cases.push_back({ "bank with glide", bankGlide, 120.0, false, true });

    // A roll restarts the sample mid-block, and the noise LFO shares its generator with a drum
    // wave's stand-in; Wave Shaping draws no noise of its own.
    auto bankRoll = sweptVoice;
    bankRoll.insert(
        bankRoll.end(),
        { { "oscType", 14.0f }, { "wave", 0.0f }, { "roll", 1.0f }, { "rollType", 1.0f }, { "ampEg", 1.0f } });
    cases.push_back({ "bank with roll", bankRoll, 100.0, false, true });
    for (const auto& [name, model, wave] : { std::tuple{ "noise lfo on a drum stand-in", 14.0f, 72.0f },
                                             std::tuple{ "noise lfo on wave shaping", 8.0f, 0.0f } })
    {
        auto settings = sweptVoice;
        settings.insert(settings.end(), { { "oscType", model },
                                          { "wave", wave },
                                          { "modType", 3.0f },
                                          { "modDest", model == 8.0f ? 1.0f : 3.0f },
                                          { "modDepth", 100.0f } });
        cases.push_back({ name, settings });
    }

    // Values changed before blocks of every size (the sizes repeat every 5022 samples), set again
    // to the same value, set to no number and back, the glide before a legato note, and the tempo
    // changed on its own under a synced delay whose settings stay.
    GoldenCase automated{ "automation between blocks", rack };
    automated.automation = { { 512, "cutoff", 90.0f },     // before a block of 1
                             { 5535, "fx2Edit1", 100.0f }, // of 64
                             { 5599, "cutoff", 90.0f },    // of 333
                             { 10044, "glide", 60.0f },    // of 512
                             { 10954, "fxSelect", 3.0f },  // of 4096
                             { 10954, "fx3Type", 9.0f },
                             { 15050, "drive", std::numeric_limits<float>::quiet_NaN() }, // of 16
                             { 20600, "drive", 40.0f },                                   // of 1
                             { 25094, "fxSelect", 6.0f },                                 // of 16
                             { 30709, nullptr, 90.0f },                                   // of 333
                             { 35666, "modDepth", 110.0f },                               // of 1
                             { 40689, "oscType", 8.0f } };                                // of 64
    cases.push_back(automated);

    // What the voice works out once for a panel, changed between blocks: Unison's wave and edits,
    // the LFO moving onto the edits and off them, and the noise LFO on and off under PCM + WS, which
    // moves that model between its ways of rendering.
    auto unison = sweptVoice;
    unison.insert(unison.end(), { { "oscType", 3.0f }, { "wave", 5.0f } });
    GoldenCase panel{ "panel changes between blocks", unison };
    panel.automation = { { 5022, "wave", 2.0f },                                    // before a block of 512
                         { 5534, "edit1", 100.0f },                                 // of 1
                         { 10621, "wave", 13.0f },                                  // of 333
                         { 15976, "modDepth", 110.0f },                             // of 4096
                         { 15976, "modDest", 1.0f },    { 25094, "modDest", 2.0f }, // of 16
                         { 25110, "edit2", 30.0f },                                 // of 512
                         { 25622, "modDest", 3.0f },                                // of 1
                         { 30645, "oscType", 14.0f },                               // of 64
                         { 30645, "wave", 0.0f },       { 31042, "modType", 3.0f }, // of 4096
                         { 35154, "modType", 0.0f },                                // of 512
                         { 35731, "oscType", 3.0f },                                // of 333
                         { 35731, "wave", 75.0f },      { 40688, "edit1", 0.0f } }; // of 1
    cases.push_back(panel);

    auto mono = rack;
    mono.push_back({ "modDest", 5.0f });
    mono.push_back({ "modDepth", 127.0f });
    cases.push_back({ "mono bus", mono, 120.0, true });
    return cases;
}

juce::AudioBuffer<float> renderCase(const GoldenCase& golden, const TempFolder& bankFolder)
{
    ZYRVSTAudioProcessor processor;
    TestPlayHead head;
    head.bpm = golden.bpm;
    processor.setPlayHead(&head);
    if (golden.mono && !processor.setBusesLayout({ {}, { juce::AudioChannelSet::mono() } }))
        return {};
    if (golden.withBank && !processor.loadPcmBank(bankFolder / "pcm_bank.json").startsWith("Loaded PCM bank:"))
        return {};
    for (const auto& [id, value] : golden.settings)
        setRaw(processor, id, value);
    return render(processor, golden.mono ? 1 : 2, golden.automation, head);
}
} // namespace

TEST(GoldenRender, EverySoundRendersExactlyAsBefore)
{
    TempFolder dir;
    writeTwoSlotBank(dir);
    for (const auto& golden : goldenCases())
    {
        SCOPED_TRACE(golden.name.toStdString());
        const auto audio = renderCase(golden, dir);
        ASSERT_EQ(audio.getNumChannels(), golden.mono ? 1 : 2);
        // Model 15 combs the audio input, which an instrument has none of.
        if (golden.name != "model 15")
        {
            EXPECT_GT(audio.getMagnitude(0, lengthInSamples), 0.001f) << "a golden sound must sound";
        }
        const auto expected = expectedHashes.find(golden.name);
        ASSERT_NE(expected, expectedHashes.end());
        EXPECT_EQ(hashOf(audio), expected->second);
    }
}

TEST(GoldenRender, DISABLED_PrintHashes)
{
    TempFolder dir;
    writeTwoSlotBank(dir);
    for (const auto& golden : goldenCases())
        std::printf("    { \"%s\", \"%s\" },\n", golden.name.toRawUTF8(), hashOf(renderCase(golden, dir)).toRawUTF8());
}

// Run by scripts/test-windows.sh in each system's build: each golden sound as a 32-bit float WAV in
// the folder QUELOVST_GOLDEN_OUT names, so that two builds' renders are compared sample by sample
// where their C libraries' maths make the hashes differ.
TEST(GoldenRender, DISABLED_WritesEverySoundToTheFolderQUELOVST_GOLDEN_OUTNames)
{
    const juce::File folder(juce::SystemStats::getEnvironmentVariable("QUELOVST_GOLDEN_OUT", {}));
    ASSERT_TRUE(folder.createDirectory().wasOk()) << folder.getFullPathName();
    TempFolder dir;
    writeTwoSlotBank(dir);
    juce::WavAudioFormat wav;
    for (const auto& golden : goldenCases())
    {
        const auto audio = renderCase(golden, dir);
        const auto file = folder.getChildFile(golden.name.replaceCharacter(' ', '-') + ".wav");
        file.deleteFile();
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream>(file);
        auto writer = quelo::compat::createWriter(wav, stream, sampleRate, audio.getNumChannels(), 32);
        ASSERT_NE(writer, nullptr) << file.getFullPathName();
        ASSERT_TRUE(writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()));
    }
}
