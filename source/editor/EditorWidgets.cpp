#include "compat/JuceCompat.h"
#include "editor/Palette.h"
#include "editor/PluginEditor.h"
#include "editor/ValueTexts.h"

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
    label.setBounds(bounds.removeFromTop(19));
    control.setBounds(bounds.removeFromTop(27));
}
} // namespace

Editor::Section::Section(juce::String titleText) : title(std::move(titleText)) {}

Editor::Section::~Section() = default;

void Editor::Section::paint(juce::Graphics& g)
{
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
    return { 9, 40, juce::jmax(getWidth() - 18, 0), juce::jmax(getHeight() - 49, 0) };
}

Editor::Dial::Dial(Tree& tree, const juce::String& parameterID, const juce::String& captionText)
{
    styleCaption(caption, captionText, juce::Justification::centred);
    addAndMakeVisible(caption);

    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 62, 19);
    if (auto* parameter = tree.getParameter(parameterID))
        slider.setDoubleClickReturnValue(true, parameter->convertFrom0to1(parameter->getDefaultValue()));
    addAndMakeVisible(slider);
    attachment = std::make_unique<Tree::SliderAttachment>(tree, parameterID, slider);
}

Editor::Dial::~Dial() = default;

void Editor::Dial::useNativeBipolar()
{
    slider.textFromValueFunction = [](double value) { return quelo::valuetext::nativeBipolarText(value); };
    slider.valueFromTextFunction = [this](const juce::String& text)
    { return quelo::valuetext::nativeBipolarValue(text, slider.getValue()); };
    slider.updateText();
}

void Editor::Dial::setTextFromValueFunction(std::function<juce::String(double)> function)
{
    slider.textFromValueFunction = std::move(function);
    slider.updateText();
}

void Editor::Dial::setCaption(const juce::String& text)
{
    caption.setText(text, juce::dontSendNotification);
}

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
    button.setButtonText("ON");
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

void ZYRVSTAudioProcessorEditor::PresetSelector::showPopup()
{
    // As the combo box shows its list, but a row chosen reaches rowChosen even when it is the
    // selected one, which the combo box would ignore.
    auto menu = *getRootMenu();
    if (menu.getNumItems() == 0)
    {
        juce::ComboBox::showPopup();
        return;
    }
    for (juce::PopupMenu::MenuItemIterator item(menu, true); item.next();)
        if (item.getItem().itemID != 0)
            item.getItem().isTicked = item.getItem().itemID == getSelectedId();

    juce::Label itemSize; // the look and feel takes the rows' height from the box's text
    itemSize.setBounds(getLocalBounds());
    auto& look = getLookAndFeel();
    menu.setLookAndFeel(&look);
    menu.showMenuAsync(look.getOptionsForComboBoxPopupMenu(*this, itemSize),
                       [box = juce::Component::SafePointer<PresetSelector>(this)](int result)
                       {
                           if (box == nullptr)
                               return;
                           box->hidePopup();
                           if (result != 0)
                               box->rowChosen(result);
                       });
}

void ZYRVSTAudioProcessorEditor::PresetSelector::rowChosen(int id)
{
    if (id == getSelectedId() && id != 0)
    {
        if (onReselect != nullptr)
            onReselect();
        return;
    }
    setSelectedId(id, juce::sendNotificationSync);
}
