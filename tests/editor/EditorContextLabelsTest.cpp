/*
 * Checks that the captions, value texts, lists and dimming in the editor window agree with the
 * processor's parameters, and that the wave list agrees with what the engine plays. A test writes
 * parameters directly or through automate, which does it from a second thread, then calls
 * timerCallback by hand in place of a running timer and reads the controls. Parameters set before
 * open() exercise construction, those set after it exercise updating. Reading a parameter back
 * with raw shows whether the window changed a value it should just display. renderWave bypasses
 * the window and supplies the sound itself as the reference.
 */
#include "support/EditorFixture.h"

#include <thread>

using namespace quelo::test;

namespace
{
/** A second of a held note from a fresh processor with the model and wave set. */
std::vector<float> renderWave(int oscType, int wave)
{
    // A new processor per call leaves no voice, phase or effect tail from an earlier render, so
    // two results can be compared sample by sample.
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "oscType", (float) oscType);
    setRaw(processor, "wave", (float) wave);
    setRaw(processor, "edit1", 90.0f); // a chord, a detune, a shape: what the model does with its wave
    setRaw(processor, "edit2", 80.0f);
    processor.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> block(2, 512);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 57, (juce::uint8) 100), 0);
    std::vector<float> out;
    // 94 blocks of 512 are 48128 samples, just over one second at 48 kHz.
    for (int n = 0; n < 94; ++n)
    {
        block.clear();
        processor.processBlock(block, midi);
        // Without this the note-on would be sent again with each block. No note-off follows, so
        // the note stays held to the end.
        midi.clear();
        out.insert(out.end(), block.getReadPointer(0), block.getReadPointer(0) + 512);
    }
    return out;
}

/** Changes a parameter the way a host's automation does: from its own thread, without a gesture. */
void automate(ZYRVSTAudioProcessor& processor, const char* id, float raw)
{
    std::thread host([&] { setRaw(processor, id, raw); });
    // Once this returns the write has happened, so a test needs no waiting, and the lambda's
    // references stay valid for as long as the thread runs. What the window defers to the message
    // thread is still pending, which is why callers tick afterwards.
    host.join();
}
} // namespace

TEST_F(EditorTest, EveryComboAndToggleShowsItsParameterRightAfterConstruction)
{
    const struct
    {
        const char* id;
        float raw;
    } sound[] = { { "oscType", 7 }, { "wave", 2 },    { "rollType", 2 }, { "filterType", 3 }, { "modType", 4 },
                  { "modDest", 5 }, { "fx1Type", 9 }, { "fx2Type", 13 }, { "fx3Type", 15 },   { "fxSelect", 6 },
                  { "fxChain", 4 }, { "ampEg", 1 },   { "roll", 1 },     { "bpmSync", 1 } };
    for (const auto& s : sound)
        set(s.id, s.raw);
    // No tick follows, so the controls must be right from construction alone.
    auto& e = open();

    // A raw value is the zero-based index of its entry, so filterType 3 is the fourth filter and
    // fxSelect 6 the seventh choice.
    const struct
    {
        juce::ComboBox& combo;
        const char* text;
    } combos[] = { { e.oscTypeCombo.combo, "VPM OSC" },
                   { e.waveCombo.combo, "Triangle" },
                   { e.rollTypeCombo.combo, "4" },
                   { e.filterTypeCombo.combo, "BPF+" },
                   { e.modTypeCombo.combo, "Decay" },
                   { e.modDestCombo.combo, "Pan" },
                   { e.fx1TypeCombo.combo, "PITCH SHIFTER" },
                   { e.fx2TypeCombo.combo, "EQ" },
                   { e.fx3TypeCombo.combo, "HPF" },
                   { e.fxSelectCombo.combo, "FX1+FX2+FX3" },
                   { e.fxChainCombo.combo, "FX1 > FX2 > FX3" } };
    for (const auto& c : combos)
        EXPECT_EQ(c.combo.getText(), c.text);
    EXPECT_TRUE(e.ampEgToggle.button.getToggleState());
    EXPECT_TRUE(e.rollToggle.button.getToggleState());
    EXPECT_TRUE(e.bpmSyncToggle.button.getToggleState());
    EXPECT_EQ(e.oscTypeCombo.combo.getNumItems(), 16);
    EXPECT_EQ(e.fx1TypeCombo.combo.getItemText(0), "REVERB");
    // These fields must be filled during construction too, not left for the first tick.
    EXPECT_EQ(e.lastOscType, 7);
    EXPECT_EQ(e.lastWave, 2);
    EXPECT_EQ(e.lastFxType, (std::array<int, 3>{ 9, 13, 15 }));
    EXPECT_EQ(raw("wave"), 2.0f) << "building the window writes nothing";
}

