#pragma once

#include <cmath>

namespace zyr
{
/** The voice's state-variable filter in its topology-preserving form, for one channel.

    The arithmetic is JUCE's StateVariableTPTFilter's, operation for operation, so the sound is
    the same to the last bit; written here so that the sample step inlines into the render loop
    and a new cutoff recomputes only what depends on it. */
class VoiceFilter
{
public:
    enum class Output
    {
        lowPass,
        highPass,
        bandPass
    };

    VoiceFilter() noexcept
    {
        setCutoff(cutoff);
        setResonance(resonance);
    }

    void prepare(double newSampleRate)
    {
        sampleRate = newSampleRate;
        reset();
        setCutoff(cutoff);
        setResonance(resonance);
    }

    void reset() noexcept { s1 = s2 = 0.0f; }

    void setCutoff(float hz) noexcept
    {
        cutoff = hz;
        g = static_cast<float>(std::tan(pi * cutoff / sampleRate));
        updateGain();
    }

    void setResonance(float q) noexcept
    {
        resonance = q;
        r2 = static_cast<float>(1.0 / resonance);
        updateGain();
    }

    /** What a new cutoff changes, as the last setCutoff or setResonance left it. */
    struct Coefficients
    {
        float g, h;
    };
    Coefficients coefficients() const noexcept { return { g, h }; }

    float process(float input, Output output) noexcept { return process(input, { g, h }, output); }

    /** One sample with coefficients taken earlier, so that a run of samples can have its
        coefficients worked out ahead of their audio. */
    float process(float input, Coefficients c, Output output) noexcept
    {
        const float yHP = c.h * (input - s1 * (c.g + r2) - s2);
        const float yBP = yHP * c.g + s1;
        s1 = yHP * c.g + yBP;
        const float yLP = yBP * c.g + s2;
        s2 = yBP * c.g + yLP;
        return output == Output::lowPass ? yLP : output == Output::highPass ? yHP : yBP;
    }

    /** One sample for FILTER TYPE type (0 low-pass, 1 high-pass, 2 band-pass, 3 the band-pass
        added to its input). */
    float processType(int type, float input, Coefficients c) noexcept
    {
        const float output = process(input, c,
                                     type == 0   ? Output::lowPass
                                     : type == 1 ? Output::highPass
                                                 : Output::bandPass);
        return type == 3 ? output + input : output;
    }

private:
    void updateGain() noexcept { h = static_cast<float>(1.0 / (1.0 + r2 * g + g * g)); }

    static constexpr double pi = 3.141592653589793238;
    double sampleRate = 44100.0;
    float cutoff = 1000.0f;
    float resonance = 0.70710678f;
    float g = 0.0f, r2 = 0.0f, h = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
};
} // namespace zyr
