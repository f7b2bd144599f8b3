#include "banks/PcmBankLoader.h"
#include "banks/PcmBankReport.h"
#include "common/InputLimits.h"
#include "common/InputMessages.h"
#include "common/NumberText.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <limits>

namespace
{
/** A controller sets its parameter on the audio thread, and the tree hears of it when the message
    thread tells the parameter's listeners, a little later: a state saved in between takes those
    parameters' own values. */
void takeValuesControllersSet(juce::ValueTree& state, uint32_t undelivered, const quelo::ParameterSources& sources)
{
    for (size_t i = 0; i < quelo::audioParameterCount; ++i)
    {
        if ((undelivered & (1u << i)) == 0)
            continue;
        const auto which = (quelo::AudioParameter) i;
        auto child = state.getChildWithProperty("id", juce::String(quelo::idOf(which)));
        const auto& parameter = sources.parameter(which);
        if (child.isValid())
            child.setProperty("value", parameter.convertFrom0to1(parameter.getValue()), nullptr);
    }
}
} // namespace

void ZYRVSTAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    const auto undelivered = midiLearn.undeliveredParameters();
    auto state = apvts.copyState();
    takeValuesControllersSet(state, undelivered, parameterSources);
    if (pcmBankPath.isNotEmpty())
        state.setProperty(quelo::ids::pcmBankPathProperty, pcmBankPath, nullptr);
    // Older versions keep only the PARAM children, so they load a state with bindings as well.
    if (auto bindings = quelo::MidiLearn::toState(midiLearn.bindings()); bindings.isValid())
        state.appendChild(bindings, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

namespace
{
/** Keeps the children a state may hold: a "PARAM" per known parameter, with a finite value limited to
    the parameter's range. A value that is no number, or beyond a double's range, leaves its
    parameter as it was. */
void keepOnlySoundParameters(juce::ValueTree& state, juce::AudioProcessorValueTreeState& tree)
{
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto child = state.getChild(i);
        auto* parameter = tree.getParameter(child.getProperty("id").toString());
        if (!child.hasType("PARAM") || parameter == nullptr)
        {
            state.removeChild(i, nullptr);
            continue;
        }
        if (!child.hasProperty("value"))
            continue;
        const auto text = child.getProperty("value").toString();
        const double value = quelo::numberIn(text);
        const auto& range = parameter->getNormalisableRange();
        if (!std::isfinite(value))
        {
            child.setProperty("value", (double) range.convertFrom0to1(parameter->getValue()), nullptr);
            continue;
        }
        // The tree reads the text again with JUCE's reader: a text in any form but the one JUCE
        // writes is replaced by its number.
        const double limited = juce::jlimit((double) range.start, (double) range.end, value);
        if (limited != value || juce::var(limited).toString() != text)
            child.setProperty("value", limited, nullptr);
    }
}
} // namespace

void ZYRVSTAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (sizeInBytes > 0)
        restoreState(data, (size_t) sizeInBytes);
}

juce::Result ZYRVSTAudioProcessor::restoreState(const void* data, size_t size)
{
    // Broken UTF-8 makes JUCE's XML parser read past its buffer, and XML nested deeper than any state
    // would overflow its recursion on a host's stack: both are refused before parsing.
    size_t textSize = 0;
    std::unique_ptr<juce::XmlElement> xml;
    if (size <= (size_t) std::numeric_limits<int>::max() &&
        quelo::input::checkedStateXml(data, size, textSize) != nullptr)
        xml = getXmlFromBinary(data, (int) size);
    if (xml == nullptr || !xml->hasTagName(apvts.state.getType()))
        return juce::Result::fail(quelo::statetext::notAState);

    auto bindings = quelo::MidiLearn::Bindings{};
    bindings.fill(quelo::MidiLearn::unbound);
    if (const auto* learned = xml->getChildByName(quelo::MidiLearn::stateTag))
        bindings = quelo::MidiLearn::fromState(*learned);
    midiLearn.replaceBindings(bindings);

    auto state = juce::ValueTree::fromXml(*xml);
    pcmBankPath = state.getProperty(quelo::ids::pcmBankPathProperty).toString();
    pcmBankProblem.clear();

    // States saved before "FX Chain" existed restore with direct routing.
    if (!state.getChildWithProperty("id", quelo::ids::fxChain).isValid())
    {
        juce::ValueTree chain("PARAM");
        chain.setProperty("id", quelo::ids::fxChain, nullptr);
        chain.setProperty("value", 0.0, nullptr);
        state.appendChild(chain, nullptr);
    }

    keepOnlySoundParameters(state, apvts);
    // Values controllers set are told first: the tree would take them as already restored, and
    // telling them after would put them back over the state.
    midiLearn.deliverChanges();
    apvts.replaceState(state);

    // A bank that does not load keeps its path, so the next save still names it once it is back;
    // why it did not load is kept for whoever restored the state to show.
    if (pcmBankPath.isNotEmpty())
    {
        const juce::File bank(pcmBankPath);
        // A path longer than any file system takes is no path, and would make a message of megabytes.
        const auto report = pcmBankPath.length() > zyr::pcmreport::longestPath
                                ? zyr::pcmreport::pathTooLong(quelo::input::shownName(pcmBankPath))
                            : bank.exists() ? zyr::loadPcmBank(engine, bank)
                                            : zyr::pcmreport::manifestNotFound(bank);
        retiredBankReleaser.releaseOrWait();
        if (!zyr::pcmreport::isSuccess(report))
            pcmBankProblem = report;
    }
    // Asleep, the instrument wakes for the restored sound, once its bank is in place.
    wakeRequested.store(true, std::memory_order_release);
    return juce::Result::ok();
}

juce::String ZYRVSTAudioProcessor::loadPcmBank(const juce::File& file)
{
    const auto report = zyr::loadPcmBank(engine, file);
    wakeRequested.store(true, std::memory_order_release);
    retiredBankReleaser.releaseOrWait();
    if (zyr::pcmreport::isSuccess(report))
    {
        pcmBankPath = (file.isDirectory() ? file.getChildFile("pcm_bank.json") : file).getFullPathName();
        pcmBankProblem.clear();
    }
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
