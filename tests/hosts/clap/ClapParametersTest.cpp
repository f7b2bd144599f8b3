// What a CLAP host does with parameters beyond setting them: controller pages, modulation,
// values flushed while inactive, and a learned MIDI controller.
#include "ClapTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>

using namespace quelo::claphost;

namespace
{
// The length of each playWith render, and the same 9600 frames the flush test gets from the
// renderer for 0.2 seconds.
constexpr uint64_t frames = 9600;

/** Every parameter the plug-in shows, by id. */
std::map<clap_id, clap_param_info_t> shownParameters(Instance& instance)
{
    std::map<clap_id, clap_param_info_t> shown;
    const auto* params = instance.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    // Without the params extension the loop never runs and the map stays empty, which the callers'
    // check for 31 entries catches.
    for (uint32_t i = 0; params != nullptr && i < params->count(instance.plugin()); ++i)
    {
        // The struct is zeroed for each index, and an index whose get_info fails adds nothing. Two
        // parameters sharing an id would take one entry, so the callers' count falls short in
        // either case.
        clap_param_info_t info{};
        if (params->get_info(instance.plugin(), i, &info))
            shown[info.id] = info;
    }
    return shown;
}

double valueOf(Instance& instance, const char* id)
{
    // ADD_FAILURE marks the test as failed but lets it run on, since gtest's ASSERT macros cannot
    // be used in a function that returns a value.
    double value = -1;
    const auto* params = instance.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    if (params == nullptr || !params->get_value(instance.plugin(), idOf(id), &value))
        ADD_FAILURE() << "no value for " << id;
    return value;
}

/** A held note with a parameter set, and modulated, at frame 0; the rest in blocks of 256. */
Stereo playWith(Instance& instance, const char* id, double value, std::optional<double> modulation,
                const std::function<void(uint64_t, EventList&)>& more = {})
{
    const auto rendered = instance.render(
        sampleRate, frames, [](uint64_t) { return 256u; },
        [&](uint64_t start, uint32_t, EventList& events)
        {
            // All of these go into the first block at offset 0, with the note last in the list, so
            // it starts with the settings already sent. Resonance is 90 in each render, which
            // leaves only the given value and modulation to make two renders differ.
            if (start == 0)
            {
                events.paramValue(0, idOf("resonance"), 90);
                events.paramValue(0, idOf(id), value);
                if (modulation)
                    events.paramMod(0, idOf(id), *modulation);
                events.noteOn(0, 45, 1.0);
            }
            // An empty std::function throws when called, hence the test. Events added here for the
            // first block come after the note.
            if (more)
                more(start, events);
        });
    return { rendered.left, rendered.right };
}

Stereo playWith(const char* id, double value, std::optional<double> modulation = std::nullopt)
{
    // A fresh instance for each call, so nothing from an earlier render can carry over into the
    // comparison.
    Instance instance(bundle(), pluginId);
    return playWith(instance, id, value, modulation);
}

/** A state of the instrument: its XML in JUCE's binary wrapping ("VC2!", the text's length, the
    text and a zero). */
std::vector<uint8_t> stateFromXml(const std::string& xml)
{
    std::vector<uint8_t> data{ 'V', 'C', '2', '!' };
    const auto size = (uint32_t) xml.size();
    // Lowest byte first: a text of 300 bytes (0x12C) gives 2C 01 00 00. The length leaves out the
    // closing zero.
    for (int i = 0; i < 4; ++i)
        data.push_back((uint8_t) (size >> (8 * i)));
    data.insert(data.end(), xml.begin(), xml.end());
    data.push_back(0);
    return data;
}
} // namespace

TEST(ClapParameters, RemoteControlPagesCoverEveryParameterOnceInThePanelsOrder)
{
    Instance instance(bundle(), pluginId);
    const auto* remote = instance.extension<clap_plugin_remote_controls_t>(CLAP_EXT_REMOTE_CONTROLS);
    ASSERT_NE(remote, nullptr);
    const auto shown = shownParameters(instance);
    ASSERT_EQ(shown.size(), 31u);

    std::vector<std::string> names;
    std::set<clap_id> covered, pageIds;
    for (uint32_t i = 0; i < remote->count(instance.plugin()); ++i)
    {
        clap_remote_controls_page_t page{};
        ASSERT_TRUE(remote->get(instance.plugin(), i, &page));
        names.emplace_back(page.page_name);
        // insert() reports false in second when the id was already there.
        EXPECT_TRUE(pageIds.insert(page.page_id).second) << "page ids are unique";
        for (const auto id : page.param_ids)
        {
            // A page has a fixed number of slots, and those it does not use hold CLAP_INVALID_ID.
            if (id == CLAP_INVALID_ID)
                continue;
            EXPECT_TRUE(shown.count(id) == 1) << page.page_name << ": " << id << " is no parameter";
            covered.insert(id);
        }
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{ "Oscillator", "Part Common", "Modulation", "Filter", "FX1", "FX2", "FX3" }));
    // Each id gathered was checked against the shown parameters, so reaching 31 different ones
    // means that none is missing from the pages.
    EXPECT_EQ(covered.size(), 31u);
    clap_remote_controls_page_t first{};
    ASSERT_TRUE(remote->get(instance.plugin(), 0, &first));
    EXPECT_EQ(first.param_ids[0], idOf("oscType"));
    EXPECT_EQ(first.param_ids[1], idOf("wave"));
}

