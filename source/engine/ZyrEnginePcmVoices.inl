#include "engine/OscillatorMaps.h"
#include "engine/ZyrEngine.h"

#include <cmath>
#include <limits>

namespace zyr
{
using namespace oscmaps;

namespace
{
enum class ProxyRecipe
{
    harmonicPluck,   // A
    harmonicSustain, // B
    sawAndSine,      // C
    drumNoise,       // D
    sine             // E
};

ProxyRecipe recipeForName(const juce::String& name)
{
    const auto lower = name.toLowerCase();
    auto containsAny = [&lower](std::initializer_list<const char*> words)
    {
        for (const char* word : words)
            if (lower.contains(word))
                return true;
        return false;
    };

    if (containsAny({ "piano", "clav", "marimba", "vibe", "guitar", "sitar", "pizz", "bass" }))
        return ProxyRecipe::harmonicPluck;
    if (containsAny({ "organ", "choir", "voice", "string", "violin", "flute", "sax", "trumpet", "brass" }))
        return ProxyRecipe::harmonicSustain;
    if (containsAny({ "saw", "syn", "wire", "digi", "vox", "fx", "hit" }))
        return ProxyRecipe::sawAndSine;
    if (lower.startsWith("dr-"))
        return ProxyRecipe::drumNoise;
    return ProxyRecipe::sine;
}

/** The recipes depend only on the fixed names, so they are worked out once. */
const std::array<ProxyRecipe, Engine::numPcmSlots>& proxyRecipes()
{
    static const auto recipes = []
    {
        std::array<ProxyRecipe, Engine::numPcmSlots> table{};
        for (int slot = 0; slot < Engine::numPcmSlots; ++slot)
            table[(size_t) slot] = recipeForName(Engine::pcmNames()[slot]);
        return table;
    }();
    return recipes;
}

float interpolate(const float* data, int length, double position)
{
    const int i0 = juce::jlimit(0, length - 1, (int) position);
    const int i1 = std::min(i0 + 1, length - 1);
    return data[i0] + (data[i1] - data[i0]) * (float) (position - i0);
}
} // namespace

void Engine::initialiseStaticTables()
{
    // Built here, on the constructing thread, so the audio thread never builds them.
    oscillatorNames();
    pcmNames();
    proxyRecipes();
}

const juce::StringArray& Engine::pcmNames()
{
    static const juce::StringArray names{
        "Piano",    "E.Piano",  "Clav",     "Q1-Organ", "Organ",    "Marimba",  "Vibe",     "Cymbell",  "Flute",
        "AltoSax",  "Q1-T.Sax", "Trumpet",  "MuteTp",   "BrassEns", "VoiceAh",  "Q1-Choir", "VoiceWav", "Violin",
        "Strings",  "Pizzicat", "F.Guitar", "A.Guitar", "MuteGtr",  "FunkGtr",  "Sitar",    "A.Bass",   "E.Bass",
        "Q1-Bass",  "PickBass", "SlapBass", "FMBass",   "88Bass",   "BoostSaw", "SawSqMix", "HPFSaw",   "OctBass1",
        "OctBass2", "Saw5th",   "Squ5th",   "SynSin1",  "SynSin2",  "SynSin3",  "SynSin4",  "SynSin5",  "SynWire1",
        "SynWire2", "Digi1",    "Digi2",    "Digi3",    "Digi4",    "SynVox1",  "SynVox2",  "Endless",  "Syn-FX1",
        "Syn-FX2",  "OrchHit",  "BandHit1", "BandHit2", "DiscoHit", "RaveHit1", "RaveHit2", "RaveHit3", "RaveHit4",
        "RaveHit5", "RaveHit6", "CH-Piano", "CH-Q1Pia", "CH-EPian", "CH-Organ", "CH-Strgs", "CH-Gtr1",  "CH-Gtr2",
        "DR-BDs",   "DR-SDs",   "DR-CymTm", "DR-Percs"
    };
    return names;
}

float Engine::nextPcmProxy(int slot, float hz)
{
    const float loaded = nextLoadedPcmSample(slot, hz);
    if (std::isfinite(loaded))
        return loaded; // the proxy's phase stands still while a sample plays

    const auto recipe = proxyRecipes()[(size_t) juce::jlimit(0, numPcmSlots - 1, slot)];
    const float p = heldPhase(oscPhase[0]);
    const float theta = twoPi * p;
    advance(oscPhase[0], 1.0f, hz);

    switch (recipe)
    {
    case ProxyRecipe::harmonicPluck:
        return 0.62f * std::sin(theta) + 0.26f * std::sin(2.0f * theta) + 0.12f * std::sin(3.0f * theta);
    case ProxyRecipe::harmonicSustain:
        return 0.68f * std::sin(theta) + 0.22f * std::sin(2.0f * theta) + 0.1f * std::sin(4.0f * theta);
    case ProxyRecipe::sawAndSine: return 0.65f * (2.0f * p - 1.0f) + 0.35f * std::sin(theta);
    case ProxyRecipe::drumNoise: return 0.35f * nextNoise();
    default: return std::sin(theta);
    }
}

int Engine::choosePcmZone(const PcmSlot& slot, int note) const
{
    int best = -1;
    int bestDistance = 999;
    for (int i = 0; i < (int) slot.zones.size(); ++i)
    {
        const auto& zone = slot.zones[(size_t) i];
        const int distance = std::abs(note - zone.rootNote);
        if (zone.lowNote <= note && note <= zone.highNote && distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    if (best >= 0)
        return best;

    for (int i = 0; i < (int) slot.zones.size(); ++i)
    {
        const auto& zone = slot.zones[(size_t) i];
        const int distance = note < zone.lowNote ? zone.lowNote - note : note - zone.highNote;
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return std::max(best, 0);
}

Engine::PcmPlayback Engine::playbackOf(const PcmZone& zone) const
{
    PcmPlayback playback;
    const int n = zone.samples.getNumSamples();
    playback.data = zone.samples.getReadPointer(0);
    playback.length = n;
    playback.loop = zone.loop;
    playback.loopEnd = n;
    if (zone.loop && n >= 2)
    {
        playback.loopStart = juce::jlimit(0, n - 1, zone.loopStart);
        playback.loopEnd = zone.loopEnd <= playback.loopStart ? playback.loopStart + 1 : std::min(zone.loopEnd, n);
        playback.crossfade = juce::jlimit(0, (playback.loopEnd - playback.loopStart) / 4, zone.loopCrossfade);
    }
    playback.rootHz = 440.0f * std::exp2((float) (zone.rootNote - 69) / 12.0f);
    playback.rateRatio = zone.sampleRate / sampleRate;
    return playback;
}

float Engine::nextLoadedPcmSample(int slot, float hz)
{
    constexpr float noSample = std::numeric_limits<float>::quiet_NaN();
    if (renderBank == nullptr || currentNote < 0)
        return noSample;
    const int s = juce::jlimit(0, numPcmSlots - 1, slot);

    // A zone's bounds and rates are worked out once, when a note chooses it; a new bank or sample
    // rate restarts the playback, and so chooses again.
    if (s != pcmCachedSlot || currentNote != pcmCachedNote || pcmCachedZone < 0)
    {
        const auto& zones = renderBank->slots[(size_t) s].zones;
        if (zones.empty())
            return noSample;
        pcmCachedZone = choosePcmZone(renderBank->slots[(size_t) s], currentNote);
        pcmCachedSlot = s;
        pcmCachedNote = currentNote;
        pcmPosition = 0.0;
        pcmPlayback = playbackOf(zones[(size_t) pcmCachedZone]);
    }

    const auto& zone = pcmPlayback;
    const int n = zone.length;
    if (n < 2)
        return 0.0f;
    const int loopStart = zone.loopStart, loopEnd = zone.loopEnd, crossfade = zone.crossfade;

    double position = pcmPosition;
    if (!zone.loop)
    {
        if (position >= n)
            return 0.0f; // silence after the end until the next trigger
    }
    else if (position >= loopEnd)
    {
        position = loopStart + crossfade +
                   std::fmod(position - loopEnd, (double) std::max(loopEnd - loopStart - crossfade, 1));
    }

    const float* data = zone.data;
    float value = interpolate(data, n, position);
    if (zone.loop && crossfade > 0 && position >= loopEnd - crossfade)
    {
        const double intoFade = position - (loopEnd - crossfade);
        const float incoming = interpolate(data, n, loopStart + intoFade);
        const float weight = juce::jlimit(0.0f, 1.0f, (float) (intoFade / crossfade));
        value = value + (incoming - value) * weight;
    }

    // The ratio to the root changes only with the pitch. The position moves in one expression, as
    // a compiler that fuses a multiply and an add would fuse it.
    if (std::bit_cast<uint32_t>(hz) != pcmPlayback.ratioHzBits || !pcmPlayback.ratioValid)
    {
        pcmPlayback.ratio = zone.rootHz > 0.0f ? hz / zone.rootHz : 1.0f;
        pcmPlayback.ratioHzBits = std::bit_cast<uint32_t>(hz);
        pcmPlayback.ratioValid = true;
    }
    pcmPosition = position + zone.rateRatio * pcmPlayback.ratio;
    return value;
}

void Engine::resetPcmPlayback()
{
    pcmPosition = 0.0;
    pcmCachedSlot = pcmCachedNote = pcmCachedZone = -1;
}

void Engine::takeRenderBank()
{
    const auto [bank, changed] = bankStore.announce(renderBank);
    // A new bank (or none) restarts the sample playback before its first sample.
    if (changed)
        resetPcmPlayback();
    renderBank = bank;
}
} // namespace zyr
