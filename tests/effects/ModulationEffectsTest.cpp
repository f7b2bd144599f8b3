/*
 * Runs single effect types through an FxRig and compares the left output with values worked out in
 * the test. A run takes the type number, two edit values and the left and right input, and returns
 * both outputs. Filters and modulators are checked against a small reference loop that keeps its
 * own state in step with the effect, so both must start from rest; most tests therefore build a
 * fresh rig for each run.
 */
#include "effects/ModulationEffects.h"
#include "effects/DynamicsEffects.h"
#include "support/FxHarness.h"

#include <gtest/gtest.h>

using namespace quelo::test;

namespace
{
float decibels(float gain)
{
    // The factor 20 suits amplitude ratios, and the gain must be above zero for a finite result.
    return 20.0f * std::log10(gain);
}
} // namespace

TEST(Equaliser, ShelvesSpanTwelveDecibelsAroundA550HzSplit)
{
    // Reference: a one-pole low-pass at 550 Hz splits the band; each side has its own gain.
    struct Case
    {
        float low, high;
        float lowDb, highDb;
    };
    // Gain is linear in decibels, -12 + 24 x edit / 127, so edit 63 gives about -0.0945 dB and 64
    // the same amount above zero.
    for (const Case c : { Case{ 0, 127, -12.0f, 12.0f }, { 127, 0, 12.0f, -12.0f }, { 63, 64, -0.0945f, 0.0945f } })
    {
        FxRig rig;
        const auto in = noise(3000);
        const auto [left, right] = rig.run(13, c.low, c.high, in, in);
        // The matched one-pole coefficient, about 0.069 at 48 kHz.
        const double a = 1.0 - std::exp(-2.0 * 3.141592653589793 * 550.0 / 48000.0);
        double lowPassed = 0.0;
        for (size_t i = 0; i < in.size(); ++i)
        {
            lowPassed += (in[i] - lowPassed) * a;
            // The high band is whatever the low-pass leaves over, so equal gains add back up to
            // the input. The flat case below depends on this.
            const double expected =
                std::pow(10.0, c.lowDb / 20.0) * lowPassed + std::pow(10.0, c.highDb / 20.0) * (in[i] - lowPassed);
            ASSERT_NEAR(left[i], expected, 2e-4) << "low " << c.low << " high " << c.high << " sample " << i;
        }
    }

    FxRig flat;
    const auto in = sine(2000, 1000.0, 48000.0);
    const auto [left, right] = flat.run(13, 63.5f, 63.5f, in, in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(left[i], in[i], 1e-6f);
}

TEST(Equaliser, LowGainActsBelowTheSplitAndHighGainAbove)
{
    const auto low = sine(48000, 60.0, 48000.0), high = sine(48000, 8000.0, 48000.0);
    FxRig a, b;
    const auto [lowOut, unused1] = a.run(13, 127.0f, 63.5f, low, low);
    const auto [highOut, unused2] = b.run(13, 63.5f, 0.0f, high, high);
    // Skips the first half second so that the filter has settled; the vector must be longer than
    // 24000 samples. Dividing the peak by 0.5, the level taken for the input sine, gives the gain.
    const auto peak = [](const std::vector<float>& v) { return *std::max_element(v.begin() + 24000, v.end()); };
    EXPECT_NEAR(decibels(peak(lowOut) / 0.5f), 12.0f, 1.0f);
    EXPECT_NEAR(decibels(peak(highOut) / 0.5f), -12.0f, 1.5f);
}

TEST(Decimator, QuantisesAndHolds)
{
    FxRig fine;
    const std::vector<float> in{ 1.5f, -2.0f, 0.25f, 0.1234567f };
    const auto [left, right] = fine.run(12, 0.0f, 0.0f, in, in);
    // Input beyond full scale is clipped to -1 or 1 before it is quantised.
    EXPECT_EQ(left[0], 1.0f);
    EXPECT_EQ(left[1], -1.0f);
    // The finest setting has 32767 steps per polarity: 0.1234567 lands on step 4045.
    EXPECT_EQ(left[3], std::round(0.1234567f * 32767.0f) / 32767.0f);

    FxRig coarse;
    std::vector<float> ramp(200);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i / 200.0f;
    const auto [held, unused] = coarse.run(12, 127.0f, 127.0f, ramp, ramp);
    EXPECT_EQ(held[63], held[0]);
    EXPECT_NE(held[64], held[0]) << "a new value every 64 samples";
    EXPECT_EQ(held[127], held[64]);
    // ramp[64] is 0.32, and 0.32 x 7 = 2.24 rounds to 2, so the held value is 2/7.
    EXPECT_EQ(held[64], std::round(ramp[64] * 7.0f) / 7.0f) << "4 bits: 7 levels per polarity";
}

TEST(Compressor, BelowTheThresholdOnlyMakeUpGainApplies)
{
    FxRig quiet;
    const auto in = sine(4800, 200.0, 48000.0, 0.005f); // -46 dB, under the -42 dB threshold
    const auto [left, right] = quiet.run(10, 127.0f, 0.0f, in, in);
    // The comparison starts at sample 0, so the gain may not need time to settle at 2.6.
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_FLOAT_EQ(left[i], in[i] * 2.6f);

    FxRig loud;
    const auto hot = sine(48000, 200.0, 48000.0, 1.0f);
    const auto [squeezed, unused] = loud.run(10, 127.0f, 0.0f, hot, hot);
    const float peak = *std::max_element(squeezed.begin() + 24000, squeezed.end());
    // With make-up gain alone this sine would peak at 2.6. At 3.6:1 the 42 dB above the threshold
    // shrink to about 12, which puts the peak near 0.08, so the limit is a loose one.
    EXPECT_LT(peak, 0.5f) << "about 3.6:1 above a -42 dB threshold";
}

TEST(Distortion, DriveAndLevel)
{
    FxRig rig;
    const std::vector<float> in{ 0.1f, 0.5f, -0.9f };
    const auto [soft, unused] = rig.run(11, 0.0f, 127.0f, in, in);
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_FLOAT_EQ(soft[i], std::tanh(in[i]) * 1.5f);
    // The rig can be used again because each expected value depends on the current sample alone.
    // Drive now is 29 and level 0.05, so 0.5 is driven to tanh(14.5), practically 1, and leaves at
    // 0.05.
    const auto [hard, unused2] = rig.run(11, 127.0f, 0.0f, in, in);
    EXPECT_FLOAT_EQ(hard[1], std::tanh(29.0f * 0.5f) * 0.05f);
}

TEST(RingModulator, BalanceMovesFromDryToTheProduct)
{
    const auto in = sine(1000, 440.0, 48000.0);
    FxRig dry, wet;
    EXPECT_EQ(dry.run(7, 90.0f, 0.0f, in, in).first, in);
    const auto [left, right] = wet.run(7, 0.0f, 127.0f, in, in);
    double phase = 0.0;
    // Edit one at zero means a 0.5 Hz sine. Over 1000 samples the phase only reaches about 0.01
    // cycles, so the reference needs no wrapping.
    const double step = 0.5 / 48000.0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        ASSERT_NEAR(left[i], in[i] * (float) std::sin(6.283185307179586 * phase), 1e-6f);
        phase += step;
    }
}

