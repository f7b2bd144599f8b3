#pragma once

#include "compat/JuceCompat.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace quelo::test
{
/** Runs the message loop on this thread until done() holds; false when it never did within the time. */
inline bool runMessagesUntil(const std::function<bool()>& done, int timeoutMilliseconds = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (!quelo::compat::dispatchNextMessage())
            juce::Thread::sleep(1);
    }
    return true;
}
} // namespace quelo::test
