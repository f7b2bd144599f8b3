#include "support/PcmFixtures.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

using namespace quelo::test;
using P = quelo::AudioParameter;

#if defined(__has_feature)
#if __has_feature(realtime_sanitizer)
#define QUELOVST_UNDER_RTSAN 1
#endif
#endif

#ifdef QUELOVST_UNDER_RTSAN
namespace
{
int* allocateWhereNothingMayBlock() QUELOVST_NONBLOCKING
{
    return new int(7);
}
} // namespace

TEST(RealtimeSanitizer, StopsAnAllocationInsideANonblockingFunction)
{
    EXPECT_DEATH(delete allocateWhereNothingMayBlock(), "RealtimeSanitizer");
}
#endif

// A session's worth of changes between blocks while every model and effect type plays. Built
// with -DQUELOVST_SANITIZE_REALTIME=ON (scripts/rtsan.sh), RealtimeSanitizer stops the test at
// the first allocation, free, lock or I/O inside processBlock; in other builds it still checks
// that the output stays finite.
TEST(RealtimeSanitizer, ProcessBlockNeverBlocksThroughModelsEffectsBankSwapsImportsAndRandomSounds)
{
    TempFolder dir;
    writeTwoSlotBank(dir);
    const auto library = juce::File(QUELOVST_EXAMPLES).getChildFile("presets/quelo-library.json");

    ZYRVSTAudioProcessor processor;
    TestPlayHead head;
    head.bpm = 128.0;
    processor.setPlayHead(&head);
    processor.prepareToPlay(48000.0, 256);

    // Controllers bound to knobs, lists and switches move them in every block.
    quelo::MidiLearn::Bindings bindings;
    bindings.fill(quelo::MidiLearn::unbound);
    for (auto parameter : { P::tune, P::edit1, P::edit2, P::glide, P::cutoff, P::resonance, P::egInt, P::drive,
                            P::egTime, P::modDepth, P::modSpeed, P::fx1Edit1, P::fx2Edit2, P::fx3Edit1,
                            // and lists and switches the loop below leaves alone
                            P::wave, P::rollType, P::modType, P::modDest, P::ampEg, P::bpmSync, P::roll })
        bindings[(size_t) parameter + 20] = (int8_t) parameter;
    processor.getMidiLearn().replaceBindings(bindings);

    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    for (int block = 0; block < 16 * 16; ++block)
    {
        const int model = block / 16, effect = block % 16;
        midi.clear();
        setRaw(processor, "oscType", (float) model);
        setRaw(processor, "fxSelect", 6);
        setRaw(processor, "fx1Type", (float) effect);
        setRaw(processor, "fx2Type", (float) ((effect + 5) % 16));
        setRaw(processor, "fx3Type", (float) ((effect + 11) % 16));
        setRaw(processor, "fxChain", (float) (block % 5));
        if (block % 4 == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 36 + block % 48, 1.0f), 9);
        if (block % 4 == 3)
            midi.addEvent(juce::MidiMessage::noteOff(1, 36 + (block - 3) % 48), 100);
        if (block % 32 == 7)
        {
            EXPECT_TRUE(processor.loadPcmBank(dir.folder).startsWith("Loaded PCM bank:"));
        }
        if (block % 64 == 21)
        {
            EXPECT_TRUE(processor.importQueloPresetJson(library, block % 3).startsWith("Loaded"));
        }
        if (block % 64 == 45)
            processor.randomizeSound();
        for (int controller = 20; controller < 60; ++controller)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, controller, (block * 5 + controller) % 128),
                          controller);
        if (block % 64 == 50)
            processor.getMidiLearn().learn(P::resonance); // bound by the next block's first controller
        if (block % 8 == 1)
            processor.getMidiLearn().deliverChanges();

        processor.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE(std::isfinite(buffer.getMagnitude(c, 0, 256))) << "block " << block;
    }
    processor.releaseResources();
}

// Falling asleep, sleeping and waking by a note, a controller that changes the rack and a
// restored state, under RealtimeSanitizer in its build.
TEST(RealtimeSanitizer, ProcessBlockNeverBlocksThroughSleepAndWake)
{
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "fxSelect", 1);
    setRaw(processor, "fx1Type", 13);
    quelo::MidiLearn::Bindings bindings;
    bindings.fill(quelo::MidiLearn::unbound);
    bindings[30] = (int8_t) P::fx1Edit1;
    processor.getMidiLearn().replaceBindings(bindings);
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    processor.prepareToPlay(48000.0, 480);

    // Blocks of 480, so that falling asleep splits them. The EQ's line holds 8 s of what it
    // played: it sleeps some 9 s after a note.
    juce::AudioBuffer<float> buffer(2, 480);
    juce::MidiBuffer midi;
    midi.ensureSize(1024);
    for (int block = 0; block < 2700; ++block)
    {
        midi.clear();
        if (block % 1200 == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 17);
        if (block % 1200 == 2)
            midi.addEvent(juce::MidiMessage::noteOff(1, 60), 5);
        if (block == 1000)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 30, 99), 200);
        if (block == 2200)
        {
            EXPECT_TRUE(processor.restoreState(state.getData(), state.getSize()).wasOk());
        }
        processor.processBlock(buffer, midi);
    }
    EXPECT_GE(processor.getSleepReport().sleeps, 3);
    processor.releaseResources();
}

// The note events a CLAP host addresses, in the worst blocks a host could send: presses run out
// of room first, and the releases and the choke after them still find room, all without blocking.
TEST(RealtimeSanitizer, HostNotesTakeAFloodOfEventsAndStillEndEveryNote)
{
    quelo::HostNotes notes;
    notes.prepare();
    juce::MidiBuffer hostMidi;
    const uint8_t controller[3]{ 0xb3, 7, 100 };
    for (int block = 0; block < 3; ++block)
    {
        for (int i = 0; i < 5000; ++i)
            notes.noteOn(i % 256, { 0, i % 16, (i * 7) % 128, i }, 0.5);
        for (int i = 0; i < 3000; ++i)
            notes.midi(300, 0, controller);
        EXPECT_TRUE(notes.isHeld(0));
        notes.noteOff(400, { -1, -1, -1, -1 });
        notes.choke(401, { -1, -1, -1, -1 });
        for (int key = 0; key < 128; ++key)
            EXPECT_FALSE(notes.isHeld(key)) << key;

        const auto& events = notes.eventsFor(hostMidi);
        ASSERT_NE(&events, &hostMidi);
        int count = 0, releases = 0;
        juce::MidiMessage last;
        for (const auto metadata : events)
        {
            ++count;
            last = metadata.getMessage();
            releases += last.isNoteOff() ? 1 : 0;
        }
        EXPECT_LE(count, quelo::HostNotes::capacity);
        EXPECT_EQ(releases, 128) << "each key pressed in the block, released once";
        EXPECT_TRUE(last.isAllNotesOff()) << "the choke comes last";
        notes.endBlock();
        EXPECT_EQ(&notes.eventsFor(hostMidi), &hostMidi) << "an empty block hands the host's own on";
    }
}
