#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

void ZYRVSTAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    if (pcmBankPath.isNotEmpty())
        state.setProperty(quelo::ids::pcmBankPathProperty, pcmBankPath, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

void ZYRVSTAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName(apvts.state.getType()))
        return;

    auto state = juce::ValueTree::fromXml(*xml);
    pcmBankPath = state.getProperty(quelo::ids::pcmBankPathProperty).toString();

    // States saved before "FX Chain" existed restore with direct routing.
    if (!state.getChildWithProperty("id", quelo::ids::fxChain).isValid())
    {
        juce::ValueTree chain("PARAM");
        chain.setProperty("id", quelo::ids::fxChain, nullptr);
        chain.setProperty("value", 0.0, nullptr);
        state.appendChild(chain, nullptr);
    }

    apvts.replaceState(state);
    // The bank named by the state is loaded with the sample playback; until then the path is only kept.
}
