/*
 * Gives the editor's sliders, combo boxes, popup menus and toggles their default colours once, at
 * construction, and paints rotary sliders itself. Each paint works out the knob from the bounds
 * and slider position it is handed and keeps nothing between calls, so a knob follows any resize.
 * The shapes are layered back to front, shadow, body, rim, cap and pointer, so changing the order
 * of the fills would hide parts.
 */
#include "editor/ZYRVSTLookAndFeel.h"

#include "editor/Palette.h"

ZYRVSTLookAndFeel::ZYRVSTLookAndFeel()
{
    setColour(juce::Slider::textBoxTextColourId, juce::Colours::white);
    setColour(juce::Slider::textBoxBackgroundColourId, zyrBlueDark.darker(0.35f));
    setColour(juce::Slider::textBoxOutlineColourId, zyrPanelEdge.withAlpha(0.65f));
    setColour(juce::ComboBox::backgroundColourId, zyrBlueDark.darker(0.2f));
    setColour(juce::ComboBox::textColourId, juce::Colours::white);
    setColour(juce::ComboBox::outlineColourId, zyrPanelEdge.withAlpha(0.8f));
    setColour(juce::ComboBox::arrowColourId, juce::Colours::white);
    setColour(juce::PopupMenu::backgroundColourId, juce::Colour(26, 42, 55));
    setColour(juce::PopupMenu::textColourId, juce::Colours::white);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, zyrBlue.brighter(0.25f));
    setColour(juce::ToggleButton::textColourId, juce::Colours::white);
}

ZYRVSTLookAndFeel::~ZYRVSTLookAndFeel() = default;

void ZYRVSTLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    // The shorter side sets the diameter, so the knob stays round and centred. Bounds of 100 x 80
    // give a side of 65.6, starting 17.2 in and 7.2 down, which leaves room for the offset shadow.
    const float side = (float) juce::jmin(width, height) * 0.82f;
    const float left = (float) x + ((float) width - side) * 0.5f;
    const float top = (float) y + ((float) height - side) * 0.5f;
    const float radius = side * 0.5f;
    const float centreX = left + radius;
    const float centreY = top + radius;

    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillEllipse(left + 2.0f, top + 3.0f, side, side);

    g.setColour(zyrCream);
    g.fillEllipse(left, top, side, side);
    g.setColour(juce::Colour(113, 120, 123));
    g.drawEllipse(left, top, side, side, 2.0f);

    const float inset = 0.22f * radius;
    // The cap shares the body's centre and takes 78% of its diameter.
    const float capSide = juce::jmax(side - 2.0f * inset, 0.0f);
    g.setColour(juce::Colour(181, 184, 178));
    g.fillEllipse(left + inset, top + inset, capSide, capSide);

    // A bar pointing straight up from the centre, from 0.42 to 1.0 of its length out, then turned.
    const float pointerWidth = juce::jmax(0.075f * radius, 2.0f);
    const float pointerLength = 0.56f * radius;
    juce::Path pointer;
    pointer.addRoundedRectangle(-0.5f * pointerWidth, -pointerLength, pointerWidth, 0.58f * pointerLength,
                                0.5f * pointerWidth);

    // A position of 0 to 1 maps linearly onto the arc: 0.25 between 1 and 5 radians gives 2.
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    g.setColour(juce::Colour(51, 58, 61));
    // The pointer is built around the origin, so it must be rotated before it is moved to the
    // centre; the other order would swing it around the component's corner.
    g.fillPath(pointer, juce::AffineTransform::rotation(angle).translated(centreX, centreY));
}
