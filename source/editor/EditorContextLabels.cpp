#include "common/NumberText.h"
#include "editor/EditorTexts.h"
#include "editor/PluginEditor.h"
#include "editor/ValueTexts.h"
#include "effects/FxSlotState.h"
#include "engine/Lfo.h"
#include "engine/OscModel.h"
#include "processor/ParameterIds.h"

#include <cmath>

namespace
{
using TextFunction = juce::String (*)(double);

/** How an effect slot that does not run is drawn; still clearly readable. */
constexpr float dimmedSlotAlpha = 0.45f;

int rawIndex(juce::AudioProcessorValueTreeState& tree, const char* id)
{
    return (int) tree.getRawParameterValue(id)->load();
}

TextFunction oscEditText(zyr::OscEditText text)
{
    using namespace quelo::valuetext;
    switch (text)
    {
    case zyr::OscEditText::bipolar: return oscillatorBipolar;
    case zyr::OscEditText::chordName: return chordName;
    case zyr::OscEditText::voicing: return voicing;
    case zyr::OscEditText::harmonic: return harmonic;
    case zyr::OscEditText::wholeNumber: break;
    }
    return wholeNumber;
}

TextFunction effectEditText(quelo::EffectEditText text)
{
    using namespace quelo::valuetext;
    switch (text)
    {
    case quelo::EffectEditText::bipolar: return fxBipolar;
    case quelo::EffectEditText::pitchCents: return fxPitch;
    case quelo::EffectEditText::noteDivision: return noteDivisionFrom127;
    case quelo::EffectEditText::plainValue: break;
    }
    return wholeNumber;
}
} // namespace

void ZYRVSTAudioProcessorEditor::updateFxDisplay(int slot)
{
    static const char* const typeIds[3] = { quelo::ids::fx1Type, quelo::ids::fx2Type, quelo::ids::fx3Type };
    const int s = juce::jlimit(0, 2, slot);
    const int type = juce::jlimit(0, quelo::effectTypeCount - 1, rawIndex(processorRef.apvts, typeIds[s]));
    const auto& info = quelo::infoOf(type);

    auto& edit1 = fxEditDial(s, 0);
    auto& edit2 = fxEditDial(s, 1);
    edit1.setCaption(info.edit1Caption);
    edit2.setCaption(info.edit2Caption);
    edit1.setTextFromValueFunction(effectEditText(info.edit1Text));
    edit2.setTextFromValueFunction(effectEditText(info.edit2Text));
    const auto unitOf = [](quelo::EffectEditText text)
    { return text == quelo::EffectEditText::pitchCents ? quelo::editortext::centsUnit : ""; };
    edit1.slider.unit = unitOf(info.edit1Text);
    edit2.slider.unit = unitOf(info.edit2Text);
    lastFxType[(size_t) s] = type;
}

void ZYRVSTAudioProcessorEditor::updateFxSlotDimming()
{
    // The same routing the rack runs: a chain can bring in a slot that FX SELECT leaves out.
    auto& tree = processorRef.apvts;
    const int route = quelo::effectRoute(juce::jlimit(0, 6, rawIndex(tree, quelo::ids::fxSelect)),
                                         juce::jlimit(0, 4, rawIndex(tree, quelo::ids::fxChain)));
    LabeledCombo* const typeCombos[3] = { &fx1TypeCombo, &fx2TypeCombo, &fx3TypeCombo };
    for (int slot = 0; slot < 3; ++slot)
    {
        const float alpha = (route & (1 << slot)) != 0 ? 1.0f : dimmedSlotAlpha;
        for (juce::Component* part :
             std::initializer_list<juce::Component*>{ typeCombos[slot], &fxEditDial(slot, 0), &fxEditDial(slot, 1) })
            part->setAlpha(alpha);
    }
    lastFxRoute = route;
}

juce::String ZYRVSTAudioProcessorEditor::modSpeedText(double value) const
{
    if (rawIndex(processorRef.apvts, quelo::ids::bpmSync) == 0)
        return quelo::valuetext::wholeNumber(value);
    return quelo::valuetext::noteValueOfBeats(zyr::Lfo::syncedBeats((float) value));
}

double ZYRVSTAudioProcessorEditor::modSpeedValue(const juce::String& text) const
{
    // With BPM SYNC on, a note value typed in picks the middle of the values that show it.
    if (rawIndex(processorRef.apvts, quelo::ids::bpmSync) != 0 && text.containsChar('/'))
    {
        const auto wanted = text.trim();
        juce::Array<int> matches;
        for (int value = 0; value <= 127; ++value)
            if (modSpeedText(value) == wanted)
                matches.add(value);
        if (!matches.isEmpty())
            return matches[matches.size() / 2];
    }
    // "nan" and "inf" read as numbers; such a text leaves the knob where it is.
    const double typed = quelo::numberIn(text);
    if (!std::isfinite(typed))
        return modSpeedDial.slider.getValue();
    return juce::jlimit(0.0, 127.0, (double) juce::roundToInt(typed));
}

