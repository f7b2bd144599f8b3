/*
 * Follows MIDI learn from a right-click on a control to a bound controller, and checks the
 * gestures told to parameter listeners. A menu entry starts learning, a control change played into
 * the processor completes it, and the message loop then carries the result to the tooltip and the
 * status line. Menus are inspected and their actions run directly, without being shown. Mouse
 * events are built by hand and passed to a component, or sent through the peer where mouse
 * listeners have to hear them.
 */
#include "support/EditorFixture.h"
#include "support/MessageLoop.h"

using namespace quelo::test;
using P = quelo::AudioParameter;

namespace
{
// The iterator starts in front of the first item, so next comes before each read. Submenus are not
// entered.
juce::StringArray itemTexts(const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator item(menu); item.next();)
        texts.add(item.getItem().text);
    return texts;
}

// Runs the action of the first item with this text, as picking it would. FAIL returns from this
// helper only, so the calling test goes on and may report further failures.
void choose(const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator item(menu); item.next();)
        if (item.getItem().text == text && item.getItem().action != nullptr)
            return item.getItem().action();
    FAIL() << "no item " << text;
}

// A single click without movement: press and current position are both (5, 5), at the same time.
// Passing it straight to mouseDown reaches that component alone, not the mouse listeners
// registered on it.
juce::MouseEvent pressOn(juce::Component& target, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             { 5.0f, 5.0f },
             mods,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &target,
             &target,
             now,
             { 5.0f, 5.0f },
             now,
             1,
             false };
}

/** A click through the window's peer, as the display sends it, so listeners hear it too; near
    the target's top left corner, on a panel's title. */
void clickThroughThePeer(juce::Component& window, juce::Component& target)
{
    // There is a peer only after addToDesktop, so callers have to show the window first.
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    // With the filter panel at (373, 372), the point (8, 4) becomes (381, 376) in the window. The
    // panel's controls start at y 40, so none of them is hit.
    const auto at = window.getLocalPoint(&target, juce::Point<int>(8, 4)).toFloat();
    const auto time = juce::Time::currentTimeMillis();
    using Source = juce::MouseInputSource::InputSourceType;
    peer->handleMouseEvent(Source::mouse, at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f,
                           time);
    // The release carries no button modifiers, which is how the peer recognises that the button
    // went up.
    peer->handleMouseEvent(Source::mouse, at, juce::ModifierKeys(), 0.0f, 0.0f, time + 10);
}
} // namespace

TEST_F(EditorTest, EveryParametersOwnControlOffersMidiLearnOnARightClickAndKeepsItsLeftClick)
{
    auto& e = open();
    e.addToDesktop(0);
    e.setVisible(true);
    // Goes through the whole enum by index, so a newly added parameter without a control of its
    // own is noticed here.
    for (size_t i = 0; i < quelo::audioParameterCount; ++i)
    {
        const auto parameter = (P) i;
        const auto* id = quelo::idOf(parameter);
        auto& control = e.controlFor(parameter);

        // The control is the one that edits this parameter, as its value shows.
        if (auto* knob = dynamic_cast<ZYRVSTAudioProcessorEditor::KnobSlider*>(&control))
            EXPECT_EQ(knob->parameter, processor.apvts.getParameter(id)) << id;
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*>(&control))
        {
            set(id, 1);
            EXPECT_TRUE(runMessagesUntil([toggle] { return toggle->getToggleState(); })) << id;
        }
        else if (auto* list = dynamic_cast<juce::ComboBox*>(&control); list != nullptr && parameter != P::wave)
        {
            set(id, 2);
            // Item ids start at 1, so parameter value 2 selects the item with id 3. The wave
            // parameter is left out of this branch and its list is identified by address instead.
            EXPECT_TRUE(runMessagesUntil([list] { return list->getSelectedId() == 3; })) << id;
        }
        else
            EXPECT_EQ(&control, &e.waveCombo.combo) << id;

        // For a control that is not a button this is a dummy, as the comparison below is made for
        // buttons only.
        const bool before =
            dynamic_cast<juce::Button*>(&control) ? dynamic_cast<juce::Button&>(control).getToggleState() : false;
        const auto rightClick = pressOn(control, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
        control.mouseDown(rightClick);
        control.mouseUp(rightClick); // where a button would switch
        // At once: on a display without a desktop, a menu closes itself when the app is not in front.
        EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus()) << id << ": no menu";
        if (auto* button = dynamic_cast<juce::Button*>(&control))
        {
            EXPECT_EQ(button->getToggleState(), before) << id << ": a right-click never switches";
        }
        // The condition never becomes true, so this only gives pending messages, such as those of
        // the closed menu, time to run before the next control is tried.
        runMessagesUntil([] { return false; }, 20);
    }
    e.removeFromDesktop();
}

// The counterpart to the test above: taking over the right button must not cost the left one its
// normal effect.
TEST_F(EditorTest, ALeftClickStillSwitchesASwitchAndOpensAList)
{
    auto& e = open();
    e.addToDesktop(0);
    e.setVisible(true);
    const auto leftClick = [](juce::Component& control)
    {
        const auto click = pressOn(control, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
        control.mouseDown(click);
        control.mouseUp(pressOn(control, juce::ModifierKeys()));
    };
    leftClick(e.rollToggle.button);
    EXPECT_TRUE(e.rollToggle.button.getToggleState());
    // The call returns true if it closed a menu, so false shows that the left click opened none.
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus()) << "no learn menu";
    leftClick(e.filterTypeCombo.combo);
    EXPECT_TRUE(e.filterTypeCombo.combo.isPopupActive());
    e.filterTypeCombo.combo.hidePopup();
    runMessagesUntil([] { return false; }, 20);
    e.removeFromDesktop();
}

