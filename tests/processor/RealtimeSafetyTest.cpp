/*
 * Proves that the audio callback neither allocates nor frees through new and delete, whatever it
 * plays. The global operators are replaced by versions that count, but they count only on a thread
 * that has raised its own flag, and the tests raise it just around processBlock. Loading banks,
 * filling MIDI buffers and opening windows may therefore allocate freely between or beside the
 * blocks. A separate total of live blocks, kept for all threads, shows whether windows leave
 * memory behind.
 */
#include "editor/PluginEditor.h"
#include "plugin/QuelovstPlugin.h"
#include "support/MessageLoop.h"
#include "support/PcmFixtures.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

// Every allocation in this binary passes through these operators, so a test can count what
// happens while the audio callback runs on its thread, and how many blocks are alive.
namespace
{
// Being per thread, the flag lets the message thread allocate while the audio thread is being
// watched, without the two getting mixed up.
thread_local bool counting = false; // set by the thread whose allocations are counted
// The totals are atomic because several threads use the operators at once. Relaxed order is
// enough, since they are plain counts and no other data is handed over through them.
std::atomic<long> allocations{ 0 };
std::atomic<long> deallocations{ 0 };
// Goes up and down whatever the flag says, so a block taken on one thread and freed on another
// still balances out.
std::atomic<long> liveBlocks{ 0 };

void* allocate(std::size_t size)
{
    if (counting)
        allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc may return null for a size of zero, but operator new has to return a real pointer
    // then too, so at least one byte is asked for.
    if (void* p = std::malloc(size == 0 ? 1 : size))
    {
        liveBlocks.fetch_add(1, std::memory_order_relaxed);
        return p;
    }
    throw std::bad_alloc();
}

void release(void* p) noexcept
{
    // Deleting null is allowed and must not be counted, or the number of live blocks would drift
    // downwards.
    if (p == nullptr)
        return;
    if (counting)
        deallocations.fetch_add(1, std::memory_order_relaxed);
    liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    // Memory comes from malloc in allocate, so it has to go back through free. Replacing only one
    // side of the pair would mix two allocators.
    std::free(p);
}
} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
// The nothrow forms report failure by returning null, so the exception from allocate has to be
// caught here; leaving a noexcept function, it would end the process.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
// The compiler may choose the sized forms of delete, so they are replaced as well and lead to the
// same count.
void operator delete(void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    release(p);
}

using namespace quelo::test;

namespace
{
// One way of playing: setUp sets parameters before the processor is prepared, and events fills the
// MIDI of each block. The name appears only in failure messages.
struct Scenario
{
    const char* name;
    std::function<void(ZYRVSTAudioProcessor&)> setUp;
    std::function<void(int block, juce::MidiBuffer&)> events;
};

/** Runs blocks through a prepared processor and returns how many allocations and frees the
    audio callback made. betweenBlocks plays the host: it fills the MIDI and changes parameters. */
std::pair<long, long> countCallbackAllocations(ZYRVSTAudioProcessor& processor, int blocks, int blockSize,
                                               const std::function<void(int block, juce::MidiBuffer&)>& betweenBlocks)
{
    // Buffers are made before the counters are reset, and the MIDI buffer gets its room in
    // advance.
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    allocations = deallocations = 0;
    for (int block = 0; block < blocks; ++block)
    {
        midi.clear();
        // The host's part runs with the flag down, so whatever it allocates isn't charged to the
        // callback.
        betweenBlocks(block, midi);
        counting = true;
        processor.processBlock(buffer, midi);
        counting = false;
    }
    return { allocations.load(), deallocations.load() };
}

std::pair<long, long> countDuringProcessing(int oscType, const Scenario& scenario, TestPlayHead* head)
{
    // A new processor for each run keeps notes, effects and bindings of one scenario from reaching
    // the next.
    ZYRVSTAudioProcessor processor;
    processor.setPlayHead(head);
    setRaw(processor, "oscType", (float) oscType);
    scenario.setUp(processor);
    processor.prepareToPlay(48000.0, 256);
    // 40 blocks of 256 samples are about 0.21 seconds at 48 kHz.
    const auto counts = countCallbackAllocations(processor, 40, 256, scenario.events);
    processor.releaseResources();
    return counts;
}
} // namespace

