/*
 * Pins down how the window looks when it opens: where its parts sit, which children each panel
 * has, the texts and colours, and the painted separator line. The tests read an editor that is
 * never put on a desktop, since bounds, captions and colours exist without a peer and paint can be
 * called on an image. A deliberate change to the layout therefore has to be made in these tables
 * as well.
 */
#include "editor/Palette.h"
#include "support/EditorFixture.h"

using namespace quelo::test;

namespace
{
// One row of the layout table. The component belongs to the editor, so a row is valid only while
// the window is open.
struct Placement
{
    // Used in failure messages only, which is why it may add a word to tell two TYPE lists apart.
    const char* name;
    juce::Component* component;
    // Relative to the component's parent, as getBounds reports it.
    juce::Rectangle<int> bounds;
};
} // namespace

// Compares exact pixels, so a shift of one pixel in a single control fails under that control's
// name.
TEST_F(EditorTest, EveryPartOfTheWindowSitsWhereTheLayoutPutsIt)
{
    auto& e = open();
    // Checked first and fatal, because a window of another size would make the rows below fail
    // without saying why.
    ASSERT_EQ(e.getBounds(), juce::Rectangle<int>(0, 0, 1240, 720));
    using R = juce::Rectangle<int>;

    // The panels keep a margin of 14 and gaps of 8. SYNTH OSCILLATOR ends at 14 + 533 = 547 and
    // PART COMMON starts at 555, ending at 1226, which is 14 short of 1240. A control's place in
    // the window is the sum of both offsets: CUTOFF at (9, 40) in a panel at (373, 372) sits at
    // (382, 412).
    const Placement placements[] = {
        // Header and panels, in window coordinates
        { "title", &e.titleLabel, R(14, 14, 220, 66) },
        { "subtitle", &e.subtitleLabel, R(234, 22, 240, 58) },
        { "IMPORT PRESET", &e.importButton, R(1048, 16, 176, 24) },
        { "preset selector", &e.presetBox, R(1048, 44, 176, 26) },
        { "RANDOM", &e.randomButton, R(904, 16, 139, 27) },
        { "seed line", &e.seedLabel, R(901, 45, 145, 24) },
        { "LOAD PCM BANK", &e.pcmButton, R(759, 16, 139, 27) },
        { "PCM line", &e.pcmLabel, R(756, 45, 145, 24) },
        { "SYNTH OSCILLATOR", &e.oscillatorSection, R(14, 84, 533, 280) },
        { "PART COMMON", &e.partCommonSection, R(555, 84, 671, 280) },
        { "MODULATION", &e.modulationSection, R(14, 372, 351, 334) },
        { "SYNTH FILTER", &e.filterSection, R(373, 372, 367, 334) },
        { "FX ENGINE", &e.fxSection, R(748, 372, 478, 334) },
        // Controls, in their panel's coordinates
        { "PITCH / TUNE", &e.tuneDial, R(9, 40, 213, 145) },
        { "GLIDE", &e.glideDial, R(228, 40, 213, 145) },
        { "EG TIME", &e.egTimeDial, R(447, 40, 213, 145) },
        { "ROLL", &e.rollToggle, R(9, 189, 108, 54) },
        { "ROLL TYPE", &e.rollTypeCombo, R(117, 189, 109, 54) },
        { "AMP EG", &e.ampEgToggle, R(443, 189, 219, 54) },
        { "osc TYPE", &e.oscTypeCombo, R(9, 40, 254, 58) },
        { "WAVE / PCM", &e.waveCombo, R(269, 40, 254, 58) },
        { "OSC EDIT 1", &e.edit1Dial, R(9, 102, 254, 169) },
        { "OSC EDIT 2", &e.edit2Dial, R(269, 102, 254, 169) },
        { "SPEED", &e.modSpeedDial, R(9, 40, 163, 135) },
        { "DEPTH", &e.modDepthDial, R(178, 40, 163, 135) },
        { "mod TYPE", &e.modTypeCombo, R(9, 178, 163, 55) },
        { "DESTINATION", &e.modDestCombo, R(178, 178, 163, 55) },
        { "BPM SYNC", &e.bpmSyncToggle, R(9, 235, 333, 50) },
        { "CUTOFF", &e.cutoffDial, R(9, 40, 171, 90) },
        { "RESONANCE", &e.resonanceDial, R(186, 40, 171, 90) },
        { "EG INT", &e.egIntDial, R(9, 130, 171, 90) },
        { "DRIVE", &e.driveDial, R(186, 130, 171, 90) },
        { "filter TYPE", &e.filterTypeCombo, R(9, 222, 349, 55) },
        { "FX1 TYPE", &e.fx1TypeCombo, R(9, 40, 149, 72) },
        { "FX1 EDIT 1", &e.fx1Edit1Dial, R(164, 40, 149, 72) },
        { "FX1 EDIT 2", &e.fx1Edit2Dial, R(319, 40, 149, 72) },
        { "FX2 TYPE", &e.fx2TypeCombo, R(9, 114, 149, 72) },
        { "FX2 EDIT 1", &e.fx2Edit1Dial, R(164, 114, 149, 72) },
        { "FX2 EDIT 2", &e.fx2Edit2Dial, R(319, 114, 149, 72) },
        { "FX3 TYPE", &e.fx3TypeCombo, R(9, 188, 149, 72) },
        { "FX3 EDIT 1", &e.fx3Edit1Dial, R(164, 188, 149, 72) },
        { "FX3 EDIT 2", &e.fx3Edit2Dial, R(319, 188, 149, 72) },
        { "FX SELECT", &e.fxSelectCombo, R(9, 262, 227, 52) },
        { "FX CHAIN", &e.fxChainCombo, R(242, 262, 227, 52) },
    };
    for (const auto& p : placements)
    {
        EXPECT_EQ(p.component->getBounds(), p.bounds) << p.name;
        EXPECT_TRUE(p.component->isVisible()) << p.name;
    }
}

