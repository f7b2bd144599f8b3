/*
 * Processes a stereo block in place with one of the effect loops, chosen by type. The constructor
 * sizes two delay lines and scales the edits to 0 to 1; run() then derives its block constants,
 * works through the samples and stores the state for the next call. Every loop writes both lines
 * and steps writePos, even for the types that never read the lines back. Blocks must therefore
 * reach one object in order, since phases, filter memories and line positions carry on from one
 * call to the next.
 */
#include "EffectFloors.h"

#include "effects/ModulationEffects.h"

namespace quelo::bench
{
// The lines hold eight seconds, 384,000 samples a channel at 48 kHz, and never fewer than 4096.
// Edits outside 0 to 127 are clamped before scaling, so 90 gives p1 = 0.709 and 100 gives p2 =
// 0.787. The lines take their size from length, which works because the class declares length
// before them.
EffectFloor::EffectFloor(int effectType, double sampleRate, float edit1, float edit2)
    : type(effectType)
    , sr(sampleRate)
    , length(std::max(4096, (int) std::ceil(sampleRate * 8.0)))
    , lineL((size_t) length)
    , lineR((size_t) length)
    , p1(std::clamp(edit1, 0.0f, 127.0f) / 127.0f)
    , p2(std::clamp(edit2, 0.0f, 127.0f) / 127.0f)
{
}

void EffectFloor::run(float* __restrict left, float* __restrict right, int n)
{
    State st = state;
    float* const lineLeft = lineL.data();
    float* const lineRight = lineR.data();
    // Stores at writePos without moving it; each loop steps the position itself at the end of a
    // sample. Until this runs, the slot at writePos still holds the sample from one whole line
    // ago.
    const auto writeAt = [&](float l, float r)
    {
        lineLeft[(size_t) st.writePos] = l;
        lineRight[(size_t) st.writePos] = r;
    };

    constexpr double twoPi = 6.283185307179586;
    switch (type)
    {
    case 0: // reverb: three taps a channel fed back
    {
        // At 48 kHz the taps lie 1920, 4128 and 6576 samples back on the left and 2256, 4656 and
        // 7488 on the right, so the two channels' echoes don't coincide.
        const double tl[3] = { 0.04 * sr, 0.086 * sr, 0.137 * sr }, tr[3] = { 0.047 * sr, 0.097 * sr, 0.156 * sr };
        // Feedback runs from 0.18 to 0.96. As it multiplies the mean of three taps, the loop gain
        // stays below one and the tail dies away.
        const float feedback = 0.18f + 0.78f * p1, dry = 1.0f - 0.55f * p2, wet = p2;
        for (int i = 0; i < n; ++i)
        {
            const float wl = (tap(lineLeft, tl[0], st.writePos) + tap(lineLeft, tl[1], st.writePos) +
                              tap(lineLeft, tl[2], st.writePos)) *
                             0.333333f;
            const float wr = (tap(lineRight, tr[0], st.writePos) + tap(lineRight, tr[1], st.writePos) +
                              tap(lineRight, tr[2], st.writePos)) *
                             0.333333f;
            // The line must take the input before the next two lines overwrite it with the mix.
            writeAt(wl * feedback + left[i], wr * feedback + right[i]);
            left[i] = left[i] * dry + wl * wet;
            right[i] = right[i] * dry + wr * wet;
            st.writePos = st.writePos + 1 == length ? 0 : st.writePos + 1;
        }
        break;
    }
    case 1:
    case 2: // ping-pong delays
    {
        // Type 1 has a fixed delay, 18,000 samples at 48 kHz. Type 2 follows the square of p1 from
        // 1 to 221 ms, about 111 ms at an edit of 90.
        const double delay = type == 1 ? 0.375 * sr : (0.001 + 0.22 * p1 * p1) * sr;
        const float feedback = 0.78f * p2, level = p2;
        for (int i = 0; i < n; ++i)
        {
            const float l = tap(lineLeft, delay, st.writePos), r = tap(lineRight, delay, st.writePos);
            // The feedback crosses over, and so does the output. A click on the left goes into the
            // left line, comes out on the right one delay later and is fed to the right line, then
            // comes out on the left after a second delay.
            writeAt(r * feedback + left[i], l * feedback + right[i]);
            left[i] += r * level;
            right[i] += l * level;
            st.writePos = st.writePos + 1 == length ? 0 : st.writePos + 1;
        }
        break;
    }
    case 3:
    case 5: // swept delays: mod delay, chorus/flanger
    {
        const double base = type == 3 ? 0.375 * sr : (0.012 - 0.009 * p2) * sr;
        const double sweep = type == 3 ? 0.006 * p2 * sr : (0.001 + 0.01 * p2) * sr;
        // Cycles per sample: 0.22 Hz for type 3, and 0.03 to 7.53 Hz for type 5, about 3.8 Hz at
        // an edit of 90.
        const double step = (type == 3 ? 0.22 : 0.03 + 7.5 * p1 * p1) / sr;
        const float feedback = 0.2f, wet = 0.6f, dry = 0.7f;
        for (int i = 0; i < n; ++i)
        {
            const double sine = std::sin(twoPi * st.phase);
            const float l = tap(lineLeft, base + sine * sweep, st.writePos),
                        r = tap(lineRight, base - sine * sweep, st.writePos);
            writeAt(l * feedback + left[i], r * feedback + right[i]);
            st.phase = wrap(st.phase + step);
            left[i] = left[i] * dry + l * wet;
            right[i] = right[i] * dry + r * wet;
            st.writePos = st.writePos + 1 == length ? 0 : st.writePos + 1;
        }
        break;
    }
    case 4: // grain shifter: a slice of the line replayed, recaptured every interval
    {
        // At 48 kHz an interval is 3000 samples, and an edit of 90 gives a slice of 1109, which
        // therefore plays about 2.7 times before the next capture.
        const int interval = (int) (0.0625 * sr), slice = (int) ((0.055 - 0.045 * p1) * sr);
        const float balance = p2;
        for (int i = 0; i < n; ++i)
        {
            // The counter starts at 0, so the very first sample captures a slice. Reloading it
            // with interval - 1 makes the captures exactly interval samples apart.
            if (--st.counter < 0)
            {
                st.grainLength = std::min(interval, slice);
                // The slice is only marked, not copied: it ends just before writePos and stays
                // intact because the line is far longer than an interval. Near the line's start it
                // wraps, so writePos 100 with a length of 1109 starts at 382,991 in a line of
                // 384,000.
                st.grainStart = st.writePos >= st.grainLength ? st.writePos - st.grainLength
                                                              : st.writePos - st.grainLength + length;
                st.phase = 0.0;
                st.counter = interval - 1;
            }
            int index = st.grainStart + (int) (st.grainLength * st.phase);
            if (index >= length)
                index -= length;
            const float gl = lineL[(size_t) index], gr = lineR[(size_t) index];
            st.phase += 1.0 / st.grainLength;
            if (st.phase >= 1.0)
                st.phase -= 1.0;
            writeAt(left[i], right[i]);
            left[i] = left[i] * (1.0f - balance) + gl * balance;
            right[i] = right[i] * (1.0f - balance) + gr * balance;
            st.writePos = st.writePos + 1 == length ? 0 : st.writePos + 1;
        }
        break;
    }
    case 6: // phaser: a swept coefficient for four all-passes a channel
    {
        const double step = (0.02 + 8.0 * p1 * p1) / sr;
        const float dry = 1.0f - 0.5f * p2, wet = p2, srf = (float) sr;
        // The all-pass stages are the effect's own: nothing in them can be done once per block.
        const auto chain = quelo::fx::Phaser::allPassChain;
        for (int i = 0; i < n; ++i)
        {
            const auto x = (float) (0.5 * std::sin(twoPi * st.phase) + 0.5);
            // The corner sweeps exponentially from 180 Hz at x = 0 to 3240 Hz at x = 1, giving a =
            // 0.977 down to 0.646 at 48 kHz. The clamp keeps the coefficient's size below one; it
            // takes effect at 96 kHz, where 180 Hz would give 0.988.
            const float t = std::tan(std::pow(18.0f, x) * 180.0f * 3.14159265f / srf);
            const float a = std::clamp((1.0f - t) / (1.0f + t), -0.98f, 0.98f);
            const float wl = chain(left[i], a, st.apInL, st.apOutL), wr = chain(right[i], a, st.apInR, st.apOutR);
            writeAt(left[i], right[i]);
            st.phase = wrap(st.phase + step);
            left[i] = left[i] * dry + wl * wet;
            right[i] = right[i] * dry + wr * wet;
            st.writePos = st.writePos + 1 == length ? 0 : st.writePos + 1;
        }
        break;
    }
    case 7: // ring modulator
    {
        // The carrier rises exponentially with the edit from 0.5 Hz to 8 kHz, and is about 477 Hz
        // at an edit of 90.
        const double step = 0.5 * std::pow(16000.0, (double) p1) / sr;
        const float balance = p2;
        for (int i = 0; i < n; ++i)
        {
            const auto carrier = (float) std::sin(twoPi * st.phase);
            st.phase = wrap(st.phase + step);
            writeAt(left[i], right[i]);
            left[i] = left[i] * (1.0f - balance) + left[i] * carrier * balance;
            right[i] = right[i] * (1.0f - balance) + right[i] * carrier * balance;
            st.writePos = st.writePos + 1 == length ? 0 : st.writePos + 1;
        }
        break;
    }
    case 8:
    case 14:
    case 15: // state-variable filters: two formants, or one low- or high-pass
    {
        const float f1 = 0.2f, f2 = 0.5f, q1 = type == 8 ? 0.18f : 0.3f, q2 = 0.14f;
        // The order matters: band takes the new high, then low takes the new band. low and band
        // are references to the caller's state, so a call advances the filter even when its result
        // is dropped; only the high-pass uses the returned value.
        const auto step = [](float in, float f, float q, float& low, float& band)
        {
            const float high = in - low - q * band;
            band += f * high;
            low += f * band;
            return high;
        };
        for (int i = 0; i < n; ++i)
        {
            const float l = left[i], r = right[i];
            writeAt(l, r);
            if (type == 8)
            {
                // Both filters hear the same input side by side, each with its own memory, and
                // their band outputs are mixed below.
                step(l, f1, q1, st.lowL, st.bandL);
                step(l, f2, q2, st.low2L, st.band2L);
                step(r, f1, q1, st.lowR, st.bandR);
                step(r, f2, q2, st.low2R, st.band2R);
                left[i] = std::clamp(1.4f * (0.75f * st.bandL + 0.55f * st.band2L), -2.0f, 2.0f);
                right[i] = std::clamp(1.4f * (0.75f * st.bandR + 0.55f * st.band2R), -2.0f, 2.0f);
            }
            else if (type == 14)
            {
                step(l, f1, q1, st.lowL, st.bandL);
                step(r, f1, q1, st.lowR, st.bandR);
                left[i] = st.lowL;
                right[i] = st.lowR;
            }
            else
            {
                left[i] = step(l, f1, q1, st.lowL, st.bandL);
                right[i] = step(r, f1, q1, st.lowR, st.bandR);
            }
            st.writePos = st.writePos + 1 == length ? 0 : st.writePos + 1;
        }
        break;
    }
    case 9: // pitch shifter: two cross-faded heads a channel
    {
        // The step is negative, -0.000295 at 48 kHz, so each delay shrinks by 0.78 of a sample per
        // sample and the head reads 1.78 times as fast, raising the pitch. wrap() turns a phase
        // that falls below 0 into one just under 1, which sends the head back to the far end of
        // the window.
        const double window = 0.055 * sr, step = (1.0 - std::pow(2.0, 0.83)) / window;
        const float balance = p2;
        for (int i = 0; i < n; ++i)
        {
            // A delay below one sample would reach the slot at writePos, which isn't written yet
            // and still holds old sound.
            const double da = std::max(window * st.phase, 1.0), db = std::max(window * st.phase2, 1.0);
            // A triangle that is 0 where the head jumps and 1 halfway. The phases start half a
            // cycle apart, so one head is at its loudest while the other jumps; at phases 0.25 and
            // 0.75 both weigh 0.5.
            const float wa = 1.0f - std::abs(2.0f * (float) st.phase - 1.0f);
            const float wb = 1.0f - std::abs(2.0f * (float) st.phase2 - 1.0f);
            const float norm = std::max(wa + wb, 0.001f);
            const float sl = (wa * tap(lineLeft, da, st.writePos) + wb * tap(lineLeft, db, st.writePos)) / norm;
            const float sr2 = (wa * tap(lineRight, da, st.writePos) + wb * tap(lineRight, db, st.writePos)) / norm;
            writeAt(left[i], right[i]);
            st.phase = wrap(st.phase + step);
            st.phase2 = wrap(st.phase2 + step);
            left[i] = left[i] * (1.0f - balance) + sl * balance;
            right[i] = right[i] * (1.0f - balance) + sr2 * balance;
            st.writePos = st.writePos + 1 == length ? 0 : st.writePos + 1;
        }
        break;
    }
    case 10: // compressor: a linked peak follower and a power law above the threshold
    {
        const auto attack = (float) std::exp(-1.0 / (75.0 * 0.001 * sr));
        const auto release = (float) std::exp(-1.0 / (0.14 * sr));
        // The threshold goes from -6 dB down to -42 dB as p1 rises, while the make-up gain grows
        // from 1 to 2.6.
        const float threshold = std::pow(10.0f, (-6.0f - 36.0f * p1) / 20.0f), makeUp = 1.0f + 1.6f * p1;
        for (int i = 0; i < n; ++i)
        {
            // The louder channel drives one envelope and both get the same gain, so the stereo
            // balance holds.
            const float peak = std::max(std::abs(left[i]), std::abs(right[i]));
            const float c = peak > st.envelope ? attack : release;
            st.envelope = st.envelope * c + peak * (1.0f - c);
            // A level 10 dB over the threshold is turned down by 7.2 dB, leaving 2.8 dB over. The
            // division is reached only when the envelope exceeds a positive threshold, so silence
            // can't divide by zero.
            const float gain = st.envelope > threshold ? std::pow(threshold / st.envelope, 0.72f) : 1.0f;
            writeAt(left[i], right[i]);
            left[i] *= gain * makeUp;
            right[i] *= gain * makeUp;
            st.writePos = st.writePos + 1 == length ? 0 : st.writePos + 1;
        }
        break;
    }
    case 11: // distortion
    {
        const float drive = 1.0f + 28.0f * p1 * p1, level = 0.05f + 1.45f * p2;
        for (int i = 0; i < n; ++i)
        {
            writeAt(left[i], right[i]);
            left[i] = std::tanh(drive * left[i]) * level;
            right[i] = std::tanh(drive * right[i]) * level;
            st.writePos = st.writePos + 1 == length ? 0 : st.writePos + 1;
        }
        break;
    }
    case 12: // decimator: sample and hold of a coarser quantisation
    {
        // A captured value lasts hold + 1 samples: an edit of 90 gives a hold of 32, hence 33
        // samples, and a hold of 0 captures every sample.
        const int hold = (int) std::nearbyint(63.0 * p1 * p1);
        // An edit of 100 takes 9 from the exponent, leaving 2^6 - 1 = 63 steps on each side of
        // zero; the highest edit leaves 7.
        const float levels = std::exp2(16.0f - (float) std::nearbyint(12.0 * p2) - 1.0f) - 1.0f;
        for (int i = 0; i < n; ++i)
        {
            if (--st.counter < 0)
            {
                st.heldL = std::round(std::clamp(left[i], -1.0f, 1.0f) * levels) / levels;
                st.heldR = std::round(std::clamp(right[i], -1.0f, 1.0f) * levels) / levels;
                st.counter = hold;
            }
            writeAt(left[i], right[i]);
            left[i] = st.heldL;
            right[i] = st.heldR;
            st.writePos = st.writePos + 1 == length ? 0 : st.writePos + 1;
        }
        break;
    }
    // Of types 0 to 15 only 13 lands here. Neither edit is used.
    default: // equaliser: two shelves split by a one-pole low-pass
    {
        const auto a = (float) (1.0 - std::exp(-3455.752 / sr));
        const float lowGain = std::pow(10.0f, 0.6f * 0.4f), highGain = std::pow(10.0f, 0.6f * 0.57f);
        for (int i = 0; i < n; ++i)
        {
            writeAt(left[i], right[i]);
            st.lowL += (left[i] - st.lowL) * a;
            st.lowR += (right[i] - st.lowR) * a;
            // The high part is the input less the low part, so equal gains would give back the
            // input merely scaled. The low-pass has to be updated first, while left[i] is still
            // the input.
            left[i] = lowGain * st.lowL + highGain * (left[i] - st.lowL);
            right[i] = lowGain * st.lowR + highGain * (right[i] - st.lowR);
            st.writePos = st.writePos + 1 == length ? 0 : st.writePos + 1;
        }
        break;
    }
    }
    // Without this the next block would start again from the old phases and write position. The
    // cases leave by break, not return, so that they all reach it.
    state = st;
}
} // namespace quelo::bench
