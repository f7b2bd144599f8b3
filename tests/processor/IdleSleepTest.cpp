#include "support/BitHash.h"
#include "support/PcmFixtures.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace quelo::test;

namespace
{
constexpr double sampleRate = 48000.0;

struct Event
{
    int sample, note;
    float velocity; // 0: note-off
};

struct Render
{
    std::vector<float> left, right; // the last channel as "right"
    ZYRVSTAudioProcessor::SleepReport report;
};

/** How a render is cut and what comes between its blocks. */
struct Options
{
    std::vector<int> blockSizes{ 512 }; // cycled through
    int channels = 2;
    bool emptyBlocks = false;         // a block of no samples before each
    bool startsInEmptyBlocks = false; // events at a block's first sample come in a block of no samples before it
    bool keepAwake = false;           // a note-off of a key never pressed every half second, which the
                                      // voice ignores but which keeps it from sleeping: the reference
    std::vector<std::pair<int, std::pair<const char*, float>>> automation{}; // before the block holding the sample
};

/** Renders the events in blocks; every output sample starts as NaN, so one left unwritten shows. */
Render render(ZYRVSTAudioProcessor& processor, const std::vector<Event>& events, int length,
              const Options& options = {})
{
    const auto& sizes = options.blockSizes;
    processor.setBusesLayout({ {},
                               { options.channels == 1   ? juce::AudioChannelSet::mono()
                                 : options.channels == 2 ? juce::AudioChannelSet::stereo()
                                                         : juce::AudioChannelSet::createLCR() } });
    processor.prepareToPlay(sampleRate, *std::max_element(sizes.begin(), sizes.end()));
    std::vector<Event> all = events;
    if (options.keepAwake)
        for (int at = 0; at < length; at += 24000)
            all.push_back({ at, 127, 0.0f });

    Render out;
    juce::MidiBuffer midi;
    size_t k = 0;
    for (int start = 0; start < length; ++k)
    {
        const int size = std::min(sizes[k % sizes.size()], length - start);
        for (const auto& [at, setting] : options.automation)
            if (at >= start && at < start + size)
                setRaw(processor, setting.first, setting.second);
        if (options.emptyBlocks || options.startsInEmptyBlocks)
        {
            juce::AudioBuffer<float> none(options.channels, 0);
            juce::MidiBuffer early;
            for (const auto& e : all)
                if (options.startsInEmptyBlocks && e.sample == start)
                    early.addEvent(e.velocity > 0.0f ? juce::MidiMessage::noteOn(1, e.note, e.velocity)
                                                     : juce::MidiMessage::noteOff(1, e.note),
                                   0);
            processor.processBlock(none, early);
        }
        juce::AudioBuffer<float> buffer(options.channels, size);
        for (int c = 0; c < options.channels; ++c)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(c), std::numeric_limits<float>::quiet_NaN(), size);
        midi.clear();
        for (const auto& e : all)
            if (e.sample >= start && e.sample < start + size && !(options.startsInEmptyBlocks && e.sample == start))
                midi.addEvent(e.velocity > 0.0f ? juce::MidiMessage::noteOn(1, e.note, e.velocity)
                                                : juce::MidiMessage::noteOff(1, e.note),
                              e.sample - start);
        processor.processBlock(buffer, midi);
        out.left.insert(out.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + size);
        const int last = options.channels - 1;
        out.right.insert(out.right.end(), buffer.getReadPointer(last), buffer.getReadPointer(last) + size);
        start += size;
    }
    out.report = processor.getSleepReport();
    return out;
}

int firstNonZeroFrom(const std::vector<float>& samples, int from)
{
    for (int i = from; i < (int) samples.size(); ++i)
        if (samples[(size_t) i] != 0.0f)
            return i;
    return -1;
}

/** A short note at the start, a long silence, and a note at 2.5 s. */
const std::vector<Event> noteSilenceNote = {
    { 0, 57, 1.0f }, { 4800, 57, 0.0f }, { 120000, 64, 0.8f }, { 124800, 64, 0.0f }
};
} // namespace

TEST(IdleSleep, ASilentSecondPutsItToSleepOnACheckPointAndANoteWakesItAtItsSample)
{
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "egTime", 0); // a short envelope: the voice is idle once the key is up
    const auto out = render(processor, noteSilenceNote, 130000);

    // The note-off at 4800 is the last busy sample: a second of idle samples later is 52801, and
    // the next multiple of the check interval 512 is 53248 (104 x 512).
    EXPECT_EQ(out.report.sleeps, 1);
    EXPECT_EQ(out.report.fellAsleepAt, 53248);
    EXPECT_EQ(out.report.wokeAt, 120000);
    EXPECT_FALSE(out.report.asleep);
    EXPECT_EQ(firstNonZeroFrom(out.left, 4801), 120000) << "silent while asleep, sounding from the note";
    EXPECT_GT(std::abs(out.left[120100]), 0.0f);
}

