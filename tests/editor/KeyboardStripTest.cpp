/*
 * Checks which MIDI note a computer key plays, then follows key presses from the keyboard strip
 * through a MIDI collector into the processor's processBlock. The mapping tests run free functions
 * over tables of cases. The strip tests share a rig that owns the processor, the collector, the
 * strip and the set of keys that count as held. A press or release changes that set and lets the
 * strip look at it; what the strip sends waits in the collector until the rig runs a block. The
 * last test builds whole editors to see which kind of plugin instance gets the strip.
 */
#include "editor/ComputerKeyboard.h"
#include "editor/StandaloneEditor.h"
#include "plugin/QuelovstPlugin.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <set>

using namespace quelo::computerkeys;

TEST(ComputerKeyboard, TheHomeRowPlaysWhiteKeysAndTheRowAboveTheBlackOnes)
{
    struct Case
    {
        juce::juce_wchar key;
        int baseNote;
        // Empty where the key must play nothing: a key without a note, such as 'q', or a note past
        // 127, such as ';' on base 120, which would be 120 + 16 = 136.
        std::optional<int> note;
    };
    const Case cases[] = {
        { 'a', 60, 60 },           { 'w', 60, 61 },           { 's', 60, 62 },           { 'e', 60, 63 },
        { 'd', 60, 64 },           { 'f', 60, 65 },           { 't', 60, 66 },           { 'g', 60, 67 },
        { 'y', 60, 68 },           { 'h', 60, 69 },           { 'u', 60, 70 },           { 'j', 60, 71 },
        { 'k', 60, 72 },           { 'o', 60, 73 },           { 'l', 60, 74 },           { 'p', 60, 75 },
        { ';', 60, 76 },           { 'A', 60, 60 },           { 'a', 36, 36 },           { 'q', 60, std::nullopt },
        { 'z', 60, std::nullopt }, { '1', 60, std::nullopt }, { ';', 120, std::nullopt } // beyond the last MIDI note
    };
    for (const auto& c : cases)
        EXPECT_EQ(noteForKey(c.key, c.baseNote), c.note) << "key " << juce::String::charToString(c.key);
}

TEST(ComputerKeyboard, ZAndXMoveByOctavesWhileEveryKeyStillPlays)
{
    struct Case
    {
        int baseNote, octaves, shifted;
    };
    // A shift that does not fit is refused, not cut short: from 108 an octave up would put ';' at
    // 120 + 16 = 136, so the base stays 108, and 0 - 12 is negative, so it stays 0. 12 - 12 = 0
    // still fits.
    for (const Case c : { Case{ 60, 1, 72 }, { 60, -1, 48 }, { 12, -1, 0 }, { 0, -1, 0 }, { 108, 1, 108 } })
        EXPECT_EQ(shiftedBaseNote(c.baseNote, c.octaves), c.shifted) << c.baseNote << " by " << c.octaves;
}

namespace
{
/** The keyboard strip in front of a prepared processor, joined as the standalone player joins them:
    through a MIDI message collector whose blocks go to processBlock. */
struct StripRig
{
    StripRig()
    {
        processor.prepareToPlay(48000.0, 256);
        // The collector needs a sample rate before it is used, and it must be the processor's,
        // because it turns arrival times into sample positions within the block.
        collector.reset(48000.0);
    }

    /** Hands what the strip sent to one block of the processor; returns the messages. */
    std::vector<juce::MidiMessage> runBlock()
    {
        juce::MidiBuffer midi;
        // This empties the collector's queue, so each message is returned by one runBlock call and
        // a test sees just what was sent since the call before.
        collector.removeNextBlockOfMessages(midi, 256);
        std::vector<juce::MidiMessage> messages;
        // Copied out first, because processBlock gets the MIDI buffer by reference and may change
        // it.
        for (const auto metadata : midi)
            messages.push_back(metadata.getMessage());
        buffer.clear();
        processor.processBlock(buffer, midi);
        return messages;
    }