TEST(ClapParameters, OnlyTheContinuousControlsCanBeModulated)
{
    // The 0..127 panel controls; the rest are lists and switches, which a modulation would jump.
    const std::set<clap_id> continuous{ idOf("tune"),     idOf("edit1"),     idOf("edit2"),    idOf("glide"),
                                        idOf("cutoff"),   idOf("resonance"), idOf("egInt"),    idOf("drive"),
                                        idOf("egTime"),   idOf("fx1Edit1"),  idOf("fx1Edit2"), idOf("fx2Edit1"),
                                        idOf("fx2Edit2"), idOf("fx3Edit1"),  idOf("fx3Edit2"), idOf("modDepth"),
                                        idOf("modSpeed") };
    Instance instance(bundle(), pluginId);
    const auto shown = shownParameters(instance);
    ASSERT_EQ(shown.size(), 31u);
    for (const auto& [id, info] : shown)
    {
        // Compared both ways: a listed control without the flag fails, and so does one of the
        // other 14 parameters with it.
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_MODULATABLE) != 0, continuous.count(id) == 1) << info.name;
        EXPECT_EQ(info.flags & (CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID | CLAP_PARAM_IS_MODULATABLE_PER_KEY |
                                CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL | CLAP_PARAM_IS_MODULATABLE_PER_PORT),
                  0u)
            << info.name;
    }
}

TEST(ClapParameters, AModulatedCutoffSoundsLikeTheValuePlusTheAmountAndChangesNothingStored)
{
    const auto at70 = playWith("cutoff", 70, std::nullopt);
    ASSERT_EQ(at70.left.size(), frames);
    // Guards the comparison below: if cutoff 40 and 70 sounded alike, matching at70 would prove
    // nothing about the modulation.
    ASSERT_FALSE(at70.left == playWith("cutoff", 40, std::nullopt).left);

    Instance modulated(bundle(), pluginId);
    // The base value 40 plus an amount of 30 must give the sound of a plain 70, sample for sample.
    const auto played = playWith(modulated, "cutoff", 40, 30.0);
    EXPECT_TRUE(played.left == at70.left && played.right == at70.right);

    // The value, what the host reads back, and the saved state stay the parameter's own.
    EXPECT_EQ(valueOf(modulated, "cutoff"), 40.0);
    // This instance gets the same events apart from the modulation, so the two saved states can be
    // compared whole.
    Instance plain(bundle(), pluginId);
    playWith(plain, "cutoff", 40, std::nullopt);
    EXPECT_EQ(modulated.saveState(), plain.saveState());
    for (const auto& sent : modulated.sentValues)
        EXPECT_NE(sent.id, idOf("cutoff")) << "the host is told of no new value";

    // Beyond the range it stops at the range's ends.
    EXPECT_TRUE(playWith("cutoff", 100, 500.0).left == playWith("cutoff", 127).left);
    // 100 - 500 would be -400 and is held at 0, just as 100 + 500 above is held at 127.
    EXPECT_TRUE(playWith("cutoff", 100, -500.0).left == playWith("cutoff", 0).left);
}

TEST(ClapParameters, AModulationEndsWithAnAmountOfZeroAndWhenTheHostDeactivates)
{
    const auto at40 = playWith("cutoff", 40, std::nullopt), at70 = playWith("cutoff", 70, std::nullopt);
    ASSERT_EQ(at40.left.size(), frames);

    // A modulation ended at a block's start is heard up to that block only.
    Instance ended(bundle(), pluginId);
    const auto played = playWith(ended, "cutoff", 40, 30.0,
                                 [](uint64_t start, EventList& events)
                                 {
                                     // The ending event sits 10 frames into the block at 4096 (16
                                     // blocks of 256), yet the checks below split at 4096 itself:
                                     // the new amount counts for the whole block it arrives in.
                                     if (start == 4096)
                                         events.paramMod(10, idOf("cutoff"), 0.0);
                                 });
    ASSERT_EQ(played.left.size(), frames);
    EXPECT_TRUE(std::equal(played.left.begin(), played.left.begin() + 4096, at70.left.begin()));
    EXPECT_FALSE(std::equal(played.left.begin() + 4096, played.left.end(), at70.left.begin() + 4096));

    // render() deactivates at its end: the next activation plays the parameter's own value.
    Instance reactivated(bundle(), pluginId);
    // Only the state this leaves behind matters. The second render on the same instance sends no
    // modulation event at all, so an amount kept across the deactivation would be heard in it.
    playWith(reactivated, "cutoff", 40, 30.0);
    const auto again = playWith(reactivated, "cutoff", 40, std::nullopt);
    EXPECT_TRUE(again.left == at40.left);
}

