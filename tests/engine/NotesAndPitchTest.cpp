/*
 * Checks how keys become pitch: the tuning, the stack of held keys and the glide between them. A
 * note-on puts its key on top of the stack and that key sounds. A note-off takes its key out, and
 * if it was the sounding one the engine goes back to the key below, with that key's own velocity.
 * A note change glides only if a key was already held and the glide length is not zero. Calls to
 * noteOn and noteOff take no time; samples pass only through render.
 */
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>

using quelo::test::EngineRig;

namespace
{
zyr::Params withGlide(float glide, bool roll = false)
{
    zyr::Params p;
    p.glide = glide;
    p.roll = roll;
    return p;
}
} // namespace

TEST(NoteFrequency, TuneMovesInStepsOf0_48Semitone)
{
    struct Case
    {
        float tune;
        int note;
        float hz;
    };
    // Each unit away from 50 is 0.48 semitone: 25 units make 12 semitones, so 75 doubles 440 Hz,
    // and 0 is 24 semitones down at 110 Hz.
    for (const Case c : { Case{ 50, 69, 440.0f },
                          { 75, 69, 880.0f },
                          { 25, 69, 220.0f },
                          { 0, 69, 110.0f },
                          { 50, 57, 220.0f },
                          { 50, 81, 880.0f } })
    {
        EngineRig rig(48000.0);
        zyr::Params p;
        p.tune = c.tune;
        rig.setParams(p);
        rig.engine.noteOn(c.note, 1.0f);
        EXPECT_NEAR(rig.engine.getCurrentHz(), c.hz, c.hz * 1e-5f) << "tune " << c.tune << " note " << c.note;
    }
    EXPECT_FLOAT_EQ(zyr::Engine::midiToHz(69.0f), 440.0f);
}

TEST(NoteFrequency, ATuneChangeAloneDoesNotMoveTheSoundingNote)
{
    EngineRig rig;
    rig.engine.noteOn(69, 1.0f);
    zyr::Params p;
    p.tune = 75;
    rig.setParams(p);
    EXPECT_FLOAT_EQ(rig.engine.getCurrentHz(), 440.0f);

    rig.engine.noteOn(69, 1.0f); // the next note-on hears the new tuning
    EXPECT_NEAR(rig.engine.getCurrentHz(), 880.0f, 1e-3f);
}

TEST(NoteStack, OverlappingKeysWithoutGlideJumpAndReturnToTheOlderKey)
{
    EngineRig rig;
    rig.engine.noteOn(60, 0.5f);
    rig.render(100);
    rig.engine.noteOn(72, 1.0f);
    EXPECT_EQ(rig.engine.getCurrentNote(), 72);
    EXPECT_FLOAT_EQ(rig.engine.getCurrentHz(), zyr::Engine::midiToHz(72));

    rig.render(100);
    // Taken after more samples have been rendered, so the level is below 1 and a restart would
    // show as a jump back up.
    const float levelBeforeRelease = rig.engine.getEgLevel();
    rig.engine.noteOff(72);
    EXPECT_EQ(rig.engine.getCurrentNote(), 60);
    EXPECT_FLOAT_EQ(rig.engine.getCurrentVelocity(), 0.5f);
    EXPECT_FLOAT_EQ(rig.engine.getCurrentHz(), zyr::Engine::midiToHz(60));
    EXPECT_EQ(rig.engine.getEgLevel(), levelBeforeRelease) << "returning to a held key must not restart the envelope";
    EXPECT_TRUE(rig.engine.isGateOpen());
}

TEST(NoteStack, ReleasingAHeldKeyThatIsNotSoundingOnlyRemovesIt)
{
    EngineRig rig;
    rig.engine.noteOn(60, 1.0f);
    rig.engine.noteOn(64, 1.0f);
    rig.engine.noteOn(67, 1.0f);
    rig.engine.noteOff(64);
    EXPECT_EQ(rig.engine.getCurrentNote(), 67);
    // The key comes out of the middle and the others keep their order, so releasing 67 goes back
    // to 60, past the removed 64.
    ASSERT_EQ(rig.engine.getHeldNotes().size(), 2u);
    EXPECT_EQ(rig.engine.getHeldNotes()[0].note, 60);
    EXPECT_EQ(rig.engine.getHeldNotes()[1].note, 67);

    rig.engine.noteOff(67);
    EXPECT_EQ(rig.engine.getCurrentNote(), 60);
}

