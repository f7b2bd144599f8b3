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
    // heldL/R, grainLength, grainStart and grainStep are recomputed before their next use.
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
