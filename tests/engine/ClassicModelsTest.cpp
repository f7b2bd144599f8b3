/*
 * Plays the oscillator models one sample at a time and checks the output, the phases left in the
 * engine and the noise values drawn. Osc takes a model number and a wave number, and next takes
 * the pitch in hertz and the two edits. Phases start at zero, so after a single call a phase
 * equals one increment and reveals the frequency ratio of that oscillator. Longer tests keep their
 * own phase beside the engine: they form the expected value first, then advance and wrap.
 */
#include "engine/OscillatorMaps.h"
#include "engine/ZyrEngine.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using quelo::test::Osc;

namespace
{
constexpr double rate = 48000.0;

/** The phase increment of one sample, as the oscillators compute it. */
double increment(float ratio, float hz, double sampleRate = rate)
{
    // The product and quotient are rounded as floats before widening. Working in double would
    // change the last bits and break the exact phase comparisons.
    return (double) ((ratio * hz) / (float) sampleRate);
}

// Counts noise draws by taking the next value from the used engine and finding its position in the
// sequence of a fresh one. This relies on new engines producing the same sequence. It draws from
// the used engine itself, so call it after the samples are played. The result is -1 if no match
// turns up within maxDraws.
int drawsConsumed(zyr::Engine& used, int maxDraws = 64)
{
    zyr::Engine fresh;
    const float next = used.nextNoise();
    for (int n = 0; n < maxDraws; ++n)
        if (fresh.nextNoise() == next)
            return n;
    return -1;
}
} // namespace

TEST(OscillatorDispatch, ModelsFifteenAndAboveAreSilentAndDrawNothing)
{
    for (const int type : { 15, 16, 99 })
    {
        Osc osc(type, 4);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(osc.next(440.0f, 127.0f, 0.0f), 0.0f);
        EXPECT_EQ(drawsConsumed(osc.engine), 0);
        EXPECT_EQ(osc.engine.getOscPhase(0), 0.0);
    }
}

TEST(OscillatorDispatch, ANegativeModelPlaysModelZeroAndEditsAreClamped)
{
    Osc negative(-3, 0), zero(0, 0);
    // Out-of-range edits go to the nearest end: -20 acts as 0 and 500 as 127.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(negative.next(300.0f, -20.0f, 500.0f), zero.next(300.0f, 0.0f, 127.0f));
}

TEST(OscillatorDispatch, PhasesRunOnAcrossModelChanges)
{
    Osc osc(0, 0);
    for (int i = 0; i < 10; ++i)
        osc.next(480.0f, 0.0f, 64.0f);
    const double phase = osc.engine.getOscPhase(0);
    zyr::Params p;
    p.oscType = 9;
    osc.engine.setParams(p);
    osc.next(480.0f, 0.0f, 0.0f);
    // Ten samples at 480 Hz bring the phase to about 0.1. The new model must add its own 0.01 to
    // that; a reset on the change would leave 0.01 alone.
    EXPECT_DOUBLE_EQ(osc.engine.getOscPhase(0), phase + increment(1.0f, 480.0f));
}

TEST(WaveFormModel, EditTwoNearTheCentrePlaysOneOscillator)
{
    for (const float e2 : { 63.0f, 64.0f, 65.0f, 64.4f })
    {
        Osc osc(0, 0);
        double phase = 0.0;
        for (int i = 0; i < 500; ++i)
        {
            const float p = (float) phase;
            // The output belongs to the phase before this sample's step, so a saw starts at -1.
            ASSERT_FLOAT_EQ(osc.next(523.0f, 0.0f, e2), 2.0f * p - 1.0f);
            phase += increment(1.0f, 523.0f);
            phase -= std::floor(phase);
        }
        EXPECT_EQ(osc.engine.getOscPhase(1), 0.0) << "the second oscillator stands still at " << e2;
    }
}

TEST(WaveFormModel, SecondOscillatorFollowsTheIntervalMap)
{
    struct Case
    {
        float e2;
        float semitones;
    };
    // Edit 62 lies just outside the centre zone and already detunes by about half a semitone; the
    // two ends reach two octaves down and up.
    for (const Case c : { Case{ 62, -2.0f * 12.0f / 47.0f }, { 0, -24.0f }, { 127, 24.0f } })
    {
        Osc osc(0, 0);
        osc.next(100.0f, 0.0f, c.e2);
        // At edit 127 the second oscillator runs at 400 Hz, so one step is 400 / 48000.
        EXPECT_NEAR(osc.engine.getOscPhase(1), 100.0 * std::exp2(c.semitones / 12.0) / rate, 1e-9) << "e2 " << c.e2;
    }
}

