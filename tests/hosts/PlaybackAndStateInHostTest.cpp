/*
 * Checks in each host format that the plug-in plays exactly what the command-line renderer plays,
 * and that its state survives a move between instances. For each sound the renderer writes a state
 * file, whose bytes are put into a first instance's host state. That instance's saved state then
 * feeds a second one. Both play the same phrase, and the renderer plays it from the same state
 * file as the reference.
 */
#include "HostFixture.h"

using namespace quelo::hosts;

namespace
{
using HostPlayback = InHost;

// No start is a multiple of 512, so each note begins inside a block. The first two overlap from
// 9600 to 12480, and the last ends at 21600, leaving 2976 of the 24576 samples for its release.
const std::vector<Note> phrase = { { 60, 480, 12000, 100 }, { 67, 9600, 7200, 80 }, { 48, 16800, 4800, 127 } };
constexpr int phraseLength = 48 * 512;

struct Sound
{
    const char* name;
    juce::StringArray rendererOptions;
};

/** Every parameter at a random raw value in its range; the seed is fixed so the sound is too. */
juce::StringArray randomSettings()
{
    juce::Random random(20261213);
    juce::StringArray settings;
    // nextInt leaves out its upper bound, hence the + 1: a range of 0 to 127 calls nextInt(128)
    // and can reach 127.
    for (const auto& p : listedParameters())
        settings.addArray(
            { "--set", p.id + "=" + juce::String(p.minimum + random.nextInt((int) (p.maximum - p.minimum) + 1)) });
    return settings;
}

std::vector<Sound> sounds()
{
    return { { "the default sound", {} },
             { "a randomised sound", randomSettings() },
             { "a sound with a PCM bank",
               { "--pcm-bank", QUELOVST_EXAMPLE_BANK, "--set", "oscType=14", "--set", "wave=1" } } };
}
} // namespace

TEST_P(HostPlayback, PlaysBitForBitLikeTheRendererAndMovesItsStateToASecondInstance)
{
    ASSERT_NE(plugin, nullptr);
    for (const auto& sound : sounds())
    {
        SCOPED_TRACE(sound.name);
        // The renderer makes the sound and saves the instrument's state, which the host then restores.
        const juce::TemporaryFile stateFile(".state");
        auto options = sound.rendererOptions;
        options.addArray({ "--save-state", stateFile.getFile().getFullPathName() });
        const auto saved = runRenderer(options);
        ASSERT_EQ(saved.exitCode, 0) << saved.output;
        const auto instrumentState = bytesOf(stateFile.getFile());

        auto first = load();
        ASSERT_NE(first, nullptr);
        // The host wraps the instrument's state in its own format, so the renderer's bytes replace
        // the part inside a state this host made; an empty result means that part was not found.
        const auto restored = withInstrumentState(GetParam(), hostState(*first), instrumentState);
        ASSERT_GT(restored.getSize(), 0u) << "no instrument state found in the host's state";
        first->setStateInformation(restored.getData(), (int) restored.getSize());
        const auto firstState = hostState(*first);
        EXPECT_EQ(instrumentStateIn(GetParam(), firstState), instrumentState)
            << "the instrument gives back the state it was given";

        auto second = load();
        ASSERT_NE(second, nullptr);
        second->setStateInformation(firstState.getData(), (int) firstState.getSize());
        EXPECT_EQ(hostState(*second), firstState) << "the second instance saves the same bytes";

        const auto firstOut = play(*first, phrase, phraseLength);
        const auto secondOut = play(*second, phrase, phraseLength);
        EXPECT_TRUE(isFinite(firstOut));
        EXPECT_FALSE(isSilent(firstOut));
        EXPECT_TRUE(identical(firstOut, secondOut)) << "both instances play the same";

        juce::String error;
        const auto reference =
            renderWithTool({ "--state", stateFile.getFile().getFullPathName() }, phrase, phraseLength, error);
        ASSERT_EQ(error, "");
        EXPECT_TRUE(identical(firstOut, reference)) << "the host plays what the renderer renders";
    }
}

QUELOVST_IN_EVERY_HOST(HostPlayback);
