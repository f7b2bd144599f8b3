#include "editor/StandaloneEditor.h"

namespace quelo::standalone
{
namespace
{
MidiSinkProvider registeredProvider = nullptr;
}

void setMidiSinkProvider(MidiSinkProvider provider)
{
    registeredProvider = provider;
}

juce::MidiMessageCollector* midiSink()
{
    return registeredProvider != nullptr ? registeredProvider() : nullptr;
}
} // namespace quelo::standalone

StandaloneEditor::StandaloneEditor(ZYRVSTAudioProcessor& p, juce::MidiMessageCollector* midiSink)
    : juce::AudioProcessorEditor(p)
    , instrument(p, false)
    , strip(midiSink)
{
    instrument.onZoomChosen = [this](int)
    {
        applyScale();
        ZYRVSTAudioProcessorEditor::tellHostTheSizeChanged(*this);
    };
    addAndMakeVisible(instrument);
    addAndMakeVisible(strip);
    // The instrument's tooltip window serves the whole window, so the strip's tips show in full.
    addChildComponent(instrument.tooltipWindow);
    setWantsKeyboardFocus(true);
    setSize(instrument.getWidth(), instrument.getHeight() + KeyboardStrip::height);
    applyScale();
    startTimer(100);
}

void StandaloneEditor::setScaleFactor(float newHostScale)
{
    hostScale = std::isfinite(newHostScale) && newHostScale > 0.0f ? newHostScale : 1.0f;
    applyScale();
}

void StandaloneEditor::applyScale()
{
    juce::AudioProcessorEditor::setScaleFactor(hostScale * (float) instrument.getZoom() / 100.0f);
}

StandaloneEditor::~StandaloneEditor()
{
    if (listenedWindow != nullptr)
        listenedWindow->removeKeyListener(this);
}

void StandaloneEditor::resized()
{
    auto area = getLocalBounds();
    instrument.setBounds(area.removeFromTop(instrument.getHeight()));
    strip.setBounds(area);
}

bool StandaloneEditor::keyPressed(const juce::KeyPress& key)
{
    // Escape cancels a pending MIDI learn before it stops the notes.
    if (key == juce::KeyPress::escapeKey && instrument.cancelMidiLearn())
        return true;
    if (instrument.soundStepKey(key))
        return true;
    return strip.handleCommandKey(key);
}

bool StandaloneEditor::keyStateChanged(bool)
{
    strip.updateComputerKeys();
    return false;
}

void StandaloneEditor::parentHierarchyChanged()
{
    // The window around this one hears every key that its other parts, such as the wrapper's
    // Options button, let through.
    auto* window = getTopLevelComponent();
    if (window == listenedWindow.getComponent())
        return;
    if (listenedWindow != nullptr)
        listenedWindow->removeKeyListener(this);
    listenedWindow = window != this ? window : nullptr;
    if (listenedWindow != nullptr)
        listenedWindow->addKeyListener(this);
}

bool StandaloneEditor::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    return keyPressed(key);
}

bool StandaloneEditor::keyStateChanged(bool, juce::Component*)
{
    strip.updateComputerKeys();
    return false;
}

void StandaloneEditor::timerCallback()
{
    // A key let go while another window has the focus is never reported here.
    auto* peer = getPeer();
    if (peer == nullptr || !peer->isFocused())
        strip.releaseComputerKeys();
}
