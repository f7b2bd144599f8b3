#include "StandardMidiFile.h"

#include <algorithm>
#include <cstring>

namespace quelo::render::smf
{
namespace
{
/** Reads big-endian numbers and variable-length quantities from a bounded range of bytes. */
struct Bytes
{
    const juce::uint8* at;
    const juce::uint8* end;

    size_t left() const { return (size_t) (end - at); }

    bool take(size_t count, const juce::uint8*& start)
    {
        if (left() < count)
            return false;
        start = at;
        at += count;
        return true;
    }

    bool number(int count, juce::uint32& value)
    {
        const juce::uint8* start = nullptr;
        if (!take((size_t) count, start))
            return false;
        value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | start[i];
        return true;
    }

    /** At most four bytes, as the standard allows: 0 .. 2^28 - 1. */
    bool variableLength(juce::uint32& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i)
        {
            if (at == end)
                return false;
            const auto byte = *at++;
            value = (value << 7) | (byte & 0x7fu);
            if ((byte & 0x80) == 0)
                return true;
        }
        return false;
    }
};

int dataBytesOf(juce::uint8 status)
{
    const auto kind = status & 0xf0;
    return kind == 0xc0 || kind == 0xd0 ? 1 : 2;
}

juce::String brokenEvent(int track, size_t offset)
{
    return "has a broken event in track " + juce::String(track + 1) + " at byte " + juce::String((juce::int64) offset);
}

/** Reads one track's events; a track that ends inside an event ends there, as other readers do. */
juce::Result readTrack(Bytes track, int trackIndex, const juce::uint8* fileStart, Contents& contents)
{
    juce::uint64 tick = 0;
    juce::uint8 runningStatus = 0;
    while (track.left() > 0)
    {
        juce::uint32 delta = 0;
        const auto* eventStart = track.at;
        if (!track.variableLength(delta))
        {
            if (track.left() == 0)
                break;
            return juce::Result::fail(brokenEvent(trackIndex, (size_t) (eventStart - fileStart)));
        }
        tick += delta; // at most 2^28 per byte of the file: no overflow
        if (track.left() == 0)
            break;

        juce::uint8 status = *track.at;
        if (status < 0x80)
        {
            if (runningStatus == 0)
                return juce::Result::fail(brokenEvent(trackIndex, (size_t) (track.at - fileStart)));
            status = runningStatus;
        }
        else
            ++track.at;

        if (status == 0xff || status == 0xf0 || status == 0xf7)
        {
            juce::uint8 type = 0;
            if (status == 0xff)
            {
                if (track.left() == 0)
                    break;
                type = *track.at++;
            }
            juce::uint32 length = 0;
            const juce::uint8* data = nullptr;
            if (!track.variableLength(length) || !track.take(length, data))
                break;
            if (status != 0xff)
                continue; // System Exclusive: nothing the instrument takes
            if (type == 0x2f)
                break; // end of track
            if (type == 0x51 && length == 3)
                contents.tempos.push_back({ tick, (juce::uint32)(data[0] << 16 | data[1] << 8 | data[2]) });
            else if (type == 0x58)
                contents.tempos.push_back({ tick, 0 });
            continue;
        }
        if (status >= 0xf0)
            return juce::Result::fail(brokenEvent(trackIndex, (size_t) (eventStart - fileStart)));

        // Channel events set the running status; meta and System Exclusive events leave it, as JUCE's
        // reader does, which files in the wild rely on.
        runningStatus = status;
        const int count = dataBytesOf(status);
        const juce::uint8* data = nullptr;
        if (!track.take((size_t) count, data))
            break;
        if (data[0] >= 0x80 || (count == 2 && data[1] >= 0x80))
            return juce::Result::fail(brokenEvent(trackIndex, (size_t) (eventStart - fileStart)));
        const auto message =
            count == 1 ? juce::MidiMessage(status, data[0]) : juce::MidiMessage(status, data[0], data[1]);
        contents.events.push_back({ tick, message });
    }
    return juce::Result::ok();
}
} // namespace

juce::Result parse(const void* data, size_t size, Contents& contents)
{
    const auto* start = static_cast<const juce::uint8*>(data);
    Bytes file{ start, start + size };
    juce::uint32 headerLength = 0, format = 0, declaredTracks = 0, division = 0;
    const juce::uint8* skipped = nullptr;
    if (size < 14 || std::memcmp(start, "MThd", 4) != 0)
        return juce::Result::fail("is not a standard MIDI file");
    file.at += 4;
    if (!file.number(4, headerLength) || headerLength < 6 || !file.number(2, format) ||
        !file.number(2, declaredTracks) || !file.number(2, division) || !file.take(headerLength - 6, skipped))
        return juce::Result::fail("is not a standard MIDI file");
    if (format != 0 && format != 1)
        return juce::Result::fail("is a type " + juce::String(format) + " MIDI file; only types 0 and 1 are supported");
    if ((division & 0x8000) != 0)
        return juce::Result::fail("uses SMPTE time; only tempo-based MIDI files are supported");
    if (division == 0)
        return juce::Result::fail("has a time division of 0 ticks per quarter note");
    contents.ticksPerQuarter = (int) division;

    juce::uint32 tracks = 0;
    while (tracks < declaredTracks && file.left() >= 8)
    {
        const juce::uint8* type = nullptr;
        juce::uint32 length = 0;
        const juce::uint8* body = nullptr;
        file.take(4, type);
        file.number(4, length);
        if (!file.take(length, body))
            return juce::Result::fail("is cut short: a chunk of " + juce::String((juce::int64) length) +
                                      " bytes has only " + juce::String((juce::int64) file.left()) + " left");
        if (std::memcmp(type, "MTrk", 4) != 0)
            continue; // chunks of other kinds are skipped, as the standard asks
        if (const auto read = readTrack({ body, body + length }, (int) tracks, start, contents); read.failed())
            return read;
        ++tracks;
    }
    if (tracks < declaredTracks)
        return juce::Result::fail("declares " + juce::String(declaredTracks) + " tracks but holds " +
                                  juce::String(tracks));

    // Each track is in order already: a file of one track needs no sorting.
    const auto byTick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
    if (!std::is_sorted(contents.events.begin(), contents.events.end(), byTick))
        std::stable_sort(contents.events.begin(), contents.events.end(), byTick);
    if (!std::is_sorted(contents.tempos.begin(), contents.tempos.end(), byTick))
        std::stable_sort(contents.tempos.begin(), contents.tempos.end(), byTick);
    return juce::Result::ok();
}

TickClock::TickClock(const Contents& contents)
    : tempos(contents.tempos)
    , tickLength(1.0 / contents.ticksPerQuarter)
    , secondsPerTick(0.5 * tickLength) // 120 BPM until the first tempo
{
}

double TickClock::secondsAt(juce::uint64 tick)
{
    // A tempo change at the very tick of an event applies after it, as in JUCE's conversion; the sums
    // are the same, in the same order, so the seconds are too.
    for (; next < tempos.size() && tempos[next].tick < tick; ++next)
    {
        lastSeconds += (double) (tempos[next].tick - lastTick) * secondsPerTick;
        lastTick = tempos[next].tick;
        if (tempos[next].microsecondsPerQuarter > 0)
            secondsPerTick = tickLength * (tempos[next].microsecondsPerQuarter / 1000000.0);
    }
    return lastSeconds + (double) (tick - lastTick) * secondsPerTick;
}
} // namespace quelo::render::smf
