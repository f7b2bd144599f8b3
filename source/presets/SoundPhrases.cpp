#include "presets/SoundPhrases.h"

#include <algorithm>
#include <array>

namespace quelo::phrases
{
namespace
{
constexpr int velocity = 100; // one velocity everywhere, so loudness compares sound with sound

/** Notes played one per step: step beats apart, each held for gate × step. */
void addSteps(Phrase& phrase, double startBeats, double stepBeats, double gate, std::initializer_list<int> notes)
{
    double beat = startBeats;
    for (const int note : notes)
    {
        if (note >= 0) // -1 is a rest
            phrase.notes.push_back({ note, beat, stepBeats * gate, velocity });
        beat += stepBeats;
    }
}

Phrase bass()
{
    // Eighths over C, C, Ab, Bb, two octaves down; the last eighth of each bar overlaps the next
    // bar's first, so glide and legato are heard.
    Phrase p{ "Bass", {}, 2.0 };
    const std::array<int, 4> roots{ 36, 36, 32, 34 };
    for (int bar = 0; bar < 4; ++bar)
    {
        const int r = roots[(size_t) bar];
        addSteps(p, bar * 4.0, 0.5, 0.6, { r, r, r + 12, r, r + 7, r, r + 10 });
        p.notes.push_back({ r + 12, bar * 4.0 + 3.5, 0.6, velocity });
    }
    return p;
}

Phrase lead()
{
    // A tune around C5: quick steps and a long last note, for glide, vibrato and echoes.
    Phrase p{ "Lead", {}, 4.0 };
    const std::array<std::pair<int, double>, 16> tune{ { { 72, 1.0 },
                                                         { 74, 0.5 },
                                                         { 75, 0.5 },
                                                         { 77, 1.0 },
                                                         { 79, 1.0 },
                                                         { 77, 0.5 },
                                                         { 75, 0.5 },
                                                         { 74, 1.0 },
                                                         { 72, 2.0 },
                                                         { 67, 1.0 },
                                                         { 70, 1.0 },
                                                         { 72, 0.5 },
                                                         { 74, 0.5 },
                                                         { 75, 1.0 },
                                                         { 74, 3.5 },
                                                         { -1, 0.5 } } };
    double beat = 0.0;
    for (const auto& [note, beats] : tune)
    {
        if (note >= 0)
            p.notes.push_back({ note, beat, beats + 0.05, velocity }); // a slight overlap: legato
        beat += beats;
    }
    return p;
}

Phrase pad()
{
    Phrase p{ "Pad", {}, 6.0 };
    addSteps(p, 0.0, 4.0, 0.95, { 55, 53, 51, 50 });
    return p;
}

Phrase keys()
{
    // A broken chord in eighths around C4: C minor, A flat, E flat, B flat.
    Phrase p{ "Keys", {}, 3.0 };
    addSteps(p, 0.0, 0.5, 0.8, { 60, 63, 67, 72, 67, 63, 60, 63 });
    addSteps(p, 4.0, 0.5, 0.8, { 56, 60, 63, 68, 63, 60, 56, 60 });
    addSteps(p, 8.0, 0.5, 0.8, { 63, 67, 70, 75, 70, 67, 63, 67 });
    addSteps(p, 12.0, 0.5, 0.8, { 58, 62, 65, 70, 65, 62, 58, 62 });
    return p;
}

Phrase chord()
{
    // The chord oscillator builds the chord; the phrase gives its roots in half notes.
    Phrase p{ "Chord", {}, 4.0 };
    addSteps(p, 0.0, 2.0, 0.9, { 48, 48, 48, 51, 44, 44, 46, 46 });
    return p;
}

Phrase drum()
{
    // One drum sound on a sixteenth grid at middle C, where a drum wave plays as sampled.
    Phrase p{ "Drum", {}, 2.0 };
    for (int bar = 0; bar < 4; ++bar)
        addSteps(p, bar * 4.0, 0.25, 0.5, { 60, -1, 60, 60, 60, -1, 60, -1, 60, -1, 60, 60, 60, -1, 60, 60 });
    return p;
}

Phrase sequence()
{
    // Held notes, one per bar: the roll and a tempo-synced LFO make the rhythm.
    Phrase p{ "Seq", {}, 2.0 };
    addSteps(p, 0.0, 4.0, 0.95, { 48, 48, 51, 46 });
    return p;
}

Phrase effect()
{
    Phrase p{ "FX", {}, 8.0 };
    addSteps(p, 0.0, 8.0, 0.95, { 60, 67 });
    return p;
}

Phrase general()
{
    // For a sound of no known category, such as a part of a pattern dump: short and long notes
    // between C3 and C4.
    Phrase p{ "", {}, 3.0 };
    addSteps(p, 0.0, 0.5, 0.8, { 48, 55, 60, 55, 48, 55, 60, 63 });
    addSteps(p, 4.0, 1.0, 0.9, { 60, 58, 55, 51 });
    addSteps(p, 8.0, 0.5, 0.8, { 48, 55, 60, 55, 48, 55, 60, 63 });
    addSteps(p, 12.0, 4.0, 0.95, { 60 });
    return p;
}

const std::vector<Phrase>& allPhrases()
{
    static const std::vector<Phrase> phrases{ bass(), lead(), pad(), keys(), chord(), drum(), sequence(), effect() };
    return phrases;
}
} // namespace

double Phrase::endBeats() const
{
    double end = 0.0;
    for (const auto& n : notes)
        end = std::max(end, n.startBeats + n.lengthBeats);
    return end;
}

const juce::StringArray& categories()
{
    static const juce::StringArray names = []
    {
        juce::StringArray result;
        for (const auto& phrase : allPhrases())
            result.add(phrase.category);
        return result;
    }();
    return names;
}

juce::String categoryOf(const juce::String& soundName)
{
    const auto prefix = soundName.upToFirstOccurrenceOf(":", false, false);
    if (prefix.length() == soundName.length())
        return {};
    return categories().contains(prefix.trim()) ? prefix.trim() : juce::String();
}

const Phrase& phraseFor(const juce::String& soundName)
{
    static const Phrase fallback = general();
    const auto category = categoryOf(soundName);
    for (const auto& phrase : allPhrases())
        if (category.isNotEmpty() && phrase.category == category)
            return phrase;
    return fallback;
}
} // namespace quelo::phrases
