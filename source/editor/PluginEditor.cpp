/*
 * Builds the plugin window, lays it out and ties its controls to the processor's parameters. The
 * constructor styles and adds the widgets, attaches lists and switches to the parameter tree, then
 * adjusts knob texts and applies the zoom; the knobs attached themselves when they were
 * constructed as members. Header buttons and the preset selector call handlers of the window
 * instead. Layout works in unscaled pixels from the outside in: header, five panels, then the
 * controls in each panel's own coordinates. The destructor undoes the listener registration and
 * drops the window's attachments before any member is destroyed.
 */
#include "editor/PluginEditor.h"
#include "editor/WindowSettings.h"

#include "compat/JuceCompat.h"
#include "editor/EditorTexts.h"
#include "editor/Palette.h"
#include "editor/ValueTexts.h"

namespace
{
void styleHeaderLabel(juce::Label& label, const juce::String& text, juce::Colour colour, const juce::Font& font,
                      juce::Justification justification)
{
    label.setText(text, juce::dontSendNotification);
    label.setColour(juce::Label::textColourId, colour);
    label.setFont(font);
    label.setJustificationType(justification);
}

void styleHeaderButton(juce::TextButton& button, const juce::String& text, juce::Colour fill)
{
    button.setButtonText(text);
    button.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    button.setColour(juce::TextButton::buttonColourId, fill);
}

/** Lists the parameter's own choices with IDs from 1, so an item's ID is its choice index + 1 as the
    attachment expects, then attaches; filled first, so the attachment can select the current item. */
std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>
fillAndAttach(juce::AudioProcessorValueTreeState& tree, const char* id, juce::ComboBox& combo)
{
    // The attachment spreads the parameter's 0 to 1 value over the number of items, so the list
    // must hold exactly the choices: with five of them, 0.5 selects index 2, ID 3. A parameter
    // that is not a choice adds no items.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(tree.getParameter(id)))
        combo.addItemList(choice->choices, 1);
    return std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment>(tree, id, combo);
}
} // namespace

ZYRVSTAudioProcessorEditor::ZYRVSTAudioProcessorEditor(ZYRVSTAudioProcessor& owner, bool scalesWindow)
    : juce::AudioProcessorEditor(owner)
    , processorRef(owner)
    , scalesItself(scalesWindow)
    , zoomPercent(quelo::windowsettings::loadZoom(quelo::windowsettings::settingsFile()))
{
    setLookAndFeel(&lookAndFeel);
    setOpaque(true);
    // Runs resized at once, which already places the member widgets although none has been added
    // yet. The size is unscaled; the zoom is a transform on top.
    setSize(1240, 720);
    // Tab and Shift+Tab stay among this window's controls (createKeyboardFocusTraverser).
    setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
    // A click on the background takes the focus here, where Tab starts from, and shows no outline.
    setWantsKeyboardFocus(true);
    // Undone in the destructor, since the desktop object outlives this window and keeps only a
    // pointer.
    juce::Desktop::getInstance().addFocusChangeListener(this);

    addHeader();
    addSectionsAndControls();
    bindControls();
    installMidiLearn();

    // These replace the text functions that the knobs' attachments installed from the parameters,
    // and they hold because they are set after those attachments were made.
    egIntDial.useNativeBipolar();
    modDepthDial.useNativeBipolar();
    for (auto* dial : { &edit1Dial, &edit2Dial })
        dial->setTextFromValueFunction(quelo::valuetext::wholeNumber);
    // With BPM SYNC on, SPEED shows the note value the LFO runs at; the text follows the switch.
    modSpeedDial.setTextFromValueFunction([this](double value) { return modSpeedText(value); });
    modSpeedDial.slider.valueFromTextFunction = [this](const juce::String& text) { return modSpeedValue(text); };
    // The attachment sets the switch with a notification, so this also runs when automation or a
    // preset changes it, not just on a click.
    bpmSyncToggle.button.onClick = [this] { modSpeedDial.refreshDisplay(); };

    installContextHooks();
    if (scalesItself)
        applyScale();

    // Sliders build their text boxes when the Dials are made, before they have a parent to take the
    // window's colours from; this rebuilds them with the window's scheme.
    sendLookAndFeelChange();
}

