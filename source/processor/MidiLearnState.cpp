/*
 * Writes the controller bindings as a tree of entries and reads them back from XML. Each entry
 * pairs a controller number with a parameter's text ID, so saved bindings don't depend on the
 * numeric values of AudioParameter. On reading, an entry with an unknown controller or parameter
 * is skipped and the rest still load.
 */
#include "processor/MidiLearn.h"

namespace quelo
{
namespace
{
constexpr const char* controllerAttribute = "cc";
constexpr const char* parameterAttribute = "id";

/** A controller number written as plain decimal digits, 0..119; anything else is none. */
std::optional<int> controllerNumber(const juce::String& text)
{
    // Three digits at most keep the conversion below from overflowing, and the digit test rejects
    // signs, spaces and points. "007" passes and reads as 7.
    if (text.isEmpty() || text.length() > 3 || !text.containsOnly("0123456789"))
        return std::nullopt;
    const int number = text.getIntValue();
    if (number >= MidiLearn::controllerCount)
        return std::nullopt;
    return number;
}
} // namespace

juce::ValueTree MidiLearn::toState(const Bindings& bindings)
{
    juce::ValueTree child;
    for (int controller = 0; controller < controllerCount; ++controller)
    {
        const int parameter = bindings[(size_t) controller];
        if (parameter < 0 || (size_t) parameter >= audioParameterCount)
            continue;
        // Made only at the first binding, so with nothing bound the caller gets an invalid tree.
        if (!child.isValid())
            child = juce::ValueTree(stateTag);
        juce::ValueTree binding(bindingTag);
        binding.setProperty(controllerAttribute, controller, nullptr);
        binding.setProperty(parameterAttribute, juce::String(idOf((AudioParameter) parameter)), nullptr);
        child.appendChild(binding, nullptr);
    }
    return child;
}

MidiLearn::Bindings MidiLearn::fromState(const juce::XmlElement& child)
{
    Bindings bindings;
    bindings.fill(unbound);
    // However many entries a state holds, each is looked at once and at most 120 are kept.
    for (const auto* entry : child.getChildWithTagNameIterator(bindingTag))
    {
        const auto controller = controllerNumber(entry->getStringAttribute(controllerAttribute));
        const auto parameter = audioParameterWithId(entry->getStringAttribute(parameterAttribute));
        if (!controller || !parameter)
            continue;
        // A parameter keeps only the controller read last: cutoff on 20, then on 21, ends with 20
        // unbound.
        for (auto& bound : bindings)
            if (bound == (int8_t) *parameter)
                bound = unbound;
        bindings[(size_t) *controller] = (int8_t) *parameter;
    }
    return bindings;
}
} // namespace quelo
