// The CLAP bundle in a host of our own, against the renderer's output and parameter listing.
#include "ClapTestSupport.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <X11/Xlib.h>
#endif

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

using namespace quelo::claphost;

namespace
{
// One row of the renderer's listing, against which the parameter test checks the plug-in. The
// choices stay empty for a parameter whose range field carries no names.
struct Listed
{
    std::string id, name, kind;
    double minimum = 0, maximum = 0, defaultValue = 0;
    std::vector<std::string> choices; // the names of a choice, by raw value
};

/** The renderer's --list-params: ID, name, kind, "min..max[ (names)]", default. */
std::vector<Listed> listedParameters()
{
    std::vector<Listed> all;
    std::istringstream lines(runCommand(quoted(QUELOVST_RENDER_PATH) + " --list-params"));
    std::string line;
    std::getline(lines, line); // header
    while (std::getline(lines, line))
    {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        // A line without exactly five tab-separated fields, such as a blank one, is passed over
        // silently. The parameter test's check for 31 rows is what notices a lost parameter.
        if (fields.size() != 5)
            continue;
        Listed p;
        p.id = fields[0];
        p.name = fields[1];
        p.kind = fields[2];
        // The first ".." separates the two ends. For "0..2 (A, B, C)" the minimum is read from "0"
        // and the maximum from "2 (A, B, C)", where stod stops at the space and gives 2.
        const auto dots = fields[3].find("..");
        p.minimum = std::stod(fields[3].substr(0, dots));
        p.maximum = std::stod(fields[3].substr(dots + 2));
        if (const auto open = fields[3].find(" ("); open != std::string::npos)
        {
            // Cuts out what stands between " (" and the closing bracket. "0..2 (A, B, C)" has 14
            // characters and its " (" at 4, so 7 characters from position 6 are taken: "A, B, C".
            // The bracket must be the field's last character.
            std::istringstream names(fields[3].substr(open + 2, fields[3].size() - open - 3));
            // Splits at the commas and drops the blanks in front of each name, so a name must
            // neither contain a comma nor be blank: substr throws when there is no other character
            // to start from.
            for (std::string name; std::getline(names, name, ',');)
                p.choices.push_back(name.substr(name.find_first_not_of(' ')));
        }
        p.defaultValue = std::stod(fields[4]);
        all.push_back(p);
    }
    return all;
}

/** The phrase every playback test uses: three notes, one of them overlapping for legato. */
struct PhraseNote
{
    int key;
    // Both in seconds from the start of the render.
    double start, length;
};
// Key 48 sounds from 0.05 to 0.45 s and 55 starts at 0.3 s, which gives the overlap of 0.15 s. Key
// 60 starts at 1.0 s, after 55 has ended at 0.8 s, and ends at 1.25 s, which leaves 0.75 s for the
// tail.
const PhraseNote phrase[] = { { 48, 0.05, 0.4 }, { 55, 0.3, 0.5 }, { 60, 1.0, 0.25 } };
// Sets both the renderer's --length and totalFrames, so the two renders that are compared have the
// same length.
constexpr double phraseSeconds = 2.0;

/** The sound the playback tests use, set as parameter events at frame 0 and as --set options. */
const std::pair<const char*, double> sound[] = { { "oscType", 3 },    { "wave", 2 },    { "cutoff", 70 },
                                                 { "resonance", 60 }, { "ampEg", 1 },   { "egTime", 70 },
                                                 { "fxSelect", 1 },   { "fx1Type", 1 }, { "fx1Edit2", 100 } };

// Has to equal the --bpm that reference() passes, or the plug-in and the renderer would run at
// different tempos.
constexpr double phraseTempo = 97.0; // not the 120 a processor assumes without a transport

// Renders the phrase with the renderer's command line as the expected result. Without the sound it
// gives the default one, which the state test uses as a counterexample.
Stereo reference(int blockSize, bool withSound = true)
{
    std::string arguments =
        "--bpm 97 --length " + std::to_string(phraseSeconds) + " --block-size " + std::to_string(blockSize);
    // The values are cut to whole numbers for the command line while phraseEvents() sends them as
    // doubles, so an entry of the sound with a fraction would differ between the two sides.
    if (withSound)
        for (const auto& [id, value] : sound)
            arguments += " --set " + std::string(id) + "=" + std::to_string((int) value);
    for (const auto& n : phrase)
        arguments +=
            " --note " + std::to_string(n.key) + ":" + std::to_string(n.start) + ":" + std::to_string(n.length);
    return renderedByTheRenderer(arguments);
}

/** The phrase's notes that fall into a block, at their frames. */
void phraseNotes(uint64_t start, uint32_t frames, EventList& events)
{
    // Note by note, not by time: the events stay in time order as long as a block is shorter than
    // the 0.15 s between the start of 55 and the end of 48.
    for (const auto& n : phrase)
    {
        // Frames are counted from the start of the render and rounded once, independent of the
        // blocks. At a rate of 48000, for example, 0.05 s is frame 2400, which a block starting at
        // 2048 receives at its frame 352.
        const auto on = (uint64_t) std::llround(n.start * sampleRate);
        const auto off = (uint64_t) std::llround((n.start + n.length) * sampleRate);
        // The block's end is excluded, so an event on a boundary belongs to the next block alone
        // and is neither lost nor sent twice. The velocity is the 100 that phraseAsMidi() sends as
        // a byte.
        if (on >= start && on < start + frames)
            events.noteOn((uint32_t) (on - start), (int16_t) n.key, 100.0 / 127.0);
        if (off >= start && off < start + frames)
            events.noteOff((uint32_t) (off - start), (int16_t) n.key);
    }
}

/** The sound's parameter values at frame 0, then the phrase's notes. */
void phraseEvents(uint64_t start, uint32_t frames, EventList& events)
{
    // Sent once, in the first block and ahead of its notes, so the first note already starts with
    // this sound.
    if (start == 0)
        for (const auto& [id, value] : sound)
            events.paramValue(0, idOf(id), value);
    phraseNotes(start, frames, events);
}

/** Where two renders first differ, and their loudest samples, for a failure's message. */
std::string difference(const std::vector<float>& a, const std::vector<float>& b)
{
    float peakA = 0, peakB = 0;
    for (const float x : a)
        peakA = std::max(peakA, std::abs(x));
    for (const float x : b)
        peakB = std::max(peakB, std::abs(x));
    // Stops at the shorter render's length if no sample differs before it, so a number equal to a
    // length in the message means that one render is the beginning of the other.
    size_t first = 0;
    while (first < a.size() && first < b.size() && a[first] == b[first])
        ++first;
    return "first difference at frame " + std::to_string(first) + " of " + std::to_string(a.size()) + "/" +
           std::to_string(b.size()) + ", peaks " + std::to_string(peakA) + " and " + std::to_string(peakB);
}

/** The phrase and its tail, in frames. */
const auto totalFrames = (uint64_t) (phraseSeconds * sampleRate);
} // namespace