TEST(RealtimeSafety, ProcessBlockNeitherAllocatesNorFreesInAnyModelOrNoteHandling)
{
    const Scenario scenarios[] = {
        { "single notes", [](auto&) {},
          [](int block, juce::MidiBuffer& midi)
          {
              // Block 4 starts key 52, and block 6 releases it, as 48 + 6 - 2 is 52.
              if (block % 4 == 0)
                  midi.addEvent(juce::MidiMessage::noteOn(1, 48 + block, 1.0f), 17);
              if (block % 4 == 2)
                  midi.addEvent(juce::MidiMessage::noteOff(1, 48 + block - 2), 100);
          } },
        { "legato with glide",
          [](auto& p)
          {
              setRaw(p, "glide", 90);
              setRaw(p, "ampEg", 1);
          },
          [](int block, juce::MidiBuffer& midi)
          {
              // A new key comes early in each block, and the key from two blocks before is
              // released late: block 3 starts key 43 at sample 3 and releases 41 at sample 200.
              // Keys thus overlap, as legato needs.
              midi.addEvent(juce::MidiMessage::noteOn(1, 40 + block % 24, 0.8f), 3);
              if (block > 2)
                  midi.addEvent(juce::MidiMessage::noteOff(1, 40 + (block - 2) % 24), 200);
          } },
        { "roll at several tempi",
          [](auto& p)
          {
              setRaw(p, "roll", 1);
              setRaw(p, "rollType", 2);
              setRaw(p, "bpmSync", 1);
          },
          [](int block, juce::MidiBuffer& midi)
          {
              if (block == 0)
                  midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
              if (block == 20)
                  midi.addEvent(juce::MidiMessage::noteOn(1, 67, 1.0f), 0);
          } },
        { "16 keys held then panic",
          [](auto& p)
          {
              setRaw(p, "modType", 3);
              setRaw(p, "modDest", 3);
          },
          [](int block, juce::MidiBuffer& midi)
          {
              // The keys 36 to 51 arrive within one block, ten samples apart and each on its own
              // channel.
              if (block == 1)
                  for (int k = 0; k < 16; ++k)
                      midi.addEvent(juce::MidiMessage::noteOn(1 + k % 16, 36 + k, 0.5f), k * 10);
              if (block == 30)
                  midi.addEvent(juce::MidiMessage::allNotesOff(1), 5);
              if (block == 32)
              {
                  midi.addEvent(juce::MidiMessage::noteOn(1, 72, 1.0f), 0);
                  midi.addEvent(juce::MidiMessage::allSoundOff(2), 128);
              }
          } },
        { "controllers bound to every parameter, and a learn",
          [](auto& p)
          {
              quelo::MidiLearn::Bindings bindings;
              bindings.fill(quelo::MidiLearn::unbound);
              // Parameter i is bound to controller 40 + i, while the rest stay unbound.
              for (size_t i = 0; i < quelo::audioParameterCount; ++i)
                  bindings[i + 40] = (int8_t) i;
              p.getMidiLearn().replaceBindings(bindings);
              // Learning is armed here and completed inside the callback when controller 1
              // arrives, so the new binding is made while counting is on.
              p.getMidiLearn().learn(quelo::AudioParameter::tune); // the first controller binds
          },
          [](int block, juce::MidiBuffer& midi)
          {
              if (block == 0)
                  midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
              // The type of the oscillator (controller 40) stays: the scenario runs each model.
              for (int controller = 1; controller < 120; ++controller)
                  if (controller != 40)
                      midi.addEvent(juce::MidiMessage::controllerEvent(1 + controller % 16, controller,
                                                                       (block * 37 + controller * 11) % 128),
                                    controller);
          } },
        { "long system exclusive in the stream", [](auto&) {},
          [](int block, juce::MidiBuffer& midi)
          {
              // A juce::MidiMessage keeps short messages inside itself but needs heap memory for
              // one of this length, so a callback that turned each event into such an object would
              // be caught here.
              static const std::vector<juce::uint8> sysex(300, 0x11);
              midi.addEvent(juce::MidiMessage::createSysExMessage(sysex.data(), (int) sysex.size()), 4);
              if (block == 0)
                  midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 9);
          } },
    };

    // Three tempi, 16 models and six scenarios make 288 runs.
    for (const double bpm : { 0.0, 90.0, 174.0 })
    {
        TestPlayHead head;
        head.bpm = bpm;
        for (int oscType = 0; oscType < 16; ++oscType)
            for (const auto& scenario : scenarios)
            {
                const auto [allocs, frees] = countDuringProcessing(oscType, scenario, &head);
                EXPECT_EQ(allocs, 0) << scenario.name << ", model " << oscType << ", " << bpm << " BPM";
                EXPECT_EQ(frees, 0) << scenario.name << ", model " << oscType << ", " << bpm << " BPM";
            }
    }
}

