/*
 * Drives the plug-in's processor the way a host would and checks its fixed answers, accepted
 * layouts, parameter snapshot and rendered audio. A rendering test sets parameters and play head,
 * calls prepareToPlay, then feeds processBlock block after block, with the note in the first one.
 * renderSyncedSound wraps that path for the tempo and automation tests: they render a reference
 * from ordinary input, render again from unusable input and require identical samples. Those
 * comparisons rely on two fresh processors with equal settings rendering bit for bit the same, so
 * any randomness that differs between instances would break them.
 */
#include "plugin/QuelovstPlugin.h"
#include "support/EngineHarness.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

using namespace quelo::test;

TEST(PluginProcessor, AnswersTheHostsFixedQuestions)
{
    QuelovstPlugin processor;
    EXPECT_EQ(processor.getName(), "Quelovst");
    EXPECT_EQ(processor.getTailLengthSeconds(), 6.0);
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_TRUE(processor.hasEditor());
    // JUCE expects at least one program even from a plug-in without a program list, so the count
    // is 1 and the only valid index is 0.
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getProgramName(0), "Current sound");
    EXPECT_EQ(processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ(processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
}

TEST(PluginProcessor, AcceptsMonoAndStereoOutputOnly)
{
    ZYRVSTAudioProcessor processor;
    struct Case
    {
        juce::AudioChannelSet output;
        bool supported;
    };
    for (const auto& c :
         { Case{ juce::AudioChannelSet::mono(), true }, Case{ juce::AudioChannelSet::stereo(), true },
           Case{ juce::AudioChannelSet::create5point1(), false }, Case{ juce::AudioChannelSet::createLCR(), false },
           Case{ juce::AudioChannelSet::disabled(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        // Only an output bus is added, so the layout has no inputs, as an instrument's has. The
        // disabled set must be refused too, or the processor could be asked to render into no
        // channels.
        layout.outputBuses.add(c.output);
        EXPECT_EQ(processor.checkBusesLayoutSupported(layout), c.supported) << c.output.getDescription();
    }
}

TEST(PluginProcessor, CollectParamsConvertsRawValues)
{
    ZYRVSTAudioProcessor processor;
    // Read before anything is set, this pins the default of 2 divisions, so the 4 expected below
    // can only come from the rollType written in between.
    EXPECT_EQ(processor.collectParams().rollDivisions, 2);
    setRaw(processor, "oscType", 13);
    setRaw(processor, "wave", 75);
    setRaw(processor, "tune", 75);
    setRaw(processor, "rollType", 2);
    setRaw(processor, "ampEg", 1);
    setRaw(processor, "bpmSync", 1);
    setRaw(processor, "modDest", 5);
    setRaw(processor, "cutoff", 12);

    const auto p = processor.collectParams();
    EXPECT_EQ(p.oscType, 13);
    EXPECT_EQ(p.wave, 75);
    EXPECT_EQ(p.tune, 75.0f);
    // rollType is a choice index, not a count: index 2 becomes 4 divisions.
    EXPECT_EQ(p.rollDivisions, 4);
    EXPECT_TRUE(p.ampEg);
    EXPECT_TRUE(p.bpmSync);
    // roll was never set, so it must stay off although rollType changed: the two parameters are
    // read separately.
    EXPECT_FALSE(p.roll);
    EXPECT_EQ(p.modDest, 5);
    EXPECT_EQ(p.cutoff, 12.0f);
}

TEST(PluginProcessor, ProcessBlockRendersTheVoiceOverWhateverTheBufferHeld)
{
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "wave", 3);
    processor.prepareToPlay(48000.0, 512);

    juce::AudioBuffer<float> buffer(2, 512);
    std::vector<float> left;
    // 94 blocks of 512 are 48128 samples, just over one second at 48 kHz, enough to measure the
    // pitch to within 0.05 Hz.
    for (int block = 0; block < 94; ++block)
    {
        // The buffer is refilled before each block because a host may hand over old audio. A
        // processor that added to the buffer instead of overwriting it would carry the 0.9 into
        // its output.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(c), 0.9f, 512);
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 69, 1.0f), 0);
        processor.processBlock(buffer, midi);
        left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + 512);
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ(buffer.getSample(0, i), buffer.getSample(1, i));
    }
    // MIDI note 69 is the A at 440 Hz.
    EXPECT_NEAR(measureFrequency(left, 48000.0, 100), 440.0, 0.05);
}

