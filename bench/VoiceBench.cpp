// The voice per output sample, each model beside its floor.
#include "SoundFloor.h"
#include "VoiceFloor.h"

using namespace quelo::bench;

namespace
{
static_assert(HeldNote::restrikeSamples % blockSize == 0, "the floors strike again with the real note");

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
    HeldNote note(processor, sampleRate, blockSize);
    int floorBlocks = 0;

    VoiceFloor floor;
    ModelFloor oscillator(model);
    if (model == 14)
    {
        // The floor plays a looping zone's loop as it is written; the real voice limits it first.
        const auto& zone = processor.getEngine().getPcmBank()->slots[0].zones[0];
        if (!zone.loop || zone.loopStart + zone.loopCrossfade >= zone.loopEnd ||
            zone.loopEnd >= zone.samples.getNumSamples())
        {
            state.SkipWithError("the example bank's first zone no longer loops within its sample");
            return;
        }
        oscillator.playZone(zone, sampleRate, processor.getEngine().getTargetHz());
    }
    juce::AudioBuffer<float> floorBuffer(2, blockSize);
    timeSideBySide(
        state, blockSize, [] {}, [&] { note.play(); },
        [&]
        {
            if (++floorBlocks % (HeldNote::restrikeSamples / blockSize) == 0)
            {
                // Struck again, as the real note is: the envelope and the sample start over.
                floor.envLevel = 1.0f;
                oscillator.position = 0.0;
            }
            floor.run(floorBuffer.getWritePointer(0), floorBuffer.getWritePointer(1), blockSize, oscillator);
            benchmark::DoNotOptimize(floorBuffer.getReadPointer(0));
        });
    state.SetLabel(zyr::Engine::oscillatorNames()[model].toStdString());
}

/** Every model's processBlock with the swept voice, beside the floor of that sound (SoundFloor: the
    model's own loop inside the arithmetic around it). */
void everyModel(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZYRVSTAudioProcessor processor;
    setSweptVoice(processor);
    setRaw(processor, "oscType", (float) state.range(0));
    if (!processor.loadPcmBank(juce::File(QUELOVST_EXAMPLE_BANK)).startsWith("Loaded PCM bank:"))
    {
        state.SkipWithError("the example bank is missing: build the example-bank target");
        return;
    }
    HeldNote note(processor, sampleRate, blockSize, 57);
    timeBesideSoundFloor(state, processor, note, 57);
    state.SetLabel(zyr::Engine::oscillatorNames()[(int) state.range(0)].toStdString());
}
} // namespace

BENCHMARK(voiceModel)->Arg(0)->Arg(3)->Arg(7)->Arg(8)->Arg(14)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(everyModel)->DenseRange(0, 15)->UseManualTime()->Unit(benchmark::kMicrosecond);
