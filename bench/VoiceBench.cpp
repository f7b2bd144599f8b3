// The voice per output sample, each model beside its floor.
#include "VoiceFloor.h"

using namespace quelo::bench;

namespace
{
/** processBlock holding a note of the swept voice on one model, beside that model's floor. */
void voiceModel(benchmark::State& state)
{
    const int model = (int) state.range(0);
    juce::ScopedJuceInitialiser_GUI juce;
    ZYRVSTAudioProcessor processor;
    setSweptVoice(processor);
    setRaw(processor, "oscType", (float) model);
    if (model == 14 && !processor.loadPcmBank(juce::File(QUELOVST_EXAMPLE_BANK)).startsWith("Loaded PCM bank:"))
    {
        state.SkipWithError("the example bank is missing: build the example-bank target");
        return;
    }
    processor.prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);
    startNote(processor, buffer, 60);
    // The note restarts every 64 blocks, so that the envelope keeps sweeping the filter however
    // long the benchmark runs.
    juce::MidiBuffer restrike, none;
    restrike.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
    restrike.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
    int realBlocks = 0, floorBlocks = 0;

    VoiceFloor floor;
    ModelFloor oscillator(model);
    juce::AudioBuffer<float> floorBuffer(2, blockSize);
    timeSideBySide(
        state, blockSize, [] {},
        [&]
        {
            processor.processBlock(buffer, ++realBlocks % 64 == 0 ? restrike : none);
            benchmark::DoNotOptimize(buffer.getReadPointer(0));
        },
        [&]
        {
            if (++floorBlocks % 64 == 0)
                floor.envLevel = 1.0f;
            floor.run(floorBuffer.getWritePointer(0), floorBuffer.getWritePointer(1), blockSize, oscillator);
            benchmark::DoNotOptimize(floorBuffer.getReadPointer(0));
        });
    state.SetLabel(zyr::Engine::oscillatorNames()[model].toStdString());
    processor.releaseResources();
}

/** Every model's processBlock with the swept voice, for comparison between models. */
void everyModel(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZYRVSTAudioProcessor processor;
    setSweptVoice(processor);
    setRaw(processor, "oscType", (float) state.range(0));
    processor.prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);
    startNote(processor, buffer, 57);
    juce::MidiBuffer restrike, none;
    restrike.addEvent(juce::MidiMessage::noteOff(1, 57), 0);
    restrike.addEvent(juce::MidiMessage::noteOn(1, 57, 1.0f), 0);
    int blocks = 0;
    for (auto _ : state)
    {
        processor.processBlock(buffer, ++blocks % 64 == 0 ? restrike : none);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    reportPerSample(state, blockSize);
    state.SetLabel(zyr::Engine::oscillatorNames()[(int) state.range(0)].toStdString());
}
} // namespace

BENCHMARK(voiceModel)->Arg(0)->Arg(3)->Arg(7)->Arg(8)->Arg(14)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(everyModel)->DenseRange(0, 15)->Unit(benchmark::kMicrosecond);
