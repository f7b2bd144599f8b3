#pragma once

#include "common/Realtime.h"
#include "effects/EffectRack.h"
#include "engine/ZyrEngine.h"
#include "presets/SoundLoader.h"
#include "processor/AudioParameters.h"
#include "processor/ClapSupport.h"
#include "processor/HostNotes.h"
#include "processor/MidiLearn.h"

#include <juce_audio_processors/juce_audio_processors.h>

class ZYRVSTAudioProcessor : public juce::AudioProcessor, public quelo::ClapSupport
{
public:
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
    // The processor alone has no window; the plug-in's (plugin/QuelovstPlugin.h) adds it.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    /** The voice's parameters as they stand now. */
    zyr::Params collectParams() const;
    static zyr::Params voiceParamsFrom(const quelo::ParameterSnapshot& values);

    static quelo::RackSettings rackSettingsFrom(const quelo::ParameterSnapshot& values);
    /** The rack's settings that the next block plays with. */
    const quelo::RackSettings& getAppliedRackSettings() const noexcept { return effectRack.settings(); }
    const quelo::FxSlotState& getFxSlot(int index) const { return effectRack.slot(index); }

    // Sleep (ProcessorSleep.cpp): an instance that has been silent for a second, with nothing left
    // in its effects, stops running its voice and effects until something could make it sound.
    /** When the processor last fell asleep and woke, in samples since prepareToPlay (-1 for
        never), and how often it fell asleep. */
    struct SleepReport
    {
        bool asleep = false;
        int64_t fellAsleepAt = -1, wokeAt = -1;
        int sleeps = 0;
    };
    const SleepReport& getSleepReport() const noexcept { return sleep.report; }
    /** The silence the voice keeps before the processor may sleep, and the spacing of the
        moments at which it may, so that they fall on the same samples whatever the block size. */
    static constexpr double idleSecondsBeforeSleep = 1.0;
    static constexpr int sleepCheckInterval = 512;

    /** Restores a state as setStateInformation does; fails, changing nothing, when the data is no
        state of this instrument. A PCM bank it names that does not load is no failure: see
        getPcmBankProblem. */
    juce::Result restoreState(const void* data, size_t size);
    /** Why the bank of the last restored state did not load, or empty when it did or there was none. */
    const juce::String& getPcmBankProblem() const noexcept { return pcmBankProblem; }

    /** Loads a user PCM bank (a manifest or its folder); returns the loader's report. */
    juce::String loadPcmBank(const juce::File& file);
    juce::String getLoadedPcmBankName() const;

    const juce::String& getPcmBankPath() const noexcept { return pcmBankPath; }
    /** Whether a replaced bank still waits for the render thread to let go of it. */
    bool isWaitingToFreeAPcmBank() const { return retiredBankReleaser.isTimerRunning(); }

    /** Imports a preset library row, a single preset, a legacy JSON file or synth part `index`
        of a ".syx" pattern dump; returns a message that starts with "Loaded" on success. */
    juce::String importQueloPresetJson(const juce::File& file, int index)
    {
        return soundLoader.importFile(file, index);
    }
    /** The same, from a file already read: its parsed root and its name without extension. */
    juce::String importQueloPreset(const juce::var& root, const juce::String& fileName, int index)
    {
        return soundLoader.import(root, fileName, index);
    }

    /** RANDOM: every parameter a random legal value; a seed RANDOM returned gives its sound again. */
    juce::int64 randomizeSound(std::optional<juce::int64> seed = std::nullopt) { return soundLoader.randomize(seed); }
    const zyr::Engine& getEngine() const noexcept { return engine; }
    /** The controllers bound to parameters; they are saved with the state. */
    quelo::MidiLearn& getMidiLearn() noexcept { return midiLearn; }

    juce::AudioProcessorValueTreeState apvts;

private:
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
    quelo::EffectRack effectRack;
    juce::String pcmBankPath;
    juce::String pcmBankProblem;
    // Most blocks bring the same parameter values as the last: what they set then stands.
    quelo::ParameterSources parameterSources{ apvts };
    quelo::ParameterSnapshot latestParameters; // as last applied
    quelo::MidiLearn midiLearn{ parameterSources };
    // Told first, a controller's pending values cannot land over an imported or random sound.
    quelo::SoundLoader soundLoader{ apvts, [this] { midiLearn.deliverChanges(); } };
    quelo::HostNotes hostNotes; // note events a CLAP host addresses, as the voice plays them
    // The host's position for the block being processed. Kept here, as an empty one made on the
    // stack was cleared in full, more than a hundred bytes, every block.
    juce::Optional<juce::AudioPlayHead::PositionInfo> blockPosition;
    RetiredBankReleaser retiredBankReleaser{ engine };

    struct Sleep
    {
        SleepReport report;
        int64_t clock = 0;                    // samples since prepareToPlay
        int64_t idleNeeded = 44100;           // a second at the rate
        quelo::RackSettings rackWhenAsleep{}; // a change to the rack wakes it
    } sleep;
    // Set by the message thread when a restored state or a new bank may change the sound.
    std::atomic<bool> wakeRequested{ false };

    quelo::HostNotes& notesFromHost() noexcept override { return hostNotes; }
    juce::String loadLibraryRow(const juce::File& library, int row) override
    {
        return importQueloPresetJson(library, row);
    }
    juce::AudioProcessorParameter& parameterOf(quelo::AudioParameter which) noexcept override
    {
        return parameterSources.parameter(which);
    }
    void applyParameters(const quelo::ParameterSnapshot& values);
    void resetSleep(double sampleRate) noexcept;
    /** Plays the block: the voice and the rack where awake, silence where asleep. */
    void playBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                   const juce::AudioPlayHead::PositionInfo* position, double bpm) noexcept QUELOVST_NONBLOCKING;
    /** Silence from `from` up to the first event that wakes the voice, or the block's end; returns
        where it ends. */
    int sleepUntilWoken(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int from) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZYRVSTAudioProcessor)
};
