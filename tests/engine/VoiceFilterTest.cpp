#include "engine/VoiceFilter.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>

// The voice's filter stands in for JUCE's state-variable TPT filter and must match it to the bit:
// every sound's output depends on it.
TEST(VoiceFilter, MatchesJucesTptFilterBitForBitWhileTheCutoffSweepsAndTheRateChanges)
{
    using Output = zyr::VoiceFilter::Output;
    using Type = juce::dsp::StateVariableTPTFilterType;
    struct Case
    {
        Output output;
        Type type;
        float resonance;
    };
    for (const auto& c : { Case{ Output::lowPass, Type::lowpass, 0.5f }, Case{ Output::highPass, Type::highpass, 3.0f },
                           Case{ Output::bandPass, Type::bandpass, 24.0f } })
    {
        zyr::VoiceFilter filter;
        juce::dsp::StateVariableTPTFilter<float> reference;
        reference.setType(c.type);
        int sample = 0;
        for (const double rate : { 48000.0, 44100.0, 192000.0 })
        {
            // A second prepare at another rate, with the cutoff and resonance kept, as a host does.
            filter.prepare(rate);
            reference.prepare({ rate, 512, 1 });
            filter.setResonance(c.resonance);
            reference.setResonance(c.resonance);
            for (int i = 0; i < 2000; ++i, ++sample)
            {
                if (i % 3 == 0)
                {
                    const float hz = 35.0f * std::pow(514.2857f, (float) (i % 500) / 500.0f);
                    filter.setCutoff(hz);
                    reference.setCutoffFrequency(hz);
                }
                const float x = std::sin(0.05f * (float) sample) + ((sample % 11) == 0 ? 0.7f : 0.0f);
                ASSERT_EQ(filter.process(x, c.output), reference.processSample(0, x))
                    << "resonance " << c.resonance << " rate " << rate << " sample " << i;
            }
        }
    }
}
