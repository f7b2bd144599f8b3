/*
 * Checks the functions that turn a control value into a pitch interval, an octave ratio or a
 * harmonic, and those that give a basic waveform or wrap a phase. The map tests feed in the ends
 * of the range, values below it and halves, and compare the results with fixed numbers. The floor
 * test instead takes std::floor as its reference and demands identical bits.
 */
#include "engine/OscillatorMaps.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace zyr::oscmaps;

TEST(IntervalMap, StepsCoverAnOctaveThenASecondOctaveEachSide)
{
    struct Case
    {
        float e2;
        int step;
        float semitones;
    };
    // Steps count from 64. The first 47 each way cover 12 semitones at 12 / 47 = 0.2553 each, and
    // the last 16 cover the second octave. The step is limited to -63, so 0 and 1 agree. Halves
    // round to even: 63.5 becomes 64 and 62.5 becomes 62.
    for (const Case c : { Case{ 64, 0, 0.0f },
                          { 63, -1, -0.25531915f },
                          { 62, -2, -0.5106383f },
                          { 65, 1, 0.25531915f },
                          { 111, 47, 12.0f },
                          { 17, -47, -12.0f },
                          { 0, -63, -24.0f },
                          { 1, -63, -24.0f },
                          { 127, 63, 24.0f },
                          { 63.5f, 0, 0.0f },
                          { 62.5f, -2, -0.5106383f } })
    {
        EXPECT_EQ(intervalStep(c.e2), c.step) << "e2 " << c.e2;
        EXPECT_NEAR(intervalSemitones(c.step), c.semitones, 1e-5f) << "e2 " << c.e2;
    }
    EXPECT_FLOAT_EQ(intervalRatio(0.0f), 0.25f);
    EXPECT_FLOAT_EQ(intervalRatio(127.0f), 4.0f);
}

TEST(OctaveMap, RunsFromUnisonToFourOctaves)
{
    struct Case
    {
        float e2;
        float ratio;
    };
    // Whole octaves fall at 31, 63, 95 and 127, so 47 lies halfway through the second and gives
    // 1.5. A value below 0 counts as 0.
    for (const Case c : { Case{ 0, 1.0f }, { 31, 2.0f }, { 63, 4.0f }, { 95, 8.0f }, { 127, 16.0f }, { -5, 1.0f } })
        EXPECT_FLOAT_EQ(octaveRatio(c.e2), c.ratio) << "e2 " << c.e2;
    EXPECT_FLOAT_EQ(octaves(47.0f), 1.5f);
}

TEST(HarmonicMap, QuarterStepsFromAQuarterTo32)
{
    // The control is rounded and kept from going below 0, then gives (e2 + 1) / 4, so 3 yields 1.
    EXPECT_FLOAT_EQ(harmonic(0.0f), 0.25f);
    EXPECT_FLOAT_EQ(harmonic(3.0f), 1.0f);
    EXPECT_FLOAT_EQ(harmonic(127.0f), 32.0f);
    EXPECT_FLOAT_EQ(harmonic(2.5f), 0.75f) << "halves round to even";
    EXPECT_FLOAT_EQ(harmonic(-3.0f), 0.25f);
}

TEST(BasicShapes, SawSquareTriangleSine)
{
    EXPECT_FLOAT_EQ(basicShape(0, 0.25f), -0.5f);
    EXPECT_FLOAT_EQ(basicShape(1, 0.49f), 1.0f);
    EXPECT_FLOAT_EQ(basicShape(1, 0.5f), -1.0f);
    EXPECT_FLOAT_EQ(basicShape(2, 0.0f), -1.0f);
    EXPECT_FLOAT_EQ(basicShape(2, 0.5f), 1.0f);
    EXPECT_NEAR(basicShape(3, 0.25f), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(basicShape(4, 0.25f), basicShape(0, 0.25f)) << "shape index wraps by four";
}

TEST(PhaseFloor, EqualsStdFloorToTheBitForEveryKindOfValue)
{
    // From 2^52 upwards a double has no fraction bits, so its floor is itself, and 2^63 no longer
    // fits a signed 64-bit integer.
    const double values[] = { 0.0,
                              -0.0,
                              std::numeric_limits<double>::denorm_min(),
                              1e-300,
                              0.25,
                              0.9999999999999999,
                              1.0,
                              1.5,
                              12345.678,
                              0x1p52 - 0.5,
                              0x1p52,
                              0x1p52 + 1.0,
                              0x1p63,
                              1e300,
                              -0.25,
                              -1.0,
                              -1.5,
                              -1e300,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN() };
    for (const double x : values)
    {
        const double fast = floorOf(x), reference = std::floor(x);
        // Bits are compared because == takes -0.0 for 0.0 and never matches a NaN.
        EXPECT_EQ(std::bit_cast<uint64_t>(fast), std::bit_cast<uint64_t>(reference)) << "x " << x;
        EXPECT_EQ(std::bit_cast<uint32_t>(phaseValue(x)), std::bit_cast<uint32_t>((float) (x - reference)))
            << "x " << x;
    }
}