TEST(IdleSleep, AKeyLetGoInABlockOfNoSamplesCountsAsTheNextBlocksFirstSample)
{
    // The note-off at 5760 starts a block of 480 and is the last busy sample; at the check point
    // 53760 (105 x 512) the voice has been idle for 47999 samples, one short of a second, so it
    // sleeps at the next, 54272. Sent in a block of no samples just before its block, the note-off
    // falls on the same sample, and sleep with it.
    const std::vector<Event> events = { { 0, 57, 1.0f }, { 5760, 57, 0.0f }, { 120000, 64, 0.8f } };
    for (const bool early : { false, true })
    {
        ZYRVSTAudioProcessor processor;
        setRaw(processor, "egTime", 0);
        const auto out = render(processor, events, 121000, { .blockSizes = { 480 }, .startsInEmptyBlocks = early });
        EXPECT_EQ(out.report.fellAsleepAt, 54272) << (early ? "in a block of no samples" : "in its block");
        EXPECT_EQ(out.report.wokeAt, 120000);
    }
}

TEST(IdleSleep, ItSleepsAndWakesOnTheSameSamplesAndSoundsTheSameAtAnyBlockSize)
{
    // A roll, a synced LFO on the cutoff and a short delay make the free-running parts matter.
    const auto setUp = [](ZYRVSTAudioProcessor& p)
    {
        setRaw(p, "roll", 1);
        setRaw(p, "modDest", 3);
        setRaw(p, "modDepth", 100);
        setRaw(p, "bpmSync", 1);
        setRaw(p, "fxSelect", 1);
        setRaw(p, "fx1Type", 2);
        setRaw(p, "fx1Edit1", 20);
        setRaw(p, "fx1Edit2", 40);
    };
    ZYRVSTAudioProcessor reference;
    setUp(reference);
    // The echoes die away below the smallest float about 8.5 s after the note.
    const std::vector<Event> events = {
        { 0, 57, 1.0f }, { 4800, 57, 0.0f }, { 432000, 64, 0.8f }, { 436800, 64, 0.0f }
    };
    constexpr int length = 440000;
    const auto expected = render(reference, events, length);
    ASSERT_EQ(expected.report.sleeps, 1);
    ASSERT_GT(expected.report.fellAsleepAt, 48000 * 5) << "the delay's echoes keep it awake longer";

    for (const auto& sizes : { std::vector<int>{ 1, 64, 333, 4096, 16 }, { 100000 }, { 7 } })
    {
        ZYRVSTAudioProcessor processor;
        setUp(processor);
        const auto out = render(processor, events, length, { .blockSizes = sizes });
        EXPECT_EQ(out.report.fellAsleepAt, expected.report.fellAsleepAt);
        EXPECT_EQ(out.report.wokeAt, expected.report.wokeAt);
        EXPECT_TRUE(out.left == expected.left && out.right == expected.right) << "first size " << *sizes.begin();
    }
}

TEST(IdleSleep, ATailStillRingingKeepsItAwakeAndItSleepsOnlyWithNothingLeftInTheLines)
{
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "fxSelect", 6);
    setRaw(processor, "fx1Type", 6); // phaser: state of its own
    setRaw(processor, "fx2Type", 1); // tempo delay with feedback
    setRaw(processor, "fx3Type", 0); // reverb
    // About 39 s until the last of the tails is below the smallest float.
    const auto out = render(processor, { { 0, 45, 1.0f }, { 4800, 45, 0.0f } }, 48000 * 45);
    ASSERT_EQ(out.report.sleeps, 1);
    ASSERT_TRUE(out.report.asleep);

    const auto lastSound = [](const std::vector<float>& samples)
    {
        for (int i = (int) samples.size(); --i >= 0;)
            if (samples[(size_t) i] != 0.0f)
                return i;
        return -1;
    };
    const int lastTail = std::max(lastSound(out.left), lastSound(out.right));
    EXPECT_GT(lastTail, 48000 * 2) << "a tail of seconds";
    EXPECT_GT(out.report.fellAsleepAt, lastTail + 48000);

    // Nothing of the tail was cut: every line of every slot, and the state each type carries, is
    // below 1e-30, 600 dB down.
    for (int k = 0; k < 3; ++k)
    {
        const auto& slot = processor.getFxSlot(k);
        const auto zero = [](float v) { return std::abs(v) < 1.0e-30f; };
        EXPECT_TRUE(std::all_of(slot.delayL.begin(), slot.delayL.end(), zero)) << "FX" << k + 1;
        EXPECT_TRUE(std::all_of(slot.delayR.begin(), slot.delayR.end(), zero)) << "FX" << k + 1;
        for (const auto& values : { slot.apInL, slot.apOutL, slot.apInR, slot.apOutR })
            EXPECT_TRUE(std::all_of(values.begin(), values.end(), zero)) << "FX" << k + 1;
    }
}

