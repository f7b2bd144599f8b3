/*
 * Chooses the window by wrapper: the standalone application gets its own, with the MIDI sink,
 * plug-ins the shared one.
 */
#include "plugin/QuelovstPlugin.h"

#include "editor/PluginEditor.h"
#include "editor/StandaloneEditor.h"

juce::AudioProcessorEditor* QuelovstPlugin::createEditor()
{
    if (wrapperType == wrapperType_Standalone)
        return new StandaloneEditor(*this, quelo::standalone::midiSink());
    return new ZYRVSTAudioProcessorEditor(*this);
}
