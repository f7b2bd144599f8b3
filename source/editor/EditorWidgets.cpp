/*
 * Implements the editor's building blocks: framed panels, captioned knobs, lists and switches, a
 * clickable status line and the preset selector. A knob turned by mouse, key or screen reader
 * changes the same slider, whose attachment carries the value to the parameter. A right-click goes
 * to a control's onContextMenu hook first and reaches the JUCE base class only if no hook is set.
 * The accessibility handlers hold a reference to their component and read its text and value when
 * asked, so no update has to be pushed to them.
 */
#include "compat/JuceCompat.h"
#include "editor/EditorTexts.h"
#include "editor/Palette.h"
#include "editor/PluginEditor.h"
#include "editor/ValueTexts.h"

#include <cmath>

using Editor = ZYRVSTAudioProcessorEditor;

namespace
{
void styleCaption(juce::Label& label, const juce::String& text, juce::Justification justification)
{
    label.setText(text, juce::dontSendNotification);
    label.setJustificationType(justification);
    label.setColour(juce::Label::textColourId, zyrText);
    label.setFont(quelo::compat::font(12.0f, juce::Font::bold));
}

/** The caption on top, the control in the next 27 pixels, anything below left empty. */
void layoutCaptioned(juce::Rectangle<int> bounds, juce::Label& label, juce::Component& control)
{
    // Each removeFromTop cuts its strip off bounds, so the caption must come first. In a cell 54
    // high the caption takes 19, the control 27, and 8 stay empty.
    label.setBounds(bounds.removeFromTop(19));
    control.setBounds(bounds.removeFromTop(27));
}
} // namespace

Editor::Section::Section(juce::String titleText) : title(std::move(titleText)) {}

Editor::Section::~Section() = default;

void Editor::Section::paint(juce::Graphics& g)
{
    // The 1.5 pixel outline is centred on this rectangle's edge, so without the 1 pixel inset its
    // outer part would be clipped by the component's bounds.
    const auto panel = getLocalBounds().toFloat().reduced(1.0f);
    g.setColour(zyrPanel);
    g.fillRoundedRectangle(panel, 8.0f);
    g.setColour(zyrPanelEdge.withAlpha(0.9f));
    g.drawRoundedRectangle(panel, 8.0f, 1.5f);

    const auto titleArea = panel.withHeight(juce::jmin(panel.getHeight(), 30.0f));
    g.setColour(zyrCream.withAlpha(0.96f));
    g.fillRoundedRectangle(titleArea.reduced(5.0f, 4.0f), 3.0f);

    g.setColour(juce::Colour(31, 51, 65));
    g.setFont(quelo::compat::font(14.0f, juce::Font::bold));
    g.drawText(title, titleArea.toNearestInt(), juce::Justification::centred, true);
}

juce::Rectangle<int> Editor::Section::contentBounds() const
{
    // Nine pixels stay free at the left, right and bottom and 40 at the top for the title band,
    // hence 49 = 40 + 9. A panel of 300 by 200 gives 282 by 151; the width and height never go
    // negative.
    return { 9, 40, juce::jmax(getWidth() - 18, 0), juce::jmax(getHeight() - 49, 0) };
}

Editor::Dial::Dial(Tree& tree, const juce::String& parameterID, const juce::String& captionText)
{
    styleCaption(caption, captionText, juce::Justification::centred);
    addAndMakeVisible(caption);

    slider.setWantsKeyboardFocus(true);
    // Turning a knob with the mouse leaves the keyboard to the host (its transport keys); Tab
    // brings the focus here.
    slider.setMouseClickGrabsKeyboardFocus(false);
    // Kept for KnobSlider::keyPressed, which brackets its changes in gestures; null when the tree
    // has no such ID.
    slider.parameter = tree.getParameter(parameterID);
    slider.setTitle(captionText);
    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 62, 19);
    // A parameter gives its default on the 0 to 1 scale while the slider works in real units: in a
    // linear range of 0 to 100 a default of 0.25 becomes 25.
    if (auto* parameter = tree.getParameter(parameterID))
        slider.setDoubleClickReturnValue(true, parameter->convertFrom0to1(parameter->getDefaultValue()));
    addAndMakeVisible(slider);
    // Made last, because the attachment sets the slider's range, value and text functions from the
    // parameter. Callers that want other texts replace them after construction.
    attachment = std::make_unique<Tree::SliderAttachment>(tree, parameterID, slider);
}