// Each sound beside its reference, which never sleeps: the same bits up to the sleep, and nothing
// the reference plays from there on reaches 1e-30, so no tail was cut.
TEST(IdleSleep, WhatItStopsIsSilenceInTheSameRenderThatNeverSleeps)
{
    struct Case
    {
        std::string name;
        std::vector<std::pair<const char*, float>> settings;
        Options options{};
    };
    std::vector<Case> cases;
    for (int type = 0; type < 16; ++type)
        cases.push_back({ "FX1 type " + std::to_string(type), { { "fxSelect", 1 }, { "fx1Type", (float) type } } });
    cases.push_back(
        { "an EQ into a short delay",
          { { "fxSelect", 4 }, { "fx1Type", 13 }, { "fx1Edit1", 100 }, { "fx1Edit2", 30 }, { "fx2Type", 2 } } });
    cases.push_back({ "AMP EG switched on in the envelope's tail",
                      { { "egTime", 100 } },
                      { .automation = { { 96000, { "ampEg", 1.0f } } } } });
    cases.push_back({ "a mono bus", { { "fxSelect", 1 }, { "fx1Type", 5 } }, { .channels = 1 } });
    cases.push_back({ "three channels", { { "fxSelect", 1 }, { "fx1Type", 5 } }, { .channels = 3 } });
    cases.push_back({ "blocks of no samples between", {}, { .emptyBlocks = true } });

    const std::vector<Event> note = { { 0, 48, 1.0f }, { 4800, 48, 0.0f } };
    constexpr int length = 48000 * 45;
    for (const auto& c : cases)
    {
        ZYRVSTAudioProcessor sleeping, awake;
        for (const auto& [id, value] : c.settings)
        {
            setRaw(sleeping, id, value);
            setRaw(awake, id, value);
        }
        auto options = c.options;
        options.blockSizes = { 480 }; // not a divisor of 512: falling asleep splits blocks
        const auto out = render(sleeping, note, length, options);
        options.keepAwake = true;
        const auto reference = render(awake, note, length, options);
        ASSERT_EQ(reference.report.sleeps, 0) << c.name;
        ASSERT_EQ(out.report.sleeps, 1) << c.name;

        const auto at = (size_t) out.report.fellAsleepAt;
        for (const auto channel : { &Render::left, &Render::right })
        {
            const auto& heard = out.*channel;
            const auto& expected = reference.*channel;
            EXPECT_EQ(std::memcmp(heard.data(), expected.data(), at * sizeof(float)), 0) << c.name;
            float loudest = 0.0f;
            for (size_t i = at; i < expected.size(); ++i)
                loudest = std::max(loudest, std::abs(expected[i]));
            EXPECT_LT(loudest, 1.0e-30f) << c.name << ", asleep from " << at;
            EXPECT_TRUE(std::all_of(heard.begin() + (long) at, heard.end(), [](float v) { return v == 0.0f; }))
                << c.name;
        }
    }
}

TEST(IdleSleep, WhatStoppedStaysWhereItStoppedWhileAsleep)
{
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "egTime", 0); // a short envelope: the voice is idle once the key is up
    setRaw(processor, "modSpeed", 90);
    const auto first = render(processor, { { 0, 60, 1.0f }, { 480, 60, 0.0f } }, 60000);
    ASSERT_TRUE(first.report.asleep);
    const auto& engine = processor.getEngine();
    const double lfo = engine.getLfoPhase(), osc = engine.getOscPhase(0);

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer none;
    for (int block = 0; block < 50; ++block)
    {
        buffer.applyGain(0.0f);
        buffer.setSample(0, 100, 1.0f); // cleared while asleep
        processor.processBlock(buffer, none);
    }
    EXPECT_EQ(engine.getLfoPhase(), lfo);
    EXPECT_EQ(engine.getOscPhase(0), osc);
    EXPECT_EQ(buffer.getMagnitude(0, 512), 0.0f);
}

