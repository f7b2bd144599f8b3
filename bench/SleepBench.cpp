// An instance with nothing to play: asleep, awake while an effect's tail still rings, and the block
// that wakes it, beside the same sound playing a held note.
#include "BenchSupport.h"

#include <vector>

using namespace quelo::bench;

namespace
{
void noteThenRest(ZYRVSTAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int restBlocks)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
    processor.processBlock(buffer, midi);
    midi.clear();
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
    processor.processBlock(buffer, midi);
    midi.clear();
    for (int block = 0; block < restBlocks; ++block)
        processor.processBlock(buffer, midi);
}

/** The voice's sound, with the full rack or none. */
void setSound(ZYRVSTAudioProcessor& processor, bool withRack)
{
    setSweptVoice(processor);
    if (!withRack)
        return;
    setRaw(processor, "fxSelect", 6);
    setRaw(processor, "fx1Type", 5);
    setRaw(processor, "fx2Type", 1);
    setRaw(processor, "fx3Type", 0);
}

/** The same sound playing a held note, for the ratio. */
void playing(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZYRVSTAudioProcessor processor;
    setSound(processor, state.range(0) != 0);
    HeldNote note(processor, sampleRate, blockSize);
    for (auto _ : state)
        note.play();
    reportPerSample(state, blockSize);
}

/** Asleep: a second and a half after the last note, with nothing in the rack. */
void asleep(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZYRVSTAudioProcessor processor;
    setSound(processor, state.range(0) != 0);
    processor.prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);
    // The envelope runs for some seconds; with the rack, its lines hold eight and its reverb rings
    // for some forty.
    noteThenRest(processor, buffer, (int) (sampleRate * 60.0) / blockSize);
    if (!processor.getSleepReport().asleep)
    {
        state.SkipWithError("not asleep");
        return;
    }
    juce::MidiBuffer none;
    for (auto _ : state)
    {
        processor.processBlock(buffer, none);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    reportPerSample(state, blockSize);
}

/** Awake with a silent voice while the rack's tail rings on: the voice and the rack run, and the
    processor looks for the moment it may sleep. */
void ringingTail(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZYRVSTAudioProcessor processor;
    setSound(processor, true);
    processor.prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);
    noteThenRest(processor, buffer, (int) (sampleRate * 1.5) / blockSize);
    juce::MidiBuffer none;
    int blocks = 0;
    for (auto _ : state)
    {
        // Some seconds into the tail, start it again before it ends.
        if (++blocks % 1500 == 0)
        {
            state.PauseTiming();
            noteThenRest(processor, buffer, (int) (sampleRate * 1.5) / blockSize);
            state.ResumeTiming();
        }
        processor.processBlock(buffer, none);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    if (processor.getSleepReport().sleeps != 0)
        state.SkipWithError("fell asleep");
    reportPerSample(state, blockSize);
}

/** The block in which a note wakes a sleeping instance, the note at its first sample. */
void wakingBlock(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    juce::ScopedJuceInitialiser_GUI juce;
    const bool withRack = state.range(0) != 0;
    std::vector<std::unique_ptr<ZYRVSTAudioProcessor>> sleepers;
    juce::AudioBuffer<float> buffer(2, blockSize);
    const int rest = (int) (sampleRate * (withRack ? 60.0 : 1.5)) / blockSize;
    for (int i = 0; i < 8; ++i)
    {
        sleepers.push_back(std::make_unique<ZYRVSTAudioProcessor>());
        setSound(*sleepers.back(), withRack);
        // An envelope of a tenth of a second, which still sweeps the filter through the whole
        // block that wakes, so that it sleeps again a second after each note.
        setRaw(*sleepers.back(), "egTime", 30.0f);
        sleepers.back()->prepareToPlay(sampleRate, blockSize);
        noteThenRest(*sleepers.back(), buffer, rest);
    }
    juce::MidiBuffer note;
    note.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
    juce::MidiBuffer none;
    size_t next = 0;
    for (auto _ : state)
    {
        auto& processor = *sleepers[next];
        if (!processor.getSleepReport().asleep)
        {
            state.SkipWithError("not asleep");
            return;
        }
        const auto start = Clock::now();
        processor.processBlock(buffer, note);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        // Back to sleep, untimed.
        juce::MidiBuffer off;
        off.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
        processor.processBlock(buffer, off);
        for (int block = 0; block < rest; ++block)
            processor.processBlock(buffer, none);
        next = (next + 1) % sleepers.size();
    }
    reportPerSample(state, blockSize);
}
} // namespace

BENCHMARK(playing)->ArgName("rack")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(asleep)->ArgName("rack")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(ringingTail)->Unit(benchmark::kMicrosecond);
BENCHMARK(wakingBlock)->ArgName("rack")->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);
