#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void setRaw(ZYRVSTAudioProcessor& processor, const char* id, float raw)
{
    auto* parameter = processor.apvts.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(raw));
}

/** processBlock with one held note, per output sample, for one oscillator model. */
void processBlockPerModel(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "oscType", (float) state.range(0));
    setRaw(processor, "edit1", 64.0f);
    setRaw(processor, "egTime", 127.0f);
    processor.prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 57, 1.0f), 0);
    processor.processBlock(buffer, midi);
    midi.clear();

    for (auto _ : state)
    {
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    state.SetLabel(zyr::Engine::oscillatorNames()[(int) state.range(0)].toStdString());
    state.counters["ns/sample"] = benchmark::Counter((double) state.iterations() * blockSize,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    processor.releaseResources();
}

/** The engine alone, without the processor's parameter snapshot. */
void engineRender(benchmark::State& state)
{
    zyr::Engine engine;
    engine.prepare(sampleRate, blockSize);
    engine.setParams({});
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 57, 1.0f), 0);
    engine.render(buffer, midi, nullptr);
    midi.clear();

    for (auto _ : state)
    {
        engine.render(buffer, midi, nullptr);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    state.counters["ns/sample"] = benchmark::Counter((double) state.iterations() * blockSize,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(processBlockPerModel)->DenseRange(0, 15)->Unit(benchmark::kMicrosecond);
BENCHMARK(engineRender)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
