#pragma once

#include <string>

namespace quelo::lv2
{
/** What correcting a Turtle text gave: the corrected text, whether anything changed, or why it
    cannot be corrected (then nothing is to be written). */
struct ScalePointsFix
{
    std::string refusal; // empty when the text could be read and fixed
    bool changed = false;
    std::string fixed; // the whole text again, when changed
};

/** Gives the normalised scale points of every choice parameter in a Turtle text their real values,
    reading it as Turtle (relative IRIs against baseUri). A text whose points are already real is
    not changed. */
ScalePointsFix fixScalePoints(const std::string& turtle, const std::string& baseUri);
} // namespace quelo::lv2
