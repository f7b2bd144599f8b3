#pragma once

// The floor of each effect type: the arithmetic one stereo sample needs, as a plain loop over
// raw pointers, with what is constant within a block worked out before it, for any edits (90 and
// 100 unless told).
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace quelo::bench
{
class EffectFloor
{
public:
    EffectFloor(int type, double rate, float edit1 = 90.0f, float edit2 = 100.0f);
    void run(float* left, float* right, int n);

private:
    /** The delay line d samples back, linearly interpolated. */
    float tap(const float* line, double d) const
    {
        double x = (double) writePos - d;
        if (x < 0.0)
            x += length;
        const int i = (int) x;
        const int j = i + 1 == length ? 0 : i + 1;
        const auto f = (float) (x - (double) i);
        return line[i] + (line[j] - line[i]) * f;
    }
    void write(float l, float r)
    {
        lineL[(size_t) writePos] = l;
        lineR[(size_t) writePos] = r;
    }
    static double wrap(double phase) { return phase - std::floor(phase); }

    int type;
    double sr;
    int length;
    std::vector<float> lineL, lineR;
    int writePos = 0;
    double phase = 0.0, phase2 = 0.5;
    float p1, p2; // the edits, 0 to 1
    // per-type state
    std::array<float, 4> apInL{}, apOutL{}, apInR{}, apOutR{};
    float lowL = 0.0f, bandL = 0.0f, lowR = 0.0f, bandR = 0.0f;
    float low2L = 0.0f, band2L = 0.0f, low2R = 0.0f, band2R = 0.0f;
    float envelope = 0.0f, heldL = 0.0f, heldR = 0.0f;
    int counter = 0, grainStart = 0, grainLength = 16;
};
} // namespace quelo::bench
