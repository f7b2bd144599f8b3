#include "effects/FxSlotState.h"

#include <algorithm>
#include <cmath>

namespace quelo
{
int delayLineLength(double sampleRate)
{
    return std::max(4096, (int) std::ceil(sampleRate * 8.0));
}

void prepareSlot(FxSlotState& slot, double sampleRate)
{
    slot = FxSlotState{};
    slot.sampleRate = sampleRate;
    slot.delayL.assign((size_t) delayLineLength(sampleRate), 0.0f);
    slot.delayR.assign(slot.delayL.size(), 0.0f);
}

void resetSlot(FxSlotState& slot)
{
    std::fill(slot.delayL.begin(), slot.delayL.end(), 0.0f);
    std::fill(slot.delayR.begin(), slot.delayR.end(), 0.0f);
    slot.writePos = 0;
    slot.phase = 0.0;
    slot.phase2 = 0.5;
    slot.envelope = 0.0f;
    slot.holdCounter = 0;
    slot.apInL = slot.apOutL = slot.apInR = slot.apOutR = {};
    slot.svfLowL = slot.svfBandL = slot.svfLowR = slot.svfBandR = 0.0f;
    slot.svf2LowL = slot.svf2BandL = slot.svf2LowR = slot.svf2BandR = 0.0f;
    slot.eqLowL = slot.eqLowR = 0.0f;
    slot.grainCountdown = 0;
    slot.lastNonZeroAt = FxSlotState::neverNonZero;
    ++slot.restarts;
    // heldL/R, grainLength, grainStart and grainStep are recomputed before their next use.
}

namespace
{
// What a slot keeps below this plays 600 dB down. One-pole states stop short of zero near the
// smallest normal float, where their step to zero is flushed, and feed what they hold into the
// lines of the slots after them; below this, lines and states count as silent.
constexpr float silentBelow = 1.0e-30f;

bool audible(float v) noexcept
{
    return std::abs(v) >= silentBelow;
}

} // namespace

void noteTraversal(FxSlotState& slot, int startPos, uint32_t restartsBefore, int count) noexcept
{
    const int length = (int) slot.delayL.size();
    if (length == 0 || count <= 0)
        return;
    slot.traversed += count;
    // From the last entry passed backwards, so that a run that wrote sound stops at once. Of a
    // run longer than the line, only the last turn's entries are still there. A run that started
    // the lines afresh (after an output that was no number) left only what it wrote since, from
    // position 0.
    const bool restarted = slot.restarts != restartsBefore;
    if (restarted)
        slot.lastNonZeroAt = FxSlotState::neverNonZero;
    const int seen = count >= length ? length : restarted ? slot.writePos : count;
    int pos = restarted ? slot.writePos - 1 : (int) (((int64_t) startPos + count - 1) % length);
    for (int k = 0; k < seen; ++k)
    {
        if (pos < 0)
            pos += length;
        if (audible(slot.delayL[(size_t) pos]) || audible(slot.delayR[(size_t) pos]))
        {
            slot.lastNonZeroAt = slot.traversed - k;
            break;
        }
        --pos;
    }
}

bool isSilent(const FxSlotState& slot, int type) noexcept
{
    const auto length = (int64_t) slot.delayL.size();
    if (slot.traversed - slot.lastNonZeroAt < length)
        return false;
    // A one-pole state that decays by a step of (0 - s) * a stops short of zero where that step
    // is below the smallest normal float, which the flush of denormals makes zero: near
    // 1.2e-38 / a.
    const auto quiet = [](float v) { return !audible(v); };
    const auto zero = [&quiet](auto... values) { return (quiet(values) && ...); };
    const auto zeros = [&quiet](const std::array<float, 4>& values)
    { return std::all_of(values.begin(), values.end(), quiet); };
    const auto memory = type >= 0 && type < effectTypeCount ? infoOf(type).memory : EffectMemory::delayLinesOnly;
    switch (memory)
    {
    case EffectMemory::allPassStages:
        return zeros(slot.apInL) && zeros(slot.apOutL) && zeros(slot.apInR) && zeros(slot.apOutR);
    case EffectMemory::twoStateVariableFilters:
        return zero(slot.svfLowL, slot.svfBandL, slot.svfLowR, slot.svfBandR, slot.svf2LowL, slot.svf2BandL,
                    slot.svf2LowR, slot.svf2BandR);
    case EffectMemory::envelope: return zero(slot.envelope);
    case EffectMemory::heldSample: return zero(slot.heldL, slot.heldR);
    case EffectMemory::equaliserLows: return zero(slot.eqLowL, slot.eqLowR);
    case EffectMemory::stateVariableFilter: return zero(slot.svfLowL, slot.svfBandL, slot.svfLowR, slot.svfBandR);
    case EffectMemory::delayLinesOnly: break; // the delay-line effects, distortion and the ring modulator
    }
    return true;
}

int effectRoute(int select, int chain)
{
    static constexpr int legacy[] = { 0, 1, 2, 4, 3, 6, 7 };
    select = std::clamp(select, 0, 6);
    if (select > 3 || chain == 0)
        return legacy[select];

    int mask = legacy[select];
    if (mask == 1 && (chain == 2 || chain == 4))
        mask = 3;
    if ((chain == 3 || chain == 4) && (mask & 2) != 0)
        mask |= 4;
    return mask;
}
} // namespace quelo
