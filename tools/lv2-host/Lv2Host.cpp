/*
 * Runs an LV2 plug-in through lilv: World finds it, and Instance::create builds the URID map and
 * the features, instantiates it, connects its ports to memory the instance owns and activates it.
 * From then on the input sequences stay open between blocks. addMidi and addParameter append
 * events to the first of them; run closes them, processes the block, hands over the worker's
 * responses and opens empty sequences for the next block.
 */
#include "Lv2Host.h"

// The LV2 headers' macros trip the project's warnings; they are not ours to change.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <deque>

namespace quelo::lv2host
{
namespace
{
// Bytes in each atom port's buffer, also announced to the plug-in as the sequence size.
constexpr uint32_t atomCapacity = 64 * 1024;

// Owns a node for one scope; a copy would free it a second time, so build it in place.
struct Node
{
    LilvNode* node;
    ~Node() { lilv_node_free(node); }
};
} // namespace

// Numbers URIs from 1 in the order they are first asked for, since 0 stands for no URID: the third
// new URI gets 3 and sits at uris[2]. The feature structs hold this object's address, so it must
// stay where it was built.
class UridMap
{
public:
    LV2_URID map(const char* uri)
    {
        // emplace leaves an existing entry alone, so a known URI gets its old number back.
        const auto [it, added] = ids.emplace(uri, (LV2_URID) (uris.size() + 1));
        if (added)
            uris.push_back(it->first);
        return it->second;
    }
    const char* unmap(LV2_URID id) const { return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr; }

    LV2_URID_Map mapFeature{ this, [](LV2_URID_Map_Handle h, const char* uri)
                             { return static_cast<UridMap*>(h)->map(uri); } };
    LV2_URID_Unmap unmapFeature{ this, [](LV2_URID_Unmap_Handle h, LV2_URID id)
                                 { return static_cast<UridMap*>(h)->unmap(id); } };

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

/** What the host offers; the worker runs scheduled work at once and hands its responses over after
    the block, as a host's worker thread would in time. */
struct Instance::Features
{
    // The options point at these numbers, so they must live as long as the plug-in.
    int32_t maxBlock = 0, minBlock = 1, sequenceSize = (int32_t) atomCapacity;
    float rate = 48000.0f;
    std::vector<LV2_Options_Option> options;
    LV2_Worker_Schedule schedule{ this, scheduleWork };
    const LV2_Worker_Interface* worker = nullptr;
    LV2_Handle handle = nullptr;
    std::deque<std::vector<uint8_t>> responses;
    LV2_Feature map{}, unmap{}, optionsFeature{}, bounded{}, workerFeature{};
    std::vector<const LV2_Feature*> list;

