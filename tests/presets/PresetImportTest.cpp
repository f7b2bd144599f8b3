/*
 * Writes preset files into a temporary folder, imports them into a processor and checks the
 * returned message together with the raw parameter values. The message is the import's only
 * result: it begins with "Loaded" on success and otherwise says why nothing was taken. Three forms
 * are covered: a binary pattern dump, the native JSON with numbered bytes under "values", and
 * legacy JSON recognised by its key names. Imports within a test act on the same processor, so
 * values left by an earlier one remain unless they are overwritten. Failing imports are compared
 * with a snapshot taken before them.
 */
#include "support/PatternDumpBuilder.h"
#include "support/PcmFixtures.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

using namespace quelo::test;

namespace
{
// GoogleTest builds a new fixture for each test, so each starts with an empty folder and an
// instrument at its defaults.
class PresetImport : public ::testing::Test
{
protected:
    // Replaces the file on each call. The file name matters, because messages about a single
    // preset quote it without its extension.
    juce::String import(const juce::String& json, int index = 0, const char* fileName = "sound.json")
    {
        (dir / fileName).replaceWithText(json);
        return processor.importQueloPresetJson(dir / fileName, index);
    }

    /** Every parameter's raw value, to show that a failed import changed nothing. */
    std::vector<float> snapshot()
    {
        std::vector<float> values;
        for (auto* p : processor.getParameters())
            values.push_back(dynamic_cast<juce::RangedAudioParameter*>(p)->convertFrom0to1(p->getValue()));
        return values;
    }

    TempFolder dir;
    ZYRVSTAudioProcessor processor;
};

// Ends the success message of the native and dump forms, not that of legacy JSON. It starts with a
// space because it is appended to other sentences.
const char* const rollTypeNote =
    " Roll Type is not stored in the Quelo synth preset format, so the current Roll Type is preserved.";
} // namespace

TEST_F(PresetImport, APatternDumpImportsOneSynthPartAndTheEffects)
{
    PatternDumpBuilder builder;
    // Some bytes carry extra high bits to show that they are masked off: 0xf7 must give oscType 7
    // and 0xfe filterType 2. The 99 and 64 at offsets 11 and 12 are the Level and Pan the message
    // reports as ignored.
    const uint8_t part3[20] = {
        33, 75, 0xf7, 10, 20, 30, 0xfe, 90, 15, 100, 5, 99, 64, 77, 0x1c, 0xaa, 0x93, 44, 55, 1
    };
    std::copy(std::begin(part3), std::end(part3), builder.synthPart(2));
    // Differs from the 33 of the chosen part, so reading the wrong part would show up in "wave".
    builder.synthPart(0)[0] = 7;
    // Chain 1 in the dump becomes fxChain 2 below, because the parameter keeps 0 for no chain.
    builder.setEffects(1, { { { 11, 100, 20 }, { 3, 64, 64 }, { 15, 127, 0 } } });
    const auto data = builder.sysex(9);
    (dir / "My Dump.syx").replaceWithData(data.data(), data.size());
    // Set to something recognisable, since the import must leave it alone. It is the one parameter
    // of 31 not among the 30 imported.
    setRaw(processor, "rollType", 2);

    // The index selects the synth part, counted from 0, so 2 is the third part.
    const auto message = processor.importQueloPresetJson(dir / "My Dump.syx", 2);
    EXPECT_EQ(message,
              juce::String("Loaded Quelo preset \"My Dump\" (Preset v2). Imported 30 parameters. Ignored Level/Pan "
                           "because those are handled by the DAW. Imported all three FX slots and the native chain.") +
                  rollTypeNote);

    struct Expect
    {
        const char* id;
        float raw;
    };
    for (const Expect e :
         { Expect{ "wave", 33 }, { "tune", 75 },      { "oscType", 7 },   { "edit1", 10 },     { "edit2", 20 },
           { "glide", 30 },      { "filterType", 2 }, { "cutoff", 90 },   { "resonance", 15 }, { "egInt", 100 },
           { "drive", 5 },       { "egTime", 77 },    { "ampEg", 1 },     { "roll", 1 },       { "fxSelect", 1 },
           { "modType", 1 },     { "bpmSync", 1 },    { "modDest", 3 },   { "modSpeed", 44 },  { "modDepth", 55 },
           { "fx1Type", 11 },    { "fx1Edit1", 100 }, { "fx1Edit2", 20 }, { "fx2Type", 3 },    { "fx3Type", 15 },
           { "fx3Edit1", 127 },  { "fx3Edit2", 0 },   { "fxChain", 2 },   { "rollType", 2 } })
        EXPECT_EQ(raw(processor, e.id), e.raw) << e.id;
}

