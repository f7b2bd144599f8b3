/*
 * Renders whole blocks with MIDI through the engine and checks pitch, event timing, level,
 * modulation and the handling of odd blocks and messages. Tests that only need one channel of
 * output use EngineRig's render; those that need a particular buffer, both channels or raw MIDI
 * call the engine's render themselves. Gate, note and phase carry over from one render call to the
 * next, so each comparison starts from newly built engines.
 */
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>

using quelo::test::EngineRig;

namespace
{
zyr::Params sineVoice()
{
    zyr::Params p;
    p.wave = 3; // sine
    return p;
}

// The note is never released, so it sounds to the end of the rendered block.
std::vector<std::pair<int, juce::MidiMessage>> noteAt(int sample, int note = 69)
{
    return { { sample, juce::MidiMessage::noteOn(1, note, 1.0f) } };
}
} // namespace

TEST(Render, Note69PlaysA440AndTune75AnOctaveHigher)
{
    // Tune 50 is the neutral setting, and 25 above it doubles the frequency.
    for (const auto& [tune, hz] : { std::pair{ 50.0f, 440.0 }, std::pair{ 75.0f, 880.0 } })
    {
        auto p = sineVoice();
        p.tune = tune;
        EngineRig rig(48000.0, p);
        const auto out = rig.render(48000, noteAt(0));
        EXPECT_NEAR(quelo::test::measureFrequency(out, 48000.0, 100), hz, 0.05);
    }
}

TEST(Render, MidiEventsTakeEffectOnTheirExactSample)
{
    EngineRig rig; // saw: -1 at phase 0, so the first sample of the note is audible
    const auto out =
        rig.render(64, { { 37, juce::MidiMessage::noteOn(1, 69, 1.0f) }, { 50, juce::MidiMessage::noteOff(1, 69) } });
    for (int i = 0; i < 37; ++i)
        EXPECT_EQ(out[(size_t) i], 0.0f) << i;
    EXPECT_NE(out[37], 0.0f);
    EXPECT_NE(out[49], 0.0f);
    // The note-off at 50 silences that very sample, with no release tail, so 49 is the last one
    // heard.
    EXPECT_EQ(quelo::test::lastNonZero(out), 49);
}

TEST(Render, EventsAtOrAfterTheBlockEndAreDroppedAndTheBufferIsOverwritten)
{
    EngineRig rig;
    juce::AudioBuffer<float> buffer(2, 32);
    buffer.clear();
    buffer.setSample(0, 3, 0.7f); // whatever arrives must not reach the output
    juce::MidiBuffer midi;
    // A block of 32 samples has positions 0 to 31, so 32 is the first one outside it.
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 32);
    rig.engine.render(buffer, midi, nullptr);
    EXPECT_EQ(buffer.getMagnitude(0, 32), 0.0f);
    EXPECT_FALSE(rig.engine.isGateOpen());
}

TEST(Render, VelocityScalesTheOutputLinearly)
{
    EngineRig loud, soft;
    const auto a = loud.render(500, { { 0, juce::MidiMessage::noteOn(1, 60, (juce::uint8) 127) } });
    const auto b = soft.render(500, { { 0, juce::MidiMessage::noteOn(1, 60, (juce::uint8) 32) } });
    // Both engines start at the same phase, so samples can be compared one to one. Velocity 32
    // gives 32/127, about 0.252 of the full level.
    for (size_t i = 0; i < a.size(); i += 37)
        EXPECT_NEAR(b[i], a[i] * 32.0f / 127.0f, 1e-6f);
}

TEST(Render, ModulationReachesOnlyItsDestination)
{
    // A square LFO frozen at speed 64 holds +1; depth 127 gives m = +1, depth 0 gives m = -1.
    struct Case
    {
        int dest;
        float depth;
        float leftGain, rightGain;
    };
    // Destination 4 changes the level of both channels, unevenly: m = +1 adds 0.2 but m = -1 takes
    // away 0.8. Destination 5 moves the sound to one side: right for +1, left for -1. Depth 64 is
    // the middle, where the level stays as it was.
    for (const Case c : { Case{ 4, 127, 1.2f, 1.2f },
                          { 4, 0, 0.2f, 0.2f },
                          { 5, 127, 0.0f, 1.0f },
                          { 5, 0, 1.0f, 0.0f },
                          { 4, 64, 1.0f, 1.0f } })
    {
        auto p = sineVoice();
        p.modType = 1;
        p.modSpeed = 64;
        p.modDest = c.dest;
        p.modDepth = c.depth;
        zyr::Engine modulated, plain;
        modulated.prepare(48000.0, 256);
        modulated.setParams(p);
        plain.prepare(48000.0, 256);
        plain.setParams(sineVoice());

        // The buffers need no clearing, as render overwrites what they hold.
        juce::AudioBuffer<float> a(2, 256), b(2, 256);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 69, 1.0f), 0);
        modulated.render(a, midi, nullptr);
        plain.render(b, midi, nullptr);
        for (int i = 0; i < 256; i += 11)
        {
            EXPECT_NEAR(a.getSample(0, i), b.getSample(0, i) * c.leftGain, 1e-6f)
                << "dest " << c.dest << " depth " << c.depth;
            EXPECT_NEAR(a.getSample(1, i), b.getSample(1, i) * c.rightGain, 1e-6f)
                << "dest " << c.dest << " depth " << c.depth;
        }
    }
}

