/*
 * Tests the plug-in inside a real host, once for each format the fixture is instantiated with:
 * where its code was loaded from, whether its editor survives repeated opening during playback,
 * and which channel layouts it accepts. The three aliases name one fixture, so that each topic
 * becomes a suite of its own. The expectations for VST3 and LV2 differ, and GetParam() selects
 * between them.
 */
#include "HostFixture.h"
#include "PluginSearch.h"

#include <atomic>
#include <thread>

using namespace quelo::hosts;

namespace
{
using HostWindow = InHost;
using HostBuses = InHost;
using HostSearch = InHost;
} // namespace

TEST_P(HostSearch, LoadsTheBundleUnderTest)
{
    ASSERT_NE(plugin, nullptr);
    const auto bundle = GetParam() == Format::vst3 ? vst3BundleUnderTest() : lv2BundleUnderTest();
    const auto real = [](const juce::File& f) { return realPath(f); };
    // Both bundles are accepted below because one process may have mapped both formats. The paths
    // go through realPath since isAChildOf compares path text.
    const juce::Array<juce::File> bundles{ real(vst3BundleUnderTest()), real(lv2BundleUnderTest()) };

    bool fromThisBundle = false;
    for (const auto& object : mappedPluginObjects())
    {
        fromThisBundle = fromThisBundle || object.isAChildOf(real(bundle));
        EXPECT_TRUE(object.isAChildOf(bundles[0]) || object.isAChildOf(bundles[1]))
            << "plug-in code was loaded from " << object.getFullPathName() << ", not from the bundles under test";
    }
    EXPECT_TRUE(fromThisBundle) << "nothing of " << bundle.getFullPathName() << " is loaded";
}

TEST_P(HostWindow, OpensAndClosesTwentyTimesWhileAudioRuns)
{
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->hasEditor());

    // Shared between the audio thread and this one, hence atomic.
    std::atomic<bool> running{ true }, finite{ true };
    std::atomic<int> blocks{ 0 };
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> block(2, 512);
            juce::MidiBuffer midi;
            for (int n = 0; running.load(); ++n)
            {
                midi.clear();
                // A note starts every 20 blocks and is released ten blocks later: block 0 plays
                // key 48, block 20 key 68, block 40 key 64.
                if (n % 20 == 0)
                    midi.addEvent(juce::MidiMessage::noteOn(1, 48 + n % 24, (juce::uint8) 100), 0);
                if (n % 20 == 10)
                    midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
                block.clear();
                plugin->processBlock(block, midi);
                if (!isFinite(block))
                    finite = false;
                ++blocks;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });

    for (int round = 0; round < 20; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
        // ASSERT would return here and destroy a joinable std::thread, which terminates the
        // process.
        if (editor == nullptr)
        {
            ADD_FAILURE() << "no window in round " << round;
            break; // the audio thread is still to be joined
        }
        juce::Component desk;
        desk.setSize(editor->getWidth(), editor->getHeight());
        desk.addAndMakeVisible(*editor);
        desk.addToDesktop(0);
        desk.setVisible(true);
        runMessageLoop(60);
        EXPECT_EQ(editor->getWidth(), 1240) << "round " << round;
        EXPECT_EQ(editor->getHeight(), 720) << "round " << round;
        // The editor leaves its parent while both still exist; the steps from here to reset()
        // depend on their order.
        desk.removeChildComponent(editor.get());
        desk.removeFromDesktop();
        // JUCE's embedding of a plug-in's own X11 window answers some X events with a deferred
        // call that still refers to the embedding: those calls run before it is deleted.
        runMessageLoop(30);
        drainMessages();
        // A host tells the instance before it deletes the window (JUCE 8 editors no longer do).
        plugin->editorBeingDeleted(editor.get());
        editor.reset();
        runMessageLoop(20);
    }
    // The loop tests the flag between blocks, so join() waits for the block in progress. The
    // results are read only after that.
    running = false;
    audio.join();
    EXPECT_TRUE(finite.load());
    // Shows that audio really ran beside the windows.
    EXPECT_GT(blocks.load(), 20);
}

TEST_P(HostBuses, StereoByDefaultMonoWhereTheFormatAllowsItAndNeverMore)
{
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getBusCount(true), 0) << "no input bus";
    ASSERT_EQ(plugin->getBusCount(false), 1);
    EXPECT_EQ(plugin->getChannelLayoutOfBus(false, 0), juce::AudioChannelSet::stereo());

    // A VST3 host asks the plug-in about a layout only while it is not playing.
    plugin->releaseResources();

    // An LV2 bundle declares its ports once: the host can never ask it for another layout.
    const bool monoPossible = GetParam() == Format::vst3;
    // The braces read as no input bus and one mono output bus.
    EXPECT_EQ(plugin->checkBusesLayoutSupported({ {}, { juce::AudioChannelSet::mono() } }), monoPossible);
    for (const auto& wider : { juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::quadraphonic(),
                               juce::AudioChannelSet::create5point1() })
        EXPECT_FALSE(plugin->checkBusesLayoutSupported({ {}, { wider } })) << wider.getDescription();

    if (monoPossible)
    {
        // The layout is set while the plug-in is released, and prepareToPlay follows so that it is
        // prepared for one channel.
        ASSERT_TRUE(plugin->setBusesLayout({ {}, { juce::AudioChannelSet::mono() } }));
        plugin->prepareToPlay(48000.0, 512);
        // The note lasts 9000 of the 12288 frames, so the comparison also covers 3288 frames after
        // its release.
        const std::vector<Note> notes = { { 57, 0, 9000, 100 } };
        const auto out = play(*plugin, notes, 24 * 512);
        juce::String error;
        const auto reference = renderWithTool({ "--channels", "1" }, notes, 24 * 512, error);
        // A failed render returns an empty buffer, so its reason is reported before the samples
        // are compared.
        ASSERT_EQ(error, "");
        EXPECT_EQ(out.getNumChannels(), 1);
        EXPECT_TRUE(identical(out, reference)) << "the mono bus plays what the renderer renders in mono";
    }
}

QUELOVST_IN_EVERY_HOST(HostWindow);
QUELOVST_IN_EVERY_HOST(HostBuses);
QUELOVST_IN_EVERY_HOST(HostSearch);
