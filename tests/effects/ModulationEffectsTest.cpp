#include "effects/ModulationEffects.h"
#include "effects/DynamicsEffects.h"
#include "support/FxHarness.h"

#include <gtest/gtest.h>

using namespace quelo::test;

namespace
{
quelo::fx::Controls controls(float edit1, float edit2, const quelo::FxSlotState& slot)
{
    return { edit1, edit2, 120.0, slot };
}

float decibels(float gain)
{
    return 20.0f * std::log10(gain);
}
} // namespace

TEST(Equaliser, GainsSpanTwelveDecibelsAroundTheCentre)
{
    FxRig rig;
    struct Case
    {
        float edit;
        float db;
    };
    for (const Case c : { Case{ 0, -12.0f }, { 63, -0.094f }, { 64, 0.094f }, { 127, 12.0f } })
    {
        const quelo::fx::Equaliser eq(controls(c.edit, c.edit, rig.slot));
        EXPECT_NEAR(decibels(eq.lowGain), c.db, 0.002f) << c.edit;
        EXPECT_NEAR(decibels(eq.highGain), c.db, 0.002f) << c.edit;
    }
    const auto in = sine(2000, 1000.0, 48000.0);
    const auto [left, right] = rig.run(13, 63.5f, 63.5f, in, in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(left[i], in[i], 1e-6f);
}

TEST(Equaliser, LowGainActsBelowTheSplitAndHighGainAbove)
{
    const auto low = sine(48000, 60.0, 48000.0), high = sine(48000, 8000.0, 48000.0);
    FxRig a, b;
    const auto [lowOut, unused1] = a.run(13, 127.0f, 63.5f, low, low);
    const auto [highOut, unused2] = b.run(13, 63.5f, 0.0f, high, high);
    const auto peak = [](const std::vector<float>& v) { return *std::max_element(v.begin() + 24000, v.end()); };
    EXPECT_NEAR(decibels(peak(lowOut) / 0.5f), 12.0f, 1.0f);
    EXPECT_NEAR(decibels(peak(highOut) / 0.5f), -12.0f, 1.5f);
}

TEST(Decimator, QuantisesAndHolds)
{
    FxRig fine;
    const std::vector<float> in{ 1.5f, -2.0f, 0.25f, 0.1234567f };
    const auto [left, right] = fine.run(12, 0.0f, 0.0f, in, in);
    EXPECT_EQ(left[0], 1.0f);
    EXPECT_EQ(left[1], -1.0f);
    EXPECT_EQ(left[3], std::round(0.1234567f * 32767.0f) / 32767.0f);

    FxRig coarse;
    std::vector<float> ramp(200);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i / 200.0f;
    const auto [held, unused] = coarse.run(12, 127.0f, 127.0f, ramp, ramp);
    EXPECT_EQ(held[63], held[0]);
    EXPECT_NE(held[64], held[0]) << "a new value every 64 samples";
    EXPECT_EQ(held[127], held[64]);
    EXPECT_EQ(held[64], std::round(ramp[64] * 7.0f) / 7.0f) << "4 bits: 7 levels per polarity";
}

TEST(Compressor, BelowTheThresholdOnlyMakeUpGainApplies)
{
    FxRig quiet;
    const auto in = sine(4800, 200.0, 48000.0, 0.005f); // -46 dB, under the -42 dB threshold
    const auto [left, right] = quiet.run(10, 127.0f, 0.0f, in, in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_FLOAT_EQ(left[i], in[i] * 2.6f);

    FxRig loud;
    const auto hot = sine(48000, 200.0, 48000.0, 1.0f);
    const auto [squeezed, unused] = loud.run(10, 127.0f, 0.0f, hot, hot);
    const float peak = *std::max_element(squeezed.begin() + 24000, squeezed.end());
    EXPECT_LT(peak, 0.5f) << "about 3.6:1 above a -42 dB threshold";
}

TEST(Distortion, DriveAndLevel)
{
    FxRig rig;
    const std::vector<float> in{ 0.1f, 0.5f, -0.9f };
    const auto [soft, unused] = rig.run(11, 0.0f, 127.0f, in, in);
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_FLOAT_EQ(soft[i], std::tanh(in[i]) * 1.5f);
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
        for (size_t i = 0; i < loud.size(); ++i)
            loud[i] = (i / 7) % 2 == 0 ? 50.0f : -50.0f;
        const auto [left, right] = rig.run(8, edit, edit, loud, loud);
        for (float v : left)
            ASSERT_LE(std::abs(v), 2.0f);
    }
}

TEST(StateVariableFilters, CoefficientLimitsAndDcBehaviour)
{
    FxRig at44(44100.0), at32(32000.0);
    EXPECT_FLOAT_EQ(quelo::fx::StateVariableFilter(controls(127, 0, at44.slot), false).f, 1.85f);
    EXPECT_FLOAT_EQ(quelo::fx::StateVariableFilter(controls(127, 0, at32.slot), false).f, 1.85f);
    EXPECT_FLOAT_EQ(quelo::fx::svfCoefficient(10.0f, controls(0, 0, at44.slot)),
                    2.0f * std::sin(3.14159265f * 30.0f / 44100.0f))
        << "30 Hz floor";
    EXPECT_FLOAT_EQ(quelo::fx::svfCoefficient(5000.0f, controls(0, 0, at32.slot)),
                    2.0f * std::sin(3.14159265f * 5000.0f / 32000.0f));
    EXPECT_FLOAT_EQ(quelo::fx::StateVariableFilter(controls(0, 127, at44.slot), true).q, 0.13f);

    FxRig hp, lp;
    const std::vector<float> dc(48000, 0.5f);
    EXPECT_NEAR(hp.run(15, 64.0f, 64.0f, dc, dc).first.back(), 0.0f, 1e-5f);
    EXPECT_NEAR(lp.run(14, 64.0f, 64.0f, dc, dc).first.back(), 0.5f, 1e-5f);
}

TEST(Phaser, DepthZeroIsDry)
{
    FxRig rig;
    const auto in = sine(3000, 700.0, 48000.0);
    EXPECT_EQ(rig.run(6, 100.0f, 0.0f, in, in).first, in);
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
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(rig.slot.delayL[i], in[i]) << "type " << type;
    }
}
