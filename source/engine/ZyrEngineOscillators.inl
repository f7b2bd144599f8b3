#include "engine/OscillatorMaps.h"
#include "engine/ZyrEngine.h"

namespace zyr
{
using namespace oscmaps;

namespace
{
struct ChordRow
{
    int offsets[4];
    int count;
};
} // namespace

const juce::StringArray& Engine::oscillatorNames()
{
    static const juce::StringArray names = []
    {
        juce::StringArray all;
        for (const auto& model : oscModels)
            all.add(model.name);
        return all;
    }();
    return names;
}

float Engine::advance(double& phase, float ratio, float hz) const
{
    const float increment = (ratio * hz) / sampleRateF;
    phase = wrappedPhase(phase + increment);
    return increment;
}

float Engine::nextWave(int shape, double& phase, float ratio)
{
    const float value = basicShape(shape, phaseValue(phase));
    advance(phase, ratio, oscHz);
    return value;
}

float Engine::shapedWave(int shape, float p, float amount) const
{
    switch (shape & 3)
    {
    case 0:
    {
        const float saw = 2.0f * p - 1.0f;
        const float square = p < 0.5f ? 1.0f : -1.0f;
        return saw + amount * (square - saw);
    }
    case 1:
    {
        if (amount >= 0.995f)
            return 0.0f;
        const float width = std::max(0.5f * (1.0f - amount), 0.005f);
        return p < width ? 1.0f : -1.0f;
    }
    case 2:
    {
        const float q = fractional((double) (1.0f + 2.0f * amount) * (double) p);
        return 1.0f - 4.0f * std::abs(q - 0.5f);
    }
    default:
    {
        const float sine = std::sin(twoPi * p);
        const float modulated = std::sin(twoPi * p + 2.2f * amount * sine);
        return sine + amount * (modulated - sine);
    }
    }
}

bool Engine::modelMayDrawNoise(int oscType)
{
    return oscType >= 0 && oscType < oscModelCount && infoOf(oscType).mayDrawNoise;
}

bool Engine::rendersInTwoPasses(int oscType)
{
    return oscType >= 0 && oscType < oscModelCount && infoOf(oscType).rendersInTwoPasses;
}

Engine::Edits Engine::clampedEdits(float edit1, float edit2)
{
    const float e1 = juce::jlimit(0.0f, 127.0f, edit1);
    return { .e1 = e1, .e2 = juce::jlimit(0.0f, 127.0f, edit2), .amount = e1 / 127.0f };
}

float Engine::nextOscillatorSample(float hz, float edit1, float edit2)
{
    return oscillatorSample(params.oscType, params.wave, hz, clampedEdits(edit1, edit2));
}

int Engine::waveEntryPlayed(int oscType, int wave)
{
    const int entries = waveEntryCount(oscType);
    if (entries == 0)
        return -1;
    const int w = std::max(0, wave);
    // Comb OSC: noise, or the four shapes over and over. Dual OSC, Ring Mod and Cross Mod hold two
    // waves in one entry: the first is (w / 5) % 4, the second w % 5.
    if (oscType == indexOf(OscModel::combOsc))
        return w % 5 == 4 ? 4 : w % 4;
    return w % entries;
}

int Engine::waveEntryCount(int oscType)
{
    // The entries waveEntryPlayed tells apart: the wave list of each model, as the window shows it;
    // none where the model has no choice of wave.
    return oscType >= 0 && oscType < oscModelCount ? infoOf(oscType).waveEntries : 0;
}

float Engine::oscillatorSample(int oscType, int wave, float hz, Edits edits)
{
    oscHz = hz;
    const int type = std::max(0, oscType);
    if (type >= indexOf(OscModel::audioInComb))
        return 0.0f; // no audio input to comb; larger indices are silent too

    const int w = std::max(0, wave);
    const float e1 = edits.e1;
    const float e2 = edits.e2;
    const float amount = edits.amount;

    switch (static_cast<OscModel>(type))
    {
    case OscModel::waveForm: return modelWaveForm(hz, w, e2, amount);
    case OscModel::dualOsc: return modelDualOsc(hz, w, e2, amount, false);
    case OscModel::chordOsc: return modelChord(hz, w, e1, e2);
    case OscModel::unisonOsc: return modelUnison(hz, w, e2, amount);
    case OscModel::ringMod: return modelDualOsc(hz, w, e2, amount, true);
    case OscModel::oscSync: return modelSync(hz, w, e2, amount);
    case OscModel::crossMod: return modelCrossMod(hz, w, e2, amount);
    case OscModel::vpmOsc: return modelVpm(hz, w, e2, amount);
    case OscModel::waveShaping: return modelWaveShaping(hz, w, e2, amount);
    case OscModel::additiveOsc: return modelAdditive(hz, w, e1, e2);
    case OscModel::combOsc: return modelComb(hz, w, e2, amount);
    case OscModel::formantOsc: return modelFormant(hz, e2, amount);
    case OscModel::noiseOsc: return modelNoise(e2, amount);
    case OscModel::pcmOscComb: return combSection(nextPcmProxy(w % numPcmSlots, hz), hz, e2, amount);
    default: return modelPcmWaveShaper(hz, w, e2, amount);
    }
}

float Engine::modelWaveForm(float hz, int w, float e2, float amount)
{
    const int shape = w % 4;
    const float a = shapedWave(shape, heldPhase(oscPhase[0]), amount);
    advance(oscPhase[0], 1.0f, hz);

    const auto step = (int) intervalStepOf(e2, [](float x) { return (float) intervalStep(x); });
    if (std::abs(step) < 2)
        return a;

    const float b = shapedWave(shape, heldPhase(oscPhase[1]), amount);
    const float ratio =
        secondOscRatioOf(e2, [](float x) { return std::exp2(intervalSemitones(intervalStep(x)) / 12.0f); });
    advance(oscPhase[1], ratio, hz);
    return (a + b) * 0.5f;
}

float Engine::modelDualOsc(float hz, int w, float e2, float amount, bool ring)
{
    const float first = basicShape((w / 5) % 4, heldPhase(oscPhase[0]));
    advance(oscPhase[0], 1.0f, hz);

    float second = 0.0f;
    if (w % 5 == 4)
    {
        second = nextNoise();
    }
    else
    {
        second = basicShape(w % 5, heldPhase(oscPhase[1]));
        advance(oscPhase[1], intervalRatioOf(e2, intervalRatio), hz);
    }

    if (ring)
        return first + amount * (first * second - first);
    return (1.0f - amount) * first + amount * second;
}

float Engine::modelChord(float hz, int w, float e1, float e2)
{
    static constexpr ChordRow chords[16] = {
        { { 0, 4, 7, 12 }, 3 }, { { 0, 4, 7, 9 }, 4 },  { { 0, 4, 7, 10 }, 4 }, { { 0, 4, 7, 11 }, 4 },
        { { 0, 3, 6, 10 }, 4 }, { { 0, 3, 7, 12 }, 3 }, { { 0, 3, 7, 9 }, 4 },  { { 0, 3, 7, 10 }, 4 },
        { { 0, 3, 7, 11 }, 4 }, { { 0, 3, 6, 12 }, 3 }, { { 0, 3, 6, 9 }, 4 },  { { 0, 3, 6, 10 }, 4 },
        { { 0, 4, 8, 12 }, 3 }, { { 0, 4, 8, 10 }, 4 }, { { 0, 5, 7, 12 }, 3 }, { { 0, 5, 7, 10 }, 4 },
    };

    const auto row = (int) chordRowOf(e1, [](float x)
                                      { return (float) juce::jlimit(0, 15, (int) roundHalfEven(15.0f * x / 127.0f)); });
    ChordRow chord = chords[row];
    const int k = chord.count;

    const auto voicing =
        (int) chordVoicingOf(e2, [](float x) { return (float) (int) roundHalfEven(6.0f * x / 127.0f); });
    const int inversion = voicing < 0 ? -3 : std::min(voicing, 6) - 3;

    for (int n = 0; n < inversion; ++n)
    {
        const int lowest = chord.offsets[0];
        for (int j = 0; j < k - 1; ++j)
            chord.offsets[j] = chord.offsets[j + 1];
        chord.offsets[k - 1] = lowest + 12;
    }
    for (int n = 0; n < -inversion; ++n)
    {
        const int highest = chord.offsets[k - 1];
        for (int j = k - 1; j > 0; --j)
            chord.offsets[j] = chord.offsets[j - 1];
        chord.offsets[0] = highest - 12;
    }

    float sum = 0.0f;
    for (int j = 0; j < k; ++j)
    {
        sum += basicShape(w % 4, heldPhase(oscPhase[(size_t) j]));
        const float ratio = chordRatioOf[(size_t) j]((float) chord.offsets[j],
                                                     [](float semitones) { return std::exp2(semitones / 12.0f); });
        advance(oscPhase[(size_t) j], ratio, hz);
    }
    return sum / (float) k;
}

float Engine::modelUnison(float hz, int w, float e2, float amount)
{
    const int m = w % 4;
    const int voices = m + 3;
    const float spread = 36.0f * amount;

    // The detuned voices' ratios depend on the spread and the voice count only.
    if (std::bit_cast<uint32_t>(spread) != unisonSpreadBits || m != unisonModeSet)
    {
        for (int j = 1; j < voices; ++j)
        {
            const float offset = (j % 2 == 1) ? -0.35f : 0.35f;
            const float cents = (2.0f * (float) (j - 1) / (float) (m + 1) - 1.0f) * spread + offset;
            unisonRatios[(size_t) j] = std::exp2(cents / 1200.0f);
        }
        unisonSpreadBits = std::bit_cast<uint32_t>(spread);
        unisonModeSet = m;
    }

    // The render loop plays each wave with a loop of its own, in which this switch folds away.
    const float ratio = intervalRatioOf(e2, intervalRatio);
    switch (w % 16)
    {
    case 0: return unisonVoices<3, 0>(hz, ratio);
    case 1: return unisonVoices<4, 0>(hz, ratio);
    case 2: return unisonVoices<5, 0>(hz, ratio);
    case 3: return unisonVoices<6, 0>(hz, ratio);
    case 4: return unisonVoices<3, 1>(hz, ratio);
    case 5: return unisonVoices<4, 1>(hz, ratio);
    case 6: return unisonVoices<5, 1>(hz, ratio);
    case 7: return unisonVoices<6, 1>(hz, ratio);
    case 8: return unisonVoices<3, 2>(hz, ratio);
    case 9: return unisonVoices<4, 2>(hz, ratio);
    case 10: return unisonVoices<5, 2>(hz, ratio);
    case 11: return unisonVoices<6, 2>(hz, ratio);
    case 12: return unisonVoices<3, 3>(hz, ratio);
    case 13: return unisonVoices<4, 3>(hz, ratio);
    case 14: return unisonVoices<5, 3>(hz, ratio);
    default: return unisonVoices<6, 3>(hz, ratio);
    }
}

template <int Voices, int Shape>
float Engine::unisonVoices(float hz, float firstRatio)
{
    float sum = basicShape(Shape, heldPhase(oscPhase[0]));
    advance(oscPhase[0], firstRatio, hz);
    for (size_t j = 1; j < Voices; ++j)
    {
        sum += basicShape(Shape, heldPhase(oscPhase[j]));
        advance(oscPhase[j], unisonRatios[j], hz);
    }
    return sum / (float) Voices;
}

float Engine::modelSync(float hz, int w, float e2, float amount)
{
    const double old = oscPhase[0];
    const double advanced = old + (double) (hz / sampleRateF);
    oscPhase[0] = wrappedPhase(advanced);

    const bool wrapped = advanced >= 1.0 || fractional(old) > (float) oscPhase[0];
    if (wrapped)
        oscPhase[1] = 0.0;

    const float value = shapedWave(w % 4, heldPhase(oscPhase[1]), amount);
    advance(oscPhase[1], octaveRatioOf(e2, octaveRatio), hz);
    return value;
}

float Engine::modelCrossMod(float hz, int w, float e2, float amount)
{
    const float modulator = (w % 5 == 4) ? nextNoise() : basicShape(w % 5, heldPhase(oscPhase[1]));
    const float factor = std::max(1.0f + 0.95f * amount * modulator, 0.02f);
    const float carrier = basicShape((w / 5) % 4, heldPhase(oscPhase[0]));
    advance(oscPhase[0], factor, hz);
    advance(oscPhase[1], intervalRatioOf(e2, intervalRatio), hz);
    return carrier;
}

float Engine::modelVpm(float hz, int w, float e2, float amount)
{
    const float p0 = heldPhase(oscPhase[0]);
    const float modulator = std::sin(twoPi * heldPhase(oscPhase[1]));
    const float q = fractional((double) p0 + 0.65 * (double) amount * (double) modulator);
    advance(oscPhase[0], 1.0f, hz);
    advance(oscPhase[1], vpmRatioOf(e2, harmonic), hz);
    return basicShape(w % 4, q);
}

float Engine::modelWaveShaping(float hz, int w, float e2, float amount)
{
    const float x = ((2.0f * heldPhase(oscPhase[0]) - 1.0f) + (2.0f * heldPhase(oscPhase[1]) - 1.0f)) * 0.5f;
    advance(oscPhase[0], 1.0f, hz);
    advance(oscPhase[1], intervalRatioOf(e2, intervalRatio), hz);

    const float drive = 12.0f * amount + 1.0f;
    if (w % 2 == 0)
        return std::tanh(x * drive) / shaperNormOf(drive, [](float d) { return std::tanh(d); });
    return std::sin(x * drive) * (1.0f - 0.25f * amount);
}

float Engine::modelAdditive(float hz, int w, float e1, float e2)
{
    const int shape = w % 4;
    const float ratios[3] = { 1.0f, additiveRatioOf[0](e1, harmonic), additiveRatioOf[1](e2, harmonic) };
    float sum = 0.0f;
    for (size_t j = 0; j < 3; ++j)
    {
        sum += basicShape(shape, heldPhase(oscPhase[j]));
        advance(oscPhase[j], ratios[j], hz);
    }
    return sum / 3.0f;
}
} // namespace zyr
