/*
 * Gives the fuzz targets their set-up and their checks. The checks all end in require, which
 * aborts, so the first failure ends the process. JUCE, the scratch folder and the processor are
 * each set up on first use and then kept, and initialise comes before preparedProcessor.
 */
#include "FuzzSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace quelo::fuzz
{
void initialise()
{
    // Never torn down: libFuzzer ends with exit(), after which the framework's own statics are gone.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused(juce);
}

const juce::File& scratchFolder()
{
    // The process id in the name keeps fuzzers running side by side from overwriting each other's
    // input files.
    static const juce::File folder = []
    {
        auto f = juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("quelovst-fuzz-" + juce::String((int) getpid()));
        f.createDirectory();
        return f;
    }();
    return folder;
}

void require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "FINDING: %s\n", what);
    std::abort();
}

void requireParametersValid(ZYRVSTAudioProcessor& processor)
{
    for (auto* p : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(p);
        // Must stay ahead of the dereference below: a failed cast aborts here.
        require(parameter != nullptr, "a parameter without a range");
        const float raw = processor.apvts.getRawParameterValue(parameter->getParameterID())->load();
        const auto& range = parameter->getNormalisableRange();
        require(std::isfinite(raw), "a parameter is not finite");
        require(raw >= range.start && raw <= range.end, "a parameter is outside its range");
    }
}

void requireFinite(const juce::AudioBuffer<float>& buffer, const char* what)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            require(std::isfinite(buffer.getSample(c, i)), what);
}

ZYRVSTAudioProcessor& preparedProcessor()
{
    static auto* processor = []
    {
        // Parameters and sounding notes carry over from one input to the next, so a finding can
        // depend on earlier inputs.
        auto* p = new ZYRVSTAudioProcessor(); // one for the whole run, as in a host
        p->prepareToPlay(48000.0, 128);
        return p;
    }();
    return *processor;
}

void requirePlaysFinite(ZYRVSTAudioProcessor& processor)
{
    // Matches the 128 samples given to prepareToPlay; four blocks make 512 samples, about 10.7 ms
    // at 48 kHz.
    juce::AudioBuffer<float> buffer(2, 128);
    for (int block = 0; block < 4; ++block)
    {
        juce::MidiBuffer midi;
        // No note-off follows, so later blocks render the note while it is held.
        if (block == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 5);
        processor.processBlock(buffer, midi);
        requireFinite(buffer, "the output is not finite");
    }
}
} // namespace quelo::fuzz