TEST(Clap, TheBundleDescribesOneInstrument)
{
    // Stops here with the loader's message, since the factory used below is null when the bundle
    // did not open.
    ASSERT_TRUE(bundle().isOpen()) << bundle().error();
    const auto* factory = bundle().pluginFactory();
    ASSERT_EQ(factory->get_plugin_count(factory), 1u);
    const auto* d = factory->get_plugin_descriptor(factory, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->id, pluginId);
    EXPECT_STREQ(d->name, "Quelovst");
    EXPECT_STREQ(d->vendor, "Quelovst");
    EXPECT_STREQ(d->version, QUELOVST_PROJECT_VERSION);
    std::vector<std::string> features;
    // The features are an array of strings that ends with a null pointer. The comparison below is
    // of the whole list, so their order counts too.
    for (auto* f = d->features; f != nullptr && *f != nullptr; ++f)
        features.emplace_back(*f);
    EXPECT_EQ(features, (std::vector<std::string>{ "instrument", "synthesizer", "mono", "stereo" }));
    // An id the factory does not know must give no plug-in; the Instance object itself still
    // exists and holds null.
    const Instance other(bundle(), "org.quelovst.other");
    EXPECT_EQ(other.plugin(), nullptr);
}

TEST(Clap, TakesNotesOnOnePortAndPlaysOneStereoOutput)
{
    Instance instance(bundle(), pluginId);
    ASSERT_NE(instance.plugin(), nullptr);

    const auto* notes = instance.extension<clap_plugin_note_ports_t>(CLAP_EXT_NOTE_PORTS);
    ASSERT_NE(notes, nullptr);
    ASSERT_EQ(notes->count(instance.plugin(), true), 1u);
    EXPECT_EQ(notes->count(instance.plugin(), false), 0u);
    clap_note_port_info_t note{};
    ASSERT_TRUE(notes->get(instance.plugin(), 0, true, &note));
    // CLAP notes are preferred: only they can release or choke every key at once.
    EXPECT_EQ(note.preferred_dialect, (uint32_t) CLAP_NOTE_DIALECT_CLAP);
    // Masked to the two dialects, so that a port which supports further ones passes as well.
    EXPECT_EQ(note.supported_dialects & (CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI),
              (uint32_t) (CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI));

    const auto* audio = instance.extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->count(instance.plugin(), true), 0u);
    ASSERT_EQ(audio->count(instance.plugin(), false), 1u);
    clap_audio_port_info_t port{};
    ASSERT_TRUE(audio->get(instance.plugin(), 0, false, &port));
    EXPECT_EQ(port.channel_count, 2u);
    EXPECT_STREQ(port.port_type, CLAP_PORT_STEREO);
    EXPECT_TRUE((port.flags & CLAP_AUDIO_PORT_IS_MAIN) != 0);
}

