// The factory library and the example presets as a musician meets them: every sound imported into a
// fresh instrument, played with its category's phrase at 48 kHz, and measured with libebur128.
#include "effects/FxSlotState.h"
#include "presets/ImportMessages.h"
#include "presets/SoundPhrases.h"
#include "support/ProcessorHelpers.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>

namespace
{
using quelo::phrases::phraseFor;

// The processor, the loudness meter, the note timing and the bin-to-hertz conversion all take this
// one rate, so they stay in step when it changes.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double targetLufs = -18.0;
// The accepted loudness therefore runs from -20 to -16 LUFS, both ends included.
constexpr double loudnessTolerance = 2.0;
constexpr double highestTruePeakDb = -1.0;
// Two sounds whose level-matched long-term spectra differ by less than this, RMS over the
// third-octave bands, differ in each band by about a just-noticeable level step (~1 dB) or less:
// one timbre under two names. The closest different models in the library measure about 1.9 dB.
constexpr double smallestSpectralDistanceDb = 1.5;

// juce::File expects an absolute path, so the macro has to hold one.
juce::File presetsFolder()
{
    return juce::File(QUELOVST_EXAMPLES).getChildFile("presets");
}

// The example preset test compares each file with this one to leave the library out, and the
// fixture loads its sounds from it.
juce::File factoryLibrary()
{
    return presetsFolder().getChildFile("factory-library.json");
}

// Filled in two steps: importAndMeasure() sets the name, the values and the message, and measure()
// sets the figures. When the audio holds a NaN or an infinity, lufs and truePeakDb keep their
// default 0 and bandsDb stays empty, which makes the later level checks fail.
struct Sound
{
    juce::String name;
    // In the order of getParameters(), which value() relies on to find a parameter by its index.
    std::vector<float> rawValues; // all 31 parameters, after the import
    juce::String importMessage;
    double lufs = 0.0;
    double truePeakDb = 0.0;
    // The largest sample magnitude of both channels on a linear scale. The DC limits are set
    // relative to it.
    double peak = 0.0;
    double dcLeft = 0.0, dcRight = 0.0;
    bool finite = true;
    std::vector<double> bandsDb; // long-term average spectrum in third-octave bands, level-matched
};

/** The third-octave bands from 50 Hz to 16 kHz (ISO centres, edges at ±1/6 octave). */
std::vector<double> bandCentres()
{
    // k = -13 gives 49.6 Hz and k = 12 gives 16000 Hz, so there are 26 bands and the result is
    // never empty.
    std::vector<double> centres;
    for (int k = -13; k <= 12; ++k)
        centres.push_back(1000.0 * std::pow(2.0, k / 3.0));
    return centres;
}

/** Power per band of the mono sum, in dB relative to the loudest band, floored at -60 dB. */
std::vector<double> longTermSpectrum(const juce::AudioBuffer<float>& audio)
{
    constexpr int order = 13; // 8192 points: 5.9 Hz per bin, fine enough for the 50 Hz band
    constexpr int size = 1 << order;
    juce::dsp::FFT fft(order);
    // One sum for each bin from 0 Hz up to and including half the sample rate: 4097 bins.
    std::vector<double> power(size / 2 + 1, 0.0);
    // JUCE's real transform works in place and needs room for twice the transform size, although
    // only the first half carries samples in.
    std::vector<float> frame(2 * size);
    // Frames overlap by half, and a remainder shorter than a frame is dropped. Audio of fewer than
    // 8192 samples gives no frame at all, and then all bands come out equal at 0 dB.
    for (int start = 0; start + size <= audio.getNumSamples(); start += size / 2)
    {
        // The previous transform left its magnitudes here; the samples overwrite only the first
        // half of the frame.
        std::fill(frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size; ++i)
        {
            // The window fades a frame out at its ends, so that a strong tone does not leak into
            // distant bands. Windows half a frame apart add up to one.
            const double hann = 0.5 - 0.5 * std::cos(2.0 * juce::MathConstants<double>::pi * i / size);
            frame[(size_t) i] = (float) (hann * 0.5 * (audio.getSample(0, start + i) + audio.getSample(1, start + i)));
        }
        fft.performFrequencyOnlyForwardTransform(frame.data());
        for (size_t bin = 0; bin < power.size(); ++bin)
            power[bin] += (double) frame[bin] * frame[bin];
    }

    std::vector<double> bands;
    for (const double centre : bandCentres())
    {
        // The lowest band reaches from 44.2 to 55.7 Hz and so holds just two bins, at 46.9 and
        // 52.7 Hz. A shorter transform could leave it empty.
        const double low = centre * std::pow(2.0, -1.0 / 6.0), high = centre * std::pow(2.0, 1.0 / 6.0);
        // Starts just above zero so that the logarithm of a silent band stays finite.
        double sum = 1.0e-30;
        for (size_t bin = 0; bin < power.size(); ++bin)
            if (const double hz = (double) bin * sampleRate / size; hz >= low && hz < high)
                sum += power[bin];
        bands.push_back(10.0 * std::log10(sum));
    }
    // Everything more than 60 dB under the loudest band is raised to the same floor, so
    // differences in barely audible residue do not make two sounds look distinct.
    const double loudest = *std::max_element(bands.begin(), bands.end());
    for (auto& band : bands)
        band = std::max(band - loudest, -60.0);
    return bands;
}

/** RMS difference of two spectra, after moving one by the mean difference (level matching). */
double spectralDistance(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.empty() || a.size() != b.size())
        return 0.0; // a sound that could not be measured; its own checks report it
    // The mean difference is the level offset between the two. For {0, -10} and {-6, -16} it is 6
    // dB, nothing remains after subtracting it, and the distance is 0.
    double mean = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        mean += (a[i] - b[i]) / (double) a.size();
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::pow(a[i] - b[i] - mean, 2.0);
    return std::sqrt(sum / (double) a.size());
}

