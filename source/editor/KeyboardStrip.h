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

    /** Follows the state of the mapped computer keys: starts and ends their notes. isDown tells
        whether a key (by its character) is held; by default, from the real keyboard. */
    void updateComputerKeys(const std::function<bool(juce::juce_wchar)>& isDown);
    void updateComputerKeys();
    /** Z, X and Escape; true when the key was one of them. */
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

    juce::MidiMessageCollector* sink;
    juce::MidiKeyboardState state;
    juce::MidiKeyboardComponent keyboard{ state, juce::MidiKeyboardComponent::horizontalKeyboard };
    juce::TextButton octaveDown{ "<" }, octaveUp{ ">" }, panicButton{ "PANIC" };
    int baseNote;
    int lowestShown = 36; // five octaves from C2
    std::array<bool, 128> heldByComputer{};
};
