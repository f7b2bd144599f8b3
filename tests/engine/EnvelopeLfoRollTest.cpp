/*
 * Checks the engine's envelope, LFO and roll against numbers worked out by formula. An EngineRig
 * fixes the sample rate and hands a set of parameters to the engine; the tests then step one
 * generator directly, render notes through the rig, or call the roll's formulas on their own. Each
 * step moves the engine's state on by one sample, so a count of calls stands for time: 4800 calls
 * at 48 kHz are a tenth of a second.
 */
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>

using quelo::test::EngineRig;

TEST(Envelope, FallsFromOneTo0_0001OverTheMappedLength)
{
    // The length grows exponentially with egTime: 0 gives 0.02 s, or 960 samples, and 127 gives
    // 0.02 * 2250 = 45 s, or 2,160,000 samples.
    for (const float egTime : { 0.0f, 64.0f, 127.0f })
    {
        EngineRig rig(48000.0);
        zyr::Params p;
        p.egTime = egTime;
        rig.setParams(p);

        const auto expectedLength = std::llround(0.02 * std::pow(2250.0, egTime / 127.0) * 48000.0);
        rig.engine.triggerEg();
        ASSERT_NEAR((double) rig.engine.getEgSamplesLeft(), (double) expectedLength, 1.0) << "egTime " << egTime;
        const auto length = rig.engine.getEgSamplesLeft();

        EXPECT_EQ(rig.engine.nextEgSample(), 1.0f);
        int64_t sounding = 1;
        float previous = 1.0f;
        // Sample 0 is already counted in sounding. The ten extra steps let an envelope that ends
        // slightly late still reach the zero that leaves the loop.
        for (int64_t i = 1; i < length + 10; ++i)
        {
            const float level = rig.engine.nextEgSample();
            if (level == 0.0f)
                break;
            EXPECT_LT(level, previous);
            previous = level;
            ++sounding;
        }
        // Single-precision steps may cross the floor a little early on the longest envelopes.
        EXPECT_NEAR((double) sounding, (double) length, 2.0 + 0.01 * (double) length) << "egTime " << egTime;
        EXPECT_NEAR(previous, 0.0001f, 0.00002f);
        EXPECT_EQ(rig.engine.nextEgSample(), 0.0f);
    }
}

TEST(Envelope, TheShortestEnvelopeIs20Milliseconds)
{
    EngineRig rig(48000.0);
    zyr::Params p;
    p.egTime = 0;
    rig.setParams(p);
    rig.engine.triggerEg();
    EXPECT_EQ(rig.engine.getEgSamplesLeft(), 960);
}

// The note is released at sample 100. Without ampEg the output stops there, so 99 is the last
// sounding sample; with it the sound carries on until close to the end of the 960-sample envelope.
TEST(Envelope, AmpEgOnRingsPastTheNoteOffWhileTheGateStopsAtIt)
{
    for (const bool ampEg : { false, true })
    {
        zyr::Params p;
        p.ampEg = ampEg;
        p.egTime = 0; // 960 samples
        EngineRig rig(48000.0, p);
        const auto out = rig.render(
            2000, { { 0, juce::MidiMessage::noteOn(1, 69, 1.0f) }, { 100, juce::MidiMessage::noteOff(1, 69) } });
        if (ampEg)
        {
            EXPECT_GT(quelo::test::lastNonZero(out), 800);
            EXPECT_LT(quelo::test::lastNonZero(out), 960);
        }
        else
        {
            EXPECT_EQ(quelo::test::lastNonZero(out), 99);
        }
    }
}

namespace
{
/** The LFO phase, in cycles within [0, 1), after 4800 steps at 48 kHz. */
double phaseAfterATenthOfASecond(bool bpmSync, float speed, double bpm)
{
    zyr::Params p;
    p.bpmSync = bpmSync;
    p.modSpeed = speed;
    EngineRig rig(48000.0, p);
    for (int i = 0; i < 4800; ++i)
        rig.engine.nextLfo(bpm);
    return rig.engine.getLfoPhase();
}

/** How far apart two phases are on the circle, in cycles. */
double phaseDistance(double a, double b)
{
    // Dropping whole turns lets an expected phase be negative or above one cycle, and the minimum
    // takes the shorter way round: 0.95 and 0.05 differ by 0.9, which gives 0.1.
    const double d = std::abs(a - b) - std::floor(std::abs(a - b));
    return std::min(d, 1.0 - d);
}
} // namespace

