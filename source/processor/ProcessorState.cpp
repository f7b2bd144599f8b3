#include "engine/PcmBankReport.h"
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

    // A bank that has gone missing keeps its path, so the next save still names it.
    if (pcmBankPath.isNotEmpty() && juce::File(pcmBankPath).exists())
    {
        engine.loadPcmBank(juce::File(pcmBankPath));
        retiredBankReleaser.releaseOrWait();
    }
}

juce::String ZYRVSTAudioProcessor::loadPcmBank(const juce::File& file)
{
    const auto report = engine.loadPcmBank(file);
    retiredBankReleaser.releaseOrWait();
    if (zyr::pcmreport::isSuccess(report))
        pcmBankPath = (file.isDirectory() ? file.getChildFile("pcm_bank.json") : file).getFullPathName();
    return report;
}

juce::String ZYRVSTAudioProcessor::getLoadedPcmBankName() const
{
    return engine.getLoadedPcmBankName();
}

void ZYRVSTAudioProcessor::RetiredBankReleaser::releaseOrWait()
{
    // The render thread lets go of the old bank at its next block, a few milliseconds away.
    if (engine.releaseRetiredPcmBanks())
        startTimer(10);
}

void ZYRVSTAudioProcessor::RetiredBankReleaser::timerCallback()
{
    if (!engine.releaseRetiredPcmBanks())
        stopTimer();
}
