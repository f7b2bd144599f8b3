#include "processor/PanelParameter.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

juce::ParameterID idOf(const char* id)
{
    return { id, quelo::ids::parameterVersion };
}

void addPanel(Layout& layout, const char* id, const char* name, float defaultValue)
{
    // Every continuous control keeps the hardware's 0..127 panel scale in whole steps.
    layout.add(std::make_unique<quelo::PanelParameter>(
        idOf(id), name, juce::NormalisableRange<float>(0.0f, 127.0f, 1.0f), defaultValue));
}

void addChoice(Layout& layout, const char* id, const char* name, const juce::StringArray& choices, int defaultIndex)
{
    layout.add(std::make_unique<juce::AudioParameterChoice>(idOf(id), name, choices, defaultIndex));
}

void addSwitch(Layout& layout, const char* id, const char* name, bool defaultValue)
{
    layout.add(std::make_unique<juce::AudioParameterBool>(idOf(id), name, defaultValue));
}

const juce::StringArray& effectNames()
{
    static const juce::StringArray names{ "REVERB",     "BPM SYNC DELAY", "SHORT DELAY", "MOD DELAY",   "GRAIN SHIFTER",
                                          "CHO/FLG",    "PHASER",         "RING MOD",    "TALKING MOD", "PITCH SHIFTER",
                                          "COMPRESSOR", "DISTORTION",     "DECIMATOR",   "EQ",          "LPF",
                                          "HPF" };
    return names;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout ZYRVSTAudioProcessor::createParameterLayout()
{
    namespace id = quelo::ids;
    Layout layout;
    addChoice(layout, id::oscType, "Oscillator Type", zyr::Engine::oscillatorNames(), 0);
    layout.add(std::make_unique<juce::AudioParameterInt>(idOf(id::wave), "Wave / PCM", 0, 75, 0));
    addPanel(layout, id::tune, "Synth Tune", 50.0f);
    addPanel(layout, id::edit1, "OSC Edit 1", 0.0f);
    addPanel(layout, id::edit2, "OSC Edit 2", 64.0f);
    addPanel(layout, id::glide, "Glide", 0.0f);
    addChoice(layout, id::filterType, "Filter Type", { "LPF", "HPF", "BPF", "BPF+" }, 0);
    addPanel(layout, id::cutoff, "Cutoff", 127.0f);
    addPanel(layout, id::resonance, "Resonance", 0.0f);
    addPanel(layout, id::egInt, "Filter EG Int", 64.0f);
    addPanel(layout, id::drive, "Drive", 0.0f);
    addPanel(layout, id::egTime, "EG Time", 64.0f);
    addSwitch(layout, id::ampEg, "Amp EG", false);
    addSwitch(layout, id::roll, "Roll", false);
    addChoice(layout, id::rollType, "Roll Type", { "2", "3", "4" }, 0);
    addChoice(layout, id::fx1Type, "FX1 Type", effectNames(), 0);
    addPanel(layout, id::fx1Edit1, "FX1 Edit 1", 64.0f);
    addPanel(layout, id::fx1Edit2, "FX1 Edit 2", 64.0f);
    addChoice(layout, id::fx2Type, "FX2 Type", effectNames(), 0);
    addPanel(layout, id::fx2Edit1, "FX2 Edit 1", 64.0f);
    addPanel(layout, id::fx2Edit2, "FX2 Edit 2", 64.0f);
    addChoice(layout, id::fx3Type, "FX3 Type", effectNames(), 0);
    addPanel(layout, id::fx3Edit1, "FX3 Edit 1", 64.0f);
    addPanel(layout, id::fx3Edit2, "FX3 Edit 2", 64.0f);
    addChoice(layout, id::fxSelect, "FX Select", { "None", "FX1", "FX2", "FX3", "FX1+FX2", "FX2+FX3", "FX1+FX2+FX3" },
              0);
    addChoice(layout, id::fxChain, "FX Chain",
              { "Direct routing", "Unchained", "FX1 > FX2", "FX2 > FX3", "FX1 > FX2 > FX3" }, 0);
    addChoice(layout, id::modType, "Mod Type", { "Saw", "Square", "Triangle", "Noise", "Decay" }, 0);
    addPanel(layout, id::modDepth, "Mod Depth", 64.0f);
    addPanel(layout, id::modSpeed, "Mod Speed", 64.0f);
    addChoice(layout, id::modDest, "Mod Destination", { "Pitch", "OSC Edit 1", "OSC Edit 2", "Cutoff", "Amp", "Pan" },
              0);
    addSwitch(layout, id::bpmSync, "Mod BPM Sync", false);
    return layout;
}
