/*
 * Checks the comb, formant, noise and audio-in oscillator models against formulas written out in
 * the tests. Osc is stepped with a pitch and the two controls e1 and e2, while the test keeps its
 * own phase or filter state in step. Noise is predicted by drawing from a separate zyr::Engine: a
 * fresh engine starts the same random sequence, so one extra or missing draw would shift the
 * comparisons after it.
 */
#include "engine/OscillatorMaps.h"
#include "engine/ZyrEngine.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>

using quelo::test::Osc;

TEST(CombModel, DelayLengthFollowsCombPitchAndStaysInsideTheLine)
{
    struct Case
    {
        float hz, e2;
        double sampleRate;
        int length;
    };
    // The length is the rate over the comb pitch, which is hz times the octave ratio of e2: 44100
    // / 440 gives 100 and 44100 / 7040 gives 6. The other rows hit limits: 192000 / 20 stops at
    // 4095, 44100 / 240000 is raised to 2, and 1 Hz counts as 35 Hz, so 44100 / 35 = 1260.
    for (const Case c : { Case{ 440, 0, 44100, 100 },
                          { 440, 127, 44100, 6 },
                          { 20, 0, 192000, 4095 },
                          { 15000, 127, 44100, 2 },
                          { 1, 0, 44100, 1260 } })
    {
        // A saw through the comb with no feedback: 0.65 x now + 0.55 x tanh(L samples ago).
        Osc osc(10, 0, c.sampleRate);
        std::vector<float> source;
        double phase = 0.0;
        for (int i = 0; i < 6000; ++i)
        {
            const float p = (float) phase;
            source.push_back(2.0f * p - 1.0f);
            phase += (double) (c.hz / (float) c.sampleRate);
            phase -= std::floor(phase);

            const float delayed = i >= c.length ? std::tanh(source[(size_t) (i - c.length)]) : 0.0f;
            ASSERT_NEAR(osc.next(c.hz, 0.0f, c.e2), 0.65f * source.back() + 0.55f * delayed, 1e-6f)
                << "hz " << c.hz << " e2 " << c.e2 << " rate " << c.sampleRate << " sample " << i;
        }
    }
}

TEST(CombModel, WaveChoosesNoiseOrAShape)
{
    // Waves 4 and 9 pick noise and leave the phase at zero; wave 5 wraps by four to shape 1, the
    // square.
    Osc noise(10, 4, 48000.0), square(10, 5, 48000.0), noiseAgain(10, 9, 48000.0);
    noise.next(300.0f, 0.0f, 0.0f);
    noiseAgain.next(300.0f, 0.0f, 0.0f);
    EXPECT_EQ(noise.engine.getOscPhase(0), 0.0);
    EXPECT_EQ(noiseAgain.engine.getOscPhase(0), 0.0);
    EXPECT_FLOAT_EQ(square.next(300.0f, 0.0f, 0.0f), 0.65f * 1.0f) << "square starts high";
    EXPECT_GT(square.engine.getOscPhase(0), 0.0);
}

TEST(CombModel, FeedbackFeedsTheLineAndStaysBounded)
{
    Osc dry(10, 3, 48000.0), fed(10, 3, 48000.0);
    float difference = 0.0f;
    for (int i = 0; i < 48000; ++i)
    {
        const float a = dry.next(110.0f, 0.0f, 40.0f), b = fed.next(110.0f, 127.0f, 40.0f);
        ASSERT_LE(std::abs(b), 0.65f + 0.55f);
        difference = std::max(difference, std::abs(a - b));
    }
    EXPECT_GT(difference, 0.1f);
}

TEST(FormantModel, ThreeSinesRestartingWithThePeriod)
{
    for (const auto& [e1, e2] : { std::pair{ 0.0f, 64.0f }, std::pair{ 127.0f, 0.0f }, std::pair{ 50.0f, 127.0f } })
    {
        Osc osc(11, 0, 48000.0);
        const float a = 1.25f + 4.75f * e1 / 127.0f;
        // Dividing by 24 rather than 12 halves the interval, so e2 at 0 and 127 gives ratios of
        // 0.5 and 2 instead of 0.25 and 4.
        const float r = std::exp2(zyr::oscmaps::intervalSemitones(zyr::oscmaps::intervalStep(e2)) / 24.0f);
        double phase = 0.0;
        for (int i = 0; i < 400; ++i)
        {
            const float theta = zyr::oscmaps::twoPi * (float) phase;
            const float expected =
                0.52f * std::sin(theta) + 0.3f * std::sin(a * r * theta) + 0.18f * std::sin((a + 2.2f) * r * theta);
            ASSERT_NEAR(osc.next(250.0f, e1, e2), expected, 1e-5f) << "e1 " << e1 << " e2 " << e2;
            phase += (double) (250.0f / 48000.0f);
            phase -= std::floor(phase);
        }
    }
}

TEST(NoiseModel, RateSetsHowLongEachValueIsHeld)
{
    struct Case
    {
        float e1;
        int hold;
    };
    // The counts fit an exponential sweep from 18 kHz down to 35 Hz: 44100 / 18000 = 2.45 gives 2,
    // 44100 / 793.7 = 55.6 gives 55, and 44100 / 35 gives 1260.
    for (const Case c : { Case{ 0, 2 }, { 127, 1260 }, { 63.5f, 55 } })
    {
        Osc osc(12, 0, 44100.0);
        zyr::Engine draws;
        float held = 0.0f;
        for (int i = 0; i < 4 * c.hold; ++i)
        {
            if (i % c.hold == 0)
                held = draws.nextNoise();
            ASSERT_NEAR(osc.next(440.0f, c.e1, 64.0f), 0.5f * held, 1e-6f) << "e1 " << c.e1 << " sample " << i;
        }
    }
}

TEST(NoiseModel, ColourMovesFromLowPassedToHighPassedNoise)
{
    Osc low(12, 0, 44100.0), middle(12, 0, 44100.0), high(12, 0, 44100.0);
    zyr::Engine draws;
    float smoothed = 0.0f, held = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        if (i % 2 == 0)
            held = draws.nextNoise();
        smoothed += (held - smoothed) * 0.08f;
        ASSERT_NEAR(low.next(440.0f, 0.0f, 0.0f), smoothed, 1e-6f);
        // The centre is an equal mix of the two ends: half of smoothed plus half of (held -
        // smoothed) leaves 0.5 x held.
        ASSERT_NEAR(middle.next(440.0f, 0.0f, 64.0f), 0.5f * held, 1e-6f);
        ASSERT_NEAR(high.next(440.0f, 0.0f, 127.0f), held - smoothed, 1e-6f);
    }
}

TEST(AudioInModel, IsSilentWhateverTheSettings)
{
    Osc osc(15, 4, 48000.0);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(osc.next(1000.0f, 127.0f, 127.0f), 0.0f);
    // An equal first draw shows that the silent model took nothing from the noise generator during
    // those 100 samples.
    zyr::Engine fresh;
    EXPECT_EQ(osc.engine.nextNoise(), fresh.nextNoise());
}