    // The work runs inside the plug-in's own call; only its responses wait, in the queue that run
    // empties. Until create has fetched the worker interface, requests are refused.
    static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle h, uint32_t size, const void* data)
    {
        auto& self = *static_cast<Features*>(h);
        if (self.worker == nullptr || self.worker->work == nullptr)
            return LV2_WORKER_ERR_UNKNOWN;
        return self.worker->work(self.handle, respond, &self, size, data);
    }
    static LV2_Worker_Status respond(LV2_Worker_Respond_Handle h, uint32_t size, const void* data)
    {
        // Copied, because the plug-in's data need only last for this call.
        const auto* bytes = static_cast<const uint8_t*>(data);
        static_cast<Features*>(h)->responses.emplace_back(bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }
};

// While a sequence is open the forge keeps a pointer to frame, so this struct must not move; each
// is held by unique_ptr, which lets the port lists grow.
struct Instance::AtomPort
{
    LV2_Atom_Sequence* sequence = nullptr;
    LV2_Atom_Forge forge{};
    LV2_Atom_Forge_Frame frame{};
};

World::World(const std::string& bundlePath) : world(lilv_world_new())
{
    if (bundlePath.empty())
    {
        lilv_world_load_all(world);
        return;
    }
    // lilv expects a bundle's URI to end with a slash.
    Node bundle{ lilv_new_file_uri(world, nullptr, (bundlePath + "/").c_str()) };
    lilv_world_load_bundle(world, bundle.node);
}

World::~World()
{
    lilv_world_free(world);
}

// Null if the world has no such plug-in. The result belongs to the world, which must therefore
// outlive the instances made from it.
const LilvPlugin* World::plugin(const std::string& uri) const
{
    Node node{ lilv_new_uri(world, uri.c_str()) };
    return lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node.node);
}

// The order matters: options and features must be complete before instantiation, where the plug-in
// may read them, and the worker interface can only be asked of a live instance. On failure the
// result is null and error says why.
std::unique_ptr<Instance> Instance::create(World& world, const std::string& uri, double sampleRate,
                                           uint32_t maxBlockSize, std::string& error)
{
    std::unique_ptr<Instance> made(new Instance());
    made->lv2Plugin = world.plugin(uri);
    if (made->lv2Plugin == nullptr)
    {
        error = "no plug-in " + uri + " is installed";
        return nullptr;
    }
    made->map = std::make_unique<UridMap>();
    made->features_ = std::make_unique<Features>();
    made->maxFrames = maxBlockSize;
    auto& f = *made->features_;
    auto& map = *made->map;
    f.maxBlock = (int32_t) maxBlockSize;
    f.rate = (float) sampleRate;
    const auto intOption = [&map](const char* key, const int32_t* value) {
        return LV2_Options_Option{
            LV2_OPTIONS_INSTANCE, 0, map.map(key), sizeof(int32_t), map.map(LV2_ATOM__Int), value
        };
    };
    // Blocks may have 1 to maxBlockSize frames, with the maximum also given as the nominal length.
    // The zero entry ends the list.
    f.options = { intOption(LV2_BUF_SIZE__maxBlockLength, &f.maxBlock),
                  intOption(LV2_BUF_SIZE__minBlockLength, &f.minBlock),
                  intOption(LV2_BUF_SIZE__nominalBlockLength, &f.maxBlock),
                  intOption(LV2_BUF_SIZE__sequenceSize, &f.sequenceSize),
                  { LV2_OPTIONS_INSTANCE, 0, map.map(LV2_PARAMETERS__sampleRate), sizeof(float),
                    map.map(LV2_ATOM__Float), &f.rate },
                  { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    f.map = { LV2_URID__map, &map.mapFeature };
    f.unmap = { LV2_URID__unmap, &map.unmapFeature };
    // Taken once the vector is complete: adding an option later could move the entries and leave
    // this pointer dangling.
    f.optionsFeature = { LV2_OPTIONS__options, f.options.data() };
    f.bounded = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    f.workerFeature = { LV2_WORKER__schedule, &f.schedule };
    f.list = { &f.map, &f.unmap, &f.optionsFeature, &f.bounded, &f.workerFeature, nullptr };

    made->instance = lilv_plugin_instantiate(made->lv2Plugin, sampleRate, f.list.data());
    if (made->instance == nullptr)
    {
        error = "the plug-in " + uri + " did not start";
        return nullptr;
    }
    f.handle = lilv_instance_get_handle(made->instance);
    f.worker = static_cast<const LV2_Worker_Interface*>(
        lilv_instance_get_extension_data(made->instance, LV2_WORKER__interface));
    made->connect(world);
    lilv_instance_activate(made->instance);
    // Needs the buffers from connect, and lets events be added before the first run.
    made->beginInput();
    return made;
}

// The plug-in goes first, while the buffers, map and features it points to still exist: members
// are destroyed after this body.
Instance::~Instance()
{
    if (instance != nullptr)
    {
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
}

const LV2_Feature* const* Instance::features() const
{
    return features_->list.data();
}

LV2_URID_Map* Instance::uridMap() const
{
    return &map->mapFeature;
}

LV2_URID_Unmap* Instance::uridUnmap() const
{
    return &map->unmapFeature;
}

// Ports keep the addresses given here, so controls gets its full size before the loop and must not
// be resized later, while audio and atom buffers are separate heap blocks. A port of another kind
// is connected to null.
void Instance::connect(World& world)
{
    Node audio{ lilv_new_uri(world.get(), LV2_CORE__AudioPort) };
    Node control{ lilv_new_uri(world.get(), LV2_CORE__ControlPort) };
    Node atom{ lilv_new_uri(world.get(), LV2_ATOM__AtomPort) };
    Node input{ lilv_new_uri(world.get(), LV2_CORE__InputPort) };
    const uint32_t count = lilv_plugin_get_num_ports(lv2Plugin);
    std::vector<float> defaults(count, 0.0f);
    lilv_plugin_get_port_ranges_float(lv2Plugin, nullptr, nullptr, defaults.data());
    controls.assign(count, 0.0f);
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index(lv2Plugin, i);
        const bool isInput = lilv_port_is_a(lv2Plugin, port, input.node);
        void* buffer = nullptr;
        if (lilv_port_is_a(lv2Plugin, port, audio.node))
        {
            auto& list = isInput ? audioInputs : audioOutputs;
            list.push_back(std::make_unique<float[]>(maxFrames));
            buffer = list.back().get();
        }
        else if (lilv_port_is_a(lv2Plugin, port, control.node))
        {
            // lilv gives NaN for a port without a default; it starts at 0.
            controls[i] = std::isfinite(defaults[i]) ? defaults[i] : 0.0f;
            buffer = &controls[i];
        }
        else if (lilv_port_is_a(lv2Plugin, port, atom.node))
        {
            // Allocated as uint64_t for the 8-byte alignment atoms need: 65536 bytes are 8192
            // elements.
            atomBuffers.push_back(std::make_unique<uint64_t[]>(atomCapacity / sizeof(uint64_t)));
            auto atomPort = std::make_unique<AtomPort>();
            atomPort->sequence = reinterpret_cast<LV2_Atom_Sequence*>(atomBuffers.back().get());
            lv2_atom_forge_init(&atomPort->forge, &map->mapFeature);
            buffer = atomPort->sequence;
            (isInput ? atomInputs : atomOutputs).push_back(std::move(atomPort));
        }
        lilv_instance_connect_port(instance, i, buffer);
    }
}

// Rewinds each forge to the start of its buffer, dropping the last block's events, and writes a
// sequence head whose unit 0 means times in frames.
void Instance::beginInput()
{
    for (auto& port : atomInputs)
    {
        lv2_atom_forge_set_buffer(&port->forge, reinterpret_cast<uint8_t*>(port->sequence), atomCapacity);
        lv2_atom_forge_sequence_head(&port->forge, &port->frame, 0);
    }
}

// Call in order of frame, since a sequence must be sorted by time. Without an atom input nothing
// happens. An event takes 24 bytes: 8 of time, 8 of atom header and the 3 message bytes padded to
// 8.
void Instance::addMidi(uint32_t frame, uint8_t status, uint8_t data1, uint8_t data2)
{
    if (atomInputs.empty())
        return;
    auto& forge = atomInputs.front()->forge;
    const uint8_t message[3] = { status, data1, data2 };
    lv2_atom_forge_frame_time(&forge, frame);
    lv2_atom_forge_atom(&forge, 3, map->map(LV2_MIDI__MidiEvent));
    lv2_atom_forge_write(&forge, message, 3);
}

// Stamped at frame 0, so add parameters before any MIDI event with a later frame. The final pop
// closes the object but leaves the sequence open for more events.
void Instance::addParameter(const std::string& propertyUri, float value)
{
    if (atomInputs.empty())
        return;
    auto& forge = atomInputs.front()->forge;
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time(&forge, 0);
    lv2_atom_forge_object(&forge, &object, 0, map->map(LV2_PATCH__Set));
    lv2_atom_forge_key(&forge, map->map(LV2_PATCH__property));
    lv2_atom_forge_urid(&forge, map->map(propertyUri.c_str()));
    lv2_atom_forge_key(&forge, map->map(LV2_PATCH__value));
    lv2_atom_forge_float(&forge, value);
    lv2_atom_forge_pop(&forge, &object);
}

// frames must not exceed the maxBlockSize given to create, which is the length of the audio
// buffers.
void Instance::run(uint32_t frames)
{
    for (auto& port : atomInputs)
        lv2_atom_forge_pop(&port->forge, &port->frame);
    for (auto& port : atomOutputs)
    {
        // The size tells the plug-in how much room it has, 65536 - 8 = 65528 bytes, and the
        // plug-in overwrites it with what it wrote, so it is set anew before each block.
        port->sequence->atom.size = atomCapacity - (uint32_t) sizeof(LV2_Atom);
        port->sequence->atom.type = map->map(LV2_ATOM__Chunk);
    }
    lilv_instance_run(instance, frames);
    auto& f = *features_;
    // Each response leaves the queue before it is delivered, so work scheduled from work_response
    // can append its own, which this same loop then delivers.
    while (!f.responses.empty() && f.worker != nullptr && f.worker->work_response != nullptr)
    {
        const auto response = std::move(f.responses.front());
        f.responses.pop_front();
        f.worker->work_response(f.handle, (uint32_t) response.size(), response.data());
    }
    // Optional in the worker interface, and called only after the responses of the block.
    if (f.worker != nullptr && f.worker->end_run != nullptr)
        f.worker->end_run(f.handle);
    beginInput();
}
} // namespace quelo::lv2host