void ZYRVSTAudioProcessorEditor::updateOscEditDisplay()
{
    const auto& info = zyr::infoOf(rawIndex(processorRef.apvts, quelo::ids::oscType));
    edit1Dial.setCaption(info.edit1Caption);
    edit2Dial.setCaption(info.edit2Caption);
    edit1Dial.setTextFromValueFunction(oscEditText(info.edit1Text));
    edit2Dial.setTextFromValueFunction(oscEditText(info.edit2Text));
    edit1Dial.refreshDisplay();
    edit2Dial.refreshDisplay();
}

juce::StringArray ZYRVSTAudioProcessorEditor::waveNamesForOscillator(int oscType) const
{
    const juce::StringArray basic{ "Saw", "Square", "Triangle", "Sine" };
    juce::StringArray names;
    if (oscType < 0 || oscType >= zyr::oscModelCount)
        return {};
    using zyr::OscModel;
    switch (static_cast<OscModel>(oscType))
    {
    case OscModel::waveForm:
    case OscModel::oscSync: return { "Saw", "Pulse", "Triangle", "Sine" };
    case OscModel::chordOsc:
    case OscModel::vpmOsc:
    case OscModel::additiveOsc: return basic;
    case OscModel::dualOsc:
    case OscModel::ringMod:
    case OscModel::crossMod:
        for (const auto& first : basic)
            for (const auto& second : { "Saw", "Square", "Triangle", "Sine", "Noise" })
                names.add("OSC1 " + first + " + OSC2 " + second);
        return names;
    case OscModel::unisonOsc:
        for (const auto& wave : basic)
            for (int voices = 3; voices <= 6; ++voices)
                names.add(juce::String(voices) + " voice " + wave);
        return names;
    case OscModel::waveShaping: return { "Type 1", "Type 2" };
    case OscModel::combOsc: return { "Saw", "Square", "Triangle", "Sine", "Noise" };
    case OscModel::pcmOscComb:
    case OscModel::pcmOscWaveShaping: return pcmWaveNames();
    case OscModel::formantOsc:
    case OscModel::noiseOsc:
    case OscModel::audioInComb: break; // no choice of wave
    }
    return {};
}

juce::StringArray ZYRVSTAudioProcessorEditor::pcmWaveNames() const
{
    // The built-in names, and on each slot that a loaded bank replaces, the bank's name.
    auto names = zyr::Engine::pcmNames();
    if (const auto bank = processorRef.getEngine().getPcmBank())
        for (int slot = 0; slot < names.size() && slot < zyr::Engine::numPcmSlots; ++slot)
            if (!bank->slots[(size_t) slot].zones.empty())
                names.set(slot, quelo::editortext::pcmSlotFromBank(names[slot], bank->name));
    return names;
}

void ZYRVSTAudioProcessorEditor::updateWaveChoices(bool resetWaveIfOutOfRange)
{
    auto& tree = processorRef.apvts;
    const int selected = oscTypeCombo.combo.getSelectedItemIndex();
    const int oscType =
        selected >= 0 ? juce::jlimit(0, zyr::oscModelCount - 1, selected) : rawIndex(tree, quelo::ids::oscType);
    const auto names = waveNamesForOscillator(oscType);
    const int wave = rawIndex(tree, quelo::ids::wave);

    auto& box = waveCombo.combo;
    updatingWaveBox = true;
    box.clear(juce::dontSendNotification);
    lastPcmBank = processorRef.getEngine().getPcmBank();
    if (!names.isEmpty())
    {
        box.setEnabled(true);
        box.addItemList(names, 1);
        // The entry the model plays: a value beyond the list is read as the model reads it, and
        // the value itself stays, so states and automation keep their meaning.
        int current = wave;
        if ((wave < 0 || wave >= names.size()) && resetWaveIfOutOfRange)
            if (auto* parameter = tree.getParameter(quelo::ids::wave))
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost(parameter->convertTo0to1(0.0f));
                parameter->endChangeGesture();
                current = 0;
            }
        box.setSelectedItemIndex(juce::jmax(0, zyr::Engine::waveEntryPlayed(oscType, current)),
                                 juce::dontSendNotification);
        lastWave = current;
    }
    else
    {
        // The model has no wave choice: the value stays as it is for a type that has one.
        box.addItem(quelo::editortext::noWaveChoice, 1);
        box.setSelectedId(1, juce::dontSendNotification);
        box.setEnabled(false);
        lastWave = wave;
    }
    lastOscType = oscType;
    updatingWaveBox = false;
}

