#pragma once

#include "common/Realtime.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace quelo
{
/** Note events that a host addresses by port, channel, key and note id, any of which may be -1
    for "every one", as CLAP hosts send them. They become the MIDI messages the voice plays, at
    their samples: a note-off releases each held key it matches as that key's own note-off would,
    and a choke that matches the sounding key silences the voice at once, as all-notes-off does.
    Raw MIDI from the same host passes through here too, so both kinds keep the host's order and
    one record of what is held.

    The host's thread fills a block's events and the same thread plays them; nothing here
    allocates once prepare() has run. */
class HostNotes
{
public:
    /** A note's address; -1 in a field matches any value there. */
    struct Address
    {
        int port = -1, channel = -1, key = -1, noteId = -1;
    };

    /** The events one block can hold; more are dropped, note-ons first. */
    static constexpr int capacity = 2048;

    /** Reserves the block's storage and forgets what was held. Not on the audio thread. */
    void prepare();
    /** Forgets what was held and any events still waiting. */
    void reset() noexcept;

    /** A key pressed: port, channel and key must be given. A velocity of 0 is a note like any
        other, at the quietest velocity MIDI has, and is released by its own note-off. */
    void noteOn(int time, Address note, double velocity) noexcept QUELOVST_NONBLOCKING;
    void noteOff(int time, Address match) noexcept QUELOVST_NONBLOCKING;
    void choke(int time, Address match) noexcept QUELOVST_NONBLOCKING;
    /** One MIDI 1.0 channel message; anything else is left out, as the voice ignores it. */
    void midi(int time, int port, const uint8_t* bytes) noexcept QUELOVST_NONBLOCKING;

    /** The block's events: `hostMidi` alone when nothing came through here (every host but one
        that addresses notes), else these events with `hostMidi`'s merged in. */
    juce::MidiBuffer& eventsFor(juce::MidiBuffer& hostMidi) noexcept QUELOVST_NONBLOCKING;
    /** Empties the block's events once the block has played them. */
    void endBlock() noexcept QUELOVST_NONBLOCKING;

    bool isHeld(int key) const noexcept { return key >= 0 && key < 128 && keys[(size_t) key].held; }

private:
    struct Key
    {
        bool held = false;
        int16_t port = 0, channel = 0;
        int32_t noteId = -1;
    };

    static bool matches(const Address& match, const Key& key, int number) noexcept;
    void press(int time, int port, int channel, int key, int noteId, int velocity) noexcept;
    void release(int time, int key) noexcept;
    void silenceAll(int time) noexcept;
    bool add(int time, const uint8_t* bytes, int size) noexcept;

    std::array<Key, 128> keys{};
    // The key the voice sounds, as its last-note priority chooses it: the newest held key, or the
    // last one released while it still rings. -1 once silenced.
    int sounding = -1;
    std::array<uint8_t, 128> heldOrder{}; // held keys, oldest first
    int heldCount = 0;

    juce::MidiBuffer events;
    int eventCount = 0;
};
} // namespace quelo
