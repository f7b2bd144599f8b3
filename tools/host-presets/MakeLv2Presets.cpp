// Build step for the LV2 bundle: hosts the built plug-in with lilv, gives it each factory sound's
// values as a host does (a patch:Set per parameter on its control port), and saves the plug-in's
// own state as a preset of the bundle, labelled with the sound's name. Hosts then list the factory
// sounds in their preset menus, and applying one restores what the plug-in itself saved.
//
// Usage: quelovst-lv2-presets BUNDLE.lv2 FACTORY-LIBRARY.json
#include "FactorySounds.h"

// The LV2 headers' macros trip the project's warnings; they are not ours to change.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* tool = "quelovst-lv2-presets";
constexpr const char* pluginUri = "https://quelovst.org/plugins/quelovst";
constexpr uint32_t blockSize = 64;
constexpr uint32_t atomCapacity = 64 * 1024;

class UridMap
{
public:
    LV2_URID map(const char* uri)
    {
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

struct World
{
    LilvWorld* world = lilv_world_new();
    ~World() { lilv_world_free(world); }
};

struct Node
{
    LilvNode* node;
    ~Node() { lilv_node_free(node); }
};

/** The plug-in running in blocks of 64, its atom input holding what is sent to it. */
class Host
{
public:
    Host(LilvWorld* w, const LilvPlugin* p, UridMap& urids) : world(w), plugin(p), map(urids)
    {
        options = { { LV2_OPTIONS_INSTANCE, 0, map.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
                      map.map(LV2_ATOM__Int), &block },
                    { LV2_OPTIONS_INSTANCE, 0, map.map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t),
                      map.map(LV2_ATOM__Int), &block },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        mapFeature = { LV2_URID__map, &map.mapFeature };
        unmapFeature = { LV2_URID__unmap, &map.unmapFeature };
        optionsFeature = { LV2_OPTIONS__options, options.data() };
        boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        features = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };
        instance = lilv_plugin_instantiate(plugin, 48000.0, features.data());
        if (instance != nullptr)
            connectPorts();
        lv2_atom_forge_init(&forge, &map.mapFeature);
    }

    ~Host()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate(instance);
            lilv_instance_free(instance);
        }
    }

    bool ok() const { return instance != nullptr && atomIn != nullptr; }
    const LV2_Feature* const* featureList() const { return features.data(); }
    LilvInstance* get() const { return instance; }

    /** Sets each parameter as a host's generic controls do, and runs a block so that it lands. */
    void setParameters(const std::vector<std::pair<juce::String, float>>& values)
    {
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(atomIn), atomCapacity);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
        for (const auto& [id, value] : values)
        {
            const auto property = std::string(pluginUri) + ":" + id.toStdString();
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time(&forge, 0);
            lv2_atom_forge_object(&forge, &object, 0, map.map(LV2_PATCH__Set));
            lv2_atom_forge_key(&forge, map.map(LV2_PATCH__property));
            lv2_atom_forge_urid(&forge, map.map(property.c_str()));
            lv2_atom_forge_key(&forge, map.map(LV2_PATCH__value));
            lv2_atom_forge_float(&forge, value);
            lv2_atom_forge_pop(&forge, &object);
        }
        lv2_atom_forge_pop(&forge, &sequence);
        run();
        // Then nothing more is sent.
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(atomIn), atomCapacity);
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
        lv2_atom_forge_pop(&forge, &sequence);
        run();
    }

