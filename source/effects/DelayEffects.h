/*
 * Turns a block's controls into tap distances, gains and phase steps, then makes each output
 * sample from the slot's delay lines. The effects stay constant while they run: what must outlive
 * a sample or a change of controls sits in FxRunningState and in the lines. Each process() reads
 * its taps before it writes at writePos, and leaves moving that position to the caller, once per
 * sample. Distances fixed for the block are limited beforehand and use the unchecked "Within"
 * taps; those a sine moves go through the limiting ones.
 */
#pragma once

#include "effects/EffectControls.h"

// The effect types that work on the slot's delay lines. Each constructor computes the
// block's coefficients; process() is one sample.
namespace quelo::fx
{
/** "REVERB": three feedback taps per channel. */
struct Reverb
{
    // p1 lengthens the taps and raises the feedback together: at 48 kHz the first left tap goes
    // from 1488 to 2016 samples. Feedback ends at 0.96, and as it scales the average of three
    // taps, the loop gain stays below one and the tail decays.
    explicit Reverb(const Controls& c)
        : tapsL{ (0.031 + 0.011 * c.p1) * c.sr, (0.071 + 0.019 * c.p1) * c.sr, (0.113 + 0.031 * c.p1) * c.sr }
        , tapsR{ (0.037 + 0.013 * c.p1) * c.sr, (0.079 + 0.023 * c.p1) * c.sr, (0.127 + 0.037 * c.p1) * c.sr }
        , feedback(0.18f + 0.78f * c.p1)
        , dry(1.0f - 0.55f * c.p2)
        , wet(c.p2)
    {
        // The braces hold pointers to the member arrays, not copies, so this limits the members
        // themselves. process() relies on it, since its taps check nothing.
        for (auto* taps : { tapsL, tapsR })
            for (int k = 0; k < 3; ++k)
                taps[k] = DelayLines::limitDistance(taps[k], c.length);
    }

    Stereo process(FxRunningState&, DelayLines& lines, float inL, float inR) const
    {
        const float wetL =
            (lines.tapLeftWithin(tapsL[0]) + lines.tapLeftWithin(tapsL[1]) + lines.tapLeftWithin(tapsL[2])) * 0.333333f;
        const float wetR =
            (lines.tapRightWithin(tapsR[0]) + lines.tapRightWithin(tapsR[1]) + lines.tapRightWithin(tapsR[2])) *
            0.333333f;
        lines.left[lines.writePos] = wetL * feedback + inL;
        lines.right[lines.writePos] = wetR * feedback + inR;
        return { inL * dry + wetL * wet, inR * dry + wetR * wet };
    }

    double tapsL[3], tapsR[3];
    float feedback, dry, wet;
};

/** "BPM SYNC DELAY" and "SHORT DELAY": echoes that cross between the channels. */
struct PingPongDelay
{
    // edit1 picks a note value, which the tempo turns into samples: 64 gives 2/3 of a beat, about
    // 16000 samples at 120 BPM and 48 kHz. A longer time than the line holds is cut to its limit.
    static PingPongDelay tempoSynced(const Controls& c)
    {
        return { DelayLines::limitDistance((double) noteDivisionBeats(c.edit1 / 127.0f) * 60.0 / c.tempo * c.sr,
                                           c.length),
                 0.78f * c.p2, c.p2 };
    }

    // Squaring p1 gives the short times more of the control's travel: from 1 ms to 221 ms, with 56
    // ms at the middle.
    static PingPongDelay shortDelay(const Controls& c)
    {
        return { DelayLines::limitDistance((0.001 + 0.22 * c.p1 * c.p1) * c.sr, c.length), 0.72f * c.p2, c.p2 };
    }

    Stereo process(FxRunningState&, DelayLines& lines, float inL, float inR) const
    {
        // Both taps are read before either line is written, because each feeds the opposite line.
        // With p2 at 0.5 and the synced delay, a left impulse of 1 comes out right at 0.5 after
        // one delay, then left at 0.195 after two, as the feedback is 0.39.
        const float tapL = lines.tapLeftWithin(delay);
        const float tapR = lines.tapRightWithin(delay);
        lines.left[lines.writePos] = tapR * feedback + inL;
        lines.right[lines.writePos] = tapL * feedback + inR;
        return { inL + tapR * level, inR + tapL * level };
    }

