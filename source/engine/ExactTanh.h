#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

// tanh of a float by the same single-precision steps as glibc's tanhf (the Sun fdlibm algorithm,
// through expm1f), so that every input gives the library's bits: an exhaustive test compares all
// 2^32 of them. Written out, the steps can run four or eight samples at once, which the library's call
// cannot, and they give the same bits on every platform, where another C library rounds its own way.
//
// The arithmetic must stay as written: no fused multiply-add (the build keeps contraction off) and
// no reassociation.
namespace zyr::exact
{
namespace detail
{
constexpr float ln2Hi = 6.9313812256e-01f, ln2Lo = 9.0580006145e-06f, invLn2 = 1.4426950216e+00f;
constexpr float q1 = -3.3333335072e-02f, q2 = 1.5873016091e-03f, q3 = -7.9365076090e-05f, q4 = 4.0082177293e-06f,
                q5 = -2.0109921195e-07f;

// Bit patterns of the thresholds on a magnitude.
constexpr std::int32_t halfLn2 = 0x3eb17218, threeHalvesLn2 = 0x3f851592, below2PowMinus25 = 0x33000000;
constexpr std::int32_t one = 0x3f800000, twentyTwo = 0x41b00000, below2PowMinus55 = 0x24000000, infinity = 0x7f800000;

/** exp(y) - 1 for 2^-55 <= |y| < 44, the range tanh hands on. */
inline float expm1(float y) noexcept
{
    const std::int32_t magnitude = std::bit_cast<std::int32_t>(y) & 0x7fffffff;
    const bool negative = y < 0.0f;
    int k = 0;
    float c = 0.0f;
    if (magnitude > halfLn2)
    {
        float hi, lo;
        if (magnitude < threeHalvesLn2)
        {
            hi = negative ? y + ln2Hi : y - ln2Hi;
            lo = negative ? -ln2Lo : ln2Lo;
            k = negative ? -1 : 1;
        }
        else
        {
            k = (int) (invLn2 * y + (negative ? -0.5f : 0.5f));
            const auto t = (float) k;
            hi = y - t * ln2Hi; // exact
            lo = t * ln2Lo;
        }
        y = hi - lo;
        c = (hi - y) - lo;
    }
    else if (magnitude < below2PowMinus25)
        return y;

    const float hfx = 0.5f * y;
    const float hxs = y * hfx;
    const float r1 = 1.0f + hxs * (q1 + hxs * (q2 + hxs * (q3 + hxs * (q4 + hxs * q5))));
    const float t = 3.0f - r1 * hfx;
    float e = hxs * ((r1 - t) / (6.0f - y * t));
    if (k == 0)
        return y - (y * e - hxs);
    e = y * (e - c) - c;
    e -= hxs;
    if (k == -1)
        return 0.5f * (y - e) - 0.5f;
    if (k == 1)
        return y < -0.25f ? -2.0f * (e - (y + 0.5f)) : 1.0f + 2.0f * (y - e);
    const auto timesTwoPowK = [k](float v) { return std::bit_cast<float>(std::bit_cast<std::int32_t>(v) + (k << 23)); };
    if (k <= -2 || k > 56)
        return timesTwoPowK(1.0f - (e - y)) - 1.0f;
    const float twoPowMinusK = std::bit_cast<float>((0x7f - k) << 23);
    if (k < 23)
        return timesTwoPowK((1.0f - twoPowMinusK) - (e - y)); // 1 - 2^-k is exact
    return timesTwoPowK(y - (e + twoPowMinusK) + 1.0f);
}
} // namespace detail

/** tanh(x), with the bits of glibc's tanhf for every input. */
inline float tanh(float x) noexcept
{
    using namespace detail;
    const std::int32_t bits = std::bit_cast<std::int32_t>(x);
    const std::int32_t magnitude = bits & 0x7fffffff;
    const bool negative = bits < 0;
    if (magnitude >= infinity)
        return negative ? 1.0f / x - 1.0f : 1.0f / x + 1.0f;
    if (magnitude < below2PowMinus55)
        return x * (1.0f + x);
    float z;
    if (magnitude >= twentyTwo)
        z = 1.0f - 1.0e-30f;
    else
    {
        const float a = std::bit_cast<float>(magnitude);
        if (magnitude >= one)
            z = 1.0f - 2.0f / (detail::expm1(2.0f * a) + 2.0f);
        else
        {
            const float t = detail::expm1(-2.0f * a);
            z = -t / (t + 2.0f);
        }
    }
    return negative ? -z : z;
}

/** Lanes of floats and of 32-bit integers in the compiler's vector types: four fill an SSE2
    register, eight an AVX one. */
template <int Lanes>
struct VectorTypes;
template <>
struct VectorTypes<4>
{
    using Floats = float __attribute__((vector_size(16)));
    using Ints = std::int32_t __attribute__((vector_size(16)));
};
template <>
struct VectorTypes<8>
{
    using Floats = float __attribute__((vector_size(32)));
    using Ints = std::int32_t __attribute__((vector_size(32)));
};
template <int Lanes>
using Floats = typename VectorTypes<Lanes>::Floats;
template <int Lanes>
using Ints = typename VectorTypes<Lanes>::Ints;

namespace detail
{
template <typename Mask, typename Value>
[[gnu::always_inline]] inline Value select(Mask mask, Value ifSet, Value otherwise) noexcept
{
    return (Value) ((mask & (Mask) ifSet) | (~mask & (Mask) otherwise));
}
template <typename Vector, typename Scalar>
[[gnu::always_inline]] inline Vector splat(Scalar v) noexcept
{
    return Vector{} + v;
}
template <typename Mask>
[[gnu::always_inline]] inline bool anySet(Mask mask) noexcept
{
    std::int32_t any = 0;
    for (int i = 0; i < (int) (sizeof mask / sizeof any); ++i)
        any |= mask[i];
    return any != 0;
}
} // namespace detail

/** tanh of a group of floats, lane for lane the bits of tanh() above. Below |x| = 19.5 each lane
    computes every branch its range can take and keeps the one the scalar steps take; a group with a
    lane beyond that (or not finite), rare in sound, takes the scalar steps. In that range expm1's
    argument y is -2|x| > -2 for |x| < 1, where k is 0 to -3, and 2|x| >= 2 above, where k is 2 to 56:
    the branch for k = 1 is never taken, and the one for |y| below 1.5 ln2 (k = -1) gives what the
    general reduction gives for k = -1, since -1 times a constant is exact. */
template <int Lanes>
[[gnu::always_inline]] inline Floats<Lanes> tanhOfEach(Floats<Lanes> x) noexcept
{
    using namespace detail;
    using F = Floats<Lanes>;
    using I = Ints<Lanes>;
    const auto f = [](float v) { return splat<F>(v); };
    const auto i = [](std::int32_t v) { return splat<I>(v); };

    const I bits = (I) x;
    const I magnitude = bits & i(0x7fffffff);
    const F a = (F) magnitude;
    if (__builtin_expect(anySet(~(a < f(19.5f))), 0)) // NaN compares false, so it counts as outside
    {
        F scalar;
        for (int lane = 0; lane < Lanes; ++lane)
            scalar[lane] = tanh(x[lane]);
        return scalar;
    }

    const I big = magnitude >= i(one);
    const F twiceA = f(2.0f) * a;
    const F y = select(big, twiceA, f(-2.0f) * a); // -2a, as the scalar steps form it
    const I yMagnitude = (I) twiceA;
    const I reduced = yMagnitude > i(halfLn2);

    const I kFar = __builtin_convertvector(f(invLn2) * y + select(big, f(0.5f), f(-0.5f)), I);
    const I k = select(reduced, select(yMagnitude < i(threeHalvesLn2), i(-1), kFar), i(0));
    const F kf = __builtin_convertvector(k, F);
    const F hi = y - kf * f(ln2Hi);
    const F lo = kf * f(ln2Lo);
    const F r = select(reduced, hi - lo, y);
    const F c = select(reduced, (hi - r) - lo, f(0.0f));

    const F hfx = f(0.5f) * r;
    const F hxs = r * hfx;
    const F r1 = f(1.0f) + hxs * (f(q1) + hxs * (f(q2) + hxs * (f(q3) + hxs * (f(q4) + hxs * f(q5)))));
    const F t = f(3.0f) - r1 * hfx;
    const F e0 = hxs * ((r1 - t) / (f(6.0f) - r * t));
    const F e = (r * (e0 - c) - c) - hxs;

    const I kBits = k << 23;
    const F twoPowMinusK = (F) ((i(0x7f) - k) << 23);
    F expm1 = select(k < i(23), (F) ((I) ((f(1.0f) - twoPowMinusK) - (e - r)) + kBits),
                     (F) ((I) (r - (e + twoPowMinusK) + f(1.0f)) + kBits));
    expm1 = select(k <= i(-2), (F) ((I) (f(1.0f) - (e - r)) + kBits) - f(1.0f), expm1);
    expm1 = select(k == i(-1), f(0.5f) * (r - e) - f(0.5f), expm1);
    expm1 = select(k == i(0), r - (r * e0 - hxs), expm1);
    expm1 = select(yMagnitude < i(below2PowMinus25), y, expm1);

    // 1 - 2 / (t + 2) above 1, -t / (t + 2) below, with one division.
    const F quotient = select(big, f(2.0f), -expm1) / (expm1 + f(2.0f));
    const F z = select(big, f(1.0f) - quotient, quotient);
    // z is positive, so setting the sign bit is the scalar steps' negation.
    const F signedZ = (F) ((I) z | (bits & i(std::int32_t(0x80000000u))));
    return select(magnitude < i(below2PowMinus55), x * (f(1.0f) + x), signedZ);
}

/** out[i] = tanh(gain * in[i]) / norm, a group of lanes at a time; the same bits as the scalar form. */
template <int Lanes>
[[gnu::always_inline]] inline void driveEachIn(const float* in, float* out, int n, float gain, float norm) noexcept
{
    using F = Floats<Lanes>;
    const F g = detail::splat<F>(gain), d = detail::splat<F>(norm);
    int i = 0;
    for (; i + Lanes <= n; i += Lanes)
    {
        F v;
        std::memcpy(&v, in + i, sizeof v);
        v = tanhOfEach<Lanes>(g * v) / d;
        std::memcpy(out + i, &v, sizeof v);
    }
    for (; i < n; ++i)
        out[i] = tanh(gain * in[i]) / norm;
}

/** The drive over a run of samples, eight lanes at a time where the processor has AVX2, four
    otherwise; out may be in. */
void driveEach(const float* in, float* out, int n, float gain, float norm) noexcept;
/** Each width on its own, for the tests; eight lanes only where eightLanesAvailable(). */
void driveEachInFourLanes(const float* in, float* out, int n, float gain, float norm) noexcept;
void driveEachInEightLanes(const float* in, float* out, int n, float gain, float norm) noexcept;
bool eightLanesAvailable() noexcept;
} // namespace zyr::exact