// Gives the processor a running transport at the phrase's tempo. playPhrase() moves the position
// on before each block.
struct PhrasePlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(quelo::phrases::phraseBpm);
        info.setIsPlaying(true);
        info.setTimeInSamples(position);
        return info;
    }
    // The first sample of the block about to be processed, counted from the start of the phrase.
    juce::int64 position = 0;
};

/** The phrase of the sound's category, played by the processor as a host plays it. */
juce::AudioBuffer<float> playPhrase(ZYRVSTAudioProcessor& processor, const juce::String& name)
{
    const auto& phrase = phraseFor(name);
    // At 120 BPM, for example, a beat would last 24000 samples.
    const double samplesPerBeat = sampleRate * 60.0 / quelo::phrases::phraseBpm;
    // Each message with its absolute sample time, made relative to a block only when it is sent.
    std::vector<std::pair<juce::int64, juce::MidiMessage>> events;
    for (const auto& n : phrase.notes)
    {
        events.emplace_back(std::llround(n.startBeats * samplesPerBeat),
                            juce::MidiMessage::noteOn(1, n.note, (juce::uint8) n.velocity));
        events.emplace_back(std::llround((n.startBeats + n.lengthBeats) * samplesPerBeat),
                            juce::MidiMessage::noteOff(1, n.note));
    }
    // Each note adds its on and its off together, so overlapping notes leave the list out of time
    // order. A stable sort keeps events of the same sample in the order they were added: where a
    // listed note ends just as the next one starts on the same key, the off goes first and does
    // not cut the new note.
    std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.first < b.first; });
    // The tail lets releases and effects ring out after the last note, and they count in the
    // measurement.
    const auto total = (int) std::llround((phrase.endBeats() + phrase.tailBeats) * samplesPerBeat);

    PhrasePlayHead playHead;
    processor.setPlayHead(&playHead);
    processor.prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> audio(2, total);
    juce::AudioBuffer<float> block(2, blockSize);
    juce::MidiBuffer midi;
    size_t next = 0;
    for (int start = 0; start < total; start += blockSize)
    {
        const int count = std::min(blockSize, total - start);
        // The last block may be shorter: 1100 samples are played as 512, 512 and 76. The last
        // argument keeps the memory already allocated.
        block.setSize(2, count, false, false, true);
        midi.clear();
        // next carries on from block to block, so an event is sent once. One at sample 600 falls
        // into the block starting at 512, at offset 88.
        for (; next < events.size() && events[next].first < start + count; ++next)
            midi.addEvent(events[next].second, (int) (events[next].first - start));
        playHead.position = start;
        processor.processBlock(block, midi);
        for (int ch = 0; ch < 2; ++ch)
            audio.copyFrom(ch, start, block, ch, 0, count);
    }
    processor.releaseResources();
    // The play head lives on this function's stack, so the processor must let go of it before the
    // return.
    processor.setPlayHead(nullptr);
    return audio;
}

