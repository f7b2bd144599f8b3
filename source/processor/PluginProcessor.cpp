#include "processor/PluginProcessor.h"

#include "common/FiniteValues.h"
#include "editor/PluginEditor.h"
#include "editor/StandaloneEditor.h"
#include "processor/ParameterIds.h"

ZYRVSTAudioProcessor::ZYRVSTAudioProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true))
    , apvts(*this, nullptr, quelo::ids::stateType, createParameterLayout())
{
    namespace id = quelo::ids;
    auto& v = voiceValues;
    v.oscType = apvts.getRawParameterValue(id::oscType);
    v.wave = apvts.getRawParameterValue(id::wave);
    v.tune = apvts.getRawParameterValue(id::tune);
    v.edit1 = apvts.getRawParameterValue(id::edit1);
    v.edit2 = apvts.getRawParameterValue(id::edit2);
    v.glide = apvts.getRawParameterValue(id::glide);
    v.filterType = apvts.getRawParameterValue(id::filterType);
    v.cutoff = apvts.getRawParameterValue(id::cutoff);
    v.resonance = apvts.getRawParameterValue(id::resonance);
    v.egInt = apvts.getRawParameterValue(id::egInt);
    v.drive = apvts.getRawParameterValue(id::drive);
    v.egTime = apvts.getRawParameterValue(id::egTime);
    v.ampEg = apvts.getRawParameterValue(id::ampEg);
    v.roll = apvts.getRawParameterValue(id::roll);
    v.rollType = apvts.getRawParameterValue(id::rollType);
    v.modType = apvts.getRawParameterValue(id::modType);
    v.modDepth = apvts.getRawParameterValue(id::modDepth);
    v.modSpeed = apvts.getRawParameterValue(id::modSpeed);
    v.modDest = apvts.getRawParameterValue(id::modDest);
    v.bpmSync = apvts.getRawParameterValue(id::bpmSync);

    auto& fx = fxValues;
    fx.select = apvts.getRawParameterValue(id::fxSelect);
    fx.chain = apvts.getRawParameterValue(id::fxChain);
    fx.type = { apvts.getRawParameterValue(id::fx1Type), apvts.getRawParameterValue(id::fx2Type),
                apvts.getRawParameterValue(id::fx3Type) };
    fx.edit1 = { apvts.getRawParameterValue(id::fx1Edit1), apvts.getRawParameterValue(id::fx2Edit1),
                 apvts.getRawParameterValue(id::fx3Edit1) };
    fx.edit2 = { apvts.getRawParameterValue(id::fx1Edit2), apvts.getRawParameterValue(id::fx2Edit2),
                 apvts.getRawParameterValue(id::fx3Edit2) };
}

ZYRVSTAudioProcessor::~ZYRVSTAudioProcessor() = default;

const juce::String ZYRVSTAudioProcessor::getName() const
{
    return "Quelovst";
}

double ZYRVSTAudioProcessor::getTailLengthSeconds() const
{
    return 6.0;
}

bool ZYRVSTAudioProcessor::acceptsMidi() const
{
    return true;
}

bool ZYRVSTAudioProcessor::producesMidi() const
{
    return false;
}

bool ZYRVSTAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* ZYRVSTAudioProcessor::createEditor()
{
    if (wrapperType == wrapperType_Standalone)
        return new StandaloneEditor(*this, quelo::standalone::midiSink());
    return new ZYRVSTAudioProcessorEditor(*this);
}

bool ZYRVSTAudioProcessor::hasEditor() const
{
    return true;
}

int ZYRVSTAudioProcessor::getNumPrograms()
{
    return 1;
}

int ZYRVSTAudioProcessor::getCurrentProgram()
{
    return 0;
}

void ZYRVSTAudioProcessor::setCurrentProgram(int) {}

const juce::String ZYRVSTAudioProcessor::getProgramName(int)
{
    return {};
}

void ZYRVSTAudioProcessor::changeProgramName(int, const juce::String&) {}

bool ZYRVSTAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

zyr::Params ZYRVSTAudioProcessor::collectParams() const
{
    const auto& v = voiceValues;
    // A value that is no number (automation can send one) reads as the parameter's default.
    const zyr::Params defaults;
    auto raw = [](const std::atomic<float>* value, float fallback)
    { return quelo::finiteOr(value->load(std::memory_order_relaxed), fallback); };
    auto index = [&raw](const std::atomic<float>* value, int fallback) { return (int) raw(value, (float) fallback); };
    auto on = [&raw](const std::atomic<float>* value) { return raw(value, 0.0f) > 0.5f; };

    zyr::Params p;
    p.oscType = index(v.oscType, defaults.oscType);
    p.wave = index(v.wave, defaults.wave);
    p.tune = raw(v.tune, defaults.tune);
    p.edit1 = raw(v.edit1, defaults.edit1);
    p.edit2 = raw(v.edit2, defaults.edit2);
    p.glide = raw(v.glide, defaults.glide);
    p.filterType = index(v.filterType, defaults.filterType);
    p.cutoff = raw(v.cutoff, defaults.cutoff);
    p.resonance = raw(v.resonance, defaults.resonance);
    p.egInt = raw(v.egInt, defaults.egInt);
    p.drive = raw(v.drive, defaults.drive);
    p.egTime = raw(v.egTime, defaults.egTime);
    p.ampEg = on(v.ampEg);
    p.roll = on(v.roll);
    p.rollDivisions = index(v.rollType, defaults.rollDivisions - 2) + 2;
    p.modType = index(v.modType, defaults.modType);
    p.modDepth = raw(v.modDepth, defaults.modDepth);
    p.modSpeed = raw(v.modSpeed, defaults.modSpeed);
    p.modDest = index(v.modDest, defaults.modDest);
    p.bpmSync = on(v.bpmSync);
    return p;
}

void ZYRVSTAudioProcessor::prepareToPlay(double hostSampleRate, int samplesPerBlock)
{
    // A rate of 0 or NaN would fill the voice with NaN and the delay lines with garbage indices;
    // an absurdly high one would ask for gigabytes of delay line.
    const double sampleRate = quelo::usableSampleRate(hostSampleRate);
    engine.prepare(sampleRate, samplesPerBlock);
    engine.setParams(collectParams());
    prepareFx(sampleRate);
}

void ZYRVSTAudioProcessor::releaseResources()
{
    engine.reset();
    resetFx();
}

void ZYRVSTAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) QUELOVST_NONBLOCKING
{
    juce::ScopedNoDenormals noDenormals;
    engine.setParams(collectParams());

    juce::Optional<juce::AudioPlayHead::PositionInfo> position;
    if (auto* head = getPlayHead())
        position = head->getPosition();

    double bpm = quelo::defaultTempo;
    if (position.hasValue())
        if (auto hostBpm = position->getBpm())
        {
            // A tempo of NaN, infinity or zero would stop the roll and the synced LFO for good.
            bpm = quelo::usableTempo(*hostBpm);
            position->setBpm(bpm);
        }

    engine.render(buffer, midi, position.hasValue() ? &*position : nullptr);
    processFxRack(buffer, bpm);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZYRVSTAudioProcessor();
}
