#include "processor/AudioParameters.h"

#include "processor/ParameterTable.h"

namespace quelo
{
namespace
{
// In the order of AudioParameter.
constexpr auto parameterIds = []
{
    std::array<const char*, audioParameterCount> idsByParameter{};
    for (const auto& row : parameters::table)
        idsByParameter[(size_t) row.which] = row.id;
    return idsByParameter;
}();
} // namespace

const char* idOf(AudioParameter parameter) noexcept
{
    return parameterIds[(size_t) parameter];
}

std::optional<AudioParameter> audioParameterWithId(const juce::String& id)
{
    for (size_t i = 0; i < audioParameterCount; ++i)
        if (id == parameterIds[i])
            return (AudioParameter) i;
    return std::nullopt;
}

ParameterSources::ParameterSources(juce::AudioProcessorValueTreeState& tree)
{
    for (size_t i = 0; i < audioParameterCount; ++i)
    {
        // Every id is in the layout, and the tree has added every parameter to the processor.
        auto* parameter = tree.getParameter(parameterIds[i]);
        jassert(parameter != nullptr && parameter->getParameterIndex() >= 0);
        parameters[i] = parameter;
        if ((panels[i] = dynamic_cast<PanelParameter*>(parameter)) != nullptr)
            panels[i]->notifyModulationTo(changeCount);
        // The tree's own value as it starts, which need not be the parameter's default rounded.
        values[i].store(tree.getRawParameterValue(parameterIds[i])->load());
        const int index = parameter->getParameterIndex();
        if (index < 0)
            continue;
        if (index >= (int) slotOfParameterIndex.size())
            slotOfParameterIndex.resize((size_t) index + 1, -1);
        slotOfParameterIndex[(size_t) index] = (int) i;
        parameter->addListener(this);
    }
}

ParameterSources::~ParameterSources()
{
    for (auto* parameter : parameters)
        parameter->removeListener(this);
    for (auto* panel : panels)
        if (panel != nullptr)
            panel->stopNotifying(changeCount);
}

void ParameterSources::parameterValueChanged(int parameterIndex, float)
{
    if (parameterIndex < 0 || parameterIndex >= (int) slotOfParameterIndex.size())
        return;
    const int slot = slotOfParameterIndex[(size_t) parameterIndex];
    if (slot >= 0)
        takeValueOf((size_t) slot);
}

void ParameterSources::takeValueOf(size_t slot) noexcept
{
    // Listeners are called newest first, so the tree's own raw value is not yet up to date here:
    // it is worked out again the way the tree works it out, from the parameter's value rather than
    // the one notified, which the parameter may have rounded. (Where the tree skips a change
    // smaller than a float's rounding, this copy takes it; every parameter here moves in whole
    // steps.)
    const auto* parameter = parameters[slot];
    values[slot].store(parameter->convertFrom0to1(parameter->getValue()), std::memory_order_relaxed);
    changeCount.fetch_add(1, std::memory_order_release);
}
} // namespace quelo