TEST(TalkingModulator, SilenceStaysSilentAndLoudInputIsBounded)
{
    FxRig silent;
    const std::vector<float> zeros(2000, 0.0f);
    EXPECT_EQ(silent.run(8, 64.0f, 64.0f, zeros, zeros).first, zeros);

    for (const float edit : { 0.0f, 40.0f, 127.0f })
    {
        FxRig rig;
        std::vector<float> loud(20000);
        // A square wave that flips every 7 samples, at 50 times full scale.
        for (size_t i = 0; i < loud.size(); ++i)
            loud[i] = (i / 7) % 2 == 0 ? 50.0f : -50.0f;
        const auto [left, right] = rig.run(8, edit, edit, loud, loud);
        for (float v : left)
            ASSERT_LE(std::abs(v), 2.0f);
    }
}

TEST(StateVariableFilters, MatchAReferenceFilterAcrossTheirLimits)
{
    // Reference: the textbook state-variable filter, f = 2 sin(pi fc / rate) with fc
    // from 35 Hz to 0.45 x rate and f at most 1.85, damping q from 1.85 down to 0.13.
    // With little damping f stays inside the edge where the filter would blow up.
    struct Case
    {
        int type;
        float cutoff, resonance;
        double sampleRate;
        double f, q;
    };
    const double pi = 3.141592653589793;
    // The filter's stability edge is f = sqrt(q x q + 4) - q, and the limit sits half a percent
    // inside it. For q = 1.85 that gives about 0.87. For q = 0.13 it gives about 1.865, so there
    // the fixed cap of 1.85 decides.
    const double openAndUndamped = 0.995 * (std::sqrt(1.85 * 1.85 + 4.0) - 1.85);
    const Case cases[] = {
        { 14, 127, 127, 44100, 1.85, 0.13 }, // f is limited at every rate
        { 14, 127, 127, 32000, 1.85, 0.13 },
        { 14, 127, 0, 48000, openAndUndamped, 1.85 },
        { 15, 110, 0, 44100, openAndUndamped, 1.85 },
        { 15, 0, 127, 44100, 2.0 * std::sin(pi * 35.0 / 44100.0), 0.13 },
        { 14, 64, 64, 48000, 2.0 * std::sin(pi * 35.0 * std::pow(514.2857, 64.0 / 127.0) / 48000.0),
          1.85 - 1.72 * 64.0 / 127.0 },
        { 15, 100, 30, 32000, 2.0 * std::sin(pi * 35.0 * std::pow(514.2857, 100.0 / 127.0) / 32000.0),
          1.85 - 1.72 * 30.0 / 127.0 },
    };
    for (const auto& c : cases)
    {
        FxRig rig(c.sampleRate);
        const auto in = noise(2000);
        const auto [left, right] = rig.run(c.type, c.cutoff, c.resonance, in, in);
        double low = 0.0, band = 0.0;
        for (size_t i = 0; i < in.size(); ++i)
        {
            // The order matters: high uses the low and band of the previous sample, band uses the
            // new high, and low uses the new band.
            const double high = in[i] - low - c.q * band;
            band += c.f * high;
            low += c.f * band;
            // The high-pass output is formed again from the updated low and band; it is not the
            // high value used in the update.
            const double expected = c.type == 15 ? in[i] - low - c.q * band : low;
            ASSERT_NEAR(left[i], expected, 1e-3)
                << "type " << c.type << " cutoff " << c.cutoff << " rate " << c.sampleRate << " sample " << i;
        }
    }

    // Open and undamped, loud input stays loud but finite.
    FxRig open;
    std::vector<float> loud = noise(48000);
    for (auto& x : loud)
        x *= 8.0f;
    for (float v : open.run(14, 127.0f, 0.0f, loud, loud).first)
        ASSERT_LT(std::abs(v), 100.0f);

    FxRig hp, lp;
    const std::vector<float> dc(48000, 0.5f);
    // After a second of constant input the band state has died away, so the high-pass gives zero
    // and the low-pass the input itself.
    EXPECT_NEAR(hp.run(15, 64.0f, 64.0f, dc, dc).first.back(), 0.0f, 1e-5f);
    EXPECT_NEAR(lp.run(14, 64.0f, 64.0f, dc, dc).first.back(), 0.5f, 1e-5f);
}

TEST(Phaser, DepthZeroIsDry)
{
    FxRig rig;
    const auto in = sine(3000, 700.0, 48000.0);
    EXPECT_EQ(rig.run(6, 100.0f, 0.0f, in, in).first, in);
    // The phase has to advance even while the sweep can't be heard.
    EXPECT_GT(rig.slot.phase, 0.0) << "the sweep runs on";
}

TEST(EveryEffectType, WritesItsInputIntoTheDelayLines)
{
    // So that a delay type switched in later starts from recent sound. Reverb and the
    // echo types write their own feedback mixes instead.
    for (int type : { 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 })
    {
        FxRig rig;
        const auto in = sine(100, 500.0, 48000.0);
        rig.run(type, 80.0f, 30.0f, in, in);
        // A fresh rig writes from index 0, and 100 samples are too few to wrap around the line.
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(rig.slot.delayL[i], in[i]) << "type " << type;
    }
}
