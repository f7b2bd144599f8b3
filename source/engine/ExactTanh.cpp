// Eight lanes need AVX2's integer instructions as well as AVX's: with AVX alone the integer steps
// split into halves and the whole runs slower than four lanes.
#include "engine/ExactTanh.h"

namespace zyr::exact
{
namespace
{
#if defined(__x86_64__) || defined(__i386__)
// Asked once, before anything plays; the answer includes whether the system saves AVX registers.
const bool hasAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#else
constexpr bool hasAvx2 = false;
#endif
} // namespace

bool eightLanesAvailable() noexcept
{
    return hasAvx2;
}

void driveEachInFourLanes(const float* in, float* out, int n, float gain, float norm) noexcept
{
    driveEachIn<4>(in, out, n, gain, norm);
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]]
#endif
void driveEachInEightLanes(const float* in, float* out, int n, float gain, float norm) noexcept
{
    driveEachIn<8>(in, out, n, gain, norm);
}

void driveEach(const float* in, float* out, int n, float gain, float norm) noexcept
{
    if (hasAvx2)
        driveEachInEightLanes(in, out, n, gain, norm);
    else
        driveEachInFourLanes(in, out, n, gain, norm);
}
} // namespace zyr::exact