private:
    void run()
    {
        for (auto& out : atomOuts)
        {
            out->atom.size = atomCapacity - (uint32_t) sizeof(LV2_Atom);
            out->atom.type = map.map(LV2_ATOM__Chunk);
        }
        lilv_instance_run(instance, blockSize);
    }

    void connectPorts()
    {
        Node audio{ lilv_new_uri(world, LV2_CORE__AudioPort) };
        Node control{ lilv_new_uri(world, LV2_CORE__ControlPort) };
        Node atom{ lilv_new_uri(world, LV2_ATOM__AtomPort) };
        Node input{ lilv_new_uri(world, LV2_CORE__InputPort) };
        const uint32_t count = lilv_plugin_get_num_ports(plugin);
        std::vector<float> defaults(count, 0.0f);
        lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
        controls.resize(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index(plugin, i);
            void* buffer = nullptr;
            if (lilv_port_is_a(plugin, port, audio.node))
                buffer = audioBuffers.emplace_back(std::make_unique<float[]>(blockSize)).get();
            else if (lilv_port_is_a(plugin, port, control.node))
            {
                controls[i] = std::isfinite(defaults[i]) ? defaults[i] : 0.0f;
                buffer = &controls[i];
            }
            else if (lilv_port_is_a(plugin, port, atom.node))
            {
                auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(
                    atomBuffers.emplace_back(std::make_unique<uint64_t[]>(atomCapacity / 8)).get());
                if (lilv_port_is_a(plugin, port, input.node))
                    atomIn = sequence;
                else
                    atomOuts.push_back(sequence);
                buffer = sequence;
            }
            lilv_instance_connect_port(instance, i, buffer);
        }
        lilv_instance_activate(instance);
    }

    LilvWorld* world;
    const LilvPlugin* plugin;
    UridMap& map;
    const int32_t block = (int32_t) blockSize;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature{}, unmapFeature{}, optionsFeature{}, boundedFeature{};
    std::vector<const LV2_Feature*> features;
    LilvInstance* instance = nullptr;
    LV2_Atom_Forge forge{};
    std::vector<std::unique_ptr<float[]>> audioBuffers;
    std::vector<std::unique_ptr<uint64_t[]>> atomBuffers;
    std::vector<float> controls;
    LV2_Atom_Sequence* atomIn = nullptr;
    std::vector<LV2_Atom_Sequence*> atomOuts;
};

/** Only the plug-in's own state is kept: its designated ports (enabled, free-wheeling) are the host's. */
const void* noPortValue(const char*, void*, uint32_t* size, uint32_t* type)
{
    *size = 0;
    *type = 0;
    return nullptr;
}
} // namespace

int main(int argc, char* argv[])
{
    using namespace quelo::hostpresets;
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s BUNDLE.lv2 FACTORY-LIBRARY.json\n", tool);
        return 2;
    }
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto bundle = cwd.getChildFile(juce::String::fromUTF8(argv[1]));
    const auto library = cwd.getChildFile(juce::String::fromUTF8(argv[2]));

    std::vector<Sound> sounds;
    if (const auto read = readFactorySounds(library, sounds); read.failed())
        return fail(tool, "cannot read '" + library.getFullPathName() + "': " + read.getErrorMessage());

    World world;
    const auto bundlePath = bundle.getFullPathName().toStdString() + "/";
    Node bundleUri{ lilv_new_file_uri(world.world, nullptr, bundlePath.c_str()) };
    lilv_world_load_bundle(world.world, bundleUri.node);
    Node uri{ lilv_new_uri(world.world, pluginUri) };
    const auto* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world.world), uri.node);
    if (plugin == nullptr)
        return fail(tool, "'" + bundle.getFullPathName() + "' holds no " + pluginUri);

    // A preset of a sound that left the library must not stay behind.
    for (const auto& old : bundle.findChildFiles(juce::File::findFiles, false, "preset-*.ttl"))
        old.deleteFile();

    UridMap urids;
    for (size_t i = 0; i < sounds.size(); ++i)
    {
        const auto& sound = sounds[i];
        Host host(world.world, plugin, urids);
        if (!host.ok())
            return fail(tool, "the plug-in in '" + bundle.getFullPathName() + "' did not start");
        host.setParameters(sound.values);

        auto* state = lilv_state_new_from_instance(plugin, host.get(), &urids.mapFeature, nullptr, nullptr, nullptr,
                                                   nullptr, noPortValue, nullptr,
                                                   LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, host.featureList());
        if (state == nullptr)
            return fail(tool, "the plug-in saved no state for " + sound.name);
        lilv_state_set_label(state, sound.name.toRawUTF8());
        const auto presetUri = std::string(pluginUri) + ":preset/" + sound.slug.toStdString();
        const auto fileName = "preset-" + sound.slug.toStdString() + ".ttl";
        const int saved = lilv_state_save(world.world, &urids.mapFeature, &urids.unmapFeature, state, presetUri.c_str(),
                                          bundlePath.c_str(), fileName.c_str());
        lilv_state_free(state);
        if (saved != 0)
            return fail(tool, "cannot save the preset of " + sound.name + " in '" + bundle.getFullPathName() + "'");
    }
    return 0;
}
