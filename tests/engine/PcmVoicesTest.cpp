/*
 * Checks the engine's PCM oscillator, which plays a published bank's samples and computes a proxy
 * wave when a slot is empty or no note is current. The playback tests publish a bank, send a
 * note-on, then pull single samples with nextPcmProxy, which moves the playback on by one step per
 * call. A ramp zone is expected to hold the value i at sample i, so an output value reads directly
 * as a playback position. The model tests go through nextOscillatorSample or render, where the
 * shaper, the comb and the filter also act.
 */
#include "engine/OscillatorMaps.h"
#include "support/PcmFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quelo::test;

namespace
{
constexpr double rate = 48000.0;

struct Voice
{
    explicit Voice(double sampleRate = rate)
    {
        engine.prepare(sampleRate, 64);
        engine.setParams({});
    }

    // Several pairs may name the same slot: their zones are appended in list order, and that order
    // gives the index getPcmCachedZone reports.
    void publish(std::vector<std::pair<int, zyr::Engine::PcmZone>> zones)
    {
        auto bank = std::make_shared<zyr::Engine::PcmBank>();
        bank->name = "test";
        for (auto& [slot, zone] : zones)
            bank->slots[(size_t) slot].zones.push_back(std::move(zone));
        // Publishing only hands the bank over. The helper makes the engine take it, so the tests
        // see the new bank as soon as this returns.
        engine.publishPcmBank(bank);
        takePublishedBank(engine);
    }

    zyr::Engine engine;
};

// Equal temperament around note 69: note 60 gives 440 * 2^(-9/12), about 261.6 Hz.
float noteHz(int note)
{
    return 440.0f * std::exp2((float) (note - 69) / 12.0f);
}
} // namespace

// A name's index is its slot number, so moving a name would change which sound a stored wave
// number plays.
TEST(PcmNames, SeventySixFixedNames)
{
    const auto& names = zyr::Engine::pcmNames();
    ASSERT_EQ(names.size(), 76);
    EXPECT_EQ(names[0], "Piano");
    EXPECT_EQ(names[33], "SawSqMix");
    EXPECT_EQ(names[52], "Endless");
    EXPECT_EQ(names[66], "CH-Q1Pia");
    EXPECT_EQ(names[75], "DR-Percs");
}

TEST(PcmProxy, EachSlotPlaysTheRecipeItsNameChooses)
{
    // In A, B and C the weights add up to 1, so the proxy cannot exceed full scale. D is scaled
    // noise and E a plain sine.
    enum Recipe
    {
        A,
        B,
        C,
        D,
        E
    };
    struct Case
    {
        int slot;
        Recipe recipe;
    };
    for (const Case c : { Case{ 0, A },
                          { 2, A },
                          { 35, A },
                          { 4, B },
                          { 14, B },
                          { 18, B },
                          { 33, C },
                          { 58, C },
                          { 46, C },
                          { 72, D },
                          { 75, D },
                          { 52, E },
                          { 7, E },
                          { 66, E },
                          { 38, E } })
    {
        Voice voice;
        // A separate fresh engine supplies the expected noise. This matches only while the proxy
        // draws exactly one noise value per sample from the same starting state.
        zyr::Engine noise;
        double phase = 0.0;
        const float hz = 330.0f;
        for (int i = 0; i < 300; ++i)
        {
            const float p = (float) phase;
            const float t = zyr::oscmaps::twoPi * p;
            float expected = 0.0f;
            switch (c.recipe)
            {
            case A: expected = 0.62f * std::sin(t) + 0.26f * std::sin(2.0f * t) + 0.12f * std::sin(3.0f * t); break;
            case B: expected = 0.68f * std::sin(t) + 0.22f * std::sin(2.0f * t) + 0.1f * std::sin(4.0f * t); break;
            case C: expected = 0.65f * (2.0f * p - 1.0f) + 0.35f * std::sin(t); break;
            case D: expected = 0.35f * noise.nextNoise(); break;
            case E: expected = std::sin(t); break;
            }
            ASSERT_NEAR(voice.engine.nextPcmProxy(c.slot, hz), expected, 1e-6f) << "slot " << c.slot << " sample " << i;
            // The increment is rounded to float before it is added to the double phase, so that
            // rounding errors agree with the engine within the tolerance. At 330 Hz it is
            // 0.006875, so 300 samples wrap the phase twice.
            phase += (double) (hz / (float) rate);
            phase -= std::floor(phase);
        }
    }
}

