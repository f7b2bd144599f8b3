#pragma once

#include "engine/Envelope.h"
#include "engine/Lfo.h"
#include "engine/OscModel.h"
#include "engine/PcmBankStore.h"
#include "engine/Roll.h"
#include "engine/VoiceFilter.h"
#include "engine/ZyrParams.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

namespace zyr
{
/** The instrument's single monophonic voice.

    It holds the envelope, the LFO, the roll and the PCM bank's hand-over as classes of their own;
    its member functions are grouped by concern across several source files: lifecycle and
    parameters, notes and pitch, the ties to the envelope, LFO and roll, filter and drive, render
    loop, classic oscillator models, comb/formant/noise models. */
class Engine
{
public:
    struct NoteState
    {
        int note = 0;
        float velocity = 0.0f;
    };

    using PcmZone = zyr::PcmZone;
    using PcmSlot = zyr::PcmSlot;
    using PcmBank = zyr::PcmBank;
    static constexpr int numPcmSlots = pcmSlotCount;

    static constexpr int numOscillatorModels = oscModelCount;
    static constexpr int numPhases = 6;
    static constexpr int combBufferSize = 4096;
    /** The most samples the render loop makes at a time. */
    static constexpr int maxChunkLength = 64;
    /** Enough for every key of a keyboard held at once, so the audio thread never grows the stack. */
    static constexpr size_t heldNoteCapacity = 128;

    Engine();
    ~Engine();

    // Lifecycle and parameters (ZyrEngineLifecycle.cpp)
    void prepare(double newSampleRate, int maximumBlockSize);
    void reset();
    void setParams(const Params& newParams);
    const Params& getParams() const noexcept { return params; }

    // Render loop (ZyrEngineRender.inl)
    void render(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                const juce::AudioPlayHead::PositionInfo* position);
    /** Renders samples [from, to) of the block, applying the block's events from sample `from`
        on; a block rendered in consecutive ranges sounds as it does rendered at once. */
    void renderRange(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                     const juce::AudioPlayHead::PositionInfo* position, int from, int to);
    /** How many of the latest samples the voice spent with no key held, no key event and its
        envelope at zero, giving exactly zero; only such a voice may stop rendering. */
    int64_t getIdleSamples() const noexcept { return idleSamples; }
    /** Counts samples that passed while the voice was not rendered. */
    void addIdleSamples(int64_t count) noexcept { idleSamples += count; }

    // Notes and pitch (ZyrEngineNotes.cpp)
    void handleMidiMessage(const juce::MidiMessage& message);
    void noteOn(int note, float velocity);
    void noteOff(int note);
    void panic();
    static float midiToHz(float note);
    float tuneSemitones() const;
    float noteFrequency(int note) const;
    double glideSeconds() const;
    static bool approximatelyEqual(float a, float b);

    // The envelope, LFO and roll with the panel's values (ZyrEngineModulation.inl)
    void triggerEg();
    float nextEgSample();
    float nextLfo(double bpm);

    // Drive and filter (ZyrEngineFilter.inl)
    float processFilter(float input, float cutoffOffset);
    /** The coefficients for a cutoff moved by cutoffOffset, set on the filter as processFilter sets them. */
    VoiceFilter::Coefficients filterCoefficients(float cutoffOffset);
    /** The filter's sample for one input with coefficients worked out before. */
    float filterSample(float input, VoiceFilter::Coefficients coefficients);
    float mappedEgIntensity() const;
    static float mappedCutoffHz(float cutoff);
    static float mappedResonance(float resonance);
    static float softClip(float x, float drive);