Editor::Dial::~Dial() = default;

// Replaces both directions together, value to text and text to value. The second function captures
// this, so the Dial must stay where it is in memory.
void Editor::Dial::useNativeBipolar()
{
    slider.textFromValueFunction = [](double value) { return quelo::valuetext::nativeBipolarText(value); };
    slider.valueFromTextFunction = [this](const juce::String& text)
    { return quelo::valuetext::nativeBipolarValue(text, slider.getValue()); };
    slider.updateText();
}

// Changes only how a value is written; typed text is still read by the function set before. A new
// function alone does not refresh the shown text, hence updateText.
void Editor::Dial::setTextFromValueFunction(std::function<juce::String(double)> function)
{
    slider.textFromValueFunction = std::move(function);
    slider.updateText();
}

void Editor::Dial::setCaption(const juce::String& text)
{
    caption.setText(text, juce::dontSendNotification);
    slider.setTitle(text); // a screen reader names the knob as the window captions it
}

// For a text that depends on more than the value, as SPEED does on BPM SYNC: the slider would not
// notice such a change by itself.
void Editor::Dial::refreshDisplay()
{
    slider.updateText();
    slider.repaint();
}

void Editor::Dial::resized()
{
    auto bounds = getLocalBounds();
    caption.setBounds(bounds.removeFromTop(20));
    slider.setBounds(bounds);
}

Editor::LabeledCombo::LabeledCombo(const juce::String& captionText)
{
    styleCaption(label, captionText, juce::Justification::centredLeft);
    addAndMakeVisible(label);
    combo.setTitle(captionText);
    addAndMakeVisible(combo);
}

Editor::LabeledCombo::~LabeledCombo() = default;

void Editor::LabeledCombo::resized()
{
    layoutCaptioned(getLocalBounds(), label, combo);
}

Editor::LabeledToggle::LabeledToggle(const juce::String& captionText)
{
    styleCaption(label, captionText, juce::Justification::centredLeft);
    addAndMakeVisible(label);
    button.setTitle(captionText);
    button.setColour(juce::ToggleButton::tickColourId, zyrRed);
    button.setColour(juce::ToggleButton::tickDisabledColourId, zyrRed.darker(0.4f));
    addAndMakeVisible(button);
}

Editor::LabeledToggle::~LabeledToggle() = default;

void Editor::LabeledToggle::resized()
{
    layoutCaptioned(getLocalBounds(), label, button);
}

void ZYRVSTAudioProcessorEditor::StatusLine::mouseUp(const juce::MouseEvent& event)
{
    if (onClick != nullptr && event.mouseWasClicked() && !event.mods.isPopupMenu())
        onClick();
}

bool ZYRVSTAudioProcessorEditor::StatusLine::keyPressed(const juce::KeyPress& key)
{
    // Comparing with a plain key code also demands that no modifier is held, so Ctrl+Return is
    // passed on, as is everything while onClick is not set.
    if (onClick == nullptr || (key != juce::KeyPress::returnKey && key != juce::KeyPress::spaceKey))
        return false;
    onClick();
    return true;
}

std::unique_ptr<juce::ComponentTraverser> ZYRVSTAudioProcessorEditor::StatusLine::createKeyboardFocusTraverser()
{
    // juce::Label brings a traverser of its own for text editing; the plain component version asks
    // the parent, so Tab moves on in the window's order.
    return juce::Component::createKeyboardFocusTraverser();
}

std::unique_ptr<juce::AccessibilityHandler> ZYRVSTAudioProcessorEditor::StatusLine::createAccessibilityHandler()
{
    // Read out as a button named by what it shows, pressed as a click.
    class Handler : public juce::AccessibilityHandler
    {
    public:
        explicit Handler(StatusLine& line)
            : juce::AccessibilityHandler(line, juce::AccessibilityRole::button,
                                         juce::AccessibilityActions().addAction(juce::AccessibilityActionType::press,
                                                                                [&line]
                                                                                {
                                                                                    if (line.onClick != nullptr)
                                                                                        line.onClick();
                                                                                }))
            , status(line)
        {
        }
        juce::String getTitle() const override { return status.getText(); }
        juce::String getHelp() const override { return status.getTooltip(); }

    private:
        StatusLine& status;
    };
    return std::make_unique<Handler>(*this);
}

