#include "effects/EffectRack.h"

#include "effects/DelayEffects.h"
#include "effects/DynamicsEffects.h"
#include "effects/ModulationEffects.h"
#include "engine/FiniteValues.h"
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

#include <bit>
#include <new>
#include <type_traits>

namespace
{
using namespace quelo::fx;

/** Whether an effect type's output cannot be other than a finite number, given finite input. */
template <typename Effect>
constexpr bool alwaysFinite = requires
{
    requires Effect::outputAlwaysFinite;
};

/** The frame every effect type shares: the input cleaned, then per sample process, check,
    write and advance, on the running state given. Inlined where it is used, so that a state
    copied there is the caller's own local, which the compiler can keep in registers; through a
    reference it would stay in memory. */
template <bool CleanInLoop, typename Effect>
[[gnu::always_inline]] inline void runFrame(juce::AudioBuffer<float>& buffer, quelo::FxSlotState& slot,
                                            const Effect& effect, quelo::FxRunningState& state)
{
    float* const left = buffer.getWritePointer(0);
    float* const right = buffer.getNumChannels() > 1 ? buffer.getWritePointer(1) : nullptr;
    DelayLines lines{ slot.delayL.data(), slot.delayR.data(), (int) slot.delayL.size(), slot.writePos };
    const int numSamples = buffer.getNumSamples();

    // Input that is no number is silence. In a long block it is cleaned in a pass of its own,
    // which the compiler can vectorise; each sample is overwritten by the effect's output anyway.
    // In a block of a few samples, setting up those passes costs more than cleaning each sample
    // as it is read, which gives the same input.
    if constexpr (!CleanInLoop)
    {
        for (int i = 0; i < numSamples; ++i)
            left[i] = quelo::finiteOr(left[i], 0.0f);
        if (right != nullptr)
            for (int i = 0; i < numSamples; ++i)
                right[i] = quelo::finiteOr(right[i], 0.0f);
    }
    const auto read = [](float x) { return CleanInLoop ? quelo::finiteOr(x, 0.0f) : x; };

    // The loop calls nothing that could reach the slot, so that a copied state can stay in
    // registers; an output that is no number leaves the loop for the reset, and the loop then
    // goes on.
    int i = 0;
    for (;;)
    {
        for (; i < numSamples; ++i)
        {
            const float inL = read(left[i]);
            const float inR = right != nullptr ? read(right[i]) : inL;
            const Stereo out = effect.process(state, lines, inL, inR);
            if constexpr (!alwaysFinite<Effect>)
                if (!std::isfinite(out.left) || !std::isfinite(out.right))
                    break;
            left[i] = out.left;
            if (right != nullptr)
                right[i] = out.right;
            lines.advance();
        }
        if (i == numSamples)
            break;

        // Whatever blew up is in the slot's memory too: start it afresh rather than stay silent.
        static_cast<quelo::FxRunningState&>(slot) = state;
        quelo::resetSlot(slot);
        state = slot;
        lines.writePos = slot.writePos;
        left[i] = 0.0f;
        if (right != nullptr)
            right[i] = 0.0f;
        lines.advance();
        ++i;
    }
    slot.writePos = lines.writePos;
}

template <typename Effect>
void runSlot(juce::AudioBuffer<float>& buffer, quelo::FxSlotState& slot, const Effect& blockEffect)
{
    // A few samples run on the slot itself: copying the state and the coefficients in and out
    // would cost more than it saves.
    if (buffer.getNumSamples() < 8)
    {
        runFrame<true>(buffer, slot, blockEffect, slot);
        return;
    }
    // Otherwise on copies that no store to the audio can alias, so that the compiler can keep
    // the coefficients and the running values in registers for the whole block, instead of
    // reading them again after every written sample.
    const Effect effect = blockEffect;
    quelo::FxRunningState state = slot;
    runFrame<false>(buffer, slot, effect, state);
    static_cast<quelo::FxRunningState&>(slot) = state;
}

/** Runs a slot with the effect its cache holds. */
template <typename Effect>
void runWithCachedEffect(juce::AudioBuffer<float>& buffer, quelo::FxSlotState& slot)
{
    runSlot(buffer, slot, *std::launder(reinterpret_cast<const Effect*>(slot.coefficients.effect)));
}

/** Keeps an effect and its runner in the slot's cache. */
template <typename Effect>
void keepEffect(quelo::FxCoefficientCache& cache, const Effect& effect)
{
    static_assert(std::is_trivially_copyable_v<Effect> && std::is_trivially_destructible_v<Effect>);
    static_assert(sizeof(Effect) <= sizeof(cache.effect) && alignof(Effect) <= alignof(quelo::FxCoefficientCache));
    ::new (cache.effect) Effect(effect);
    cache.run = &runWithCachedEffect<Effect>;
}
} // namespace