TEST(Clap, ShowsThe31ParametersWithTheirNamesRangesDefaultsAndStableIds)
{
    Instance instance(bundle(), pluginId);
    const auto* params = instance.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    ASSERT_NE(params, nullptr);

    // Keyed by id, because the listing is matched by id and not by position. Each match is erased
    // below, and what remains at the end is a parameter the renderer does not list.
    std::map<clap_id, clap_param_info_t> shown;
    for (uint32_t i = 0; i < params->count(instance.plugin()); ++i)
    {
        clap_param_info_t info{};
        ASSERT_TRUE(params->get_info(instance.plugin(), i, &info));
        shown[info.id] = info;
    }

    const auto listed = listedParameters();
    ASSERT_EQ(listed.size(), 31u);
    for (const auto& p : listed)
    {
        // The id is derived from the listing's text ID, so a parameter that changes its id fails
        // here even if its name and range are unchanged.
        const auto found = shown.find(idOf(p.id));
        ASSERT_NE(found, shown.end()) << p.id << " is not shown under its stable id";
        const auto& info = found->second;
        EXPECT_EQ(std::string(info.name), p.name);
        EXPECT_EQ(info.min_value, p.minimum) << p.id;
        EXPECT_EQ(info.max_value, p.maximum) << p.id;
        EXPECT_EQ(info.default_value, p.defaultValue) << p.id;
        EXPECT_TRUE((info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0) << p.id;

        double value = 0;
        ASSERT_TRUE(params->get_value(instance.plugin(), info.id, &value));
        EXPECT_EQ(value, p.defaultValue) << p.id;

        // Values across the range and its ends read back from their texts; a choice's text is its name.
        std::vector<double> values{ p.maximum };
        // About ten values from the minimum up, in whole steps. For 0..127 the step is floor(127 /
        // 9) = 14, giving 0, 14 and so on to 126; for 0..3 it is 1. The loop stops short of the
        // maximum, which is already in the list.
        for (double v = p.minimum; v < p.maximum; v += std::max(1.0, std::floor((p.maximum - p.minimum) / 9.0)))
            values.push_back(v);
        for (const double v : values)
        {
            char text[256] = {};
            ASSERT_TRUE(params->value_to_text(instance.plugin(), info.id, v, text, sizeof text)) << p.id;
            double back = -1;
            ASSERT_TRUE(params->text_to_value(instance.plugin(), info.id, text, &back)) << p.id << " '" << text << "'";
            EXPECT_EQ(back, v) << p.id << " '" << text << "'";
            if (!p.choices.empty())
            {
                // The value is the index into the names, so a choice's range has to start at 0 and
                // have a name for each value; at() throws where one is missing.
                EXPECT_EQ(std::string(text), p.choices.at((size_t) v)) << p.id;
            }
        }
        shown.erase(found);
    }
    for (const auto& [id, info] : shown)
        ADD_FAILURE() << "the wrapper adds a parameter: " << info.name;
}

/** The phrase's notes as MIDI messages: the other dialect a host may send. */
void phraseAsMidi(uint64_t start, uint32_t frames, EventList& events)
{
    // The parameters still go as CLAP events, and only the notes change their dialect, so a
    // difference from the CLAP plan comes from the note handling.
    if (start == 0)
        for (const auto& [id, value] : sound)
            events.paramValue(0, idOf(id), value);
    for (const auto& n : phrase)
    {
        const auto on = (uint64_t) std::llround(n.start * sampleRate);
        const auto off = (uint64_t) std::llround((n.start + n.length) * sampleRate);
        // Status 0x90 is a note-on and 0x80 a note-off, both on the first MIDI channel.
        if (on >= start && on < start + frames)
            events.midi((uint32_t) (on - start), 0x90, (uint8_t) n.key, 100);
        if (off >= start && off < start + frames)
            events.midi((uint32_t) (off - start), 0x80, (uint8_t) n.key, 0);
    }
}

// Sets the transport's tempo before rendering and plays the phrase with its tail. By default the
// sound is sent too; pass phraseNotes to leave the instance's own sound in place.
Instance::Rendered playPhrase(Instance& instance, const std::function<uint32_t(uint64_t)>& blocks,
                              const Instance::EventsForBlock& events = phraseEvents)
{
    instance.tempo = phraseTempo;
    return instance.render(sampleRate, totalFrames, blocks, events);
}

/** The audio thread of a host: plays blocks, with the events `eventsFor` gives each, until it is
    destroyed, so that a failed assertion cannot leave it running. */
class AudioThread
{
public:
    // The thread starts within the constructor. The instance must already be activated for at
    // least this block size, and must outlive this object, as the thread holds a reference to it.
    AudioThread(Instance& instance, uint32_t blockSize, std::function<void(int block, EventList&)> eventsFor)
        : thread(
              [this, &instance, blockSize, eventsFor]
              {
                  std::vector<float> left(blockSize), right(blockSize);
                  EventList events;
                  for (int block = 0; playing; ++block)
                  {
                      events.clear();
                      eventsFor(block, events);
                      // A refused or failed block ends the loop for good. The count then stands
                      // still, which the tests notice by asking for a minimum number of blocks.
                      if (!instance.processBlock(left.data(), right.data(), blockSize, events))
                          break;
                      ++played;
                  }
                  // Called here because processing has to end on the audio thread, and before the
                  // main thread deactivates the plug-in.
                  instance.stopProcessing();
              })
    {
    }
    ~AudioThread()
    {
        // The flag is read between blocks, so the block in progress is finished first. Once join()
        // returns, processing has stopped and the main thread may deactivate.
        playing = false;
        thread.join();
    }
    int blocks() const { return played.load(); }

private:
    std::atomic<bool> playing{ true };
    std::atomic<int> played{ 0 };
    // Declared last, because members are initialised in this order: the thread uses both atomics
    // as soon as it starts.
    std::thread thread;
};

#ifndef _WIN32 // the window tests use X11; under Wine the window is not tried yet
/** The host's window on the X display, for the plug-in's window to go into. */
struct HostWindow
{
    // Null without an X server; the parent then stays 0, and the tests check the display before
    // they use either.
    Display* display = XOpenDisplay(nullptr);
    Window parent = 0;

    HostWindow()
    {
        if (display == nullptr)
            return;
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1240, 720, 0, 0, 0);
        XMapWindow(display, parent);
        // Waits until the server has handled the requests, so that the window exists before its id
        // is handed on.
        XSync(display, False);
    }
    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }
    clap_window_t forPlugin() const
    {
        // The api string says which member of the structure's union is valid, here the X11 window
        // id.
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = parent;
        return window;
    }
};
#endif

