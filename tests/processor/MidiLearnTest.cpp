/*
 * Drives controller bindings end to end: a parameter is armed for learning, a control change goes
 * through a processed block, and the binding, the parameter value, the tree's raw value and the
 * engine's sound are compared. A controller moves its parameter during the block, while the tree
 * and the host hear of it later, when deliverChanges runs. Several tests depend on that gap, so
 * the order of block, delivery and outside edits is part of what they check. Sound is compared
 * between two processors given the same history, where a single differing setting would show in
 * the samples.
 */
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quelo::test;
using P = quelo::AudioParameter;

namespace
{
// Event offsets used below, up to 200, have to stay under this length to fall inside the block.
constexpr int blockSize = 256;

/** The value a parameter holds this moment, which the tree's raw value shows only once its
    listeners have heard of it. */
float valueNow(ZYRVSTAudioProcessor& processor, const char* id)
{
    // The id has to name a parameter in the tree, as the pointer is used at once.
    auto* parameter = processor.apvts.getParameter(id);
    // getValue is normalised, so it is mapped back to panel units: 20/127 comes out as 20.
    return parameter->convertFrom0to1(parameter->getValue());
}

// Channels count from 1 to 16, and the sample is an offset from the start of the block.
juce::MidiBuffer controlChange(int controller, int value, int sample = 0, int channel = 1)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(channel, controller, value), sample);
    return midi;
}

/** A prepared processor holding a note on a saw, so that the filter is heard. */
struct Playing
{
    // One block has already run when the constructor returns, so two instances start a test with
    // the same note sounding at the same position.
    Playing()
    {
        setRaw(processor, "oscType", 0);
        processor.prepareToPlay(48000.0, blockSize);
        juce::MidiBuffer note;
        note.addEvent(juce::MidiMessage::noteOn(1, 45, 1.0f), 0);
        block(note);
    }

    // The MIDI is taken by value because processBlock needs a buffer it may change. Called without
    // an argument, the held note simply plays on for another 256 samples.
    juce::AudioBuffer<float> block(juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        processor.processBlock(buffer, midi);
        return buffer;
    }

    /** Binds a controller to a parameter the way a user does, through a block. */
    void bind(int controller, P parameter, int value)
    {
        // Learning has to be armed before the block. The same message then binds and moves, so
        // bind(74, P::cutoff, 10) also leaves the cutoff at 10.
        processor.getMidiLearn().learn(parameter);
        block(controlChange(controller, value));
    }

    ZYRVSTAudioProcessor processor;
};

