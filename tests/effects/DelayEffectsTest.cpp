#include "effects/DelayEffects.h"
#include "support/EngineHarness.h"
#include "support/FxHarness.h"

#include <gtest/gtest.h>

using namespace quelo::test;

namespace
{
quelo::fx::Controls controls(float edit1, float edit2, const quelo::FxSlotState& slot, double bpm = 120.0)
{
    return { edit1, edit2, bpm, slot };
}

std::vector<float> silence(size_t n)
{
    return std::vector<float>(n, 0.0f);
}
} // namespace

TEST(BpmSyncDelay, NoteValuesFollowTheTempo)
{
    struct Case
    {
        float edit1;
        double bpm;
        int delay;
    };
    for (const Case c : { Case{ 127, 120, 96000 }, { 0, 120, 1500 }, { 63, 120, 12000 }, { 127, 20, 384000 - 3 } })
    {
        FxRig rig;
        const size_t length = (size_t) c.delay + 10;
        const auto [left, right] = rig.run(1, c.edit1, 127.0f, impulse(length), silence(length), c.bpm);
        EXPECT_EQ(right[(size_t) c.delay - 1], 0.0f) << "edit1 " << c.edit1;
        EXPECT_FLOAT_EQ(right[(size_t) c.delay], 1.0f) << "edit1 " << c.edit1 << " bpm " << c.bpm;
    }
}

TEST(BpmSyncDelay, EchoesPingPongAndFallBy0_78)
{
    FxRig rig;
    const auto [left, right] = rig.run(1, 0.0f, 127.0f, impulse(8000), silence(8000));
    EXPECT_FLOAT_EQ(left[0], 1.0f);
    EXPECT_FLOAT_EQ(right[1500], 1.0f);
    EXPECT_FLOAT_EQ(left[3000], 0.78f);
    EXPECT_FLOAT_EQ(right[4500], 0.78f * 0.78f);
    EXPECT_FLOAT_EQ(left[6000], 0.78f * 0.78f * 0.78f);
    EXPECT_EQ(left[1500], 0.0f);
    EXPECT_EQ(right[3000], 0.0f);
}

TEST(ShortDelay, TimeRunsFromOneMillisecondQuadratically)
{
    for (const auto& [edit1, delay] : { std::pair{ 0.0f, 48 }, std::pair{ 127.0f, (int) (0.221 * 48000) } })
    {
        FxRig rig;
        const auto [left, right] = rig.run(2, edit1, 127.0f, impulse(25000), silence(25000));
        EXPECT_NEAR(right[(size_t) delay], 1.0f, 1e-3f) << edit1;
        EXPECT_NEAR(left[(size_t) delay * 2], 0.72f, 1e-3f) << edit1;
    }
}

TEST(Reverb, LevelZeroIsDryAndTimeSetsTheFeedback)
{
    FxRig rig;
    const auto in = sine(6000, 440.0, 48000.0);
    const auto [left, right] = rig.run(0, 100.0f, 0.0f, in, in);
    EXPECT_EQ(left, in);
    EXPECT_EQ(right, in);

    EXPECT_FLOAT_EQ(quelo::fx::Reverb(controls(127, 64, rig.slot)).feedback, 0.96f);
    EXPECT_FLOAT_EQ(quelo::fx::Reverb(controls(0, 64, rig.slot)).feedback, 0.18f);

    FxRig wet;
    const auto [l, r] = wet.run(0, 0.0f, 127.0f, impulse(8000), impulse(8000));
    EXPECT_FLOAT_EQ(l[0], 0.45f);
    EXPECT_NEAR(l[(size_t) (0.031 * 48000)], 0.333333f, 1e-5f) << "the first left tap";
    EXPECT_NEAR(r[(size_t) (0.037 * 48000)], 0.333333f, 1e-5f) << "the first right tap";
}

