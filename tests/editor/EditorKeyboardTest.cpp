/*
 * Drives the editor through key presses and accessibility handlers, then checks which control has
 * the focus and which values reach the parameters. Parameters a test needs are set before the
 * window is opened from the fixture, and a ShownEditor puts it on a desktop where focus or
 * screen-reader output is tested. Keys go straight to keyPressed. Knob values are read back at
 * once through raw, while button clicks need the message loop to run first.
 */
#include "support/EditorFixture.h"
#include "support/MessageLoop.h"

#include <cmath>

using namespace quelo::test;

namespace
{
/** The window on a virtual display, where keyboard focus exists. */
struct ShownEditor
{
    // Keeps a reference only, so the editor has to outlive this object. The tests open it first
    // and declare this afterwards, which makes the window leave the desktop before the editor
    // goes.
    explicit ShownEditor(ZYRVSTAudioProcessorEditor& e) : editor(e)
    {
        // Adding it to the desktop gives the editor a native peer. Without one, and without being
        // visible, a component cannot take the keyboard focus.
        editor.addToDesktop(0);
        editor.setVisible(true);
    }
    // Runs on an early return from a failed ASSERT as well, so no window stays behind for the next
    // test.
    ~ShownEditor() { editor.removeFromDesktop(); }
    ZYRVSTAudioProcessorEditor& editor;
};

juce::Component* focused()
{
    return juce::Component::getCurrentlyFocusedComponent();
}

// Stops descending at the first slider, list or button on a branch. Their own children, such as a
// knob's text box, are parts of one control and must not count as separate Tab stops.
void collectControls(juce::Component& parent, juce::Array<juce::Component*>& found)
{
    for (auto* child : parent.getChildren())
    {
        if (dynamic_cast<juce::Slider*>(child) != nullptr || dynamic_cast<juce::ComboBox*>(child) != nullptr ||
            dynamic_cast<juce::Button*>(child) != nullptr)
            found.add(child);
        else
            collectControls(*child, found);
    }
}
} // namespace