    // Oscillator models (ZyrEngineOscillators.inl, ZyrEngineCombModels.inl)
    float nextOscillatorSample(float hz, float edit1, float edit2);
    /** The panel's model alone over n samples at the pitches hz, with the panel's edits or, where
        edit1 and edit2 are given, one pair a sample; the model's switch is folded away as in the
        voice's loops. The benchmarks' floors run it: it is the arithmetic of a sound's oscillator. */
    void oscillatorRun(const float* hz, const float* edit1, const float* edit2, float* out, int n);
    float nextWave(int shape, double& phase, float ratio);
    static const juce::StringArray& oscillatorNames();
    /** The entry of the model's wave list that it plays for a "wave" value, as the model reads
        the value (most read it modulo their list's length); -1 for a model without a wave choice. */
    static int waveEntryPlayed(int oscType, int wave);
    /** How many waves the model offers (0 when it offers no choice): wave values 0 up to that. */
    static int waveEntryCount(int oscType);

    // PCM voices (ZyrEnginePcmVoices.inl)
    static const juce::StringArray& pcmNames();
    float nextPcmProxy(int slot, float hz);
    float nextLoadedPcmSample(int slot, float hz);

    // The PCM bank's hand-over, any thread but the audio thread (PcmBankStore.h); banks are read
    // from files by banks/PcmBankLoader.h.
    juce::String getLoadedPcmBankName() const { return bankStore.currentName(); }
    void clearPcmBank() { bankStore.publish(nullptr); }
    /** Frees the replaced banks that the render thread has let go of; true while some still wait. */
    bool releaseRetiredPcmBanks() { return bankStore.releaseRetired(); }
    /** Hands a finished bank to the audio thread; the old one is freed here, never there. */
    void publishPcmBank(std::shared_ptr<const PcmBank> bank) { bankStore.publish(std::move(bank)); }
    /** The published bank. */
    std::shared_ptr<const PcmBank> getPcmBank() const { return bankStore.current(); }

    /** One draw of the shared noise source: uniform in -1..1 from the next generator output. */
    float nextNoise();

    // Observable voice state, for the processor's callers and the tests.
    double getSampleRate() const noexcept { return sampleRate; }
    float getCurrentHz() const noexcept { return currentHz; }
    float getTargetHz() const noexcept { return targetHz; }
    int getGlideRemaining() const noexcept { return glideRemaining; }
    int getGlideSamples() const noexcept { return glideSamples; }
    int getCurrentNote() const noexcept { return currentNote; }
    float getCurrentVelocity() const noexcept { return currentVelocity; }
    const std::vector<NoteState>& getHeldNotes() const noexcept { return heldNotes; }
    bool isGateOpen() const noexcept { return gate; }
    bool isRollGateOpen() const noexcept { return roll.isGateOpen(); }
    float getEgLevel() const noexcept { return envelope.currentLevel(); }
    int64_t getEgSamplesLeft() const noexcept { return envelope.remainingSamples(); }
    double getOscPhase(int index) const noexcept { return oscPhase[(size_t) index]; }
    double getPcmPosition() const noexcept { return pcmPosition; }
    int getPcmCachedZone() const noexcept { return pcmCachedZone; }
    double getLfoPhase() const noexcept { return lfo.currentPhase(); }

private:
    struct Modulation
    {
        float pitchSemitones = 0.0f;
        float edit1 = 0.0f;
        float edit2 = 0.0f;
        float cutoffOffset = 0.0f;
        float amp = 1.0f;
        float pan = 0.0f;
    };

    /** The last result of a function of one float, recomputed only when the argument's bits
        change: the same results as calling it every sample, for a compare while a knob rests. */
    struct Memo
    {
        template <typename Function>
        float operator()(float x, Function&& function)
        {
            const auto bits = std::bit_cast<uint32_t>(x);
            if (bits != argument || !valid)
            {
                argument = bits;
                result = function(x);
                valid = true;
            }
            return result;
        }

        uint32_t argument = 0;
        float result = 0.0f;
        bool valid = false;
    };

    Modulation routeModulation(float lfoValue) const;

    /** The two edits as the models read them: within range, and edit 1 as a fraction too. */
    struct Edits
    {
        float e1, e2, amount;
    };
    static Edits clampedEdits(float edit1, float edit2);

