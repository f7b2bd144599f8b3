/*
 * Runs test signals through a single effect slot and supplies the signals themselves. The input is
 * cut into blocks, each processed in place and copied out at the position it came from. The slot's
 * state outlives a run, so a second run on the same rig starts from what the first left there; a
 * test that needs a fresh slot needs a new rig.
 */
#pragma once

#include "effects/EffectRack.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace quelo::test
{
/** One prepared effect slot, fed blocks of stereo input. */
struct FxRig
{
    explicit FxRig(double sampleRate = 48000.0) { quelo::prepareSlot(slot, sampleRate); }

    /** Processes the input in blocks of blockSize; returns (left, right). */
    std::pair<std::vector<float>, std::vector<float>> run(int type, float edit1, float edit2,
                                                          const std::vector<float>& left,
                                                          const std::vector<float>& right, double bpm = 120.0,
                                                          int blockSize = 512)
    {
        // The right input is read at the left one's positions, so it must be at least as long.
        std::vector<float> outL(left.size()), outR(right.size());
        for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
        {
            // The last block takes what remains: 1000 samples in blocks of 512 run as 512 and 488.
            // A block size of zero would never advance the loop.
            const int count = (int) std::min(left.size() - start, (size_t) blockSize);
            juce::AudioBuffer<float> buffer(2, count);
            for (int i = 0; i < count; ++i)
            {
                buffer.setSample(0, i, left[start + (size_t) i]);
                buffer.setSample(1, i, right[start + (size_t) i]);
            }
            quelo::EffectRack::processSlot(buffer, slot, type, edit1, edit2, bpm);
            for (int i = 0; i < count; ++i)
            {
                outL[start + (size_t) i] = buffer.getSample(0, i);
                outR[start + (size_t) i] = buffer.getSample(1, i);
            }
        }
        return { outL, outR };
    }

    quelo::FxSlotState slot;
};

inline std::vector<float> impulse(size_t length, size_t at = 0, float value = 1.0f)
{
    std::vector<float> v(length, 0.0f);
    // The position must lie below the length, as the index is not checked.
    v[at] = value;
    return v;
}

inline std::vector<float> sine(size_t length, double hz, double sampleRate, float amplitude = 0.5f)
{
    std::vector<float> v(length);
    for (size_t i = 0; i < length; ++i)
        v[i] = amplitude * (float) std::sin(6.283185307179586 * hz * (double) i / sampleRate);
    return v;
}

/** Reproducible white noise in [-0.5, 0.5). */
inline std::vector<float> noise(size_t length, juce::int64 seed = 7)
{
    // A generator seeded anew in each call gives the same samples for the same seed.
    juce::Random random(seed);
    std::vector<float> v(length);
    for (auto& x : v)
        x = random.nextFloat() - 0.5f;
    return v;
}
} // namespace quelo::test