TEST(Clap, PlaysAPhraseBitIdenticalToTheRendererInAnyBlockSizeAndEitherNoteDialect)
{
    const auto expected = reference(512);
    ASSERT_EQ(expected.left.size(), totalFrames);
    struct Plan
    {
        const char* name;
        std::function<uint32_t(uint64_t)> blocks;
        Instance::EventsForBlock events;
    };
    // The changing plan gives sizes from 1 to 700 that depend on the start frame alone, so each
    // run repeats them: 1 at frame 0, then 1 + 7919 % 700 = 220 at frame 1, then 100 at frame 221.
    const Plan plans[] = {
        { "512", [](uint64_t) { return 512u; }, phraseEvents },
        { "64", [](uint64_t) { return 64u; }, phraseEvents },
        { "changing", [](uint64_t start) { return (uint32_t) (1 + (start * 7919) % 700); }, phraseEvents },
        { "512, as MIDI", [](uint64_t) { return 512u; }, phraseAsMidi },
    };
    for (const auto& plan : plans)
    {
        // A new instance for each plan, so no sounding note or parameter is carried over from the
        // one before.
        Instance instance(bundle(), pluginId);
        const auto played = playPhrase(instance, plan.blocks, plan.events);
        EXPECT_TRUE(played.left == expected.left) << plan.name << ": " << difference(played.left, expected.left);
        EXPECT_TRUE(played.right == expected.right) << plan.name;
    }
}

