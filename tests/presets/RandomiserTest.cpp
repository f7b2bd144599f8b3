/*
 * Checks random sounds on real processors. Over 200 spread seeds each parameter must stay on a
 * whole number inside its range, and one seed must give one sound whatever was set before. The
 * seed that randomizeSound returns must therefore rebuild its sound when handed to
 * randomizeParameters on another processor.
 */
#include "presets/Randomiser.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <set>

using namespace quelo::test;

TEST(Randomiser, EveryParameterLandsOnALegalValue)
{
    ZYRVSTAudioProcessor processor;
    std::set<float> waves, cutoffs;
    for (int round = 0; round < 200; ++round)
    {
        // Multiplied as unsigned, where overflow wraps; in signed arithmetic it would be
        // undefined.
        quelo::randomizeParameters(processor.getParameters(),
                                   (juce::int64)((juce::uint64)(round + 1) * 0x9E3779B97F4A7C15ull));
        for (auto* p : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p);
            const auto& range = ranged->getNormalisableRange();
            // getValue is normalised to 0..1, so it is converted back before the whole-number and
            // range checks.
            const float value = ranged->convertFrom0to1(p->getValue());
            ASSERT_EQ(value, std::round(value)) << ranged->getParameterID();
            ASSERT_GE(value, range.start);
            ASSERT_LE(value, range.end);
        }
        waves.insert(raw(processor, "wave"));
        cutoffs.insert(raw(processor, "cutoff"));
    }
    EXPECT_GT(waves.size(), 60u) << "wave covers its 76 values";
    EXPECT_GT(cutoffs.size(), 100u);
    EXPECT_TRUE(cutoffs.count(0.0f) + cutoffs.count(127.0f) > 0) << "the ends are reachable";
}

TEST(Randomiser, AFixedSeedReproducesTheSound)
{
    ZYRVSTAudioProcessor a, b;
    setRaw(b, "cutoff", 3);
    quelo::randomizeParameters(a.getParameters(), 0x1234567890LL);
    quelo::randomizeParameters(b.getParameters(), 0x1234567890LL);
    EXPECT_EQ(rawValues(a), rawValues(b));

    // The draw sequence: per parameter one nextFloat, then nextInt of its number of values.
    juce::Random random(0x1234567890LL);
    // The float is thrown away but must be drawn, or nextInt would read another place in the
    // sequence. A parameter inserted before oscType or wave would shift the draws in the same way.
    random.nextFloat();
    const int oscType = random.nextInt(16);
    random.nextFloat();
    const int wave = random.nextInt(76);
    EXPECT_EQ(raw(a, "oscType"), (float) oscType);
    EXPECT_EQ(raw(a, "wave"), (float) wave);
}

TEST(Randomiser, EachCallUsesANewSeedAndReportsIt)
{
    ZYRVSTAudioProcessor processor, replay;
    const auto first = processor.randomizeSound();
    const auto sound = rawValues(processor);
    const auto second = processor.randomizeSound();
    EXPECT_NE(first, second);
    EXPECT_NE(rawValues(processor), sound);

    quelo::randomizeParameters(replay.getParameters(), second);
    EXPECT_EQ(rawValues(replay), rawValues(processor));
}
