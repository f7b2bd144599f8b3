// The CLAP plug-in's preset discovery: hosts that index presets find the factory sounds and the
// user's saved sounds, each a row of a sound library file, and load one through the preset-load
// extension (processor/ClapSupport.h). The wrapper offers this factory beside its own.
#include "presets/FactoryLibrary.h"
#include "presets/ImportMessages.h"
#include "presets/PresetKeys.h"
#include "presets/UserLibrary.h"

#include <clap/factory/preset-discovery.h>
#include <clap/universal-plugin-id.h>
#include <juce_core/juce_core.h>

#include <cstring>

namespace
{
// getMetadata tags each sound with this id, which tells the host which plug-in can load it.
constexpr const char* pluginId = "org.quelovst.quelovst";
constexpr const char* creator = "Quelovst";

const clap_preset_discovery_provider_descriptor_t descriptor{ CLAP_VERSION, "org.quelovst.quelovst.sounds",
                                                              "Quelovst sounds", "Quelovst" };

// One is made per create call. The host then calls init, which declares the file type and the
// libraries, then getMetadata for the locations it crawls, and at last destroy.
struct Provider
{
    // The C struct the host holds; its provider_data points back to the Provider around it, which
    // providerOf relies on.
    clap_preset_discovery_provider_t clap{};
    const clap_preset_discovery_indexer_t* indexer = nullptr;
    // Stays an empty File when no factory folder is found; init then declares no factory location.
    juce::File factoryLibrary;
};

Provider& providerOf(const clap_preset_discovery_provider_t* provider)
{
    return *static_cast<Provider*>(provider->provider_data);
}

bool declareLocation(const clap_preset_discovery_indexer_t* indexer, uint32_t flags, const char* name,
                     const juce::File& file)
{
    // Kept in a local because the location only points at its text, which must last until
    // declare_location returns.
    const auto path = file.getFullPathName();
    const clap_preset_discovery_location_t location{ flags, name, CLAP_PRESET_DISCOVERY_LOCATION_FILE,
                                                     path.toRawUTF8() };
    return indexer->declare_location(indexer, &location);
}

bool init(const clap_preset_discovery_provider_t* provider)
{
    auto& self = providerOf(provider);
    namespace text = quelo::importtext;
    const clap_preset_discovery_filetype_t filetype{ quelo::presetkeys::libraryFormat, text::libraryFileDescription,
                                                     "json" };
    // A refused file type is the one thing that fails init; a library that does not exist is
    // simply not declared.
    if (!self.indexer->declare_filetype(self.indexer, &filetype))
        return false;
    if (self.factoryLibrary.existsAsFile())
        declareLocation(self.indexer, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, text::factoryLocationName,
                        self.factoryLibrary);
    // The user's library once there is one: a host that watches a missing file finds nothing to read.
    if (const auto users = quelo::userlibrary::userLibraryFile(); users.existsAsFile())
        declareLocation(self.indexer, CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, text::userLocationName, users);
    return true;
}

void destroy(const clap_preset_discovery_provider_t* provider)
{
    // The struct the host passes in is part of the object freed here, so its pointer ends with
    // this call.
    delete &providerOf(provider);
}

bool getMetadata(const clap_preset_discovery_provider_t* provider, uint32_t kind, const char* location,
                 const clap_preset_discovery_metadata_receiver_t* receiver)
{
    // A null location becomes an empty string, which is no absolute path and so ends in the error
    // below.
    const auto path = location != nullptr ? juce::String::fromUTF8(location) : juce::String();
    if (kind != CLAP_PRESET_DISCOVERY_LOCATION_FILE || !juce::File::isAbsolutePath(path))
    {
        receiver->on_error(receiver, 0, quelo::importtext::discoveryFilesOnly);
        return false;
    }
    const juce::File file(path);
    // With no factory library found, the empty File equals no absolute path, so each file counts
    // as the user's.
    const bool isFactory = file == providerOf(provider).factoryLibrary;
    const auto sounds = quelo::userlibrary::soundsIn(file, !isFactory);
    if (sounds.empty())
    {
        receiver->on_error(receiver, 0, quelo::importtext::discoveryNoLibrary);
        return false;
    }
    const clap_universal_plugin_id_t plugin{ "clap", pluginId };
    for (const auto& sound : sounds)
    {
        // The load key is the sound's row as text, so row 3 has the key "3". It names a place in
        // the file, not a sound: if the rows are reordered, a key the host has stored points at
        // another sound.
        const auto key = juce::String(sound.row);
        // False means that the receiver wants no more calls. The sounds already handed over stand,
        // and the result is still true.
        if (!receiver->begin_preset(receiver, sound.shown.toRawUTF8(), key.toRawUTF8()))
            break;
        // From here to the end of the loop, the calls describe the preset that begin_preset has
        // just opened.
        receiver->add_plugin_id(receiver, &plugin);
        receiver->set_flags(receiver, isFactory ? CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT
                                                : CLAP_PRESET_DISCOVERY_IS_USER_CONTENT);
        if (isFactory)
            receiver->add_creator(receiver, creator);
        // CLAP writes its features in lower case, so a category "Bass" goes out as "bass".
        if (sound.category.isNotEmpty())
            receiver->add_feature(receiver, sound.category.toLowerCase().toRawUTF8());
    }
    return true;
}

const void* getExtension(const clap_preset_discovery_provider_t*, const char*)
{
    return nullptr;
}

uint32_t count(const clap_preset_discovery_factory_t*)
{
    return 1;
}

const clap_preset_discovery_provider_descriptor_t* getDescriptor(const clap_preset_discovery_factory_t*, uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}

const clap_preset_discovery_provider_t* create(const clap_preset_discovery_factory_t*,
                                               const clap_preset_discovery_indexer_t* indexer, const char* id)
{
    // The id must be the one that getDescriptor gave out; otherwise nothing is allocated.
    if (indexer == nullptr || id == nullptr || std::strcmp(id, descriptor.id) != 0)
        return nullptr;
    // Ownership passes to the host, which gives it back through destroy.
    auto* provider = new Provider();
    // Only stored here: CLAP lets a provider declare things to the indexer from init on, not
    // before.
    provider->indexer = indexer;
    const auto folder = quelo::factory::findFactoryFolder();
    if (folder != juce::File())
        provider->factoryLibrary = folder.getChildFile(quelo::factory::libraryFileName);
    provider->clap = { &descriptor, provider, init, destroy, getMetadata, getExtension };
    return &provider->clap;
}

const clap_preset_discovery_factory_t factory{ count, getDescriptor, create };
} // namespace

const void* JUCE_CALLTYPE clapJuceExtensionCustomFactory(const char* factoryId)
{
    // The second id is the one CLAP keeps for hosts built against the draft of this extension;
    // both get the same factory.
    if (factoryId != nullptr && (std::strcmp(factoryId, CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0 ||
                                 std::strcmp(factoryId, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0))
        return &factory;
    return nullptr;
}
