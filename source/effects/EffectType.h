#pragma once

#include <array>
#include <cstddef>

namespace quelo
{
/** The effect types, in the order of the "FXn Type" parameters' values. */
enum class EffectType : int
{
    reverb,
    bpmSyncDelay,
    shortDelay,
    modDelay,
    grainShifter,
    chorusFlanger,
    phaser,
    ringMod,
    talkingMod,
    pitchShifter,
    compressor,
    distortion,
    decimator,
    equaliser,
    lowPass,
    highPass,
};

inline constexpr int effectTypeCount = 16;
static_assert(effectTypeCount == static_cast<int>(EffectType::highPass) + 1);

constexpr int indexOf(EffectType type) noexcept
{
    return static_cast<int>(type);
}

/** How an effect edit's value reads on the panel. */
enum class EffectEditText
{
    plainValue,
    bipolar,      // -63..+63 around 64
    pitchCents,   // the pitch shifter's interval
    noteDivision, // a note value of the tempo
};

/** What an effect keeps besides its delay lines, which tells when a slot has nothing left to be
    heard once its lines have been written through with silence. */
enum class EffectMemory
{
    delayLinesOnly,
    allPassStages,
    twoStateVariableFilters,
    envelope,
    heldSample,
    equaliserLows,
    stateVariableFilter,
};

/** What the window and the hosts show of an effect type, and what it keeps. */
struct EffectTypeInfo
{
    const char* name;
    const char* edit1Caption;
    EffectEditText edit1Text;
    const char* edit2Caption;
    EffectEditText edit2Text;
    EffectMemory memory;
};

inline constexpr std::array<EffectTypeInfo, effectTypeCount> effectTypes{ {
    { "REVERB", "TIME", EffectEditText::plainValue, "LEVEL", EffectEditText::plainValue, EffectMemory::delayLinesOnly },
    { "BPM SYNC DELAY", "TIME", EffectEditText::noteDivision, "DEPTH", EffectEditText::plainValue,
      EffectMemory::delayLinesOnly },
    { "SHORT DELAY", "TIME", EffectEditText::plainValue, "DEPTH", EffectEditText::plainValue,
      EffectMemory::delayLinesOnly },
    { "MOD DELAY", "TIME", EffectEditText::noteDivision, "DEPTH", EffectEditText::plainValue,
      EffectMemory::delayLinesOnly },
    { "GRAIN SHIFTER", "SPEED", EffectEditText::plainValue, "BALANCE", EffectEditText::plainValue,
      EffectMemory::delayLinesOnly },
    { "CHO/FLG", "SPEED", EffectEditText::plainValue, "DEPTH", EffectEditText::plainValue,
      EffectMemory::delayLinesOnly },
    { "PHASER", "SPEED", EffectEditText::plainValue, "DEPTH", EffectEditText::plainValue, EffectMemory::allPassStages },
    { "RING MOD", "OSC FREQ", EffectEditText::plainValue, "BALANCE", EffectEditText::plainValue,
      EffectMemory::delayLinesOnly },
    { "TALKING MOD", "FORMANT", EffectEditText::plainValue, "OFFSET", EffectEditText::bipolar,
      EffectMemory::twoStateVariableFilters },
    { "PITCH SHIFTER", "PITCH", EffectEditText::pitchCents, "BALANCE", EffectEditText::plainValue,
      EffectMemory::delayLinesOnly },
    { "COMPRESSOR", "SENS", EffectEditText::plainValue, "ATTACK", EffectEditText::plainValue, EffectMemory::envelope },
    { "DISTORTION", "GAIN", EffectEditText::plainValue, "LEVEL", EffectEditText::plainValue,
      EffectMemory::delayLinesOnly },
    { "DECIMATOR", "FREQ", EffectEditText::plainValue, "BIT", EffectEditText::plainValue, EffectMemory::heldSample },
    { "EQ", "LOW GAIN", EffectEditText::bipolar, "HIGH GAIN", EffectEditText::bipolar, EffectMemory::equaliserLows },
    { "LPF", "CUTOFF", EffectEditText::plainValue, "RESONANCE", EffectEditText::plainValue,
      EffectMemory::stateVariableFilter },
    { "HPF", "CUTOFF", EffectEditText::plainValue, "RESONANCE", EffectEditText::plainValue,
      EffectMemory::stateVariableFilter },
} };

/** A type's description; a value outside the list is taken as the nearest type. */
constexpr const EffectTypeInfo& infoOf(int type) noexcept
{
    return effectTypes[(size_t) (type < 0 ? 0 : type >= effectTypeCount ? effectTypeCount - 1 : type)];
}

constexpr const EffectTypeInfo& infoOf(EffectType type) noexcept
{
    return effectTypes[(size_t) indexOf(type)];
}
} // namespace quelo