TEST_F(PresetImport, ByteFourteenAndSixteenHoldSeveralSettings)
{
    struct Case
    {
        int byte14;
        float ampEg, roll, fxSelect;
    };
    // Bit 4 is ampEg and bit 3 is roll. Bit 2 switches the effect on, and the low two bits plus
    // one then select it: 0x05 gives 2, while 0x03 lacks bit 2 and gives 0. For 0x07 the sum is 4,
    // which is held at 3. Each case also has to clear what the one before it set.
    for (const Case c :
         { Case{ 0x1c, 1, 1, 1 }, { 0x07, 0, 0, 3 }, { 0x03, 0, 0, 0 }, { 0x05, 0, 0, 2 }, { 0x10, 1, 0, 0 } })
    {
        ASSERT_TRUE(import("{\"values\":{\"14\":" + juce::String(c.byte14) + "}}").startsWith("Loaded")) << c.byte14;
        EXPECT_EQ(raw(processor, "ampEg"), c.ampEg) << c.byte14;
        EXPECT_EQ(raw(processor, "roll"), c.roll) << c.byte14;
        EXPECT_EQ(raw(processor, "fxSelect"), c.fxSelect) << c.byte14;
    }
    // 147 is 0x93: bit 7 is bpmSync, bits 4 to 6 hold modType 1 and the low four bits modDest 3.
    ASSERT_TRUE(import(R"({"values":{"16":147}})").startsWith("Loaded"));
    EXPECT_EQ(raw(processor, "modType"), 1.0f);
    EXPECT_EQ(raw(processor, "bpmSync"), 1.0f);
    EXPECT_EQ(raw(processor, "modDest"), 3.0f);
    // 127 is 0x7f, which holds modType 7 and modDest 15. Both exceed their ranges and end at 4 and
    // 5.
    ASSERT_TRUE(import(R"({"values":{"16":127,"0":200}})").startsWith("Loaded"));
    EXPECT_EQ(raw(processor, "modType"), 4.0f) << "values beyond a range end at its end";
    EXPECT_EQ(raw(processor, "modDest"), 5.0f);
    EXPECT_EQ(raw(processor, "wave"), 75.0f);
}