TEST_F(EditorTest, TabAndShiftTabReachEveryControlInPanelOrder)
{
    auto& e = open();
    ShownEditor shown(e);
    // A component without a handler gives an empty title, which then shows up as a gap in the
    // compared list.
    const auto titleOf = [](juce::Component* c)
    { return c->getAccessibilityHandler() != nullptr ? c->getAccessibilityHandler()->getTitle() : juce::String(); };

    // The window reads left to right and top to bottom: the header, then each panel.
    const juce::StringArray expected{ "LOAD PCM BANK", "RANDOM",     "SEED --",  "IMPORT PRESET", "PRESET",
                                      "TYPE",          "WAVE / PCM", "WAVEFORM", "OSC2 PITCH",    "PITCH / TUNE",
                                      "GLIDE",         "EG TIME",    "ROLL",     "ROLL TYPE",     "AMP EG",
                                      "SPEED",         "DEPTH",      "TYPE",     "DESTINATION",   "BPM SYNC",
                                      "CUTOFF",        "RESONANCE",  "EG INT",   "DRIVE",         "TYPE",
                                      "FX1 TYPE",      "TIME",       "LEVEL",    "FX2 TYPE",      "TIME",
                                      "LEVEL",         "FX3 TYPE",   "TIME",     "LEVEL",         "FX SELECT",
                                      "FX CHAIN" };

    // A click on a panel's background leaves no control focused; Tab starts from the window.
    e.fxSection.grabKeyboardFocus();
    // The rest of the walk depends on this start: with a control focused instead, the first Tab
    // would not be the window's to handle.
    ASSERT_EQ(focused(), &e);
    juce::StringArray visited;
    // The first Tab is handled by the window itself, since it has the focus. The later steps go
    // from control to control as JUCE's own Tab handling does.
    ASSERT_TRUE(e.keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    visited.add(titleOf(focused()));
    // Starts at 1 because the window's Tab has already visited the first of the 36 titles, leaving
    // 35 moves.
    for (int i = 1; i < expected.size(); ++i)
    {
        focused()->moveKeyboardFocusToSibling(true);
        visited.add(titleOf(focused()));
    }
    EXPECT_EQ(visited.joinIntoString(", "), expected.joinIntoString(", "));

    // Every control of the window is among them.
    juce::Array<juce::Component*> controls;
    collectControls(e, controls);
    const auto order = e.controlsInFocusOrder();
    // Compared by pointer, not by title, because TYPE, TIME and LEVEL each occur three times.
    for (auto* control : controls)
        EXPECT_NE(std::find(order.begin(), order.end(), control), order.end())
            << titleOf(control) << " cannot be reached with Tab";

    // The loop ended on the last control, FX CHAIN, so one step back has to land on FX SELECT.
    focused()->moveKeyboardFocusToSibling(false);
    EXPECT_EQ(titleOf(focused()), "FX SELECT") << "Shift+Tab goes back";
    e.grabKeyboardFocus();
    e.keyPressed(juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ(titleOf(focused()), "FX CHAIN") << "Shift+Tab from the window goes to the last control";

    // The focus is drawn: the outline changes the picture around the focused control.
    e.cutoffDial.slider.grabKeyboardFocus();
    // Both pictures are taken with nothing changed but the focus, so a pixel that differs can only
    // come from how the focus is drawn.
    const auto withFocus = e.createComponentSnapshot(e.getLocalBounds());
    e.unfocusAllComponents();
    const auto without = e.createComponentSnapshot(e.getLocalBounds());
    // The dial's bounds are relative to the filter panel and are converted to the editor's
    // coordinates, as the snapshots cover the whole editor. The 3 extra pixels take in an outline
    // drawn just outside the dial.
    const auto around = e.getLocalArea(&e.filterSection, e.cutoffDial.getBounds()).expanded(3);
    bool differs = false;
    for (int y = around.getY(); y < around.getBottom() && !differs; ++y)
        for (int x = around.getX(); x < around.getRight() && !differs; ++x)
            differs = withFocus.getPixelAt(x, y) != without.getPixelAt(x, y);
    EXPECT_TRUE(differs);
}

TEST_F(EditorTest, KeysMoveKnobsToggleSwitchesOpenListsAndRunCommands)
{
    set("cutoff", 127.0f);
    auto& e = open();
    ShownEditor shown(e);

    auto& knob = e.cutoffDial.slider;
    knob.grabKeyboardFocus();
    // The moves build on each other, so their order matters. From 127, Page Down takes off 10
    // (117) and Down takes off 1 (116). Home goes to 0, from where Up and Page Up give 1 and 11.
    // The last Page Up starts at 127 and must stay there.
    const struct
    {
        int key;
        float expected;
    } moves[] = {
        { juce::KeyPress::pageDownKey, 117 }, { juce::KeyPress::downKey, 116 },   { juce::KeyPress::upKey, 117 },
        { juce::KeyPress::homeKey, 0 },       { juce::KeyPress::upKey, 1 },       { juce::KeyPress::pageUpKey, 11 },
        { juce::KeyPress::endKey, 127 },      { juce::KeyPress::pageUpKey, 127 },
    };
    for (const auto& move : moves)
    {
        EXPECT_TRUE(knob.keyPressed(juce::KeyPress(move.key)));
        EXPECT_EQ(raw("cutoff"), move.expected) << "after key " << move.key;
    }

    e.rollToggle.button.grabKeyboardFocus();
    // Called through the Component base, where keyPressed is public.
    auto& rollSwitch = static_cast<juce::Component&>(e.rollToggle.button);
    EXPECT_TRUE(rollSwitch.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_TRUE(runMessagesUntil([&] { return raw("roll") == 1.0f; })) << "a click is delivered as a message";
    rollSwitch.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey));
    EXPECT_TRUE(runMessagesUntil([&] { return raw("roll") == 0.0f; }));

    auto& list = e.filterTypeCombo.combo;
    list.grabKeyboardFocus();
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    // The popup is closed again afterwards, so that it does not stay open over the next control.
    EXPECT_TRUE(list.isPopupActive());
    list.hidePopup();

    e.randomButton.grabKeyboardFocus();
    EXPECT_TRUE(static_cast<juce::Component&>(e.randomButton).keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    // The command runs from a posted click, so the wait is for the label to leave its opening
    // text. The next check then makes sure that what replaced it is still a seed line.
    EXPECT_TRUE(runMessagesUntil([&] { return e.seedLabel.getText() != "SEED --"; }));
    EXPECT_TRUE(e.seedLabel.getText().startsWith("SEED ")) << e.seedLabel.getText();
}

TEST_F(EditorTest, ScreenReadersGetEachControlsCaptionValueAndRole)
{
    set("fx1Type", 9); // PITCH SHIFTER: its first knob is a pitch in cents
    set("fx1Edit1", 127);
    set("ampEg", 1);
    auto& e = open();
    ShownEditor shown(e); // JUCE gives accessibility to what is on the screen

    // An empty expected value means the value is not checked, which suits buttons and the empty
    // preset list. A failed ASSERT leaves only this lambda, so the remaining controls are still
    // checked.
    const auto check =
        [](juce::Component& control, juce::AccessibilityRole role, const juce::String& title, const juce::String& value)
    {
        auto* handler = control.getAccessibilityHandler();
        ASSERT_NE(handler, nullptr) << title;
        EXPECT_EQ(handler->getRole(), role) << title;
        EXPECT_EQ(handler->getTitle(), title);
        auto* valueInterface = handler->getValueInterface();
        if (value.isNotEmpty())
        {
            ASSERT_NE(valueInterface, nullptr) << title;
            EXPECT_EQ(valueInterface->getCurrentValueAsString(), value) << title;
        }
    };
    check(e.cutoffDial.slider, juce::AccessibilityRole::slider, "CUTOFF", "127");
    e.cutoffDial.slider.getAccessibilityHandler()->getValueInterface()->setValue(std::nan(""));
    EXPECT_EQ(raw("cutoff"), 127.0f) << "a value that is no number changes nothing";
    // The parameter stands at 127, yet the text read out is in the effect's own unit, so a screen
    // reader hears what the knob shows.
    check(e.fx1Edit1Dial.slider, juce::AccessibilityRole::slider, "PITCH", "2400 cents");
    check(e.egIntDial.slider, juce::AccessibilityRole::slider, "EG INT", "0");
    check(e.filterTypeCombo.combo, juce::AccessibilityRole::comboBox, "TYPE", "LPF");
    check(e.waveCombo.combo, juce::AccessibilityRole::comboBox, "WAVE / PCM", "Saw");
    check(e.presetBox, juce::AccessibilityRole::comboBox, "PRESET", "");
    check(e.ampEgToggle.button, juce::AccessibilityRole::toggleButton, "AMP EG", "");
    check(e.randomButton, juce::AccessibilityRole::button, "RANDOM", "");

    // The caption follows the type, and so does what is read out.
    e.oscTypeCombo.combo.setSelectedItemIndex(2, juce::sendNotificationSync); // Chord OSC
    EXPECT_EQ(e.edit1Dial.slider.getAccessibilityHandler()->getTitle(), "CHORD NAME");
    EXPECT_EQ(e.edit1Dial.slider.getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(),
              e.edit1Dial.slider.getTextFromValue(e.edit1Dial.slider.getValue()));
}

// The first pair of texts comes from values set before opening, the second from changes made while
// the window is open. Those are read at once, whereas the click at the end has to wait for its
// message.
TEST_F(EditorTest, SwitchesSayOnAndOff)
{
    set("roll", 1);
    auto& e = open();
    EXPECT_EQ(e.rollToggle.button.getButtonText(), "ON");
    EXPECT_EQ(e.ampEgToggle.button.getButtonText(), "OFF");
    set("roll", 0);
    set("ampEg", 1);
    EXPECT_EQ(e.rollToggle.button.getButtonText(), "OFF");
    EXPECT_EQ(e.ampEgToggle.button.getButtonText(), "ON");
    e.bpmSyncToggle.button.triggerClick(); // a click is delivered as a message
    EXPECT_TRUE(runMessagesUntil([&] { return e.bpmSyncToggle.button.getButtonText() == "ON"; }));
    EXPECT_EQ(raw("bpmSync"), 1.0f);
}
