// A sound written as a preset and imported back: the same 31 values and the same bits.
#include "presets/PresetWriter.h"
#include "presets/ImportMessages.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace quelo::test;

namespace
{
/** Two seconds of a held note and its release, in blocks of 480. */
std::vector<float> play(ZYRVSTAudioProcessor& processor)
{
    // A block lasts 10 ms at this rate, so 200 of them give 96000 samples per channel. The
    // note-off in block 120 falls at sample 57600, after 1.2 seconds, and leaves 0.8 seconds for
    // the release.
    processor.prepareToPlay(48000.0, 480);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer(2, 480);
    for (int block = 0; block < 200; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 48, (juce::uint8) 100), 10);
        if (block == 120)
            midi.addEvent(juce::MidiMessage::noteOff(1, 48), 0);
        // The buffer is the processor's input as well as its output; uncleared, it would hand the
        // previous block's sound back in.
        buffer.clear();
        processor.processBlock(buffer, midi);
        out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + 480);
        out.insert(out.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + 480);
    }
    return out;
}

// Goes through the text instead of passing the built library on, so number formatting and escaping
// are part of what the import has to survive.
juce::var savedAndReread(ZYRVSTAudioProcessor& processor, const juce::String& name)
{
    const auto text =
        quelo::libraryText(quelo::libraryWithOneSound(name, quelo::presetFromParameters(processor.apvts)));
    return juce::JSON::parse(text);
}
} // namespace

TEST(PresetWriter, ASavedSoundImportsBackToTheSameValuesAndPlaysTheSameBits)
{
    struct Case
    {
        juce::int64 seed;
        std::vector<std::pair<const char*, float>> sets; // what a seed may not reach: the keys beyond the bytes
    };
    const Case cases[] = {
        { 0, {} }, // the default sound: "Direct routing", Roll Type "2"
        { 42, {} },
        { -7, { { "fxSelect", 4 }, { "rollType", 2 }, { "fxChain", 0 } } },
        { 1234567, { { "fxSelect", 6 }, { "fxChain", 4 }, { "roll", 1 }, { "ampEg", 1 }, { "bpmSync", 1 } } },
        { 99, { { "fxSelect", 5 }, { "rollType", 1 }, { "wave", 75 }, { "cutoff", 0 } } },
    };
    for (const auto& c : cases)
    {
        ZYRVSTAudioProcessor made, loaded;
        if (c.seed != 0)
            made.randomizeSound(c.seed);
        for (const auto& [id, value] : c.sets)
            setRaw(made, id, value);
        loaded.randomizeSound(c.seed + 1000); // every value elsewhere before the import
        // If the two already agreed here, the equality after the import would prove nothing.
        ASSERT_NE(rawValues(made), rawValues(loaded));

        // The name "mine" is only a fallback: the message shows the name stored in the library
        // row.
        const auto message = loaded.importQueloPreset(savedAndReread(made, "Lead: Mine"), "mine", 0);
        EXPECT_EQ(message, "Loaded Quelo preset \"Lead: Mine\" (Library v1). Imported 31 parameters. Imported all "
                           "three FX slots and the native chain. Imported Roll Type.")
            << "seed " << c.seed;
        EXPECT_EQ(rawValues(made), rawValues(loaded)) << "seed " << c.seed;
        const auto sound = play(made);
        // Two silent renders would be equal as well, so the sound must first exceed 0.001
        // somewhere.
        ASSERT_TRUE(std::any_of(sound.begin(), sound.end(), [](float v) { return std::abs(v) > 1.0e-3f; }))
            << "seed " << c.seed << " is heard";
        EXPECT_EQ(sound, play(loaded)) << "seed " << c.seed;
    }
}

TEST(PresetWriter, APresetWithoutTheNewKeysKeepsTheCurrentRollTypeAsBefore)
{
    ZYRVSTAudioProcessor made, loaded;
    made.randomizeSound(5);
    setRaw(made, "fxSelect", 2);
    setRaw(made, "fxChain", 3);
    setRaw(made, "rollType", 0);
    auto library = savedAndReread(made, "Old");
    // A copied juce::var shares its object, so removing properties through this copy also removes
    // them from library, which is what gets imported.
    auto preset = library["presets"][0]["preset"];
    for (const char* key : { "rollType", "fxSelect", "fxChain" })
        preset.getDynamicObject()->removeProperty(key);
    // Differs from the 0 saved above, so finding 2 afterwards means that the import left it alone.
    setRaw(loaded, "rollType", 2);

    const auto message = loaded.importQueloPreset(library, "old", 0);
    EXPECT_TRUE(message.endsWith("Roll Type is not stored in the Quelo synth preset format, so the current Roll "
                                 "Type is preserved."))
        << message;
    EXPECT_EQ(raw(loaded, "rollType"), 2.0f);
    EXPECT_EQ(raw(loaded, "fxSelect"), 2.0f) << "one slot still travels in byte 14";
    EXPECT_EQ(raw(loaded, "fxChain"), 3.0f);
}