TEST(PcmPlayback, ZoneChoiceByRangeThenRootThenNearestRange)
{
    struct Case
    {
        int note, zone;
    };
    // Notes 40, 47, 48 and 50 lie inside a range. Note 70 is 23 above zone 0's range but 11 above
    // zone 1's, so zone 1 plays; note 10 is 26 below zone 0's and 38 below zone 1's, so zone 0
    // plays.
    for (const Case c : { Case{ 40, 0 }, { 50, 1 }, { 70, 1 }, { 10, 0 }, { 47, 0 }, { 48, 1 } })
    {
        Voice voice;
        voice.publish({ { 3, rampZone(100, 40, 36, 47) }, { 3, rampZone(100, 55, 48, 59) } });
        voice.engine.noteOn(c.note, 1.0f);
        // The value is not needed: pulling one sample makes the engine choose and cache its zone.
        voice.engine.nextPcmProxy(3, noteHz(c.note));
        EXPECT_EQ(voice.engine.getPcmCachedZone(), c.zone) << "note " << c.note;
    }

    Voice tie; // both cover note 60, both ten semitones from their root: the first wins
    tie.publish({ { 0, rampZone(100, 50, 0, 127) }, { 0, rampZone(100, 70, 10, 127) } });
    tie.engine.noteOn(60, 1.0f);
    tie.engine.nextPcmProxy(0, noteHz(60));
    EXPECT_EQ(tie.engine.getPcmCachedZone(), 0);
}

// The step is 2^((note - root) / 12) * fileRate / engineRate. For note 48 on root 60 with a 24000
// Hz file at 48000 Hz, that is 0.5 * 0.5 = 0.25. On a ramp, interpolation between samples returns
// the fractional position itself.
TEST(PcmPlayback, RootKeyAndSampleRatesSetTheSpeed)
{
    struct Case
    {
        double engineRate, fileRate;
        int note, root;
        double step;
    };
    for (const Case c : { Case{ 48000, 48000, 60, 60, 1.0 },
                          { 44100, 48000, 60, 60, 48000.0 / 44100.0 },
                          { 48000, 48000, 72, 60, 2.0 },
                          { 48000, 24000, 48, 60, 0.25 } })
    {
        Voice voice(c.engineRate);
        voice.publish({ { 0, rampZone(5000, c.root, 0, 127, false, 0, 0, 0, c.fileRate) } });
        voice.engine.noteOn(c.note, 1.0f);
        const float hz = voice.engine.noteFrequency(c.note);
        for (int i = 0; i < 100; ++i)
            ASSERT_NEAR(voice.engine.nextPcmProxy(0, hz), (float) (i * c.step), 1e-3f) << "sample " << i;
        // The position already points at the next sample to read, hence 100 steps after 100
        // samples and not 99.
        EXPECT_NEAR(voice.engine.getPcmPosition(), 100.0 * c.step, 1e-4);
    }
}

TEST(PcmPlayback, AOneShotZonePlaysOnceThenFallsSilentUntilTheNextTrigger)
{
    Voice voice;
    voice.publish({ { 0, rampZone(1000) } });
    voice.engine.noteOn(60, 1.0f);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(voice.engine.nextPcmProxy(0, noteHz(60)), (float) i);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(voice.engine.nextPcmProxy(0, noteHz(60)), 0.0f);
    voice.engine.noteOn(60, 1.0f);
    // The first sample of the ramp is 0, the same as silence; only the 1 that follows proves that
    // the note-on restarted the zone.
    EXPECT_EQ(voice.engine.nextPcmProxy(0, noteHz(60)), 0.0f);
    EXPECT_EQ(voice.engine.nextPcmProxy(0, noteHz(60)), 1.0f);
}

