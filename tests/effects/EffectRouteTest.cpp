/*
 * Checks which effect slots a selection and a chain setting switch on, as a bit mask with 1, 2 and
 * 4 for the three slots, and how long the delay lines are.
 */
#include "effects/FxSlotState.h"

#include <gtest/gtest.h>

TEST(EffectRoute, SelectAndChainDecideWhichSlotsRun)
{
    // Rows: None, FX1, FX2, FX3, FX1+FX2, FX2+FX3, FX1+FX2+FX3.
    // Columns: Direct routing, Unchained, FX1 > FX2, FX2 > FX3, FX1 > FX2 > FX3.
    constexpr int expected[7][5] = {
        { 0, 0, 0, 0, 0 }, { 1, 1, 3, 1, 7 }, { 2, 2, 2, 6, 6 }, { 4, 4, 4, 4, 4 },
        { 3, 3, 3, 3, 3 }, { 6, 6, 6, 6, 6 }, { 7, 7, 7, 7, 7 },
    };
    for (int select = 0; select < 7; ++select)
        for (int chain = 0; chain < 5; ++chain)
            EXPECT_EQ(quelo::effectRoute(select, chain), expected[select][chain])
                << "select " << select << " chain " << chain;
}

TEST(EffectRoute, SelectionsAboveTheListActAsAllThree)
{
    EXPECT_EQ(quelo::effectRoute(9, 0), 7);
    // Selection -2 counts as None, so even the full chain starts nothing.
    EXPECT_EQ(quelo::effectRoute(-2, 4), 0);
}

TEST(DelayLines, HoldEightSecondsButAtLeast4096Samples)
{
    EXPECT_EQ(quelo::delayLineLength(44100.0), 352800);
    EXPECT_EQ(quelo::delayLineLength(48000.0), 384000);
    EXPECT_EQ(quelo::delayLineLength(400.0), 4096);
    // 44100.1 x 8 is 352800.8, so cutting off the fraction would lose a sample.
    EXPECT_EQ(quelo::delayLineLength(44100.1), 352801);
}
