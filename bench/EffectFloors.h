#pragma once

// The floor of each effect type: the arithmetic one stereo sample needs, as a plain loop over
// raw pointers, with what is constant within a block worked out before it, for any edits (90 and
// 100 unless told).
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quelo::bench
{
class EffectFloor
{
public:
    EffectFloor(int type, double rate, float edit1 = 90.0f, float edit2 = 100.0f);
    /** left and right alias nothing else, so the loops keep the state in registers. */
    void run(float* __restrict left, float* __restrict right, int n);

private:
    /** What carries from sample to sample; run() works on a local copy, which the compiler keeps in
        registers where the members would go through memory after every store into a line. */
    struct State
    {
        int writePos = 0;
        double phase = 0.0, phase2 = 0.5;
        std::array<float, 4> apInL{}, apOutL{}, apInR{}, apOutR{};
        float lowL = 0.0f, bandL = 0.0f, lowR = 0.0f, bandR = 0.0f;
        float low2L = 0.0f, band2L = 0.0f, low2R = 0.0f, band2R = 0.0f;
        float envelope = 0.0f, heldL = 0.0f, heldR = 0.0f;
        int counter = 0, grainStart = 0, grainLength = 16;
    };

    /** The delay line d samples back from pos, linearly interpolated. */
    float tap(const float* line, double d, int pos) const
    {
        double x = (double) pos - d;
        if (x < 0.0)
            x += length;
        const int i = (int) x;
        const int j = i + 1 == length ? 0 : i + 1;
        const auto f = (float) (x - (double) i);
        return line[i] + (line[j] - line[i]) * f;
    }
    /** A phase's fractional part, to the bit of std::floor's, as the effects take it. */
    static double wrap(double phase)
    {
        if (std::bit_cast<std::uint64_t>(phase) < std::bit_cast<std::uint64_t>(1.0))
            return phase;
        return phase - std::floor(phase);
    }

    int type;
    double sr;
    int length;
    std::vector<float> lineL, lineR;
    float p1, p2; // the edits, 0 to 1
    State state;
};
} // namespace quelo::bench
