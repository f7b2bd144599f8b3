#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace quelo
{
/** The checked effect settings of a preset's "fx" object. */
struct PresetFx
{
    struct Slot
    {
        int type = 0;
        int edit1 = 0;
        int edit2 = 0;
    };

    bool valid = false;
    int chain = 0;
    std::array<Slot, 3> slots{};
};

/** Reads and checks a preset's "fx"; an absent "fx" succeeds with valid false. */
juce::Result readPresetFx(const juce::DynamicObject& preset, PresetFx& out);
} // namespace quelo
