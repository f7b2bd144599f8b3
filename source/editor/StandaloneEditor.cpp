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
}

StandaloneEditor::~StandaloneEditor() = default;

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
    if (isShowing())
        grabKeyboardFocus();
}