TEST(ClapParameters, ValuesFlushedWhileInactiveReachTheStateAndTheNextActivation)
{
    Instance instance(bundle(), pluginId);
    // No activate() or render() has run yet, so these values reach the plug-in through the flush
    // alone.
    EventList values;
    values.paramValue(0, idOf("cutoff"), 30);
    values.paramValue(0, idOf("fx1Type"), 11);
    values.paramValue(0, idOf("fxSelect"), 1);
    ASSERT_TRUE(instance.flushParameters(values));
    EXPECT_EQ(valueOf(instance, "cutoff"), 30.0);
    EXPECT_EQ(valueOf(instance, "fx1Type"), 11.0);

    // The saved state holds them: a second instance restored from it plays as the renderer does
    // with them set.
    Instance restored(bundle(), pluginId);
    // The state is taken before either instance plays, so it holds just what the flush put there.
    ASSERT_TRUE(restored.loadState(instance.saveState()));
    const auto expected = renderedByTheRenderer("--length 0.2 --block-size 256 --set cutoff=30 --set fx1Type=11 "
                                                "--set fxSelect=1 --note 45:0:0.15");
    ASSERT_EQ(expected.left.size(), 9600u);
    for (auto* played : { &instance, &restored })
    {
        const auto sound = played->render(
            sampleRate, 9600, [](uint64_t) { return 256u; },
            [](uint64_t start, uint32_t, EventList& events)
            {
                if (start == 0)
                    events.noteOn(0, 45, 100.0 / 127.0);
                // The renderer's note lasts 0.15 seconds, 7200 frames at 48000 Hz. That falls
                // inside the block starting at 7168, at offset 32, and the release must land on
                // that exact frame for the samples to match.
                if (start == 7168)
                    events.noteOff(32, 45);
            });
        EXPECT_TRUE(sound.left == expected.left) << (played == &instance ? "flushed" : "restored");
    }
}

TEST(ClapParameters, ALearnedControllerSentAsClapMidiMovesItsParameterAndTheHostHearsOfIt)
{
    Instance instance(bundle(), pluginId);
    // A state that binds controller 74 to the cutoff, as a saved MIDI learn does.
    ASSERT_TRUE(instance.loadState(
        stateFromXml(R"(<?xml version="1.0" encoding="UTF-8"?><Quelovst><PARAM id="cutoff" value="127.0"/>)"
                     R"(<MIDI_LEARN><BINDING cc="74" id="cutoff"/></MIDI_LEARN></Quelovst>)")));
    // Activated by hand because render() deactivates at its end, and here the instance has to stay
    // active between two process calls.
    ASSERT_TRUE(instance.activate(sampleRate, 512));
    std::vector<float> left(512), right(512);
    EventList events;
    // 0xb3 is a control change (0xb0) on channel index 3, followed by controller 74 and value 20.
    // The state starts the cutoff at 127, so reading back 20 shows that the controller moved it.
    events.midi(100, 0xb3, 74, 20); // on channel 4: controllers are heard on every channel
    ASSERT_TRUE(instance.processBlock(left.data(), right.data(), 512, events));
    EXPECT_EQ(valueOf(instance, "cutoff"), 20.0);

    // The host hears of it from the plug-in's main thread, in its next process or flush.
    for (int i = 0; i < 10; ++i)
    {
        // Callbacks the plug-in has asked for run here, on the test's own thread. Ten rounds with
        // 10 ms pauses leave time for a request that arrives late.
        instance.runMainThreadCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Without this the controller message would be sent a second time, and the value reported
    // could come from that one instead of the first.
    events.clear();
    ASSERT_TRUE(instance.processBlock(left.data(), right.data(), 512, events));
    bool told = false;
    // One matching entry is enough, whatever else was sent before or after it.
    for (const auto& sent : instance.sentValues)
        told = told || (sent.id == idOf("cutoff") && sent.value == 20.0);
    EXPECT_TRUE(told) << instance.sentValues.size() << " values sent";
    instance.deactivate();
    const auto saved = instance.saveState();
    // Built from iterators, because the length bytes ahead of the XML can be zero and would end a
    // C string early.
    EXPECT_NE(std::string(saved.begin(), saved.end()).find(R"(id="cutoff" value="20.0")"), std::string::npos);
}