TEST(Clap, AStateSavedByOneInstanceLoadsIntoAnotherWithTheSameBytesAndSound)
{
    Instance first(bundle(), pluginId);
    const auto played = playPhrase(first, [](uint64_t) { return 256u; });
    ASSERT_EQ(played.left.size(), totalFrames);
    // Saved after playing, so the state contains the values that arrived as events during the
    // render.
    const auto saved = first.saveState();
    ASSERT_FALSE(saved.empty());

    Instance second(bundle(), pluginId);
    ASSERT_TRUE(second.loadState(saved));
    // Saving again right after loading must reproduce the bytes, which shows that nothing in the
    // state is lost or altered on the way in.
    EXPECT_EQ(second.saveState(), saved);
    // The second instance plays the phrase without being sent the sound: the state brought it.
    const auto replayed = playPhrase(
        second, [](uint64_t) { return 256u; }, phraseNotes);
    EXPECT_TRUE(replayed.left == played.left);
    EXPECT_TRUE(replayed.right == played.right);
    // Without this the comparison above could pass with a state that carries nothing, if both
    // instances had played the default sound.
    EXPECT_FALSE(replayed.left == reference(256, false).left) << "the state's sound, not the default one";
}

TEST(Clap, AParameterChangeInsideABlockTakesEffectAtTheBlockStart)
{
    // The processor reads its parameters once per block, in every format; the wrapper hands it a
    // block's parameter events before the block.
    const auto play = [](std::optional<uint32_t> changeAt)
    {
        Instance instance(bundle(), pluginId);
        return instance.render(
            sampleRate, 4096, [](uint64_t) { return 512u; },
            [changeAt](uint64_t start, uint32_t, EventList& events)
            {
                // A held note with the cutoff fully open, so that lowering the cutoff later is
                // clearly audible.
                if (start == 0)
                {
                    events.noteOn(0, 57, 1.0);
                    events.paramValue(0, idOf("cutoff"), 127);
                }
                // With blocks of 512, the third one starts at 1024. The test is whether there is a
                // change at all: a change at frame 0 counts, and only nullopt sends none.
                if (start == 1024 && changeAt)
                    events.paramValue(*changeAt, idOf("cutoff"), 20);
            });
    };
    const auto atStart = play(0u), inside = play(300u), never = play(std::nullopt);
    // The lengths are asserted first because the range comparisons below read up to frame 1536
    // without checking.
    ASSERT_EQ(atStart.left.size(), 4096u);
    ASSERT_EQ(inside.left.size(), 4096u);
    ASSERT_EQ(never.left.size(), 4096u);
    EXPECT_TRUE(inside.left == atStart.left);
    EXPECT_TRUE(inside.right == atStart.right);
    // Up to frame 1024 the change has not been sent, so the renders agree; in the 512 frames after
    // it they must differ.
    EXPECT_TRUE(std::equal(never.left.begin(), never.left.begin() + 1024, atStart.left.begin()));
    EXPECT_FALSE(std::equal(never.left.begin() + 1024, never.left.begin() + 1536, atStart.left.begin() + 1024))
        << "the change is heard from the block it arrives in";
}