void ZYRVSTAudioProcessorEditor::PresetSelector::showPopup()
{
    // As the combo box shows its list, but a row chosen reaches rowChosen even when it is the
    // selected one, which the combo box would ignore.
    auto menu = *getRootMenu();
    // The menu is a copy, so ticks and commands set here do not stay in the box's own list. The
    // iterator also enters submenus, and ID 0 marks entries such as headings that cannot be
    // chosen.
    for (juce::PopupMenu::MenuItemIterator item(menu, true); item.next();)
        if (item.getItem().itemID != 0)
            item.getItem().isTicked = item.getItem().itemID == getSelectedId();
    if (addCommands != nullptr)
        addCommands(menu);
    if (menu.getNumItems() == 0)
    {
        juce::ComboBox::showPopup();
        return;
    }

    juce::Label itemSize; // the look and feel takes the rows' height from the box's text
    itemSize.setBounds(getLocalBounds());
    auto& look = getLookAndFeel();
    menu.setLookAndFeel(&look);
    menu.showMenuAsync(look.getOptionsForComboBoxPopupMenu(*this, itemSize),
                       [box = juce::Component::SafePointer<PresetSelector>(this)](int result)
                       {
                           if (box == nullptr)
                               return;
                           // Needed on a dismissed menu (result 0) as well: the combo box counts
                           // itself as open until told otherwise and would ignore the next press.
                           box->hidePopup();
                           if (result != 0)
                               box->rowChosen(result);
                       });
}

// Tries the ID as a command first, then as the row already selected, then as a new selection. With
// 5 selected, 5 calls onReselect and 7 changes the selection, which fires onChange. Command IDs
// must not overlap row IDs, or the row could not be chosen.
void ZYRVSTAudioProcessorEditor::PresetSelector::rowChosen(int id)
{
    if (onCommand != nullptr && onCommand(id))
        return;
    if (id == getSelectedId() && id != 0)
    {
        if (onReselect != nullptr)
            onReselect();
        return;
    }
    setSelectedId(id, juce::sendNotificationSync);
}

namespace
{
/** Whether the press was a right-click that a control hands to its context menu. */
bool openedContextMenu(const juce::MouseEvent& event, const std::function<void()>& onContextMenu)
{
    // The popup test also covers Ctrl+click on macOS. True tells the caller to keep the press from
    // its base class, which would otherwise handle it as an ordinary press.
    if (!event.mods.isPopupMenu() || onContextMenu == nullptr)
        return false;
    onContextMenu();
    return true;
}
} // namespace

void Editor::KnobSlider::mouseDown(const juce::MouseEvent& event)
{
    if (!openedContextMenu(event, onContextMenu))
        juce::Slider::mouseDown(event);
}

void Editor::CaptionedComboBox::mouseDown(const juce::MouseEvent& event)
{
    if (!openedContextMenu(event, onContextMenu))
        juce::ComboBox::mouseDown(event);
}

void Editor::SwitchButton::mouseDown(const juce::MouseEvent& event)
{
    if (!openedContextMenu(event, onContextMenu))
        juce::ToggleButton::mouseDown(event);
}

bool Editor::KnobSlider::keyPressed(const juce::KeyPress& key)
{
    // Each key press is one gesture, so that hosts recording touch automation see it.
    struct Gesture
    {
        // Opening in the constructor and closing in the destructor ends the gesture on whichever
        // return is taken, after the value has changed.
        explicit Gesture(juce::AudioProcessorParameter* p) : parameter(p)
        {
            if (parameter != nullptr)
                parameter->beginChangeGesture();
        }
        ~Gesture()
        {
            if (parameter != nullptr)
                parameter->endChangeGesture();
        }
        juce::AudioProcessorParameter* parameter;
    };

    // An interval of 0 means a continuous range, where a step of 1 is used. Page Up and Page Down
    // move ten steps: 10 with an interval of 1, 0.1 with one of 0.01.
    const double step = getInterval() > 0.0 ? getInterval() : 1.0;
    double target = getValue();
    if (key == juce::KeyPress::pageUpKey)
        target += 10.0 * step;
    else if (key == juce::KeyPress::pageDownKey)
        target -= 10.0 * step;
    else if (key == juce::KeyPress::homeKey)
        target = getMinimum();
    else if (key == juce::KeyPress::endKey)
        target = getMaximum();
    else if (key.isKeyCode(juce::KeyPress::upKey) || key.isKeyCode(juce::KeyPress::downKey) ||
             key.isKeyCode(juce::KeyPress::leftKey) || key.isKeyCode(juce::KeyPress::rightKey))
    {
        const Gesture gesture(parameter); // the arrows: one step, as the slider moves it
        return juce::Slider::keyPressed(key);
    }
    else
        return false; // other keys go on to the window (the standalone app plays notes with them)
    const Gesture gesture(parameter);
    // Clamped, so Page Up at 125 in a 0 to 127 range stops at 127. Synchronous, so the parameter
    // changes before the gesture closes.
    setValue(juce::jlimit(getMinimum(), getMaximum(), target), juce::sendNotificationSync);
    return true;
}

