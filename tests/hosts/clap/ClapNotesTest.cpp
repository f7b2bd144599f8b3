// CLAP note events as hosts send them: releases and chokes by key, channel and note id, with -1
// as a wildcard, each against what the renderer plays from plain notes.
#include "ClapTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace quelo::claphost;

namespace
{
constexpr uint64_t totalFrames = 24000;
constexpr uint32_t blockSize = 256;
constexpr uint64_t firstOn = 1200, secondOn = 4800, releaseAt = 12000; // inside blocks, not at their starts

/** Something the host sends at a frame. */
struct Scheduled
{
    uint64_t frame;
    std::function<void(EventList&, uint32_t offset)> send;
};

Scheduled at(uint64_t frame, uint16_t type, NoteAddress address, double velocity = 100.0 / 127.0)
{
    return { frame, [=](EventList& events, uint32_t offset) { events.note(type, offset, address, velocity); } };
}

Scheduled setParameter(const char* id, double value)
{
    return { 0, [=](EventList& events, uint32_t offset) { events.paramValue(offset, idOf(id), value); } };
}

Stereo play(const std::vector<Scheduled>& schedule)
{
    Instance instance(bundle(), pluginId);
    const auto rendered = instance.render(
        sampleRate, totalFrames, [](uint64_t) { return blockSize; },
        [&](uint64_t start, uint32_t frames, EventList& events)
        {
            for (const auto& item : schedule)
                if (item.frame >= start && item.frame < start + frames)
                    item.send(events, (uint32_t) (item.frame - start));
        });
    return { rendered.left, rendered.right };
}

double seconds(uint64_t frame)
{
    return (double) frame / sampleRate;
}

/** The renderer's --note for a key held from one frame to another, at velocity 100. */
std::string note(int key, uint64_t on, uint64_t off)
{
    return " --note " + std::to_string(key) + ":" + std::to_string(seconds(on)) + ":" +
           std::to_string(seconds(off - on));
}

std::string rendererArguments(const std::string& notes, const std::string& settings = "")
{
    return "--length " + std::to_string(seconds(totalFrames)) + " --block-size " + std::to_string(blockSize) +
           settings + notes;
}

/** A release or choke, and what it matches. */
struct EndingEvent
{
    const char* name;
    uint16_t type;
    NoteAddress match;
};

bool silentFrom(const Stereo& sound, uint64_t frame)
{
    for (uint64_t i = frame; i < sound.left.size(); ++i)
        if (sound.left[i] != 0.0f || sound.right[i] != 0.0f)
            return false;
    return true;
}

bool soundsBefore(const Stereo& sound, uint64_t frame)
{
    for (uint64_t i = firstOn; i < frame && i < sound.left.size(); ++i)
        if (sound.left[i] != 0.0f)
            return true;
    return false;
}
} // namespace

TEST(ClapNotes, EveryReleaseOrChokeThatMatchesTheHeldNoteEndsItWhereItFalls)
{
    // Key 60 on channel 0 with note id 7, as a host that gives ids sends it.
    const NoteAddress held{ 60, 0, 7 };
    const auto released = renderedByTheRenderer(rendererArguments(note(60, firstOn, releaseAt)));
    ASSERT_EQ(released.left.size(), totalFrames);
    ASSERT_TRUE(soundsBefore(released, releaseAt));
    ASSERT_TRUE(silentFrom(released, releaseAt)) << "the default sound has no tail";

    const EndingEvent cases[] = {
        { "note-off for its key", CLAP_EVENT_NOTE_OFF, { 60, 0 } },
        { "note-off for its key, any note id", CLAP_EVENT_NOTE_OFF, { 60, 0, -1 } },
        { "note-off for key -1", CLAP_EVENT_NOTE_OFF, { -1, 0 } },
        { "note-off for key -1 on channel -1", CLAP_EVENT_NOTE_OFF, { -1, -1 } },
        { "note-off for key -1 on channel -1, port -1", CLAP_EVENT_NOTE_OFF, { -1, -1, -1, -1 } },
        { "note-off for its note id alone", CLAP_EVENT_NOTE_OFF, { -1, -1, 7 } },
        { "choke for its key", CLAP_EVENT_NOTE_CHOKE, { 60, 0 } },
        { "choke for key -1", CLAP_EVENT_NOTE_CHOKE, { -1, 0 } },
        { "choke for key -1 on channel -1", CLAP_EVENT_NOTE_CHOKE, { -1, -1 } },
    };
    for (const auto& c : cases)
    {
        const auto played = play({ at(firstOn, CLAP_EVENT_NOTE_ON, held), at(releaseAt, c.type, c.match) });
        EXPECT_TRUE(played.left == released.left && played.right == released.right) << c.name;
        EXPECT_TRUE(silentFrom(played, releaseAt)) << c.name;
    }
}