TEST(WaveFormModel, PulseWidthFollowsEditOne)
{
    struct Case
    {
        float e1;
        int highSamples; // out of a 1000-sample period
    };
    // 48 Hz at 48 kHz makes the period exactly 1000 samples, so the count of positive samples
    // reads directly as the pulse width in thousandths. The tolerance of one covers rounding at
    // the pulse edge.
    for (const Case c : { Case{ 0, 500 }, { 126, 5 }, { 63.5f, 250 } })
    {
        Osc osc(0, 1);
        int high = 0;
        for (int i = 0; i < 1000; ++i)
            high += osc.next(48.0f, c.e1, 64.0f) > 0.0f ? 1 : 0;
        EXPECT_NEAR(high, c.highSamples, 1) << "e1 " << c.e1;
    }

    // At the very end of the range the output is exactly zero, not the constant low level of a
    // pulse with no width.
    Osc silent(0, 1);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(silent.next(48.0f, 127.0f, 64.0f), 0.0f);
}

TEST(WaveFormModel, TriangleAtFullAmountRunsThreeCyclesPerPeriod)
{
    Osc osc(0, 2);
    int peaks = 0;
    float before = osc.next(80.0f, 127.0f, 64.0f), current = osc.next(80.0f, 127.0f, 64.0f);
    for (int i = 0; i < 600; ++i) // one period of 80 Hz at 48 kHz
    {
        const float after = osc.next(80.0f, 127.0f, 64.0f);
        // A peak must rise strictly from the left but may be level on the right, so two equal
        // samples at the top count once. Two samples are played beforehand to give the first
        // comparison its neighbours.
        peaks += (current > before && current >= after) ? 1 : 0;
        before = current;
        current = after;
    }
    EXPECT_EQ(peaks, 3);
}

TEST(ChordModel, ChordAndVoicingChooseTheNotes)
{
    struct Case
    {
        float e1, e2;
        std::vector<int> notes;
    };
    // Edit one picks the chord and edit two the voicing, with 64 as root position. At 127 the
    // triad moves up a whole octave, while 0 5 7 10 raises only its lower three notes and keeps
    // the 10, which in ascending order is 10 12 17 19.
    for (const Case& c :
         { Case{ 0, 64, { 0, 4, 7 } }, Case{ 0, 127, { 12, 16, 19 } }, Case{ 0, 0, { -12, -8, -5 } },
           Case{ 127, 64, { 0, 5, 7, 10 } }, Case{ 8.5f, 64, { 0, 4, 7, 9 } }, Case{ 127, 127, { 10, 12, 17, 19 } } })
    {
        Osc osc(2, 0);
        const float hz = 50.0f;
        const float value = osc.next(hz, c.e1, c.e2);
        // The mean stays at -1 only if the sum is divided by the number of notes in use, three or
        // four.
        EXPECT_FLOAT_EQ(value, -1.0f) << "saws at phase 0, averaged";
        for (size_t j = 0; j < 4; ++j)
        {
            // Phases are assigned in ascending note order, and a three-note chord leaves the
            // fourth at zero.
            const double expected = j < c.notes.size() ? increment(std::exp2((float) c.notes[j] / 12.0f), hz) : 0.0;
            EXPECT_DOUBLE_EQ(osc.engine.getOscPhase((int) j), expected)
                << "e1 " << c.e1 << " e2 " << c.e2 << " note " << j;
        }
    }
}

TEST(UnisonModel, DetunedVoicesSpreadEvenlyWithAFixedOffset)
{
    struct Case
    {
        int wave;
        float e1;
        std::vector<float> cents; // voices 1..N-1
    };
    // Wave 0 has three voices and wave 3 has six. At full spread, 36 cents, voice 2 of the six
    // sits at -18 + 0.35 = -17.65.
    for (const Case& c : { Case{ 0, 0, { -0.35f, 0.35f } }, Case{ 0, 127, { -36.35f, 36.35f } },
                           Case{ 3, 127, { -36.35f, -17.65f, -0.35f, 18.35f, 35.65f } } })
    {
        Osc osc(3, c.wave);
        osc.next(100.0f, c.e1, 127.0f);
        // Edit two moves voice 0 alone; the detuned voices stay around the played pitch.
        EXPECT_DOUBLE_EQ(osc.engine.getOscPhase(0), increment(zyr::oscmaps::intervalRatio(127.0f), 100.0f));
        for (size_t j = 0; j < c.cents.size(); ++j)
            EXPECT_NEAR(osc.engine.getOscPhase((int) j + 1), 100.0 * std::exp2(c.cents[j] / 1200.0) / rate, 1e-9)
                << "wave " << c.wave << " voice " << j + 1;
        // Six voices may use up the phases, so the index is checked before asking for the next
        // one.
        if (c.cents.size() + 1 < (size_t) zyr::Engine::numPhases)
        {
            EXPECT_EQ(osc.engine.getOscPhase((int) c.cents.size() + 1), 0.0) << "unused voices stand still";
        }
    }
}

