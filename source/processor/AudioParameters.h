#pragma once

#include "processor/PanelParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quelo
{
/** The parameters the audio reads: the voice's, then the effect rack's. */
enum class AudioParameter : size_t
{
    oscType,
    wave,
    tune,
    edit1,
    edit2,
    glide,
    filterType,
    cutoff,
    resonance,
    egInt,
    drive,
    egTime,
    ampEg,
    roll,
    rollType,
    modType,
    modDepth,
    modSpeed,
    modDest,
    bpmSync,
    fxSelect,
    fxChain,
    fx1Type,
    fx2Type,
    fx3Type,
    fx1Edit1,
    fx2Edit1,
    fx3Edit1,
    fx1Edit2,
    fx2Edit2,
    fx3Edit2,
    count
};

inline constexpr size_t audioParameterCount = (size_t) AudioParameter::count;

/** The parameter's ID in the tree and in saved states. */
const char* idOf(AudioParameter parameter) noexcept;
/** The parameter with that ID, if there is one. */
std::optional<AudioParameter> audioParameterWithId(const juce::String& id);

/** The raw values of the audio's parameters at one moment, bit for bit: the same bits give the
    same results. */
class ParameterSnapshot
{
public:
    float operator[](AudioParameter parameter) const noexcept { return std::bit_cast<float>(bits[(size_t) parameter]); }

private:
    friend class ParameterSources;
    std::array<uint32_t, audioParameterCount> bits{};
    uint64_t changesSeen = neverLoaded; // the sources' count of changes when it was loaded
    static constexpr uint64_t neverLoaded = ~uint64_t{ 0 };
};

/** The raw values of the audio's parameters, kept side by side and brought up to date by the
    parameters themselves as they change, with a count of those changes. A block then learns
    that nothing changed from that one count, instead of loading every value from its parameter.
    Every way a value is set (a host, the editor, a restored state) notifies the parameter's
    listeners; the tree's own raw values depend on that as well. */
class ParameterSources final : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterSources(juce::AudioProcessorValueTreeState& tree);
    ~ParameterSources() override;

    /** Brings a snapshot up to date with the values the sound plays (a parameter's value plus any
        modulation the host adds to it); returns whether any value now differs, bit for bit, from
        the one it held. Safe on any thread, for a snapshot of its own. */
    bool refresh(ParameterSnapshot& snapshot) const noexcept
    {
        const auto changes = changeCount.load(std::memory_order_acquire);
        if (changes == snapshot.changesSeen)
            return false;
        const bool firstLoad = snapshot.changesSeen == ParameterSnapshot::neverLoaded;
        snapshot.changesSeen = changes;

        uint32_t differences = 0;
        for (size_t i = 0; i < audioParameterCount; ++i)
        {
            auto value = values[i].load(std::memory_order_relaxed);
            if (const auto* panel = panels[i])
                value = panel->modulated(value);
            const auto bits = std::bit_cast<uint32_t>(value);
            differences |= bits ^ snapshot.bits[i];
            snapshot.bits[i] = bits;
        }
        return firstLoad || differences != 0;
    }

    /** Takes the value a parameter was just given on the audio thread, which set it without
        notifying its listeners: notifying takes their lock. */
    void takeQuietlySetValue(AudioParameter parameter) noexcept { takeValueOf((size_t) parameter); }
    juce::RangedAudioParameter& parameter(AudioParameter which) const noexcept { return *parameters[(size_t) which]; }

    /** Ends every modulation, as when the host stops processing. */
    void clearModulation() noexcept
    {
        for (auto* panel : panels)
            if (panel != nullptr && panel->getModulation() != 0.0f)
                panel->setModulation(0.0);
    }

    ParameterSnapshot load() const noexcept
    {
        ParameterSnapshot snapshot;
        refresh(snapshot);
        return snapshot;
    }

private:
    // Called on whichever thread sets the parameter, the audio thread included: no allocation,
    // no lock.
    void parameterValueChanged(int parameterIndex, float) override;
    void parameterGestureChanged(int, bool) override {}
    void takeValueOf(size_t slot) noexcept;

    std::array<juce::RangedAudioParameter*, audioParameterCount> parameters{};
    std::array<PanelParameter*, audioParameterCount> panels{}; // the ones a host may modulate
    std::vector<int> slotOfParameterIndex;                     // the processor's parameter index to ours, -1 for none
    std::array<std::atomic<float>, audioParameterCount> values{};
    std::atomic<uint64_t> changeCount{ 0 };
};
} // namespace quelo
