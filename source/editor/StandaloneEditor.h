#pragma once

#include "editor/KeyboardStrip.h"
#include "editor/PluginEditor.h"

/** The standalone application's window content: the instrument's own window with the keyboard
    strip below it. Plug-in hosts get the instrument's window alone. */
class StandaloneEditor : public juce::AudioProcessorEditor, private juce::Timer, private juce::KeyListener
{
public:
    StandaloneEditor(ZYRVSTAudioProcessor& processor, juce::MidiMessageCollector* midiSink);
    ~StandaloneEditor() override;

    void resized() override;
    /** The host's (here the desktop's) scale factor, times the zoom chosen in the instrument's window;
        the keyboard strip scales with the window. */
    void setScaleFactor(float newHostScale) override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void parentHierarchyChanged() override;

    ZYRVSTAudioProcessorEditor& getInstrumentWindow() noexcept { return instrument; }
    KeyboardStrip& getKeyboardStrip() noexcept { return strip; }

private:
    void applyScale();
    void timerCallback() override;
    // Keys that no control in the window kept, whichever has the focus.
    bool keyPressed(const juce::KeyPress& key, juce::Component*) override;
    bool keyStateChanged(bool isKeyDown, juce::Component*) override;

    ZYRVSTAudioProcessorEditor instrument;
    KeyboardStrip strip;
    juce::Component::SafePointer<juce::Component> listenedWindow;
    float hostScale = 1.0f;
};

/** Where the standalone application's keyboard notes go: the application registers its audio
    player's MIDI collector here; elsewhere there is none. */
namespace quelo::standalone
{
using MidiSinkProvider = juce::MidiMessageCollector* (*) ();
void setMidiSinkProvider(MidiSinkProvider provider);
juce::MidiMessageCollector* midiSink();
} // namespace quelo::standalone