TEST_F(EditorTest, KnobCaptionsAndTextsFollowTheOscillatorAndEffectTypes)
{
    auto& e = open();
    // The cases run in order in one window, and a type stays set until a later row changes it.
    // Going from oscType 0 to 2, 7, 9 and 14 therefore also checks that the previous type's
    // captions and texts are replaced.
    const struct
    {
        const char* typeId;
        int type;
        ZYRVSTAudioProcessorEditor::Dial& dial;
        const char* caption;
        // Pairs of slider value and expected text, on several scales. OSC2 HARM counts in
        // quarters, so 3 gives (3 + 1) / 4 = 1.00 and 64 gives 16.25. OSC2 PITCH is the value
        // minus 64, held at -63, so 0 and 1 read the same, while LOW GAIN spreads -63 to 63 over
        // the whole travel and already reads -62 at 1. The fx2 PITCH range of 4800 over 127 steps
        // puts 64 at -2400 + 2418.9, shown as 19.
        std::vector<std::pair<double, const char*>> texts;
    } cases[] = {
        { "oscType", 0, e.edit1Dial, "WAVEFORM", { { 0, "0" }, { 127, "127" } } },
        { "oscType", 0, e.edit2Dial, "OSC2 PITCH", { { 0, "-63" }, { 1, "-63" }, { 64, "0" }, { 127, "63" } } },
        { "oscType", 2, e.edit1Dial, "CHORD NAME", { { 0, "Major" }, { 127, "sus7" } } },
        { "oscType", 2, e.edit2Dial, "VOICING", { { 0, "-3" }, { 64, "0" }, { 127, "3" } } },
        { "oscType", 7, e.edit2Dial, "MOD HARM", { { 0, "0.25" }, { 127, "32.00" } } },
        { "oscType", 9, e.edit1Dial, "OSC2 HARM", { { 0, "0.25" }, { 3, "1.00" }, { 64, "16.25" }, { 127, "32.00" } } },
        { "oscType", 9, e.edit2Dial, "OSC3 HARM", { { 3, "1.00" } } },
        { "oscType", 14, e.edit2Dial, "CHARACTER", { { 64, "64" } } },
        { "fx1Type", 3, e.fx1Edit1Dial, "TIME", { { 0, "1/64" }, { 64, "1/6" }, { 127, "1/1" } } },
        { "fx1Type", 3, e.fx1Edit2Dial, "DEPTH", { { 0, "0" }, { 127, "127" } } },
        { "fx2Type", 9, e.fx2Edit1Dial, "PITCH", { { 0, "-2400" }, { 64, "19" }, { 127, "2400" } } },
        { "fx3Type", 13, e.fx3Edit1Dial, "LOW GAIN", { { 0, "-63" }, { 1, "-62" }, { 64, "0" }, { 127, "63" } } },
        { "fx3Type", 13, e.fx3Edit2Dial, "HIGH GAIN", { { 1, "-62" } } },
        { "fx2Type", 8, e.fx2Edit2Dial, "OFFSET", { { 0, "-63" }, { 127, "63" } } },
        { "fx1Type", 12, e.fx1Edit2Dial, "BIT", { { 5, "5" } } },
    };
    for (const auto& c : cases)
    {
        set(c.typeId, (float) c.type);
        // The tick brings captions and texts up to date with the type before either is read.
        e.timerCallback();
        EXPECT_EQ(c.dial.caption.getText(), c.caption) << c.typeId << " = " << c.type;
        for (const auto& [value, text] : c.texts)
            EXPECT_EQ(textAt(c.dial, value), text) << c.caption << " at " << value;
    }
    // These dials belong to no oscillator or effect type. modDepth and egInt are centred, so their
    // ends read -63 and 63, while modSpeed reads as its plain value.
    EXPECT_EQ(textAt(e.modSpeedDial, 100), "100");
    EXPECT_EQ(textAt(e.modDepthDial, 0), "-63");
    EXPECT_EQ(textAt(e.egIntDial, 127), "63");
}

