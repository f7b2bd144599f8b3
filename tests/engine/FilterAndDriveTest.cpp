/*
 * Checks two stages of the engine's sound path, the soft clipper and the filter. The clipper is
 * compared with its formula at chosen points. The filter runs side by side with a JUCE state
 * variable filter set to the cutoff and Q worked out in the test, so both the mapping of the
 * controls and the state carried from sample to sample must agree.
 */
#include "support/EngineHarness.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>

using quelo::test::EngineRig;

TEST(Drive, SoftClipKeepsFullScaleAndRaisesSmallSignals)
{
    EXPECT_FLOAT_EQ(zyr::Engine::softClip(1.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(zyr::Engine::softClip(-1.0f, 127.0f), -1.0f);
    EXPECT_NEAR(zyr::Engine::softClip(0.01f, 0.0f), 0.01f / std::tanh(1.0f), 1e-6f);
    // The curve is tanh(k x) / tanh(k), with k going from 1 at drive 0 to 13 at drive 127, so 0.5
    // x 13 = 6.5 here. The divisor is what keeps an input of 1 at exactly 1.
    EXPECT_FLOAT_EQ(zyr::Engine::softClip(0.5f, 127.0f), std::tanh(6.5f) / std::tanh(13.0f));
    EXPECT_FLOAT_EQ(zyr::Engine::softClip(0.5f, 500.0f), zyr::Engine::softClip(0.5f, 127.0f)) << "drive is limited";
}

TEST(Filter, MatchesAReferenceFilterForEveryTypeAndLimit)
{
    using Type = juce::dsp::StateVariableTPTFilterType;
    struct Case
    {
        int filterType;
        float cutoff, resonance, offset;
        double sampleRate;
        float expectedHz, expectedQ;
        Type type;
        bool addsInput;
    };
    // Cutoff runs exponentially from 35 Hz to 18 kHz; resonance from Q 0.5 to 24.
    const auto hz = [](float cutoff) { return 35.0f * std::pow(514.2857f, cutoff / 127.0f); };
    const auto q = [](float resonance) { return 0.5f * std::pow(48.0f, std::pow(resonance / 127.0f, 1.6f)); };
    // The offset is added to the cutoff control before limiting: 100 + 63 is held at 127 and 20 -
    // 63 at 0. The frequency is then also held to 0.45 of the rate, which is 9922.5 Hz at 22050.
    const Case cases[] = {
        { 0, 90, 0, 0, 48000, hz(90), 0.5f, Type::lowpass, false },
        { 1, 90, 60, 0, 48000, hz(90), q(60), Type::highpass, false },
        { 2, 90, 127, 0, 48000, hz(90), 24.0f, Type::bandpass, false },
        { 3, 90, 30, 0, 48000, hz(90), q(30), Type::bandpass, true },
        { 7, 90, 0, 0, 48000, hz(90), 0.5f, Type::bandpass, true },            // type limited to BPF+
        { 0, 0, 0, 0, 48000, 35.0f, 0.5f, Type::lowpass, false },              // the bottom
        { 0, 127, 0, 0, 48000, 18000.0f, 0.5f, Type::lowpass, false },         // the top
        { 0, 127, 0, 0, 22050, 0.45f * 22050.0f, 0.5f, Type::lowpass, false }, // at most 0.45 x rate
        { 0, 100, 0, 63, 48000, 18000.0f, 0.5f, Type::lowpass, false },        // offset pushes past the top
        { 0, 20, 0, -63, 48000, 35.0f, 0.5f, Type::lowpass, false },           // and below the bottom
    };
    for (const auto& c : cases)
    {
        zyr::Params p;
        p.filterType = c.filterType;
        p.cutoff = c.cutoff;
        p.resonance = c.resonance;
        EngineRig rig(c.sampleRate, p);

        juce::dsp::StateVariableTPTFilter<float> reference;
        reference.prepare({ c.sampleRate, 512, 1 });
        reference.setType(c.type);
        reference.setCutoffFrequency(juce::jmin(c.expectedHz, 0.45f * (float) c.sampleRate));
        reference.setResonance(c.expectedQ);

        for (int i = 0; i < 200; ++i)
        {
            // The pulse on each seventh sample adds content beyond the sine's single frequency, so
            // the comparison covers more of the response.
            const float x = std::sin(0.3f * (float) i) + ((i % 7) == 0 ? 0.5f : 0.0f);
            const float expected = reference.processSample(0, x) + (c.addsInput ? x : 0.0f);
            ASSERT_NEAR(rig.engine.processFilter(x, c.offset), expected, 2e-4f)
                << "type " << c.filterType << " cutoff " << c.cutoff << " sample " << i;
        }
    }
}
