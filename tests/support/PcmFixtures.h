#pragma once

#include "compat/JuceCompat.h"
#include "engine/ZyrEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace quelo::test
{
/** A temporary folder for bank files, removed with the fixture. */
struct TempFolder
{
    TempFolder()
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("quelovst-test-" +
                                   juce::String::toHexString(juce::Random::getSystemRandom().nextInt64())))
    {
        folder.createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File operator/(const juce::String& name) const { return folder.getChildFile(name); }

    juce::File folder;
};

/** Writes a WAV file whose channel c, frame i holds value(c, i). */
inline void writeWav(
    const juce::File& file, int frames, int channels = 1, double sampleRate = 48000.0,
    const std::function<float(int, int)>& value = [](int, int i) { return (float) (i % 100) / 100.0f; })
{
    juce::AudioBuffer<float> buffer(channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample(c, i, value(c, i));
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream>(file);
    juce::WavAudioFormat wav;
    const auto writer = quelo::compat::createWriter(wav, stream, sampleRate, channels, 32);
    writer->writeFromAudioSampleBuffer(buffer, 0, frames);
}

/** A zone whose sample i holds i (so positions can be read off the output). */
/** A bank of two slots in the folder: a looped zone with a cross-fade and an unlooped stereo
    zone above note 60 in slot 0, a whole file in slot 1. */
inline void writeTwoSlotBank(const TempFolder& dir)
{
    writeWav(dir / "a.wav", 3000);
    writeWav(dir / "b.wav", 2000, 2);
    (dir / "pcm_bank.json")
        .replaceWithText(R"({"slots":[{"index":0,"zones":[{"file":"a.wav","loopStart":500,"loopCrossfade":300},
        {"file":"b.wav","lowNote":60,"loop":false}]},{"index":1,"file":"b.wav"}]})");
}

inline zyr::Engine::PcmZone rampZone(int frames, int root = 60, int low = 0, int high = 127, bool loop = false,
                                     int loopStart = 0, int loopEnd = 0, int crossfade = 0, double rate = 48000.0)
{
    zyr::Engine::PcmZone zone;
    zone.rootNote = root;
    zone.lowNote = low;
    zone.highNote = high;
    zone.loop = loop;
    zone.loopStart = loopStart;
    zone.loopEnd = loopEnd > 0 ? loopEnd : frames;
    zone.loopCrossfade = crossfade;
    zone.sampleRate = rate;
    zone.samples.setSize(1, frames);
    for (int i = 0; i < frames; ++i)
        zone.samples.setSample(0, i, (float) i);
    return zone;
}

/** Lets the render thread pick up the published bank, as the start of a block does. */
inline void takePublishedBank(zyr::Engine& engine)
{
    juce::AudioBuffer<float> empty(1, 0);
    juce::MidiBuffer midi;
    engine.render(empty, midi, nullptr);
}
} // namespace quelo::test