    ZYRVSTAudioProcessor processor;
    juce::MidiMessageCollector collector;
    // Declared after the collector, whose address it keeps: members are built in this order and
    // destroyed in reverse, so the collector outlives the strip.
    KeyboardStrip strip{ &collector };
    juce::AudioBuffer<float> buffer{ 2, 256 };
    std::set<juce::juce_wchar> held;

    void press(juce::juce_wchar key)
    {
        held.insert(key);
        // The strip is given a question it can ask about any key, not an event. Notes start and
        // end through what has changed since its last look.
        strip.updateComputerKeys([this](juce::juce_wchar k) { return held.count(k) > 0; });
    }
    void release(juce::juce_wchar key)
    {
        held.erase(key);
        strip.updateComputerKeys([this](juce::juce_wchar k) { return held.count(k) > 0; });
    }
    /** A command key pressed and let go. */
    void tap(juce::juce_wchar key)
    {
        // The key is in the held set before the command arrives and leaves it afterwards, as with
        // a real key. The release also lets the strip see the key up, without which a second tap
        // would count as a repeat and not shift.
        press(key);
        EXPECT_TRUE(strip.handleCommandKey(juce::KeyPress((int) key)));
        release(key);
    }
};
} // namespace

TEST(KeyboardStrip, AComputerKeyReachesProcessBlockAsNoteOnAndNoteOffAtVelocity100)
{
    StripRig rig;
    rig.press('a');
    auto messages = rig.runBlock();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].isNoteOn());
    EXPECT_EQ(messages[0].getNoteNumber(), 60);
    EXPECT_EQ(messages[0].getVelocity(), 100);
    EXPECT_EQ(rig.processor.getEngine().getCurrentNote(), 60);
    EXPECT_TRUE(rig.processor.getEngine().isGateOpen());
    EXPECT_GT(rig.buffer.getMagnitude(0, 0, 256), 0.0f);

    // No key update lies between the two blocks, so the gate has to stay open on the first note-on
    // alone.
    rig.runBlock();
    EXPECT_TRUE(rig.processor.getEngine().isGateOpen()) << "a held key keeps sounding";

    rig.release('a');
    messages = rig.runBlock();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].isNoteOff());
    EXPECT_FALSE(rig.processor.getEngine().isGateOpen());
}

TEST(KeyboardStrip, XShiftsTheComputerKeysAnOctaveUpAndZDown)
{
    StripRig rig;
    rig.tap('x');
    rig.press('a');
    auto messages = rig.runBlock();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].getNoteNumber(), 72);

    // Shifting while a key is held ends its note rather than leaving it hanging.
    rig.tap('z');
    // The first Z ended note 72 and moved the base from 72 to 60; this one moves it to 48. 'a'
    // stays in the held set throughout, so the single message below also shows that it did not
    // start again at the new pitch.
    rig.tap('z');
    messages = rig.runBlock();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].isNoteOff());
    EXPECT_EQ(messages[0].getNoteNumber(), 72);
    EXPECT_EQ(rig.strip.getBaseNote(), 48);

    // A held Z repeats its key press but shifts once; with Ctrl it is no octave key at all.
    EXPECT_TRUE(rig.strip.handleCommandKey(juce::KeyPress('z')));
    // The result says that the key was taken, not that the base moved: the repeat returns true and
    // the base stays at 48 - 12 = 36.
    EXPECT_TRUE(rig.strip.handleCommandKey(juce::KeyPress('z')));
    EXPECT_EQ(rig.strip.getBaseNote(), 36);
    // Z has to be seen up first. Otherwise the guard against repeats could keep the base at 36 by
    // itself, and the Ctrl check would show nothing.
    rig.release('z');
    EXPECT_FALSE(rig.strip.handleCommandKey(juce::KeyPress('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ(rig.strip.getBaseNote(), 36);
    EXPECT_EQ(rig.strip.getLowestShownNote(), 36) << "the keys on screen still hold the computer keys";
    // The base goes to 36 - 12 = 24, below the lowest key shown until now, so the view has to
    // move.
    rig.tap('z');
    EXPECT_EQ(rig.strip.getLowestShownNote(), 0) << "and follow them down";
}

TEST(KeyboardStrip, NoNoteStartsWhileTypingButHeldNotesStillEnd)
{
    StripRig rig;
    rig.press('a');
    // Set by hand, because press() updates the strip without the false that stands for typing and
    // would start the note.
    rig.held.insert('s');
    rig.strip.updateComputerKeys([&](juce::juce_wchar k) { return rig.held.count(k) > 0; }, false);
    auto messages = rig.runBlock();
    ASSERT_EQ(messages.size(), 1u) << "only the note that started before the typing";
    EXPECT_EQ(messages[0].getNoteNumber(), 60);

    rig.held.clear();
    rig.strip.updateComputerKeys([&](juce::juce_wchar k) { return rig.held.count(k) > 0; }, false);
    messages = rig.runBlock();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].isNoteOff());

    rig.press('d');
    rig.strip.releaseComputerKeys(); // the window lost the focus with the key held
    messages = rig.runBlock();
    // No block ran between the press and the release, so the note-on and the note-off leave the
    // collector together, in the order they were sent.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].isNoteOff());
    EXPECT_FALSE(rig.processor.getEngine().isGateOpen());
}

