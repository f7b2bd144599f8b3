// The renderer's MIDI file reader on files built to be slow: a tempo change on every tick, and notes
// that are never released. The time grows with the file's size (JUCE's reader took 0.5 s, 21 s and
// 362 s for 10 k, 100 k and 300 k tempo changes, and 131 s for a million note-ons); past a few MB of
// events it is dominated by the first touch of the arrays' fresh pages.
#include "MidiInput.h"

#include <benchmark/benchmark.h>

namespace
{
std::vector<juce::uint8> midiFile(const std::vector<juce::uint8>& track)
{
    std::vector<juce::uint8> file{ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xe0, 'M', 'T', 'r', 'k' };
    for (int shift = 24; shift >= 0; shift -= 8)
        file.push_back((juce::uint8)(track.size() >> shift));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

void readsTempoChanges(benchmark::State& state)
{
    std::vector<juce::uint8> track;
    for (int i = 0; i < state.range(0); ++i)
        track.insert(track.end(), { 1, 0xff, 0x51, 3, 0x07, (juce::uint8)(0xa1 + i % 2), 0x20, 0, 0x90, 60, 100 });
    const auto file = midiFile(track);
    for (auto _ : state)
    {
        std::vector<std::pair<double, juce::MidiMessage>> events;
        quelo::render::TempoMap tempoMap;
        benchmark::DoNotOptimize(quelo::render::midiFileEvents(file.data(), file.size(), events, &tempoMap));
        // The play head asks for the tempo at every block.
        double bpm = 0.0;
        for (double t = 0.0; t < events.back().first; t += 512.0 / 48000.0)
            bpm += quelo::render::tempoAt(tempoMap, t);
        benchmark::DoNotOptimize(bpm);
    }
}

void readsNoteOnsNeverReleased(benchmark::State& state)
{
    std::vector<juce::uint8> track{ 0, 0x90, 60, 100 };
    for (int i = 1; i < state.range(0); ++i)
        track.insert(track.end(), { 0, 60, 100 });
    const auto file = midiFile(track);
    for (auto _ : state)
    {
        std::vector<std::pair<double, juce::MidiMessage>> events;
        benchmark::DoNotOptimize(quelo::render::midiFileEvents(file.data(), file.size(), events));
    }
}
} // namespace

BENCHMARK(readsTempoChanges)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(readsNoteOnsNeverReleased)->Arg(100000)->Arg(300000)->Arg(1000000)->Unit(benchmark::kMillisecond);
