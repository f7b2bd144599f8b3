// The renderer's MIDI file input, tempo map included: any bytes are refused with a reason or read into
// events in time order at finite times, placed on samples inside the render, with a finite tempo at
// every moment. Time and memory stay linear in the input, which the run's limits check.
#include "FuzzSupport.h"
#include "MidiInput.h"

#include <cmath>

using namespace quelo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::pair<double, juce::MidiMessage>> events;
    quelo::render::TempoMap tempoMap;
    const auto read = quelo::render::midiFileEvents(data, size, events, &tempoMap);
    if (read.failed())
    {
        require(read.getErrorMessage().isNotEmpty(), "a refusal without a reason");
        return 0;
    }

    for (size_t i = 0; i < events.size(); ++i)
    {
        require(std::isfinite(events[i].first) && events[i].first >= 0.0, "an event at no finite time");
        require(i == 0 || events[i - 1].first <= events[i].first, "events out of time order");
        require(!events[i].second.isMetaEvent() && !events[i].second.isSysEx(), "an event the voice cannot take");
    }
    for (size_t i = 0; i < tempoMap.size(); ++i)
    {
        require(std::isfinite(tempoMap[i].bpm) && tempoMap[i].bpm > 0.0, "a tempo that is no tempo");
        require(i == 0 || tempoMap[i - 1].seconds <= tempoMap[i].seconds, "tempos out of time order");
    }

    constexpr double renderSeconds = 60.0;
    const auto scheduled = quelo::render::scheduleEvents(events, 48000.0, renderSeconds);
    for (const auto& event : scheduled)
        require(event.sample >= 0 && event.sample <= (juce::int64)(48000.0 * renderSeconds), "a sample outside");
    for (double t = 0.0; t < renderSeconds; t += 0.5)
        require(std::isfinite(quelo::render::tempoAt(tempoMap, t)), "no finite tempo");
    return 0;
}