TEST(ClapNotes, AReleaseOrChokeThatMatchesNothingHeldLeavesTheNoteSounding)
{
    const NoteAddress held{ 60, 0, 7 };
    const auto sounding = renderedByTheRenderer(rendererArguments(note(60, firstOn, totalFrames + 1)));
    ASSERT_EQ(sounding.left.size(), totalFrames);
    ASSERT_FALSE(silentFrom(sounding, totalFrames - 100));

    const EndingEvent cases[] = {
        { "note-off for another key", CLAP_EVENT_NOTE_OFF, { 61, 0 } },
        { "note-off for key -1 on another channel", CLAP_EVENT_NOTE_OFF, { -1, 5 } },
        { "note-off for another note id", CLAP_EVENT_NOTE_OFF, { -1, -1, 8 } },
        { "note-off for its key on another port", CLAP_EVENT_NOTE_OFF, { 60, 0, -1, 3 } },
        { "choke for another key", CLAP_EVENT_NOTE_CHOKE, { 61, 0 } },
        { "choke for key -1 on another channel", CLAP_EVENT_NOTE_CHOKE, { -1, 9 } },
    };
    for (const auto& c : cases)
    {
        const auto played = play({ at(firstOn, CLAP_EVENT_NOTE_ON, held), at(releaseAt, c.type, c.match) });
        EXPECT_TRUE(played.left == sounding.left && played.right == sounding.right) << c.name;
    }
}

TEST(ClapNotes, AWildcardReleaseEndsEveryHeldKeyAsTheirOwnReleasesWould)
{
    // Two keys held legato: releasing only the newer one would drop back to the older.
    const auto both =
        renderedByTheRenderer(rendererArguments(note(60, firstOn, releaseAt) + note(64, secondOn, releaseAt)));
    ASSERT_EQ(both.left.size(), totalFrames);
    ASSERT_TRUE(silentFrom(both, releaseAt));
    const auto olderStays =
        renderedByTheRenderer(rendererArguments(note(60, firstOn, totalFrames + 1) + note(64, secondOn, releaseAt)));

    const std::vector<Scheduled> keys{ at(firstOn, CLAP_EVENT_NOTE_ON, { 60, 0, 1 }),
                                       at(secondOn, CLAP_EVENT_NOTE_ON, { 64, 0, 2 }) };
    auto with = [&keys](Scheduled release)
    {
        auto schedule = keys;
        schedule.push_back(release);
        return play(schedule);
    };
    EXPECT_TRUE(with(at(releaseAt, CLAP_EVENT_NOTE_OFF, { -1, -1 })).left == both.left);
    EXPECT_TRUE(with(at(releaseAt, CLAP_EVENT_NOTE_OFF, { -1, 0 })).left == both.left);
    EXPECT_TRUE(with(at(releaseAt, CLAP_EVENT_NOTE_CHOKE, { -1, -1 })).left == both.left);
    EXPECT_TRUE(with(at(releaseAt, CLAP_EVENT_NOTE_OFF, { -1, -1, 2 })).left == olderStays.left)
        << "a note id releases its own key only";
    // Choking a held key the voice does not sound takes it away without a sound; releasing the
    // sounding key then ends the voice instead of returning to it.
    auto schedule = keys;
    schedule.push_back(at(secondOn + 2000, CLAP_EVENT_NOTE_CHOKE, { 60, 0 }));
    schedule.push_back(at(releaseAt, CLAP_EVENT_NOTE_OFF, { 64, 0 }));
    EXPECT_TRUE(play(schedule).left == both.left);
}

