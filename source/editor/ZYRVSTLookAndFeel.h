#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The window's colour scheme and its knobs: a cream body with a grey cap and a dark pointer. */
class ZYRVSTLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZYRVSTLookAndFeel();
    ~ZYRVSTLookAndFeel() override;

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};
