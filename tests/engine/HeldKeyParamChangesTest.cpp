/*
 * Checks what a parameter change does to a note that has already been started. The tests build a
 * rig, play a note for some samples, call setParams and then read the envelope, the roll gate or
 * the pitch. Roll and Amp EG act at the moment their value changes, and the divisions do so while
 * roll is on; passing the same values again leaves the running state alone.
 */
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

using quelo::test::EngineRig;

namespace
{
zyr::Params rollParams(bool roll, int divisions)
{
    zyr::Params p;
    p.roll = roll;
    p.rollDivisions = divisions;
    p.egTime = 127; // long enough that every stroke shows as a restart
    return p;
}

struct RollAfterChange
{
    std::vector<int> strikes; // samples after the change at which the envelope restarted
    bool gateAlwaysOpen = true;
};

/** Holds note 60 for 1000 samples, changes the parameters, then follows 4000 samples. */
RollAfterChange rollAfterChange(const zyr::Params& before, const zyr::Params& after)
{
    EngineRig rig(48000.0, before);
    rig.render(1000, { { 0, juce::MidiMessage::noteOn(1, 60, 1.0f) } });
    rig.setParams(after);
    RollAfterChange result;
    for (int i = 0; i < 4000; ++i)
    {
        const auto left = rig.engine.getEgSamplesLeft();
        rig.render(1);
        // The remaining length otherwise counts down, so a larger value after one sample means a
        // new stroke.
        if (rig.engine.getEgSamplesLeft() > left)
            result.strikes.push_back(i);
        result.gateAlwaysOpen = result.gateAlwaysOpen && rig.engine.isRollGateOpen();
    }
    return result;
}
} // namespace

TEST(HeldKeyChanges, RollSwitchesAndDivisionsTakeEffectOnTheHeldKey)
{
    // At 120 BPM a sixteenth is 6000 samples: 3000 between strokes at 2 divisions, 1500 at 4.
    struct Case
    {
        const char* what;
        zyr::Params before, after;
        std::vector<int> strikes;
        bool gateAlwaysOpen;
    };
    // A note at sample 0 is due its first restrike at 2999, so with 1000 samples gone an untouched
    // schedule strikes at 1999. Re-arming counts from the change instead: 2999 at 2 divisions,
    // 1499 and 2999 at 4. The gate flag is false wherever a stroke's 62 percent gate runs out
    // within the 4000 samples.
    const Case cases[] = {
        { "roll switched on arms a fresh interval", rollParams(false, 2), rollParams(true, 2), { 2999 }, false },
        { "new divisions re-arm at once", rollParams(true, 2), rollParams(true, 4), { 1499, 2999 }, false },
        { "unchanged roll keeps its schedule", rollParams(true, 2), rollParams(true, 2), { 1999 }, false },
        { "roll switched off stops the strokes and opens the gate",
          rollParams(true, 2),
          rollParams(false, 2),
          {},
          true },
        { "divisions alone do nothing while roll is off", rollParams(false, 2), rollParams(false, 4), {}, true },
    };
    for (const auto& c : cases)
    {
        const auto result = rollAfterChange(c.before, c.after);
        EXPECT_EQ(result.strikes, c.strikes) << c.what;
        EXPECT_EQ(result.gateAlwaysOpen, c.gateAlwaysOpen) << c.what;
    }
}

TEST(HeldKeyChanges, AmpEgSwitchedOnRestartsTheEnvelopeOnlyWhileAKeyIsHeld)
{
    struct Case
    {
        bool ampEgBefore, ampEgAfter, keyHeld, restarts;
    };
    for (const Case c : { Case{ false, true, true, true },
                          { false, true, false, false },
                          { true, false, true, false },
                          { true, true, true, false } })
    {
        zyr::Params p;
        p.ampEg = c.ampEgBefore;
        p.egTime = 127;
        EngineRig rig(48000.0, p);
        rig.render(1000, { { 0, juce::MidiMessage::noteOn(1, 60, 1.0f) } });
        if (!c.keyHeld)
            rig.render(1, { { 0, juce::MidiMessage::noteOff(1, 60) } });
        // Read after the note-off sample has been rendered, so that setParams is the only thing
        // between the two readings.
        const auto samplesLeft = rig.engine.getEgSamplesLeft();
        p.ampEg = c.ampEgAfter;
        rig.setParams(p);
        if (c.restarts)
        {
            // setParams itself restarts the envelope: the level is back at 1 before another sample
            // is rendered.
            EXPECT_EQ(rig.engine.getEgLevel(), 1.0f);
            EXPECT_GT(rig.engine.getEgSamplesLeft(), samplesLeft);
        }
        else
        {
            EXPECT_EQ(rig.engine.getEgSamplesLeft(), samplesLeft)
                << "Amp EG " << c.ampEgBefore << " -> " << c.ampEgAfter << ", key held " << c.keyHeld;
        }
    }
}

TEST(HeldKeyChanges, SwitchingRollMovesTheSoundingNoteToTheCurrentTuneAndEndsAGlide)
{
    struct Case
    {
        bool rollBefore, rollAfter;
        float tuneAfter;
        float hz;
    };
    // 75 is an octave above the neutral 50; without a roll change the note stays put.
    for (const Case c : { Case{ false, true, 75, 880.0f }, { true, false, 75, 880.0f }, { false, false, 75, 440.0f } })
    {
        zyr::Params p;
        p.roll = c.rollBefore;
        EngineRig rig(48000.0, p);
        rig.render(100, { { 0, juce::MidiMessage::noteOn(1, 69, 1.0f) } });
        p.roll = c.rollAfter;
        p.tune = c.tuneAfter;
        rig.setParams(p);
        // Switching roll in either direction works the pitch out again from the held note and the
        // new tune.
        EXPECT_NEAR(rig.engine.getCurrentHz(), c.hz, 1e-3f) << "roll " << c.rollBefore << " -> " << c.rollAfter;
    }

    zyr::Params p;
    p.glide = 127;
    EngineRig rig(48000.0, p);
    rig.render(100, { { 0, juce::MidiMessage::noteOn(1, 69, 1.0f) }, { 50, juce::MidiMessage::noteOn(1, 81, 1.0f) } });
    // Only 50 of the 72096 glide samples have run, so the pitch is still close to 440 Hz when roll
    // is switched on.
    ASSERT_GT(rig.engine.getGlideRemaining(), 0);
    p.roll = true;
    rig.setParams(p);
    EXPECT_EQ(rig.engine.getGlideRemaining(), 0);
    EXPECT_FLOAT_EQ(rig.engine.getCurrentHz(), 880.0f) << "the glide ends on its target";
}