TEST(PluginProcessor, TheHostTempoDrivesRollAnd120IsTheFallback)
{
    struct Case
    {
        bool hasPosition;
        double bpm;
        int firstStrike;
    };
    // A strike comes every eighth of a beat: at 120 BPM a beat is 24000 samples, so the interval
    // is 3000 and the first repeat falls on index 2999. Half the tempo doubles the interval to
    // 6000, and 240 BPM halves it to 1500. The first two cases give no usable tempo and must match
    // 120.
    for (const Case c : { Case{ false, 0, 2999 }, { true, 0, 2999 }, { true, 60, 5999 }, { true, 240, 1499 } })
    {
        ZYRVSTAudioProcessor processor;
        TestPlayHead head;
        head.hasPosition = c.hasPosition;
        head.bpm = c.bpm;
        processor.setPlayHead(&head);
        setRaw(processor, "roll", 1);
        setRaw(processor, "egTime", 127);
        // Blocks of one sample make the loop index the sample index, so a strike is located
        // exactly.
        processor.prepareToPlay(48000.0, 1);

        juce::AudioBuffer<float> buffer(2, 1);
        int strike = -1;
        juce::int64 before = 0;
        for (int i = 0; i < 7000 && strike < 0; ++i)
        {
            juce::MidiBuffer midi;
            if (i == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
            processor.processBlock(buffer, midi);
            const auto left = processor.getEngine().getEgSamplesLeft();
            // The envelope's remaining samples count down between strikes, so a rise means it was
            // started again. Index 0 is left out because the note itself starts the envelope
            // there.
            if (i > 0 && left > before)
                strike = i;
            before = left;
        }
        EXPECT_EQ(strike, c.firstStrike) << "position " << c.hasPosition << " bpm " << c.bpm;
        // head is declared after processor and is destroyed first, so it is detached before the
        // processor can be left with a dangling pointer.
        processor.setPlayHead(nullptr);
    }
}

TEST(PluginProcessor, MonoOutputRendersTheVoice)
{
    ZYRVSTAudioProcessor processor;
    // The layout has to be set before prepareToPlay. The buffer below has one channel, so
    // rendering must not touch a second.
    ASSERT_TRUE(processor.setBusesLayout({ {}, { juce::AudioChannelSet::mono() } }));
    processor.prepareToPlay(44100.0, 256);
    juce::AudioBuffer<float> buffer(1, 256);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
    processor.processBlock(buffer, midi);
    EXPECT_GT(buffer.getMagnitude(0, 0, 256), 0.1f);
}

TEST(PluginProcessor, CreatesAnEditor)
{
    QuelovstPlugin processor;
    // JUCE components must be created on the message thread, and a test runner has not made its
    // thread that one.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    // Declared after processor, the editor is destroyed first, as it must be because it holds a
    // reference to its processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(&editor->processor, &processor);
}

namespace
{
/** Two seconds of a held note through the synced LFO on Amp, roll and the synced delay. */
std::vector<float> renderSyncedSound(TestPlayHead& head, const std::function<void(ZYRVSTAudioProcessor&)>& adjust)
{
    ZYRVSTAudioProcessor processor;
    processor.setPlayHead(&head);
    for (const auto& [id, value] : { std::pair{ "bpmSync", 1.0f },
                                     { "modDest", 4.0f },
                                     { "modDepth", 127.0f },
                                     { "roll", 1.0f },
                                     { "fxSelect", 1.0f },
                                     { "fx1Type", 1.0f } })
        setRaw(processor, id, value);
    // Runs after the table above, so a caller can override its values, and before prepareToPlay,
    // so the first block already plays with them.
    adjust(processor);
    processor.prepareToPlay(48000.0, 256);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer(2, 256);
    for (int block = 0; block < 375; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 57, 1.0f), 0);
        processor.processBlock(buffer, midi);
        // Each block appends 256 left samples, then 256 right ones. The result suits comparison
        // between two renders, not reading as one continuous signal.
        for (int c = 0; c < 2; ++c)
            out.insert(out.end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + 256);
    }
    // EXPECT is used because ASSERT returns without a value, which does not compile in a function
    // that returns a vector.
    EXPECT_TRUE(std::isfinite(processor.getEngine().getLfoPhase()));
    return out;
}

