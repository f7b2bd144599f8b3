#include "presets/Randomiser.h"

#include "presets/SoundLoader.h"

namespace quelo
{
namespace
{
/** The number of legal values. JUCE reports float parameters as continuous to hosts even when
    their range has an interval, so the range is asked first. */
int legalValueCount(const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    if (range.interval > 0.0f)
        return (int) ((range.end - range.start) / range.interval) + 1;
    return parameter.getNumSteps();
}
} // namespace

void randomizeParameters(const juce::Array<juce::AudioProcessorParameter*>& parameters, juce::int64 seed)
{
    juce::Random random(seed);
    for (auto* entry : parameters)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(entry);
        if (parameter == nullptr)
            continue;

        const float f = random.nextFloat(); // drawn for every parameter, so the sequence stays aligned
        const int steps = legalValueCount(*parameter);
        float value = f;
        if (steps >= 2 && steps <= 9999)
            value = (float) random.nextInt(steps) / (float) (steps - 1);

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, value));
        parameter->endChangeGesture();
    }
}

juce::int64 SoundLoader::randomize(std::optional<juce::int64> seed)
{
    const auto used = seed.value_or(juce::Random::getSystemRandom().nextInt64());
    beforeChanging();
    randomizeParameters(tree.processor.getParameters(), used);
    return used;
}
} // namespace quelo
