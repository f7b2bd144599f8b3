#include "editor/Palette.h"
#include "editor/PluginEditor.h"

namespace
{
/** Walks a fixed list of controls, so that Tab skips the knobs' text boxes and captions. */
class FixedOrderTraverser : public juce::ComponentTraverser
{
public:
    FixedOrderTraverser(juce::Component& window, std::vector<juce::Component*> inOrder)
        : container(window)
        , order(std::move(inOrder))
    {
    }

    // A click on a background that takes no focus leaves it where it was, not on the first control.
    juce::Component* getDefaultComponent(juce::Component* parent) override
    {
        return parent == &container ? firstReachable(0, +1) : nullptr;
    }

    juce::Component* getNextComponent(juce::Component* current) override
    {
        return firstReachable(indexOf(current) + 1, +1);
    }

    juce::Component* getPreviousComponent(juce::Component* current) override
    {
        const int index = indexOf(current);
        return firstReachable((index < 0 ? (int) order.size() : index) - 1, -1);
    }

    std::vector<juce::Component*> getAllComponents(juce::Component*) override
    {
        std::vector<juce::Component*> reachable;
        for (auto* c : order)
            if (isReachable(*c))
                reachable.push_back(c);
        return reachable;
    }

private:
    static bool isReachable(juce::Component& c) { return c.isShowing() && c.isEnabled(); }

    /** The control that is or holds c (a knob's text box being typed into); -1 for none. */
    int indexOf(juce::Component* c) const
    {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == c || (c != nullptr && order[i]->isParentOf(c)))
                return (int) i;
        return -1;
    }

    juce::Component* firstReachable(int from, int direction) const
    {
        for (int i = from; i >= 0 && i < (int) order.size(); i += direction)
            if (isReachable(*order[(size_t) i]))
                return order[(size_t) i];
        return nullptr;
    }

    juce::Component& container;
    std::vector<juce::Component*> order;
};
} // namespace

std::vector<juce::Component*> ZYRVSTAudioProcessorEditor::controlsInFocusOrder()
{
    // Left to right and top to bottom, as the window reads.
    return { &pcmButton, &randomButton, &seedLabel, &importButton, &presetBox,
             // SYNTH OSCILLATOR
             &oscTypeCombo.combo, &waveCombo.combo, &edit1Dial.slider, &edit2Dial.slider,
             // PART COMMON
             &tuneDial.slider, &glideDial.slider, &egTimeDial.slider, &rollToggle.button, &rollTypeCombo.combo,
             &ampEgToggle.button,
             // MODULATION
             &modSpeedDial.slider, &modDepthDial.slider, &modTypeCombo.combo, &modDestCombo.combo,
             &bpmSyncToggle.button,
             // SYNTH FILTER
             &cutoffDial.slider, &resonanceDial.slider, &egIntDial.slider, &driveDial.slider, &filterTypeCombo.combo,
             // FX ENGINE
             &fx1TypeCombo.combo, &fx1Edit1Dial.slider, &fx1Edit2Dial.slider, &fx2TypeCombo.combo, &fx2Edit1Dial.slider,
             &fx2Edit2Dial.slider, &fx3TypeCombo.combo, &fx3Edit1Dial.slider, &fx3Edit2Dial.slider,
             &fxSelectCombo.combo, &fxChainCombo.combo };
}

std::unique_ptr<juce::ComponentTraverser> ZYRVSTAudioProcessorEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<FixedOrderTraverser>(*this, controlsInFocusOrder());
}

void ZYRVSTAudioProcessorEditor::globalFocusChanged(juce::Component*)
{
    repaint(); // the outline follows the focus
}

void ZYRVSTAudioProcessorEditor::paintOverChildren(juce::Graphics& g)
{
    paintMidiLearnOutline(g);
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || !isParentOf(focused))
        return;
    // A knob's text box being typed into counts as its knob.
    for (auto* control : controlsInFocusOrder())
        if (control == focused || control->isParentOf(focused))
        {
            const auto area = getLocalArea(control->getParentComponent(), control->getBounds()).toFloat();
            g.setColour(zyrCream);
            g.drawRoundedRectangle(area.expanded(2.0f), 4.0f, 2.0f);
            return;
        }
}

bool ZYRVSTAudioProcessorEditor::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey && cancelMidiLearn())
        return true;
    if (soundStepKey(key))
        return true;
    // From the window itself (after a click on its background), Tab enters the controls; JUCE
    // would look for the window's own neighbour in the host instead.
    if (key.getKeyCode() != juce::KeyPress::tabKey || !hasKeyboardFocus(false))
        return false;
    const auto traverser = createKeyboardFocusTraverser();
    auto* target =
        key.getModifiers().isShiftDown() ? traverser->getPreviousComponent(this) : traverser->getNextComponent(this);
    if (target == nullptr)
        return false;
    target->grabKeyboardFocus();
    return true;
}
