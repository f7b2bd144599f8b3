#include "processor/MidiLearn.h"

#include "engine/ZyrEngine.h"

#include <algorithm>

namespace quelo
{
namespace
{
constexpr int deliveriesPerSecond = 30;

int listSizeOf(const juce::RangedAudioParameter& parameter)
{
    if (dynamic_cast<const juce::AudioParameterBool*>(&parameter) != nullptr)
        return 2;
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*>(&parameter))
        return choice->choices.size();
    if (const auto* steps = dynamic_cast<const juce::AudioParameterInt*>(&parameter))
        return steps->getRange().getLength() + 1;
    return 0;
}
} // namespace

MidiLearn::MidiLearn(ParameterSources& parameterSources) : sources(parameterSources)
{
    for (size_t i = 0; i < audioParameterCount; ++i)
        listSizes[i] = listSizeOf(sources.parameter((AudioParameter) i));
    for (auto& parameter : parameterOfController)
        parameter.store(unbound, std::memory_order_relaxed);
    for (size_t i = 0; i < audioParameterCount; ++i)
        sources.parameter((AudioParameter) i).addListener(this);
    // Always running: started here, on the thread that makes the processor, it never races a
    // start or a stop on another.
    deliverer.startTimerHz(deliveriesPerSecond);
}

MidiLearn::~MidiLearn()
{
    deliverer.stopTimer();
    for (size_t i = 0; i < audioParameterCount; ++i)
        sources.parameter((AudioParameter) i).removeListener(this);
}

void MidiLearn::learn(AudioParameter parameter)
{
    applyLearnedBinding();
    learning.store((int) parameter, std::memory_order_release);
    changes.fetch_add(1, std::memory_order_acq_rel);
}

