#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <functional>

/** The standalone application's on-screen keyboard: five octaves of keys, buttons that shift
    them by an octave, and a panic button. Its notes, from the mouse or the computer keyboard, go
    to a MIDI message collector: in the application, the one the audio player merges with the MIDI
    input devices. */
class KeyboardStrip : public juce::Component
{
public:
    static constexpr int height = 96;

    /** Notes go to sink, which may be null (then the keys only light up). */
    explicit KeyboardStrip(juce::MidiMessageCollector* sink);
    ~KeyboardStrip() override;

    /** Follows the state of the mapped computer keys: a key let go ends its note, a key held down
        starts one when mayStart. isDown tells whether a key (by its character) is held. */
    void updateComputerKeys(const std::function<bool(juce::juce_wchar)>& isDown, bool mayStart = true);
    /** The same from the real keyboard. No note starts while a text box has the focus or while
        Ctrl, Alt or Command is held. */
    void updateComputerKeys();
    /** Ends the notes held from the computer keyboard, as when the window loses the focus and
        would never hear their keys let go. */
    void releaseComputerKeys();
    /** Z, X and Escape without Ctrl, Alt or Command; true when the key was one of them or plays
        a note. A held Z or X shifts once, however often the key repeats. */
    bool handleCommandKey(const juce::KeyPress& key);
    /** Ends every note: the keys held here, and with all-notes-off, those from elsewhere too. */
    void panic();

    int getBaseNote() const noexcept { return baseNote; }
    int getLowestShownNote() const noexcept { return lowestShown; }
    juce::MidiKeyboardState& getState() noexcept { return state; }
    juce::MidiKeyboardComponent& getKeyboard() noexcept { return keyboard; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void shiftKeys(int octaves);
    void shiftComputerKeys(int octaves);
    void showRange(int lowest);

    juce::MidiMessageCollector* sink;
    juce::MidiKeyboardState state;
    juce::MidiKeyboardComponent keyboard{ state, juce::MidiKeyboardComponent::horizontalKeyboard };
    juce::TextButton octaveDown, octaveUp, panicButton;
    int baseNote;
    int lowestShown = 36; // five octaves from C2
    std::array<bool, 128> heldByComputer{};
    bool octaveKeyHeld = false;                // until Z and X are both seen let go
    std::array<bool, 32> keyWaitsForRelease{}; // held across an octave change: silent until let go
};