// The destination is left at its default, which is pitch. With m = +1 the note rises twelve
// semitones, from 440 to 880 Hz.
TEST(Render, PitchModulationTransposesByTwelveSemitonesAtFullDepth)
{
    auto p = sineVoice();
    p.modType = 1;
    p.modSpeed = 64;
    p.modDepth = 127;
    EngineRig rig(48000.0, p);
    EXPECT_NEAR(quelo::test::measureFrequency(rig.render(48000, noteAt(0)), 48000.0, 100), 880.0, 0.1);
}

TEST(Render, MonoBuffersCarryTheUnpannedSignal)
{
    auto p = sineVoice();
    p.modType = 1;
    p.modSpeed = 64;
    p.modDest = 5;
    p.modDepth = 127; // hard right: would silence channel 0 of a stereo buffer
    EngineRig rig(48000.0, p);
    const auto out = rig.render(200, noteAt(0));
    // A 440 Hz period is about 109 samples, so 200 samples are sure to contain a positive peak.
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.5f);
}

TEST(Render, ABlockOfNoSamplesStillAppliesItsMidi)
{
    EngineRig rig;
    juce::AudioBuffer<float> buffer(2, 0);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
    rig.engine.render(buffer, midi, nullptr);
    EXPECT_TRUE(rig.engine.isGateOpen());
    EXPECT_EQ(rig.engine.getCurrentNote(), 60);

    // Without clearing, the note-on would be sent again along with the note-off.
    midi.clear();
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 3); // positions mean nothing in an empty block
    rig.engine.render(buffer, midi, nullptr);
    EXPECT_FALSE(rig.engine.isGateOpen()) << "the note-off is not lost";
}

TEST(Render, ReleaseResourcesResetsTheVoiceButKeepsThePitch)
{
    EngineRig rig;
    // A note must have run first, so that gate, note and phase all differ from their reset values:
    // after 100 samples the phase is near 0.917.
    rig.render(100, noteAt(0));
    rig.engine.reset();
    EXPECT_FALSE(rig.engine.isGateOpen());
    EXPECT_EQ(rig.engine.getCurrentNote(), -1);
    EXPECT_EQ(rig.engine.getOscPhase(0), 0.0);
    EXPECT_FLOAT_EQ(rig.engine.getCurrentHz(), 440.0f);
}

TEST(Render, OnlyCompleteChannelMessagesReachTheVoice)
{
    const struct
    {
        std::vector<juce::uint8> bytes;
        bool plays;
    } cases[] = {
        { { 0x90, 60, 100 }, true },    { { 0x9f, 60, 1 }, true },
        { { 0x90, 60 }, false },        // cut short: would read as velocity from whatever follows
        { { 0x90, 0xc8, 100 }, false }, // a note number above 127
        { { 0x90, 60, 0xff }, false },  // a velocity above 127
        { { 0xc0, 5, 60 }, false },     // a program change is two bytes
        { { 0x45, 60, 100 }, false },   // no status byte
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        juce::AudioBuffer<float> buffer(2, 16);
        juce::MidiBuffer midi;
        // Raw bytes are added because MidiMessage's note factories do not build malformed
        // messages.
        midi.addEvent(c.bytes.data(), (int) c.bytes.size(), 0);
        rig.engine.render(buffer, midi, nullptr);
        EXPECT_EQ(rig.engine.isGateOpen(), c.plays) << juce::String::toHexString(c.bytes.data(), (int) c.bytes.size());
        // A rejected message must not leave a held note behind either, which a closed gate alone
        // would not show.
        EXPECT_EQ(rig.engine.getHeldNotes().size(), c.plays ? 1u : 0u);
    }
}