    double delay; // already limited to the line
    float feedback, level;
};

/** "MOD DELAY": a tempo-synced delay whose channels a slow sine sweeps apart. */
struct ModDelay
{
    // base and modDepth are in seconds, not samples; process() converts them after adding the
    // sweep. The sine runs at 0.22 Hz, about 4.5 seconds a cycle, and moves each tap by up to 6
    // ms.
    explicit ModDelay(const Controls& c)
        : base((double) noteDivisionBeats(c.edit1 / 127.0f) * 60.0 / c.tempo)
        , modDepth(0.006 * c.p2)
        , feedback(0.62f * c.p2)
        , wet(0.3f + 0.55f * c.p2)
        , sr(c.sr)
        , phaseStep(0.22 / c.sr)
    {
    }

    Stereo process(FxRunningState& s, DelayLines& lines, float inL, float inR) const
    {
        const double m = std::sin(twoPi * s.phase) * modDepth;
        // The floor of 1 ms keeps the distance positive when a fast tempo makes base shorter than
        // the sweep.
        const float tapL = lines.tapLeft(std::max(base + m, 0.001) * sr);
        const float tapR = lines.tapRight(std::max(base - m, 0.001) * sr);
        lines.left[lines.writePos] = tapL * feedback + inL;
        lines.right[lines.writePos] = tapR * feedback + inR;
        s.phase = wrapPhase(s.phase + phaseStep);
        return { inL * 0.7f + tapL * wet, inR * 0.7f + tapR * wet };
    }

    double base, modDepth;
    float feedback, wet;
    double sr, phaseStep;
};

/** "GRAIN SHIFTER": loops the latest slice of input, recaptured every interval. */
struct GrainShifter
{
    explicit GrainShifter(const Controls& c)
    {
        // Lengths in sixteenth notes, longest first. The middle of p1 picks 4, which is 24000
        // samples at 120 BPM and 48 kHz, while maxSlice is then about 1560, so the slice repeats
        // some 15 times before the next capture.
        static constexpr float intervals[] = { 128.0f, 32.0f,       16.0f, 12.0f,       8.0f, 6.0f, 4.0f,
                                               3.0f,   8.0f / 3.0f, 2.0f,  4.0f / 3.0f, 1.0f, 0.5f };
        const int k = std::clamp(roundHalfEven(12.0 * c.p1), 0, 12);
        interval = std::max(8, (int) ((double) intervals[k] * (60.0 / c.tempo) * 0.25 * c.sr));
        maxSlice = (int) ((0.055 - 0.045 * c.p1) * c.sr);
        bufferCap = std::max(c.length / 8, 16);
        length = c.length;
        balance = c.p2;
    }

    Stereo process(FxRunningState& s, DelayLines& lines, float inL, float inR) const
    {
        int countdown = s.grainCountdown;
        // A capture copies no audio: it only marks the samples just before writePos as the grain.
        // Its length stays in the state, so a new interval or slice length takes hold at the next
        // capture, while balance acts at once.
        if (countdown <= 0)
        {
            const int slice = std::min(interval, maxSlice);
            s.grainLength = slice < 16 ? 16 : std::min(slice, bufferCap);
            s.grainStart = lines.writePos - s.grainLength;
            // A grain that reaches back past the start of the line continues from its end.
            while (s.grainStart < 0)
                s.grainStart += length;
            s.phase = 0.0;
            // One grain length per cycle moves the read index one sample at a time, so the slice
            // plays at its original speed.
            s.grainStep = 1.0 / (s.grainLength < 2 ? 1 : s.grainLength);
            countdown = interval;
        }

        // The start lies in [0, length) and the offset is at most a grain, far shorter than the
        // line, so one subtraction wraps their sum.
        int index = s.grainStart + (int) (s.grainLength * s.phase);
        if (index >= length)
            index -= length;
        const float grainL = lines.left[index];
        const float grainR = lines.right[index];
        s.phase += s.grainStep;
        if (s.phase >= 1.0)
            s.phase -= 1.0;
        s.grainCountdown = countdown - 1;

        lines.writeDry(inL, inR);
        return { inL * (1.0f - balance) + grainL * balance, inR * (1.0f - balance) + grainR * balance };
    }