void ZYRVSTAudioProcessorEditor::setWaveParameter(int index)
{
    auto* parameter = processorRef.apvts.getParameter(quelo::ids::wave);
    if (parameter == nullptr)
        return;
    const int value = juce::jlimit(0, zyr::pcmSlotCount - 1, index);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(parameter->convertTo0to1((float) value));
    parameter->endChangeGesture();
    lastWave = value;
}

void ZYRVSTAudioProcessorEditor::installContextHooks()
{
    for (int slot = 0; slot < 3; ++slot)
        updateFxDisplay(slot);
    updateFxSlotDimming();
    updateOscEditDisplay();
    fxSelectCombo.combo.onChange = fxChainCombo.combo.onChange = [this] { updateFxSlotDimming(); };

    // In addition to the attachments' own listeners: a type chosen here resets a wave it cannot show.
    // A type set elsewhere also reaches the selector, through its attachment, possibly before the
    // tree's own value follows; the timer shows that one.
    oscTypeCombo.combo.onChange = [this]
    {
        if (!oscTypeChosenHere())
            return;
        updateWaveChoices(true);
        updateOscEditDisplay();
    };
    waveCombo.combo.onChange = [this]
    {
        const int index = waveCombo.combo.getSelectedItemIndex();
        if (!updatingWaveBox && index >= 0)
            setWaveParameter(index);
    };

    updateWaveChoices(false);
    startTimerHz(12);
}

bool ZYRVSTAudioProcessorEditor::oscTypeChosenHere()
{
    // The attachment writes a choice made here in a gesture just before this handler runs; imports
    // and the randomiser write in gestures too, but what they set must stay as they set it.
    return oscTypeGestures.takeEndedGesture() && !applyingSound;
}

ZYRVSTAudioProcessorEditor::GestureWatcher::GestureWatcher(juce::AudioProcessorParameter* watched,
                                                           const quelo::MidiLearn& midiLearn)
    : parameter(watched)
    , learn(midiLearn)
{
    if (parameter != nullptr)
        parameter->addListener(this);
}

ZYRVSTAudioProcessorEditor::GestureWatcher::~GestureWatcher()
{
    if (parameter != nullptr)
        parameter->removeListener(this);
}

void ZYRVSTAudioProcessorEditor::GestureWatcher::parameterGestureChanged(int, bool starting)
{
    if (!starting && !learn.isDelivering())
        gestureEnded = true;
}

void ZYRVSTAudioProcessorEditor::timerCallback()
{
    // A choice made here is handled within the same call; whatever gesture is left is stale by now.
    oscTypeGestures.takeEndedGesture();
    if (processorRef.getMidiLearn().changeCount() != shownLearnChanges)
        refreshMidiLearnDisplay();

    for (auto* dial : { &modSpeedDial, &modDepthDial, &edit1Dial, &edit2Dial })
        dial->refreshDisplay();

    auto& tree = processorRef.apvts;
    static const char* const typeIds[3] = { quelo::ids::fx1Type, quelo::ids::fx2Type, quelo::ids::fx3Type };
    for (int slot = 0; slot < 3; ++slot)
        if (rawIndex(tree, typeIds[slot]) != lastFxType[(size_t) slot])
            updateFxDisplay(slot);
    if (quelo::effectRoute(juce::jlimit(0, 6, rawIndex(tree, quelo::ids::fxSelect)),
                           juce::jlimit(0, 4, rawIndex(tree, quelo::ids::fxChain))) != lastFxRoute)
        updateFxSlotDimming();

    const int oscType = rawIndex(tree, quelo::ids::oscType);
    const int wave = rawIndex(tree, quelo::ids::wave);
    if (oscType != lastOscType)
    {
        oscTypeCombo.combo.setSelectedItemIndex(oscType, juce::dontSendNotification);
        updateWaveChoices(false);
        updateOscEditDisplay();
        return;
    }
    // A weak pointer: a new bank at the address of a freed one is still a new bank.
    if (processorRef.getEngine().getPcmBank() != lastPcmBank.lock())
    {
        updateWaveChoices(false); // the PCM models' list marks the slots a bank replaces
        return;
    }
    if (wave != lastWave && waveCombo.combo.isEnabled())
    {
        updatingWaveBox = true;
        waveCombo.combo.setSelectedItemIndex(juce::jmax(0, zyr::Engine::waveEntryPlayed(oscType, wave)),
                                             juce::dontSendNotification);
        updatingWaveBox = false;
        lastWave = wave;
    }
}
