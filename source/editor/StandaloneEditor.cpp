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
    , instrument(p)
    , strip(midiSink)
{
    addAndMakeVisible(instrument);
    addAndMakeVisible(strip);
    // Keys reach this component from whichever control has the focus, unless a text box that
    // is being edited keeps them.
    setWantsKeyboardFocus(true);
    setSize(instrument.getWidth(), instrument.getHeight() + KeyboardStrip::height);
    startTimer(200);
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
    return strip.handleCommandKey(key);
}

bool StandaloneEditor::keyStateChanged(bool, juce::Component*)
{
    strip.updateComputerKeys();
    return false;
}

void StandaloneEditor::timerCallback()
{
    // The window comes on screen after this component is made, and a click on a control that
    // takes no focus leaves none; with nothing focused, keys would reach no component at all.
    // An open menu or another window keeps its focus.
    if (isShowing() && juce::Component::getCurrentlyFocusedComponent() == nullptr)
        grabKeyboardFocus();
}
