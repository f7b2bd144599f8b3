#pragma once

#include "common/Realtime.h"
#include "effects/FxSlotState.h"
#include "engine/ZyrEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

class ZYRVSTAudioProcessor : public juce::AudioProcessor
{
public:
    using FxSlotState = quelo::FxSlotState;
    ZYRVSTAudioProcessor();
    ~ZYRVSTAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) QUELOVST_NONBLOCKING override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    zyr::Params collectParams() const;

    // Effect rack (source/effects/EffectRack.cpp)
    void prepareFx(double sampleRate);
    void resetFx();
    /** Runs the selected slots in the order FX1, FX2, FX3 over the block, in place. */
    void processFxRack(juce::AudioBuffer<float>& buffer, double bpm);
    /** Runs one slot of a given type over the whole block. */
    static void processFxSlot(juce::AudioBuffer<float>& buffer, FxSlotState& slot, int type, float edit1, float edit2,
                              double bpm);
    const FxSlotState& getFxSlot(int index) const { return fxSlots[(size_t) index]; }

    /** Loads a user PCM bank (a manifest or its folder); returns the loader's report. */
    juce::String loadPcmBank(const juce::File& file);
    juce::String getLoadedPcmBankName() const;

    const juce::String& getPcmBankPath() const noexcept { return pcmBankPath; }
    /** Whether a replaced bank still waits for the render thread to let go of it. */
    bool isWaitingToFreeAPcmBank() const { return retiredBankReleaser.isTimerRunning(); }

    /** Imports a preset library row, a single preset, a legacy JSON file or synth part `index`
        of a ".syx" pattern dump; returns a message that starts with "Loaded" on success. */
    juce::String importQueloPresetJson(const juce::File& file, int index);

    /** Gives every parameter a random legal value; returns the seed used. */
    juce::int64 randomizeSound();
    const zyr::Engine& getEngine() const noexcept { return engine; }

    juce::AudioProcessorValueTreeState apvts;

private:
    /** The voice parameters' atomic values, looked up once so each block only loads them. */
    struct VoiceParameterValues
    {
        std::atomic<float>* oscType = nullptr;
        std::atomic<float>* wave = nullptr;
        std::atomic<float>* tune = nullptr;
        std::atomic<float>* edit1 = nullptr;
        std::atomic<float>* edit2 = nullptr;
        std::atomic<float>* glide = nullptr;
        std::atomic<float>* filterType = nullptr;
        std::atomic<float>* cutoff = nullptr;
        std::atomic<float>* resonance = nullptr;
        std::atomic<float>* egInt = nullptr;
        std::atomic<float>* drive = nullptr;
        std::atomic<float>* egTime = nullptr;
        std::atomic<float>* ampEg = nullptr;
        std::atomic<float>* roll = nullptr;
        std::atomic<float>* rollType = nullptr;
        std::atomic<float>* modType = nullptr;
        std::atomic<float>* modDepth = nullptr;
        std::atomic<float>* modSpeed = nullptr;
        std::atomic<float>* modDest = nullptr;
        std::atomic<float>* bpmSync = nullptr;
    };

    struct FxParameterValues
    {
        std::atomic<float>* select = nullptr;
        std::atomic<float>* chain = nullptr;
        std::array<std::atomic<float>*, 3> type{}, edit1{}, edit2{};
    };

    /** Frees replaced PCM banks on the message thread soon after the render thread lets go of them,
        with or without a window; it runs only while a bank waits. */
    class RetiredBankReleaser final : public juce::Timer
    {
    public:
        explicit RetiredBankReleaser(zyr::Engine& owner) : engine(owner) {}
        void releaseOrWait();
        void timerCallback() override;

    private:
        zyr::Engine& engine;
    };

    zyr::Engine engine;
    std::array<FxSlotState, 3> fxSlots;
    juce::String pcmBankPath;
    VoiceParameterValues voiceValues;
    FxParameterValues fxValues;
    RetiredBankReleaser retiredBankReleaser{ engine };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZYRVSTAudioProcessor)
};
