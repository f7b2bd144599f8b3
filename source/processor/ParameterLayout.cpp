#include "processor/PanelParameter.h"
#include "processor/ParameterTable.h"
#include "processor/PluginProcessor.h"

juce::AudioProcessorValueTreeState::ParameterLayout ZYRVSTAudioProcessor::createParameterLayout()
{
    using quelo::parameters::Kind;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& spec : quelo::parameters::table)
    {
        const juce::ParameterID id{ spec.id, quelo::ids::parameterVersion };
        switch (spec.kind)
        {
        case Kind::panel:
            layout.add(std::make_unique<quelo::PanelParameter>(
                id, spec.name, juce::NormalisableRange<float>((float) spec.minimum, (float) spec.maximum, 1.0f),
                spec.defaultValue));
            break;
        case Kind::choice:
        {
            juce::StringArray texts;
            for (const auto* text : spec.choices)
                texts.add(text);
            layout.add(std::make_unique<juce::AudioParameterChoice>(id, spec.name, texts, (int) spec.defaultValue));
            break;
        }
        case Kind::integer:
            layout.add(std::make_unique<juce::AudioParameterInt>(id, spec.name, spec.minimum, spec.maximum,
                                                                 (int) spec.defaultValue));
            break;
        case Kind::toggle:
            layout.add(std::make_unique<juce::AudioParameterBool>(id, spec.name, spec.defaultValue != 0.0f));
            break;
        }
    }
    return layout;
}