void setNotANumber(ZYRVSTAudioProcessor& processor, const char* id)
{
    processor.apvts.getParameter(id)->setValueNotifyingHost(std::numeric_limits<float>::quiet_NaN());
}
} // namespace

TEST(PluginProcessor, AHostTempoThatIsNoTempoPlaysAs120)
{
    TestPlayHead normal;
    normal.bpm = 120.0;
    const auto reference = renderSyncedSound(normal, [](auto&) {});
    // Guards against two silent renders passing as equal.
    ASSERT_GT(*std::max_element(reference.begin(), reference.end()), 0.01f);

    for (const double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), 0.0, -30.0 })
    {
        TestPlayHead head;
        head.bpm = bad;
        head.reportAnyBpm = true;
        EXPECT_EQ(renderSyncedSound(head, [](auto&) {}), reference) << bad;
    }
}

TEST(PluginProcessor, AHostSampleRateThatIsNoRateIsReplacedOrLimited)
{
    // The voice and all three slots' delay lines, played at a rate a host passed.
    const auto play = [](double rate)
    {
        ZYRVSTAudioProcessor processor;
        setRaw(processor, "fxSelect", 6.0f);
        setRaw(processor, "fx1Type", 3.0f);
        setRaw(processor, "fx2Type", 5.0f);
        setRaw(processor, "fx3Type", 0.0f);
        processor.prepareToPlay(rate, 256);
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
        std::vector<float> out;
        for (int block = 0; block < 8; ++block)
        {
            processor.processBlock(buffer, midi);
            // Without this the note would be struck again in each of the eight blocks.
            midi.clear();
            out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + 256);
        }
        return std::make_pair(processor.getEngine().getSampleRate(), out);
    };

    const auto reference = play(44100.0);
    // Infinity is replaced by 44100 like the other unusable rates, not limited to the maximum. The
    // pair compares both the engine's rate and the samples.
    for (const double bad :
         { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.0, -48000.0 })
        EXPECT_EQ(play(bad), reference) << bad;
    EXPECT_EQ(play(1.0e12).first, 768000.0);
    EXPECT_EQ(play(10.0).first, 1000.0);
}

TEST(PluginProcessor, AnAbsurdHostTempoPlaysAsTheHighestTempoAndKeepsTheLfoFinite)
{
    // At 1e300 BPM the synced LFO's rate would overflow to infinity and its phase become NaN.
    const auto fastest = [](auto& p) { setRaw(p, "modSpeed", 127.0f); };
    TestPlayHead highest;
    highest.bpm = 100000.0;
    const auto reference = renderSyncedSound(highest, fastest);
    ASSERT_TRUE(std::all_of(reference.begin(), reference.end(), [](float x) { return std::isfinite(x); }));
    TestPlayHead absurd;
    absurd.bpm = 1.0e300;
    EXPECT_EQ(renderSyncedSound(absurd, fastest), reference);
}

TEST(PluginProcessor, AutomationThatIsNoNumberPlaysAsTheParametersDefault)
{
    TestPlayHead head;
    head.bpm = 120.0;
    const char* const ids[] = { "cutoff", "modSpeed", "modDepth", "tune", "oscType", "fx1Edit1", "fx1Edit2" };
    // The defaults are set explicitly because renderSyncedSound has already moved modDepth to 127.
    // An untouched render would not be the right reference.
    const auto atDefaults = renderSyncedSound(head,
                                              [&](ZYRVSTAudioProcessor& p)
                                              {
                                                  for (const char* id : ids)
                                                  {
                                                      auto* parameter = p.apvts.getParameter(id);
                                                      parameter->setValueNotifyingHost(parameter->getDefaultValue());
                                                  }
                                              });
    const auto withNaN = renderSyncedSound(head,
                                           [&](ZYRVSTAudioProcessor& p)
                                           {
                                               for (const char* id : ids)
                                                   setNotANumber(p, id);
                                               // If the parameter had dropped the NaN on its way
                                               // in, the test would pass without reaching the code
                                               // that has to cope with it.
                                               ASSERT_TRUE(std::isnan(raw(p, "cutoff"))) << "the tree holds NaN";
                                           });
    EXPECT_EQ(withNaN, atDefaults);
    // The comparison above already fails on NaN, which equals nothing, but two renders with the
    // same infinities would pass it.
    for (const float sample : withNaN)
        ASSERT_TRUE(std::isfinite(sample));
}