TEST(Lfo, FreeRateIsZeroAtTheCentreAndTwentyHertzAtTheEnds)
{
    // In a tenth of a second the phase moves by a tenth of the rate in hertz.
    struct Case
    {
        float speed;
        double hz;
    };
    // The rate is 0.05 * 400^(distance from 64, over 64), negative below the centre. Speed 32
    // gives 0.05 * 400^0.5 = 1 Hz backwards. The upper side has only 63 steps, so its distance is
    // stretched by 1.0158731 to make 127 reach the full 20 Hz; speed 96 therefore runs at about
    // 1.05 Hz.
    for (const Case c : { Case{ 64, 0.0 },
                          { 127, 20.0 },
                          { 0, -20.0 },
                          { 96, 0.05 * std::pow(400.0, 32.0 * 1.0158731 / 64.0) },
                          { 32, -1.0 } })
        EXPECT_NEAR(phaseDistance(phaseAfterATenthOfASecond(false, c.speed, 120.0), 0.1 * c.hz), 0.0, 1e-4)
            << "speed " << c.speed;
}

TEST(Lfo, SyncedRateDividesTheBeat)
{
    struct Case
    {
        float speed;
        double bpm;
        double hz;
    };
    // At 120 BPM a beat lasts half a second, so speed 0 is one cycle in four beats and 127 is 32
    // cycles in one beat. The rate scales with the tempo, except that 1 and 0 BPM give the same
    // result as 120.
    for (const Case c : { Case{ 0, 120, 0.5 },
                          { 127, 120, 64.0 },
                          { 64, 120, 8.0 },
                          { 64, 60, 4.0 },
                          { 40, 120, 2.0 },
                          { 0, 1, 0.5 },
                          { 0, 0, 0.5 } })
        EXPECT_NEAR(phaseDistance(phaseAfterATenthOfASecond(true, c.speed, c.bpm), 0.1 * c.hz), 0.0, 1e-4)
            << "speed " << c.speed << " bpm " << c.bpm;
}

TEST(Lfo, ShapesFollowThePhaseAndAFrozenLfoHoldsItsValue)
{
    struct Case
    {
        int type;
        std::vector<float> values; // at phase 0.125, 0.375, 0.625, 0.875
    };
    for (const Case& c : { Case{ 0, { -0.75f, -0.25f, 0.25f, 0.75f } }, Case{ 1, { 1.0f, 1.0f, -1.0f, -1.0f } },
                           Case{ 2, { -0.5f, 0.5f, 0.5f, -0.5f } }, Case{ 4, { 0.75f, 0.25f, -0.25f, -0.75f } } })
    {
        zyr::Params p;
        p.modType = c.type;
        p.bpmSync = true;
        p.modSpeed = 0; // 0.5 Hz at 120 BPM: a quarter cycle is 0.5 s
        EngineRig rig(1000.0, p);
        // One cycle is 2000 samples here, so 250 steps bring the phase to 0.125. The next call
        // must return the value from before its own advance: one step later the ramp of type 0
        // would be off by 0.001, ten times the tolerance.
        for (int i = 0; i < 250; ++i)
            rig.engine.nextLfo(120.0);
        for (size_t q = 0; q < 4; ++q)
        {
            EXPECT_NEAR(rig.engine.nextLfo(120.0), c.values[q], 1e-4f) << "type " << c.type << " point " << q;
            // The checked call was itself a step, so 499 more complete the quarter cycle of 500.
            for (int i = 1; i < 500; ++i)
                rig.engine.nextLfo(120.0);
        }

        // Free running at speed 64 is 0 Hz, so the phase stays where the synced run left it and
        // the output must repeat exactly.
        p.bpmSync = false;
        p.modSpeed = 64;
        rig.setParams(p);
        const float held = rig.engine.nextLfo(120.0);
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(rig.engine.nextLfo(120.0), held);
    }
}

TEST(Lfo, NoiseDrawsEverySampleEvenWhenFrozen)
{
    zyr::Params p;
    p.modType = 3;
    p.modSpeed = 64;
    EngineRig rig(48000.0, p);
    // A second engine, untouched so far, supplies the expected sequence. The exact match holds
    // only while both start from the same noise state and nextLfo draws once in each call.
    zyr::Engine reference;
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(rig.engine.nextLfo(120.0), reference.nextNoise());
}

TEST(Lfo, ANegativeRateRunsThePhaseBackwards)
{
    zyr::Params p;
    p.modSpeed = 0; // -20 Hz
    EngineRig rig(1000.0, p);
    // One step of -20 / 1000 = -0.02 cycles from phase 0 wraps to 0.98.
    rig.engine.nextLfo(120.0);
    EXPECT_NEAR(rig.engine.getLfoPhase(), 0.98, 1e-6);
}

