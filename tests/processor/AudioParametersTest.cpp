/*
 * Checks the path from the parameter tree to the audio side. ParameterSources reads the tree, and
 * refresh brings a ParameterSnapshot up to date and tells whether anything changed. A table pairs
 * each AudioParameter with its ID, so the first tests can go through all of them. The last two run
 * the processor itself, to show that a new sample rate and a change between blocks both take
 * effect.
 */
#include "processor/ParameterIds.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <bit>

using namespace quelo::test;
using P = quelo::AudioParameter;

namespace
{
struct Watched
{
    P parameter;
    const char* id;
};

namespace id = quelo::ids;
const Watched everyAudioParameter[] = {
    { P::oscType, id::oscType },       { P::wave, id::wave },         { P::tune, id::tune },
    { P::edit1, id::edit1 },           { P::edit2, id::edit2 },       { P::glide, id::glide },
    { P::filterType, id::filterType }, { P::cutoff, id::cutoff },     { P::resonance, id::resonance },
    { P::egInt, id::egInt },           { P::drive, id::drive },       { P::egTime, id::egTime },
    { P::ampEg, id::ampEg },           { P::roll, id::roll },         { P::rollType, id::rollType },
    { P::modType, id::modType },       { P::modDepth, id::modDepth }, { P::modSpeed, id::modSpeed },
    { P::modDest, id::modDest },       { P::bpmSync, id::bpmSync },   { P::fxSelect, id::fxSelect },
    { P::fxChain, id::fxChain },       { P::fx1Type, id::fx1Type },   { P::fx2Type, id::fx2Type },
    { P::fx3Type, id::fx3Type },       { P::fx1Edit1, id::fx1Edit1 }, { P::fx2Edit1, id::fx2Edit1 },
    { P::fx3Edit1, id::fx3Edit1 },     { P::fx1Edit2, id::fx1Edit2 }, { P::fx2Edit2, id::fx2Edit2 },
    { P::fx3Edit2, id::fx3Edit2 },
};
// A new AudioParameter needs a row above, or the build stops here. Only the counts are compared,
// so list each parameter exactly once.
static_assert(std::size(everyAudioParameter) == quelo::audioParameterCount);

/** Every source against the tree's own raw value, bit for bit, so that two swapped sources show. */
void expectSourcesMatchTheTree(ZYRVSTAudioProcessor& processor, const quelo::ParameterSources& sources,
                               const char* after)
{
    const auto snapshot = sources.load();
    // Bit patterns are compared because == takes 0.0 and -0.0 as equal and a NaN as different from
    // itself.
    for (const auto& w : everyAudioParameter)
        EXPECT_EQ(std::bit_cast<uint32_t>(snapshot[w.parameter]), std::bit_cast<uint32_t>(raw(processor, w.id)))
            << w.id << " after " << after;
}
} // namespace

TEST(AudioParameters, EverySourceFollowsItsOwnParameterAndNoOther)
{
    ZYRVSTAudioProcessor processor;
    {
        const quelo::ParameterSources sources(processor.apvts);
        expectSourcesMatchTheTree(processor, sources, "construction");

        for (const auto& w : everyAudioParameter)
        {
            auto* parameter = processor.apvts.getParameter(w.id);
            // Jumps across the middle in either direction, so even a two-value switch changes.
            // Earlier changes stay in place while all 31 sources are checked again, so a source
            // tied to the wrong parameter shows up when either one moves.
            parameter->setValueNotifyingHost(parameter->getValue() < 0.5f ? 0.9f : 0.1f);
            expectSourcesMatchTheTree(processor, sources, w.id);
        }
    }
    // Gone, the sources no longer listen (the sanitizer build would see a call into an object out
    // of scope).
    setRaw(processor, "cutoff", 1.0f);
}