TEST(KeyboardStrip, PanicAndEscapeSilenceAHeldNote)
{
    for (const bool byEscape : { false, true })
    {
        StripRig rig;
        rig.press('g');
        // The note-on needs a block of its own, so that the silencing below meets a gate that is
        // already open.
        rig.runBlock();
        ASSERT_TRUE(rig.processor.getEngine().isGateOpen());

        if (byEscape)
            EXPECT_TRUE(rig.strip.handleCommandKey(juce::KeyPress(juce::KeyPress::escapeKey)));
        else
            rig.strip.panic();
        const auto messages = rig.runBlock();
        EXPECT_FALSE(rig.processor.getEngine().isGateOpen());
        EXPECT_TRUE(
            std::any_of(messages.begin(), messages.end(), [](const juce::MidiMessage& m) { return m.isAllNotesOff(); }))
            << "all-notes-off also ends notes from other MIDI sources";
        // The gate is closed in the block that carries the message, but that block may still hold
        // the end of the note. The next one has to be exactly zero.
        rig.runBlock();
        EXPECT_EQ(rig.buffer.getMagnitude(0, 0, 256), 0.0f) << (byEscape ? "Escape" : "the panic button");
    }
}

TEST(KeyboardStrip, OnlyTheStandaloneApplicationGetsTheStripBelowTheWindow)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    auto standalone = std::make_unique<QuelovstPlugin>();
    // The wrapper type is picked up by a processor's constructor and stays set until changed, so
    // it has to be put back before the second plugin is built.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    QuelovstPlugin plugin;

    std::unique_ptr<juce::AudioProcessorEditor> withStrip(standalone->createEditorIfNeeded());
    ASSERT_NE(dynamic_cast<StandaloneEditor*>(withStrip.get()), nullptr);
    EXPECT_EQ(withStrip->getWidth(), 1240);
    EXPECT_EQ(withStrip->getHeight(), 720 + KeyboardStrip::height);
    EXPECT_EQ(static_cast<StandaloneEditor&>(*withStrip).getKeyboardStrip().getLowestShownNote(), 36);

    std::unique_ptr<juce::AudioProcessorEditor> alone(plugin.createEditorIfNeeded());
    EXPECT_EQ(dynamic_cast<StandaloneEditor*>(alone.get()), nullptr);
    EXPECT_EQ(alone->getWidth(), 1240);
    EXPECT_EQ(alone->getHeight(), 720);

    // A processor remembers its active editor, so it must be told before that editor is deleted.
    // Both editors also go before the processors they refer to.
    standalone->editorBeingDeleted(withStrip.get());
    withStrip.reset();
    plugin.editorBeingDeleted(alone.get());
    alone.reset();
}
