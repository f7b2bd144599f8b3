/*
 * Turns mouse clicks and computer keys into notes in one juce::MidiKeyboardState, which lights the
 * keys on screen and passes its note changes to the sink as a listener. Computer keys are polled:
 * updateComputerKeys compares what is down now with heldByComputer and sends only the difference,
 * so it has to be called again and again. The octave and panic keys come in as key presses through
 * handleCommandKey instead, but rely on the same polling to notice their release. Two positions
 * move separately: baseNote for the computer keys and lowestShown for the view.
 */
#include "editor/KeyboardStrip.h"

#include "editor/ComputerKeyboard.h"
#include "editor/EditorTexts.h"
#include "editor/Palette.h"

namespace
{
// Whole octaves only: resized() works out the white keys as shownNotes * 7 / 12, here 35.
constexpr int shownNotes = 5 * 12;

juce::MidiMessage stamped(juce::MidiMessage message)
{
    // The collector places a message by its time stamp, in seconds on this same clock.
    message.setTimeStamp(juce::Time::getMillisecondCounterHiRes() * 0.001);
    return message;
}
} // namespace

KeyboardStrip::KeyboardStrip(juce::MidiMessageCollector* midiSink)
    : sink(midiSink)
    , octaveDown(quelo::editortext::octaveDownButton)
    , octaveUp(quelo::editortext::octaveUpButton)
    , panicButton(quelo::editortext::panicButton)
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
    // Note 60 is labelled C4, so the first key shown, note 36, reads C2.
    keyboard.setOctaveForMiddleC(4);
    keyboard.setScrollButtonsVisible(false);
    addAndMakeVisible(keyboard);

    for (auto* button : { &octaveDown, &octaveUp, &panicButton })
    {
        button->setWantsKeyboardFocus(false);
        addAndMakeVisible(*button);
    }
    octaveDown.setTooltip(quelo::editortext::octaveDownTip);
    octaveUp.setTooltip(quelo::editortext::octaveUpTip);
    panicButton.setTooltip(quelo::editortext::panicTip);
    octaveDown.onClick = [this] { shiftKeys(-1); };
    octaveUp.onClick = [this] { shiftKeys(1); };
    panicButton.onClick = [this] { panic(); };
}

KeyboardStrip::~KeyboardStrip()
{
    if (sink != nullptr)
    {
        // Channel 0 means all channels. The sink must still be listening here, or it would never
        // get the note-offs.
        state.allNotesOff(0);
        state.removeListener(sink);
    }
}

void KeyboardStrip::updateComputerKeys(const std::function<bool(juce::juce_wchar)>& isDown, bool mayStart)
{
    const juce::String keys(quelo::computerkeys::noteKeys);
    for (int i = 0; i < keys.length(); ++i)
    {
        const auto key = keys[i];
        const auto note = quelo::computerkeys::noteForKey(key, baseNote);
        if (!note)
            continue;
        auto& held = heldByComputer[(size_t) *note];
        const bool down = isDown(key);
        auto& waiting = keyWaitsForRelease[(size_t) i];
        // The mark survives only while the key stays down; the first poll that finds it up clears
        // it.
        waiting = waiting && down;
        // mayStart holds back new notes only. A key let go while the user types still ends its
        // note below.
        if (down && !held && mayStart && !waiting)
        {
            state.noteOn(1, *note, (float) quelo::computerkeys::velocity / 127.0f);
            held = true;
        }
        else if (!down && held)
        {
            state.noteOff(1, *note, 0.0f);
            held = false;
        }
    }
    if (!isDown(quelo::computerkeys::octaveDownKey) && !isDown(quelo::computerkeys::octaveUpKey))
        octaveKeyHeld = false;
}

void KeyboardStrip::updateComputerKeys()
{
    const bool typing = dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent()) != nullptr;
    const auto modifiers = juce::ModifierKeys::getCurrentModifiersRealtime();
    const bool chord = modifiers.isCommandDown() || modifiers.isCtrlDown() || modifiers.isAltDown();
    updateComputerKeys([](juce::juce_wchar key) { return juce::KeyPress::isKeyCurrentlyDown((int) key); },
                       !typing && !chord);
}

