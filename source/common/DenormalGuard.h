#pragma once

// x86-64 always has SSE; compilers that do not say so (MSVC) are told here.
#if defined(__SSE__) || defined(_M_X64)
#define QUELOVST_HAS_MXCSR 1
#include <xmmintrin.h>
#else
#include <juce_audio_basics/juce_audio_basics.h>
#endif

namespace quelo
{
/** Flushes denormals to zero while it lives and then restores the caller's floating-point state, as
    juce::ScopedNoDenormals does, but inline: JUCE's takes four calls into its library, which a
    block of a few samples notices. Where the host has set the flags already, there is nothing to
    set. */
class ScopedFlushDenormals
{
public:
#if defined(QUELOVST_HAS_MXCSR)
    ScopedFlushDenormals() noexcept : saved(_mm_getcsr())
    {
        if ((saved & flushFlags) != flushFlags)
            _mm_setcsr(saved | flushFlags);
    }
    // Always restored, as JUCE's is: that also clears any exception flag the block raised.
    ~ScopedFlushDenormals() noexcept
    {
        _mm_setcsr(saved);
    }

    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
    static constexpr unsigned flushFlags = 0x8040; // flush to zero, and denormal inputs are zero
    unsigned saved;
#else
private:
    juce::ScopedNoDenormals guard;
#endif
};
} // namespace quelo
