#pragma once

#include "effects/FxSlotState.h"

#include <array>

namespace juce
{
template <typename Type>
class AudioBuffer;
}

namespace quelo
{
/** What the rack's parameters ask for. */
struct RackSettings
{
    int route = 0; // the slots that run: bit 0 for FX1, bit 2 for FX3
    std::array<int, 3> types{};
    std::array<float, 3> edits1{}, edits2{};
    bool operator==(const RackSettings&) const = default;
};

/** The three insert effect slots: their running state, the settings the next block plays with,
    and whether what they hold can still be heard. */
class EffectRack
{
public:
    static constexpr int numSlots = 3;

    /** Gives every slot its delay lines for the rate, cleared. */
    void prepare(double sampleRate);
    /** Clears every slot's memory. */
    void reset();

    void setSettings(const RackSettings& newSettings) noexcept { current = newSettings; }
    const RackSettings& settings() const noexcept { return current; }

    /** Runs the slots the settings select in the order FX1, FX2, FX3 over the block, in place. */
    void process(juce::AudioBuffer<float>& buffer, double bpm) noexcept;
    /** The same over samples [from, to) of the block's first two channels. */
    void processRange(juce::AudioBuffer<float>& buffer, int from, int to, double bpm) noexcept;
    /** Runs one slot of a given type over the whole block. */
    static void processSlot(juce::AudioBuffer<float>& buffer, FxSlotState& slot, int type, float edit1, float edit2,
                            double bpm);

    /** Whether no running slot holds anything that could still be heard. */
    bool isSilent() const noexcept;

    const FxSlotState& slot(int index) const { return slots[(size_t) index]; }

private:
    std::array<FxSlotState, numSlots> slots;
    RackSettings current;
};
} // namespace quelo
