#pragma once

// A small LV2 host on lilv alone: it loads a plug-in by URI, gives it the features instruments
// ask for (URID map, options, bounded block length, a worker run at once), connects every port and
// runs it in blocks, with MIDI and patch:Set messages on its control input. For the build step that
// saves the bundle's presets and for the benchmark against other plug-ins; it links none of the
// instrument's code.
#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quelo::lv2host
{
/** Maps URIs to numbers for the plug-ins of one host. */
class UridMap;

/** lilv's world, with the bundle given (or every installed one when none is) loaded. */
class World
{
public:
    explicit World(const std::string& bundlePath = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    LilvWorld* get() const { return world; }
    /** The plug-in of that URI, or null when none is loaded. */
    const LilvPlugin* plugin(const std::string& uri) const;

private:
    LilvWorld* world;
};

class Instance
{
public:
    /** The plug-in instantiated and activated, or null with the reason in error. */
    static std::unique_ptr<Instance> create(World& world, const std::string& uri, double sampleRate,
                                            uint32_t maxBlockSize, std::string& error);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    /** A MIDI message at a frame of the next run's block. */
    void addMidi(uint32_t frame, uint8_t status, uint8_t data1, uint8_t data2);
    /** A patch:Set of a parameter (lv2:Parameter) to a float, at the start of the next block. */
    void addParameter(const std::string& propertyUri, float value);
    /** Runs one block with what was added, then empties the control input. */
    void run(uint32_t frames);

    /** The audio outputs, in port order, each of the largest block. */
    const std::vector<std::unique_ptr<float[]>>& outputs() const { return audioOutputs; }

    const LilvPlugin* plugin() const { return lv2Plugin; }
    LilvInstance* get() const { return instance; }
    const LV2_Feature* const* features() const;
    /** The host's URID features, for lilv's state functions. */
    LV2_URID_Map* uridMap() const;
    LV2_URID_Unmap* uridUnmap() const;

private:
    struct Features;
    Instance() = default;
    void connect(World& world);
    void beginInput();

    const LilvPlugin* lv2Plugin = nullptr;
    std::unique_ptr<UridMap> map;
    std::unique_ptr<Features> features_;
    LilvInstance* instance = nullptr;
    uint32_t maxFrames = 0;
    std::vector<std::unique_ptr<float[]>> audioOutputs, audioInputs;
    std::vector<float> controls;
    std::vector<std::unique_ptr<uint64_t[]>> atomBuffers;
    struct AtomPort;
    std::vector<std::unique_ptr<AtomPort>> atomInputs, atomOutputs;
};
} // namespace quelo::lv2host