    // The render loop in parts (ZyrEngineRender.inl)
    /** The block's MIDI events not yet applied. */
    struct PendingEvents
    {
        juce::MidiBufferIterator next, end;
    };
    struct BlockConstants;
    /** A loop making up to maxLength samples from sample start into outs and pans; it returns how
        many it made. */
    using ChunkRenderer = int (Engine::*)(const BlockConstants&, PendingEvents&, int start, int maxLength, float* outs,
                                          float* pans);
    /** What holds for a whole block. */
    struct BlockConstants
    {
        double bpm = 0.0;
        float egIntensity = 0.0f;
        bool lfoIsSilent = false;
        Modulation unmodulated;
        /** Whether the LFO leaves the edits as the panel sets them, and what they then are. */
        bool editsHeld = false;
        Edits heldEdits{};
        /** Whether the cutoff holds for the block (no envelope intensity, and the LFO not on the
            cutoff), and with it the filter's coefficients. */
        bool cutoffHeld = false;
        /** The loop that makes a chunk of samples for the panel's model. */
        ChunkRenderer renderChunk = nullptr;
    };
    /** What a sample's audio needs from its controls. Left uninitialised in the arrays of a chunk,
        which every step fills before its audio reads it. */
    struct ControlStep
    {
        float hz, edit1, edit2, amp, pan, cutoffOffset, level, envelope;
        VoiceFilter::Coefficients coefficients;
    };
    void applyEventsUpTo(PendingEvents& events, int sample);
    /** Follows how long the voice has been idle, from a chunk's output and envelope. */
    void trackIdleness(const float* outs, int start, int length) noexcept;
    // The envelope of each sample of the chunk being made: a voice whose output is zero only
    // because its amplifier follows the gate is not idle while the envelope runs, as switching
    // AMP EG on would make it heard.
    float chunkEnvelope[maxChunkLength];
    /** Whether every pan of the chunk just made is +0, so that both channels take its samples as
        they are. */
    bool chunkPanIsZero = false;
    /** The control step in two parts, roll to pitch and envelope to filter coefficients. */
    ControlStep nextPitchStep(const BlockConstants& block);
    /** With held, the coefficients a step with the same cutoff worked out before. */
    void finishControlStep(const BlockConstants& block, ControlStep& step,
                           const VoiceFilter::Coefficients* held = nullptr);
    /** Applies the events at sample start and returns how many samples from there, up to limit,
        come before the next event. */
    int runBeforeNextEvent(PendingEvents& events, int start, int limit);
    /** The oscillator's sample for a model given by the caller: a constant type folds the model's
        switch away. Defined with the models, which compile in one unit with the render loop. */
    [[gnu::always_inline]] inline float oscillatorSample(int oscType, int wave, float hz, Edits edits);
    /** The oscillator, for a model and a wave fixed at compile time; a Wave of -1 reads the panel's. */
    template <int OscType, int Wave>
    float nextModelSample(const BlockConstants& block, const ControlStep& step);
    /** A run of oscillator samples through the drive, in place. */
    void driveRun(float* samples, int length) const noexcept;
    /** What the filter and the amplifier take of a control step. */
    struct StepGains
    {
        VoiceFilter::Coefficients coefficients;
        float level, amp;
    };
    /** A run of driven samples through the filter and the amplifier, into outs. */
    void filterRun(const float* driven, const StepGains* gains, int length, float* outs);
    template <int OscType, int Wave>
    void oscillatorRunFor(const float* hz, const float* edit1, const float* edit2, float* out, int n);
    /** The loop for a model and wave, each with the model's switch folded away. */
    static ChunkRenderer chunkRendererFor(int oscType, int wave, bool twoPasses);
    /** The loops themselves: one pass doing each sample in turn, or two passes, controls first. */
    template <int OscType, int Wave>
    [[gnu::flatten]] int renderInOnePass(const BlockConstants& block, PendingEvents& events, int start, int maxLength,
                                         float* outs, float* pans);
    /** A run in which only the LFO's phase, the oscillator and the envelope move (see the loop). */
    template <int OscType, int Wave, bool TwoPasses = false>
    int renderSteadyRun(const BlockConstants& block, int length, float* outs, float* pans);
    /** The filter and the amplifier over a steady run: the coefficients one a sample or held, the
        level the envelope's or held. */
    template <bool CoefficientsMove, bool LevelFollowsEnvelope>
    void filterSteadyRun(const float* driven, const VoiceFilter::Coefficients* coefficients, float level, float amp,
                         int length, float* outs);
    template <int OscType>
    [[gnu::flatten]] int renderInTwoPasses(const BlockConstants& block, PendingEvents& events, int start, int maxLength,
                                           float* outs, float* pans);