TEST(Clap, IsActivatedAndPlayedOnThreadsOtherThanTheOneThatMadeIt)
{
    // CLAP asks for these calls on one main thread; a host that moves them, as some do, still gets
    // the same sound.
    std::unique_ptr<Instance> instance;
    // Each thread is joined at once, so the calls move between threads but never overlap.
    // Creation, playing and destruction take place on three separate threads.
    std::thread([&] { instance = std::make_unique<Instance>(bundle(), pluginId); }).join();
    ASSERT_NE(instance->plugin(), nullptr);
    Instance::Rendered played;
    std::thread([&] { played = playPhrase(*instance, [](uint64_t) { return 512u; }); }).join();
    const auto expected = reference(512);
    ASSERT_EQ(played.left.size(), expected.left.size());
    EXPECT_TRUE(played.left == expected.left);
    std::thread([&] { instance.reset(); }).join();
}

#ifndef _WIN32 // the window tests use X11; under Wine the window is not tried yet
/** The mapped children of a window and their sizes. */
std::vector<std::pair<unsigned, unsigned>> mappedChildren(Display* display, Window parent)
{
    std::vector<std::pair<unsigned, unsigned>> sizes;
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    // XQueryTree returns 0 on failure, which is reported as no children.
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0)
        return sizes;
    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes attributes{};
        // IsViewable requires the ancestors to be mapped as well, so the parent must be on the
        // display for a child to count.
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            sizes.emplace_back((unsigned) attributes.width, (unsigned) attributes.height);
    }
    // Xlib allocates the list and the caller frees it; it is null when the window has no children.
    if (children != nullptr)
        XFree(children);
    return sizes;
}