juce::String Editor::KnobSlider::accessibleValue()
{
    const auto shown = getTextFromValue(getValue());
    return unit.isEmpty() ? shown : shown + " " + unit;
}

namespace
{
/** A knob as a screen reader sees it: a slider with the knob's caption, range and shown text. */
class KnobAccessibility : public juce::AccessibilityHandler
{
public:
    explicit KnobAccessibility(Editor::KnobSlider& knob)
        : juce::AccessibilityHandler(knob, juce::AccessibilityRole::slider, juce::AccessibilityActions{},
                                     Interfaces{ std::make_unique<Value>(knob) })
    {
    }

private:
    class Value : public juce::AccessibilityValueInterface
    {
    public:
        explicit Value(Editor::KnobSlider& s) : knob(s) {}
        bool isReadOnly() const override { return !knob.isEnabled(); }
        double getCurrentValue() const override { return knob.getValue(); }
        void setValue(double value) override
        {
            if (std::isfinite(value)) // a screen reader's value is outside input like any other
                knob.setValue(value, juce::sendNotificationSync);
        }
        juce::String getCurrentValueAsString() const override { return knob.accessibleValue(); }
        void setValueAsString(const juce::String& text) override { setValue(knob.getValueFromText(text)); }
        AccessibleValueRange getRange() const override
        {
            return { { knob.getMinimum(), knob.getMaximum() }, knob.getInterval() };
        }

    private:
        Editor::KnobSlider& knob;
    };
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> Editor::KnobSlider::createAccessibilityHandler()
{
    return std::make_unique<KnobAccessibility>(*this);
}

namespace
{
class CaptionedComboAccessibility : public juce::AccessibilityHandler
{
public:
    explicit CaptionedComboAccessibility(juce::ComboBox& box)
        : juce::AccessibilityHandler(box, juce::AccessibilityRole::comboBox, actionsFor(box),
                                     Interfaces{ std::make_unique<Entry>(box) })
        , combo(box)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        const auto state = juce::AccessibilityHandler::getCurrentState().withExpandable();
        return combo.isPopupActive() ? state.withExpanded() : state.withCollapsed();
    }
    juce::String getHelp() const override { return combo.getTooltip(); }

private:
    // Static because it runs while the base class is being constructed, before the combo member is
    // bound.
    static juce::AccessibilityActions actionsFor(juce::ComboBox& box)
    {
        return juce::AccessibilityActions()
            .addAction(juce::AccessibilityActionType::press, [&box] { box.showPopup(); })
            .addAction(juce::AccessibilityActionType::showMenu, [&box] { box.showPopup(); });
    }

    class Entry : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit Entry(juce::ComboBox& box) : combo(box) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return combo.getText(); }
        void setValueAsString(const juce::String&) override {}

    private:
        juce::ComboBox& combo;
    };

    juce::ComboBox& combo;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> Editor::CaptionedComboBox::createAccessibilityHandler()
{
    return std::make_unique<CaptionedComboAccessibility>(*this);
}

Editor::SwitchButton::SwitchButton()
{
    setButtonText(quelo::editortext::switchOff);
}

bool Editor::SwitchButton::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey)
    {
        // triggerClick posts the click, so the switch flips shortly after this call, by the same
        // path as a mouse click.
        triggerClick();
        return true;
    }
    return juce::ToggleButton::keyPressed(key);
}

void Editor::SwitchButton::buttonStateChanged()
{
    juce::ToggleButton::buttonStateChanged();
    // JUCE calls this for a toggle state set by automation or a preset too, so the text follows
    // without a click.
    setButtonText(getToggleState() ? quelo::editortext::switchOn : quelo::editortext::switchOff);
}
