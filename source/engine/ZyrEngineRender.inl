#include "engine/ExactTanh.h"
#include "engine/FiniteValues.h"
#include "engine/ZyrEngine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace zyr
{
namespace
{
/** Samples made at a time into local arrays. */
constexpr int chunkSize = Engine::maxChunkLength;

double tempoOf(const juce::AudioPlayHead::PositionInfo* position)
{
    if (position != nullptr)
        if (auto bpm = position->getBpm())
            return quelo::usableTempo(*bpm);
    return quelo::defaultTempo;
}

/** A complete channel message: its length is the one its status byte calls for, and its data bytes
    are below 0x80. Anything longer (system exclusive, meta events) would need heap storage to become
    a MidiMessage, and none of it concerns the voice; a cut or garbled message could read as a false
    note or velocity. */
bool isChannelMessage(const juce::MidiMessageMetadata& event)
{
    if (event.numBytes <= 0 || event.data[0] < 0x80 || event.data[0] >= 0xf0)
        return false;
    const int kind = event.data[0] & 0xf0;
    const int expected = kind == 0xc0 || kind == 0xd0 ? 2 : 3;
    if (event.numBytes != expected)
        return false;
    for (int i = 1; i < expected; ++i)
        if (event.data[i] >= 0x80)
            return false;
    return true;
}
} // namespace

Engine::Modulation Engine::routeModulation(float lfoValue) const
{
    const float m = lfoValue * constants.modulationDepth;

    Modulation mod;
    mod.edit1 = params.edit1;
    mod.edit2 = params.edit2;
    switch (juce::jlimit(0, 5, params.modDest))
    {
    case 0: mod.pitchSemitones = 12.0f * m; break;
    case 1: mod.edit1 = juce::jlimit(0.0f, 127.0f, params.edit1 + 63.0f * m); break;
    case 2: mod.edit2 = juce::jlimit(0.0f, 127.0f, params.edit2 + 63.0f * m); break;
    case 3: mod.cutoffOffset = 63.0f * m; break;
    case 4: mod.amp = juce::jlimit(0.0f, 1.2f, 1.0f + 0.8f * m); break;
    default: mod.pan = juce::jlimit(-1.0f, 1.0f, m); break;
    }
    return mod;
}

/** Whether a channel message presses or lets go of keys. */
static bool isKeyEvent(const juce::MidiMessageMetadata& event)
{
    const int kind = event.data[0] & 0xf0;
    return kind == 0x80 || kind == 0x90 || (kind == 0xb0 && (event.data[1] == 120 || event.data[1] == 123));
}

void Engine::applyEventsUpTo(PendingEvents& events, int sample)
{
    for (; events.next != events.end && (*events.next).samplePosition <= sample; ++events.next)
    {
        const auto metadata = *events.next;
        if (isChannelMessage(metadata))
        {
            if (isKeyEvent(metadata))
                lastKeyEventSample = sample;
            handleMidiMessage(metadata.getMessage());
        }
    }
}

void Engine::trackIdleness(const float* outs, int start, int length) noexcept
{
    // The last sample of the chunk that was not idle: a key held, a key event, sound, or the
    // envelope still running.
    int busyUntil = -1;
    if (!heldNotes.empty())
        busyUntil = length - 1;
    else
    {
        if (lastKeyEventSample >= start)
            busyUntil = std::min(length - 1, lastKeyEventSample - start);
        for (int k = length - 1; k > busyUntil; --k)
            if (outs[k] != 0.0f || chunkEnvelope[k] != 0.0f)
            {
                busyUntil = k;
                break;
            }
    }
    idleSamples = busyUntil < 0 ? idleSamples + length : length - 1 - busyUntil;
}

void Engine::render(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                    const juce::AudioPlayHead::PositionInfo* position)
{
    renderRange(buffer, midi, position, 0, buffer.getNumSamples());
}

void Engine::renderRange(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                         const juce::AudioPlayHead::PositionInfo* position, int from, int to)
{
    takeRenderBank();

    // Events before the range were applied with the samples before it.
    PendingEvents events{ from <= 0 ? midi.cbegin() : midi.findNextSamplePosition(from), midi.cend() };
    lastKeyEventSample = -1;
    const int numSamples = std::min(to, buffer.getNumSamples());

    // Some hosts send MIDI in blocks of no samples; a note-off lost there would leave the note sounding.
    if (buffer.getNumSamples() <= 0)
    {
        applyEventsUpTo(events, std::numeric_limits<int>::max());
        // The events fall where the next block starts: its first sample is the busy one, so the
        // idle count comes out as if they had arrived there.
        if (lastKeyEventSample >= 0)
            idleSamples = -1;
        return;
    }

    // Every sample of every channel is written below, so the buffer needs no clearing first.
    const int channels = buffer.getNumChannels();
    float* const left = channels > 0 ? buffer.getWritePointer(0) : nullptr;
    float* const right = channels > 1 ? buffer.getWritePointer(1) : nullptr;

    BlockConstants block = blockSetup;
    block.bpm = tempoOf(position);
    updateLfoRate(block.bpm);

    // The samples are made in chunks into local arrays, then written out: a store into the host's
    // buffer could, for all the compiler knows, change the voice's own state, and would force it to
    // read that state again from memory after every sample.
    float outs[chunkSize], pans[chunkSize];
    for (int start = std::max(0, from); start < numSamples;)
    {
        const int maxLength = std::min(chunkSize, numSamples - start);
        chunkPanIsZero = false;
        const int chunk = (this->*block.renderChunk)(block, events, start, maxLength, outs, pans);
        if (right != nullptr && chunkPanIsZero)
        {
            // A pan of +0 scales each channel by one, which leaves every sample as it is.
            for (int k = 0; k < chunk; ++k)
                left[start + k] = right[start + k] = outs[k];
        }
        else if (right != nullptr)
        {
            for (int k = 0; k < chunk; ++k)
            {
                left[start + k] = outs[k] * (pans[k] > 0.0f ? 1.0f - pans[k] : 1.0f);
                right[start + k] = outs[k] * (pans[k] < 0.0f ? 1.0f + pans[k] : 1.0f);
            }
        }
        else if (left != nullptr)
        {
            std::copy(outs, outs + chunk, left + start);
        }
        trackIdleness(outs, start, chunk);
        start += chunk;
    }
    // Any further channel carries the right one.
    const int first = std::max(0, from);
    if (numSamples > first)
        for (int channel = 2; channel < channels; ++channel)
            buffer.copyFrom(channel, first, buffer, 1, first, numSamples - first);
}

Engine::ControlStep Engine::nextPitchStep(const BlockConstants& block)
{
    stepRoll(block.bpm);
    Modulation mod = block.unmodulated;
    if (block.lfoIsSilent)
        skipLfoValue();
    else
        mod = routeModulation(nextLfoValue());

    float hz = targetHz;
    if (glideRemaining > 0)
    {
        if (--glideRemaining == 0)
            currentHz = hz = targetHz;
        else
            hz = (currentHz += glideStep);
    }
    if (mod.pitchSemitones != 0.0f)
        hz *= std::exp2(mod.pitchSemitones / 12.0f);

    return { .hz = hz,
             .edit1 = mod.edit1,
             .edit2 = mod.edit2,
             .amp = mod.amp,
             .pan = mod.pan,
             .cutoffOffset = mod.cutoffOffset,
             .level = 0.0f,
             .envelope = 0.0f,
             .coefficients = {} };
}

void Engine::finishControlStep(const BlockConstants& block, ControlStep& step, const VoiceFilter::Coefficients* held)
{
    const float env = nextEgSample();
    step.envelope = env;
    step.coefficients = held != nullptr ? *held : filterCoefficients(block.egIntensity * env + step.cutoffOffset);
    if (params.ampEg)
        step.level = env;
    else
        step.level = (params.roll ? roll.isGateOpen() : gate) ? 1.0f : 0.0f;
}

void Engine::updateBlockSetup()
{
    BlockConstants& block = blockSetup;
    block.egIntensity = mappedEgIntensity();
    // At a depth of zero the LFO moves nothing: every route adds or multiplies a signed zero (or
    // adds 1 ± 0 to the level), which leaves any value a parameter can hold as it is. It still runs,
    // as its phase and its noise draws carry on into later blocks.
    block.lfoIsSilent = constants.modulationDepth == 0.0f;
    block.unmodulated.edit1 = params.edit1;
    block.unmodulated.edit2 = params.edit2;
    const int modDest = juce::jlimit(0, 5, params.modDest);
    block.editsHeld = block.lfoIsSilent || (modDest != 1 && modDest != 2);
    block.heldEdits = clampedEdits(params.edit1, params.edit2);
    // A zero intensity adds a zero to the cutoff whatever the envelope's level, so every sample asks
    // for the same cutoff, the one the memo of the coefficients already holds.
    block.cutoffHeld = block.egIntensity == 0.0f && (block.lfoIsSilent || modDest != 3);

    // The noise LFO and a noise oscillator draw from one generator in turn, sample by sample, so
    // those keep to one pass.
    const bool twoPasses = rendersInTwoPasses(params.oscType) &&
                           !(juce::jlimit(0, 4, params.modType) == 3 && modelMayDrawNoise(params.oscType));
    block.renderChunk = chunkRendererFor(params.oscType, params.wave, twoPasses);
}

Engine::ChunkRenderer Engine::chunkRendererFor(int oscType, int wave, bool twoPasses)
{
    // The model holds for the whole block, so each has a loop of its own with the model's switch
    // folded away. Unison has one for each of its 16 waves, so that its voice count and shape fold
    // away too and its voices' loop unrolls.
    if (twoPasses)
    {
        constexpr int waveShaping = indexOf(OscModel::waveShaping);
        constexpr int pcmWaveShaping = indexOf(OscModel::pcmOscWaveShaping);
        return oscType == waveShaping ? &Engine::renderInTwoPasses<waveShaping>
                                      : &Engine::renderInTwoPasses<pcmWaveShaping>;
    }
    constexpr int unisonModel = indexOf(OscModel::unisonOsc);
    if (oscType == unisonModel)
    {
        constexpr int waves = infoOf(OscModel::unisonOsc).waveEntries;
        static constexpr auto unison = []<size_t... Waves>(std::index_sequence<Waves...>)
        {
            return std::array<ChunkRenderer, sizeof...(Waves)>{ &Engine::renderInOnePass<unisonModel, (int) Waves>... };
        }
        (std::make_index_sequence<waves>{});
        return unison[(size_t) (std::max(0, wave) % waves)];
    }
    static constexpr auto onePass = []<size_t... Types>(std::index_sequence<Types...>)
    {
        return std::array<ChunkRenderer, sizeof...(Types)>{ &Engine::renderInOnePass<(int) Types, -1>... };
    }
    (std::make_index_sequence<oscModelCount>{});
    // Below zero plays the first model, and beyond the last the silent one, as the switch would.
    return onePass[(size_t) juce::jlimit(0, oscModelCount - 1, oscType)];
}

template <int OscType, int Wave>
[[gnu::flatten]] void Engine::oscillatorRunFor(const float* hz, const float* edit1, const float* edit2, float* out,
                                               int n)
{
    const Edits held = clampedEdits(params.edit1, params.edit2);
    for (int k = 0; k < n; ++k)
        out[k] = oscillatorSample(OscType, Wave >= 0 ? Wave : params.wave, hz[k],
                                  edit1 != nullptr ? clampedEdits(edit1[k], edit2[k]) : held);
}

void Engine::oscillatorRun(const float* hz, const float* edit1, const float* edit2, float* out, int n)
{
    using Run = void (Engine::*)(const float*, const float*, const float*, float*, int);
    constexpr int unisonModel = indexOf(OscModel::unisonOsc);
    constexpr int waves = infoOf(OscModel::unisonOsc).waveEntries;
    static constexpr auto unison = []<size_t... Waves>(std::index_sequence<Waves...>)
    {
        return std::array<Run, sizeof...(Waves)>{ &Engine::oscillatorRunFor<unisonModel, (int) Waves>... };
    }
    (std::make_index_sequence<waves>{});
    static constexpr auto models = []<size_t... Types>(std::index_sequence<Types...>)
    {
        return std::array<Run, sizeof...(Types)>{ &Engine::oscillatorRunFor<(int) Types, -1>... };
    }
    (std::make_index_sequence<oscModelCount>{});
    const Run run = params.oscType == unisonModel ? unison[(size_t) (std::max(0, params.wave) % waves)]
                                                  : models[(size_t) juce::jlimit(0, oscModelCount - 1, params.oscType)];
    (this->*run)(hz, edit1, edit2, out, n);
}

template <int OscType, int Wave>
float Engine::nextModelSample(const BlockConstants& block, const ControlStep& step)
{
    // Edits the LFO leaves alone are clamped once a block rather than every sample.
    const Edits edits = block.editsHeld ? block.heldEdits : clampedEdits(step.edit1, step.edit2);
    return oscillatorSample(OscType, Wave >= 0 ? Wave : params.wave, step.hz, edits);
}

void Engine::driveRun(float* samples, int length) const noexcept
{
    // softClip(sample, drive) for each, a group of samples at a time; a run too short for a group
    // (tiny blocks) is spared the call.
    if (length < 8)
        for (int k = 0; k < length; ++k)
            samples[k] = exact::tanh(constants.driveGain * samples[k]) / constants.driveNorm;
    else
        exact::driveEach(samples, samples, length, constants.driveGain, constants.driveNorm);
}

void Engine::filterRun(const float* driven, const StepGains* gains, int length, float* outs)
{
    // The filter and what the loop reads of the voice are copied into locals: outs could, for all
    // the compiler knows, alias the voice's state, which would send the filter's state through
    // memory on every sample, on the one chain from sample to sample that cannot overlap.
    VoiceFilter run = filter;
    const int type = juce::jlimit(0, 3, params.filterType);
    const float velocity = currentVelocity;
    for (int k = 0; k < length; ++k)
    {
        float y = run.processType(type, driven[k], gains[k].coefficients);
        if (!std::isfinite(y))
        {
            run.reset();
            y = 0.0f;
        }
        outs[k] = y * gains[k].level * velocity * gains[k].amp;
    }
    filter = run;
}

int Engine::runBeforeNextEvent(PendingEvents& events, int start, int limit)
{
    applyEventsUpTo(events, start);
    // Every event up to start has been applied, so the next lies beyond it.
    if (events.next != events.end)
        return std::min(limit, (*events.next).samplePosition - start);
    return limit;
}

// Each run of samples ends before any event, so that what an event changes (the velocity among it)
// holds for all of the run's audio, and has three loops: the control steps and the oscillator,
// sample by sample; the drive, several samples at once; the filter, sample by sample.

// Flattened, like the loop below: every per-sample function inlines into the sample loop, which
// costs less than the calls.
template <int OscType, int Wave>
[[gnu::flatten]] int Engine::renderInOnePass(const BlockConstants& block, PendingEvents& events, int start,
                                             int maxLength, float* outs, float* pans)
{
    const int length = runBeforeNextEvent(events, start, std::min(maxLength, chunkSize));
    if (!params.roll && block.lfoIsSilent && glideRemaining <= 0)
        return renderSteadyRun<OscType, Wave>(block, length, outs, pans);

    float oscillator[chunkSize];
    StepGains gains[chunkSize];
    VoiceFilter::Coefficients held{};
    for (int k = 0; k < length; ++k)
    {
        // The oscillator's maths between pitch and envelope: in this order the processor overlaps
        // them best.
        ControlStep step = nextPitchStep(block);
        oscillator[k] = nextModelSample<OscType, Wave>(block, step);
        finishControlStep(block, step, k > 0 && block.cutoffHeld ? &held : nullptr);
        held = step.coefficients;
        gains[k] = { step.coefficients, step.level, step.amp };
        pans[k] = step.pan;
        chunkEnvelope[k] = step.envelope;
    }
    driveRun(oscillator, length);
    filterRun(oscillator, gains, length, outs);
    return length;
}

/** A run with roll off, the LFO silent and no glide under way: the pitch, the edits, the amplifier's
    gain and the pan hold for the run, as no event falls within it, and only the LFO's phase (with
    its noise draws), the oscillator and the envelope move. The steps are those of the general loop
    above, in the same order, with what holds taken out of the loop. */
template <int OscType, int Wave, bool TwoPasses>
int Engine::renderSteadyRun(const BlockConstants& block, int length, float* outs, float* pans)
{
    // With roll off the roll's gate follows the key's, which no event moves within the run.
    stepRoll(block.bpm);
    const float hz = targetHz;
    const Modulation& mod = block.unmodulated;
    const Edits edits = block.heldEdits; // the LFO is silent, so it moves no edit
    const int wave = Wave >= 0 ? Wave : params.wave;

    float oscillator[chunkSize];
    VoiceFilter::Coefficients coefficients[chunkSize];
    for (int k = 0; k < length; ++k)
    {
        skipLfoValue();
        if constexpr (!TwoPasses)
            oscillator[k] = oscillatorSample(OscType, wave, hz, edits);
        const float env = nextEgSample();
        chunkEnvelope[k] = env;
        if (!block.cutoffHeld || k == 0)
            coefficients[k] = filterCoefficients(block.egIntensity * env + mod.cutoffOffset);
    }
    if constexpr (TwoPasses)
    {
        // Only a note at the run's first sample can have asked for a restart: roll is off.
        deferPcmRestarts = false;
        if (deferredPcmRestart >= 0)
            restartPcmPlayback(std::exchange(deferredPcmRestart, -1));
        for (int k = 0; k < length; ++k)
            oscillator[k] = oscillatorSample(OscType, wave, hz, edits);
    }
    driveRun(oscillator, length);

    const float level = gate ? 1.0f : 0.0f; // unless AMP EG: roll is off
    if (block.cutoffHeld)
        params.ampEg ? filterSteadyRun<false, true>(oscillator, coefficients, level, mod.amp, length, outs)
                     : filterSteadyRun<false, false>(oscillator, coefficients, level, mod.amp, length, outs);
    else
        params.ampEg ? filterSteadyRun<true, true>(oscillator, coefficients, level, mod.amp, length, outs)
                     : filterSteadyRun<true, false>(oscillator, coefficients, level, mod.amp, length, outs);
    chunkPanIsZero = std::bit_cast<std::uint32_t>(mod.pan) == 0;
    if (!chunkPanIsZero)
        std::fill(pans, pans + length, mod.pan);
    return length;
}

template <bool CoefficientsMove, bool LevelFollowsEnvelope>
void Engine::filterSteadyRun(const float* driven, const VoiceFilter::Coefficients* coefficients, float level, float amp,
                             int length, float* outs)
{
    // As filterRun, on a local copy of the filter.
    VoiceFilter run = filter;
    const int type = juce::jlimit(0, 3, params.filterType);
    const float velocity = currentVelocity;
    const VoiceFilter::Coefficients held = coefficients[0];
    for (int k = 0; k < length; ++k)
    {
        float y = run.processType(type, driven[k], CoefficientsMove ? coefficients[k] : held);
        if (!std::isfinite(y))
        {
            run.reset();
            y = 0.0f;
        }
        outs[k] = y * (LevelFollowsEnvelope ? chunkEnvelope[k] : level) * velocity * amp;
    }
    filter = run;
}

/** The control steps of a run of samples first, then their audio. For a model whose oscillator is a
    long chain of maths calls, each pass is then a short loop whose samples the processor can
    overlap, where one loop doing both keeps it waiting on each sample's calls in turn. A restart of
    the sample playback waits for the audio of its own sample. */
template <int OscType>
[[gnu::flatten]] int Engine::renderInTwoPasses(const BlockConstants& block, PendingEvents& events, int start,
                                               int maxLength, float* outs, float* pans)
{
    ControlStep steps[chunkSize];
    int restartNotes[chunkSize];
    bool anyRestart = false;
    deferPcmRestarts = true;
    const int length = runBeforeNextEvent(events, start, std::min(maxLength, chunkSize));
    if (!params.roll && block.lfoIsSilent && glideRemaining <= 0)
        return renderSteadyRun<OscType, -1, true>(block, length, outs, pans);
    for (int k = 0; k < length; ++k)
    {
        // Made in a local and stored once: made in the array, its fields go through memory.
        ControlStep step = nextPitchStep(block);
        finishControlStep(block, step, k > 0 && block.cutoffHeld ? &steps[k - 1].coefficients : nullptr);
        steps[k] = step;
        restartNotes[k] = deferredPcmRestart;
        anyRestart |= deferredPcmRestart >= 0;
        deferredPcmRestart = -1;
    }
    deferPcmRestarts = false;

    float oscillator[chunkSize];
    StepGains gains[chunkSize];
    for (int k = 0; k < length; ++k)
    {
        if (anyRestart && restartNotes[k] >= 0)
            restartPcmPlayback(restartNotes[k]);
        oscillator[k] = nextModelSample<OscType, -1>(block, steps[k]);
        gains[k] = { steps[k].coefficients, steps[k].level, steps[k].amp };
        pans[k] = steps[k].pan;
        chunkEnvelope[k] = steps[k].envelope;
    }
    driveRun(oscillator, length);
    filterRun(oscillator, gains, length, outs);
    return length;
}
} // namespace zyr
