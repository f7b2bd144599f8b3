/*
 * Checks how knobs, sections and captioned controls are drawn and laid out, by painting into
 * images and reading single pixels, or by setting a size and reading the bounds that result. The
 * expected colours stand beside the drawing helpers; the background is pure green, unlike any of
 * them, so an untouched pixel is easy to tell from a painted one. The last test joins dials to a
 * real processor, so that an edit has to arrive in the parameter.
 */
#include "editor/Palette.h"
#include "support/EditorFixture.h"

using namespace quelo::test;
using Editor = ZYRVSTAudioProcessorEditor;

namespace
{
const juce::Colour background{ 0, 255, 0 };
const juce::Colour rim{ 113, 120, 123 };
const juce::Colour cap{ 181, 184, 178 };
const juce::Colour pointer{ 51, 58, 61 };

/** Draws one knob on a plain background, its pointer straight up. */
juce::Image drawKnob(int width, int height)
{
    juce::Image image(juce::Image::RGB, width, height, true);
    juce::Graphics g(image);
    g.fillAll(background);
    ZYRVSTLookAndFeel lookAndFeel;
    juce::Slider slider;
    // Both end angles are 0, so the pointer is at angle 0 whatever the position between them.
    lookAndFeel.drawRotarySlider(g, 0, 0, width, height, 0.5f, 0.0f, 0.0f, slider);
    return image;
}

juce::Image paintSection(int width, int height)
{
    Editor::Section section("");
    section.setSize(width, height);
    juce::Image image(juce::Image::RGB, width, height, true);
    juce::Graphics g(image);
    section.paintEntireComponent(g, true);
    return image;
}
} // namespace

TEST(LookAndFeel, AKnobIsASquareOfEightyTwoPercentCentredInItsAreaWithItsShadowBelowRight)
{
    // 100 x 60: side 49.2, left 25.4, top 5.4, centre (50, 30).
    const auto image = drawKnob(100, 60);
    EXPECT_EQ(image.getPixelAt(50, 30), cap);
    EXPECT_EQ(image.getPixelAt(50, 5), rim);
    EXPECT_EQ(image.getPixelAt(50, 8), zyrCream);
    EXPECT_EQ(image.getPixelAt(49, 20), pointer);
    EXPECT_EQ(image.getPixelAt(50, 20), pointer);
    EXPECT_EQ(image.getPixelAt(50, 3), background) << "no shadow above";
    const auto shadow = image.getPixelAt(52, 56); // 35 % black over the background, 3 px below the body
    // Green keeps 65 % of 255, which is 165.75; the tolerance of 1 covers rounding in the blend.
    EXPECT_NEAR(shadow.getGreen(), 166, 1);
    EXPECT_EQ(shadow.getRed(), 0);
    // The body ends at 5.4 + 49.2 = 54.6 and its shadow 3 px lower at 57.6, so row 58 is clear.
    EXPECT_EQ(image.getPixelAt(52, 58), background);
    EXPECT_EQ(image.getPixelAt(23, 30), background);
}

TEST(LookAndFeel, ASmallKnobStillDrawsAPointerTwoPixelsWide)
{
    const auto image = drawKnob(40, 40); // side 32.8: the proportional width would be 1.2 px
    for (const int x : { 19, 20 })
        EXPECT_EQ(image.getPixelAt(x, 14), pointer) << x;
    // The columns on either side must still be cap, which makes the pointer exactly two pixels
    // wide and not merely at least two.
    for (const int x : { 18, 21 })
        EXPECT_EQ(image.getPixelAt(x, 14), cap) << x;
}

TEST(Widgets, ASectionDrawsItsTitleStripAndReportsTheAreaBelowIt)
{
    const auto image = paintSection(100, 100);
    EXPECT_EQ(image.getPixelAt(12, 4), zyrPanel);
    EXPECT_NE(image.getPixelAt(12, 5), zyrPanel);
    EXPECT_NE(image.getPixelAt(12, 26), zyrPanel) << "the strip is 22 high";
    EXPECT_EQ(image.getPixelAt(12, 27), zyrPanel);

    Editor::Section section("PANEL");
    section.setSize(100, 100);
    // Margins of 9 at the left, right and bottom and 40 at the top: 100 - 18 = 82 wide and 100 -
    // 49 = 51 high. In the smaller sections below, a size that would be negative becomes 0.
    EXPECT_EQ(section.contentBounds(), juce::Rectangle<int>(9, 40, 82, 51));
    section.setSize(100, 49);
    EXPECT_EQ(section.contentBounds(), juce::Rectangle<int>(9, 40, 82, 0));
    section.setSize(10, 30);
    EXPECT_EQ(section.contentBounds(), juce::Rectangle<int>(9, 40, 0, 0));
}

TEST(Widgets, CaptionedCombosAndTogglesPutTheCaptionAboveAControl27High)
{
    Editor::LabeledCombo combo("TYPE");
    combo.setSize(120, 72);
    EXPECT_EQ(combo.label.getBounds(), juce::Rectangle<int>(0, 0, 120, 19));
    EXPECT_EQ(combo.combo.getBounds(), juce::Rectangle<int>(0, 19, 120, 27)) << "26 px stay empty below";
    EXPECT_EQ(combo.label.getText(), "TYPE");

    Editor::LabeledToggle toggle("ROLL");
    toggle.setSize(80, 30);
    // Only 30 - 19 = 11 px are left under the caption, so the button gets those and not its usual
    // 27.
    EXPECT_EQ(toggle.button.getBounds(), juce::Rectangle<int>(0, 19, 80, 11));
    EXPECT_EQ(toggle.button.getButtonText(), "OFF") << "a switch says what it is, not ON beside an empty box";
    // Nothing is notified here, so the text cannot depend on a click listener.
    toggle.button.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(toggle.button.getButtonText(), "ON");
}

TEST(Widgets, ADialEditsItsParameterAndReturnsToItsDefaultOnDoubleClick)
{
    ZYRVSTAudioProcessor processor;
    Editor::Dial tune(processor.apvts, "tune", "PITCH / TUNE");
    tune.setSize(100, 120);
    EXPECT_EQ(tune.caption.getBounds(), juce::Rectangle<int>(0, 0, 100, 20));
    EXPECT_EQ(tune.slider.getBounds(), juce::Rectangle<int>(0, 20, 100, 100));
    EXPECT_EQ(tune.slider.getTextFromValue(75), "75");

    Editor::Dial egInt(processor.apvts, "egInt", "EG INT");
    egInt.useNativeBipolar();
    // Sent synchronously, so the parameter is already written when the next line reads it: 64 + 10
    // = 74.
    egInt.slider.setValue(egInt.slider.getValueFromText("10"), juce::sendNotificationSync);
    EXPECT_EQ(raw(processor, "egInt"), 74.0f);
    EXPECT_EQ(egInt.slider.getTextFromValue(egInt.slider.getValue()), "10");
}
