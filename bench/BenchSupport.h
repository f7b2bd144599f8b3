#pragma once

#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace quelo::bench
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

inline void setRaw(ZYRVSTAudioProcessor& processor, const char* id, float raw)
{
    auto* parameter = processor.apvts.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(raw));
}

/** The sound the voice benchmarks hold: the envelope sweeps a resonant filter through the drive,
    so the filter's coefficients change every sample, as in most sounds. */
inline void setSweptVoice(ZYRVSTAudioProcessor& processor)
{
    setRaw(processor, "cutoff", 60.0f);
    setRaw(processor, "resonance", 70.0f);
    setRaw(processor, "egInt", 100.0f);
    setRaw(processor, "drive", 40.0f);
    setRaw(processor, "egTime", 127.0f);
    setRaw(processor, "edit1", 64.0f);
}

/** Plays a held note in blocks of one size. The note is struck again every 32,768 samples, so that
    the envelope keeps sweeping the filter however long the benchmark runs, and the sound is the
    same at every block size. */
struct HeldNote
{
    HeldNote(ZYRVSTAudioProcessor& p, double rate, int size, int note = 60) : processor(p), buffer(2, size)
    {
        processor.prepareToPlay(rate, size);
        juce::MidiBuffer start;
        start.addEvent(juce::MidiMessage::noteOn(1, note, 1.0f), 0);
        processor.processBlock(buffer, start);
        restrike.addEvent(juce::MidiMessage::noteOff(1, note), 0);
        restrike.addEvent(juce::MidiMessage::noteOn(1, note, 1.0f), 0);
    }
    ~HeldNote() { processor.releaseResources(); }

    void play()
    {
        samples += buffer.getNumSamples();
        const bool again = samples >= restrikeSamples;
        if (again)
            samples -= restrikeSamples;
        processor.processBlock(buffer, again ? restrike : none);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }

    static constexpr int restrikeSamples = 32768;

    ZYRVSTAudioProcessor& processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer restrike, none;
    int samples = 0;
};

/** Times the real work and its floor alternately in one run, so that whatever else the machine
    does weighs on both alike, and reports both per sample with their ratio. The benchmark's own
    time is the real work's. prepare() runs untimed before each. */
template <typename Prepare, typename Real, typename Floor>
void timeSideBySide(benchmark::State& state, int samplesPerCall, Prepare&& prepare, Real&& real, Floor&& floor)
{
    using Clock = std::chrono::steady_clock;
    double realSeconds = 0.0, floorSeconds = 0.0;
    for (auto _ : state)
    {
        prepare();
        const auto floorStart = Clock::now();
        floor();
        const auto floorEnd = Clock::now();
        prepare();
        const auto realStart = Clock::now();
        real();
        const auto realEnd = Clock::now();
        const double realPart = std::chrono::duration<double>(realEnd - realStart).count();
        floorSeconds += std::chrono::duration<double>(floorEnd - floorStart).count();
        realSeconds += realPart;
        state.SetIterationTime(realPart);
    }
    const double samples = (double) state.iterations() * samplesPerCall;
    state.counters["ns/sample"] = realSeconds * 1e9 / samples;
    state.counters["floor ns/sample"] = floorSeconds * 1e9 / samples;
    state.counters["ratio"] = realSeconds / floorSeconds;
}

inline void reportPerSample(benchmark::State& state, int samplesPerCall)
{
    state.counters["ns/sample"] = benchmark::Counter((double) state.iterations() * samplesPerCall,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace quelo::bench
