#include "editor/KeyboardStrip.h"

#include "editor/ComputerKeyboard.h"
#include "editor/Palette.h"

namespace
{
constexpr int shownNotes = 5 * 12;

juce::MidiMessage stamped(juce::MidiMessage message)
{
    message.setTimeStamp(juce::Time::getMillisecondCounterHiRes() * 0.001);
    return message;
}
} // namespace

KeyboardStrip::KeyboardStrip(juce::MidiMessageCollector* midiSink)
    : sink(midiSink)
    , baseNote(quelo::computerkeys::defaultBaseNote)
{
    if (sink != nullptr)
        state.addListener(sink);

    // The strip itself reads the computer keyboard, so the keys stay playable wherever the
    // focus is in the window; the on-screen keys take velocity from the click's height.
    keyboard.clearKeyMappings();
    keyboard.setWantsKeyboardFocus(false);
    keyboard.setVelocity(1.0f, true);
    keyboard.setAvailableRange(lowestShown, lowestShown + shownNotes - 1);
    keyboard.setOctaveForMiddleC(4);
    keyboard.setScrollButtonsVisible(false);
    addAndMakeVisible(keyboard);

    for (auto* button : { &octaveDown, &octaveUp, &panicButton })
    {
        button->setWantsKeyboardFocus(false);
        addAndMakeVisible(*button);
    }
    octaveDown.setTooltip("Shift the keys an octave down");
    octaveUp.setTooltip("Shift the keys an octave up");
    panicButton.setTooltip("All notes off (Escape)");
    octaveDown.onClick = [this] { shiftKeys(-1); };
    octaveUp.onClick = [this] { shiftKeys(1); };
    panicButton.onClick = [this] { panic(); };
}

KeyboardStrip::~KeyboardStrip()
{
    if (sink != nullptr)
    {
        state.allNotesOff(0);
        state.removeListener(sink);
    }
}

void KeyboardStrip::updateComputerKeys(const std::function<bool(juce::juce_wchar)>& isDown)
{
    const juce::String keys(quelo::computerkeys::noteKeys);
    for (int i = 0; i < keys.length(); ++i)
    {
        const auto key = keys[i];
        const auto note = quelo::computerkeys::noteForKey(key, baseNote);
        if (!note)
            continue;
        const bool down = isDown(key);
        if (down && !heldByComputer[(size_t) *note])
            state.noteOn(1, *note, (float) quelo::computerkeys::velocity / 127.0f);
        else if (!down && heldByComputer[(size_t) *note])
            state.noteOff(1, *note, 0.0f);
        heldByComputer[(size_t) *note] = down;
    }
}

void KeyboardStrip::updateComputerKeys()
{
    updateComputerKeys([](juce::juce_wchar key) { return juce::KeyPress::isKeyCurrentlyDown((int) key); });
}

bool KeyboardStrip::handleCommandKey(const juce::KeyPress& key)
{
    const auto typed = key.getTextCharacter() != 0 ? key.getTextCharacter() : (juce::juce_wchar) key.getKeyCode();
    const auto character = juce::CharacterFunctions::toLowerCase(typed);
    if (key == juce::KeyPress::escapeKey)
        panic();
    else if (character == quelo::computerkeys::octaveDownKey)
        shiftComputerKeys(-1);
    else if (character == quelo::computerkeys::octaveUpKey)
        shiftComputerKeys(1);
    else
        return quelo::computerkeys::noteForKey(character, baseNote).has_value(); // played by updateComputerKeys
    return true;
}

void KeyboardStrip::panic()
{
    heldByComputer.fill(false);
    state.allNotesOff(0);
    if (sink != nullptr)
        sink->addMessageToQueue(stamped(juce::MidiMessage::allNotesOff(1)));
}

void KeyboardStrip::shiftKeys(int octaves)
{
    lowestShown = juce::jlimit(0, 120 - shownNotes, lowestShown + 12 * octaves);
    keyboard.setAvailableRange(lowestShown, lowestShown + shownNotes - 1);
}

void KeyboardStrip::shiftComputerKeys(int octaves)
{
    // A note held across the change would otherwise never end: its key now maps to another note.
    for (int note = 0; note < 128; ++note)
        if (heldByComputer[(size_t) note])
        {
            state.noteOff(1, note, 0.0f);
            heldByComputer[(size_t) note] = false;
        }
    baseNote = quelo::computerkeys::shiftedBaseNote(baseNote, octaves);
}

void KeyboardStrip::paint(juce::Graphics& g)
{
    g.fillAll(zyrBlueDark);
}

void KeyboardStrip::resized()
{
    auto area = getLocalBounds().reduced(8, 6);
    auto buttons = area.removeFromLeft(72);
    auto octaveRow = buttons.removeFromTop((buttons.getHeight() - 6) / 2);
    octaveDown.setBounds(octaveRow.removeFromLeft((octaveRow.getWidth() - 4) / 2));
    octaveUp.setBounds(octaveRow.withTrimmedLeft(4));
    panicButton.setBounds(buttons.withTrimmedTop(6));
    area.removeFromLeft(8);
    keyboard.setBounds(area);
    keyboard.setKeyWidth((float) area.getWidth() / (float) (shownNotes * 7 / 12));
}
