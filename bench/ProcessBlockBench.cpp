/*
 * Times the whole processor, a single effect slot and the bare engine in blocks of 512 samples at
 * 48 kHz. The processor benchmarks set their parameters first, then share one routine that
 * prepares the processor, strikes a note untimed and times the blocks that follow while it is
 * held. Results are also reported per sample, to be set against the 20,833 ns that one sample
 * lasts at this rate.
 */
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Takes the value in the parameter's own units, since the host call expects 0 to 1. The id must
// name an existing parameter.
void setRaw(ZYRVSTAudioProcessor& processor, const char* id, float raw)
{
    auto* parameter = processor.apvts.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(raw));
}

void reportPerSample(benchmark::State& state)
{
    // The inverted rate is seconds per sample: 1000 iterations in 10 ms make 512,000 samples, or
    // 19.5 ns each. Call this after the timing loop, when the iteration count is final.
    state.counters["ns/sample"] = benchmark::Counter((double) state.iterations() * blockSize,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Times processBlock with one held note on an already configured processor. */
void timeHeldNote(benchmark::State& state, ZYRVSTAudioProcessor& processor, int note)
{
    processor.prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, note, 1.0f), 0);
    processor.processBlock(buffer, midi);
    // Without this, every timed block would strike the note again instead of holding it.
    midi.clear();

    for (auto _ : state)
    {
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    reportPerSample(state);
    processor.releaseResources();
}

/** processBlock with one held note, per output sample, for one oscillator model. */
void processBlockPerModel(benchmark::State& state)
{
    // Declared before the processor so that JUCE is shut down only after the processor is
    // destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "oscType", (float) state.range(0));
    setRaw(processor, "edit1", 64.0f);
    setRaw(processor, "egTime", 127.0f);
    state.SetLabel(zyr::Engine::oscillatorNames()[(int) state.range(0)].toStdString());
    timeHeldNote(state, processor, 57);
}

/** The PCM models with the built-in proxies (0) or the example bank's looping zone (1). */
void pcmModels(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "oscType", (float) state.range(0));
    setRaw(processor, "egTime", 127.0f);
    const bool withBank = state.range(1) != 0;
    // Success is recognised by the start of the returned message, so a change to that wording
    // would skip these runs. The proxy runs never try to load the bank.
    if (withBank && !processor.loadPcmBank(juce::File(QUELOVST_EXAMPLE_BANK)).startsWith("Loaded PCM bank:"))
    {
        state.SkipWithError("the example bank is missing: build the example-bank target");
        return;
    }
    state.SetLabel(withBank ? "example bank" : "built-in proxy");
    timeHeldNote(state, processor, 60);
}

/** One effect slot of each type over a stereo block of noise, per sample. */
void effectType(benchmark::State& state)
{
    const int type = (int) state.range(0);
    quelo::FxSlotState slot;
    quelo::prepareSlot(slot, sampleRate);
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::Random random(1);
    for (auto _ : state)
    {
        // The slot works in place, so each iteration needs fresh noise or it would process its own
        // output. The refill is untimed, though pausing and resuming add a small cost of their
        // own.
        state.PauseTiming();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(c, i, random.nextFloat() - 0.5f);
        state.ResumeTiming();
        ZYRVSTAudioProcessor::processFxSlot(buffer, slot, type, 90.0f, 100.0f, 120.0);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    // Indexed by effect type, so the order must follow the type numbers.
    static const char* names[] = { "REVERB",     "BPM SYNC DELAY", "SHORT DELAY", "MOD DELAY",   "GRAIN SHIFTER",
                                   "CHO/FLG",    "PHASER",         "RING MOD",    "TALKING MOD", "PITCH SHIFTER",
                                   "COMPRESSOR", "DISTORTION",     "DECIMATOR",   "EQ",          "LPF",
                                   "HPF" };
    state.SetLabel(names[type]);
    reportPerSample(state);
}

/** The whole instrument with three effect slots running after a held note. */
void fullRack(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "fxSelect", 6);
    // These are indexes into the names in effectType: 5 is CHO/FLG, 1 is BPM SYNC DELAY and 0 is
    // REVERB. The label below must change with them.
    setRaw(processor, "fx1Type", 5);
    setRaw(processor, "fx2Type", 1);
    setRaw(processor, "fx3Type", 0);
    setRaw(processor, "egTime", 127.0f);
    state.SetLabel("voice + CHO/FLG, BPM SYNC DELAY, REVERB");
    timeHeldNote(state, processor, 57);
}

/** The engine alone, without the processor's parameter snapshot or the rack. */
void engineRender(benchmark::State& state)
{
    zyr::Engine engine;
    engine.prepare(sampleRate, blockSize);
    engine.setParams({});
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 57, 1.0f), 0);
    // As in timeHeldNote, the block with the note-on stays outside the timing.
    engine.render(buffer, midi, nullptr);
    midi.clear();

    for (auto _ : state)
    {
        engine.render(buffer, midi, nullptr);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    reportPerSample(state);
}
} // namespace

BENCHMARK(processBlockPerModel)->DenseRange(0, 15)->Unit(benchmark::kMicrosecond);
// Runs four cases: oscillator types 13 and 14, each without and with the bank.
BENCHMARK(pcmModels)->ArgsProduct({ { 13, 14 }, { 0, 1 } })->Unit(benchmark::kMicrosecond);
BENCHMARK(effectType)->DenseRange(0, 15)->Unit(benchmark::kMicrosecond);
BENCHMARK(fullRack)->Unit(benchmark::kMicrosecond);
BENCHMARK(engineRender)->Unit(benchmark::kMicrosecond);

// Defines main, so a program that links this must not have another.
BENCHMARK_MAIN();