    // The LFO's step in parts, for the render loop (ZyrEngineModulation.inl)
    /** The rate for this tempo and the panel; the tempo and the panel hold for a whole block. */
    void updateLfoRate(double bpm);
    /** The next value at the rate last set. */
    float nextLfoValue();
    /** One step of the LFO whose value is not needed: the same state afterwards as nextLfoValue. */
    void skipLfoValue();
    /** One sample of the roll, striking the note again when its clock says so. */
    void stepRoll(double bpm);
    void moveToPitch(float frequency, bool allowGlide);
    void restartPcmPlayback(int note);
    /** Whether a model can draw from the noise generator that the noise LFO shares. */
    static bool modelMayDrawNoise(int oscType);
    /** Whether a model's samples come out faster with the control steps of a chunk run ahead of its audio. */
    static bool rendersInTwoPasses(int oscType);

    // Classic models 0..9
    float shapedWave(int shape, float p, float amount) const;
    float advance(double& phase, float ratio, float hz) const;
    float modelWaveForm(float hz, int w, float e2, float amount);
    float modelDualOsc(float hz, int w, float e2, float amount, bool ring);
    float modelChord(float hz, int w, float e1, float e2);
    float modelUnison(float hz, int w, float e2, float amount);
    /** Unison's voices summed: the first at firstRatio, the others detuned. */
    template <int Voices, int Shape>
    float unisonVoices(float hz, float firstRatio);
    float modelSync(float hz, int w, float e2, float amount);
    float modelCrossMod(float hz, int w, float e2, float amount);
    float modelVpm(float hz, int w, float e2, float amount);
    float modelWaveShaping(float hz, int w, float e2, float amount);
    float modelAdditive(float hz, int w, float e1, float e2);

    // Models 10..14
    float combSection(float source, float hz, float e2, float amount);
    float modelComb(float hz, int w, float e2, float amount);
    float modelFormant(float hz, float e2, float amount);
    float modelNoise(float e2, float amount);
    float modelPcmWaveShaper(float hz, int w, float e2, float amount);

    static void initialiseStaticTables();
    void takeRenderBank();
    void resetPcmPlayback();
    int choosePcmZone(const PcmSlot& slot, int note) const;

    Params params;
    double sampleRate = 44100.0;
    float sampleRateF = 44100.0f;       // the same rate, as the float maths of the models use it
    float filterCutoffLimit = 19845.0f; // the highest cutoff at this rate
    float currentHz = 0.0f;
    float targetHz = 0.0f;
    int glideRemaining = 0;
    float glideStep = 0.0f;
    int glideSamples = 0;
    VoiceFilter filter;
    std::vector<NoteState> heldNotes;
    int currentNote = -1;
    float currentVelocity = 0.0f;

    // Oscillator and LFO state
    std::array<double, numPhases> oscPhase{};
    std::array<float, combBufferSize> combBuffer{};
    int combWritePos = 0;
    float noiseHeld = 0.0f;
    float noiseSmoothed = 0.0f;
    int noiseHoldCounter = 0;
    Lfo lfo;
    float oscHz = 0.0f; // frequency of the sample being rendered, for nextWave