// Compares bits rather than values, so even 0.0 against -0.0 counts as a difference. The second
// buffer must have at least the channels and samples of the first.
bool sameSamples(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp(a.getReadPointer(c), b.getReadPointer(c), sizeof(float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace

TEST(MidiLearn, TheNextControlChangeBindsTheParameterLearntAndMovesItInTheBlockItArrivesIn)
{
    // Twins with the same past: after this point they differ just in how the cutoff reaches 20.
    Playing learnt, setByHand;
    auto& learn = learnt.processor.getMidiLearn();
    learn.learn(P::cutoff);
    ASSERT_EQ(learn.learningParameter(), P::cutoff);

    // Late in the block and on channel 7: any channel binds.
    const auto heard = learnt.block(controlChange(74, 20, 200, 7));
    EXPECT_EQ(learn.controllerOf(P::cutoff), 74);
    EXPECT_FALSE(learn.learningParameter().has_value());
    EXPECT_EQ(valueNow(learnt.processor, "cutoff"), 20.0f);

    // Here the cutoff is 20 before the block starts, whereas the controller came at sample 200.
    // Equal samples therefore mean that a controller's value holds for the whole block, whatever
    // its offset.
    setRaw(setByHand.processor, "cutoff", 20);
    EXPECT_TRUE(sameSamples(heard, setByHand.block())) << "the block plays the new cutoff";

    // Learnt on channel 7, moved from channel 16: the binding keeps no channel.
    learnt.block(controlChange(74, 90, 10, 16));
    EXPECT_EQ(valueNow(learnt.processor, "cutoff"), 90.0f);
}

// Controllers 120 to 127 are the channel mode messages of the MIDI standard, such as All Notes
// Off. They must leave a pending learn armed for the next real controller.
TEST(MidiLearn, ChannelModeMessagesNeitherBindNorMoveAndACancelledLearnBindsNothing)
{
    Playing playing;
    auto& learn = playing.processor.getMidiLearn();
    learn.learn(P::resonance);
    for (int mode = 120; mode < 128; ++mode)
        playing.block(controlChange(mode, 0));
    EXPECT_EQ(learn.learningParameter(), P::resonance);
    EXPECT_FALSE(learn.controllerOf(P::resonance).has_value());

    // With the learn cancelled, controller 71 finds nothing to bind, and resonance stays at its
    // default 0 instead of going to 100.
    learn.cancelLearning();
    playing.block(controlChange(71, 100));
    EXPECT_FALSE(learn.controllerOf(P::resonance).has_value());
    EXPECT_EQ(valueNow(playing.processor, "resonance"), 0.0f);
}

// Bindings are one to one in both directions, so a new binding has to clear the controller's old
// parameter and the parameter's old controller.
TEST(MidiLearn, AControllerDrivesOneParameterAndAParameterFollowsOneController)
{
    Playing playing;
    auto& learn = playing.processor.getMidiLearn();
    playing.bind(74, P::cutoff, 10);
    // The 30 goes to resonance alone; the cutoff keeps the 10 from its own binding, as the last
    // check shows.
    playing.bind(74, P::resonance, 30); // a bound controller moves to the new parameter
    EXPECT_FALSE(learn.controllerOf(P::cutoff).has_value());
    EXPECT_EQ(learn.controllerOf(P::resonance), 74);

    playing.bind(71, P::resonance, 40); // the parameter leaves its old controller
    EXPECT_EQ(learn.controllerOf(P::resonance), 71);
    // The table is indexed by controller and holds a parameter or the unbound mark, so a slot that
    // was left behind must be reset.
    EXPECT_EQ(learn.bindings()[74], quelo::MidiLearn::unbound);

    // Forgetting removes the binding but not the value: the 99 that follows is ignored and
    // resonance stays at 40.
    learn.forget(P::resonance);
    playing.block(controlChange(71, 99));
    EXPECT_FALSE(learn.controllerOf(P::resonance).has_value());
    EXPECT_EQ(valueNow(playing.processor, "resonance"), 40.0f);
    EXPECT_EQ(valueNow(playing.processor, "cutoff"), 10.0f);
}

TEST(MidiLearn, EachKindOfParameterTakesTheControllersWholeRange)
{
    struct Case
    {
        P parameter;
        const char* id;
        // Expected panel values, in the order of the controller values in the array below.
        std::array<float, 4> at0_63_64_127;
    };
    // List rows follow value * entries / 128, rounded down. For the 7 entries of fxSelect, 63
    // gives 3.4 and 64 gives 3.5, both entry 3, and 127 gives 6.9, entry 6. A switch acts as a
    // list of two, so 64 is the first value that turns it on.
    const Case cases[] = {
        { P::cutoff, "cutoff", { 0, 63, 64, 127 } }, // continuous, in proportion
        { P::egInt, "egInt", { 0, 63, 64, 127 } },   // bipolar, centre at 64
        { P::oscType, "oscType", { 0, 7, 8, 15 } },  // 16 entries, 8 values each
        { P::wave, "wave", { 0, 1, 2, 3 } },         // the 4 waves Wave Form offers
        { P::fxSelect, "fxSelect", { 0, 3, 3, 6 } }, // 7 entries
        { P::fxChain, "fxChain", { 0, 2, 2, 4 } },   // 5 entries
        { P::rollType, "rollType", { 0, 1, 1, 2 } }, // 3 entries
        { P::ampEg, "ampEg", { 0, 0, 1, 1 } },       // a switch is on from 64
        { P::bpmSync, "bpmSync", { 0, 0, 1, 1 } },
    };
    const int values[] = { 0, 63, 64, 127 };
    for (const auto& c : cases)
    {
        Playing playing;
        // Binding at 127 puts the parameter at its top first, so the 0 that opens the loop has to
        // bring it down and cannot pass on a default of 0.
        playing.bind(10, c.parameter, 127);
        for (size_t i = 0; i < 4; ++i)
        {
            playing.block(controlChange(10, values[i]));
            EXPECT_EQ(valueNow(playing.processor, c.id), c.at0_63_64_127[i]) << c.id << " at " << values[i];
        }
    }
}

// The knob's range follows the oscillator model, although the wave parameter itself keeps one
// fixed range. Without this, a model with few waves would use just the start of the knob's travel.
TEST(MidiLearn, AWaveKnobTurnsThroughTheWavesTheCurrentModelOffers)
{
    struct Case
    {
        int oscType;
        std::array<float, 5> at0_31_64_96_127; // the wave values, as the window's list entries
    };
    // The same value * waves / 128, rounded down: with 76 waves, 31 gives 18.4, wave 18, and 96
    // gives exactly 57. With 2 waves the change comes at 64.
    const Case cases[] = {
        { 13, { 0, 18, 38, 57, 75 } }, // PCM OSC + Comb: 76 waves
        { 3, { 0, 3, 8, 12, 15 } },    // Unison OSC: 16
        { 1, { 0, 4, 10, 15, 19 } },   // Dual OSC: 20
        { 10, { 0, 1, 2, 3, 4 } },     // Comb OSC: 5
        { 8, { 0, 0, 1, 1, 1 } },      // Wave Shaping: 2
        { 12, { 9, 9, 9, 9, 9 } },     // Noise OSC offers none: the value stays
    };
    const int values[] = { 0, 31, 64, 96, 127 };
    for (const auto& c : cases)
    {
        Playing playing;
        setRaw(playing.processor, "oscType", (float) c.oscType);
        // Starting at 9, not the default 0, lets the Noise OSC row tell a value left alone from
        // one reset to 0.
        setRaw(playing.processor, "wave", 9);
        // Left armed, so the first value of the loop, 0, is the message that binds controller 10.
        playing.processor.getMidiLearn().learn(P::wave);
        for (size_t i = 0; i < 5; ++i)
        {
            playing.block(controlChange(10, values[i]));
            EXPECT_EQ(valueNow(playing.processor, "wave"), c.at0_31_64_96_127[i])
                << "model " << c.oscType << " at " << values[i];
        }
    }
}

TEST(MidiLearn, ARestoredStateAnImportAndRandomStandOverAControllerMoveNotYetTold)
{
    // A controller moves the cutoff to 20; before the message thread tells the tree, the sound is
    // replaced by a state, a preset or RANDOM holding another value.
    const auto library = juce::File(QUELOVST_EXAMPLES).getChildFile("presets/quelo-library.json");
    struct Case
    {
        const char* name;
        std::function<void(ZYRVSTAudioProcessor&)> replaceTheSound;
    };
    // A saved state with the cutoff at 100, taken from a separate processor that is gone before
    // the cases run.
    juce::MemoryBlock cutoffAt100;
    {
        ZYRVSTAudioProcessor source;
        setRaw(source, "cutoff", 100);
        source.getStateInformation(cutoffAt100);
    }
    const Case cases[] = {
        { "restored state",
          [&](ZYRVSTAudioProcessor& p) { p.setStateInformation(cutoffAt100.getData(), (int) cutoffAt100.getSize()); } },
        { "imported preset", [&](ZYRVSTAudioProcessor& p) { p.importQueloPresetJson(library, 0); } },
        { "RANDOM", [](ZYRVSTAudioProcessor& p) { p.randomizeSound(); } },
    };
    for (const auto& c : cases)
    {
        Playing playing;
        auto& processor = playing.processor;
        // The tree hears 100 here but not the controller's 20. When the restored state brings 100
        // again, the tree's value looks unchanged while the parameter is at 20, so the restore
        // must reach the parameter itself.
        setRaw(processor, "cutoff", 100);
        playing.bind(74, P::cutoff, 20);
        ASSERT_EQ(valueNow(processor, "cutoff"), 20.0f);
        c.replaceTheSound(processor);
        // Read before the delivery below, so that a stale 20 told afterwards would show as a
        // change.
        const float replaced = valueNow(processor, "cutoff");
        processor.getMidiLearn().deliverChanges(); // the next tick of its timer
        // The engine takes its parameters while processing, so a block is needed before they are
        // compared.
        playing.block();
        EXPECT_EQ(valueNow(processor, "cutoff"), replaced) << c.name;
        EXPECT_EQ(raw(processor, "cutoff"), replaced) << c.name;
        EXPECT_EQ(processor.getEngine().getParams().cutoff, replaced) << c.name;
        // Wrapped in a string so that the text is compared and not the two pointers.
        if (c.name == std::string("restored state"))
        {
            EXPECT_EQ(replaced, 100.0f);
            juce::MemoryBlock saved;
            processor.getStateInformation(saved);
            // Reads the state back as XML to show that a save made now holds 100 too; the result
            // is null if the data is not in JUCE's binary XML form.
            const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
            ASSERT_NE(xml, nullptr);
            const auto* child = xml->getChildByAttribute("id", "cutoff");
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(child->getDoubleAttribute("value"), 100.0);
        }
        if (c.name != std::string("RANDOM")) // which may draw 20 itself
        {
            EXPECT_NE(replaced, 20.0f) << c.name;
        }
    }
}

TEST(MidiLearn, AnUnboundControllerChangesNeitherAParameterNorTheSound)
{
    Playing withControllers, without;
    withControllers.bind(74, P::cutoff, 40);
    without.bind(74, P::cutoff, 40);

    juce::MidiBuffer unbound;
    // Sends 119 controllers in one block, each at its own sample and spread over the 16 channels:
    // controller 37 goes out on channel 6 at sample 37.
    for (int controller = 0; controller < 120; ++controller)
        if (controller != 74)
            unbound.addEvent(juce::MidiMessage::controllerEvent(1 + controller % 16, controller, 5), controller);
    const auto heard = withControllers.block(unbound);

    EXPECT_TRUE(sameSamples(heard, without.block()));
    for (size_t i = 0; i < quelo::audioParameterCount; ++i)
    {
        // The cast relies on the parameters being numbered from 0 without gaps.
        const auto* id = quelo::idOf((P) i);
        EXPECT_EQ(valueNow(withControllers.processor, id), valueNow(without.processor, id)) << id;
    }
}

namespace
{
/** What the host hears: parameter changes and gestures, with whether they came during a block. */
struct HostEar final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back({ index, value, inBlock });
    }
    // Empty, but needed: the base class declares it pure virtual.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        gestures.push_back("begin " + std::to_string(index));
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        gestures.push_back("end " + std::to_string(index));
    }

    struct Change
    {
        int index;
        float value;
        bool duringABlock;
    };
    // Plain vectors are enough, since the test runs its blocks and its deliveries on one thread.
    std::vector<Change> changes;
    std::vector<std::string> gestures;
    bool inBlock = false;
};
} // namespace

