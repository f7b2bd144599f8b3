#pragma once

// What the CLAP wrapper asks the processor about notes. Other builds have nothing to answer.
#if HAS_CLAP_JUCE_EXTENSIONS
#include <clap-juce-extensions/clap-juce-extensions.h>

namespace quelo
{
/** CLAP note-on and note-off events reach the voice as the MIDI notes they stand for, so a CLAP
    host may send either kind. MIDI is preferred: the wrapper passes on neither a CLAP choke nor a
    note-off for any key (-1), which MIDI's all-notes-off covers. */
struct ClapNoteDialects : clap_juce_extensions::clap_juce_audio_processor_capabilities
{
    bool supportsNoteDialectClap(bool isInput) override { return isInput; }
    bool prefersNoteDialectClap(bool) override { return false; }
};
} // namespace quelo
#else
namespace quelo
{
struct ClapNoteDialects
{
};
} // namespace quelo
#endif
