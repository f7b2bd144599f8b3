/*
 * Ties the window's controls to MIDI learn: a right-click opens a menu that starts a learn or
 * forgets a controller, and the status line, tooltips and an outline show the outcome.
 * installMidiLearn fills learnableControls, the table from parameter to control that the menus,
 * tooltips and outline read, so it has to run before them. The bindings live in the processor; the
 * window keeps in shownLearning and shownLearnChanges only what it last displayed.
 * refreshMidiLearnDisplay compares that copy with the present state, after a menu action or when
 * the timer sees a new change count.
 */
#include "editor/EditorTexts.h"
#include "editor/Palette.h"

#include "editor/PluginEditor.h"
#include <algorithm>

using Editor = ZYRVSTAudioProcessorEditor;
using P = quelo::AudioParameter;

void Editor::installMidiLearn()
{
    // The returned handler outlives this call, so it takes the parameter by value; the three
    // helpers below may capture by reference, as they run only inside this function.
    auto offerMenu = [this](P parameter)
    {
        return [this, parameter]
        {
            // Looked up at the click, because the handler is made before the control is entered in
            // the table.
            auto& control = controlFor(parameter);
            midiLearnMenu(parameter).showMenuAsync(
                juce::PopupMenu::Options().withTargetComponent(&control).withMousePosition());
        };
    };
    auto knob = [&](Dial& dial, P parameter)
    {
        dial.slider.onContextMenu = offerMenu(parameter);
        // The enum value is the index, and refreshMidiLearnDisplay casts the index back, so the
        // order of the calls below does not matter.
        learnableControls[(size_t) parameter] = &dial.slider;
    };
    auto list = [&](LabeledCombo& labeled, P parameter)
    {
        labeled.combo.onContextMenu = offerMenu(parameter);
        learnableControls[(size_t) parameter] = &labeled.combo;
    };
    auto toggle = [&](LabeledToggle& labeled, P parameter)
    {
        labeled.button.onContextMenu = offerMenu(parameter);
        learnableControls[(size_t) parameter] = &labeled.button;
    };

    list(oscTypeCombo, P::oscType);
    list(waveCombo, P::wave);
    knob(tuneDial, P::tune);
    knob(edit1Dial, P::edit1);
    knob(edit2Dial, P::edit2);
    knob(glideDial, P::glide);
    list(filterTypeCombo, P::filterType);
    knob(cutoffDial, P::cutoff);
    knob(resonanceDial, P::resonance);
    knob(egIntDial, P::egInt);
    knob(driveDial, P::drive);
    knob(egTimeDial, P::egTime);
    toggle(ampEgToggle, P::ampEg);
    toggle(rollToggle, P::roll);
    list(rollTypeCombo, P::rollType);
    list(modTypeCombo, P::modType);
    knob(modDepthDial, P::modDepth);
    knob(modSpeedDial, P::modSpeed);
    list(modDestCombo, P::modDest);
    toggle(bpmSyncToggle, P::bpmSync);
    list(fxSelectCombo, P::fxSelect);
    list(fxChainCombo, P::fxChain);
    list(fx1TypeCombo, P::fx1Type);
    list(fx2TypeCombo, P::fx2Type);
    list(fx3TypeCombo, P::fx3Type);
    knob(fx1Edit1Dial, P::fx1Edit1);
    knob(fx2Edit1Dial, P::fx2Edit1);
    knob(fx3Edit1Dial, P::fx3Edit1);
    knob(fx1Edit2Dial, P::fx1Edit2);
    knob(fx2Edit2Dial, P::fx2Edit2);
    knob(fx3Edit2Dial, P::fx3Edit2);
    // A null entry would be dereferenced by controlFor, so a new parameter needs a line above.
    jassert(std::find(learnableControls.begin(), learnableControls.end(), nullptr) == learnableControls.end());

    // With true the listener also hears the mouse events of all nested children, not just those of
    // the window's background.
    addMouseListener(&learnCanceller, true);
    refreshMidiLearnDisplay();
}

