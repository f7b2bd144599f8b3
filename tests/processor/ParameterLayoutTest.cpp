/*
 * Pins down the parameters as a host sees them: their order, ids, names, kinds, defaults, ranges
 * and list entries. A table holds the expected layout and is walked in step with the processor's
 * own parameters, while further tests cover rounding, the fixed wave range and the text of the
 * choice lists. Saved states and automation refer to parameters by id, position or normalised
 * value, so a change that fails here can alter how existing projects play.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
// One row of the layout; the kind is spelled as kindOf returns it, and the default is in panel
// units, not normalised.
struct Expected
{
    const char* id;
    const char* name;
    const char* kind;
    float defaultValue;
};

// Row order matters: row i is compared with the parameter at host index i, so a parameter inserted
// in the middle shifts those after it.
const Expected parameterTable[] = {
    { "oscType", "Oscillator Type", "choice", 0 },
    { "wave", "Wave / PCM", "int", 0 },
    { "tune", "Synth Tune", "float", 50 },
    { "edit1", "OSC Edit 1", "float", 0 },
    { "edit2", "OSC Edit 2", "float", 64 },
    { "glide", "Glide", "float", 0 },
    { "filterType", "Filter Type", "choice", 0 },
    { "cutoff", "Cutoff", "float", 127 },
    { "resonance", "Resonance", "float", 0 },
    { "egInt", "Filter EG Int", "float", 64 },
    { "drive", "Drive", "float", 0 },
    { "egTime", "EG Time", "float", 64 },
    { "ampEg", "Amp EG", "bool", 0 },
    { "roll", "Roll", "bool", 0 },
    { "rollType", "Roll Type", "choice", 0 },
    { "fx1Type", "FX1 Type", "choice", 0 },
    { "fx1Edit1", "FX1 Edit 1", "float", 64 },
    { "fx1Edit2", "FX1 Edit 2", "float", 64 },
    { "fx2Type", "FX2 Type", "choice", 0 },
    { "fx2Edit1", "FX2 Edit 1", "float", 64 },
    { "fx2Edit2", "FX2 Edit 2", "float", 64 },
    { "fx3Type", "FX3 Type", "choice", 0 },
    { "fx3Edit1", "FX3 Edit 1", "float", 64 },
    { "fx3Edit2", "FX3 Edit 2", "float", 64 },
    { "fxSelect", "FX Select", "choice", 0 },
    { "fxChain", "FX Chain", "choice", 0 },
    { "modType", "Mod Type", "choice", 0 },
    { "modDepth", "Mod Depth", "float", 64 },
    { "modSpeed", "Mod Speed", "float", 64 },
    { "modDest", "Mod Destination", "choice", 0 },
    { "bpmSync", "Mod BPM Sync", "bool", 0 },
};

// Names the concrete JUCE class. The four classes are siblings, so the order of the casts does not
// matter.
const char* kindOf(juce::AudioProcessorParameter* p)
{
    if (dynamic_cast<juce::AudioParameterChoice*>(p))
        return "choice";
    if (dynamic_cast<juce::AudioParameterBool*>(p))
        return "bool";
    if (dynamic_cast<juce::AudioParameterInt*>(p))
        return "int";
    if (dynamic_cast<juce::AudioParameterFloat*>(p))
        return "float";
    // Matches no row of the table, so a parameter of another class fails the comparison.
    return "?";
}
} // namespace

TEST(ParameterLayout, ThirtyOneParametersInOrderWithVersionHintOne)
{
    ZYRVSTAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Stops the test on a wrong count, because the loop indexes both lists up to 30.
    ASSERT_EQ(parameters.size(), 31);
    for (int i = 0; i < 31; ++i)
    {
        const auto& expected = parameterTable[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(parameters[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParameterID(), expected.id) << i;
        EXPECT_EQ(p->getName(100), expected.name) << i;
        EXPECT_STREQ(kindOf(p), expected.kind) << expected.id;
        EXPECT_EQ(p->getVersionHint(), 1) << expected.id;
        // JUCE gives the default normalised, so tune's 50/127 is mapped back to 50 before the
        // comparison.
        EXPECT_EQ(p->convertFrom0to1(p->getDefaultValue()), expected.defaultValue) << expected.id;
        if (std::string(expected.kind) == "float")
        {
            const auto& range = p->getNormalisableRange();
            EXPECT_EQ(range.start, 0.0f);
            EXPECT_EQ(range.end, 127.0f);
            EXPECT_EQ(range.interval, 1.0f);
            EXPECT_EQ(range.skew, 1.0f);
            // Every normalised position lands on one of the 128 whole panel values.
            std::set<float> reached;
            // A step of 0.001 is 0.127 panel units, so the sweep passes several positions for each
            // whole value and can reach all 128.
            for (int k = 0; k <= 1000; ++k)
            {
                p->setValueNotifyingHost((float) k / 1000.0f);
                // The tree's raw value is in panel units, so it can be checked for being whole
                // directly.
                const float raw = processor.apvts.getRawParameterValue(expected.id)->load();
                EXPECT_EQ(raw, std::round(raw)) << expected.id;
                reached.insert(raw);
            }
            EXPECT_EQ(reached.size(), 128u) << expected.id;
        }
    }
}

TEST(ParameterLayout, FloatParametersSnapToWholeSteps)
{
    ZYRVSTAudioProcessor processor;
    // Halfway is 63.5, which rounds up to 64.
    processor.apvts.getParameter("cutoff")->setValueNotifyingHost(0.5f);
    EXPECT_EQ(processor.apvts.getRawParameterValue("cutoff")->load(), 64.0f);
}

TEST(ParameterLayout, WaveIsAlways76ValuesWhateverTheOscillator)
{
    ZYRVSTAudioProcessor processor;
    auto* wave = dynamic_cast<juce::AudioParameterInt*>(processor.apvts.getParameter("wave"));
    ASSERT_NE(wave, nullptr);
    // Selects entry 2, Chord OSC. The setter takes a normalised value, hence the conversion.
    processor.apvts.getParameter("oscType")->setValueNotifyingHost(
        processor.apvts.getParameter("oscType")->convertTo0to1(2));
    EXPECT_EQ(wave->getRange().getStart(), 0);
    // Both ends count, so 0 to 75 makes 76 values.
    EXPECT_EQ(wave->getRange().getEnd(), 75);
}

TEST(ParameterLayout, ChoiceListsAreTheInstrumentsOwn)
{
    ZYRVSTAudioProcessor processor;
    // Returns a copy of the list; the id must belong to a choice parameter, as the cast is not
    // checked.
    auto choices = [&](const char* id)
    { return dynamic_cast<juce::AudioParameterChoice*>(processor.apvts.getParameter(id))->choices; };

    // Joining the entries checks text, order and count at once. Order matters because a choice is
    // stored as its index.
    EXPECT_EQ(choices("oscType").joinIntoString("|"),
              "Wave Form|Dual OSC|Chord OSC|Unison OSC|Ring Mod|OSC Sync|Cross Mod|VPM OSC|Wave Shaping|"
              "Additive OSC|Comb OSC|Formant OSC|Noise OSC|PCM OSC + Comb|PCM OSC + WS|Audio In + Comb");
    // Ties the list to the engine's names, so index n means the same oscillator in both.
    EXPECT_EQ(choices("oscType"), zyr::Engine::oscillatorNames());
    for (const char* id : { "fx1Type", "fx2Type", "fx3Type" })
        EXPECT_EQ(choices(id).joinIntoString("|"),
                  "REVERB|BPM SYNC DELAY|SHORT DELAY|MOD DELAY|GRAIN SHIFTER|CHO/FLG|PHASER|RING MOD|TALKING MOD|"
                  "PITCH SHIFTER|COMPRESSOR|DISTORTION|DECIMATOR|EQ|LPF|HPF")
            << id;
    EXPECT_EQ(choices("fxSelect").joinIntoString("|"), "None|FX1|FX2|FX3|FX1+FX2|FX2+FX3|FX1+FX2+FX3");
    EXPECT_EQ(choices("fxChain").joinIntoString("|"), "Direct routing|Unchained|FX1 > FX2|FX2 > FX3|FX1 > FX2 > FX3");
    EXPECT_EQ(choices("modDest").joinIntoString("|"), "Pitch|OSC Edit 1|OSC Edit 2|Cutoff|Amp|Pan");
    EXPECT_EQ(choices("filterType").joinIntoString("|"), "LPF|HPF|BPF|BPF+");
    // The entries are the division counts themselves, so index 0 stands for 2 and index 2 for 4.
    EXPECT_EQ(choices("rollType").joinIntoString("|"), "2|3|4");
    EXPECT_EQ(choices("modType").joinIntoString("|"), "Saw|Square|Triangle|Noise|Decay");
}