TEST(NoteStack, RepressingTheSoundingKeyMovesItToTheTopAndRestartsTheEnvelope)
{
    EngineRig rig;
    rig.engine.noteOn(60, 1.0f);
    rig.engine.noteOn(64, 1.0f);
    rig.engine.noteOn(60, 0.25f);
    // A key is on the stack at most once: pressing 60 again moves its entry to the top rather than
    // adding a third.
    ASSERT_EQ(rig.engine.getHeldNotes().size(), 2u);
    EXPECT_EQ(rig.engine.getHeldNotes().back().note, 60);

    rig.render(1000);
    const float hz = rig.engine.getCurrentHz();
    rig.engine.noteOn(60, 1.0f);
    EXPECT_EQ(rig.engine.getEgLevel(), 1.0f);
    EXPECT_EQ(rig.engine.getCurrentHz(), hz);
}

TEST(NoteStack, LastReleaseClosesTheGateButKeepsTheNoteAndEnvelope)
{
    EngineRig rig;
    rig.engine.noteOn(60, 1.0f);
    rig.render(10);
    rig.engine.noteOff(60);
    EXPECT_FALSE(rig.engine.isGateOpen());
    EXPECT_EQ(rig.engine.getCurrentNote(), 60);
    // A release leaves the envelope level alone, which is what lets a note ring on when Amp EG is
    // on.
    EXPECT_GT(rig.engine.getEgLevel(), 0.0f);
}

TEST(NoteStack, AllNotesOffAndAllSoundOffSilenceAtOnce)
{
    for (const auto& panic : { juce::MidiMessage::allNotesOff(1), juce::MidiMessage::allSoundOff(16) })
    {
        EngineRig rig;
        rig.engine.noteOn(60, 1.0f);
        rig.engine.noteOn(62, 1.0f);
        // Unlike an ordinary release, these messages also forget the note, with -1 standing for
        // none, and cut the envelope to zero. They are sent on channels 1 and 16, and both take
        // effect.
        rig.engine.handleMidiMessage(panic);
        EXPECT_TRUE(rig.engine.getHeldNotes().empty());
        EXPECT_EQ(rig.engine.getCurrentNote(), -1);
        EXPECT_FALSE(rig.engine.isGateOpen());
        EXPECT_EQ(rig.engine.getEgLevel(), 0.0f);
        EXPECT_EQ(rig.engine.getEgSamplesLeft(), 0);
    }
}

TEST(NoteStack, NoteOnWithVelocityZeroIsANoteOffAndOtherMessagesAreIgnored)
{
    EngineRig rig;
    rig.engine.handleMidiMessage(juce::MidiMessage::noteOn(3, 60, (juce::uint8) 127));
    EXPECT_FLOAT_EQ(rig.engine.getCurrentVelocity(), 1.0f);
    rig.engine.handleMidiMessage(juce::MidiMessage::pitchWheel(1, 0));
    rig.engine.handleMidiMessage(juce::MidiMessage::controllerEvent(1, 1, 100));
    rig.engine.handleMidiMessage(juce::MidiMessage::programChange(1, 5));
    EXPECT_TRUE(rig.engine.isGateOpen());
    // The key was pressed on channel 3 and this message comes on channel 9, yet it releases the
    // key, so the channel plays no part.
    rig.engine.handleMidiMessage(juce::MidiMessage::noteOn(9, 60, (juce::uint8) 0));
    EXPECT_FALSE(rig.engine.isGateOpen());
}