TEST_F(EditorTest, LearningShowsItselfEndsAtEscapeOrAClickAndTheBindingShowsInTooltipAndMenu)
{
    auto& e = open();
    e.addToDesktop(0);
    e.setVisible(true);
    auto& learn = processor.getMidiLearn();
    // Has to come before the control changes below are played into the processor.
    processor.prepareToPlay(48000.0, 64);

    // An unbound parameter offers learning only. The entry to forget a controller appears once
    // there is a binding, as the later menu shows.
    EXPECT_EQ(itemTexts(e.midiLearnMenu(P::cutoff)), juce::StringArray("Learn MIDI CC"));
    choose(e.midiLearnMenu(P::cutoff), "Learn MIDI CC");
    EXPECT_EQ(learn.learningParameter(), P::cutoff);
    EXPECT_EQ(e.seedLabel.getText(), "Move a MIDI controller");
    EXPECT_TRUE(e.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(learn.learningParameter().has_value());
    EXPECT_EQ(e.seedLabel.getText(), "MIDI learn cancelled");
    // An Escape that cancels nothing is reported as unhandled, so it can still serve whoever else
    // listens for it.
    EXPECT_FALSE(e.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey))) << "nothing left to cancel";

    choose(e.midiLearnMenu(P::cutoff), "Learn MIDI CC");
    // Sent through the peer because the cancelling click may land on any part of the window, here
    // a panel and not the editor itself.
    clickThroughThePeer(e, e.filterSection);
    EXPECT_FALSE(learn.learningParameter().has_value()) << "a second click cancels";

    choose(e.midiLearnMenu(P::cutoff), "Learn MIDI CC");
    // The parameter being learned takes the first controller that moves. The tooltip follows on
    // the message thread, hence the wait.
    controlChangeBlock(processor, 74);
    EXPECT_TRUE(runMessagesUntil([&] { return e.cutoffDial.slider.getTooltip() == "MIDI CC 74"; }));
    EXPECT_EQ(e.seedLabel.getText(), "Cutoff: CC 74");
    // The menu is built anew for each call, so it reflects the binding made just before.
    EXPECT_EQ(itemTexts(e.midiLearnMenu(P::cutoff)), juce::StringArray({ "Learn MIDI CC", "Forget CC 74" }));

    // Moving the controller to another parameter moves the tooltip with it.
    choose(e.midiLearnMenu(P::roll), "Learn MIDI CC");
    // A controller drives one parameter at a time: learning CC 74 for roll takes it away from
    // cutoff.
    controlChangeBlock(processor, 74);
    EXPECT_TRUE(runMessagesUntil([&] { return e.rollToggle.button.getTooltip() == "MIDI CC 74"; }));
    EXPECT_EQ(e.cutoffDial.slider.getTooltip(), "");

    choose(e.midiLearnMenu(P::roll), "Forget CC 74");
    // Forgetting takes effect at once, so neither the binding nor the tooltip needs the message
    // loop here.
    EXPECT_FALSE(learn.controllerOf(P::roll).has_value());
    EXPECT_EQ(e.rollToggle.button.getTooltip(), "");
    e.removeFromDesktop();
}

TEST_F(EditorTest, AWindowClosedDuringADragEndsItsGestureAndDeliveriesHaveTheirOwnAgain)
{
    // Counts gesture starts and ends. A host expects them in pairs, so an end that never comes
    // would leave the parameter held.
    struct Gestures final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged(int, float) override {}
        void parameterGestureChanged(int, bool starting) override { (starting ? begun : ended)++; }
        int begun = 0, ended = 0;
    } gestures;
    auto* cutoff = processor.apvts.getParameter("cutoff");
    cutoff->addListener(&gestures);

    auto& e = open();
    e.addToDesktop(0);
    e.setVisible(true);
    auto& knob = e.controlFor(P::cutoff);
    // The press is never released, which leaves the gesture open on purpose.
    knob.mouseDown(pressOn(knob, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    ASSERT_EQ(gestures.begun, 1) << "the drag began a gesture";
    ASSERT_EQ(gestures.ended, 0);
    // From here on e and knob refer to destroyed objects, so the rest of the test uses the
    // processor alone.
    editor.reset(); // closed before the mouse goes up
    EXPECT_EQ(gestures.ended, 1);

    // A controller's move is then told inside a gesture of its own.
    auto& learn = processor.getMidiLearn();
    processor.prepareToPlay(48000.0, 256);
    // The single event below both completes the learning and causes one delivery. deliverChanges
    // is called by hand, so the result does not depend on the message loop.
    learn.learn(P::cutoff);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 74, 20), 0);
    processor.processBlock(buffer, midi);
    learn.deliverChanges();
    // One pair from the drag and one from the delivery. A drag still counted as open would have
    // kept the delivery from starting its own.
    EXPECT_EQ(gestures.begun, 2);
    EXPECT_EQ(gestures.ended, 2);
    // The parameter outlives the local listener, so it must not keep a pointer to it.
    cutoff->removeListener(&gestures);
}