// The ASSERT macros need a function that returns void, so the figures go out through sound. A
// failed one leaves only this function, with the remaining fields at their defaults.
void measure(const juce::AudioBuffer<float>& audio, Sound& sound)
{
    // ebur128_destroy() takes the address of the pointer, hence the small deleter.
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> meter(
        ebur128_init(2, (unsigned long) sampleRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK),
        [](ebur128_state* s) { ebur128_destroy(&s); });
    // The meter takes its frames as left, right, left, right.
    std::vector<float> interleaved((size_t) audio.getNumSamples() * 2);
    double sum[2] = { 0.0, 0.0 };
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
        {
            const float x = audio.getSample(ch, i);
            sound.finite = sound.finite && std::isfinite(x);
            sound.peak = std::max(sound.peak, (double) std::abs(x));
            sum[ch] += x;
            interleaved[(size_t) i * 2 + (size_t) ch] = x;
        }
    // The DC offset is the mean of the channel over the whole phrase, tail included.
    sound.dcLeft = sum[0] / audio.getNumSamples();
    sound.dcRight = sum[1] / audio.getNumSamples();
    // A single NaN would spread through the meter's filters and the spectrum, so such audio is not
    // measured further.
    if (!sound.finite)
        return;

    ASSERT_NE(meter, nullptr);
    ASSERT_EQ(ebur128_add_frames_float(meter.get(), interleaved.data(), (size_t) audio.getNumSamples()),
              EBUR128_SUCCESS);
    ASSERT_EQ(ebur128_loudness_global(meter.get(), &sound.lufs), EBUR128_SUCCESS);
    double truePeak = 0.0;
    for (unsigned ch = 0; ch < 2; ++ch)
    {
        double channelPeak = 0.0;
        ASSERT_EQ(ebur128_true_peak(meter.get(), ch, &channelPeak), EBUR128_SUCCESS);
        truePeak = std::max(truePeak, channelPeak);
    }
    // The meter reports a linear peak. Silence is held at -240 dB instead of minus infinity.
    sound.truePeakDb = 20.0 * std::log10(std::max(truePeak, 1.0e-12));
    sound.bandsDb = longTermSpectrum(audio);
}

/** A row of a preset file imported into a fresh instrument, played with the phrase of its name. */
Sound importAndMeasure(const juce::File& file, int row, const juce::String& name)
{
    Sound sound;
    sound.name = name;
    // A new instrument for each sound, so that no parameter, voice or effect tail of an earlier
    // one can take part.
    ZYRVSTAudioProcessor processor;
    sound.importMessage = processor.importQueloPresetJson(file, row);
    // Read before playing, so that these are the values the import left.
    for (auto* parameter : processor.getParameters())
        sound.rawValues.push_back(
            dynamic_cast<juce::RangedAudioParameter*>(parameter)->convertFrom0to1(parameter->getValue()));
    measure(playPhrase(processor, sound.name), sound);
    return sound;
}

/** Every sound's figures, one line each, for the messages of failing checks. */
std::string tableOf(const std::vector<Sound>& sounds)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(2) << "\n   #    LUFS    dBTP    DC%  nearest  sound\n";
    for (size_t i = 0; i < sounds.size(); ++i)
    {
        const auto& s = sounds[i];
        // Stays this large, with the sound's own index beside it, when there is no other measured
        // sound to compare with.
        double nearest = 1.0e9;
        size_t nearestIndex = i;
        for (size_t j = 0; j < sounds.size(); ++j)
            if (j != i && !s.bandsDb.empty() && !sounds[j].bandsDb.empty())
                if (const double d = spectralDistance(s.bandsDb, sounds[j].bandsDb); d < nearest)
                    nearest = d, nearestIndex = j;
        out << std::setw(4) << i << std::setw(8) << s.lufs << std::setw(8) << s.truePeakDb << std::setw(7)
            << 100.0 * std::max(std::abs(s.dcLeft), std::abs(s.dcRight)) / std::max(s.peak, 1.0e-12) << std::setw(6)
            << nearest << " " << std::setw(2) << nearestIndex << "  " << s.name << "\n";
    }
    return out.str();
}