TEST_F(EditorTest, OneTimerTickFollowsHostChangesOfTheTypesAndTheWave)
{
    auto& e = open();
    // Four changes come before a single tick, so one timerCallback has to handle all three effect
    // slots and the oscillator together.
    automate(processor, "fx1Type", 3);
    automate(processor, "fx2Type", 9);
    automate(processor, "fx3Type", 15);
    automate(processor, "oscType", 2);
    EXPECT_EQ(e.fx2Edit1Dial.caption.getText(), "TIME") << "nothing changes before the tick";

    e.timerCallback();
    EXPECT_EQ(e.fx1Edit1Dial.caption.getText(), "TIME");
    EXPECT_EQ(textAt(e.fx1Edit1Dial, 127), "1/1");
    EXPECT_EQ(e.fx2Edit1Dial.caption.getText(), "PITCH");
    EXPECT_EQ(e.fx2Edit2Dial.caption.getText(), "BALANCE");
    EXPECT_EQ(e.fx3Edit1Dial.caption.getText(), "CUTOFF");
    EXPECT_EQ(e.oscTypeCombo.combo.getSelectedItemIndex(), 2);
    EXPECT_EQ(e.edit1Dial.caption.getText(), "CHORD NAME");
    // Types 0 and 2 both list four waves but differ at index 1, Pulse against Square, so an
    // entry's text is checked besides the count.
    EXPECT_EQ(e.waveCombo.combo.getNumItems(), 4);
    EXPECT_EQ(e.waveCombo.combo.getItemText(1), "Square");

    automate(processor, "wave", 3);
    e.timerCallback();
    EXPECT_EQ(e.waveCombo.combo.getText(), "Sine");
    EXPECT_EQ(raw("wave"), 3.0f);

    automate(processor, "wave", 41); // beyond the list: the entry the model plays, 41 mod 4
    e.timerCallback();
    EXPECT_EQ(e.waveCombo.combo.getText(), "Square");
    // Showing entry 1 must not write 1 back, or the host would find its own 41 replaced.
    EXPECT_EQ(raw("wave"), 41.0f);
}

// The rule depends on who makes the change. A type picked in the window resets the wave to 0 when
// the new list is too short for it. A type set from outside leaves the wave alone, and the list
// shows the entry that will be played. Dual OSC has 20 entries and Wave Form 4, so 17 fits the
// first and not the second.
TEST_F(EditorTest, ATypeChosenInTheWindowResetsAWaveItCannotShowAndAutomationDoesNot)
{
    set("oscType", 1); // Dual OSC
    set("wave", 17);   // "OSC1 Sine + OSC2 Triangle"
    auto& e = open();
    EXPECT_EQ(e.waveCombo.combo.getText(), "OSC1 Sine + OSC2 Triangle");

    // The synchronous notification runs the listeners before the call returns, so the results can
    // be read without a tick or a message loop.
    e.oscTypeCombo.combo.setSelectedItemIndex(0, juce::sendNotificationSync); // chosen here: Wave Form
    EXPECT_EQ(raw("oscType"), 0.0f);
    EXPECT_EQ(raw("wave"), 0.0f);
    EXPECT_EQ(e.waveCombo.combo.getText(), "Saw");
    EXPECT_EQ(e.edit1Dial.caption.getText(), "WAVEFORM");

    // The same change by automation, on the message thread (the attachment shows it at once) and from
    // a host's own thread (the timer shows it).
    for (const bool hostThread : { false, true })
    {
        set("oscType", 1);
        set("wave", 17);
        // Brings the window back to the 20-entry list, since the choice above, or the previous
        // pass, left it on Wave Form.
        e.timerCallback();
        ASSERT_EQ(e.waveCombo.combo.getText(), "OSC1 Sine + OSC2 Triangle");
        if (hostThread)
            automate(processor, "oscType", 0);
        else
            set("oscType", 0);
        // Both passes tick. The host-thread pass needs it to show the change, and in the other it
        // must not reset the wave as if the type had been chosen in the window.
        e.timerCallback();
        EXPECT_EQ(e.oscTypeCombo.combo.getText(), "Wave Form") << hostThread;
        EXPECT_EQ(e.waveCombo.combo.getText(), "Pulse") << hostThread << ": Wave Form plays wave 17 as 17 mod 4";
        EXPECT_EQ(raw("wave"), 17.0f) << hostThread;
    }
}