void KeyboardStrip::releaseComputerKeys()
{
    // Goes through notes rather than keys, so the result does not depend on where baseNote is now.
    for (int note = 0; note < 128; ++note)
        if (heldByComputer[(size_t) note])
        {
            state.noteOff(1, note, 0.0f);
            heldByComputer[(size_t) note] = false;
        }
}

bool KeyboardStrip::handleCommandKey(const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (modifiers.isCommandDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;
    const auto typed = key.getTextCharacter() != 0 ? key.getTextCharacter() : (juce::juce_wchar) key.getKeyCode();
    const auto character = juce::CharacterFunctions::toLowerCase(typed);
    if (key == juce::KeyPress::escapeKey)
        panic();
    else if (character == quelo::computerkeys::octaveDownKey || character == quelo::computerkeys::octaveUpKey)
    {
        // Key repeat calls this again while the key is down. Only updateComputerKeys clears the
        // flag, once it finds both octave keys up.
        if (!octaveKeyHeld)
            shiftComputerKeys(character == quelo::computerkeys::octaveUpKey ? 1 : -1);
        octaveKeyHeld = true;
    }
    else
        return quelo::computerkeys::noteForKey(character, baseNote).has_value(); // played by updateComputerKeys
    return true;
}

void KeyboardStrip::panic()
{
    heldByComputer.fill(false);
    // This sends note-offs only for notes the state knows to be on; the message below goes
    // straight to the sink for the others.
    state.allNotesOff(0);
    if (sink != nullptr)
        sink->addMessageToQueue(stamped(juce::MidiMessage::allNotesOff(1)));
}

// Moves the view alone; the notes of the computer keys stay where they are.
void KeyboardStrip::shiftKeys(int octaves)
{
    showRange(lowestShown + 12 * octaves);
}

void KeyboardStrip::showRange(int lowest)
{
    // The lowest note stays within 0 to 60, so the view ends at 119 at most: from 36, three shifts
    // up give 48, 60 and 60 again.
    lowestShown = juce::jlimit(0, 120 - shownNotes, lowest);
    keyboard.setAvailableRange(lowestShown, lowestShown + shownNotes - 1);
}

void KeyboardStrip::shiftComputerKeys(int octaves)
{
    // A note held across the change would otherwise never end: its key now maps to another note.
    // The key stays silent until it is let go, rather than starting the new note by itself.
    const int keyCount = juce::String(quelo::computerkeys::noteKeys).length();
    for (int i = 0; i < keyCount; ++i)
        if (baseNote + i < 128 && heldByComputer[(size_t) (baseNote + i)])
            keyWaitsForRelease[(size_t) i] = true;
    // Has to follow the loop above, which reads the heldByComputer entries that this clears.
    releaseComputerKeys();
    baseNote = quelo::computerkeys::shiftedBaseNote(baseNote, octaves);
    // The keys on screen follow, so the notes played from the computer keyboard light up.
    const int highest = baseNote + juce::String(quelo::computerkeys::noteKeys).length() - 1;
    // Puts baseNote two octaves from the left edge where the limits allow: a base of 24 shows
    // notes 0 to 59.
    if (baseNote < lowestShown || highest > lowestShown + shownNotes - 1)
        showRange(baseNote - 24);
}

void KeyboardStrip::paint(juce::Graphics& g)
{
    g.fillAll(zyrBlueDark);
}

void KeyboardStrip::resized()
{
    auto area = getLocalBounds().reduced(8, 6);
    auto buttons = area.removeFromLeft(72);
    // With 84 px of height inside the margins, both rows get 39 px and the gap 6.
    auto octaveRow = buttons.removeFromTop((buttons.getHeight() - 6) / 2);
    octaveDown.setBounds(octaveRow.removeFromLeft((octaveRow.getWidth() - 4) / 2));
    octaveUp.setBounds(octaveRow.withTrimmedLeft(4));
    panicButton.setBounds(buttons.withTrimmedTop(6));
    area.removeFromLeft(8);
    keyboard.setBounds(area);
    keyboard.setKeyWidth((float) area.getWidth() / (float) (shownNotes * 7 / 12));
}
