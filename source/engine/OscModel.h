#pragma once

#include <array>
#include <cstddef>

namespace zyr
{
/** The oscillator models, in the order of the "Oscillator Type" parameter's values. */
enum class OscModel : int
{
    waveForm,
    dualOsc,
    chordOsc,
    unisonOsc,
    ringMod,
    oscSync,
    crossMod,
    vpmOsc,
    waveShaping,
    additiveOsc,
    combOsc,
    formantOsc,
    noiseOsc,
    pcmOscComb,
    pcmOscWaveShaping,
    audioInComb,
};

inline constexpr int oscModelCount = 16;
static_assert(oscModelCount == static_cast<int>(OscModel::audioInComb) + 1);

/** The parameter value of a model, for the places that hold it as a number (templates, tables). */
constexpr int indexOf(OscModel model) noexcept
{
    return static_cast<int>(model);
}

/** How an oscillator edit's value reads on the panel. */
enum class OscEditText
{
    wholeNumber,
    bipolar,   // -63..+63 around 64
    chordName, // Chord OSC's row
    voicing,   // Chord OSC's voicing
    harmonic,  // Additive OSC's and VPM OSC's harmonic numbers
};

/** What the window and the hosts show of a model, and what its sound needs. */
struct OscModelInfo
{
    const char* name;
    const char* edit1Caption;
    OscEditText edit1Text;
    const char* edit2Caption;
    OscEditText edit2Text;
    /** How many entries its wave list has (0: the wave does not matter); the wave plays modulo it,
        except where waveEntryPlayed says otherwise. */
    int waveEntries;
    /** Whether it may draw from the shared noise generator, which the noise LFO draws from too. */
    bool mayDrawNoise;
    /** Whether it renders a chunk's control steps ahead of its audio (the shaping models). */
    bool rendersInTwoPasses;
};

/** The PCM models' slots: 76 built-in waves, which a user bank may replace. */
inline constexpr int pcmSlotCount = 76;

inline constexpr std::array<OscModelInfo, oscModelCount> oscModels{ {
    { "Wave Form", "WAVEFORM", OscEditText::wholeNumber, "OSC2 PITCH", OscEditText::bipolar, 4, false, false },
    // Its noise wave.
    { "Dual OSC", "OSC BALANCE", OscEditText::wholeNumber, "OSC2 PITCH", OscEditText::bipolar, 20, true, false },
    { "Chord OSC", "CHORD NAME", OscEditText::chordName, "VOICING", OscEditText::voicing, 4, false, false },
    // The voice count and the wave.
    { "Unison OSC", "DETUNE", OscEditText::wholeNumber, "OSC1 PITCH", OscEditText::bipolar, 16, false, false },
    { "Ring Mod", "MOD DEPTH", OscEditText::wholeNumber, "MOD PITCH", OscEditText::bipolar, 20, true, false },
    { "OSC Sync", "WAVEFORM", OscEditText::wholeNumber, "MOD PITCH", OscEditText::wholeNumber, 4, false, false },
    // A noise modulator.
    { "Cross Mod", "MOD DEPTH", OscEditText::wholeNumber, "MOD PITCH", OscEditText::bipolar, 20, true, false },
    { "VPM OSC", "MOD DEPTH", OscEditText::wholeNumber, "MOD HARM", OscEditText::harmonic, 4, false, false },
    { "Wave Shaping", "WAVESHAPE", OscEditText::wholeNumber, "OSC2 PITCH", OscEditText::bipolar, 2, false, true },
    { "Additive OSC", "OSC2 HARM", OscEditText::harmonic, "OSC3 HARM", OscEditText::harmonic, 4, false, false },
    // A noise source among its five.
    { "Comb OSC", "FEEDBACK", OscEditText::wholeNumber, "COMB PITCH", OscEditText::wholeNumber, 5, true, false },
    { "Formant OSC", "FORMANT", OscEditText::wholeNumber, "OFFSET", OscEditText::bipolar, 0, false, false },
    { "Noise OSC", "RATE", OscEditText::wholeNumber, "COLOR", OscEditText::bipolar, 0, true, false },
    // The PCM models' stand-in for a drum wave with no sample loaded is noise.
    { "PCM OSC + Comb", "FEEDBACK", OscEditText::wholeNumber, "COMB PITCH", OscEditText::wholeNumber, pcmSlotCount,
      true, false },
    { "PCM OSC + WS", "WAVESHAPE", OscEditText::wholeNumber, "CHARACTER", OscEditText::wholeNumber, pcmSlotCount, true,
      true },
    // There is no audio input to comb: it is silent.
    { "Audio In + Comb", "FEEDBACK", OscEditText::wholeNumber, "COMB PITCH", OscEditText::wholeNumber, 0, false,
      false },
} };

/** A model's description; a value outside the list is taken as the nearest model. */
constexpr const OscModelInfo& infoOf(int oscType) noexcept
{
    return oscModels[(size_t) (oscType < 0 ? 0 : oscType >= oscModelCount ? oscModelCount - 1 : oscType)];
}

constexpr const OscModelInfo& infoOf(OscModel model) noexcept
{
    return oscModels[(size_t) indexOf(model)];
}
} // namespace zyr
