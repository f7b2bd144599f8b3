#include "processor/HostNotes.h"

#include <algorithm>
#include <cmath>

namespace quelo
{
namespace
{
constexpr uint8_t noteOffStatus = 0x80, noteOnStatus = 0x90, controllerStatus = 0xb0;
constexpr uint8_t allSoundOff = 120, allNotesOff = 123;
// Presses, controllers and other messages take at most a quarter of the block, so that what ends
// notes always finds room: a release for each key pressed in the block or held before it, and a
// silencing for each press and one for what rang before.
constexpr int othersLimit = HostNotes::capacity / 4;
static_assert(HostNotes::capacity >= othersLimit + (othersLimit + 128) + (othersLimit + 1));

bool fits(int value, int size) noexcept
{
    return value >= 0 && value < size;
}

int midiVelocity(double velocity) noexcept
{
    if (!(velocity > 0.0))
        return 1; // NaN and 0 included: still a note, which its note-off ends
    return std::clamp((int) std::lround(std::min(velocity, 1.0) * 127.0), 1, 127);
}
} // namespace

void HostNotes::prepare()
{
    // A channel message takes its bytes and a few of the buffer's own; twice that is ample.
    events.ensureSize((size_t) capacity * 16);
    reset();
}

void HostNotes::reset() noexcept
{
    keys = {};
    heldCount = 0;
    sounding = -1;
    endBlock();
}

bool HostNotes::matches(const Address& match, const Key& key, int number) noexcept
{
    return (match.key < 0 || match.key == number) && (match.port < 0 || match.port == key.port) &&
           (match.channel < 0 || match.channel == key.channel) && (match.noteId < 0 || match.noteId == key.noteId);
}

bool HostNotes::add(int time, const uint8_t* bytes, int size) noexcept
{
    const bool ending = (bytes[0] & 0xf0) == noteOffStatus ||
                        ((bytes[0] & 0xf0) == controllerStatus && (bytes[1] == allNotesOff || bytes[1] == allSoundOff));
    if (eventCount >= (ending ? capacity : othersLimit))
        return false;
    events.addEvent(bytes, size, std::max(time, 0));
    ++eventCount;
    return true;
}

void HostNotes::press(int time, int port, int channel, int key, int noteId, int velocity) noexcept
{
    const uint8_t message[3]{ (uint8_t) (noteOnStatus | channel), (uint8_t) key, (uint8_t) velocity };
    if (!add(time, message, 3))
        return;
    auto& record = keys[(size_t) key];
    if (record.held)
        std::remove(heldOrder.begin(), heldOrder.begin() + heldCount--, (uint8_t) key);
    record = { true, (int16_t) port, (int16_t) channel, noteId };
    heldOrder[(size_t) heldCount++] = (uint8_t) key;
    sounding = key;
}

void HostNotes::release(int time, int key) noexcept
{
    auto& record = keys[(size_t) key];
    const uint8_t message[3]{ (uint8_t) (noteOffStatus | record.channel), (uint8_t) key, 0 };
    if (!record.held || !add(time, message, 3))
        return;
    record.held = false;
    std::remove(heldOrder.begin(), heldOrder.begin() + heldCount--, (uint8_t) key);
    if (key == sounding && heldCount > 0)
        sounding = heldOrder[(size_t) heldCount - 1]; // as the voice goes back to the newest held key
}

void HostNotes::silenceAll(int time) noexcept
{
    const uint8_t message[3]{ controllerStatus, allNotesOff, 0 };
    if (sounding < 0 || !add(time, message, 3)) // nothing sounds since the last silencing
        return;
    for (auto& key : keys)
        key.held = false;
    heldCount = 0;
    sounding = -1;
}

void HostNotes::noteOn(int time, Address note, double velocity) noexcept
{
    // A press names its port, channel and key; one with a wildcard there is no press.
    if (note.port < 0 || note.port > INT16_MAX || !fits(note.channel, 16) || !fits(note.key, 128))
        return;
    press(time, note.port, note.channel, note.key, std::max(note.noteId, -1), midiVelocity(velocity));
}

void HostNotes::noteOff(int time, Address match) noexcept
{
    // Oldest first, so that the sounding key, the newest, goes last and the voice does not glide
    // through the others on its way out.
    const auto order = heldOrder;
    const int count = heldCount;
    for (int i = 0; i < count; ++i)
        if (const int key = order[(size_t) i]; matches(match, keys[(size_t) key], key))
            release(time, key);
}

void HostNotes::choke(int time, Address match) noexcept
{
    if (sounding >= 0 && matches(match, keys[(size_t) sounding], sounding))
        silenceAll(time);
    else
        noteOff(time, match); // held keys the voice does not sound: gone without a sound
}

void HostNotes::midi(int time, int port, const uint8_t* bytes) noexcept
{
    const int status = bytes[0] & 0xf0, channel = bytes[0] & 0x0f;
    if (status < noteOffStatus || status > 0xe0)
        return;
    const int key = bytes[1] & 0x7f, value = bytes[2] & 0x7f;
    if (status == noteOnStatus && value > 0)
        press(time, std::max(port, 0), channel, key, -1, value);
    else if (status == noteOffStatus || status == noteOnStatus)
        release(time, key); // on any channel, as the voice hears every channel
    else if (status == controllerStatus && (key == allNotesOff || key == allSoundOff))
        silenceAll(time);
    else
    {
        const uint8_t message[3]{ bytes[0], (uint8_t) key, (uint8_t) value };
        add(time, message, juce::MidiMessage::getMessageLengthFromFirstByte(bytes[0]));
    }
}

juce::MidiBuffer& HostNotes::eventsFor(juce::MidiBuffer& hostMidi) noexcept
{
    if (eventCount == 0)
        return hostMidi;
    // Only channel messages concern the voice, and they are small enough for the room reserved.
    for (const auto metadata : hostMidi)
        if (metadata.numBytes <= 3 && metadata.numBytes > 0 && (metadata.data[0] & 0x80) != 0 &&
            metadata.data[0] < 0xf0)
            add(metadata.samplePosition, metadata.data, metadata.numBytes);
    return events;
}

void HostNotes::endBlock() noexcept
{
    if (eventCount == 0)
        return;
    events.clear();
    eventCount = 0;
}
} // namespace quelo