TEST(RealtimeSafety, PcmModelsPlayLoadedBanksAndBankSwapsWithoutAllocatingOrFreeing)
{
    TempFolder dir;
    writeTwoSlotBank(dir);

    for (const int oscType : { 13, 14 })
        for (const bool withBank : { false, true })
        {
            ZYRVSTAudioProcessor processor;
            setRaw(processor, "oscType", (float) oscType);
            setRaw(processor, "roll", 1);
            if (withBank)
            {
                // The first bank is loaded before prepareToPlay, the later ones while the
                // processor is playing.
                ASSERT_TRUE(processor.loadPcmBank(dir.folder).startsWith("Loaded PCM bank:"));
            }
            processor.prepareToPlay(48000.0, 256);

            const auto [allocs, frees] = countCallbackAllocations(
                processor, 60, 256,
                [&](int block, juce::MidiBuffer& midi)
                {
                    midi.addEvent(juce::MidiMessage::noteOn(1, 48 + block % 24, 1.0f), 7);
                    // The slot changes with every block, so notes start on different waves, before
                    // and after a swap.
                    setRaw(processor, "wave", (float) (block % 3));
                    // A new bank published between blocks: the old one must not be freed by the callback.
                    if (withBank && block % 10 == 5)
                    {
                        // Happens before blocks 5, 15 and so on up to 55, six times in all. Its
                        // own allocations don't count, because the flag is down between blocks.
                        EXPECT_TRUE(processor.loadPcmBank(dir.folder).startsWith("Loaded PCM bank:"));
                    }
                });
            EXPECT_EQ(allocs, 0) << "model " << oscType << (withBank ? " with" : " without") << " a bank";
            EXPECT_EQ(frees, 0) << "model " << oscType << (withBank ? " with" : " without") << " a bank";
        }
}

TEST(RealtimeSafety, EveryEffectTypeInEverySlotRunsWithoutAllocating)
{
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "fxSelect", 6);
    processor.prepareToPlay(44100.0, 128);

    // 54 blocks take every slot through all 16 types at least three times.
    const auto [allocs, frees] =
        countCallbackAllocations(processor, 16 * 3 + 6, 128,
                                 [&processor](int block, juce::MidiBuffer& midi)
                                 {
                                     // Each block moves every slot to another type, and sometimes another routing.
                                     setRaw(processor, "fx1Type", (float) (block % 16));
                                     setRaw(processor, "fx2Type", (float) ((block + 5) % 16));
                                     // 7 and 16 share no factor, so this also reaches all types,
                                     // but in another order. Block 3 gives the three slots types
                                     // 3, 8 and 5.
                                     setRaw(processor, "fx3Type", (float) ((block * 7) % 16));
                                     setRaw(processor, "fx1Edit1", (float) ((block * 13) % 128));
                                     setRaw(processor, "fx2Edit2", (float) ((block * 29) % 128));
                                     setRaw(processor, "fxChain", (float) (block % 5));
                                     setRaw(processor, "fxSelect", (float) (1 + block % 6));
                                     if (block % 8 == 0)
                                         midi.addEvent(juce::MidiMessage::noteOn(1, 50 + block % 30, 1.0f), 3);
                                 });
    EXPECT_EQ(allocs, 0);
    EXPECT_EQ(frees, 0);
}

TEST(RealtimeSafety, TheCounterSeesAllocations)
{
    // If the replaced operators weren't in use, the other tests would find zero and pass without
    // having checked anything. This one shows that a single new is seen.
    counting = true;
    allocations = 0;
    int* volatile p = new int(3); // volatile: the pair may not be optimised away
    delete p;
    // The flag is lowered before the check, so that allocations by the test framework don't count.
    counting = false;
    EXPECT_EQ(allocations.load(), 1);
}