TEST_F(PresetImport, MessagesForEachOutcome)
{
    // Expected whenever a native preset has no effects, so that the user knows the current ones
    // stay.
    const juce::String fxPreserved = " No FX settings supplied; current effect types, edits and chain were preserved.";
    struct Case
    {
        juce::String json;
        juce::String message;
    };
    // The exact texts matter, as they are what the user sees. Only the plain decimal keys "0" to
    // "19" count, so "07" and " 1" are unknown, and offset 15 is ignored even with a bad value. A
    // wrong byte rejects the whole preset, including valid bytes beside it. An "fx" of null counts
    // as supplied and wrong, not as absent. Edits end at 127 and types at 15, and the slots are
    // checked in order. A whole number written as 64.0 is accepted.
    const Case cases[] = {
        { "[1, 2]", "Unsupported Quelo JSON: expected a JSON object." },
        { "{ \"values\": ", "Import failed: " },
        { R"({"format":"Quelo synth preset library","presets":[]})",
          "Invalid Quelo preset library: no presets found." },
        { R"({"format":"Quelo synth preset library","presets":{}})",
          "Invalid Quelo preset library: no presets found." },
        { R"({"format":"Quelo synth preset library","presets":[3]})", "Invalid Quelo preset library entry." },
        { R"({"format":"Quelo synth preset library","presets":[{"name":"x","preset":[]}]})",
          "The selected Quelo preset row is empty." },
        { R"({"values":{}})", "Preset contains no recognized synth parameters." },
        { R"({"values":{"15":"x"}})", "Preset contains no recognized synth parameters." },
        { R"({"values":{"07":1,"-1":1,"20":1," 1":1}})", "Preset contains no recognized synth parameters." },
        { R"({"values":{"0":300}})", "Preset byte +0 must be an integer from 0 to 255." },
        { R"({"values":{"1":5,"0":3.5}})", "Preset byte +0 must be an integer from 0 to 255." },
        { R"({"values":{"19":"7"}})", "Preset byte +19 must be an integer from 0 to 255." },
        { R"({"values":{"0":1},"fx":[]})", "Preset FX must be an object." },
        { R"({"values":{"0":1},"fx":null})", "Preset FX must be an object." },
        { R"({"values":{"0":1},"fx":{"chain":4,"slots":[]}})", "Preset FX chain must be an integer from 0 to 3." },
        { R"({"values":{"0":1},"fx":{"chain":1.5,"slots":[]}})", "Preset FX chain must be an integer from 0 to 3." },
        { R"({"values":{"0":1},"fx":{"chain":1,"slots":[{},{}]}})", "Preset FX must contain exactly three slots." },
        { R"({"values":{"0":1},"fx":{"chain":1,"slots":[{"type":1,"edit1":0,"edit2":0},{"type":1,"edit1":128,"edit2":0},{}]}})",
          "Preset FX2 contains invalid Type/Edit values." },
        { R"({"values":{"0":1},"fx":{"chain":1,"slots":[{"type":1,"edit1":0,"edit2":0},{"type":1,"edit1":1,"edit2":0},{"type":16,"edit1":0,"edit2":0}]}})",
          "Preset FX3 contains invalid Type/Edit values." },
        { R"({"unrelated":1})", "JSON parsed, but no recognised Quelo synth parameters were found." },
        { R"({"format":"Quelo synth preset","version":"2b","values":{"7":64,"11":1}})",
          juce::String(
              "Loaded Quelo preset \"sound\" (Preset v2b). Imported 1 parameters. Ignored Level/Pan because those "
              "are handled by the DAW.") +
              fxPreserved + rollTypeNote },
        { R"({"format":"Quelo synth preset","values":{"7":64}})",
          "Loaded Quelo preset \"sound\" (Preset v?). Imported 1 parameters." + fxPreserved + rollTypeNote },
        { R"({"values":{"7":64.0},"fx1type":3})",
          "Loaded Quelo preset \"sound\". Imported 2 parameters. Imported legacy FX settings." +
              juce::String(rollTypeNote) },
    };
    for (const auto& c : cases)
    {
        // Taken anew for each case, because the successful ones change the processor.
        const auto before = snapshot();
        const auto message = import(c.json);
        // The rest of this message is the JSON parser's own text, so only its beginning is
        // compared.
        if (c.message.endsWith(": "))
        {
            EXPECT_TRUE(message.startsWith(c.message)) << c.json << " -> " << message;
        }
        else
        {
            EXPECT_EQ(message, c.message) << c.json;
        }
        if (!message.startsWith("Loaded"))
        {
            EXPECT_EQ(snapshot(), before) << "a failed import changes nothing: " << c.json;
        }
    }
    EXPECT_EQ(processor.importQueloPresetJson(dir / "absent.json", 0), "Preset file not found.");
}

TEST_F(PresetImport, LibraryRowsAreChosenByIndexAndNamed)
{
    // The third row has no name and must be called after its position, counted from 1: index 2
    // becomes "Preset 3".
    const juce::String library = R"({"format":"Quelo synth preset library","version":3,"presets":[
        {"name":"First","preset":{"values":{"7":10}}},
        {"name":"Second","preset":{"values":{"7":20}}},
        {"preset":{"values":{"7":30}}}]})";
    struct Case
    {
        int index;
        const char* name;
        float cutoff;
    };
    for (const Case c : { Case{ 0, "First", 10 }, { 1, "Second", 20 }, { 2, "Preset 3", 30 } })
    {
        const auto message = import(library, c.index);
        EXPECT_TRUE(message.startsWith("Loaded Quelo preset \"" + juce::String(c.name) +
                                       "\" (Library v3). Imported 1 parameters."))
            << message;
        EXPECT_EQ(raw(processor, "cutoff"), c.cutoff);
    }

    // A row that is not there is named, not swapped for the nearest one.
    for (const int index : { 3, 1000000000, -1 })
    {
        EXPECT_EQ(import(library, index),
                  "Library row " + juce::String(index) + " does not exist: the library has rows 0 to 2.");
        // Still the value of the last valid row, so a refused index changed nothing.
        EXPECT_EQ(raw(processor, "cutoff"), 30.0f);
    }
}

