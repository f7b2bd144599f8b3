/*
 * Builds the JUCE parameters from the parameter table, one for each row and in the table's order,
 * when the processor's constructor sets up its value tree state. The row's kind picks the JUCE
 * class, so a new kind needs a case here or its rows would add no parameter.
 */
#include "processor/PanelParameter.h"
#include "processor/ParameterTable.h"
#include "processor/PluginProcessor.h"

juce::AudioProcessorValueTreeState::ParameterLayout ZYRVSTAudioProcessor::createParameterLayout()
{
    using quelo::parameters::Kind;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& row : quelo::parameters::table)
    {
        const juce::ParameterID id{ row.id, quelo::ids::parameterVersion };
        switch (row.kind)
        {
        case Kind::panel:
            // The interval of 1 keeps values on whole steps, and modulated() snaps to the same
            // range after adding the offset.
            layout.add(std::make_unique<quelo::PanelParameter>(
                id, row.name, juce::NormalisableRange<float>((float) row.minimum, (float) row.maximum, 1.0f),
                row.defaultValue));
            break;
        case Kind::choice:
        {
            juce::StringArray texts;
            for (const auto* text : row.choices)
                texts.add(text);
            // For a choice the default is an index into the texts, not a text.
            layout.add(std::make_unique<juce::AudioParameterChoice>(id, row.name, texts, (int) row.defaultValue));
            break;
        }
        case Kind::integer:
            layout.add(std::make_unique<juce::AudioParameterInt>(id, row.name, row.minimum, row.maximum,
                                                                 (int) row.defaultValue));
            break;
        case Kind::toggle:
            layout.add(std::make_unique<juce::AudioParameterBool>(id, row.name, row.defaultValue != 0.0f));
            break;
        }
    }
    return layout;
}
