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

/** A 16-bit PCM WAV file whose header is written by hand, so it can claim what the data is not. */
inline void writeRawWav(const juce::File& file, int channels, int claimedFrames, int actualFrames)
{
    const int bytesPerFrame = 2 * channels;
    juce::MemoryOutputStream out;
    out.write("RIFF", 4);
    out.writeInt(36 + claimedFrames * bytesPerFrame);
    out.write("WAVEfmt ", 8);
    out.writeInt(16);
    out.writeShort(1); // PCM
    out.writeShort((short) channels);
    out.writeInt(48000);
    out.writeInt(48000 * bytesPerFrame);
    out.writeShort((short) bytesPerFrame);
    out.writeShort(16);
    out.write("data", 4);
    out.writeInt(claimedFrames * bytesPerFrame);
    for (int i = 0; i < actualFrames * channels; ++i)
        out.writeShort(8000);
    file.replaceWithData(out.getData(), out.getDataSize());
}

/** A FLAC file of the given frames whose header claims claimedFrames; with onlyHeader, the file ends
    after its stream information, with no audio at all. */
inline void writeLyingFlac(const juce::File& file, int frames, juce::uint32 claimedFrames, bool onlyHeader)
{
    juce::FlacAudioFormat flac;
    juce::AudioBuffer<float> buffer(1, frames);
    for (int i = 0; i < frames; ++i)
        buffer.setSample(0, i, 0.5f);
    {
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream>(file);
        auto writer = quelo::compat::createWriter(flac, stream, 48000.0, 1, 16);
        writer->writeFromAudioSampleBuffer(buffer, 0, frames);
    }
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    auto* b = static_cast<juce::uint8*>(bytes.getData());
    // The stream information block follows "fLaC" and its 4-byte header; its 36-bit sample count
    // takes the low half of its byte 13 and bytes 14 to 17.
    b[8 + 13] &= 0xf0;
    for (int k = 0; k < 4; ++k)
        b[8 + 14 + k] = (juce::uint8)(claimedFrames >> (24 - 8 * k));
    if (onlyHeader)
    {
        b[4] |= 0x80; // the last metadata block
        bytes.setSize(42);
    }
    file.replaceWithData(bytes.getData(), bytes.getSize());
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