TEST(MidiLearn, TheHostHearsOfAControllersMoveFromTheMessageThreadAsAnEditOfItsOwn)
{
    Playing playing;
    playing.bind(74, P::cutoff, 127); // the value it holds: nothing to tell
    auto& learn = playing.processor.getMidiLearn();
    auto* parameter = playing.processor.apvts.getParameter("cutoff");

    HostEar host;
    playing.processor.addListener(&host);
    const int cutoff = parameter->getParameterIndex();
    const auto begin = "begin " + std::to_string(cutoff), end = "end " + std::to_string(cutoff);
    host.inBlock = true;
    // Three moves wait together, and the delivery below tells just the last: one change of 32/127,
    // inside one gesture.
    for (int value : { 30, 31, 32 })
        playing.block(controlChange(74, value));
    host.inBlock = false;
    EXPECT_TRUE(host.changes.empty()) << "nothing is told from the audio thread";

    learn.deliverChanges();
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_EQ(host.changes[0].index, cutoff);
    EXPECT_FLOAT_EQ(host.changes[0].value, 32.0f / 127.0f);
    EXPECT_EQ(host.gestures, (std::vector<std::string>{ begin, end }));
    EXPECT_EQ(raw(playing.processor, "cutoff"), 32.0f) << "the tree holds the value once told";
    learn.deliverChanges();
    EXPECT_EQ(host.changes.size(), 1u) << "told once";

    // The host sends 32 back late, after the controller went on to 50: 50 stands.
    playing.block(controlChange(74, 50));
    // This puts the parameter back to 32 while the 50 is still untold. The delivery must write the
    // 50 again, and one more block then carries it to the engine.
    parameter->setValueNotifyingHost(32.0f / 127.0f);
    playing.block();
    learn.deliverChanges();
    EXPECT_FLOAT_EQ(host.changes.back().value, 50.0f / 127.0f);
    EXPECT_EQ(valueNow(playing.processor, "cutoff"), 50.0f);
    playing.block();
    EXPECT_EQ(playing.processor.getEngine().getParams().cutoff, 50.0f);

    // The controller's last value is told even when the parameter already held it.
    playing.block(controlChange(74, 40));
    // The 40 is still untold when the host sets 45, so the controller's own 45 finds nothing to
    // move. It must still replace the waiting 40, or the delivery would pull the parameter back.
    parameter->setValueNotifyingHost(45.0f / 127.0f);
    playing.block(controlChange(74, 45));
    learn.deliverChanges();
    EXPECT_FLOAT_EQ(host.changes.back().value, 45.0f / 127.0f);
    EXPECT_EQ(valueNow(playing.processor, "cutoff"), 45.0f);

    // While the window holds a gesture open, the move is told inside it.
    host.gestures.clear();
    // A gesture opened by the delivery as well would leave two begins and two ends in the list.
    parameter->beginChangeGesture();
    playing.block(controlChange(74, 60));
    learn.deliverChanges();
    parameter->endChangeGesture();
    EXPECT_EQ(host.gestures, (std::vector<std::string>{ begin, end }));
    // The processor holds a bare pointer to the listener, which is destroyed before it.
    playing.processor.removeListener(&host);
}