ZYRVSTAudioProcessorEditor::~ZYRVSTAudioProcessorEditor()
{
    stopTimer();
    dismissSoundDialog();
    // A learn waiting for a controller is not left behind where nobody sees it.
    processorRef.getMidiLearn().cancelLearning();
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    // Detached here because a look and feel must not be destroyed while a component still refers
    // to it.
    setLookAndFeel(nullptr);
    // Each attachment listens to a control and a parameter; dropping it now, while the controls
    // still exist, makes this independent of the order in which members are declared.
    bpmSyncAttachment.reset();
    rollAttachment.reset();
    ampEgAttachment.reset();
    fxChainAttachment.reset();
    fxSelectAttachment.reset();
    fx3TypeAttachment.reset();
    fx2TypeAttachment.reset();
    fx1TypeAttachment.reset();
    modDestAttachment.reset();
    modTypeAttachment.reset();
    filterTypeAttachment.reset();
    rollTypeAttachment.reset();
    oscTypeAttachment.reset();
    // A window closed during a drag never hears the mouse go up: the drag's gesture ends here.
    processorRef.getMidiLearn().endGesturesLeftOpen();
}

void ZYRVSTAudioProcessorEditor::addHeader()
{
    namespace text = quelo::editortext;
    using quelo::compat::font;
    const auto secondary = zyrCream.withAlpha(0.75f);

    styleHeaderLabel(titleLabel, text::title(), juce::Colours::white, font(30.0f, juce::Font::bold),
                     juce::Justification::centredLeft);
    styleHeaderLabel(subtitleLabel, text::subtitle, secondary, font(12.0f), juce::Justification::centredLeft);
    styleHeaderButton(importButton, text::importButton, zyrBlueDark.darker(0.15f));
    presetBox.setTextWhenNothingSelected(text::noPresetLibrary);
    presetBox.setTitle(text::presetListTitle);
    presetBox.onChange = [this] { presetSelected(); };
    // Choosing the row already selected runs the same handler as a new choice, so a sound can be
    // picked again after edits.
    presetBox.onReselect = [this] { presetSelected(); };
    presetBox.addCommands = [this](juce::PopupMenu& menu) { addSoundCommands(menu); };
    presetBox.onCommand = [this](int id) { return soundCommandChosen(id); };
    styleHeaderButton(randomButton, text::randomButton, zyrBlueDark.darker(0.05f));
    randomButton.onClick = [this] { randomizeSound(); };
    styleHeaderLabel(seedLabel, text::noSeed, secondary, font(10.0f), juce::Justification::centred);
    seedLabel.onClick = [this] { statusLineClicked(); };
    // Without the focus, Return and Space would not reach StatusLine::keyPressed.
    seedLabel.setWantsKeyboardFocus(true);
    styleHeaderButton(pcmButton, text::pcmButton, zyrBlueDark.darker(0.1f));
    pcmButton.onClick = [this] { loadPcmBankClicked(); };
    const auto bankName = processorRef.getLoadedPcmBankName();
    styleHeaderLabel(pcmLabel, bankName.isNotEmpty() ? bankName : juce::String(text::internalPcm), secondary,
                     font(10.0f), juce::Justification::centred);
    // A restored sound whose bank did not load says why.
    pcmLabel.setTooltip(processorRef.getPcmBankProblem());

    for (auto* widget : std::initializer_list<juce::Component*>{ &titleLabel, &subtitleLabel, &importButton, &presetBox,
                                                                 &randomButton, &seedLabel, &pcmButton, &pcmLabel })
        addAndMakeVisible(widget);

    importButton.onClick = [this] { importPresetClicked(); };
    listSounds(installedFactoryLibrary(), quelo::userlibrary::userLibraryFile());
}

void ZYRVSTAudioProcessorEditor::addSectionsAndControls()
{
    for (auto* section : { &partCommonSection, &oscillatorSection, &modulationSection, &filterSection, &fxSection })
    {
        addAndMakeVisible(section);
        // The false leaves out the panel's children, so a right-click on a knob does not open the
        // zoom menu as well.
        section->addMouseListener(this, false); // a right-click on a panel's background offers the zooms
    }

    // Controls become children of their panel, not of the window, so resized must place them in
    // the panel's coordinates.
    const auto addTo = [](Section& section, std::initializer_list<juce::Component*> controls)
    {
        for (auto* control : controls)
            section.addAndMakeVisible(control);
    };
    addTo(partCommonSection, { &tuneDial, &glideDial, &egTimeDial, &ampEgToggle, &rollToggle, &rollTypeCombo });
    addTo(modulationSection, { &modSpeedDial, &modDepthDial, &modTypeCombo, &bpmSyncToggle, &modDestCombo });
    addTo(oscillatorSection, { &oscTypeCombo, &waveCombo, &edit1Dial, &edit2Dial });
    addTo(filterSection, { &filterTypeCombo, &cutoffDial, &resonanceDial, &egIntDial, &driveDial });
    addTo(fxSection, { &fx1TypeCombo, &fx1Edit1Dial, &fx1Edit2Dial, &fx2TypeCombo, &fx2Edit1Dial, &fx2Edit2Dial,
                       &fx3TypeCombo, &fx3Edit1Dial, &fx3Edit2Dial, &fxSelectCombo, &fxChainCombo });
}

