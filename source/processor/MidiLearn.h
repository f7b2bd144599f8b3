#pragma once

#include "common/Realtime.h"
#include "processor/AudioParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace quelo
{
/** Hardware controllers bound to parameters. A control change on any channel whose controller is
    bound moves that parameter on the audio thread, in the block it arrives in; the host and the
    window hear of it from the message thread, as they hear of a knob turned in the window.

    A controller drives one parameter and a parameter follows one controller. Controllers 120 to
    127 are MIDI's channel mode messages and are never bound. */
class MidiLearn final : private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int controllerCount = 120;
    static constexpr int8_t unbound = -1;
    /** The parameter each controller drives, as an AudioParameter index, or `unbound`. */
    using Bindings = std::array<int8_t, controllerCount>;

    explicit MidiLearn(ParameterSources& sources);
    ~MidiLearn() override;

    // Message thread

    /** Binds the next control change that arrives to the parameter. */
    void learn(AudioParameter parameter);
    /** Returns whether a learn was pending; a controller may have ended it a moment before. */
    bool cancelLearning() noexcept;
    std::optional<AudioParameter> learningParameter() const noexcept;
    std::optional<int> controllerOf(AudioParameter parameter) const noexcept;
    void forget(AudioParameter parameter);
    Bindings bindings() const noexcept;
    /** Sets every binding at once, as a restored state does; a pending learn is cancelled. */
    void replaceBindings(const Bindings& replacement);
    /** Grows by one whenever a binding or the pending learn changes, on either thread. */
    uint32_t changeCount() const noexcept { return changes.load(std::memory_order_acquire); }
    /** Tells the parameters' listeners (the host, the window, the tree) of the values controllers
        set since the last call, each as one edit in a change gesture of its own unless the window
        holds one open. The value told is the controller's, even where the host has since sent an
        older one back. Called 30 times a second on the message thread. */
    void deliverChanges();
    /** Ends the change gestures others left open, as a window closed during a drag leaves its
        gesture: the host would otherwise wait for its end, and deliveries for that parameter would
        go without a gesture of their own. */
    void endGesturesLeftOpen();
    /** Whether deliverChanges is telling listeners now, so that they can tell its gestures from the
        window's. */
    bool isDelivering() const noexcept { return delivering; }
    /** The parameters (one bit each) that controllers moved since the last delivery. */
    uint32_t undeliveredParameters() const noexcept { return movedParameters.load(std::memory_order_acquire); }

    // Audio thread

    /** Applies the block's control changes: learns, then moves bound parameters. The buffer is
        left as it is. */
    void handleControllers(const juce::MidiBuffer& midi) noexcept QUELOVST_NONBLOCKING;

    /** The normalised value a controller value 0..127 gives a parameter: a continuous one follows
        in proportion, a list is divided evenly among its entries (the wave's among those the
        current model offers; with none, it stays), a switch is on from 64. */
    float normalisedValue(AudioParameter parameter, int controllerValue) const noexcept;

    // Saved state
    static constexpr const char* stateTag = "MIDI_LEARN";
    static constexpr const char* bindingTag = "BINDING";
    /** The bindings as a child for a saved state, or an invalid tree when there are none, so that
        a state without bindings keeps its bytes. */
    static juce::ValueTree toState(const Bindings& bindings);
    /** The bindings a state's child names. Entries with a controller outside 0..119 or a
        parameter that does not exist are dropped; a later entry for the same controller or the
        same parameter replaces an earlier one. */
    static Bindings fromState(const juce::XmlElement& child);

private:
    class Deliverer final : public juce::Timer
    {
    public:
        explicit Deliverer(MidiLearn& owner) : learn(owner) {}
        void timerCallback() override { learn.deliverChanges(); }

    private:
        MidiLearn& learn;
    };

    /** Binds the controller the audio thread learnt, if any; message thread. */
    void applyLearnedBinding();
    void bind(int controller, int parameter) noexcept;
    int entriesNow(AudioParameter parameter) const noexcept;
    void move(int parameter, int controllerValue) noexcept;
    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int parameterIndex, bool starting) override;

    ParameterSources& sources;
    std::array<int, audioParameterCount> listSizes{}; // 0 for a continuous parameter
    std::array<std::atomic<int8_t>, controllerCount> parameterOfController{};
    // The learn in one atomic: unbound, a parameter waiting for a controller, or a controller and
    // parameter learnt on the audio thread that the message thread has not bound yet.
    std::atomic<int> learning{ unbound };
    static constexpr int learntBase = 1 << 16;
    static constexpr bool isPendingParameter(int state) noexcept { return state >= 0 && state < learntBase; }
    static constexpr bool isLearntPair(int state) noexcept { return state >= learntBase; }
    static constexpr int learntPair(int controller, int parameter) noexcept
    {
        return learntBase + controller * 256 + parameter;
    }
    static constexpr int learntController(int state) noexcept { return (state - learntBase) / 256; }
    static constexpr int learntParameter(int state) noexcept { return (state - learntBase) % 256; }
    std::atomic<uint32_t> changes{ 0 };
    std::atomic<uint32_t> movedParameters{ 0 };                             // one bit per AudioParameter
    std::array<std::atomic<float>, audioParameterCount> controllerValues{}; // normalised, as last set

    // Message thread only
    std::array<int, audioParameterCount> othersGestures{}; // open gestures not of this class
    bool delivering = false;
    Deliverer deliverer{ *this };

    static_assert(audioParameterCount <= 32, "one bit per parameter in movedParameters");
};
} // namespace quelo
