#pragma once

// A continuous 0..127 control that a host may also modulate without moving it.
#include <juce_audio_processors/juce_audio_processors.h>

#if HAS_CLAP_JUCE_EXTENSIONS
#include <clap-juce-extensions/clap-juce-extensions.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace quelo
{
#if HAS_CLAP_JUCE_EXTENSIONS
using ModulationCapabilities = clap_juce_extensions::clap_juce_parameter_capabilities;
#else
struct ModulationCapabilities
{
    virtual ~ModulationCapabilities() = default;
};
#endif

/** A panel control whose host modulation (an offset in panel steps, as CLAP hosts send it) is
    heard but never stored: the parameter's value, its listeners, the host's automation, the
    window and the saved state know nothing of it. */
class PanelParameter final : public juce::AudioParameterFloat, public ModulationCapabilities
{
public:
    using juce::AudioParameterFloat::AudioParameterFloat;

    /** The offset, 0 when none; a value that is no number counts as none. Safe on the audio
        thread: it tells only the counter given to notifyModulationTo. */
    void setModulation(double amount) noexcept
    {
        // Any offset beyond the range's length gives the range's end.
        const double limited = std::isfinite(amount) ? std::clamp(amount, -1.0e6, 1.0e6) : 0.0;
        modulation.store((float) limited, std::memory_order_relaxed);
        if (auto* counter = changes.load(std::memory_order_acquire))
            counter->fetch_add(1, std::memory_order_release);
    }
    float getModulation() const noexcept { return modulation.load(std::memory_order_relaxed); }
    /** The value the sound takes: the raw value plus the offset, on the range's steps and
        within it. */
    float modulated(float raw) const noexcept
    {
        const float amount = getModulation();
        return amount == 0.0f ? raw : getNormalisableRange().snapToLegalValue(raw + amount);
    }
    /** Counts each modulation change in the first counter given, until that one is withdrawn. */
    void notifyModulationTo(std::atomic<uint64_t>& counter) noexcept
    {
        std::atomic<uint64_t>* none = nullptr;
        changes.compare_exchange_strong(none, &counter);
    }
    void stopNotifying(std::atomic<uint64_t>& counter) noexcept
    {
        auto* given = &counter;
        changes.compare_exchange_strong(given, nullptr);
    }

#if HAS_CLAP_JUCE_EXTENSIONS
    bool supportsMonophonicModulation() override
    {
        return true;
    }
    void applyMonophonicModulation(double amount) override
    {
        setModulation(amount);
    }
#endif

private:
    std::atomic<float> modulation{ 0.0f };
    std::atomic<std::atomic<uint64_t>*> changes{ nullptr };
};
} // namespace quelo