namespace
{
// The first stroke comes from the note itself and is not in strikes, so gateOpen has one entry
// more.
struct RollTrace
{
    std::vector<int> strikes;  // samples at which the envelope restarted
    std::vector<int> gateOpen; // samples after each stroke with the roll gate open
};

RollTrace traceRoll(int divisions, const juce::AudioPlayHead::PositionInfo* position, int length)
{
    zyr::Params p;
    p.roll = true;
    p.rollDivisions = divisions;
    p.egTime = 127;
    EngineRig rig(48000.0, p);

    RollTrace trace;
    rig.render(1, { { 0, juce::MidiMessage::noteOn(1, 60, 1.0f) } }, position);
    trace.gateOpen.push_back(rig.engine.isRollGateOpen() ? 1 : 0);
    for (int i = 1; i < length; ++i)
    {
        // The samples left only fall while the envelope runs, so a rise after a one-sample render
        // marks a restart. The longest egTime keeps the envelope from running out between strokes.
        const auto before = rig.engine.getEgSamplesLeft();
        rig.render(1, {}, position);
        if (rig.engine.getEgSamplesLeft() > before)
        {
            trace.strikes.push_back(i);
            trace.gateOpen.push_back(0);
        }
        // Read after the strike check, so the sample that restarts the envelope counts towards the
        // new stroke.
        if (rig.engine.isRollGateOpen())
            ++trace.gateOpen.back();
    }
    return trace;
}
} // namespace

TEST(Roll, RestrikesOnTheSixteenthSubdivisionWithA62PercentGate)
{
    struct Case
    {
        int divisions;
        double bpm;
        int interval;
        int gate;
    };
    for (const Case c :
         { Case{ 2, 120, 3000, 1860 }, { 3, 120, 2000, 1240 }, { 4, 120, 1500, 930 }, { 2, 60, 6000, 3720 } })
    {
        juce::AudioPlayHead::PositionInfo position;
        position.setBpm(c.bpm);
        // Long enough for three restrikes and the whole last gate, but short of a fourth restrike.
        // With an interval of 1500 that is 5440 samples, while the fourth would fall at 5999.
        const auto trace = traceRoll(c.divisions, &position, 3 * c.interval + c.gate + 10);
        ASSERT_EQ(trace.strikes.size(), 3u) << "divisions " << c.divisions;
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(trace.strikes[k], (int) (k + 1) * c.interval - 1);
        for (int open : trace.gateOpen)
            EXPECT_EQ(open, c.gate - 1) << "divisions " << c.divisions << " bpm " << c.bpm;
    }
}

TEST(Roll, WithoutAPositionOrTempoRollRunsAt120Bpm)
{
    juce::AudioPlayHead::PositionInfo noTempo;
    const juce::AudioPlayHead::PositionInfo* positions[] = { nullptr, &noTempo };
    for (const auto* position : positions)
    {
        const auto trace = traceRoll(2, position, 6100);
        ASSERT_EQ(trace.strikes.size(), 2u);
        EXPECT_EQ(trace.strikes[0], 2999);
        EXPECT_EQ(trace.strikes[1], 5999);
    }
}

TEST(Roll, IntervalAndGateFormulas)
{
    EXPECT_EQ(zyr::Roll::intervalSamples(48000.0, 120.0, 2), 3000);
    EXPECT_EQ(zyr::Roll::intervalSamples(48000.0, 1.0, 2), 3000) << "tempo at or below 1 BPM counts as 120";
    EXPECT_EQ(zyr::Roll::intervalSamples(48000.0, 120.0, 9), 1500) << "divisions limited to 4";
    // A sixteenth lasts only 0.15 samples here, so the interval would round down to zero without
    // the lower limit.
    EXPECT_EQ(zyr::Roll::intervalSamples(10.0, 1000.0, 4), 1) << "at least one sample";
    EXPECT_EQ(zyr::Roll::gateLength(3000), 1860);
    EXPECT_EQ(zyr::Roll::gateLength(1), 1);
}

TEST(Roll, TheAmplifierFollowsTheRollGate)
{
    zyr::Params p;
    p.roll = true;
    p.egTime = 127;
    EngineRig rig(48000.0, p);
    // The note is held throughout and no position is given, so the silence from sample 1859 on
    // comes from the roll gate alone.
    const auto out = rig.render(3000, { { 0, juce::MidiMessage::noteOn(1, 60, 1.0f) } });
    EXPECT_NE(out[100], 0.0f);
    EXPECT_EQ(out[1859], 0.0f);
    EXPECT_EQ(out[2500], 0.0f);
    EXPECT_NE(out[1858], 0.0f);
}
