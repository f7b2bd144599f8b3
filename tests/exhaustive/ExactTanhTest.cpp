// Every one of the 2^32 floats through the voice's tanh, in each of its forms, against the C
// library's tanhf: the fast forms are allowed only because they give the library's bits for all of
// them. Split over the machine's cores, it takes seconds.
#include "engine/ExactTanh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
using DriveRun = void (*)(const float*, float*, int, float, float) noexcept;

/** How many inputs gave other bits, and the lowest of them. */
struct Mismatches
{
    std::uint64_t count = 0;
    std::uint32_t firstInput = 0;

    std::string describe() const
    {
        char text[64];
        std::snprintf(text, sizeof text, "%llu inputs differ, the first 0x%08x", (unsigned long long) count,
                      (unsigned) firstInput);
        return text;
    }
};

/** Runs check(first, count) over all 2^32 bit patterns in slices, on every core. */
template <typename Check>
void overEveryFloat(Check&& check)
{
    constexpr std::uint64_t total = std::uint64_t(1) << 32, slice = 1 << 16;
    std::atomic<std::uint64_t> next{ 0 };
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back(
            [&]
            {
                for (std::uint64_t first; (first = next.fetch_add(slice)) < total;)
                    check((std::uint32_t) first, (int) slice);
            });
    for (auto& thread : threads)
        thread.join();
}

#if defined(__GLIBC__)
void scalarRun(const float* in, float* out, int n, float, float) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = zyr::exact::tanh(in[i]);
}
#endif

struct Form
{
    const char* name;
    DriveRun run;
};
} // namespace

// Each form runs the drive at a gain and norm of 1, where it is tanh itself (x * 1 and x / 1 are x).
// The reference is glibc's tanhf, whose bits the golden renders hold. Another C library rounds its
// own way: there the lanes are checked against the scalar steps.
TEST(ExactTanh, EveryFormGivesTheLibrarysBitsForEveryFloat)
{
    std::vector<Form> forms;
#if defined(__GLIBC__)
    constexpr bool referenceIsTheLibrary = true;
    forms.push_back({ "the scalar steps", scalarRun });
#else
    constexpr bool referenceIsTheLibrary = false;
#endif
    forms.push_back({ "four lanes", zyr::exact::driveEachInFourLanes });
    if (zyr::exact::eightLanesAvailable())
        forms.push_back({ "eight lanes", zyr::exact::driveEachInEightLanes });
    else
        std::printf("This processor has no AVX2: eight lanes are not checked.\n");

    std::vector<std::atomic<std::uint64_t>> counts(forms.size());
    std::vector<std::atomic<std::uint32_t>> lowest(forms.size());
    for (auto& first : lowest)
        first = UINT32_MAX;
    overEveryFloat(
        [&](std::uint32_t first, int length)
        {
            thread_local std::vector<float> in, expected, out;
            in.resize((size_t) length);
            expected.resize((size_t) length);
            out.resize((size_t) length);
            for (int i = 0; i < length; ++i)
            {
                in[(size_t) i] = std::bit_cast<float>(first + (std::uint32_t) i);
                expected[(size_t) i] =
                    referenceIsTheLibrary ? std::tanh(in[(size_t) i]) : zyr::exact::tanh(in[(size_t) i]);
            }
            for (size_t f = 0; f < forms.size(); ++f)
            {
                forms[f].run(in.data(), out.data(), length, 1.0f, 1.0f);
                for (int i = 0; i < length; ++i)
                    if (std::bit_cast<std::uint32_t>(out[(size_t) i]) !=
                        std::bit_cast<std::uint32_t>(expected[(size_t) i]))
                    {
                        ++counts[f];
                        const std::uint32_t input = first + (std::uint32_t) i;
                        for (auto seen = lowest[f].load();
                             input < seen && !lowest[f].compare_exchange_weak(seen, input);)
                        {
                        }
                    }
            }
        });
    for (size_t f = 0; f < forms.size(); ++f)
        EXPECT_EQ(counts[f].load(), 0u) << forms[f].name << ": " << Mismatches{ counts[f], lowest[f] }.describe();
}

TEST(ExactTanh, TheDriveDividesTheGainedTanhByItsNorm)
{
    // Every lane of a run, and the scalar tail after the last whole group, at gains and norms
    // that round, against the scalar steps.
    std::vector<float> in(37), out(37);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = -1.3f + 0.07f * (float) i;
    for (const float gain : { 1.0f, 3.8346457f, 13.0f })
    {
        const float norm = zyr::exact::tanh(gain);
        zyr::exact::driveEach(in.data(), out.data(), (int) in.size(), gain, norm);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(out[i]),
                      std::bit_cast<std::uint32_t>(zyr::exact::tanh(gain * in[i]) / norm))
                << "gain " << gain << ", sample " << i;
    }
}
