#pragma once

#include "effects/EffectType.h"

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace juce
{
template <typename Type>
class AudioBuffer;
}

namespace quelo
{
struct FxSlotState;

/** What an effect carries from one sample to the next. A block of more than a few samples works
    on a local copy, which the compiler can keep in registers; in the slot it would go through
    memory every sample. */
struct FxRunningState
{
    double phase = 0.0;
    double phase2 = 0.5;
    float envelope = 0.0f;
    float heldL = 0.0f, heldR = 0.0f;
    int32_t holdCounter = 0;
    std::array<float, 4> apInL{}, apOutL{}, apInR{}, apOutR{};
    float svfLowL = 0.0f, svfBandL = 0.0f, svfLowR = 0.0f, svfBandR = 0.0f;
    float svf2LowL = 0.0f, svf2BandL = 0.0f, svf2LowR = 0.0f, svf2BandR = 0.0f;
    float eqLowL = 0.0f, eqLowR = 0.0f;
    int32_t grainCountdown = 0;
    int32_t grainLength = 1;
    int32_t grainStart = 0;
    double grainStep = 1.0; // the read phase's step, 1 / grainLength, worked out with each new grain
};

/** The coefficients an effect type last worked out in a slot, and the settings they came from, so
    that blocks with the same settings take them as they are. The bytes hold an effect object. */
struct FxCoefficientCache
{
    int type = -1; // none yet
    uint32_t edit1Bits = 0, edit2Bits = 0;
    uint64_t tempoBits = 0;
    /** Whether the effect held here was made for these settings. */
    bool holds(int forType, float edit1, float edit2, double tempo) const noexcept
    {
        return type == forType && edit1Bits == std::bit_cast<uint32_t>(edit1) &&
               edit2Bits == std::bit_cast<uint32_t>(edit2) && tempoBits == std::bit_cast<uint64_t>(tempo);
    }

    /** Runs the slot with the effect held here, over a whole block. */
    void (*run)(juce::AudioBuffer<float>& buffer, FxSlotState& slot) = nullptr;
    alignas(8) unsigned char effect[96];
};

/** The running state of one effect slot, shared by all sixteen effect types. */
struct FxSlotState : FxRunningState
{
    double sampleRate = 44100.0;
    std::vector<float> delayL;
    std::vector<float> delayR;
    int32_t writePos = 0;
    FxCoefficientCache coefficients; // of this rate and line length; a prepare starts it afresh

    // Whether the lines hold anything but zeros. An entry changes only while the write position
    // passes it, so each run looks at the entries it passed: once it has passed a whole line
    // since the last entry that was not zero, the line is zero throughout.
    static constexpr int64_t neverNonZero = INT64_MIN / 4;
    int64_t traversed = 0;                // entries the write position has passed
    int64_t lastNonZeroAt = neverNonZero; // the count when it passed the last entry not zero
    uint32_t restarts = 0;                // resets, which move the write position back to 0
};

/** Eight seconds of audio, but never fewer than 4096 samples. */
int delayLineLength(double sampleRate);

/** Sizes and clears a slot for a sample rate; allocates, so never on the audio thread. */
void prepareSlot(FxSlotState& slot, double sampleRate);

/** Clears the running state and the delay lines without freeing them. */
void resetSlot(FxSlotState& slot);

/** Notes what a run of `count` samples, which started at write position `startPos` after
    `restartsBefore` resets, left in the lines. Reads the entries the run passed and nothing else. */
void noteTraversal(FxSlotState& slot, int startPos, uint32_t restartsBefore, int count) noexcept;

/** Whether the slot holds nothing that an effect of the type would play: its lines are zero, and
    the running state the type carries from sample to sample is below 1e-30. Phases, which run
    freely, do not count. */
bool isSilent(const FxSlotState& slot, int type) noexcept;

/** Which slots run (bit 0 FX1, bit 1 FX2, bit 2 FX3) for "FX Select" 0..6 and "FX Chain" 0..4. */
int effectRoute(int select, int chain);
} // namespace quelo