// Importing and playing the whole library is slow, so it happens once for the suite and the tests
// only read the results. A library that cannot be parsed yields no rows; the loops over sounds
// would then pass without checking anything, and the test that demands 48 sounds is the one that
// fails.
class FactoryLibrary : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const auto root = juce::JSON::parse(factoryLibrary());
        const auto rows = root.getProperty("presets", {});
        for (int row = 0; row < rows.size(); ++row)
            sounds().push_back(importAndMeasure(factoryLibrary(), row, rows[row].getProperty("name", {}).toString()));
    }

    static void TearDownTestSuite()
    {
        // For whoever designs sounds: every figure, whether or not a check failed.
        if (std::getenv("QUELOVST_FACTORY_FIGURES") != nullptr)
            std::cout << table();
    }

    // A function-local static is built on first use, independent of the order in which globals are
    // set up.
    static std::vector<Sound>& sounds()
    {
        static std::vector<Sound> all;
        return all;
    }

    // Sound keeps only values, so a separate processor supplies the ids. This works because each
    // instance lists its parameters in the same order. An unknown id fails the test and yields 0.
    static float value(const Sound& sound, const char* id)
    {
        static ZYRVSTAudioProcessor layout;
        const auto& parameters = layout.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
            if (dynamic_cast<juce::RangedAudioParameter*>(parameters[i])->getParameterID() == id)
                return sound.rawValues[(size_t) i];
        ADD_FAILURE() << "no parameter " << id;
        return 0.0f;
    }

    // Compares each sound with all the others. The checks stream it into their messages, which
    // GoogleTest evaluates only on failure.
    static std::string table() { return tableOf(sounds()); }
};

// Three seconds in both channels, long enough for the 400 ms blocks of the gated loudness. The
// phase is in radians.
juce::AudioBuffer<float> sine(double hz, double amplitude, double phase = 0.0)
{
    juce::AudioBuffer<float> audio(2, (int) sampleRate * 3);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample(
                ch, i,
                (float) (amplitude * std::sin(2.0 * juce::MathConstants<double>::pi * hz * i / sampleRate + phase)));
    return audio;
}

TEST(FactoryLibraryMeters, MeasureKnownSignalsAsTheStandardsSay)
{
    // EBU R128 is calibrated so that a 1 kHz sine in both channels reads its peak level in LUFS.
    Sound quietSine;
    measure(sine(1000.0, std::pow(10.0, -18.0 / 20.0)), quietSine);
    EXPECT_NEAR(quietSine.lufs, -18.0, 0.1);
    EXPECT_NEAR(quietSine.truePeakDb, -18.0, 0.1);
    EXPECT_NEAR(quietSine.dcLeft, 0.0, 1.0e-4);

    // Sampled at 45 and 135 degrees, a quarter-rate sine's samples miss its peak by 3 dB.
    Sound between;
    measure(sine(sampleRate / 4.0, 0.5, juce::MathConstants<double>::pi / 4.0), between);
    // Samples of magnitude 0.354 for an amplitude of 0.5. The true-peak meter interpolates between
    // them and has to find the 0.5 again.
    EXPECT_NEAR(20.0 * std::log10(between.peak / 0.5), -3.01, 0.05);
    EXPECT_NEAR(between.truePeakDb, 20.0 * std::log10(0.5), 0.5);

    Sound low, lowerLevel, octave;
    measure(sine(1000.0, 0.5), low);
    measure(sine(1000.0, 0.25), lowerLevel);
    measure(sine(2000.0, 0.5), octave);
    EXPECT_NEAR(spectralDistance(low.bandsDb, lowerLevel.bandsDb), 0.0, 0.01) << "the level is matched away";
    // The tones lie three bands apart. With the other bands at the floor, two bands differing by
    // 60 dB out of 26 give an RMS of about 16.6 dB.
    EXPECT_GT(spectralDistance(low.bandsDb, octave.bandsDb), 10.0) << "an octave apart is another sound";
}

TEST_F(FactoryLibrary, HoldsAtLeast48SoundsWithUniqueNamesEachInACategory)
{
    ASSERT_GE(sounds().size(), 48u);
    std::set<juce::String> names;
    for (const auto& s : sounds())
    {
        EXPECT_TRUE(names.insert(s.name).second) << "two sounds are named " << s.name;
        EXPECT_TRUE(quelo::phrases::categoryOf(s.name).isNotEmpty()) << s.name << " has no category prefix";
        // The words "Library v" show that the row was read as part of a library, and the next
        // check that it brought its own effects.
        EXPECT_TRUE(s.importMessage.startsWith("Loaded Quelo preset \"" + s.name + "\" (Library v")) << s.importMessage;
        EXPECT_TRUE(s.importMessage.contains("Imported all three FX slots and the native chain.")) << s.importMessage;
    }
    for (const auto& category : quelo::phrases::categories())
    {
        const auto inCategory =
            std::count_if(sounds().begin(), sounds().end(),
                          [&](const Sound& s) { return quelo::phrases::categoryOf(s.name) == category; });
        EXPECT_GE(inCategory, 3) << "category " << category;
    }
}