TEST_F(PresetImport, NativeFxChainsStartAtUnchained)
{
    for (int chain = 0; chain < 4; ++chain)
    {
        const auto message = import(
            R"({"values":{"0":1},"fx":{"chain":)" + juce::String(chain) +
            R"(,"slots":[{"type":1,"edit1":2,"edit2":3},{"type":4,"edit1":5,"edit2":6},{"type":7,"edit1":8,"edit2":9}]}})");
        // Eleven parameters: the wave, three for each of the three slots, and the chain.
        EXPECT_TRUE(message.contains("Imported 11 parameters. Imported all three FX slots and the native chain."))
            << message;
        // The file's chains 0 to 3 become the raw values 1 to 4, leaving 0 for unchained.
        EXPECT_EQ(raw(processor, "fxChain"), (float) chain + 1);
    }
    EXPECT_EQ(raw(processor, "fx3Edit2"), 9.0f);
}

TEST_F(PresetImport, LegacyKeysAreNormalisedAndFoundAtAnyDepth)
{
    // Case and separators are dropped before keys are compared, so "OSC_Type" within "patch" is
    // found as oscType.
    EXPECT_EQ(import(R"({"patch":{"OSC_Type":3,"cutoff":90}})", 0, "old.json"),
              "Loaded legacy Quelo JSON \"old\". Imported 2 parameters.");
    EXPECT_EQ(raw(processor, "oscType"), 3.0f);
    EXPECT_EQ(raw(processor, "cutoff"), 90.0f);

    // "envelopeMode" is another name for ampEg, and a switch is accepted there as 1.
    EXPECT_EQ(import(R"({"envelopeMode":true,"roll":0.0})", 0, "old.json"),
              "Loaded legacy Quelo JSON \"old\". Imported 2 parameters.");
    EXPECT_EQ(raw(processor, "ampEg"), 1.0f);
    EXPECT_EQ(raw(processor, "roll"), 0.0f);

    // Further names: "Oscillator-Model" is oscType and "modulation.rate" is modSpeed. The 2 for
    // the BPM sync ends at 1, the top of its range.
    const auto message = import(
        R"({"values":[1,2],"Oscillator-Model":5,"modulation.rate":12,"a":{"b":{"Mod/BPM Sync":2}}})", 0, "old.json");
    EXPECT_EQ(message, "Loaded legacy Quelo JSON \"old\". Imported 3 parameters.")
        << "values as an array is the legacy form";
    EXPECT_EQ(raw(processor, "oscType"), 5.0f);
    EXPECT_EQ(raw(processor, "modSpeed"), 12.0f);
    EXPECT_EQ(raw(processor, "bpmSync"), 1.0f);
}

TEST_F(PresetImport, LegacyEffectKeysMatchTheEndOfAKeyPath)
{
    // Nested keys are joined before matching, so "type" within "fx1" becomes fx1Type, while
    // "FX2Edit2" within "rack" matches although the path starts differently. The zero in "Edit_01"
    // does not matter either.
    const auto message = import(
        R"({"cutoff":50,"fx1":{"type":3,"Edit_01":70},"rack":{"FX2Edit2":33},"Effect Select":2,"fx3":{"type":7}})", 0,
        "old.json");
    EXPECT_EQ(message, "Loaded legacy Quelo JSON \"old\". Imported 6 parameters.");
    EXPECT_EQ(raw(processor, "fx3Type"), 7.0f);
    EXPECT_EQ(raw(processor, "fx1Type"), 3.0f);
    EXPECT_EQ(raw(processor, "fx1Edit1"), 70.0f);
    EXPECT_EQ(raw(processor, "fx2Edit2"), 33.0f);
    EXPECT_EQ(raw(processor, "fxSelect"), 2.0f);
    EXPECT_EQ(raw(processor, "fxChain"), 0.0f) << "legacy effects never touch the chain";
}