TEST_F(EditorTest, ModelsWithoutAWaveChoiceShowADisabledDashAndKeepTheWave)
{
    set("wave", 3);
    auto& e = open();
    // A model with an empty list has no entry to fall back on, so choosing it must not reset the
    // wave: the 3 is still there when a model with a wave list comes back.
    e.oscTypeCombo.combo.setSelectedItemIndex(11, juce::sendNotificationSync); // Formant OSC
    EXPECT_FALSE(e.waveCombo.combo.isEnabled());
    EXPECT_EQ(e.waveCombo.combo.getText(), "-");
    EXPECT_EQ(raw("wave"), 3.0f);
    EXPECT_EQ(e.lastWave, 3);
}

TEST_F(EditorTest, ThePcmModelsListTheBuiltInNamesAndTheLastWritesWave75)
{
    // The bank names its file relative to its own folder, so the WAV and the JSON must both be in
    // place before loadPcmBank runs.
    writeWav(dir / "a.wav", 500);
    (dir / "pcm_bank.json").replaceWithText(R"({"name":"User","slots":[{"index":75,"file":"a.wav"}]})");
    ASSERT_TRUE(processor.loadPcmBank(dir.folder).startsWith("Loaded PCM bank:"));
    set("oscType", 13);
    auto& e = open();

    const auto& names = zyr::Engine::pcmNames();
    // The 76 entries are waves 0 to 75. Slot 75 is the last entry as well as the highest wave, so
    // a list that is one short shows up here. The loop below stops at 74 because the bank has
    // marked 75.
    ASSERT_EQ(e.waveCombo.combo.getNumItems(), 76);
    for (int i = 0; i < 75; ++i)
        EXPECT_EQ(e.waveCombo.combo.getItemText(i), names[i]) << i;
    // The slot the bank replaces is marked with the bank's name.
    EXPECT_TRUE(e.waveCombo.combo.getItemText(75).startsWith(names[75])) << e.waveCombo.combo.getItemText(75);
    EXPECT_TRUE(e.waveCombo.combo.getItemText(75).contains("User")) << e.waveCombo.combo.getItemText(75);
    e.waveCombo.combo.setSelectedItemIndex(75, juce::sendNotificationSync);
    EXPECT_EQ(raw("wave"), 75.0f);
    EXPECT_EQ(e.lastWave, 75);

    // A bank loaded while the window is open is marked at the next tick.
    (dir / "pcm_bank.json").replaceWithText(R"({"name":"Other","slots":[{"index":3,"file":"a.wav"}]})");
    ASSERT_TRUE(processor.loadPcmBank(dir.folder).startsWith("Loaded PCM bank:"));
    e.timerCallback();
    EXPECT_TRUE(e.waveCombo.combo.getItemText(3).contains("Other")) << e.waveCombo.combo.getItemText(3);
    EXPECT_EQ(e.waveCombo.combo.getItemText(75), names[75]) << "the slot the old bank replaced is built-in again";
    // Relabelling the entries must not lose the selection: 75 was chosen before the second bank
    // came.
    EXPECT_EQ(e.waveCombo.combo.getSelectedItemIndex(), 75);
}

