#pragma once

#include "editor/PluginEditor.h"
#include "support/PcmFixtures.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

namespace quelo::test
{
/** A processor and its window, the window built by open() so a test can set the sound first. */
class EditorTest : public ::testing::Test
{
protected:
    ZYRVSTAudioProcessorEditor& open()
    {
        editor = std::make_unique<ZYRVSTAudioProcessorEditor>(processor);
        return *editor;
    }

    /** What a knob shows for a value of its parameter. */
    static juce::String textAt(ZYRVSTAudioProcessorEditor::Dial& dial, double value)
    {
        return dial.slider.getTextFromValue(value);
    }

    float raw(const char* id) { return quelo::test::raw(processor, id); }
    void set(const char* id, float value) { setRaw(processor, id, value); }

    TempFolder dir;
    ZYRVSTAudioProcessor processor;
    std::unique_ptr<ZYRVSTAudioProcessorEditor> editor; // after the processor, so destroyed first
};
} // namespace quelo::test