TEST(PresetWriter, AnOptionalKeyOutsideItsRangeIsRefusedBeforeAnythingChanges)
{
    const struct
    {
        const char* key;
        // JSON source text, so that a case can be a string or null as well as a number. "\"2\"" is
        // refused for its type though 2 is in range, and 1.5 or -0.5 would pass if they were
        // truncated to 1 or 0.
        const char* value;
        const char* message;
    } cases[] = {
        { "rollType", "3", "Preset key \"rollType\" must be an integer from 0 to 2." },
        { "rollType", "-1", "Preset key \"rollType\" must be an integer from 0 to 2." },
        { "rollType", "1.5", "Preset key \"rollType\" must be an integer from 0 to 2." },
        { "rollType", "\"2\"", "Preset key \"rollType\" must be an integer from 0 to 2." },
        { "fxSelect", "7", "Preset key \"fxSelect\" must be an integer from 0 to 6." },
        { "fxChain", "5", "Preset key \"fxChain\" must be an integer from 0 to 4." },
        { "fxChain", "null", "Preset key \"fxChain\" must be an integer from 0 to 4." },
        { "fxSelect", "-0.5", "Preset key \"fxSelect\" must be an integer from 0 to 6." },
    };
    for (const auto& c : cases)
    {
        ZYRVSTAudioProcessor processor;
        // Starts away from the defaults, so a refusal that reset the sound would show up too.
        processor.randomizeSound(11);
        const auto before = rawValues(processor);
        // The first case gives {"format":"Quelo synth
        // preset","version":2,"values":{"7":12},"rollType":3}. The 12 is acceptable by itself, so
        // an import that applied values before checking the keys would change the sound.
        const auto text = juce::String(R"({"format":"Quelo synth preset","version":2,"values":{"7":12},")") + c.key +
                          "\":" + c.value + "}";
        EXPECT_EQ(processor.importQueloPreset(juce::JSON::parse(text), "bad", 0), c.message) << text;
        EXPECT_EQ(rawValues(processor), before) << text;
    }
}

TEST(PresetWriter, ASoundOfAnExistingNameReplacesItsRowAndANewOneIsAddedLast)
{
    const auto preset = [](int cutoff)
    { return juce::JSON::parse(R"({"values":{"7":)" + juce::String(cutoff) + "}}"); };
    const auto library = juce::JSON::parse(R"({"format":"Quelo synth preset library","version":1,"presets":[
        {"name":"Bass: A","preset":{"values":{"7":1}}},{"name":"Lead: B","preset":{"values":{"7":2}}}]})");
    // Flattens a library to name=value pairs in row order, so one string comparison checks names,
    // contents and order together.
    const auto names = [](const juce::var& l)
    {
        juce::StringArray out;
        for (const auto& row : *l["presets"].getArray())
            out.add(row["name"].toString() + "=" + row["preset"]["values"]["7"].toString());
        return out.joinIntoString(",");
    };

    EXPECT_TRUE(quelo::libraryHasSound(library, "Bass: A"));
    EXPECT_FALSE(quelo::libraryHasSound(library, "bass: a")) << "names are told apart as written";
    EXPECT_EQ(names(quelo::libraryWithSound(library, "Bass: A", preset(9))), "Bass: A=9,Lead: B=2");
    EXPECT_EQ(names(quelo::libraryWithSound(library, "Pad: C", preset(9))), "Bass: A=1,Lead: B=2,Pad: C=9");
    // Copies of a juce::var share their objects, so this fails if either call above edits a row in
    // place.
    EXPECT_EQ(names(library), "Bass: A=1,Lead: B=2") << "the library given stays as it was";
}

TEST(PresetWriter, AKeyWithoutTheByteOrFxItOverridesCountsAsAnEffectSettingOfItsOwn)
{
    ZYRVSTAudioProcessor processor;
    // One value and two keys make the count of 3. With no library around the preset and no name in
    // it, the message uses the name given to the call and has no "Library v1".
    const auto message =
        processor.importQueloPreset(juce::JSON::parse(R"({"values":{"7":12},"fxChain":2,"fxSelect":5})"), "keys", 0);
    EXPECT_EQ(message, "Loaded Quelo preset \"keys\". Imported 3 parameters. Imported legacy FX settings. Roll Type "
                       "is not stored in the Quelo synth preset format, so the current Roll Type is preserved.");
    EXPECT_EQ(raw(processor, "fxChain"), 2.0f);
    EXPECT_EQ(raw(processor, "fxSelect"), 5.0f);
}

TEST(PresetWriter, TheLibraryTextHoldsEveryCharacterAsItselfAndReadsBackTheSame)
{
    // The hard cases in one name: characters of four and two UTF-8 bytes, quotes, a literal
    // backslash before u0041, and a control character. The space after \x01 matters: without it
    // the hex escape would take in the "e" of "end".
    const auto name = juce::String(juce::CharPointer_UTF8("Keys: \xf0\x9f\x8e\xb9 \xc3\xbc \"q\" \\u0041 \x01 end"));
    const auto text = quelo::libraryText(quelo::libraryWithOneSound(name, juce::JSON::parse(R"({"values":{"7":1}})")));
    EXPECT_TRUE(text.contains(juce::String(juce::CharPointer_UTF8("\xf0\x9f\x8e\xb9 \xc3\xbc")))) << text;
    EXPECT_FALSE(text.containsIgnoreCase("\\ud83c")) << "no half characters: JUCE 7 reads those as two broken ones";
    EXPECT_TRUE(text.contains("\\u0001")) << "a control character stays escaped";
    EXPECT_EQ(juce::JSON::parse(text)["presets"][0]["name"].toString(), name);
}