TEST_F(EditorTest, WaveListsMatchHowEachModelReadsTheWave)
{
    auto& e = open();
    // In the lists of 20 the second oscillator runs fastest: index = 5 * OSC1 + OSC2, so 17 is
    // Sine (3) with Triangle (2). In the list of 16, index = 4 * wave + voices - 3, so 15 is Sine
    // (3) with 6 voices. Size 0 means the model offers no wave choice. Type 16 lies past the last
    // model, 15, and must give an empty list as well.
    const struct
    {
        int oscType;
        int size;
        std::vector<std::pair<int, const char*>> entries;
    } cases[] = {
        { 0, 4, { { 0, "Saw" }, { 1, "Pulse" }, { 3, "Sine" } } },
        { 5, 4, { { 1, "Pulse" } } },
        { 2, 4, { { 1, "Square" } } },
        { 7, 4, { { 2, "Triangle" } } },
        { 9, 4, { { 3, "Sine" } } },
        { 1,
          20,
          { { 0, "OSC1 Saw + OSC2 Saw" },
            { 4, "OSC1 Saw + OSC2 Noise" },
            { 5, "OSC1 Square + OSC2 Saw" },
            { 19, "OSC1 Sine + OSC2 Noise" } } },
        { 4, 20, { { 17, "OSC1 Sine + OSC2 Triangle" } } },
        { 6, 20, { { 9, "OSC1 Square + OSC2 Noise" } } },
        { 3, 16, { { 0, "3 voice Saw" }, { 3, "6 voice Saw" }, { 4, "3 voice Square" }, { 15, "6 voice Sine" } } },
        { 8, 2, { { 0, "Type 1" }, { 1, "Type 2" } } },
        { 10, 5, { { 4, "Noise" } } },
        { 14, 76, {} },
        { 11, 0, {} },
        { 12, 0, {} },
        { 15, 0, {} },
        { 16, 0, {} },
    };
    for (const auto& c : cases)
    {
        // The list is asked for by number without setting oscType, so it must not depend on the
        // model the window is showing.
        const auto names = e.waveNamesForOscillator(c.oscType);
        EXPECT_EQ(names.size(), c.size) << c.oscType;
        for (const auto& [index, name] : c.entries)
            EXPECT_EQ(names[index], name) << c.oscType << " #" << index;
    }
}

TEST_F(EditorTest, TheWaveListShowsTheEntryTheModelPlaysForAnyWave)
{
    // Imports and RANDOM set "wave" anywhere in 0..75; models with shorter lists read it their own
    // way. The entry shown for k must play exactly what k plays.
    auto& e = open();
    for (int oscType = 0; oscType < 16; ++oscType) // a learned controller turns through as many
        EXPECT_EQ(e.waveNamesForOscillator(oscType).size(), zyr::Engine::waveEntryCount(oscType)) << oscType;
    // Types 11, 12 and 15 have no list, and the 76 entries of 13 and 14 already cover 0 to 75, so
    // no wave can lie beyond them.
    for (const int oscType : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 })
    {
        set("oscType", (float) oscType);
        const int size = e.waveNamesForOscillator(oscType).size();
        // Waves past the end of the list: for 4 entries these are 4, 5, 7, 7, 41 and 75, for 20
        // entries 20, 21, 23, 39, 41 and 75. They reach the start, the middle and the last entry
        // of the second round and two values farther out, so a list that wraps where the model
        // clamps is found by its sound.
        for (const int wave : { size, size + 1, size + 3, 2 * size - 1, 41, 75 })
        {
            if (wave > 75)
                continue;
            set("wave", (float) wave);
            e.timerCallback();
            const int shown = e.waveCombo.combo.getSelectedItemIndex();
            // The index is -1 when nothing is selected. The asserts stop the test before such a
            // value is used as a wave.
            ASSERT_GE(shown, 0);
            ASSERT_LT(shown, size);
            EXPECT_EQ(raw("wave"), (float) wave) << "the value itself stays";
            // The samples must be identical, not just close. That works because both renders start
            // from fresh processors and differ in the wave alone.
            EXPECT_TRUE(renderWave(oscType, wave) == renderWave(oscType, shown))
                << e.oscTypeCombo.combo.getText() << ": wave " << wave << " shows entry " << shown << " ("
                << e.waveCombo.combo.getText() << ") but plays something else";

            set("wave", (float) shown);
            // An entry must stand for itself: in a list of four, 41 shows entry 1, and setting the
            // wave to 1 has to show entry 1 again.
            e.timerCallback();
            EXPECT_EQ(e.waveCombo.combo.getSelectedItemIndex(), shown);
        }
    }
}