TEST(ModDelay, SweepsTheChannelsApartAroundTheNoteValue)
{
    FxRig rig;
    const quelo::fx::ModDelay effect(controls(63, 127, rig.slot));
    EXPECT_NEAR(effect.base, 0.25, 1e-9) << "1/8 at 120 BPM";
    EXPECT_FLOAT_EQ(effect.feedback, 0.62f);
    EXPECT_FLOAT_EQ(effect.wet, 0.85f);

    // The rising sine lengthens the left delay and shortens the right one.
    const auto [left, right] = rig.run(3, 63.0f, 127.0f, impulse(13000), impulse(13000));
    EXPECT_FLOAT_EQ(left[0], 0.7f);
    auto loudest = [](const std::vector<float>& v)
    {
        return (int) (std::max_element(v.begin() + 11000, v.begin() + 13000,
                                       [](float a, float b) { return std::abs(a) < std::abs(b); }) -
                      v.begin());
    };
    EXPECT_GT(loudest(left), 12050);
    EXPECT_LT(loudest(right), 11950);
}

TEST(GrainShifter, CapturesASliceEveryIntervalAndLoopsIt)
{
    FxRig rig;
    std::vector<float> ramp(7000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i;
    const auto [left, right] = rig.run(4, 127.0f, 127.0f, ramp, ramp);
    // 120 BPM, a thirty-second note: every 3000 samples a slice of min(3000, 480) samples.
    EXPECT_EQ(rig.slot.grainLength, 480);
    EXPECT_EQ(left[3000], 2520.0f) << "the slice just before the capture at 3000";
    EXPECT_EQ(left[3001], 2521.0f);
    EXPECT_NEAR(left[3481], 2521.0f, 1.0f) << "and it loops";
    EXPECT_EQ(left[6000], 5520.0f) << "the next capture";
    EXPECT_EQ(rig.slot.grainCountdown, 2000);
}

TEST(ChorusFlanger, FeedbackOnlyInTheUpperDepth)
{
    FxRig rig;
    EXPECT_EQ(quelo::fx::ChorusFlanger(controls(64, 82, rig.slot)).feedback, 0.0f);
    EXPECT_NEAR(quelo::fx::ChorusFlanger(controls(64, 127, rig.slot)).feedback, 0.42f, 1e-6f);
    const quelo::fx::ChorusFlanger deep(controls(0, 127, rig.slot));
    EXPECT_NEAR(deep.base, 0.003 * 48000.0, 1e-3);
    EXPECT_NEAR(deep.sweep, 0.011 * 48000.0, 1e-3);
}

TEST(PitchShifter, BalanceZeroIsDryWhileTheHeadsMove)
{
    FxRig rig;
    const auto in = sine(3000, 300.0, 48000.0);
    const auto [left, right] = rig.run(9, 127.0f, 0.0f, in, in);
    EXPECT_EQ(left, in);
    EXPECT_NE(rig.slot.phase, 0.0);
    EXPECT_NEAR(quelo::fx::wrapPhase(rig.slot.phase2 - rig.slot.phase), 0.5, 1e-9)
        << "the heads stay half a cycle apart";
}

TEST(PitchShifter, EditOneShiftsUpAndDown)
{
    struct Case
    {
        float edit1;
        double factor;
    };
    for (const Case c : { Case{ 127, 4.0 }, { 95.25f, 2.0 }, { 31.75f, 0.5 } })
    {
        FxRig rig;
        const auto in = sine(96000, 200.0, 48000.0);
        const auto [left, right] = rig.run(9, c.edit1, 127.0f, in, in);
        const double measured = measureFrequency(left, 48000.0, 4800);
        EXPECT_NEAR(measured / 200.0, c.factor, 0.15 * c.factor) << "edit1 " << c.edit1;
    }
}

TEST(PitchShifter, UnisonIsBypassed)
{
    FxRig rig;
    const auto in = sine(1000, 300.0, 48000.0);
    const auto [left, right] = rig.run(9, 63.5f, 127.0f, in, in);
    EXPECT_EQ(left, in);
    EXPECT_EQ(rig.slot.phase, 0.0);
}
