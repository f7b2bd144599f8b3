#pragma once

#include <juce_graphics/juce_graphics.h>

// The window's colours. Everything else is derived from these with JUCE's darker, brighter and
// withAlpha when drawn, so the scheme changes in one place.
inline const juce::Colour zyrBlue{ 22, 69, 111 };
inline const juce::Colour zyrBlueDark{ 13, 45, 75 };
inline const juce::Colour zyrPanel{ 29, 78, 118 };
inline const juce::Colour zyrPanelEdge{ 151, 183, 204 };
inline const juce::Colour zyrCream{ 228, 228, 213 };
inline const juce::Colour zyrRed{ 224, 73, 79 };
// From numbers, not from juce::Colours::white: the order in which statics of different files are made
// is not fixed, and a copy of a colour not made yet is transparent black.
inline const juce::Colour zyrText{ 255, 255, 255 };