TEST(Clap, TheWindowOpensShowsAndClosesTwentyTimesWhileAnotherThreadPlays)
{
    // Declared before the instance and therefore destroyed after it, so the parent window outlasts
    // the plug-in.
    const HostWindow host;
    ASSERT_NE(host.display, nullptr) << "no X display (run under xvfb-run)";
    Instance instance(bundle(), pluginId);
    const auto* gui = instance.extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
    ASSERT_NE(gui, nullptr);
    ASSERT_TRUE(gui->is_api_supported(instance.plugin(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE(instance.activate(sampleRate, 512));
    {
        // The inner scope joins the audio thread before deactivate() below, also when an assertion
        // leaves the loop early.
        const AudioThread audio(instance, 512,
                                [](int block, EventList& events)
                                {
                                    // A note at every 40th block, on the keys 48, 52 and 56 in
                                    // turn, as 0, 40 and 80 leave 0, 4 and 8 when divided by 12.
                                    if (block % 40 == 0)
                                        events.noteOn(0, (int16_t) (48 + block % 12), 0.8);
                                });
        for (int round = 0; round < 20; ++round)
        {
            ASSERT_TRUE(gui->create(instance.plugin(), CLAP_WINDOW_API_X11, false)) << "round " << round;
            uint32_t width = 0, height = 0;
            ASSERT_TRUE(gui->get_size(instance.plugin(), &width, &height));
            EXPECT_EQ(width, 1240u);
            EXPECT_EQ(height, 720u);
            const auto window = host.forPlugin();
            ASSERT_TRUE(gui->set_parent(instance.plugin(), &window));
            EXPECT_TRUE(gui->show(instance.plugin()));
            // At least 50 ms in which the plug-in's timers and file descriptors are served; its
            // window depends on the host for this.
            for (int tick = 0; tick < 5; ++tick)
            {
                instance.runMainThreadCallbacks();
                XSync(host.display, False);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // Exactly one child of the full size: a window left over from an earlier round would
            // appear as a second entry.
            EXPECT_EQ(mappedChildren(host.display, host.parent),
                      (std::vector<std::pair<unsigned, unsigned>>{ { 1240u, 720u } }))
                << "round " << round;
            gui->hide(instance.plugin());
            gui->destroy(instance.plugin());
            // Serves the callbacks once more after the editor is gone, which also exercises any
            // timer or descriptor that is still registered.
            instance.runMainThreadCallbacks();
            XSync(host.display, False);
            EXPECT_TRUE(mappedChildren(host.display, host.parent).empty()) << "round " << round;
        }
        // Shows that the audio really ran alongside the windows and did not stop at an early
        // error.
        EXPECT_GT(audio.blocks(), 20);
    }
    instance.deactivate();
}

TEST(Clap, PlaysOnOneThreadWhileTheMainThreadSavesLoadsAndOpensTheWindow)
{
    // What a host does while a project plays: save it, load another sound, open the window. Under
    // ThreadSanitizer (scripts/tsan.sh) this shows any unguarded sharing between those threads.
    const HostWindow host;
    ASSERT_NE(host.display, nullptr) << "no X display (run under xvfb-run)";
    // Plays the phrase only to take on its sound, whose saved state is then loaded into the
    // playing instance below.
    Instance other(bundle(), pluginId);
    ASSERT_EQ(playPhrase(other, [](uint64_t) { return 512u; }).left.size(), totalFrames);
    const auto otherSound = other.saveState();
    ASSERT_FALSE(otherSound.empty());

    Instance instance(bundle(), pluginId);
    const auto* gui = instance.extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
    ASSERT_NE(gui, nullptr);
    ASSERT_TRUE(instance.activate(sampleRate, 256));
    {
        // Notes, wildcard releases and automation, as a host plays a project.
        const AudioThread audio(instance, 256,
                                [](int block, EventList& events)
                                {
                                    if (block % 20 == 0)
                                        events.noteOn(0, (int16_t) (48 + block % 12), 0.8);
                                    // Ten blocks after each note-on, a release with -1 as key and
                                    // channel, and the default -1 as note id, lets go of whatever
                                    // is held.
                                    if (block % 20 == 10)
                                        events.note(CLAP_EVENT_NOTE_OFF, 5, { -1, -1 });
                                    if (block % 7 == 0)
                                        events.paramValue(3, idOf("cutoff"), block % 128);
                                });
        for (int round = 0; round < 10; ++round)
        {
            const auto saved = instance.saveState();
            EXPECT_FALSE(saved.empty()) << "round " << round;
            // Even rounds bring in the other sound, odd ones the state just saved, so both a real
            // change and a reload happen during playback.
            EXPECT_TRUE(instance.loadState(round % 2 == 0 ? otherSound : saved)) << "round " << round;
            ASSERT_TRUE(gui->create(instance.plugin(), CLAP_WINDOW_API_X11, false)) << "round " << round;
            const auto window = host.forPlugin();
            ASSERT_TRUE(gui->set_parent(instance.plugin(), &window));
            EXPECT_TRUE(gui->show(instance.plugin()));
            for (int tick = 0; tick < 3; ++tick)
            {
                instance.runMainThreadCallbacks();
                XSync(host.display, False);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            gui->hide(instance.plugin());
            gui->destroy(instance.plugin());
            instance.runMainThreadCallbacks();
        }
        EXPECT_GT(audio.blocks(), 10);
    }
    // Reached after the audio thread has been joined, so processing has already ended.
    instance.deactivate();
}
#endif
