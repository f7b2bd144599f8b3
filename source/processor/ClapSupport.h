#pragma once

// What the CLAP wrapper asks the processor beyond JUCE's model: note events addressed as CLAP
// addresses them, and pages for a controller's knobs. Other builds have nothing to answer.
#include "processor/AudioParameters.h"
#include "processor/HostNotes.h"

#if HAS_CLAP_JUCE_EXTENSIONS
#include <clap-juce-extensions/clap-juce-extensions.h>
#endif

namespace quelo
{
#if HAS_CLAP_JUCE_EXTENSIONS
using ClapProcessorBase = clap_juce_extensions::clap_juce_audio_processor_capabilities;
#else
struct ClapProcessorBase
{
    virtual ~ClapProcessorBase() = default;
};
#endif

/** Notes arrive as CLAP note events (preferred) or MIDI, and both pass through HostNotes so that
    a release or choke for "every key" (-1) ends what it matches. The CLAP dialect is preferred
    because a host then sends its chokes and its wildcard releases, which MIDI cannot say. */
class ClapSupport : public ClapProcessorBase
{
public:
#if HAS_CLAP_JUCE_EXTENSIONS
    bool supportsNoteDialectClap(bool isInput) override
    {
        return isInput;
    }
    bool prefersNoteDialectClap(bool isInput) override
    {
        return isInput;
    }
    bool supportsDirectEvent(uint16_t space, uint16_t type) override;
    void handleDirectEvent(const clap_event_header_t* event, int sampleOffset) override;

    bool supportsRemoteControls() const noexcept override
    {
        return true;
    }
    uint32_t remoteControlsPageCount() noexcept override;

    /** A preset the host found through the preset discovery: a row of a sound library file, its
        load key the row's number. */
    bool supportsPresetLoad() const noexcept override
    {
        return true;
    }
    bool presetLoadFromLocation(uint32_t locationKind, const char* location, const char* loadKey) noexcept override;
    bool remoteControlsPageFill(
        uint32_t pageIndex, juce::String& sectionName, uint32_t& pageId, juce::String& pageName,
        std::array<juce::AudioProcessorParameter*, CLAP_REMOTE_CONTROLS_COUNT>& parameters) noexcept override;
#endif

protected:
    /** Imports the row of the library file; the importer's message, which starts with "Loaded"
        when the sound is loaded. */
    virtual juce::String loadLibraryRow(const juce::File& library, int row) = 0;
    virtual HostNotes& notesFromHost() noexcept = 0;
    virtual juce::AudioProcessorParameter& parameterOf(AudioParameter which) noexcept = 0;
};
} // namespace quelo