// Checks membership and order of the panels' children, then the opening texts. A control added to
// the wrong panel could still have the right bounds in the test above.
TEST_F(EditorTest, ControlsSitOnTheirPanelsWithTheirCaptions)
{
    auto& e = open();
    // The lists follow the order of the child components, which is not the Tab order. The filter's
    // TYPE list is its panel's first child, for example, but comes last when tabbing.
    const struct
    {
        ZYRVSTAudioProcessorEditor::Section* panel;
        std::vector<juce::Component*> controls;
    } panels[] = {
        { &e.partCommonSection,
          { &e.tuneDial, &e.glideDial, &e.egTimeDial, &e.ampEgToggle, &e.rollToggle, &e.rollTypeCombo } },
        { &e.modulationSection,
          { &e.modSpeedDial, &e.modDepthDial, &e.modTypeCombo, &e.bpmSyncToggle, &e.modDestCombo } },
        { &e.oscillatorSection, { &e.oscTypeCombo, &e.waveCombo, &e.edit1Dial, &e.edit2Dial } },
        { &e.filterSection, { &e.filterTypeCombo, &e.cutoffDial, &e.resonanceDial, &e.egIntDial, &e.driveDial } },
        { &e.fxSection,
          { &e.fx1TypeCombo, &e.fx1Edit1Dial, &e.fx1Edit2Dial, &e.fx2TypeCombo, &e.fx2Edit1Dial, &e.fx2Edit2Dial,
            &e.fx3TypeCombo, &e.fx3Edit1Dial, &e.fx3Edit2Dial, &e.fxSelectCombo, &e.fxChainCombo } },
    };
    int controls = 0;
    for (const auto& p : panels)
    {
        // The exact count catches a child that the table does not know, which the loop over the
        // table alone would miss.
        ASSERT_EQ(p.panel->getNumChildComponents(), (int) p.controls.size()) << p.panel->title;
        for (size_t i = 0; i < p.controls.size(); ++i, ++controls)
            EXPECT_EQ(p.panel->getChildComponent((int) i), p.controls[i]) << p.panel->title << " #" << i;
    }
    // 6 + 5 + 4 + 5 + 11 controls. The five header items are children of the window and are not
    // counted here.
    EXPECT_EQ(controls, 31);

    EXPECT_EQ(e.titleLabel.getText(), "Quelovst v0.2.17");
    EXPECT_EQ(e.subtitleLabel.getText(), "ZYR-1 inspired synthesis engine");
    EXPECT_EQ(e.importButton.getButtonText(), "IMPORT PRESET");
    EXPECT_EQ(e.randomButton.getButtonText(), "RANDOM");
    EXPECT_EQ(e.pcmButton.getButtonText(), "LOAD PCM BANK");
    EXPECT_EQ(e.seedLabel.getText(), "SEED --");
    // With nothing selected the text is empty. The message the user sees is the separate
    // placeholder checked next.
    EXPECT_EQ(e.presetBox.getText(), "");
    EXPECT_EQ(e.presetBox.getTextWhenNothingSelected(), "No preset library loaded");
    EXPECT_EQ(e.pcmLabel.getText(), "PCM: internal proxy");
    EXPECT_EQ(e.tuneDial.caption.getText(), "PITCH / TUNE");
    EXPECT_EQ(e.tuneDial.caption.findColour(juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ(e.ampEgToggle.label.findColour(juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ(e.rollTypeCombo.label.getText(), "ROLL TYPE");
    EXPECT_EQ(e.fxChainCombo.label.getText(), "FX CHAIN");
    EXPECT_EQ(e.partCommonSection.title, "PART COMMON");
}

// The bank is loaded before the window exists, so the name must be picked up while the editor is
// being built and not from a later notification.
TEST_F(EditorTest, TheWindowOpensWithALoadedBanksBareName)
{
    // The sample has to be on disk before the load, because the bank's JSON refers to it by file
    // name.
    writeWav(dir / "a.wav", 500);
    (dir / "pcm_bank.json").replaceWithText(R"({"name":"Studio Keys","slots":[{"index":0,"file":"a.wav"}]})");
    // The load reports its result as text, and this beginning marks success. The label must then
    // show the name without that prefix.
    ASSERT_TRUE(processor.loadPcmBank(dir.folder).startsWith("Loaded PCM bank:"));
    EXPECT_EQ(open().pcmLabel.getText(), "Studio Keys");
}

// Samples single pixels on both sides of each edge of the line, so a wrong start, end or height is
// noticed.
TEST_F(EditorTest, TheSeparatorLineIsDrawnAtY66From18To1222)
{
    auto& e = open();
    // Calling paint directly draws the editor without its children, so the title and other header
    // labels cannot cover the line.
    juce::Image image(juce::Image::RGB, 1240, 720, true);
    juce::Graphics g(image);
    e.paint(g);
    // The background is a vertical gradient, so each pixel is compared with the start of its row.
    const auto lit = [&image](int x, int y)
    { return image.getPixelAt(x, y).getBrightness() > image.getPixelAt(5, y).getBrightness(); };
    // The start, the middle and the last lit column. The right end is exclusive: 1221 is lit and
    // 1222 is not.
    for (const int x : { 18, 600, 1221 })
        EXPECT_TRUE(lit(x, 65) && lit(x, 66)) << x;
    EXPECT_FALSE(lit(17, 66));
    EXPECT_FALSE(lit(1222, 66));
    // The line fills rows 65 and 66. Rows 63 and 68 are tested instead of the direct neighbours,
    // which leaves one row each way for soft edges.
    EXPECT_FALSE(lit(600, 63));
    EXPECT_FALSE(lit(600, 68));
    EXPECT_EQ(image.getPixelAt(5, 0), zyrBlueDark.darker(0.25f));
}

// Takes one knob from PART COMMON and one from the FX panel as samples.
TEST_F(EditorTest, KnobTextBoxesTakeTheWindowsColours)
{
    auto& e = open();
    for (auto* dial : { &e.tuneDial, &e.fx3Edit2Dial })
    {
        // The slider does not hand out its text box, so it is looked up by type among the
        // children.
        juce::Label* box = nullptr;
        for (auto* child : dial->slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(child))
                box = label;
        ASSERT_NE(box, nullptr);
        // Read from the box and not from the slider, since the box is what paints these colours.
        EXPECT_EQ(box->findColour(juce::Label::backgroundColourId), zyrBlueDark.darker(0.35f));
        EXPECT_EQ(box->findColour(juce::Label::outlineColourId), zyrPanelEdge.withAlpha(0.65f));
    }
}
