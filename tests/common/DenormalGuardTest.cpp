/*
 * Checks that quelo::ScopedFlushDenormals turns on flushing in the SSE control register (MXCSR)
 * for its lifetime and then restores the caller's value exactly. The tests set a caller state,
 * open a guard in an inner scope and compare the register; they are built only where
 * QUELOVST_HAS_MXCSR is defined.
 */
#include "common/DenormalGuard.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#if defined(QUELOVST_HAS_MXCSR)
#include <xmmintrin.h>

namespace
{
constexpr unsigned defaultState = 0x1f80; // every exception masked, no flag raised, nothing flushed
// Flush-to-zero (0x8000) for results and denormals-are-zero (0x0040) for inputs.
constexpr unsigned flushFlags = 0x8040;

/** Products worked out at run time: a denormal input, and a product that would be denormal. */
struct Probe
{
    // Volatile stops the compiler from working out the products itself, which would ignore the
    // register. 1e-39 is below the smallest normal float, about 1.2e-38.
    volatile float denormal = 1.0e-39f;
    volatile float small = 1.0e-20f;
    volatile float one = 1.0f;
    volatile float three = 3.0f;
    volatile float third = 0.0f;

    float denormalInput() const { return denormal * one; }
    float denormalResult() const { return small * small; }
    void raiseInexact() { third = one / three; }
};
} // namespace

TEST(ScopedFlushDenormals, FlushesWhileItLivesAndGivesTheCallersStateBackWithoutTheFlagsRaisedMeanwhile)
{
    const unsigned processState = _mm_getcsr();
    for (const unsigned callerState : { defaultState, defaultState | flushFlags })
    {
        _mm_setcsr(callerState);
        Probe probe;
        {
            const quelo::ScopedFlushDenormals guard;
            EXPECT_EQ(_mm_getcsr() & flushFlags, flushFlags);
            EXPECT_EQ(probe.denormalInput(), 0.0f);
            EXPECT_EQ(probe.denormalResult(), 0.0f);
            probe.raiseInexact();
        }
        // The division inside the scope raised the inexact flag, which must not leak out.
        EXPECT_EQ(_mm_getcsr(), callerState) << "caller's state " << callerState;
        if ((callerState & flushFlags) == 0)
        {
            EXPECT_NE(probe.denormalInput(), 0.0f);
            EXPECT_NE(probe.denormalResult(), 0.0f);
        }
    }
    _mm_setcsr(processState);
}

TEST(ScopedFlushDenormals, SetsTheSameStateAsJuceDoes)
{
    const unsigned processState = _mm_getcsr();
    // 0x20 is the inexact flag, already raised on entry.
    for (const unsigned callerState : { defaultState, defaultState | flushFlags, defaultState | 0x20u })
    {
        _mm_setcsr(callerState);
        unsigned juceState = 0, ownState = 0;
        {
            const juce::ScopedNoDenormals guard;
            juceState = _mm_getcsr();
        }
        {
            const quelo::ScopedFlushDenormals guard;
            ownState = _mm_getcsr();
        }
        EXPECT_EQ(ownState, juceState) << "caller's state " << callerState;
    }
    _mm_setcsr(processState);
}
#endif
