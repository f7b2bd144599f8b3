// Writes the audio files of the example PCM bank (examples/pcm-bank) so that the
// repository holds only the manifest and this generator, not the recordings.
#include "compat/JuceCompat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace
{
// Samples per second, used both to turn an index into seconds and as the rate of the files, so
// pitch and length stay right if it changes.
constexpr double rate = 44100.0;
constexpr double twoPi = 6.283185307179586;

// Equal temperament with note 69 at 440 Hz: note 60 gives about 261.6 Hz, note 40 about 82.4 Hz.
double noteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

bool writeWav(const juce::File& file, int channels, int bits, int length,
              const std::function<float(int channel, int index)>& sample)
{
    juce::AudioBuffer<float> buffer(channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample(c, i, sample(c, i));

    // A FileOutputStream on an existing file would write on at its end, so an earlier file has to
    // go first.
    file.deleteFile();
    auto output = std::make_unique<juce::FileOutputStream>(file);
    if (!output->openedOk())
        return false;
    std::unique_ptr<juce::OutputStream> stream = std::move(output);
    juce::WavAudioFormat wav;
    const auto writer = quelo::compat::createWriter(wav, stream, rate, channels, bits);
    if (writer == nullptr)
        return false;
    return writer->writeFromAudioSampleBuffer(buffer, 0, length);
}

/** A mellow electric-piano-like tone on C4 with a steady tail for looping. */
float keys(int, int i)
{
    const double t = i / rate, f = noteHz(60);
    const double attack = std::min(1.0, t / 0.005);
    // The extra second harmonic fades from 0.35 to about 0.017 in a quarter of a second; what
    // remains has constant levels.
    const double bright = 0.35 * std::exp(-t * 12.0);
    return (float) (attack * (0.55 * std::sin(twoPi * f * t) + (0.18 + bright) * std::sin(twoPi * 2.0 * f * t) +
                              0.08 * std::sin(twoPi * 3.0 * f * t)));
}

/** A plucked bass: a few decaying harmonics. */
float bass(int note, int i)
{
    const double t = i / rate, f = noteHz(note);
    double value = 0.0;
    // Harmonic h starts at 1/h and fades at a rate of 2.5 + 1.5 * h, that is 4 for the first and
    // 11.5 for the sixth, so the tone darkens as it decays.
    for (int h = 1; h <= 6; ++h)
        value += std::sin(twoPi * h * f * t) / h * std::exp(-t * (2.5 + 1.5 * h));
    return (float) (0.7 * value * std::min(1.0, t / 0.002));
}

/** A kick drum: a falling sine with a short click, slightly different per side. */
float kick(int channel, int i)
{
    const double t = i / rate;
    // This is the integral of the frequency 45 + 105 * exp(-30 t), which falls from 150 Hz to
    // about 50 Hz in 0.1 s. Multiplying that frequency by t instead would give another pitch
    // curve.
    const double phase = twoPi * (45.0 * t + (150.0 - 45.0) / 30.0 * (1.0 - std::exp(-30.0 * t)));
    const double click = channel == 0 ? 0.3 * std::exp(-t * 400.0) : 0.2 * std::exp(-t * 500.0);
    return (float) (0.9 * std::sin(phase) * std::exp(-t * 7.0) + click);
}
} // namespace

int main(int argc, char* argv[])
{
    // The count is tested first, so argv[1] is read only when it is there. A request for help
    // exits with 0, a wrong count with 2.
    if (argc != 2 || juce::String(argv[1]) == "--help")
    {
        std::fprintf(argc == 2 ? stdout : stderr, "Usage: quelovst-make-example-bank FOLDER\n"
                                                  "Writes the audio files of the example PCM bank into FOLDER.\n");
        return argc == 2 ? 0 : 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!folder.createDirectory())
    {
        std::fprintf(stderr, "quelovst-make-example-bank: cannot create '%s'\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    // The chain stops at the first file that fails and leaves those already written. The bass
    // needs lambdas because its first parameter is a note, where writeWav passes the channel.
    const bool ok = writeWav(folder.getChildFile("keys_c4.wav"), 1, 16, (int) rate, keys) &&
                    writeWav(folder.getChildFile("bass_e2.wav"), 1, 16, (int) (0.8 * rate),
                             [](int, int i) { return bass(40, i); }) &&
                    writeWav(folder.getChildFile("bass_g3.wav"), 1, 16, (int) (0.8 * rate),
                             [](int, int i) { return bass(55, i); }) &&
                    writeWav(folder.getChildFile("kick.wav"), 2, 24, (int) (0.5 * rate), kick);
    if (!ok)
    {
        std::fprintf(stderr, "quelovst-make-example-bank: cannot write into '%s'\n",
                     folder.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}