// The window holds the attachments of these lists and switches, while each Dial owns its own.
// waveCombo gets none here.
void ZYRVSTAudioProcessorEditor::bindControls()
{
    auto& tree = processorRef.apvts;
    oscTypeAttachment = fillAndAttach(tree, quelo::ids::oscType, oscTypeCombo.combo);
    rollTypeAttachment = fillAndAttach(tree, quelo::ids::rollType, rollTypeCombo.combo);
    filterTypeAttachment = fillAndAttach(tree, quelo::ids::filterType, filterTypeCombo.combo);
    modTypeAttachment = fillAndAttach(tree, quelo::ids::modType, modTypeCombo.combo);
    modDestAttachment = fillAndAttach(tree, quelo::ids::modDest, modDestCombo.combo);
    fx1TypeAttachment = fillAndAttach(tree, quelo::ids::fx1Type, fx1TypeCombo.combo);
    fx2TypeAttachment = fillAndAttach(tree, quelo::ids::fx2Type, fx2TypeCombo.combo);
    fx3TypeAttachment = fillAndAttach(tree, quelo::ids::fx3Type, fx3TypeCombo.combo);
    fxSelectAttachment = fillAndAttach(tree, quelo::ids::fxSelect, fxSelectCombo.combo);
    fxChainAttachment = fillAndAttach(tree, quelo::ids::fxChain, fxChainCombo.combo);

    using Button = Tree::ButtonAttachment;
    ampEgAttachment = std::make_unique<Button>(tree, quelo::ids::ampEg, ampEgToggle.button);
    rollAttachment = std::make_unique<Button>(tree, quelo::ids::roll, rollToggle.button);
    bpmSyncAttachment = std::make_unique<Button>(tree, quelo::ids::bpmSync, bpmSyncToggle.button);
}

void ZYRVSTAudioProcessorEditor::paint(juce::Graphics& g)
{
    // setOpaque promised JUCE that the whole area is painted, so the fill must cover every pixel.
    const auto height = (float) getHeight();
    g.setGradientFill(juce::ColourGradient::vertical(zyrBlueDark.darker(0.25f), 0.0f, zyrBlue, height));
    g.fillAll();
    g.setColour(juce::Colours::white.withAlpha(0.1f));
    g.drawLine(18.0f, 66.0f, (float) getWidth() - 18.0f, 66.0f);
}

void ZYRVSTAudioProcessorEditor::layoutRow(juce::Rectangle<int> row, std::initializer_list<juce::Component*> components)
{
    const int count = (int) components.size();
    if (count == 0)
        return;
    constexpr int gap = 6;
    // The gaps come off first and the rest is divided evenly: three controls in a row 400 wide get
    // (400 - 12) / 3 = 129 each, and the 1 pixel left over stays free at the right.
    const int width = (row.getWidth() - gap * (count - 1)) / count;
    int x = row.getX();
    for (auto* component : components)
    {
        component->setBounds(x, row.getY(), width, row.getHeight());
        x += width + gap;
    }
}

