/*
 * Computes a held note as plain per-sample loops, to be timed beside the real engine. The
 * constructor reduces the voice's parameters and rack to ready values and strikes the note. run()
 * then cuts a block into chunks that pass through oscillator, drive, filter and level, and the
 * rack's effects follow over the whole block in place. Chunks take a shorter path when neither the
 * LFO nor roll has anything to change. Envelope, LFO, filter and noise state carry over between
 * chunks, so they must be rendered in order.
 */
#include "SoundFloor.h"

#include "common/DenormalGuard.h"
#include "engine/ExactTanh.h"
#include "engine/FiniteValues.h"
#include "engine/OscillatorMaps.h"

#include <algorithm>
#include <cmath>

namespace quelo::bench
{
namespace
{
// Sizes the stack arrays of both chunk functions, so neither may be given a larger n.
constexpr int chunk = zyr::Engine::maxChunkLength;
}

SoundFloor::SoundFloor(const zyr::Engine& voice, const RackSettings& rack, int heldNote, double rate, int maxBlock)
    : params(voice.getParams())
    , sampleRate(rate)
    , note(heldNote)
{
    // The oscillator's own voice plays the same note on the same bank.
    oscillator.prepare(rate, maxBlock);
    oscillator.setParams(params);
    if (auto bank = voice.getPcmBank())
        oscillator.publishPcmBank(std::move(bank));
    // Rendering one sample with a note-on at position 0 starts the note inside the engine, so that
    // its target frequency can be read; parameters and bank must be set before.
    juce::AudioBuffer<float> buffer(2, 1);
    juce::MidiBuffer start;
    start.addEvent(juce::MidiMessage::noteOn(1, note, 1.0f), 0);
    oscillator.render(buffer, start, nullptr);
    hz = oscillator.getTargetHz();

    const auto p = params;
    egSeconds = zyr::Envelope::mappedSeconds(p.egTime);
    egIntensity = std::clamp(p.egInt - 64.0f, -63.0f, 63.0f);
    // Panel value 64 is the centre: it gives 0 and leaves the LFO without effect, 127 gives 1, and
    // both 1 and 0 end at -1 through the clamp.
    depth = std::clamp((p.modDepth - 64.0f) / 63.0f, -1.0f, 1.0f);
    lfoMoves = depth != 0.0f;
    modDest = std::clamp(p.modDest, 0, 5);
    cutoffMoves = egIntensity != 0.0f || (lfoMoves && modDest == 3);
    driveGain = 1.0f + 12.0f * zyr::oscmaps::clamp01(p.drive / 127.0f);
    driveNorm = zyr::exact::tanh(driveGain);
    cutoffLimit = std::max(20.0f, 0.45f * (float) rate);
    filter.prepare(rate);
    filter.setResonance(zyr::Engine::mappedResonance(p.resonance));
    lfo.setRate(p.modSpeed, p.bpmSync, quelo::defaultTempo, rate);

    // One bit per slot: route 5 builds slots 0 and 2, and run() applies them in that order.
    for (int slot = 0; slot < 3; ++slot)
        if ((rack.route >> slot) & 1)
            effects.emplace_back(rack.types[(size_t) slot], rate, rack.edits1[(size_t) slot],
                                 rack.edits2[(size_t) slot]);
    strike();
}

void SoundFloor::strike()
{
    envelope.trigger(egSeconds, sampleRate);
    if (params.roll)
        roll.start();
}

float SoundFloor::nextNoise()
{
    // The factor is 2^-32, so a 32-bit draw maps onto -1 to 1: 0x80000000 gives 0, and the largest
    // draws reach 1 because they round up as floats.
    const auto u = (float) noise();
    return u * 2.3283064365386963e-10f * 2.0f + -1.0f;
}

void SoundFloor::run(float* left, float* right, int n)
{
    const quelo::ScopedFlushDenormals noDenormals; // as processBlock runs
    for (int start = 0; start < n; start += chunk)
        runChunk(left + start, right + start, std::min(chunk, n - start));
    for (auto& effect : effects)
        effect.run(left, right, n);
}

void SoundFloor::moveCutoff(float env, float lfoOffset)
{
    // Worked out only when the cutoff asked for changes: once the envelope has run out, nothing
    // moves it.
    const float cutoff = params.cutoff + egIntensity * env + lfoOffset;
    // The negative initial cutoffSet lets the first call through even when the cutoff asked for
    // equals cutoffAsked's initial 0.
    if (cutoff != cutoffAsked || cutoffSet < 0.0f)
    {
        cutoffAsked = cutoff;
        const float cutoffHz = std::clamp(zyr::Engine::mappedCutoffHz(cutoff), 20.0f, cutoffLimit);
        if (cutoffHz != cutoffSet)
        {
            filter.setCutoff(cutoffHz);
            cutoffSet = cutoffHz;
        }
    }
}

void SoundFloor::runSteadyChunk(float* left, float* right, int n)
{
    // Nothing but the LFO's phase, the oscillator and the envelope moves: the pitch, the edits, the
    // level (unless AMP EG), the gain and the pan hold.
    float pitch[chunk], osc[chunk], envelopes[chunk];
    zyr::VoiceFilter::Coefficients coefficients[chunk];
    for (int k = 0; k < n; ++k)
    {
        lfo.skip(params.modType, [this] { return nextNoise(); });
        envelopes[k] = envelope.next();
        if (cutoffMoves)
        {
            moveCutoff(envelopes[k], 0.0f);
            coefficients[k] = filter.coefficients();
        }
    }
    if (!cutoffMoves)
    {
        moveCutoff(0.0f, 0.0f);
        coefficients[0] = filter.coefficients();
    }
    std::fill(pitch, pitch + n, hz);
    oscillator.oscillatorRun(pitch, nullptr, nullptr, osc, n);
    zyr::exact::driveEach(osc, osc, n, driveGain, driveNorm);

    const int type = std::clamp(params.filterType, 0, 3);
    // The copy is taken after the loop above has moved the cutoff. Taken earlier, writing it back
    // below would restore the old coefficients while cutoffSet still named the new frequency, and
    // moveCutoff would not set them again.
    zyr::VoiceFilter run = filter;
    const auto held = coefficients[0];
    for (int k = 0; k < n; ++k)
    {
        const float y = run.processType(type, osc[k], cutoffMoves ? coefficients[k] : held);
        osc[k] = y * (params.ampEg ? envelopes[k] : 1.0f) * velocity;
    }
    filter = run;
    std::copy(osc, osc + n, left);
    std::copy(osc, osc + n, right);
}

void SoundFloor::runChunk(float* left, float* right, int n)
{
    if (!lfoMoves && !params.roll)
    {
        runSteadyChunk(left, right, n);
        return;
    }

    float pitch[chunk] = {}, edit1[chunk] = {}, edit2[chunk] = {}, osc[chunk], level[chunk], amp[chunk], pan[chunk];
    zyr::VoiceFilter::Coefficients coefficients[chunk];
    const bool editsMove = lfoMoves && (modDest == 1 || modDest == 2);
    const bool panMoves = lfoMoves && modDest == 5;

    for (int k = 0; k < n; ++k)
    {
        float m = 0.0f;
        if (lfoMoves)
            m = lfo.next(params.modType, [this] { return nextNoise(); }) * depth;
        else
            lfo.skip(params.modType, [this] { return nextNoise(); });
        // Roll steps before the envelope is read, so a restrike already counts in this same
        // sample.
        if (params.roll && roll.step(true, true, sampleRate, quelo::defaultTempo, params.rollDivisions))
            envelope.trigger(egSeconds, sampleRate);

        pitch[k] = lfoMoves && modDest == 0 ? hz * std::exp2(12.0f * m / 12.0f) : hz;
        if (editsMove)
        {
            edit1[k] = modDest == 1 ? std::clamp(params.edit1 + 63.0f * m, 0.0f, 127.0f) : params.edit1;
            edit2[k] = modDest == 2 ? std::clamp(params.edit2 + 63.0f * m, 0.0f, 127.0f) : params.edit2;
        }
        const float env = envelope.next();
        if (cutoffMoves || cutoffSet < 0.0f)
            moveCutoff(env, lfoMoves && modDest == 3 ? 63.0f * m : 0.0f);
        coefficients[k] = filter.coefficients();
        // Without AMP EG the level is 1, and drops to 0 only while roll is on and its gate is
        // closed.
        level[k] = params.ampEg ? env : (!params.roll || roll.isGateOpen() ? 1.0f : 0.0f);
        amp[k] = lfoMoves && modDest == 4 ? std::clamp(1.0f + 0.8f * m, 0.0f, 1.2f) : 1.0f;
        pan[k] = panMoves ? std::clamp(m, -1.0f, 1.0f) : 0.0f;
    }

    oscillator.oscillatorRun(pitch, editsMove ? edit1 : nullptr, editsMove ? edit2 : nullptr, osc, n);
    zyr::exact::driveEach(osc, osc, n, driveGain, driveNorm);

    const int type = std::clamp(params.filterType, 0, 3);
    zyr::VoiceFilter run = filter;
    for (int k = 0; k < n; ++k)
    {
        const float y = run.processType(type, osc[k], coefficients[k]);
        osc[k] = y * level[k] * velocity * amp[k];
    }
    filter = run;

    if (panMoves)
        for (int k = 0; k < n; ++k)
        {
            // Panning only turns down the opposite side: a pan of 0.25 gives left 0.75 and leaves
            // right at full level.
            left[k] = osc[k] * (pan[k] > 0.0f ? 1.0f - pan[k] : 1.0f);
            right[k] = osc[k] * (pan[k] < 0.0f ? 1.0f + pan[k] : 1.0f);
        }
    else
        for (int k = 0; k < n; ++k)
            left[k] = right[k] = osc[k];
}
} // namespace quelo::bench
