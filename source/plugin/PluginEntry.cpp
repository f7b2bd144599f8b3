// What JUCE's plug-in formats and the standalone application call to make the instrument; built
// into the plug-in's shared code.
#include "plugin/QuelovstPlugin.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuelovstPlugin();
}
