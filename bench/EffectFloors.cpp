#include "EffectFloors.h"

#include "effects/ModulationEffects.h"

namespace quelo::bench
{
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

void EffectFloor::run(float* left, float* right, int n)
{
    constexpr double twoPi = 6.283185307179586;
    switch (type)
    {
    case 0: // reverb: three taps a channel fed back
    {
        const double tl[3] = { 0.04 * sr, 0.086 * sr, 0.137 * sr }, tr[3] = { 0.047 * sr, 0.097 * sr, 0.156 * sr };
        const float feedback = 0.18f + 0.78f * p1, dry = 1.0f - 0.55f * p2, wet = p2;
        for (int i = 0; i < n; ++i)
        {
            const float wl =
                (tap(lineL.data(), tl[0]) + tap(lineL.data(), tl[1]) + tap(lineL.data(), tl[2])) * 0.333333f;
            const float wr =
                (tap(lineR.data(), tr[0]) + tap(lineR.data(), tr[1]) + tap(lineR.data(), tr[2])) * 0.333333f;
            write(wl * feedback + left[i], wr * feedback + right[i]);
            left[i] = left[i] * dry + wl * wet;
            right[i] = right[i] * dry + wr * wet;
            writePos = writePos + 1 == length ? 0 : writePos + 1;
        }
        break;
    }
    case 1:
    case 2: // ping-pong delays
    {
        const double delay = type == 1 ? 0.375 * sr : (0.001 + 0.22 * p1 * p1) * sr;
        const float feedback = 0.78f * p2, level = p2;
        for (int i = 0; i < n; ++i)
        {
            const float l = tap(lineL.data(), delay), r = tap(lineR.data(), delay);
            write(r * feedback + left[i], l * feedback + right[i]);
            left[i] += r * level;
            right[i] += l * level;
            writePos = writePos + 1 == length ? 0 : writePos + 1;
        }
        break;
    }
    case 3:
    case 5: // swept delays: mod delay, chorus/flanger
    {
        const double base = type == 3 ? 0.375 * sr : (0.012 - 0.009 * p2) * sr;
        const double sweep = type == 3 ? 0.006 * p2 * sr : (0.001 + 0.01 * p2) * sr;
        const double step = (type == 3 ? 0.22 : 0.03 + 7.5 * p1 * p1) / sr;
        const float feedback = 0.2f, wet = 0.6f, dry = 0.7f;
        for (int i = 0; i < n; ++i)
        {
            const double sine = std::sin(twoPi * phase);
            const float l = tap(lineL.data(), base + sine * sweep), r = tap(lineR.data(), base - sine * sweep);
            write(l * feedback + left[i], r * feedback + right[i]);
            phase = wrap(phase + step);
            left[i] = left[i] * dry + l * wet;
            right[i] = right[i] * dry + r * wet;
            writePos = writePos + 1 == length ? 0 : writePos + 1;
        }
        break;
    }
    case 4: // grain shifter: a slice of the line replayed, recaptured every interval
    {
        const int interval = (int) (0.0625 * sr), slice = (int) ((0.055 - 0.045 * p1) * sr);
        const float balance = p2;
        for (int i = 0; i < n; ++i)
        {
            if (--counter < 0)
            {
                grainLength = std::min(interval, slice);
                grainStart = writePos >= grainLength ? writePos - grainLength : writePos - grainLength + length;
                phase = 0.0;
                counter = interval - 1;
            }
            int index = grainStart + (int) (grainLength * phase);
            if (index >= length)
                index -= length;
            const float gl = lineL[(size_t) index], gr = lineR[(size_t) index];
            phase += 1.0 / grainLength;
            if (phase >= 1.0)
                phase -= 1.0;
            write(left[i], right[i]);
            left[i] = left[i] * (1.0f - balance) + gl * balance;
            right[i] = right[i] * (1.0f - balance) + gr * balance;
            writePos = writePos + 1 == length ? 0 : writePos + 1;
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
            const auto x = (float) (0.5 * std::sin(twoPi * phase) + 0.5);
            const float t = std::tan(std::pow(18.0f, x) * 180.0f * 3.14159265f / srf);
            const float a = std::clamp((1.0f - t) / (1.0f + t), -0.98f, 0.98f);
            const float wl = chain(left[i], a, apInL, apOutL), wr = chain(right[i], a, apInR, apOutR);
            write(left[i], right[i]);
            phase = wrap(phase + step);
            left[i] = left[i] * dry + wl * wet;
            right[i] = right[i] * dry + wr * wet;
            writePos = writePos + 1 == length ? 0 : writePos + 1;
        }
        break;
    }
    case 7: // ring modulator
    {
        const double step = 0.5 * std::pow(16000.0, (double) p1) / sr;
        const float balance = p2;
        for (int i = 0; i < n; ++i)
        {
            const auto carrier = (float) std::sin(twoPi * phase);
            phase = wrap(phase + step);
            write(left[i], right[i]);
            left[i] = left[i] * (1.0f - balance) + left[i] * carrier * balance;
            right[i] = right[i] * (1.0f - balance) + right[i] * carrier * balance;
            writePos = writePos + 1 == length ? 0 : writePos + 1;
        }
        break;
    }
    case 8:
    case 14:
    case 15: // state-variable filters: two formants, or one low- or high-pass
    {
        const float f1 = 0.2f, f2 = 0.5f, q1 = type == 8 ? 0.18f : 0.3f, q2 = 0.14f;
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
            write(l, r);
            if (type == 8)
            {
                step(l, f1, q1, lowL, bandL);
                step(l, f2, q2, low2L, band2L);
                step(r, f1, q1, lowR, bandR);
                step(r, f2, q2, low2R, band2R);
                left[i] = std::clamp(1.4f * (0.75f * bandL + 0.55f * band2L), -2.0f, 2.0f);
                right[i] = std::clamp(1.4f * (0.75f * bandR + 0.55f * band2R), -2.0f, 2.0f);
            }
            else if (type == 14)
            {
                step(l, f1, q1, lowL, bandL);
                step(r, f1, q1, lowR, bandR);
                left[i] = lowL;
                right[i] = lowR;
            }
            else
            {
                left[i] = step(l, f1, q1, lowL, bandL);
                right[i] = step(r, f1, q1, lowR, bandR);
            }
            writePos = writePos + 1 == length ? 0 : writePos + 1;
        }
        break;
    }
    case 9: // pitch shifter: two cross-faded heads a channel
    {
        const double window = 0.055 * sr, step = (1.0 - std::pow(2.0, 0.83)) / window;
        const float balance = p2;
        for (int i = 0; i < n; ++i)
        {
            const double da = std::max(window * phase, 1.0), db = std::max(window * phase2, 1.0);
            const float wa = 1.0f - std::abs(2.0f * (float) phase - 1.0f);
            const float wb = 1.0f - std::abs(2.0f * (float) phase2 - 1.0f);
            const float norm = std::max(wa + wb, 0.001f);
            const float sl = (wa * tap(lineL.data(), da) + wb * tap(lineL.data(), db)) / norm;
            const float sr2 = (wa * tap(lineR.data(), da) + wb * tap(lineR.data(), db)) / norm;
            write(left[i], right[i]);
            phase = wrap(phase + step);
            phase2 = wrap(phase2 + step);
            left[i] = left[i] * (1.0f - balance) + sl * balance;
            right[i] = right[i] * (1.0f - balance) + sr2 * balance;
            writePos = writePos + 1 == length ? 0 : writePos + 1;
        }
        break;
    }
    case 10: // compressor: a linked peak follower and a power law above the threshold
    {
        const auto attack = (float) std::exp(-1.0 / (75.0 * 0.001 * sr));
        const auto release = (float) std::exp(-1.0 / (0.14 * sr));
        const float threshold = std::pow(10.0f, (-6.0f - 36.0f * p1) / 20.0f), makeUp = 1.0f + 1.6f * p1;
        for (int i = 0; i < n; ++i)
        {
            const float peak = std::max(std::abs(left[i]), std::abs(right[i]));
            const float c = peak > envelope ? attack : release;
            envelope = envelope * c + peak * (1.0f - c);
            const float gain = envelope > threshold ? std::pow(threshold / envelope, 0.72f) : 1.0f;
            write(left[i], right[i]);
            left[i] *= gain * makeUp;
            right[i] *= gain * makeUp;
            writePos = writePos + 1 == length ? 0 : writePos + 1;
        }
        break;
    }
    case 11: // distortion
    {
        const float drive = 1.0f + 28.0f * p1 * p1, level = 0.05f + 1.45f * p2;
        for (int i = 0; i < n; ++i)
        {
            write(left[i], right[i]);
            left[i] = std::tanh(drive * left[i]) * level;
            right[i] = std::tanh(drive * right[i]) * level;
            writePos = writePos + 1 == length ? 0 : writePos + 1;
        }
        break;
    }
    case 12: // decimator: sample and hold of a coarser quantisation
    {
        const int hold = (int) std::nearbyint(63.0 * p1 * p1);
        const float levels = std::exp2(16.0f - (float) std::nearbyint(12.0 * p2) - 1.0f) - 1.0f;
        for (int i = 0; i < n; ++i)
        {
            if (--counter < 0)
            {
                heldL = std::round(std::clamp(left[i], -1.0f, 1.0f) * levels) / levels;
                heldR = std::round(std::clamp(right[i], -1.0f, 1.0f) * levels) / levels;
                counter = hold;
            }
            write(left[i], right[i]);
            left[i] = heldL;
            right[i] = heldR;
            writePos = writePos + 1 == length ? 0 : writePos + 1;
        }
        break;
    }
    default: // equaliser: two shelves split by a one-pole low-pass
    {
        const auto a = (float) (1.0 - std::exp(-3455.752 / sr));
        const float lowGain = std::pow(10.0f, 0.6f * 0.4f), highGain = std::pow(10.0f, 0.6f * 0.57f);
        for (int i = 0; i < n; ++i)
        {
            write(left[i], right[i]);
            lowL += (left[i] - lowL) * a;
            lowR += (right[i] - lowR) * a;
            left[i] = lowGain * lowL + highGain * (left[i] - lowL);
            right[i] = lowGain * lowR + highGain * (right[i] - lowR);
            writePos = writePos + 1 == length ? 0 : writePos + 1;
        }
        break;
    }
    }
}
} // namespace quelo::bench
