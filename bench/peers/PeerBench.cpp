// The instrument beside two other LV2 synthesizers in one host: each plug-in's default sound
// holding one note, the same instance idle, and the held note in 1-sample blocks, at 48 kHz, in
// interleaved rounds so that a busy machine weighs on all alike. Prints one table of the median
// nanoseconds per frame. Runs outside the test suite:
//   quelovst-peer-bench [ROUNDS]
// The instrument is taken from this build's bundle; Calf Monosynth and synthv1 from the system's
// LV2 folders (Debian's calf-plugins and synthv1-lv2).
#include "Lv2Host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr uint32_t blockSize = 512;
constexpr int heldNote = 57;

struct Peer
{
    const char* name;
    const char* uri;
};
const Peer peers[] = {
    { "Quelovst", "https://quelovst.org/plugins/quelovst" },
    { "Calf Monosynth", "http://calf.sourceforge.net/plugins/Monosynth" },
    { "synthv1", "http://synthv1.sourceforge.net/lv2" },
};

enum Scenario
{
    held,
    idle,
    heldInSingleFrames,
    scenarioCount
};
const char* const scenarioNames[] = { "held note", "idle", "held note, 1-frame blocks" };

/** Frames run before the timing starts: long enough for the instrument to fall asleep when idle. */
constexpr uint32_t warmUpFrames = (uint32_t) (2.0 * sampleRate);
constexpr uint32_t timedFrames = (uint32_t) (2.0 * sampleRate);
constexpr uint32_t timedSingleFrames = (uint32_t) (0.25 * sampleRate);

void runFrames(quelo::lv2host::Instance& plugin, uint32_t frames, uint32_t block)
{
    for (uint32_t done = 0; done < frames; done += block)
        plugin.run(std::min(block, frames - done));
}

/** Nanoseconds per frame of one scenario on a fresh instance; negative when the plug-in is missing. */
double measure(quelo::lv2host::World& world, const Peer& peer, Scenario scenario, std::string& error)
{
    auto plugin = quelo::lv2host::Instance::create(world, peer.uri, sampleRate, blockSize, error);
    if (plugin == nullptr)
        return -1.0;
    if (scenario != idle)
        plugin->addMidi(0, 0x90, heldNote, 100);
    runFrames(*plugin, warmUpFrames, blockSize);
    const uint32_t block = scenario == heldInSingleFrames ? 1 : blockSize;
    const uint32_t frames = scenario == heldInSingleFrames ? timedSingleFrames : timedFrames;
    const auto start = std::chrono::steady_clock::now();
    runFrames(*plugin, frames, block);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return (double) std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / frames;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1.0 : values[values.size() / 2];
}
} // namespace

int main(int argc, char* argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // This build's bundle before the system's folders, so that an installed copy is not measured.
    std::string bundle = QUELOVST_LV2_BUNDLE;
    const std::string path = bundle.substr(0, bundle.find_last_of('/')) + ":/usr/lib/lv2:/usr/local/lib/lv2";
    ::setenv("LV2_PATH", path.c_str(), 1);
    // synthv1 starts Qt when it is made, display or not.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    quelo::lv2host::World world;
    if (const auto* ours = world.plugin(peers[0].uri))
        std::printf("%s from %s\n", peers[0].name, lilv_node_as_uri(lilv_plugin_get_bundle_uri(ours)));

    std::vector<std::vector<std::vector<double>>> figures(std::size(peers),
                                                          std::vector<std::vector<double>>(scenarioCount));
    std::vector<std::string> missing(std::size(peers));
    for (int round = 0; round < rounds; ++round)
        for (int s = 0; s < scenarioCount; ++s)
            for (size_t p = 0; p < std::size(peers); ++p)
            {
                std::string error;
                const double ns = measure(world, peers[p], (Scenario) s, error);
                if (ns < 0.0)
                    missing[p] = error;
                else
                    figures[p][(size_t) s].push_back(ns);
            }

    std::printf("Median of %d interleaved rounds, ns per frame at 48 kHz (stereo out):\n\n", rounds);
    std::printf("| plug-in | %s | %s | %s |\n|---|---|---|---|\n", scenarioNames[0], scenarioNames[1],
                scenarioNames[2]);
    for (size_t p = 0; p < std::size(peers); ++p)
    {
        if (!missing[p].empty())
        {
            std::printf("| %s | %s | | |\n", peers[p].name, missing[p].c_str());
            continue;
        }
        std::printf("| %s | %.2f | %.2f | %.2f |\n", peers[p].name, median(figures[p][held]), median(figures[p][idle]),
                    median(figures[p][heldInSingleFrames]));
    }
    return 0;
}
