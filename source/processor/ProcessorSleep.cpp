#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Whether a message would make a sleeping voice do anything: a key pressed, or all notes or
    all sound off. A key let go does nothing, as none is held while the voice sleeps. */
bool wakesTheVoice(const juce::MidiMessageMetadata& event) noexcept
{
    if (event.numBytes != 3)
        return false;
    const int kind = event.data[0] & 0xf0;
    if (kind == 0x90)
        return event.data[2] > 0 && event.data[2] < 0x80 && event.data[1] < 0x80;
    return kind == 0xb0 && (event.data[1] == 120 || event.data[1] == 123) && event.data[2] < 0x80;
}

void silence(juce::AudioBuffer<float>& buffer, int from, int to) noexcept
{
    if (to > from)
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::clear(buffer.getWritePointer(channel, from), to - from);
}
} // namespace

void ZYRVSTAudioProcessor::resetSleep(double sampleRate) noexcept
{
    sleep = Sleep{};
    sleep.idleNeeded = (int64_t) std::ceil(sampleRate * idleSecondsBeforeSleep);
    wakeRequested.store(false, std::memory_order_relaxed);
}

void ZYRVSTAudioProcessor::playBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                     const juce::AudioPlayHead::PositionInfo* position,
                                     double bpm) noexcept QUELOVST_NONBLOCKING
{
    const int numSamples = buffer.getNumSamples();
    if (numSamples == 0)
    {
        // A block of no samples only carries events; asleep, only those that wake the voice
        // would change it.
        if (sleep.report.asleep)
        {
            if (!std::any_of(midi.cbegin(), midi.cend(), wakesTheVoice))
                return;
            sleep.report.asleep = false;
            sleep.report.wokeAt = sleep.clock;
        }
        engine.renderRange(buffer, midi, position, 0, 0);
        return;
    }

    int start = 0;
    if (sleep.report.asleep)
    {
        // A restored state, a new bank or another rack could make it sound at once.
        const bool roused = wakeRequested.exchange(false, std::memory_order_acq_rel) ||
                            !(effectRack.settings() == sleep.rackWhenAsleep);
        start = roused ? 0 : sleepUntilWoken(buffer, midi, 0);
        if (start >= numSamples)
        {
            sleep.clock += numSamples;
            return;
        }
        sleep.report.asleep = false;
        sleep.report.wokeAt = sleep.clock + start;
    }
    // A request that comes while awake keeps it awake for this block, so that a bank published
    // meanwhile is taken before it sleeps.
    const bool mayFallAsleep = !wakeRequested.exchange(false, std::memory_order_acq_rel);

    // The voice and the rack run up to each moment at which the processor may fall asleep, so
    // that they stop there whatever the block size; most blocks hold none and run whole.
    while (start < numSamples)
    {
        const int64_t now = sleep.clock + start;
        const int64_t idleStillNeeded = std::max<int64_t>(1, sleep.idleNeeded - engine.getIdleSamples());
        const int64_t check =
            (now + idleStillNeeded + sleepCheckInterval - 1) / sleepCheckInterval * sleepCheckInterval;
        const bool checkInBlock = check - sleep.clock <= numSamples;
        const int end = checkInBlock ? (int) (check - sleep.clock) : numSamples;

        engine.renderRange(buffer, midi, position, start, end);
        effectRack.processRange(buffer, start, end, bpm);
        start = end;
        if (!checkInBlock || !mayFallAsleep || engine.getIdleSamples() < sleep.idleNeeded || !effectRack.isSilent())
            continue;

        sleep.report.asleep = true;
        sleep.report.fellAsleepAt = sleep.clock + start;
        ++sleep.report.sleeps;
        sleep.rackWhenAsleep = effectRack.settings();
        start = sleepUntilWoken(buffer, midi, start);
        if (start < numSamples)
        {
            sleep.report.asleep = false;
            sleep.report.wokeAt = sleep.clock + start;
        }
    }
    sleep.clock += numSamples;
}

int ZYRVSTAudioProcessor::sleepUntilWoken(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                                          int from) noexcept
{
    const int numSamples = buffer.getNumSamples();
    int wake = numSamples;
    // From the start, events before the block's first sample count as at it, as the voice takes them.
    for (auto it = from == 0 ? midi.cbegin() : midi.findNextSamplePosition(from); it != midi.cend(); ++it)
    {
        const auto event = *it;
        if (event.samplePosition >= numSamples)
            break;
        if (wakesTheVoice(event))
        {
            wake = std::max(from, event.samplePosition);
            break;
        }
    }
    silence(buffer, from, wake);
    engine.addIdleSamples(wake - from);
    return wake;
}