    int interval, maxSlice, bufferCap, length;
    float balance;
};

/** "CHO/FLG": from a light chorus to a deep flanger as the depth rises. */
struct ChorusFlanger
{
    // Raising p2 shortens the base delay from 12 to 3 ms and widens the sweep from 1 to 11 ms.
    // Feedback sets in only above 0.65 and reaches 0.42.
    explicit ChorusFlanger(const Controls& c)
        : base((0.012 - 0.009 * c.p2) * c.sr)
        , sweep((0.001 + 0.01 * c.p2) * c.sr)
        , feedback(c.p2 > 0.65f ? (c.p2 - 0.65f) * 1.2f : 0.0f)
        , wet(0.35f + 0.45f * c.p2)
        , dry(1.0f - 0.45f * wet)
        , phaseStep((0.03 + 7.5 * c.p1 * c.p1) / c.sr)
    {
    }

    Stereo process(FxRunningState& s, DelayLines& lines, float inL, float inR) const
    {
        const double sine = std::sin(twoPi * s.phase);
        // The sine is shifted to 0..1, so a tap moves between base and base + sweep, the channels
        // in opposite directions. At full depth and 48 kHz that is 144 to 672 samples: when left
        // is at 672, right is at 144.
        const float tapL = lines.tapLeft((0.5 * sine + 0.5) * sweep + base);
        const float tapR = lines.tapRight((-0.5 * sine + 0.5) * sweep + base);
        lines.left[lines.writePos] = tapL * feedback + inL;
        lines.right[lines.writePos] = tapR * feedback + inR;
        s.phase = wrapPhase(s.phase + phaseStep);
        return { inL * dry + tapL * wet, inR * dry + tapR * wet };
    }

    double base, sweep;
    // wet must stay declared before dry: members are initialised in this order, and dry is
    // computed from wet.
    float feedback, wet, dry;
    double phaseStep;
};

/** "PITCH SHIFTER": two read heads half a window apart, cross-faded by triangles. */
struct PitchShifter
{
    explicit PitchShifter(const Controls& c)
    {
        // edit1 spans two octaves down to two up, with 63.5 as unison.
        const double ratio = std::pow(2.0, (4800.0 * c.edit1 / 127.0 - 2400.0) / 1200.0);
        const double natural = 0.055 * c.sr;
        window = natural < 256.0 ? 256.0 : std::min(natural, 0.09 * c.sr);
        // The delay changes by 1 - ratio samples per sample. At a ratio of 4 it shrinks by 3, so a
        // head covers 4 samples of input for each one played.
        step = (1.0 - ratio) / window;
        bypass = std::abs(ratio - 1.0) < 0.0005;
        balance = c.p2;
    }

    Stereo process(FxRunningState& s, DelayLines& lines, float inL, float inR) const
    {
        if (bypass)
        {
            // The lines are still filled, so the heads find recent input once the pitch leaves
            // unison.
            lines.writeDry(inL, inR);
            return { inL, inR };
        }

        const double delayA = headDelay(s.phase), delayB = headDelay(s.phase2);
        // Each weight is 0 at the ends of the window and 1 in its middle, which mutes a head as it
        // jumps from one end to the other. Phases of 0.25 and 0.75 weigh 0.5 each.
        const float weightA = 1.0f - std::abs(2.0f * (float) s.phase - 1.0f);
        const float weightB = 1.0f - std::abs(2.0f * (float) s.phase2 - 1.0f);
        const float norm = std::max(weightA + weightB, 0.001f);
        // The heads stay within a window far shorter than the line.
        const float shiftedL = (weightA * lines.tapLeftWithin(delayA) + weightB * lines.tapLeftWithin(delayB)) / norm;
        const float shiftedR = (weightA * lines.tapRightWithin(delayA) + weightB * lines.tapRightWithin(delayB)) / norm;
        lines.writeDry(inL, inR);
        // Shifting up makes step negative; wrapPhase takes the floor, so -0.1 becomes 0.9. Equal
        // steps keep the heads' spacing.
        s.phase = wrapPhase(s.phase + step);
        s.phase2 = wrapPhase(s.phase2 + step);
        return { inL * (1.0f - balance) + shiftedL * balance, inR * (1.0f - balance) + shiftedR * balance };
    }

    // Keeps a head between 1 and window - 2 samples, as the unchecked taps need. The clamped ends
    // fall where its weight is close to zero.
    double headDelay(double headPhase) const
    {
        const double delay = window * headPhase;
        return delay < 1.0 ? 1.0 : std::min(delay, window - 2.0);
    }

    double window, step;
    bool bypass;
    float balance;
};
} // namespace quelo::fx
