// Build step for the VST3 presets: hosts the built VST3 through JUCE's VST3 hosting, gives it each
// factory sound's values as a host's controls do, and writes the preset file the plug-in then
// gives (component and controller state, as hosts save them) where hosts look for a plug-in's
// presets: OUT/Quelovst/Quelovst/<Category>/<Name>.vstpreset.
//
// The values come from the instrument's own renderer (--dump-params of each row), since this host
// must not link the instrument's code.
//
// Usage: quelovst-vst3-presets QUELOVST.vst3 FACTORY-LIBRARY.json QUELOVST-RENDER OUT-FOLDER
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <map>
#include <optional>

namespace
{
constexpr const char* tool = "quelovst-vst3-presets";

int fail(const juce::String& message)
{
    juce::String shown;
    for (const auto c : message)
        shown << (c < 0x20 || c == 0x7f ? juce::String("?") : juce::String::charToString(c));
    std::fprintf(stderr, "%s: %s\n", tool, shown.toRawUTF8());
    return 1;
}

/** What a program printed on its standard output, or nothing when it failed. */
std::optional<juce::String> outputOf(const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (!process.start(command, juce::ChildProcess::wantStdOut))
        return std::nullopt;
    const auto output = process.readAllProcessOutput();
    if (!process.waitForProcessToFinish(60000) || process.getExitCode() != 0)
        return std::nullopt;
    return output;
}

struct PresetOfClient final : juce::ExtensionsVisitor
{
    void visitVST3Client(const VST3Client& client) override { preset = client.getPreset(); }
    juce::MemoryBlock preset;
};

/** A file name that every system accepts, from a sound's name. */
juce::String fileNameOf(const juce::String& text)
{
    return juce::File::createLegalFileName(text.trim()).trim();
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: %s QUELOVST.vst3 FACTORY-LIBRARY.json QUELOVST-RENDER OUT-FOLDER\n", tool);
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto bundle = cwd.getChildFile(juce::String::fromUTF8(argv[1]));
    const auto library = cwd.getChildFile(juce::String::fromUTF8(argv[2]));
    const auto renderer = cwd.getChildFile(juce::String::fromUTF8(argv[3]));
    const auto out =
        cwd.getChildFile(juce::String::fromUTF8(argv[4])).getChildFile("Quelovst").getChildFile("Quelovst");

    const auto root = juce::JSON::parse(library.loadFileAsString());
    const auto* rows = root.getProperty("presets", {}).getArray();
    if (rows == nullptr || rows->isEmpty())
        return fail("'" + library.getFullPathName() + "' holds no presets");

    // Name, ID and range of each parameter: a hosted VST3 parameter shows its name, not its ID.
    struct Listed
    {
        juce::String id;
        double minimum, maximum;
    };
    std::map<juce::String, Listed> byName;
    if (const auto listing = outputOf({ renderer.getFullPathName(), "--list-params" }))
        for (const auto& line : juce::StringArray::fromLines(*listing))
        {
            const auto fields = juce::StringArray::fromTokens(line, "\t", "");
            if (fields.size() < 4 || !fields[3].containsChar('.') || fields[0] == "ID")
                continue;
            const auto range = fields[3].upToFirstOccurrenceOf(" ", false, false);
            byName[fields[1]] = { fields[0], range.upToFirstOccurrenceOf("..", false, false).getDoubleValue(),
                                  range.fromFirstOccurrenceOf("..", false, false).getDoubleValue() };
        }
    if (byName.size() != 31)
        return fail("the renderer at '" + renderer.getFullPathName() + "' did not list the 31 parameters");

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle.getFullPathName());
    if (found.isEmpty())
        return fail("no plug-in in '" + bundle.getFullPathName() + "'");

    // Presets of sounds that left the library must not stay behind.
    if (out.isDirectory() && !out.deleteRecursively())
        return fail("cannot clear '" + out.getFullPathName() + "'");

    for (int index = 0; index < rows->size(); ++index)
    {
        const auto name = rows->getReference(index).getProperty("name", {}).toString();
        const auto dump = outputOf({ renderer.getFullPathName(), "--preset", library.getFullPathName(), "--index",
                                     juce::String(index), "--dump-params" });
        const auto values = dump ? juce::JSON::parse(*dump) : juce::var();
        if (values.getDynamicObject() == nullptr)
            return fail("the renderer gave no values for row " + juce::String(index) + " (" + name + ")");

        juce::String error;
        auto plugin = format.createInstanceFromDescription(*found[0], 48000.0, 512, error);
        if (plugin == nullptr)
            return fail("the plug-in did not start: " + error);
        plugin->prepareToPlay(48000.0, 512);
        size_t set = 0;
        for (auto* parameter : plugin->getParameters())
        {
            const auto listed = byName.find(parameter->getName(100));
            if (listed == byName.end())
                continue;
            const auto& [id, minimum, maximum] = listed->second;
            const double raw = values.getProperty(juce::Identifier(id), minimum);
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost((float) ((raw - minimum) / (maximum - minimum)));
            parameter->endChangeGesture();
            ++set;
        }
        if (set != byName.size())
            return fail("the plug-in showed " + juce::String((int) set) + " of the 31 parameters");
        juce::AudioBuffer<float> block(2, 512);
        juce::MidiBuffer midi;
        plugin->processBlock(block, midi); // the plug-in takes the values in its next block

        PresetOfClient client;
        plugin->getExtensions(client);
        const auto category = name.upToFirstOccurrenceOf(":", false, false);
        const auto title = name.fromFirstOccurrenceOf(":", false, false);
        if (client.preset.isEmpty() || category == name || fileNameOf(title).isEmpty())
            return fail("no preset for row " + juce::String(index) + " (" + name + ")");
        const auto file = out.getChildFile(fileNameOf(category)).getChildFile(fileNameOf(title) + ".vstpreset");
        if (!file.getParentDirectory().createDirectory() ||
            !file.replaceWithData(client.preset.getData(), client.preset.getSize()))
            return fail("cannot write '" + file.getFullPathName() + "'");
        plugin->releaseResources();
    }
    return 0;
}