TEST(ClapNotes, AChokeCutsATailThatAReleaseLetsRing)
{
    const std::string tail = " --set ampEg=1 --set egTime=100";
    const auto released = renderedByTheRenderer(rendererArguments(note(60, firstOn, releaseAt), tail));
    ASSERT_EQ(released.left.size(), totalFrames);
    ASSERT_FALSE(silentFrom(released, releaseAt + 100)) << "the sound rings after its release";

    const std::vector<Scheduled> sound{ setParameter("ampEg", 1), setParameter("egTime", 100),
                                        at(firstOn, CLAP_EVENT_NOTE_ON, { 60, 0 }) };
    auto with = [&sound](Scheduled end)
    {
        auto schedule = sound;
        schedule.push_back(end);
        return play(schedule);
    };
    EXPECT_TRUE(with(at(releaseAt, CLAP_EVENT_NOTE_OFF, { -1, -1 })).left == released.left);
    for (const NoteAddress match : { NoteAddress{ 60, 0 }, NoteAddress{ -1, -1 } })
    {
        const auto choked = with(at(releaseAt, CLAP_EVENT_NOTE_CHOKE, match));
        EXPECT_TRUE(std::equal(choked.left.begin(), choked.left.begin() + releaseAt, released.left.begin()));
        EXPECT_TRUE(silentFrom(choked, releaseAt)) << "key " << match.key;
    }
    // After its release the key still rings, and a choke for it still cuts it.
    const auto late = with(at(releaseAt, CLAP_EVENT_NOTE_OFF, { 60, 0 }));
    auto chokedLater = sound;
    chokedLater.push_back(at(releaseAt, CLAP_EVENT_NOTE_OFF, { 60, 0 }));
    chokedLater.push_back(at(releaseAt + 600, CLAP_EVENT_NOTE_CHOKE, { 60, 0 }));
    const auto cut = play(chokedLater);
    EXPECT_TRUE(std::equal(cut.left.begin(), cut.left.begin() + releaseAt + 600, late.left.begin()));
    EXPECT_TRUE(silentFrom(cut, releaseAt + 600));
}

TEST(ClapNotes, ANoteOnAtVelocityZeroPlaysAtTheQuietestVelocityAndItsReleaseEndsIt)
{
    // CLAP says a note-on at velocity 0 is a note, not a release: it plays at MIDI's velocity 1.
    const auto quietest = renderedByTheRenderer(rendererArguments(note(60, firstOn, releaseAt) + ":1"));
    ASSERT_EQ(quietest.left.size(), totalFrames);
    ASSERT_TRUE(soundsBefore(quietest, releaseAt));
    const auto played =
        play({ at(firstOn, CLAP_EVENT_NOTE_ON, { 60, 0 }, 0.0), at(releaseAt, CLAP_EVENT_NOTE_OFF, { 60, 0 }) });
    EXPECT_TRUE(played.left == quietest.left);
    EXPECT_TRUE(silentFrom(played, releaseAt));
    // A note-on with a wildcard where a key must be named is no note at all.
    const auto nothing =
        play({ at(firstOn, CLAP_EVENT_NOTE_ON, { -1, 0 }), at(firstOn, CLAP_EVENT_NOTE_ON, { 60, -1 }) });
    EXPECT_TRUE(silentFrom(nothing, 0));
}