void ZYRVSTAudioProcessorEditor::resized()
{
    // Each removeFrom call cuts a strip off the rectangle it is called on, so these steps cannot
    // be reordered freely. At 1240 by 720 the margin leaves 1212 by 692, and the header takes 66
    // of the height.
    auto area = getLocalBounds().reduced(14);

    auto header = area.removeFromTop(66);
    titleLabel.setBounds(header.removeFromLeft(220));
    subtitleLabel.setBounds(header.removeFromLeft(240).withTrimmedTop(8));
    auto importColumn = header.removeFromRight(180);
    importButton.setBounds(importColumn.removeFromTop(28).reduced(2, 2));
    presetBox.setBounds(importColumn.removeFromTop(30).reduced(2, 2));
    // Wide enough for the longest seed, "SEED -9223372036854775808", at full width.
    auto randomColumn = header.removeFromRight(145);
    randomButton.setBounds(randomColumn.removeFromTop(31).reduced(3, 2));
    seedLabel.setBounds(randomColumn.removeFromTop(24));
    auto pcmColumn = header.removeFromRight(145);
    pcmButton.setBounds(pcmColumn.removeFromTop(31).reduced(3, 2));
    pcmLabel.setBounds(pcmColumn.removeFromTop(24));

    // Proportions in single precision, rounded to whole pixels.
    const auto share = [](int length, float fraction)
    { return juce::jmin(length, juce::roundToInt((float) length * fraction)); };

    area.removeFromTop(4);
    // At the standard size 622 of height are left here, and 0.45 of that rounds to 280. Of the
    // 1212 width the oscillator panel gets 533 and the common panel the 671 after the gap.
    auto topRow = area.removeFromTop(share(area.getHeight(), 0.45f));
    oscillatorSection.setBounds(topRow.removeFromLeft(share(topRow.getWidth(), 0.44f)));
    topRow.removeFromLeft(8);
    partCommonSection.setBounds(topRow);

    area.removeFromTop(8);
    // Each fraction applies to what is left, not to the whole width: 0.29 of 1212 is 351, then
    // 0.43 of the remaining 853 is 367, and the effects panel takes the last 478.
    modulationSection.setBounds(area.removeFromLeft(share(area.getWidth(), 0.29f)));
    area.removeFromLeft(8);
    filterSection.setBounds(area.removeFromLeft(share(area.getWidth(), 0.43f)));
    area.removeFromLeft(8);
    fxSection.setBounds(area);

    {
        auto c = partCommonSection.contentBounds();
        layoutRow(c.removeFromTop(145), { &tuneDial, &glideDial, &egTimeDial });
        c.removeFromTop(4);
        auto bottom = c.removeFromTop(54);
        // c keeps its full width when strips come off its top. At the standard size that is 653,
        // so a third is 217, and the toggle and list share it as 108 and 109.
        const int third = c.getWidth() / 3;
        auto rollArea = bottom.removeFromLeft(third);
        rollToggle.setBounds(rollArea.removeFromLeft(rollArea.getWidth() / 2));
        rollTypeCombo.setBounds(rollArea);
        bottom.removeFromLeft(third); // the middle third stays empty
        ampEgToggle.setBounds(bottom);
    }
    {
        auto c = oscillatorSection.contentBounds();
        layoutRow(c.removeFromTop(58), { &oscTypeCombo, &waveCombo });
        c.removeFromTop(4);
        layoutRow(c, { &edit1Dial, &edit2Dial });
    }
    {
        auto c = modulationSection.contentBounds();
        layoutRow(c.removeFromTop(135), { &modSpeedDial, &modDepthDial });
        c.removeFromTop(3);
        layoutRow(c.removeFromTop(55), { &modTypeCombo, &modDestCombo });
        c.removeFromTop(2);
        bpmSyncToggle.setBounds(c.removeFromTop(50));
    }
    {
        auto c = filterSection.contentBounds();
        auto upper = c.removeFromTop(180);
        layoutRow(upper.removeFromTop(90), { &cutoffDial, &resonanceDial });
        layoutRow(upper, { &egIntDial, &driveDial });
        c.removeFromTop(2);
        filterTypeCombo.setBounds(c.removeFromTop(55));
    }
    {
        auto c = fxSection.contentBounds();
        // Four rows and three gaps need 3 x 72 + 3 x 2 + 52 = 274 pixels; the panel's content is
        // 285 high at the standard size, so only 11 are spare.
        layoutRow(c.removeFromTop(72), { &fx1TypeCombo, &fx1Edit1Dial, &fx1Edit2Dial });
        c.removeFromTop(2);
        layoutRow(c.removeFromTop(72), { &fx2TypeCombo, &fx2Edit1Dial, &fx2Edit2Dial });
        c.removeFromTop(2);
        layoutRow(c.removeFromTop(72), { &fx3TypeCombo, &fx3Edit1Dial, &fx3Edit2Dial });
        c.removeFromTop(2);
        layoutRow(c.removeFromTop(52), { &fxSelectCombo, &fxChainCombo });
    }
}

ZYRVSTAudioProcessorEditor::Dial& ZYRVSTAudioProcessorEditor::fxEditDial(int slot, int edit)
{
    // Slots and edits count from 0 and are clamped, so slot 5 with edit 1 gives fx3Edit2Dial and
    // does not read past the table. The table holds pointers to members, so the returned reference
    // stays valid as long as the window.
    Dial* dials[3][2] = { { &fx1Edit1Dial, &fx1Edit2Dial },
                          { &fx2Edit1Dial, &fx2Edit2Dial },
                          { &fx3Edit1Dial, &fx3Edit2Dial } };
    return *dials[juce::jlimit(0, 2, slot)][juce::jlimit(0, 1, edit)];
}
