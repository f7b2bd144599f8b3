/*
 * Loads a built bundle through JUCE's plug-in hosting and drives it as a host would, offline and
 * block by block. Loading goes through one shared format manager, made at first use: loadPlugin
 * finds the plug-in with it and returns a prepared instance, which play then feeds with notes. The
 * buffer checks judge the audio that comes back, and the message functions let work queued for the
 * message thread run. The manager must outlive the instances, so releaseFormats comes after the
 * last of them.
 */
#include "HostedPlugin.h"

#include "PluginSearch.h"
#include "compat/JuceCompat.h"

#include <cmath>

namespace quelo::hosts
{
namespace
{
/** The formats live until the end of the tests: LV2 instances keep using their format's world. */
std::unique_ptr<juce::AudioPluginFormatManager> formatManager;

// The LV2 search happens once, when the manager is built, so a bundle path changed in the
// environment later has no effect until releaseFormats has dropped the manager.
juce::AudioPluginFormatManager& formats()
{
    if (formatManager == nullptr)
    {
        formatManager = std::make_unique<juce::AudioPluginFormatManager>();
        // addFormat takes ownership, hence the bare new here and the release() for LV2.
        formatManager->addFormat(new juce::VST3PluginFormat());
#if JUCE_PLUGINHOST_LV2
        auto lv2 = std::make_unique<juce::LV2PluginFormat>();
        // The folders installed plug-ins live in are hidden (hideInstalledPlugins), so this one is the
        // only place the instrument's URI can be found.
        lv2->searchPathsForPlugins(juce::FileSearchPath(lv2BundleUnderTest().getParentDirectory().getFullPathName()),
                                   false, false);
        formatManager->addFormat(lv2.release());
#endif
    }
    return *formatManager;
}

juce::AudioPluginFormat& formatFor(Format format)
{
    for (auto* candidate : formats().getFormats())
        if (candidate->getName() == nameOf(format))
            return *candidate;
    jassertfalse;
    return *formats().getFormat(0);
}
} // namespace

void releaseFormats()
{
    formatManager.reset();
}

// formatFor compares these strings with the names JUCE's formats report, so they must match those
// exactly.
juce::String nameOf(Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin(Format format, juce::String& error, double sampleRate,
                                                      int blockSize)
{
    auto& pluginFormat = formatFor(format);
    juce::OwnedArray<juce::PluginDescription> found;
    // A VST3 plug-in is found by the path of its bundle, an LV2 one by its URI among the bundles
    // its format has already searched.
    pluginFormat.findAllTypesForFile(found, format == Format::vst3 ? vst3BundleUnderTest().getFullPathName()
                                                                   : juce::String(QUELOVST_LV2_URI));
    if (found.isEmpty())
    {
        error = "no plug-in found in " +
                (format == Format::vst3 ? vst3BundleUnderTest() : lv2BundleUnderTest()).getFullPathName();
        return nullptr;
    }
    auto plugin = formats().createPluginInstance(*found[0], sampleRate, blockSize, error);
    if (plugin != nullptr)
    {
        plugin->setRateAndBufferSizeDetails(sampleRate, blockSize);
        plugin->prepareToPlay(sampleRate, blockSize);
    }
    return plugin;
}

juce::AudioBuffer<float> play(juce::AudioPluginInstance& plugin, const std::vector<Note>& notes, int totalSamples,
                              int blockSize)
{
    std::vector<std::pair<int, juce::MidiMessage>> events;
    for (const auto& n : notes)
    {
        events.emplace_back(n.start, juce::MidiMessage::noteOn(1, n.note, (juce::uint8) n.velocity));
        events.emplace_back(n.start + n.length, juce::MidiMessage::noteOff(1, n.note));
    }
    // The sort is stable so that events on one sample keep the order of the notes: when a note
    // ends where the next in the list starts, its note-off still comes first.
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // processBlock reads its input from and writes its output to the same buffer, so that needs
    // room for the larger of the two channel counts.
    const int channels = juce::jmax(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> output(plugin.getTotalNumOutputChannels(), totalSamples);
    juce::AudioBuffer<float> block(channels, blockSize);
    juce::MidiBuffer midi;
    size_t next = 0;
    for (int start = 0; start < totalSamples; start += blockSize)
    {
        const int count = juce::jmin(blockSize, totalSamples - start);
        // The last block may be shorter: 1200 samples in blocks of 512 give 512, 512 and 176.
        block.setSize(channels, count, false, false, true);
        block.clear();
        midi.clear();
        // Event times become offsets into the block: sample 1000 falls in the block that starts at
        // 512, at offset 488. Events at or after totalSamples are not sent.
        for (; next < events.size() && events[next].first < start + count; ++next)
            midi.addEvent(events[next].second, events[next].first - start);
        plugin.processBlock(block, midi);
        for (int c = 0; c < output.getNumChannels(); ++c)
            output.copyFrom(c, start, block, c, 0, count);
    }
    return output;
}

bool isFinite(const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite(buffer.getSample(c, i)))
                return false;
    return true;
}

// The threshold of 1.0e-4 is 80 dB below full scale, so faint residue still counts as silence.
bool isSilent(const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        if (buffer.getMagnitude(c, 0, buffer.getNumSamples()) > 1.0e-4f)
            return false;
    return true;
}

// Comparing bytes is stricter than ==: 0.0 and -0.0 count as different.
bool identical(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp(a.getReadPointer(c), b.getReadPointer(c), sizeof(float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

void drainMessages()
{
    while (quelo::compat::dispatchNextMessage())
    {
    }
}

void runMessageLoop(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    // Sleeps only when no message was waiting, so a busy queue is worked off without pauses.
    while (juce::Time::getMillisecondCounter() < end)
        if (!quelo::compat::dispatchNextMessage())
            juce::Thread::sleep(1);
}
} // namespace quelo::hosts