TEST(IdleSleep, AStateABankAnotherRackOrAPrepareWakesItAtTheNextBlocksStart)
{
    TempFolder dir;
    writeTwoSlotBank(dir);
    struct Case
    {
        const char* name;
        std::function<void(ZYRVSTAudioProcessor&)> rouse;
        bool startsAfresh = false;
    };
    const Case cases[] = {
        { "a restored state",
          [](auto& p)
          {
              juce::MemoryBlock state;
              p.getStateInformation(state);
              ASSERT_TRUE(p.restoreState(state.getData(), state.getSize()).wasOk());
          } },
        { "a bank", [&](auto& p) { EXPECT_TRUE(p.loadPcmBank(dir.folder).startsWith("Loaded PCM bank:")); } },
        { "another effect", [](auto& p) { setRaw(p, "fx1Type", 3); } },
        { "a prepare", [](auto& p) { p.prepareToPlay(sampleRate, 512); }, true },
    };
    for (const auto& c : cases)
    {
        ZYRVSTAudioProcessor processor;
        setRaw(processor, "egTime", 0); // a short envelope: the voice is idle once the key is up
        render(processor, { { 0, 60, 1.0f }, { 480, 60, 0.0f } }, 60000);
        ASSERT_TRUE(processor.getSleepReport().asleep) << c.name;
        const auto sleptAt = processor.getSleepReport().fellAsleepAt;

        c.rouse(processor);
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer none;
        processor.processBlock(buffer, none);
        const auto& report = processor.getSleepReport();
        if (c.startsAfresh)
        {
            EXPECT_FALSE(report.asleep) << c.name;
            EXPECT_EQ(report.fellAsleepAt, -1) << c.name;
        }
        else
        {
            EXPECT_EQ(report.wokeAt, 60000) << c.name;
            // Still idle and silent, it sleeps again at the next moment it may.
            EXPECT_GT(report.fellAsleepAt, sleptAt) << c.name;
        }
    }
}

TEST(IdleSleep, AllNotesOffWakesItAndAKeyLetGoDoesNot)
{
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "egTime", 0); // a short envelope: the voice is idle once the key is up
    render(processor, { { 0, 60, 1.0f }, { 480, 60, 0.0f } }, 60000);
    ASSERT_TRUE(processor.getSleepReport().asleep);

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 10);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 20);
    midi.addEvent(juce::MidiMessage::noteOn(1, 61, (juce::uint8) 0), 30); // a note-off too
    processor.processBlock(buffer, midi);
    EXPECT_TRUE(processor.getSleepReport().asleep);

    midi.clear();
    midi.addEvent(juce::MidiMessage::allNotesOff(3), 300);
    processor.processBlock(buffer, midi);
    EXPECT_FALSE(processor.getSleepReport().asleep);
    EXPECT_EQ(processor.getSleepReport().wokeAt, 60000 + 512 + 300);
}

namespace
{
/** A hash of every sample of both channels. */
juce::String hashOf(const Render& out)
{
    BitHash hash;
    hash.add(out.left.data(), out.left.size());
    hash.add(out.right.data(), out.right.size());
    return hash.hex();
}
} // namespace

// Sounds with long silences between their notes, through sleep and wake: the free-running parts
// start again from where they stopped. A hash changes only with a deliberate change of the sound.
TEST(IdleSleep, GoldenRendersWithLongSilencesBetweenNotes)
{
    struct Golden
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
        const char* hash;
    };
    const Golden cases[] = {
        { "default", {}, "ac2213981e748581" },
        { "LFO on pitch and edit, PWM",
          { { "oscType", 1 }, { "modDest", 1 }, { "modDepth", 120 }, { "modSpeed", 30 } },
          "578c208d0a8e4745" },
        { "noise and roll",
          { { "oscType", 12 }, { "roll", 1 }, { "rollType", 1 }, { "modType", 3 } },
          "7f9009e59777b065" },
        { "chorus and distortion",
          { { "fxSelect", 4 }, { "fx1Type", 5 }, { "fx2Type", 11 }, { "ampEg", 1 } },
          "bd6ac12988824533" },
    };
    // Silences of 12 s: long enough for the effects' lines, eight seconds each, to fill with zeros.
    const std::vector<Event> events = { { 0, 48, 1.0f },       { 9600, 48, 0.0f },    { 600000, 55, 0.7f },
                                        { 610000, 55, 0.0f },  { 1200001, 60, 1.0f }, { 1200001, 67, 0.5f },
                                        { 1220000, 67, 0.0f }, { 1230000, 60, 0.0f } };
    for (const auto& c : cases)
    {
        ZYRVSTAudioProcessor processor;
        for (const auto& [id, value] : c.settings)
            setRaw(processor, id, value);
        const auto out = render(processor, events, 1300000, { .blockSizes = { 512, 1, 64, 333, 4096, 16 } });
        EXPECT_GE(out.report.sleeps, 2) << c.name;
        // The hashes are Linux's: Windows' C library rounds some last bits otherwise. There the
        // renders are held to Linux's by scripts/test-windows.sh, and to each other here.
#ifndef _WIN32
        EXPECT_EQ(hashOf(out), c.hash) << c.name;
#endif

        ZYRVSTAudioProcessor inLargeBlocks;
        for (const auto& [id, value] : c.settings)
            setRaw(inLargeBlocks, id, value);
        EXPECT_EQ(hashOf(render(inLargeBlocks, events, 1300000, { .blockSizes = { 4096 } })), hashOf(out))
            << c.name << " in large blocks";
    }
}