TEST_F(PresetImport, EachWriteIsOneGestureTheHostHears)
{
    // Counts what a host would be told. A host needs the begin and end around a change to record
    // it as one automation step.
    struct Listener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++begins; }
        void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { ++ends; }
        int changes = 0, begins = 0, ends = 0;
    } listener;
    processor.addListener(&listener);
    // Five parameters from three bytes: wave, cutoff, and from byte 14 the three settings ampEg,
    // roll and fxSelect.
    ASSERT_TRUE(import(R"({"values":{"0":4,"7":30,"14":28}})").contains("Imported 5 parameters."));
    // The listener lives on the stack, so it has to be removed before the test returns.
    processor.removeListener(&listener);
    EXPECT_EQ(listener.begins, 5);
    EXPECT_EQ(listener.ends, 5);
    EXPECT_EQ(listener.changes, 5);
}

TEST_F(PresetImport, TheExamplePresetsImport)
{
    // The macro is joined to the text by the preprocessor, so it must be a string literal.
    const juce::File examples(QUELOVST_EXAMPLES "/presets");
    // The example library holds three rows, and all of them must load.
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(processor.importQueloPresetJson(examples.getChildFile("quelo-library.json"), row)
                        .startsWith("Loaded Quelo preset"));
    EXPECT_TRUE(
        processor.importQueloPresetJson(examples.getChildFile("pcm-pluck.json"), 0).startsWith("Loaded Quelo preset"));
    EXPECT_EQ(processor.importQueloPresetJson(examples.getChildFile("legacy-lead.json"), 0),
              "Loaded legacy Quelo JSON \"legacy-lead\". Imported 23 parameters.");
}