bool MidiLearn::cancelLearning() noexcept
{
    applyLearnedBinding(); // a learn a controller already ended is no longer to cancel
    int pending = learning.load(std::memory_order_acquire);
    if (!isPendingParameter(pending) || !learning.compare_exchange_strong(pending, unbound, std::memory_order_acq_rel))
        return false;
    changes.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

std::optional<AudioParameter> MidiLearn::learningParameter() const noexcept
{
    const int parameter = learning.load(std::memory_order_acquire);
    if (!isPendingParameter(parameter))
        return std::nullopt;
    return (AudioParameter) parameter;
}

std::optional<int> MidiLearn::controllerOf(AudioParameter parameter) const noexcept
{
    const auto b = bindings();
    for (int controller = 0; controller < controllerCount; ++controller)
        if (b[(size_t) controller] == (int) parameter)
            return controller;
    return std::nullopt;
}

void MidiLearn::forget(AudioParameter parameter)
{
    applyLearnedBinding();
    // A learn of this parameter still waiting for a controller is forgotten with it.
    int pending = (int) parameter;
    learning.compare_exchange_strong(pending, unbound, std::memory_order_acq_rel);
    for (auto& bound : parameterOfController)
        if (bound.load(std::memory_order_relaxed) == (int) parameter)
            bound.store(unbound, std::memory_order_release);
    changes.fetch_add(1, std::memory_order_acq_rel);
}

MidiLearn::Bindings MidiLearn::bindings() const noexcept
{
    Bindings copy{};
    for (size_t i = 0; i < copy.size(); ++i)
        copy[i] = parameterOfController[i].load(std::memory_order_acquire);
    // A learn the audio thread completed counts at once, though the message thread binds it later.
    if (const int state = learning.load(std::memory_order_acquire); isLearntPair(state))
    {
        for (auto& bound : copy)
            if (bound == learntParameter(state))
                bound = unbound;
        copy[(size_t) learntController(state)] = (int8_t) learntParameter(state);
    }
    return copy;
}

void MidiLearn::replaceBindings(const Bindings& replacement)
{
    // A learn pending or learnt before what replaces it goes with the old bindings: the audio
    // thread's exchange either came first and is overwritten here, or finds nothing to take.
    learning.store(unbound, std::memory_order_release);
    for (size_t i = 0; i < replacement.size(); ++i)
    {
        const auto parameter = replacement[i];
        const bool known = parameter >= 0 && (size_t) parameter < audioParameterCount;
        parameterOfController[i].store(known ? parameter : unbound, std::memory_order_release);
    }
    changes.fetch_add(1, std::memory_order_acq_rel);
}

void MidiLearn::handleControllers(const juce::MidiBuffer& midi) noexcept QUELOVST_NONBLOCKING
{
    for (const auto event : midi)
    {
        const auto* data = event.data;
        if (event.numBytes < 3 || (data[0] & 0xf0) != 0xb0)
            continue;
        const int controller = data[1], value = data[2];
        if (controller >= controllerCount || value > 127)
            continue;

        int parameter = parameterOfController[(size_t) controller].load(std::memory_order_acquire);
        int state = learning.load(std::memory_order_acquire);
        // Only posted here, in the same atomic that held the learn: the message thread binds it,
        // as it makes every other binding change, so that a restore or a forget at the same
        // moment either takes the learn away first or sees it learnt.
        if (isPendingParameter(state) &&
            learning.compare_exchange_strong(state, learntPair(controller, state), std::memory_order_acq_rel))
        {
            state = learntPair(controller, state);
            changes.fetch_add(1, std::memory_order_acq_rel);
        }
        if (isLearntPair(state))
        {
            if (learntController(state) == controller)
                parameter = learntParameter(state);
            else if (parameter == learntParameter(state))
                parameter = unbound; // it follows the controller just learnt instead
        }
        if (parameter != unbound)
            move(parameter, value);
    }
}

void MidiLearn::applyLearnedBinding()
{
    int state = learning.load(std::memory_order_acquire);
    if (isLearntPair(state) && learning.compare_exchange_strong(state, unbound, std::memory_order_acq_rel))
        bind(learntController(state), learntParameter(state));
}

void MidiLearn::bind(int controller, int parameter) noexcept
{
    // A parameter follows one controller, and a controller drives one parameter.
    for (auto& bound : parameterOfController)
        if (bound.load(std::memory_order_relaxed) == parameter)
            bound.store(unbound, std::memory_order_release);
    parameterOfController[(size_t) controller].store((int8_t) parameter, std::memory_order_release);
    changes.fetch_add(1, std::memory_order_acq_rel);
}

int MidiLearn::entriesNow(AudioParameter parameter) const noexcept
{
    // A wave knob turns through the waves the current model offers, as the window lists them,
    // not through every value the parameter can hold.
    if (parameter != AudioParameter::wave)
        return listSizes[(size_t) parameter];
    const auto& model = sources.parameter(AudioParameter::oscType);
    return zyr::Engine::waveEntryCount((int) model.convertFrom0to1(model.getValue()));
}

float MidiLearn::normalisedValue(AudioParameter parameter, int controllerValue) const noexcept
{
    const int value = juce::jlimit(0, 127, controllerValue);
    const int values = listSizes[(size_t) parameter];
    if (values == 0)
        return (float) value / 127.0f;
    const int entries = entriesNow(parameter);
    if (entries == 0)
        return sources.parameter(parameter).getValue(); // nothing to choose from: it stays
    if (values < 2)
        return 0.0f;
    const int entry = std::min(value * entries / 128, values - 1);
    return (float) entry / (float) (values - 1);
}

void MidiLearn::move(int parameter, int controllerValue) noexcept
{
    const auto which = (AudioParameter) parameter;
    auto& target = sources.parameter(which);
    const float normalised = normalisedValue(which, controllerValue);
    // Kept even when the parameter already holds it, so that a delivery still waiting tells
    // this value and not an earlier one.
    controllerValues[(size_t) parameter].store(normalised, std::memory_order_relaxed);
    if (target.convertFrom0to1(normalised) == target.convertFrom0to1(target.getValue()))
        return;
    // Setting the value alone takes no lock; its listeners are told on the message thread.
    target.setValue(normalised);
    sources.takeQuietlySetValue(which);
    movedParameters.fetch_or(1u << parameter, std::memory_order_acq_rel);
}

void MidiLearn::deliverChanges()
{
    applyLearnedBinding();
    const auto moved = movedParameters.exchange(0, std::memory_order_acq_rel);
    if (moved == 0)
        return;
    delivering = true;
    for (size_t i = 0; i < audioParameterCount; ++i)
    {
        if ((moved & (1u << i)) == 0)
            continue;
        auto& parameter = sources.parameter((AudioParameter) i);
        // A gesture inside one the window holds open would nest, which hosts do not expect.
        const bool ownGesture = othersGestures[i] == 0;
        if (ownGesture)
            parameter.beginChangeGesture();
        // The controller's value, not the parameter's: a host may have sent back an older one.
        parameter.setValueNotifyingHost(controllerValues[i].load(std::memory_order_relaxed));
        if (ownGesture)
            parameter.endChangeGesture();
    }
    delivering = false;
}

void MidiLearn::endGesturesLeftOpen()
{
    for (size_t i = 0; i < audioParameterCount; ++i)
        for (int open = othersGestures[i]; open > 0; --open)
            sources.parameter((AudioParameter) i).endChangeGesture(); // which counts it down here
}

void MidiLearn::parameterGestureChanged(int parameterIndex, bool starting)
{
    if (delivering)
        return;
    for (size_t i = 0; i < audioParameterCount; ++i)
        if (sources.parameter((AudioParameter) i).getParameterIndex() == parameterIndex)
            othersGestures[i] = std::max(0, othersGestures[i] + (starting ? 1 : -1));
}
} // namespace quelo
