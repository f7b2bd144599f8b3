#pragma once

// What the CLAP host's tests share: the bundle under test, parameter ids, and the renderer's output.
#include "ClapHost.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quelo::claphost
{
inline constexpr const char* pluginId = "org.quelovst.quelovst";
inline constexpr double sampleRate = 48000.0;

/** The bundle under test, opened once: the build's, or the one QUELOVST_CLAP_BUNDLE names. */
const Bundle& bundle();

/** JUCE's String::hashCode of an ASCII text, which the wrapper takes as the CLAP parameter id:
    computed here from its definition, so a change in the wrapper's ids shows. */
clap_id idOf(const std::string& text);

/** A path quoted for the system's shell. */
std::string quoted(const std::string& path);
/** What a shell command prints on stdout. */
std::string runCommand(const std::string& command);
/** A new, empty folder in the system's temporary folder. */
std::filesystem::path newTemporaryFolder();

struct Stereo
{
    std::vector<float> left, right;
};

/** A 32-bit float WAV as the renderer writes it. */
Stereo readFloatWav(const std::string& path);

/** What quelovst-render plays with these arguments (its --out is added), at this host's rate. */
Stereo renderedByTheRenderer(const std::string& arguments);
} // namespace quelo::claphost
