// What people play: the default sound and every factory sound, each holding the first note of its
// category's phrase through the whole instrument, its rack included.
#include "BenchSupport.h"
#include "SoundFloor.h"
#include "presets/SoundPhrases.h"

using namespace quelo::bench;

namespace
{
const juce::File factoryLibrary(QUELOVST_FACTORY_LIBRARY);

/** Row 0 is the default sound, beside its floor; row n the library's row n - 1. */
void factorySound(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ZYRVSTAudioProcessor processor;
    const int row = (int) state.range(0);
    juce::String name = "default sound";
    int note = 57;
    if (row > 0)
    {
        const auto message = processor.importQueloPresetJson(factoryLibrary, row - 1);
        if (!message.startsWith("Loaded"))
        {
            state.SkipWithError(message.toRawUTF8());
            return;
        }
        name = message.fromFirstOccurrenceOf("\"", false, false).upToFirstOccurrenceOf("\"", false, false);
        note = quelo::phrases::phraseFor(name).notes.front().note;
    }
    HeldNote held(processor, sampleRate, blockSize, note);
    state.SetLabel(name.toStdString());
    SoundFloor floor(processor.getEngine(), processor.getAppliedRackSettings(), note, sampleRate, blockSize);
    juce::AudioBuffer<float> floorBuffer(2, blockSize);
    int floorBlocks = 0;
    timeSideBySide(
        state, blockSize, [] {}, [&] { held.play(); },
        [&]
        {
            if (++floorBlocks % (HeldNote::restrikeSamples / blockSize) == 0)
                floor.strike(); // as the real note is struck again
            floor.run(floorBuffer.getWritePointer(0), floorBuffer.getWritePointer(1), blockSize);
            benchmark::DoNotOptimize(floorBuffer.getReadPointer(0));
        });
}
} // namespace

BENCHMARK(factorySound)->ArgName("row")->DenseRange(0, 51)->UseManualTime()->Unit(benchmark::kMicrosecond);
