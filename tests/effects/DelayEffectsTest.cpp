/*
 * Sends impulses, sines and a ramp through the effects that work with delayed sound and checks
 * levels at exact sample positions, counted at 48 kHz. Each run names an effect type, its two edit
 * values, the left and right input and, where it matters, a tempo. A rig holds the slot's running
 * state between runs, so each case starts with a new rig. Some tests read that state after the
 * run, to see what moved and what stood still.
 */
#include "effects/DelayEffects.h"
#include "support/EngineHarness.h"
#include "support/FxHarness.h"

#include <gtest/gtest.h>

using namespace quelo::test;

namespace
{
std::vector<float> silence(size_t n)
{
    return std::vector<float>(n, 0.0f);
}

/** An echo's amplitude, summed over the neighbouring samples that interpolation spread it across. */
float echoAround(const std::vector<float>& v, size_t centre, size_t halfWidth = 4)
{
    // The weights of an interpolated impulse add up to 1, so the sum gives its level even when it
    // falls between two samples. The whole window has to lie inside the vector: a centre smaller
    // than halfWidth would wrap the unsigned start index.
    float sum = 0.0f;
    for (size_t i = centre - halfWidth; i <= centre + halfWidth; ++i)
        sum += v[i];
    return sum;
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
    // At 120 BPM a quarter note is 24000 samples, so these are a whole note, a 1/64 and an eighth.
    // At 20 BPM a whole note would take 576000 samples, more than the line holds, and the delay
    // stops 3 samples short of its 384000.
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
    // The impulse enters on the left alone. Its first echo crosses to the right at full level, and
    // each later crossing, 1500 samples on, multiplies it by 0.78.
    EXPECT_FLOAT_EQ(right[1500], 1.0f);
    EXPECT_FLOAT_EQ(left[3000], 0.78f);
    EXPECT_FLOAT_EQ(right[4500], 0.78f * 0.78f);
    EXPECT_FLOAT_EQ(left[6000], 0.78f * 0.78f * 0.78f);
    EXPECT_EQ(left[1500], 0.0f);
    EXPECT_EQ(right[3000], 0.0f);
}

TEST(ShortDelay, TimeRunsFromOneMillisecondQuadratically)
{
    // The longest time is 221 ms, about 10608 samples, so the second echo, back on the left near
    // 21216, still fits into the 25000 samples rendered.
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
    // Compared exactly, so level 0 must not even round the input, although Time is set high.
    EXPECT_EQ(left, in);
    EXPECT_EQ(right, in);

    FxRig wet;
    const auto [l, r] = wet.run(0, 0.0f, 127.0f, impulse(8000), impulse(8000));
    EXPECT_FLOAT_EQ(l[0], 0.45f);
    EXPECT_NEAR(l[(size_t) (0.031 * 48000)], 0.333333f, 1e-5f) << "the first left tap";
    EXPECT_NEAR(r[(size_t) (0.037 * 48000)], 0.333333f, 1e-5f) << "the first right tap";
}

TEST(Reverb, TimeSetsHowMuchOfEachTapRecirculates)
{
    // The shortest tap heard a second time, before any longer tap arrives: a third of
    // the tap, times the feedback, times the third again.
    struct Case
    {
        float time;
        size_t firstTap;
        float feedback;
    };
    for (const Case c : { Case{ 0, 1488, 0.18f }, { 127, 2016, 0.96f } })
    {
        FxRig rig;
        const auto [left, right] = rig.run(0, c.time, 127.0f, impulse(5000), silence(5000));
        EXPECT_NEAR(left[c.firstTap], 0.333333f, 1e-5f) << "time " << c.time;
        // With Time at 0 this is sample 2976 and a level of about 0.02; with 127 it is sample 4032
        // and about 0.107.
        EXPECT_NEAR(left[2 * c.firstTap], 0.333333f * c.feedback * 0.333333f, 1e-5f) << "time " << c.time;
        EXPECT_NEAR(left[2 * c.firstTap - 1], 0.0f, 1e-6f);
    }
}

TEST(ModDelay, SweepsTheChannelsApartAroundTheNoteValue)
{
    // With no depth the echo sits on the note value, 1/8 at 120 BPM, without feedback.
    FxRig still;
    const auto [l0, r0] = still.run(3, 63.0f, 0.0f, impulse(25000), impulse(25000));
    EXPECT_FLOAT_EQ(l0[12000], 0.3f);
    EXPECT_FLOAT_EQ(r0[12000], 0.3f);
    EXPECT_EQ(l0[24000], 0.0f);

    // At full depth the echo is louder and comes back at 0.62 of itself. The sweep
    // stretches one channel's echo as much as it squeezes the other's, so their mean
    // keeps the echo's level.
    FxRig swept;
    const auto sweptOut = swept.run(3, 63.0f, 127.0f, impulse(25000), impulse(25000));
    const auto mean = [&](size_t centre, size_t halfWidth)
    { return 0.5f * (echoAround(sweptOut.first, centre, halfWidth) + echoAround(sweptOut.second, centre, halfWidth)); };
    const float first = mean(12000, 400);
    EXPECT_NEAR(first, 0.85f, 2e-3f);
    // The second echo has been through the sweep twice, so its window is wider; 24000 + 600 still
    // lies inside the 25000 samples. Dividing by the first echo leaves just the feedback.
    EXPECT_NEAR(mean(24000, 600) / first, 0.62f, 5e-3f);

    // The rising sine lengthens the left delay and shortens the right one.
    FxRig rig;
    const auto [left, right] = rig.run(3, 63.0f, 127.0f, impulse(13000), impulse(13000));
    EXPECT_FLOAT_EQ(left[0], 0.7f);
    auto loudest = [](const std::vector<float>& v)
    {
        // The search starts at 11000 so that the dry impulse at sample 0 cannot win, and compares
        // magnitudes, so the sign of the echo does not matter.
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
    // Each sample holds its own index, so an output value tells which input sample it came from.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i;
    const auto [left, right] = rig.run(4, 127.0f, 127.0f, ramp, ramp);
    // 120 BPM, a thirty-second note: every 3000 samples a slice of min(3000, 480) samples.
    EXPECT_EQ(rig.slot.grainLength, 480);
    // The slice covers inputs 2520 to 2999, as 3000 - 480 = 2520. It has played through after 480
    // samples, so output 3480 is back at its start and 3481 at 2521.
    EXPECT_EQ(left[3000], 2520.0f) << "the slice just before the capture at 3000";
    EXPECT_EQ(left[3001], 2521.0f);
    EXPECT_NEAR(left[3481], 2521.0f, 1.0f) << "and it loops";
    EXPECT_EQ(left[6000], 5520.0f) << "the next capture";
    // The last capture was at 6000 and 1000 samples have followed it, which leaves 2000 of the
    // 3000.
    EXPECT_EQ(rig.slot.grainCountdown, 2000);
}

TEST(ChorusFlanger, DepthShortensTheDelayAndFeedsBackOnlyInItsUpperPart)
{
    // At the slowest speed the sweep stands almost still at its middle, so an impulse
    // comes back after base + sweep / 2 samples, and again after twice that.
    struct Case
    {
        float depth;
        size_t delay;
        float wet, feedback;
    };
    // The base falls from 12 ms to 3 ms with depth while the sweep grows from 1 ms to 11 ms, of
    // which half counts: 576 + 24 = 600 samples at depth 0 and 144 + 264 = 408 at 127. At 82 the
    // delay is 476 samples and there is still no feedback.
    for (const Case c :
         { Case{ 0, 576 + 24, 0.35f, 0.0f },
           { 82, (size_t) std::lround((0.012 - 0.009 * 82 / 127.0) * 48000 + (0.001 + 0.01 * 82 / 127.0) * 24000),
             0.35f + 0.45f * 82 / 127.0f, 0.0f },
           { 127, 144 + 264, 0.8f, 0.42f } })
    {
        FxRig rig;
        const auto [left, right] = rig.run(5, 0.0f, c.depth, impulse(2000), impulse(2000));
        const float echo = echoAround(left, c.delay);
        EXPECT_NEAR(echo, c.wet, 2e-3f) << "depth " << c.depth;
        // This window ends 10 samples before the echo, so it shows that nothing arrives early.
        EXPECT_NEAR(echoAround(left, c.delay - 20, 10), 0.0f, 1e-6f) << "depth " << c.depth;
        EXPECT_NEAR(echoAround(left, 2 * c.delay) / echo, c.feedback, 2e-3f) << "depth " << c.depth;
    }
}

TEST(PitchShifter, BalanceZeroIsDryWhileTheHeadsMove)
{
    FxRig rig;
    const auto in = sine(3000, 300.0, 48000.0);
    const auto [left, right] = rig.run(9, 127.0f, 0.0f, in, in);
    EXPECT_EQ(left, in);
    EXPECT_NE(rig.slot.phase, 0.0);
    // One head may have wrapped when the other has not: 0.2 - 0.7 = -0.5 is the same half cycle as
    // 0.5.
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
    // The range spans two octaves each way around 63.5. Three quarters of it, 95.25, is one octave
    // up, and one quarter, 31.75, is one octave down.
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
    // Unlike a balance of 0, which lets the heads run on, unison leaves them where they were.
    EXPECT_EQ(rig.slot.phase, 0.0);
}