TEST(UnisonModel, EveryWaveSumsItsVoicesAsTheyAreDefinedWhileControlsMoveAndTheRateChanges)
{
    // Steady stretches, then a new spread, a new interval and a sliding pitch, then another rate.
    struct Stretch
    {
        int samples;
        float hz, e1, e2;
        bool slide;
    };
    const Stretch stretches[] = { { 40, 220.0f, 64.0f, 127.0f, false },
                                  { 40, 220.0f, 100.0f, 127.0f, false },
                                  { 40, 220.0f, 100.0f, 30.0f, false },
                                  { 40, 220.0f, 100.0f, 30.0f, true },
                                  { 40, 333.0f, 0.0f, 64.0f, false } };
    for (int wave = 0; wave < 16; ++wave)
    {
        // The wave number packs two choices: the remainder by 4 gives three to six voices, the
        // quotient the shape. Wave 13 is four voices of shape 3.
        const int voices = wave % 4 + 3;
        const int shape = (wave / 4) % 4;
        Osc osc(3, wave);
        double sampleRate = rate;
        std::array<double, 6> phases{};
        for (int pass = 0; pass < 2; ++pass)
        {
            if (pass == 1)
            {
                sampleRate = 96000.0;
                osc.engine.prepare(sampleRate, 64);
                // The phases are read back after prepare, so the test holds whether or not prepare
                // resets them.
                for (size_t j = 0; j < phases.size(); ++j)
                    phases[j] = osc.engine.getOscPhase((int) j);
            }
            for (const auto& stretch : stretches)
                for (int i = 0; i < stretch.samples; ++i)
                {
                    // The slide moves the pitch on each sample, so increments kept from an earlier
                    // sample would show up as a mismatch.
                    const float hz = stretch.slide ? stretch.hz + 0.37f * (float) i : stretch.hz;
                    const float spread = 36.0f * (stretch.e1 / 127.0f);
                    float expected = 0.0f;
                    for (int j = 0; j < voices; ++j)
                    {
                        float ratio = zyr::oscmaps::intervalRatio(stretch.e2);
                        if (j > 0)
                        {
                            const float offset = j % 2 == 1 ? -0.35f : 0.35f;
                            // Spaces voices 1 to N-1 evenly from -spread to +spread. The divisor
                            // is at least 1 because there are never fewer than three voices.
                            const float cents =
                                (2.0f * (float) (j - 1) / (float) (voices - 2) - 1.0f) * spread + offset;
                            ratio = std::exp2(cents / 1200.0f);
                        }
                        const float value = zyr::oscmaps::basicShape(shape, (float) phases[(size_t) j]);
                        expected = j == 0 ? value : expected + value;
                        phases[(size_t) j] += increment(ratio, hz, sampleRate);
                        phases[(size_t) j] -= std::floor(phases[(size_t) j]);
                    }
                    // The comparison is exact, so the order of the additions and the single
                    // division at the end are part of what is checked.
                    expected /= (float) voices;
                    ASSERT_EQ(osc.next(hz, stretch.e1, stretch.e2), expected)
                        << "wave " << wave << " pass " << pass << " hz " << hz << " e1 " << stretch.e1;
                }
        }
    }
}

TEST(SyncModel, TheSlaveRestartsWhereTheMasterWraps)
{
    Osc osc(5, 0);
    const float hz = 470.0f;
    double master = 0.0;
    int wraps = 0;
    for (int i = 0; i < 2000; ++i)
    {
        // Repeats the engine's float increment so that both masters wrap on the same sample.
        const double advanced = master + (double) (hz / (float) rate);
        const bool wrapped = advanced >= 1.0;
        master = advanced - std::floor(advanced);
        const float value = osc.next(hz, 0.0f, 20.0f);
        if (wrapped)
        {
            ++wraps;
            // The restart has to be heard in the same sample in which the master wraps, not one
            // later.
            ASSERT_EQ(value, -1.0f) << "saw restarts at phase 0 on sample " << i;
        }
    }
    // About 19 wraps are expected; without this check the test would pass even if none occurred.
    EXPECT_GT(wraps, 15);
}