TEST(AudioParameters, ASnapshotReportsAChangeOnceAndOnlyWhenAValueChanged)
{
    ZYRVSTAudioProcessor processor;
    const quelo::ParameterSources sources(processor.apvts);
    quelo::ParameterSnapshot snapshot;
    EXPECT_TRUE(sources.refresh(snapshot)) << "the first load";
    EXPECT_FALSE(sources.refresh(snapshot));

    setRaw(processor, "cutoff", 30.0f);
    EXPECT_TRUE(sources.refresh(snapshot));
    setRaw(processor, "cutoff", 30.0f); // notified again, with the same value
    EXPECT_FALSE(sources.refresh(snapshot));

    setRaw(processor, "fx3Edit2", 3.0f);
    EXPECT_TRUE(sources.refresh(snapshot));
    EXPECT_EQ(snapshot[P::fx3Edit2], 3.0f);
    EXPECT_FALSE(sources.refresh(snapshot));

    // With every value at zero, as a snapshot starts, a first load still counts as a change.
    for (const auto& w : everyAudioParameter)
        processor.apvts.getParameter(w.id)->setValueNotifyingHost(0.0f);
    const auto zeros = sources.load();
    for (const auto& w : everyAudioParameter)
        ASSERT_EQ(zeros[w.parameter], 0.0f) << w.id;
    // A new snapshot already holds zeros, so comparing values alone would find no change. refresh
    // also has to know that this one was never loaded.
    quelo::ParameterSnapshot fresh;
    EXPECT_TRUE(sources.refresh(fresh));
}

TEST(AudioParameters, APrepareWithNoChangeStillSetsTheVoiceUpForTheNewRate)
{
    // A prepare recomputes what depends on the rate, such as the glide's length, from the values
    // as they stand, even when none of them changed since the last block.
    auto play = [](ZYRVSTAudioProcessor& processor)
    {
        juce::AudioBuffer<float> buffer(2, 4000);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 48, 1.0f), 0);
        // The first note is still held, so the voice glides from 48 up to 72 within the rest of
        // the buffer.
        midi.addEvent(juce::MidiMessage::noteOn(1, 72, 1.0f), 100);
        processor.processBlock(buffer, midi);
        return buffer;
    };
    ZYRVSTAudioProcessor preparedTwice, preparedOnce;
    for (auto* processor : { &preparedTwice, &preparedOnce })
        setRaw(*processor, "glide", 90.0f);
    preparedTwice.prepareToPlay(48000.0, 4000);
    // This block takes in the glide setting, so the next prepare finds no parameter changed.
    play(preparedTwice);
    preparedTwice.prepareToPlay(96000.0, 4000);
    preparedOnce.prepareToPlay(96000.0, 4000);

    // Equality also requires that the second prepare leaves nothing behind of the notes played at
    // 48000 Hz.
    const auto twice = play(preparedTwice), once = play(preparedOnce);
    for (int i = 0; i < 4000; ++i)
        ASSERT_EQ(twice.getSample(0, i), once.getSample(0, i)) << "sample " << i;
}

TEST(AudioParameters, AChangeBetweenBlocksPlaysFromTheNextBlock)
{
    ZYRVSTAudioProcessor processor;
    // Blocks of one sample leave no room for a late change: the single sample rendered after the
    // settings move must already use them.
    processor.prepareToPlay(48000.0, 1);
    juce::AudioBuffer<float> buffer(2, 1);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    // Makes sure that the route of 1 expected below is a real change and not the starting state.
    ASSERT_EQ(processor.getAppliedRackSettings().route, 0);

    setRaw(processor, "cutoff", 12.0f);
    setRaw(processor, "fxSelect", 1.0f);
    setRaw(processor, "fx1Type", 3.0f);
    setRaw(processor, "fx1Edit2", 99.0f);
    processor.processBlock(buffer, midi);

    EXPECT_EQ(processor.getEngine().getParams().cutoff, 12.0f);
    const auto& rack = processor.getAppliedRackSettings();
    EXPECT_EQ(rack.route, 1);
    // The rack's arrays count slots from 0, so entry 0 belongs to the fx1 parameters.
    EXPECT_EQ(rack.types[0], 3);
    EXPECT_EQ(rack.edits2[0], 99.0f);
    EXPECT_EQ(processor.getFxSlot(0).coefficients.type, 3) << "the slot ran with the new type";
}
