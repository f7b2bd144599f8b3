// Build step for the LV2 bundle: hosts the built plug-in with lilv, gives it each factory sound's
// values as a host does (a patch:Set per parameter on its control port), and saves the plug-in's
// own state as a preset of the bundle, labelled with the sound's name. Hosts then list the factory
// sounds in their preset menus, and applying one restores what the plug-in itself saved.
//
// Usage: quelovst-lv2-presets BUNDLE.lv2 FACTORY-LIBRARY.json
#include "FactorySounds.h"
#include "Lv2Host.h"

#include <lv2/state/state.h>

#include <string>
#include <vector>

namespace
{
constexpr const char* tool = "quelovst-lv2-presets";
constexpr const char* pluginUri = "https://quelovst.org/plugins/quelovst";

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

    const auto bundlePath = bundle.getFullPathName().toStdString();
    quelo::lv2host::World world(bundlePath);
    if (world.plugin(pluginUri) == nullptr)
        return fail(tool, "'" + bundle.getFullPathName() + "' holds no " + pluginUri);

    // lilv adds each preset to the manifest: the manifest must be the one JUCE has just written, as
    // the build runs this step after JUCE's, or presets of sounds that left the library would stay.
    const auto manifest = bundle.getChildFile("manifest.ttl").loadFileAsString();
    if (manifest.contains(juce::String(pluginUri) + ":preset/"))
        return fail(tool,
                    "'" + bundle.getFullPathName() +
                        "' already holds factory presets: build the bundle again, which writes its manifest anew");
    for (const auto& old : bundle.findChildFiles(juce::File::findFiles, false, "preset-*.ttl"))
        old.deleteFile();

    for (const auto& sound : sounds)
    {
        std::string error;
        auto host = quelo::lv2host::Instance::create(world, pluginUri, 48000.0, 64, error);
        if (host == nullptr)
            return fail(tool, juce::String(error) + " from '" + bundle.getFullPathName() + "'");
        // Each value as a host's generic controls send it; a block takes them in, another follows.
        for (const auto& [id, value] : sound.values)
            host->addParameter(std::string(pluginUri) + ":" + id.toStdString(), value);
        host->run(64);
        host->run(64);

        auto* state = lilv_state_new_from_instance(host->plugin(), host->get(), host->uridMap(), nullptr, nullptr,
                                                   nullptr, nullptr, noPortValue, nullptr,
                                                   LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, host->features());
        if (state == nullptr)
            return fail(tool, "the plug-in saved no state for " + sound.name);
        lilv_state_set_label(state, sound.name.toRawUTF8());
        const auto presetUri = std::string(pluginUri) + ":preset/" + sound.slug.toStdString();
        const auto fileName = "preset-" + sound.slug.toStdString() + ".ttl";
        const int saved = lilv_state_save(world.get(), host->uridMap(), host->uridUnmap(), state, presetUri.c_str(),
                                          (bundlePath + "/").c_str(), fileName.c_str());
        lilv_state_free(state);
        if (saved != 0)
            return fail(tool, "cannot save the preset of " + sound.name + " in '" + bundle.getFullPathName() + "'");
    }
    return 0;
}