TEST(Glide, LegatoGlideMovesLinearlyInHertzOverTheGlideLength)
{
    EngineRig rig(48000.0, withGlide(127));
    EXPECT_EQ(rig.engine.getGlideSamples(), 72096);

    rig.engine.noteOn(57, 1.0f); // 220 Hz
    rig.engine.noteOn(69, 1.0f); // 440 Hz, legato
    EXPECT_FLOAT_EQ(rig.engine.getCurrentHz(), 220.0f);
    EXPECT_FLOAT_EQ(rig.engine.getTargetHz(), 440.0f);

    const float step = 220.0f / 72096.0f;
    // Half of the samples cover half of the 220 Hz distance: 36048 x 220 / 72096 = 110, which
    // gives 330 Hz.
    rig.render(36048);
    EXPECT_NEAR(rig.engine.getCurrentHz(), 330.0f, 0.05f);
    EXPECT_NEAR(rig.engine.getCurrentHz() - 220.0f, step * 36048.0f, 0.05f);

    rig.render(36047);
    EXPECT_EQ(rig.engine.getGlideRemaining(), 1);
    rig.render(1);
    EXPECT_EQ(rig.engine.getGlideRemaining(), 0);
    EXPECT_EQ(rig.engine.getCurrentHz(), 440.0f);
}

TEST(Glide, LengthFollowsTheSquareOfTheGlideControl)
{
    struct Case
    {
        float glide;
        int samples;
    };
    // The length is 1.5 x (glide / 127)^2 + 0.002 seconds: 1.502 s or 72096 samples at 127, and
    // 0.377 s or 18096 samples at 63.5. At 0 the fixed 2 ms is dropped as well, so the result is 0
    // and not 96.
    for (const Case c : { Case{ 0, 0 }, { 127, 72096 }, { 63.5f, (int) std::floor((1.5 * 0.25 + 0.002) * 48000.0) } })
    {
        EngineRig rig(48000.0, withGlide(c.glide));
        EXPECT_EQ(rig.engine.getGlideSamples(), c.samples) << "glide " << c.glide;
    }
}

TEST(Glide, TheFirstKeyAfterSilenceNeverGlides)
{
    EngineRig rig(48000.0, withGlide(127));
    rig.engine.noteOn(60, 1.0f);
    rig.engine.noteOff(60);
    // The stack is empty after the release, so this key starts at its own pitch even though the
    // engine still remembers note 60.
    rig.engine.noteOn(72, 1.0f);
    EXPECT_EQ(rig.engine.getGlideRemaining(), 0);
    EXPECT_FLOAT_EQ(rig.engine.getCurrentHz(), zyr::Engine::midiToHz(72));
}

TEST(Glide, RollOnMakesLegatoNotesJump)
{
    EngineRig rig(48000.0, withGlide(127, true));
    EXPECT_EQ(rig.engine.getGlideSamples(), 0);
    rig.engine.noteOn(60, 1.0f);
    rig.engine.noteOn(72, 1.0f);
    EXPECT_EQ(rig.engine.getGlideRemaining(), 0);
    EXPECT_FLOAT_EQ(rig.engine.getCurrentHz(), zyr::Engine::midiToHz(72));
}

TEST(Glide, ReturningToAHeldKeyGlidesBack)
{
    EngineRig rig(48000.0, withGlide(127));
    rig.engine.noteOn(57, 1.0f);
    rig.engine.noteOn(69, 1.0f);
    rig.render(72096);
    rig.engine.noteOff(69);
    // The way back is a new glide of full length, from 440 Hz down to the older key's 220 Hz.
    EXPECT_EQ(rig.engine.getGlideRemaining(), 72096);
    EXPECT_FLOAT_EQ(rig.engine.getTargetHz(), 220.0f);
}

TEST(Glide, ChangingTheGlideControlEndsARunningGlide)
{
    EngineRig rig(48000.0, withGlide(127));
    rig.engine.noteOn(57, 1.0f);
    rig.engine.noteOn(69, 1.0f);
    rig.render(100);
    // The new length is not applied to the glide under way; the pitch jumps from just above 220 Hz
    // straight to the target.
    rig.setParams(withGlide(20));
    EXPECT_EQ(rig.engine.getGlideRemaining(), 0);
    EXPECT_EQ(rig.engine.getCurrentHz(), 440.0f);
}
