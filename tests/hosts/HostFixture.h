/*
 * Common ground for tests that run the instrument inside a plug-in host: a fixture that loads a
 * new instance before each test, and macros that repeat a suite for the formats this platform
 * builds.
 */
#pragma once

#include "HostStateFormats.h"
#include "HostedPlugin.h"
#include "ReferenceRenderer.h"

#include <gtest/gtest.h>

namespace quelo::hosts
{
/** A test run once for each plug-in format, with a freshly loaded instance. */
class InHost : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override { plugin = load(); }

    // Uses EXPECT because gtest's ASSERT macros need a function returning void; a failed load is
    // recorded and null is returned.
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = loadPlugin(GetParam(), error);
        EXPECT_NE(instance, nullptr) << error;
        return instance;
    }

    // The result is still in the format's own wrapping; instrumentStateIn takes the instrument's
    // part out.
    juce::MemoryBlock hostState(juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock state;
        instance.getStateInformation(state);
        return state;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

inline std::string formatName(const ::testing::TestParamInfo<Format>& info)
{
    // gtest accepts only letters, digits and underscores in this name.
    return nameOf(info.param).toStdString();
}

/** Reads a file's bytes. */
inline juce::MemoryBlock bytesOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}
} // namespace quelo::hosts

#if JUCE_PLUGINHOST_LV2
#define QUELOVST_FORMATS_UNDER_TEST quelo::hosts::Format::vst3, quelo::hosts::Format::lv2
#else // Windows builds no LV2
#define QUELOVST_FORMATS_UNDER_TEST quelo::hosts::Format::vst3
#endif

// The names are fully qualified so that the macro also works outside quelo::hosts.
#define QUELOVST_IN_EVERY_HOST(suite)                                                                                  \
    INSTANTIATE_TEST_SUITE_P(EveryFormat, suite, ::testing::Values(QUELOVST_FORMATS_UNDER_TEST),                       \
                             quelo::hosts::formatName)
