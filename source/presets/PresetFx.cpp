/*
 * Validates a preset's effect block before any of it is used: a chain number from 0 to 3 and
 * exactly three slots of whole numbers. The values gather in a local struct that is handed over
 * only after the last check, so the caller ends up with either a full set marked valid or plain
 * defaults.
 */
#include "presets/PresetFx.h"

#include "effects/EffectType.h"
#include "presets/ImportMessages.h"

#include <cmath>

namespace quelo
{
namespace
{
/** A JSON number that is finite, whole and within [low, high]. */
bool isWholeNumberIn(const juce::var& value, double low, double high)
{
    // The type is asked first because a var would also convert text or a boolean to a number.
    if (!(value.isInt() || value.isInt64() || value.isDouble()))
        return false;
    const double number = (double) value;
    return std::isfinite(number) && number == std::floor(number) && number >= low && number <= high;
}
} // namespace

juce::Result readPresetFx(const juce::DynamicObject& preset, PresetFx& out)
{
    out = PresetFx{};
    if (!preset.hasProperty("fx"))
        return juce::Result::ok();

    const auto* fx = preset.getProperty("fx").getDynamicObject();
    if (fx == nullptr)
        return juce::Result::fail(importtext::fxNotAnObject);

    const auto chain = fx->getProperty("chain");
    if (!isWholeNumberIn(chain, 0.0, 3.0))
        return juce::Result::fail(importtext::fxChainInvalid);

    const auto* slots = fx->getProperty("slots").getArray();
    if (slots == nullptr || slots->size() != 3)
        return juce::Result::fail(importtext::fxSlotCount);

    PresetFx read;
    for (int n = 0; n < 3; ++n)
    {
        const auto* slot = slots->getReference(n).getDynamicObject();
        // An absent property reads as a void var and fails the number test, so all three are
        // required; 127.0 passes, 127.5 and 128 do not.
        if (slot == nullptr || !isWholeNumberIn(slot->getProperty("type"), 0.0, quelo::effectTypeCount - 1.0) ||
            !isWholeNumberIn(slot->getProperty("edit1"), 0.0, 127.0) ||
            !isWholeNumberIn(slot->getProperty("edit2"), 0.0, 127.0))
            return juce::Result::fail(importtext::fxSlotInvalid(n + 1));
        read.slots[(size_t) n] = { (int) slot->getProperty("type"), (int) slot->getProperty("edit1"),
                                   (int) slot->getProperty("edit2") };
    }
    read.chain = (int) chain;
    read.valid = true;
    out = read;
    return juce::Result::ok();
}
} // namespace quelo