    float lastGlide = -1.0f;
    bool prepared = false;
    bool gate = false;
    Envelope envelope;
    Roll roll;

    PcmBankStore bankStore;
    const PcmBank* renderBank = nullptr; // render thread only, valid while announced to bankStore

    // While the render loop steps the controls ahead of the audio, a restart of the sample
    // playback waits here for the audio of its sample.
    bool deferPcmRestarts = false;
    int deferredPcmRestart = -1; // the note, or -1

    // Loaded-sample playback state, restarted by every trigger
    double pcmPosition = 0.0;
    int pcmCachedSlot = -1;
    int pcmCachedNote = -1;
    int pcmCachedZone = -1;

    /** The chosen zone, as the playback needs it every sample; valid while pcmCachedZone is. */
    struct PcmPlayback
    {
        const float* data = nullptr;
        int length = 0;
        bool loop = false;
        int loopStart = 0, loopEnd = 0, crossfade = 0;
        float rootHz = 440.0f;
        double rateRatio = 1.0;   // the zone's sample rate to the voice's
        uint32_t ratioHzBits = 0; // the pitch the ratio to the root was worked out for
        bool ratioValid = false;
        float ratio = 1.0f;
    };
    PcmPlayback pcmPlayback;
    PcmPlayback playbackOf(const PcmZone& zone) const;

    // Values that depend only on the parameters, the tempo and the sample rate, worked out when
    // those change; the results are the same as computing them every sample.
    struct ParameterConstants
    {
        float driveGain = 1.0f;        // k of the soft clip
        float driveNorm = 0.76159416f; // tanh(k)
        float resonanceQ = 0.5f;
        float modulationDepth = 0.0f; // the LFO's depth, -1..+1
    };
    ParameterConstants constants;
    void updateParameterConstants();
    /** What holds for every block while the panel stands, all but the tempo: worked out when the
        panel changes rather than every block. */
    BlockConstants blockSetup;
    void updateBlockSetup();

    // The filter's coefficients are recomputed only when they change; the result is identical.
    float filterCutoffSet = -1.0f;
    float filterResonanceSet = -1.0f;

    // Pure functions of a panel value that the models and the filter would otherwise work out
    // every sample, and the parameter constants every block (see Memo).
    Memo driveNormOf;                            // tanh of the drive's gain
    Memo resonanceQOf;                           // mappedResonance
    Memo cutoffHzOf;                             // mappedCutoffHz
    Memo intervalStepOf;                         // intervalStep of edit 2, a whole number
    Memo intervalRatioOf;                        // intervalRatio of edit 2
    Memo secondOscRatioOf;                       // Wave Form's second oscillator, of edit 2
    Memo octaveRatioOf;                          // octaveRatio of edit 2
    Memo formantOffsetOf;                        // Formant's offset, of edit 2
    Memo shaperNormOf;                           // tanh of Wave Shaping's drive
    Memo pcmShaperNormOf;                        // tanh of PCM + WS's drive
    std::array<Memo, 4> chordRatioOf;            // of each note's offset in semitones
    Memo chordRowOf;                             // Chord's row of the table, of edit 1
    Memo chordVoicingOf;                         // Chord's voicing, of edit 2
    Memo vpmRatioOf;                             // VPM's modulator ratio, of edit 2
    std::array<Memo, 2> additiveRatioOf;         // Additive's partials, of edits 1 and 2
    std::array<float, numPhases> unisonRatios{}; // of the detuned voices, for the spread and mode below
    uint32_t unisonSpreadBits = 0;
    int unisonModeSet = -1;

    std::mt19937 rng{ 0x5A5952u };
    int64_t idleSamples = 0;
    int lastKeyEventSample = -1; // in the block being rendered
};
} // namespace zyr