namespace quelo
{
void EffectRack::prepare(double sampleRate)
{
    for (auto& slot : slots)
        prepareSlot(slot, sampleRate);
}

void EffectRack::reset()
{
    for (auto& slot : slots)
        resetSlot(slot);
}

void EffectRack::process(juce::AudioBuffer<float>& buffer, double bpm) noexcept
{
    const auto& rack = current;
    if (rack.route == 0 || buffer.getNumSamples() == 0 || buffer.getNumChannels() == 0)
        return;
    const double tempo = quelo::usableTempo(bpm);
    for (size_t k = 0; k < 3; ++k)
    {
        if ((rack.route & (1 << k)) == 0)
            continue;
        // Most blocks find a slot with the effect the last one made, which its checks would only
        // confirm; the rack's settings are already checked. A slot holds an effect only once it
        // has run, so only after a prepare gave it its lines, and only a prepare changes them.
        auto& slot = slots[k];
        const int startPos = slot.writePos;
        const auto restarts = slot.restarts;
        if (slot.coefficients.holds(rack.types[k], rack.edits1[k], rack.edits2[k], tempo))
        {
            jassert(!slot.delayL.empty());
            slot.coefficients.run(buffer, slot);
        }
        else
            processSlot(buffer, slot, rack.types[k], rack.edits1[k], rack.edits2[k], tempo);
        quelo::noteTraversal(slot, startPos, restarts, buffer.getNumSamples());
    }
}

void EffectRack::processSlot(juce::AudioBuffer<float>& buffer, FxSlotState& slot, int type, float edit1, float edit2,
                             double bpm)
{
    if (slot.delayL.empty() || buffer.getNumSamples() == 0 || buffer.getNumChannels() == 0)
        return;

    type = juce::jlimit(0, effectTypeCount - 1, type);
    const float e1 = quelo::finiteOr(edit1, 64.0f), e2 = quelo::finiteOr(edit2, 64.0f);
    const double tempo = quelo::usableTempo(bpm);

    // The coefficients depend on the type, the edits and the tempo alone (and on the rate and the
    // line, which only a prepare changes): the same bits give the same coefficients.
    auto& cache = slot.coefficients;
    if (cache.holds(type, e1, e2, tempo))
    {
        cache.run(buffer, slot);
        return;
    }

    using namespace fx;
    const Controls controls(e1, e2, tempo, slot);
    switch (static_cast<EffectType>(type))
    {
    case EffectType::reverb: keepEffect(cache, Reverb(controls)); break;
    case EffectType::bpmSyncDelay: keepEffect(cache, PingPongDelay::tempoSynced(controls)); break;
    case EffectType::shortDelay: keepEffect(cache, PingPongDelay::shortDelay(controls)); break;
    case EffectType::modDelay: keepEffect(cache, ModDelay(controls)); break;
    case EffectType::grainShifter: keepEffect(cache, GrainShifter(controls)); break;
    case EffectType::chorusFlanger: keepEffect(cache, ChorusFlanger(controls)); break;
    case EffectType::phaser: keepEffect(cache, Phaser(controls)); break;
    case EffectType::ringMod: keepEffect(cache, RingModulator(controls)); break;
    case EffectType::talkingMod: keepEffect(cache, TalkingModulator(controls)); break;
    case EffectType::pitchShifter: keepEffect(cache, PitchShifter(controls)); break;
    case EffectType::compressor: keepEffect(cache, Compressor(controls)); break;
    case EffectType::distortion: keepEffect(cache, Distortion(controls)); break;
    case EffectType::decimator: keepEffect(cache, Decimator(controls)); break;
    case EffectType::equaliser: keepEffect(cache, Equaliser(controls)); break;
    case EffectType::lowPass: keepEffect(cache, StateVariableFilter(controls, false)); break;
    case EffectType::highPass: keepEffect(cache, StateVariableFilter(controls, true)); break;
    }
    cache.type = type;
    cache.edit1Bits = std::bit_cast<uint32_t>(e1);
    cache.edit2Bits = std::bit_cast<uint32_t>(e2);
    cache.tempoBits = std::bit_cast<uint64_t>(tempo);
    cache.run(buffer, slot);
}

void EffectRack::processRange(juce::AudioBuffer<float>& buffer, int from, int to, double bpm) noexcept
{
    if (from == 0 && to == buffer.getNumSamples())
    {
        process(buffer, bpm);
        return;
    }
    if (to <= from)
        return;
    // A view of part of the block, of the two channels the rack plays: their pointers fit in the
    // view's own space, where more channels would be allocated.
    juce::AudioBuffer<float> part(buffer.getArrayOfWritePointers(), std::min(2, buffer.getNumChannels()), from,
                                  to - from);
    process(part, bpm);
}

bool EffectRack::isSilent() const noexcept
{
    for (size_t k = 0; k < slots.size(); ++k)
        if ((current.route & (1 << k)) != 0 && !quelo::isSilent(slots[k], current.types[k]))
            return false;
    return true;
}
} // namespace quelo
