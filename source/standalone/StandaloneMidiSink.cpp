// Built into the standalone application only: hands the keyboard strip the audio player's MIDI
// collector, which the player merges with the MIDI input devices the user enabled.
#include "editor/StandaloneEditor.h"

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
juce::MidiMessageCollector* playerMidiCollector()
{
    auto* holder = juce::StandalonePluginHolder::getInstance();
    return holder != nullptr ? &holder->player.getMidiMessageCollector() : nullptr;
}

[[maybe_unused]] const bool registered = []
{
    quelo::standalone::setMidiSinkProvider(playerMidiCollector);
    return true;
}();
} // namespace