TEST_F(EditorTest, WithBpmSyncOnSpeedShowsTheNoteValueTheLfoRunsAt)
{
    auto& e = open();
    EXPECT_EQ(textAt(e.modSpeedDial, 100), "100") << "free running: the panel value";

    set("bpmSync", 1.0f);
    // No tick is needed after the switch, because the text is worked out from bpmSync at the
    // moment it is asked for.
    for (int speed = 0; speed <= 127; ++speed)
    {
        // At 120 BPM a 1/N note lasts 2 / N s: the LFO must run at N / 2 Hz.
        const auto text = textAt(e.modSpeedDial, speed);
        ASSERT_TRUE(text.startsWith("1/")) << speed << ": " << text;
        // What follows the slash is N. For "1/16" that is 16, so the LFO must run at 16 / 2 = 8
        // Hz, a period of 0.125 s.
        const double notes = text.fromFirstOccurrenceOf("/", false, false).getDoubleValue();
        EXPECT_NEAR(zyr::Lfo::mappedHz((float) speed, true, 120.0), notes / 2.0, 1e-4) << speed << ": " << text;
    }
    EXPECT_EQ(textAt(e.modSpeedDial, 0), "1/1");
    EXPECT_EQ(textAt(e.modSpeedDial, 127), "1/128");

    // A note value typed in sets a speed that shows it.
    const double typed = e.modSpeedDial.slider.getValueFromText("1/16");
    // Checked by its round trip: the exact speed does not matter as long as it shows the note
    // value that was typed.
    EXPECT_EQ(textAt(e.modSpeedDial, typed), "1/16");
    // JUCE can read these words as non-finite numbers, which have no place in the slider's range.
    // The answer must be the slider's current value, so that entering one changes nothing.
    for (const char* notANumber : { "nan", "inf", "-inf" })
        EXPECT_EQ(e.modSpeedDial.slider.getValueFromText(notANumber), e.modSpeedDial.slider.getValue()) << notANumber;
}

TEST_F(EditorTest, EffectSlotsTheRackDoesNotRunAreDimmedButStayEditable)
{
    auto& e = open();
    // Tells whether a slot is drawn at full strength. Each call also checks that the slot's three
    // controls share one alpha and stay enabled, since an idle slot can still be edited.
    const auto lit = [&e](int slot)
    {
        juce::Component* parts[3][3] = { { &e.fx1TypeCombo, &e.fx1Edit1Dial, &e.fx1Edit2Dial },
                                         { &e.fx2TypeCombo, &e.fx2Edit1Dial, &e.fx2Edit2Dial },
                                         { &e.fx3TypeCombo, &e.fx3Edit1Dial, &e.fx3Edit2Dial } };
        const float alpha = parts[slot][0]->getAlpha();
        for (auto* part : parts[slot])
        {
            EXPECT_EQ(part->getAlpha(), alpha) << "one slot, one look";
            EXPECT_TRUE(part->isEnabled());
        }
        return alpha == 1.0f;
    };
    const struct
    {
        // The chain adds the next effect in line to those that select names: select 1 with chain 2
        // lights FX1 and FX2, although FX2 itself is not selected.
        int select, chain;
        bool fx1, fx2, fx3;
    } cases[] = {
        { 0, 0, false, false, false }, // None
        { 1, 0, true, false, false },  // FX1
        { 3, 0, false, false, true },  // FX3
        { 5, 0, false, true, true },   // FX2+FX3
        { 6, 1, true, true, true },    // FX1+FX2+FX3
        { 1, 2, true, true, false },   // FX1 chained into FX2
        { 2, 3, false, true, true },   // FX2 chained into FX3
    };
    for (const auto& c : cases)
    {
        automate(processor, "fxSelect", (float) c.select);
        automate(processor, "fxChain", (float) c.chain);
        e.timerCallback();
        EXPECT_EQ(lit(0), c.fx1) << c.select << "/" << c.chain;
        EXPECT_EQ(lit(1), c.fx2) << c.select << "/" << c.chain;
        EXPECT_EQ(lit(2), c.fx3) << c.select << "/" << c.chain;
    }
    // A choice made in the window is drawn at once.
    e.fxSelectCombo.combo.setSelectedItemIndex(2, juce::sendNotificationSync);
    EXPECT_TRUE(lit(1));
}