TEST(PcmPlayback, LoopCrossfadesIntoTheMaterialAfterTheLoopStart)
{
    struct Case
    {
        int crossfade, effective;
    };
    // The loop runs from 100 to 1100. A crossfade of 300 is expected to act as 250, a quarter of
    // the loop's 1000 samples.
    for (const Case c : { Case{ 200, 200 }, { 300, 250 } })
    {
        Voice voice;
        voice.publish({ { 0, rampZone(2000, 60, 0, 127, true, 100, 1100, c.crossfade) } });
        voice.engine.noteOn(60, 1.0f);
        const int fadeStart = 1100 - c.effective;
        for (int i = 0; i < 1100; ++i)
        {
            const float value = voice.engine.nextPcmProxy(0, noteHz(60));
            float expected = (float) i;
            if (i >= fadeStart)
            {
                const float t = (float) (i - fadeStart);
                // A linear blend from the loop's tail to the material after its start. With a
                // crossfade of 200 the fade starts at 900; at sample 1000, t is 100 and the result
                // is halfway between 1000 and 200, which is 600.
                expected = (float) i + ((100.0f + t) - (float) i) * (t / (float) c.effective);
            }
            ASSERT_NEAR(value, expected, 1e-3f) << "crossfade " << c.crossfade << " sample " << i;
        }
        // At the loop end the body continues where the fade arrived.
        EXPECT_NEAR(voice.engine.nextPcmProxy(0, noteHz(60)), 100.0f + (float) c.effective, 1e-3f);
        EXPECT_NEAR(voice.engine.nextPcmProxy(0, noteHz(60)), 101.0f + (float) c.effective, 1e-3f);
    }
}

TEST(PcmPlayback, OnlyFilledSlotsPlaySamplesAndTheProxyOtherwise)
{
    Voice voice, proxy;
    voice.publish({ { 5, rampZone(1000) } });
    voice.engine.noteOn(60, 1.0f);
    proxy.engine.noteOn(60, 1.0f);
    EXPECT_EQ(voice.engine.nextPcmProxy(5, noteHz(60)), 0.0f);
    EXPECT_EQ(voice.engine.nextPcmProxy(5, noteHz(60)), 1.0f);
    // Slot 5 has already given two samples in one engine only, so exact equality also requires
    // that sample playback leaves the proxy's phase alone.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(voice.engine.nextPcmProxy(0, 200.0f), proxy.engine.nextPcmProxy(0, 200.0f));

    voice.engine.panic(); // no current note: the proxy sounds even for a filled slot
    EXPECT_EQ(voice.engine.nextPcmProxy(5, 200.0f), proxy.engine.nextPcmProxy(5, 200.0f));
}

TEST(PcmPlayback, ChangingWaveRestartsFilledSlotsAndLeavesTheCacheForProxies)
{
    Voice voice;
    voice.publish({ { 1, rampZone(1000) }, { 2, rampZone(1000) } });
    voice.engine.noteOn(60, 1.0f);
    for (int i = 0; i < 10; ++i)
        voice.engine.nextPcmProxy(1, noteHz(60));
    voice.engine.nextPcmProxy(40, noteHz(60)); // a proxy slot: the sample cache stays
    EXPECT_EQ(voice.engine.nextPcmProxy(1, noteHz(60)), 10.0f);
    EXPECT_EQ(voice.engine.nextPcmProxy(2, noteHz(60)), 0.0f) << "another filled slot starts from its beginning";
    // There is one playback position, not one per slot: coming back to slot 1 starts at 0 instead
    // of going on at 11.
    EXPECT_EQ(voice.engine.nextPcmProxy(1, noteHz(60)), 0.0f);
}

TEST(PcmPlayback, ANewBankRestartsThePlaybackAtTheNextBlock)
{
    Voice voice;
    voice.publish({ { 0, rampZone(1000) } });
    voice.engine.noteOn(60, 1.0f);
    for (int i = 0; i < 10; ++i)
        voice.engine.nextPcmProxy(0, noteHz(60));
    voice.publish({ { 0, rampZone(1000) } });
    // Taking a bank drops the position and the cached zone (-1 means none) even though the new
    // bank has the same content. The note stays current, so the next sample plays from the start
    // without another note-on.
    EXPECT_EQ(voice.engine.getPcmPosition(), 0.0);
    EXPECT_EQ(voice.engine.getPcmCachedZone(), -1);
    EXPECT_EQ(voice.engine.nextPcmProxy(0, noteHz(60)), 0.0f);

    voice.engine.clearPcmBank();
    takePublishedBank(voice.engine);
    EXPECT_EQ(voice.engine.getLoadedPcmBankName(), "");
    EXPECT_EQ(voice.engine.getPcmPosition(), 0.0);
}

