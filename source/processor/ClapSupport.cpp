/*
 * Answers a CLAP host directly: it loads the library row the host names, takes note and MIDI
 * events, and hands out pages of remote controls. supportsDirectEvent says which event types are
 * taken, and handleDirectEvent passes them on to the object from notesFromHost, so a type added to
 * one switch needs its case in the other.
 */
#include "processor/ClapSupport.h"

#if HAS_CLAP_JUCE_EXTENSIONS
#include "presets/ImportMessages.h"
#include "processor/RemoteControlPages.h"

#include <clap/factory/preset-discovery.h>

namespace quelo
{
namespace
{
/** The event as its type says it is, or nothing when the host's event is too short for that. */
template <typename Event>
const Event* as(const clap_event_header_t* event)
{
    // CLAP events begin with this header, so the cast holds once the size covers the whole struct;
    // a larger event passes too. The result points into the host's event.
    return event->size >= sizeof(Event) ? reinterpret_cast<const Event*>(event) : nullptr;
}

HostNotes::Address addressOf(const clap_event_note_t& note)
{
    return { note.port_index, note.channel, note.key, note.note_id };
}
} // namespace

bool ClapSupport::presetLoadFromLocation(uint32_t locationKind, const char* location, const char* loadKey) noexcept
{
    const juce::String key = loadKey != nullptr ? juce::String::fromUTF8(loadKey) : juce::String();
    const juce::String path = location != nullptr ? juce::String::fromUTF8(location) : juce::String();
    // The keys are the rows' numbers as the discovery wrote them: nothing else is taken for one.
    const bool keyIsRow = key.isNotEmpty() && key.length() <= 9 && key.containsOnly("0123456789");
    // This message stands when the kind, key or path is refused below. Nine digits at most keep
    // the row within an int: "12" is row 12, a ten-digit key is refused.
    juce::String message = importtext::presetNoLibraryRow;
    if (locationKind == CLAP_PRESET_DISCOVERY_LOCATION_FILE && keyIsRow && juce::File::isAbsolutePath(path))
        message = loadLibraryRow(juce::File(path), key.getIntValue());
    if (message.startsWith(importtext::successPrefix))
    {
        reportPresetLoaded(locationKind, location, loadKey);
        return true;
    }
    reportPresetLoadError(locationKind, location, loadKey, 0, message);
    return false;
}

bool ClapSupport::supportsDirectEvent(uint16_t space, uint16_t type)
{
    // Type numbers have meaning only within their space, so an event of another space could share
    // a note-on's number.
    if (space != CLAP_CORE_EVENT_SPACE_ID)
        return false;
    switch (type)
    {
    case CLAP_EVENT_NOTE_ON:
    case CLAP_EVENT_NOTE_OFF:
    case CLAP_EVENT_NOTE_CHOKE:
    case CLAP_EVENT_MIDI:
    case CLAP_EVENT_MIDI_SYSEX: return true;
    default: return false;
    }
}

void ClapSupport::handleDirectEvent(const clap_event_header_t* event, int sampleOffset)
{
    auto& notes = notesFromHost();
    // An event at 300 with an offset of 256 gets time 44. The cast comes first so that the
    // subtraction is signed.
    const int time = (int) event->time - sampleOffset;
    switch (event->type)
    {
    case CLAP_EVENT_NOTE_ON:
        if (const auto* note = as<clap_event_note_t>(event))
            notes.noteOn(time, addressOf(*note), note->velocity);
        break;
    case CLAP_EVENT_NOTE_OFF:
        if (const auto* note = as<clap_event_note_t>(event))
            notes.noteOff(time, addressOf(*note));
        break;
    case CLAP_EVENT_NOTE_CHOKE:
        if (const auto* note = as<clap_event_note_t>(event))
            notes.choke(time, addressOf(*note));
        break;
    case CLAP_EVENT_MIDI:
        if (const auto* message = as<clap_event_midi_t>(event))
            notes.midi(time, message->port_index, message->data);
        break;
    default: break; // System Exclusive: the voice has no use for it
    }
}

uint32_t ClapSupport::remoteControlsPageCount() noexcept
{
    return (uint32_t) remoteControlPages.size();
}

bool ClapSupport::remoteControlsPageFill(
    uint32_t pageIndex, juce::String& sectionName, uint32_t& pageId, juce::String& pageName,
    std::array<juce::AudioProcessorParameter*, CLAP_REMOTE_CONTROLS_COUNT>& parameters) noexcept
{
    if (pageIndex >= remoteControlPages.size())
        return false;
    const auto& page = remoteControlPages[pageIndex];
    sectionName = page.section;
    // Ids follow the order of remoteControlPages, starting at 1, so moving a page changes its id.
    pageId = pageIndex + 1;
    pageName = page.name;
    // A null pointer leaves the slot empty; parameterOf is asked only for real parameters.
    for (size_t i = 0; i < parameters.size(); ++i)
        parameters[i] = page.parameters[i] == noParameter ? nullptr : &parameterOf(page.parameters[i]);
    return true;
}
} // namespace quelo
#endif