TEST_F(PresetImport, ValuesThatAreNoNumbersAreRefusedNamedAndNotCounted)
{
    // Values set beforehand, so that a refused entry can be seen to leave them alone.
    setRaw(processor, "cutoff", 90);
    setRaw(processor, "drive", 10);
    setRaw(processor, "roll", 1);
    // Converted to numbers, such texts could become NaN or infinity and reach the audio code
    // through the parameters. The two proper numbers are still imported and counted.
    const auto message =
        import(R"({"cutoff":"nan","drive":"-inf","resonance":30,"roll":"NaN","fx1Type":"inf","tune":60})");
    // The refused names come in the importer's own order, not the file's: fx1Type stands before
    // roll here although the file has them the other way round.
    EXPECT_EQ(message, "Loaded legacy Quelo JSON \"sound\". Imported 2 parameters. Refused values that are not "
                       "finite numbers: cutoff, drive, fx1Type, roll.");
    EXPECT_EQ(raw(processor, "cutoff"), 90.0f);
    EXPECT_EQ(raw(processor, "drive"), 10.0f);
    EXPECT_EQ(raw(processor, "roll"), 1.0f);
    EXPECT_EQ(raw(processor, "resonance"), 30.0f);
    for (const auto value : snapshot())
        EXPECT_TRUE(std::isfinite(value));

    EXPECT_EQ(import(R"({"cutoff":"nan"})"), "JSON parsed, but no recognised Quelo synth parameters were found. "
                                             "Refused values that are not finite numbers: cutoff.");

    // Texts, null, switches, arrays and objects are no numbers either, whatever JUCE would read them as.
    const auto before = snapshot();
    // The import looks at the JSON type, not at what the text would convert to: even "7" is
    // refused. A switch, accepted for ampEg, is refused for tune.
    EXPECT_EQ(import(R"({"cutoff":"abc","resonance":null,"drive":[5],"egTime":{"x":1},"tune":true,"glide":"12abc",)"
                     R"("rack":{"fx2Edit1":"7"}})"),
              "JSON parsed, but no recognised Quelo synth parameters were found. Refused values that are not finite "
              "numbers: tune, glide, cutoff, resonance, drive, egTime, fx2Edit1.");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PresetImport, FilesTooLargeTooDeepOrEmptyFailBeforeParsing)
{
    const auto before = snapshot();
    // Parsing such nesting by recursion could exhaust the stack, so the depth has to be measured
    // on the text beforehand.
    const auto deep = juce::String::repeatedString("{\"a\":", 80000) + "1" + juce::String::repeatedString("}", 80000);
    EXPECT_EQ(import(deep), "Import failed: the JSON is nested more than 64 levels deep.");

    // Sixty arrays within one object make 61 levels, just under the limit of 64.
    juce::String shallowEnough = R"({"cutoff":20,"x":)";
    for (int i = 0; i < 60; ++i)
        shallowEnough << "[";
    for (int i = 0; i < 60; ++i)
        shallowEnough << "]";
    // The string adds enough brackets to pass the limit if they counted. Its escaped quote must
    // not be taken for the end of the string.
    shallowEnough << R"(,"s":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"["})";
    EXPECT_EQ(import(shallowEnough), "Loaded legacy Quelo JSON \"sound\". Imported 1 parameters.")
        << "brackets inside strings do not count";

    EXPECT_EQ(import(""), "Import failed: the file is empty.");
    // Nineteen digits, one more than allowed.
    EXPECT_EQ(import(R"({"cutoff": 7777777777777777777})"),
              "Import failed: the JSON holds a number of more than 18 digits.")
        << "found by fuzzing: JUCE's parser overflows on it";
    EXPECT_EQ(import(R"({"cutoff": 00E100000000000000000})"),
              "Import failed: the JSON holds a number with an exponent of more than 4 digits.")
        << "found by fuzzing: JUCE's parser overflows an int on the exponent";
    EXPECT_EQ(import(R"({"cutoff": 2E-12345})"),
              "Import failed: the JSON holds a number with an exponent of more than 4 digits.");
    // Exactly four exponent digits, leading zeros included, are still allowed. The "e12345" is
    // text and not an exponent.
    EXPECT_EQ(import(R"({"cutoff": 2.5e+0001, "name": "e12345"})"),
              "Loaded legacy Quelo JSON \"sound\". Imported 1 parameters.");
    EXPECT_EQ(import(R"({"cutoff": 20, "name": "7777777777777777777"})"),
              "Loaded legacy Quelo JSON \"sound\". Imported 1 parameters.")
        << "digits inside strings are text";
    for (const char* text : { R"({"cutoff": -)", "{\"cutoff\": - \n", R"({"cutoff": -x})" })
        EXPECT_EQ(import(text), "Import failed: the JSON holds a minus sign that no number follows.")
            << "found by fuzzing: JUCE's parser reads on past the end of the text after such a minus";
    // Ordinary negative numbers must still pass, as must a space between the minus and its digits
    // and a minus sign within a string.
    EXPECT_EQ(import(R"({"cutoff": -20, "x": [1e-5, -0.5, - 3], "name": "-"})"),
              "Loaded legacy Quelo JSON \"sound\". Imported 1 parameters.");
    // In turn: bytes that never occur in UTF-8, a two-byte character cut short, a NUL in the
    // middle of the text, and UTF-16 with a NUL character between the braces. The last two need
    // their lengths given, as the string would otherwise end at its first zero.
    for (const std::string& bytes :
         { std::string("{\"cutoff\": 20, \"name\": \"\xff\xfe\x41\"}"), std::string("{\"name\": \"\xc3\"}"),
           std::string("{\"cutoff\": -\0 99}", 17), std::string("\xff\xfe{\0\0\0}\0", 8) })
    {
        (dir / "broken.json").replaceWithData(bytes.data(), bytes.size());
        EXPECT_EQ(processor.importQueloPresetJson(dir / "broken.json", 0),
                  "Import failed: the file is not UTF-8 or UTF-16 text.");
    }

    juce::MemoryBlock big(16 * 1024 * 1024 + 1, true);
    // Spaces are valid text, so only the size can be the reason for the refusal.
    std::memset(big.getData(), ' ', big.getSize());
    (dir / "big.json").replaceWithData(big.getData(), big.getSize());
    EXPECT_EQ(processor.importQueloPresetJson(dir / "big.json", 0), "Import failed: the file is larger than 16 MB.");

    // A device that never ends, behind a name that looks like a preset, is not even opened.
#ifdef _WIN32
    const auto device = dir / "nul.json"; // a reserved name: the null device, in every folder
#else
    const auto device = dir / "zero.json";
    // Without the link the import would report a missing file, so the test stops here if it cannot
    // be made.
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(device, true));
#endif
    EXPECT_EQ(processor.importQueloPresetJson(device, 0),
              "Import failed: it is not a regular file (a device, pipe or socket).");

    // Index 7 is the cutoff's place in the snapshot. The successful imports above wrote only this
    // parameter, so once it is restored any other difference would come from an import that should
    // have changed nothing.
    setRaw(processor, "cutoff", before[7]); // the shallow file set it
    EXPECT_EQ(snapshot(), before);
}
