#include "processor/PluginProcessor.h"

#include "common/DenormalGuard.h"
#include "engine/FiniteValues.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterTable.h"

ZYRVSTAudioProcessor::ZYRVSTAudioProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true))
    , apvts(*this, nullptr, quelo::ids::stateType, createParameterLayout())
{
    parameterSources.refresh(latestParameters);
    applyParameters(latestParameters);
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
    // Hosts list the one program beside the factory presets, and an empty name shows as a blank
    // entry. Choosing it changes nothing, which is what its name says.
    return "Current sound";
}

void ZYRVSTAudioProcessor::changeProgramName(int, const juce::String&) {}

bool ZYRVSTAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

zyr::Params ZYRVSTAudioProcessor::collectParams() const
{
    return voiceParamsFrom(parameterSources.load());
}

zyr::Params ZYRVSTAudioProcessor::voiceParamsFrom(const quelo::ParameterSnapshot& values)
{
    using P = quelo::AudioParameter;
    // A value that is no number (automation can send one) reads as the parameter's default.
    const zyr::Params defaults;
    auto raw = [&values](P parameter, float fallback) { return quelo::finiteOr(values[parameter], fallback); };
    auto index = [&raw](P parameter, int fallback) { return (int) raw(parameter, (float) fallback); };
    auto on = [&raw](P parameter) { return raw(parameter, 0.0f) > 0.5f; };

    zyr::Params p;
    p.oscType = index(P::oscType, defaults.oscType);
    p.wave = index(P::wave, defaults.wave);
    p.tune = raw(P::tune, defaults.tune);
    p.edit1 = raw(P::edit1, defaults.edit1);
    p.edit2 = raw(P::edit2, defaults.edit2);
    p.glide = raw(P::glide, defaults.glide);
    p.filterType = index(P::filterType, defaults.filterType);
    p.cutoff = raw(P::cutoff, defaults.cutoff);
    p.resonance = raw(P::resonance, defaults.resonance);
    p.egInt = raw(P::egInt, defaults.egInt);
    p.drive = raw(P::drive, defaults.drive);
    p.egTime = raw(P::egTime, defaults.egTime);
    p.ampEg = on(P::ampEg);
    p.roll = on(P::roll);
    p.rollDivisions = index(P::rollType, defaults.rollDivisions - 2) + 2;
    p.modType = index(P::modType, defaults.modType);
    p.modDepth = raw(P::modDepth, defaults.modDepth);
    p.modSpeed = raw(P::modSpeed, defaults.modSpeed);
    p.modDest = index(P::modDest, defaults.modDest);
    p.bpmSync = on(P::bpmSync);
    return p;
}

quelo::RackSettings ZYRVSTAudioProcessor::rackSettingsFrom(const quelo::ParameterSnapshot& values)
{
    using P = quelo::AudioParameter;
    using quelo::parameters::rowOf;
    const auto read = [&values](P parameter)
    {
        const auto& row = rowOf(parameter);
        return quelo::finiteOr(values[parameter], row.defaultValue);
    };
    // A value beyond its range would index past the rack's tables.
    const auto index = [&read](P parameter)
    {
        const auto& row = rowOf(parameter);
        return (int) juce::jlimit((float) row.minimum, (float) row.maximum, read(parameter));
    };

    quelo::RackSettings settings;
    const int select = index(P::fxSelect);
    const int chain = index(P::fxChain);
    settings.route = select <= 0 ? 0 : quelo::effectRoute(select, chain);
    for (size_t k = 0; k < quelo::parameters::fxSlots.size(); ++k)
    {
        const auto& slot = quelo::parameters::fxSlots[k];
        settings.types[k] = index(slot.type);
        settings.edits1[k] = read(slot.edit1);
        settings.edits2[k] = read(slot.edit2);
    }
    return settings;
}

void ZYRVSTAudioProcessor::applyParameters(const quelo::ParameterSnapshot& values)
{
    engine.setParams(voiceParamsFrom(values));
    effectRack.setSettings(rackSettingsFrom(values));
}

void ZYRVSTAudioProcessor::prepareToPlay(double hostSampleRate, int samplesPerBlock)
{
    // A rate of 0 or NaN would fill the voice with NaN and the delay lines with garbage indices;
    // an absurdly high one would ask for gigabytes of delay line.
    const double sampleRate = quelo::usableSampleRate(hostSampleRate);
    engine.prepare(sampleRate, samplesPerBlock);
    hostNotes.prepare();
    // A host's modulation lasts while it processes; a new activation starts without it.
    parameterSources.clearModulation();
    parameterSources.refresh(latestParameters);
    applyParameters(latestParameters);
    effectRack.prepare(sampleRate);
    resetSleep(sampleRate);
}

void ZYRVSTAudioProcessor::releaseResources()
{
    engine.reset();
    hostNotes.reset();
    parameterSources.clearModulation();
    effectRack.reset();
    resetSleep(engine.getSampleRate());
}

void ZYRVSTAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) QUELOVST_NONBLOCKING
{
    const quelo::ScopedFlushDenormals noDenormals;
    auto& events = hostNotes.eventsFor(midi);
    // Controllers move their parameters before the values are read, so the block plays them.
    midiLearn.handleControllers(events);
    // Most blocks bring the values of the last one, and applying those again would change nothing.
    if (parameterSources.refresh(latestParameters))
        applyParameters(latestParameters);

    auto& position = blockPosition;
    if (auto* head = getPlayHead())
        position = head->getPosition();
    else
        position.reset();

    double bpm = quelo::defaultTempo;
    if (position.hasValue())
        if (auto hostBpm = position->getBpm())
        {
            // A tempo of NaN, infinity or zero would stop the roll and the synced LFO for good.
            bpm = quelo::usableTempo(*hostBpm);
            position->setBpm(bpm);
        }

    playBlock(buffer, events, position.hasValue() ? &*position : nullptr, bpm);
    hostNotes.endBlock();
}