TEST(PcmModels, WaveSelectsTheSlotModuloSeventySix)
{
    for (const auto& [wave, slot] : { std::pair{ 76, 0 }, std::pair{ 75, 75 } })
    {
        Voice model, direct;
        zyr::Params p;
        p.oscType = 14;
        p.wave = wave;
        model.engine.setParams(p);
        for (int i = 0; i < 100; ++i)
        {
            const float v = direct.engine.nextPcmProxy(slot, 300.0f);
            // With both edits at zero the shaper is a tanh scaled to keep 1 at 1: an input of 0.5
            // gives about 0.607. Two engines are needed because each call advances the oscillator
            // it is made on.
            ASSERT_NEAR(model.engine.nextOscillatorSample(300.0f, 0.0f, 0.0f), std::tanh(v) / std::tanh(1.0f), 1e-6f);
        }
    }
}

TEST(PcmModels, WaveShaperKeepsFullScaleAndFoldsTowardsASine)
{
    Voice voice;
    auto fullScale = rampZone(100);
    for (int i = 0; i < 100; ++i)
        fullScale.samples.setSample(0, i, i % 2 == 0 ? 1.0f : -1.0f);
    voice.publish({ { 0, std::move(fullScale) } });
    zyr::Params p;
    p.oscType = 14;
    voice.engine.setParams(p);
    voice.engine.noteOn(60, 1.0f);
    EXPECT_FLOAT_EQ(voice.engine.nextOscillatorSample(noteHz(60), 0.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(voice.engine.nextOscillatorSample(noteHz(60), 0.0f, 0.0f), -1.0f);
    // The third sample is +1 again. With both edits at 127 it comes out as sin(7.5 pi), which is
    // -1: the shaper has folded it over.
    EXPECT_NEAR(voice.engine.nextOscillatorSample(noteHz(60), 127.0f, 127.0f), std::sin(15.0f * 1.5707964f), 1e-6f);
}

TEST(PcmModels, AZeroEditKeepsItsSignFromOneSetOfParametersToTheNext)
{
    // The shaper's blend keeps the sign of a zero edit 2 on a zero sample, and a high-pass filter
    // fresh from a reset passes it on: the first output sample is -0 or +0.
    const auto firstOutput = [](std::vector<float> edit2Settings)
    {
        Voice voice;
        auto zone = rampZone(100);
        zone.samples.setSample(0, 0, -0.0f);
        // A negative neighbour protects the sign: (-0.5 - -0) * 0 is -0, while a positive
        // neighbour would give +0, and -0 + +0 is +0.
        zone.samples.setSample(0, 1, -0.5f);
        voice.publish({ { 0, std::move(zone) } });
        zyr::Params p;
        p.oscType = 14;
        p.filterType = 1;
        for (const float edit2 : edit2Settings)
        {
            p.edit2 = edit2;
            // Every setting goes to the same engine in turn, so the last one must win over
            // whatever the earlier ones left behind.
            voice.engine.setParams(p);
        }
        voice.engine.noteOn(60, 1.0f);
        juce::AudioBuffer<float> buffer(1, 1);
        juce::MidiBuffer midi;
        voice.engine.render(buffer, midi, nullptr);
        return buffer.getSample(0, 0);
    };
    const float direct = firstOutput({ -0.0f });
    ASSERT_EQ(direct, 0.0f);
    // Equality cannot tell the two zeros apart, so the sign bit is checked. Without this
    // precondition the comparisons below would prove nothing.
    ASSERT_TRUE(std::signbit(direct));
    // 0.0f == -0.0f is true, so an engine that detects changed parameters with == would miss this
    // change and keep the old sign.
    EXPECT_EQ(std::signbit(firstOutput({ 0.0f, -0.0f })), std::signbit(direct));
    EXPECT_FALSE(std::signbit(firstOutput({ -0.0f, 0.0f })));
}

TEST(PcmModels, CombModelRunsThePcmSourceThroughTheComb)
{
    Voice pcm, comb;
    zyr::Params p;
    p.oscType = 13;
    p.wave = 52; // "Endless": a plain sine proxy
    pcm.engine.setParams(p);
    zyr::Params q;
    q.oscType = 10;
    q.wave = 3; // the comb model's own sine
    comb.engine.setParams(q);
    // Both models feed the comb the same sine, so any difference beyond rounding comes from the
    // routing. 2000 samples cover about nine periods of 220 Hz.
    for (int i = 0; i < 2000; ++i)
        ASSERT_NEAR(pcm.engine.nextOscillatorSample(220.0f, 90.0f, 20.0f),
                    comb.engine.nextOscillatorSample(220.0f, 90.0f, 20.0f), 1e-5f);
}
