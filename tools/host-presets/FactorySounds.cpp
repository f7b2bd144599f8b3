/*
 * Turns the library's JSON into Sound records by letting the instrument import each row and then
 * reading its parameters back, so the values are those the instrument ends up with. The file is
 * parsed once and the same tree goes into each import. The first row that fails ends the reading
 * with its index in the message, and rows read before it stay in the vector, so callers must use
 * that only on success.
 */
#include "FactorySounds.h"

#include "common/InputLimits.h"
#include "presets/ImportMessages.h"
#include "presets/SoundPhrases.h"
#include "processor/PluginProcessor.h"

#include <cstdio>

namespace quelo::hostpresets
{
namespace
{
// A run of other characters becomes one dash, written only once a kept character follows, so none
// leads or trails: "Bass: Acid Squelch" gives "bass-acid-squelch". Names that differ only in case
// or punctuation share a slug.
juce::String slugOf(const juce::String& name)
{
    juce::String slug;
    bool dash = false;
    for (const auto c : name.toLowerCase())
    {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (keep && dash && slug.isNotEmpty())
            slug << '-';
        dash = !keep;
        if (keep)
            slug << juce::String::charToString(c);
    }
    return slug;
}
} // namespace

juce::Result readFactorySounds(const juce::File& library, std::vector<Sound>& sounds)
{
    juce::var root;
    if (const auto read = quelo::input::parseJsonFile(library, root); read.failed())
        return read;
    const auto* rows = root.getProperty("presets", {}).getArray();
    if (rows == nullptr || rows->isEmpty())
        return juce::Result::fail("it holds no presets");

    sounds.clear();
    for (int index = 0; index < rows->size(); ++index)
    {
        // A new processor for each row, so that no row starts from the parameter values of the one
        // before.
        ZYRVSTAudioProcessor processor;
        const auto message = processor.importQueloPreset(root, library.getFileNameWithoutExtension(), index);
        if (!message.startsWith(quelo::importtext::successPrefix))
            return juce::Result::fail("row " + juce::String(index) + ": " + message);

        Sound sound;
        sound.name = rows->getReference(index).getProperty("name", {}).toString();
        sound.category = quelo::phrases::categoryOf(sound.name);
        if (sound.category.isEmpty())
            return juce::Result::fail("row " + juce::String(index) + " has no category: " + sound.name);
        sound.title = sound.name.fromFirstOccurrenceOf(":", false, false).trim();
        sound.slug = slugOf(sound.name);
        // getValue() is normalised to 0..1; convertFrom0to1 brings it back to the parameter's own
        // range.
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
                sound.values.emplace_back(ranged->getParameterID(), ranged->convertFrom0to1(ranged->getValue()));
        sounds.push_back(std::move(sound));
    }
    return juce::Result::ok();
}

int fail(const char* tool, const juce::String& message)
{
    juce::String shown;
    for (const auto c : message)
        shown << (c < 0x20 || c == 0x7f ? juce::String("?") : juce::String::charToString(c));
    std::fprintf(stderr, "%s: %s\n", tool, shown.toRawUTF8());
    return 1;
}
} // namespace quelo::hostpresets