TEST_F(FactoryLibrary, UsesAtLeast14ModelsAnd12EffectTypesThatAreHeard)
{
    std::set<int> models, effects;
    for (const auto& s : sounds())
    {
        models.insert((int) value(s, "oscType"));
        // Bit 0 of the mask stands for the first slot, so a mask of 5 counts fx1 and fx3. An
        // effect set in a slot outside the route does not count towards the twelve.
        const int mask = quelo::effectRoute((int) value(s, "fxSelect"), (int) value(s, "fxChain"));
        const char* types[] = { "fx1Type", "fx2Type", "fx3Type" };
        for (int slot = 0; slot < 3; ++slot)
            if (mask & (1 << slot))
                effects.insert((int) value(s, types[slot]));
    }
    EXPECT_GE(models.size(), 14u);
    EXPECT_GE(effects.size(), 12u);
}

TEST_F(FactoryLibrary, EverySoundPlaysAtMinus18LufsWithin2LuAndPeaksAtMostMinus1Dbtp)
{
    for (const auto& s : sounds())
    {
        // A sound that was not finite still holds 0 LUFS and 0 dBTP, so it fails both checks.
        EXPECT_NEAR(s.lufs, targetLufs, loudnessTolerance) << s.name << table();
        EXPECT_LE(s.truePeakDb, highestTruePeakDb) << s.name << table();
    }
}

TEST_F(FactoryLibrary, EverySoundIsFiniteAudibleAndFreeOfDcOffset)
{
    for (const auto& s : sounds())
    {
        EXPECT_TRUE(s.finite) << s.name;
        // 0.001 is -60 dB relative to full scale.
        EXPECT_GT(s.peak, 0.001) << s.name;
        // The limit is one percent of the sound's own peak. As the comparison is strict, complete
        // silence fails too.
        EXPECT_LT(std::abs(s.dcLeft), 0.01 * s.peak) << s.name << table();
        EXPECT_LT(std::abs(s.dcRight), 0.01 * s.peak) << s.name << table();
    }
}

TEST_F(FactoryLibrary, NoTwoSoundsShareTheirParametersOrSoundAlike)
{
    for (size_t a = 0; a < sounds().size(); ++a)
        for (size_t b = a + 1; b < sounds().size(); ++b)
        {
            const auto& x = sounds()[a];
            const auto& y = sounds()[b];
            // Exact comparison of the values. Different settings can still sound the same, which
            // is what the spectral distance then tests; 48 sounds make 1128 pairs.
            EXPECT_NE(x.rawValues, y.rawValues) << x.name << " and " << y.name << " have the same parameters";
            const double distance = spectralDistance(x.bandsDb, y.bandsDb);
            EXPECT_GE(distance, smallestSpectralDistanceDb)
                << x.name << " and " << y.name << " differ by only " << distance << " dB";
        }
}

// The example presets show the file forms; a sound imported from one of them should play as evenly
// as a factory sound does. A single preset takes its file's name, as the import and the renderer
// name it.
TEST(ExamplePresets, EverySoundPlaysAtMinus18LufsWithin2LuAndPeaksAtMostMinus1Dbtp)
{
    auto files = presetsFolder().findChildFiles(juce::File::findFiles, false, "*.json");
    // A folder is listed in no fixed order, and the names are compared in sequence below.
    std::sort(files.begin(), files.end());
    std::vector<Sound> sounds;
    for (const auto& file : files)
    {
        if (file == factoryLibrary())
            continue;
        const auto root = juce::JSON::parse(file);
        const auto rows = root.getProperty("presets", {});
        // Without the library format the file is one preset, named after the file. It normally has
        // no "presets", so the loop over rows then does nothing.
        if (root.getProperty("format", {}).toString() != "Quelo synth preset library")
            sounds.push_back(importAndMeasure(file, 0, file.getFileNameWithoutExtension()));
        for (int row = 0; row < rows.size(); ++row)
            sounds.push_back(importAndMeasure(file, row, rows[row].getProperty("name", {}).toString()));
    }

    std::vector<juce::String> names;
    for (const auto& s : sounds)
    {
        names.push_back(s.name);
        EXPECT_TRUE(s.importMessage.startsWith(quelo::importtext::successPrefix)) << s.importMessage;
        EXPECT_NEAR(s.lufs, targetLufs, loudnessTolerance) << s.name << tableOf(sounds);
        EXPECT_LE(s.truePeakDb, highestTruePeakDb) << s.name << tableOf(sounds);
    }
    // The files in sorted order, with a library's rows in their own order. A new example preset
    // has to be added here as well.
    EXPECT_EQ(names, (std::vector<juce::String>{ "legacy-lead", "pcm-pluck", "Acid Bass", "Glass Pad", "Roll Hat" }));
    if (std::getenv("QUELOVST_FACTORY_FIGURES") != nullptr)
        std::cout << tableOf(sounds);
}
} // namespace