juce::Component& Editor::controlFor(P parameter)
{
    return *learnableControls[(size_t) parameter]; // every parameter has one (installMidiLearn)
}

juce::PopupMenu Editor::midiLearnMenu(P parameter)
{
    namespace text = quelo::editortext;
    // The menu outlives a call; a window closed meanwhile must not be reached through it.
    juce::Component::SafePointer<Editor> window(this);
    juce::PopupMenu menu;
    menu.addItem(text::learnMidiCc,
                 [window, parameter]
                 {
                     if (window == nullptr)
                         return;
                     window->processorRef.getMidiLearn().learn(parameter);
                     window->refreshMidiLearnDisplay();
                 });
    // Tests whether there is a binding, not the number, so a parameter bound to CC 0 gets its row
    // too.
    if (const auto controller = processorRef.getMidiLearn().controllerOf(parameter))
        menu.addItem(text::forgetCc(*controller),
                     [window, parameter]
                     {
                         if (window == nullptr)
                             return;
                         window->processorRef.getMidiLearn().forget(parameter);
                         window->refreshMidiLearnDisplay();
                     });
    return menu;
}

bool Editor::cancelMidiLearn()
{
    // A controller may have bound the parameter a moment ago: that binding stands.
    if (!processorRef.getMidiLearn().cancelLearning())
        return false;
    // Cleared before the refresh below, which would otherwise take the learn as ended elsewhere
    // and write its own status. With it empty the refresh sees no change and does not repaint,
    // hence the repaint here.
    shownLearning.reset();
    repaint(); // the outline goes
    seedLabel.setText(quelo::editortext::learnCancelled, juce::dontSendNotification);
    seedLabel.setTooltip({});
    refreshMidiLearnDisplay();
    return true;
}

void Editor::refreshMidiLearnDisplay()
{
    namespace text = quelo::editortext;
    auto& learn = processorRef.getMidiLearn();
    // Read before the bindings: a change that arrives during the loop leaves the counts different,
    // and the next timer tick refreshes again.
    shownLearnChanges = learn.changeCount();
    for (size_t i = 0; i < learnableControls.size(); ++i)
    {
        auto* control = learnableControls[i];
        const auto controller = learn.controllerOf((P) i);
        if (auto* tooltip = dynamic_cast<juce::SettableTooltipClient*>(control))
            tooltip->setTooltip(controller ? text::boundCcTip(*controller) : juce::String());
    }

    const auto learning = learn.learningParameter();
    // If no learn runs now and none was shown before, neither branch applies and the status line
    // keeps its text.
    if (learning)
    {
        seedLabel.setText(text::learningStatus, juce::dontSendNotification);
        seedLabel.setTooltip({});
    }
    else if (shownLearning)
    {
        // The learn ended without a cancel from here: a controller was bound, or a restored state
        // ended it.
        const auto controller = learn.controllerOf(*shownLearning);
        const auto name = processorRef.apvts.getParameter(quelo::idOf(*shownLearning))->getName(64);
        seedLabel.setText(controller ? text::learnedStatus(name, *controller) : juce::String(text::learnCancelled),
                          juce::dontSendNotification);
        seedLabel.setTooltip({});
    }
    if (learning != shownLearning)
        repaint(); // the outline of the control that waits for a controller
    // Stored last, since the branch and the comparison above need the previous value.
    shownLearning = learning;
}

void Editor::paintMidiLearnOutline(juce::Graphics& g)
{
    if (!shownLearning)
        return;
    auto& control = controlFor(*shownLearning);
    // The control's bounds are relative to its own parent, such as a Dial, and must be converted
    // to window coordinates.
    const auto area = getLocalArea(control.getParentComponent(), control.getBounds()).toFloat();
    g.setColour(zyrRed);
    // The line covers 1.75 to 4.25 pixels outside the control. The focus outline, drawn later,
    // covers 1 to 3, so this one still shows around it.
    g.drawRoundedRectangle(area.expanded(3.0f), 4.0f, 2.5f);
}