TEST(CrossModModel, ModulatorSwingsTheCarrierRate)
{
    Osc osc(6, 1);            // saw carrier, square modulator
    const float hz = 6000.0f; // the modulator at 4 x hz turns half a cycle per sample
    osc.next(hz, 127.0f, 127.0f);
    // The square starts high, so the first step is 1.95 x 0.125 = 0.24375.
    EXPECT_DOUBLE_EQ(osc.engine.getOscPhase(0), increment(1.95f, hz));
    const double before = osc.engine.getOscPhase(0);
    osc.next(hz, 127.0f, 127.0f);
    // Half a modulator cycle later the square is low and the carrier moves by only 0.05 x 0.125 =
    // 0.00625. The tolerance allows for the rounding of the subtraction.
    EXPECT_NEAR(osc.engine.getOscPhase(0) - before, increment(1.0f - 0.95f, hz), 1e-8);
}

TEST(HarmonicModels, EditTwoSetsRatiosFromAQuarterTo32)
{
    for (const int type : { 7, 9 })
    {
        Osc low(type, 0), high(type, 0);
        low.next(100.0f, 0.0f, 0.0f);
        high.next(100.0f, 0.0f, 127.0f);
        // The oscillator that follows edit two uses phase 1 in model 7 but phase 2 in model 9.
        const int index = type == 7 ? 1 : 2;
        EXPECT_DOUBLE_EQ(low.engine.getOscPhase(index), increment(0.25f, 100.0f)) << "model " << type;
        EXPECT_DOUBLE_EQ(high.engine.getOscPhase(index), increment(32.0f, 100.0f)) << "model " << type;
    }
}

TEST(WaveShapingModel, TypesOneAndTwoAtZeroDrive)
{
    for (const int wave : { 0, 1 })
    {
        Osc osc(8, wave);
        double phase = 0.0;
        for (int i = 0; i < 300; ++i)
        {
            const float x = 2.0f * (float) phase - 1.0f;
            // Dividing by tanh(1) brings the first curve back to full scale at x = 1. The sine
            // curve is not scaled and peaks at about 0.84.
            const float expected = wave == 0 ? std::tanh(x) / std::tanh(1.0f) : std::sin(x);
            ASSERT_NEAR(osc.next(333.0f, 0.0f, 64.0f), expected, 1e-6f) << "type " << wave + 1 << " sample " << i;
            phase += increment(1.0f, 333.0f);
            phase -= std::floor(phase);
        }
    }
}

TEST(NoiseChoices, OnlyTheNoiseVariantsDrawOncePerSample)
{
    struct Case
    {
        int type, wave, draws;
    };
    // Ten samples are played, so 10 means one draw per sample. The other rows show that wave 4
    // means noise in model 1 only, and that wave 3 of that model draws nothing.
    for (const Case c : { Case{ 1, 4, 10 },
                          { 4, 9, 10 },
                          { 6, 14, 10 },
                          { 1, 3, 0 },
                          { 0, 4, 0 },
                          { 2, 4, 0 },
                          { 3, 4, 0 },
                          { 5, 4, 0 },
                          { 7, 4, 0 },
                          { 8, 4, 0 },
                          { 9, 4, 0 } })
    {
        Osc osc(c.type, c.wave);
        for (int i = 0; i < 10; ++i)
            osc.next(200.0f, 64.0f, 64.0f);
        EXPECT_EQ(drawsConsumed(osc.engine), c.draws) << "model " << c.type << " wave " << c.wave;
    }
}

TEST(DualAndRingModels, NoiseLeavesTheSecondPhaseStill)
{
    for (const int type : { 1, 4 })
    {
        Osc osc(type, 4);
        osc.next(200.0f, 64.0f, 100.0f);
        // Edit two asks for an interval here, yet noise has no pitch and the phase must not move.
        EXPECT_EQ(osc.engine.getOscPhase(1), 0.0);
    }
}

TEST(DualAndRingModels, EditOneCrossfadesToTheSecondOscillatorOrTheRingProduct)
{
    // With edit two at 64 both oscillators run in unison, so the two ends of the crossfade must
    // sound alike.
    Osc dualFirst(1, 0), dualSecond(1, 0), ringFull(4, 3);
    // Saw and saw in unison: both oscillators agree, whichever is heard.
    for (int i = 0; i < 50; ++i)
        ASSERT_FLOAT_EQ(dualFirst.next(300.0f, 0.0f, 64.0f), dualSecond.next(300.0f, 127.0f, 64.0f));

    double phase = 0.0;
    for (int i = 0; i < 50; ++i) // saw times sine at full depth
    {
        const float p = (float) phase;
        // At full depth only the product is left; any dry saw still mixed in would break the
        // match.
        const float expected = (2.0f * p - 1.0f) * std::sin(zyr::oscmaps::twoPi * p);
        ASSERT_NEAR(ringFull.next(300.0f, 127.0f, 64.0f), expected, 1e-6f);
        phase += increment(1.0f, 300.0f);
        phase -= std::floor(phase);
    }
}