namespace
{
/** Opens the window as a host does, lets it run and draw, and closes it. It is drawn into an image:
    without a window manager, as under Xvfb, putting it on screen outside an application stops the
    process with an X error (the standalone application's own test shows it on screen). */
void openAndCloseWindow(ZYRVSTAudioProcessor& processor)
{
    // The caller owns the editor, as a host would, and it is destroyed when this function returns.
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
    auto& window = dynamic_cast<ZYRVSTAudioProcessorEditor&>(*editor);
    // Called directly, so at least one update runs however late the real timer fires.
    window.timerCallback();
    window.createComponentSnapshot(window.getLocalBounds());
    // Gives messages posted by the window 20 milliseconds to run while it still exists.
    const auto until = juce::Time::getMillisecondCounter() + 20;
    runMessagesUntil([until] { return juce::Time::getMillisecondCounter() > until; });
    processor.editorBeingDeleted(editor.get()); // a host's part before it deletes the window (JUCE 8)
}
} // namespace

TEST(RealtimeSafety, OpeningAndClosingTheWindowWhileAudioRunsNeitherAllocatesOnTheAudioThreadNorLeaks)
{
    QuelovstPlugin processor;
    setRaw(processor, "fxSelect", 6);
    processor.prepareToPlay(48000.0, 256);
    // Reset before the audio thread starts; afterwards only that thread raises the flag, so the
    // totals at the end belong to it alone.
    allocations = deallocations = 0;

    std::atomic<bool> running{ true };
    std::atomic<int> blocks{ 0 };
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            // The MIDI buffer belongs to the audio thread and gets its room before counting
            // starts.
            midi.ensureSize(1024);
            while (running.load())
            {
                midi.clear();
                if (blocks.load() % 8 == 0)
                    midi.addEvent(juce::MidiMessage::noteOn(1, 40 + blocks.load() % 30, 1.0f), 3);
                counting = true;
                processor.processBlock(buffer, midi);
                counting = false;
                ++blocks;
                // The pause leaves processor time to the message thread, so windows and audio
                // blocks interleave.
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });

    // The first windows fill the framework's caches (fonts, glyphs, the desktop), which stop growing
    // within about ten windows; after them, every window must give back all it took.
    for (int i = 0; i < 20; ++i)
        openAndCloseWindow(processor);
    // Messages still queued hold memory of their own. The queue is emptied before both readings,
    // or the difference could come from them instead of the windows.
    runMessagesUntil([] { return !quelo::compat::dispatchNextMessage(); });
    const long liveBefore = liveBlocks.load();
    for (int i = 0; i < 100; ++i)
        openAndCloseWindow(processor);
    runMessagesUntil([] { return !quelo::compat::dispatchNextMessage(); });
    const long liveAfter = liveBlocks.load();

    running = false;
    // The thread must have ended before resources are released, as processBlock may not run during
    // or after that. It also makes the totals below final.
    audio.join();
    processor.releaseResources();
    // Guards against a pass in which the audio thread hardly ran.
    EXPECT_GT(blocks.load(), 100);
    EXPECT_EQ(allocations.load(), 0) << "allocations on the audio thread";
    EXPECT_EQ(deallocations.load(), 0) << "frees on the audio thread";
    EXPECT_EQ(liveAfter, liveBefore) << "blocks left behind by 100 windows";
    EXPECT_EQ(processor.getActiveEditor(), nullptr);
}

TEST(RealtimeSafety, FallingAsleepSleepingAndWakingNeitherAllocateNorFree)
{
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "fxSelect", 1);
    setRaw(processor, "fx1Type", 11); // distortion: its line holds 8 s of what it played
    processor.prepareToPlay(48000.0, 480);
    int sleeps = 0;
    // Blocks of 480: falling asleep splits a block, as 512-sample moments fall inside them.
    const auto [allocs, frees] = countCallbackAllocations(
        processor, 3200, 480,
        [&](int block, juce::MidiBuffer& midi)
        {
            if (block == 0 || block == 2000)
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 100); // the second wakes it
            if (block == 2 || block == 2004)
                midi.addEvent(juce::MidiMessage::noteOff(1, 60), 3);
            if (block == 1000)
                setRaw(processor, "fx1Edit1", 90.0f); // another rack wakes it too
            // Read before each block with the flag down; the last reading stays in the variable
            // after the run.
            sleeps = processor.getSleepReport().sleeps;
        });
    EXPECT_EQ(allocs, 0);
    EXPECT_EQ(frees, 0);
    // Without this check the test could pass with a processor that never slept.
    EXPECT_GE(sleeps, 2) << "it slept, woke and slept again";
}
