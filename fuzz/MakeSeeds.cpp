// Writes the seed corpora of the fuzz targets: one folder per target, from the shipped examples and
// from inputs built the way the instrument and the hardware write them.
#include "FuzzSupport.h"
#include "support/PatternDumpBuilder.h"

#include <cstdio>

namespace
{
void write(const juce::File& folder, const juce::String& name, const void* data, size_t size)
{
    folder.createDirectory();
    folder.getChildFile(name).replaceWithData(data, size);
}

void writeText(const juce::File& folder, const juce::String& name, const juce::String& text)
{
    write(folder, name, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: quelovst-fuzz-seeds OUTPUT_FOLDER\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const juce::File examples(QUELOVST_EXAMPLES);

    // A dump as the hardware sends it, a cut one and one framed by other messages.
    quelo::test::PatternDumpBuilder builder;
    for (int part = 0; part < 5; ++part)
        for (int k = 0; k < 20; ++k)
            builder.synthPart(part)[k] = (uint8_t) (part * 20 + k * 5);
    builder.setEffects(2, { { { 1, 30, 90 }, { 9, 64, 64 }, { 13, 0, 127 } } });
    auto dump = builder.sysex(3);
    write(out.getChildFile("sysex"), "dump.syx", dump.data(), dump.size());
    write(out.getChildFile("sysex"), "cut.syx", dump.data(), dump.size() / 2);
    dump.insert(dump.begin(), { 0x90, 60, 100, 0xf0, 0x7e, 0xf7 });
    write(out.getChildFile("sysex"), "framed.syx", dump.data(), dump.size());

    // The shipped presets in all three forms.
    out.getChildFile("preset-json").createDirectory();
    for (const auto& preset : examples.getChildFile("presets").findChildFiles(juce::File::findFiles, false, "*.json"))
        preset.copyFileTo(out.getChildFile("preset-json").getChildFile(preset.getFileName()));
    writeText(out.getChildFile("preset-json"), "legacy-fx.json",
              R"({"name":"x","cutoff":40,"fx":{"fx1Type":3,"fx1Edit1":20},"roll":true})");

    // Manifests over the fuzz target's own a.wav and b.wav.
    writeText(out.getChildFile("pcm-manifest"), "zones.json",
              R"({"format":"Quelovst PCM Bank","name":"Seed","slots":[{"slot":1,"zones":[{"file":"a.wav",)"
              R"("rootNote":60,"loopStart":100,"loopEnd":1800,"loopCrossfade":300},{"file":"b.wav","lowNote":72}]},)"
              R"({"index":25,"file":"b.wav","loop":false}]})");
    writeText(out.getChildFile("pcm-manifest"), "plain.json", R"({"slots":[{"index":0,"file":"a.wav"}]})");
    writeText(out.getChildFile("pcm-manifest"), "lying.json",
              R"({"slots":[{"index":0,"zones":[{"file":"lying.wav"},{"file":"lying.flac","lowNote":40},)"
              R"({"file":"empty.flac"},{"file":"lying.wav","highNote":20}]},{"index":2,"file":"lying.flac"}]})");

    // States as the plug-in saves them.
    {
        ZYRVSTAudioProcessor processor;
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        write(out.getChildFile("state"), "default.state", state.getData(), state.getSize());
        processor.randomizeSound();
        state.reset();
        processor.getStateInformation(state);
        write(out.getChildFile("state"), "random.state", state.getData(), state.getSize());
    }

    // MIDI: eight sound bytes, then events of position, length and bytes.
    const std::vector<uint8_t> notes = { 0, 0,  0,    0,    0,  0,   0, 0,  10,   2,    0x90, 60, 100,
                                         0, 40, 2,    0x90, 64, 100, 0, 70, 2,    0x80, 60,   0,  0,
                                         5, 2,  0xb0, 123,  0,  0,   3, 1,  0x90, 0x40, 0x7f, 16 };
    write(out.getChildFile("midi"), "notes.bin", notes.data(), notes.size());
    std::vector<uint8_t> rolled(notes);
    rolled[1] = 255; // roll on
    rolled[6] = 255; // BPM SYNC on
    write(out.getChildFile("midi"), "roll.bin", rolled.data(), rolled.size());

    // MIDI files: the two formats with tempo changes, running status and a far event.
    const std::vector<uint8_t> format0 = { 'M',  'T',  'h',  'd',  0,    0,    0,    6,  0,    0,  0,  1,
                                           0,    96,   'M',  'T',  'r',  'k',  0,    0,  0,    25, 0,  0xff,
                                           0x51, 3,    7,    0xa1, 0x20, 0,    0x90, 60, 100,  96, 64, 100,
                                           0x60, 0xff, 0x51, 3,    0x0f, 0x42, 0x40, 0,  0x80, 60, 0 };
    write(out.getChildFile("midi-file"), "format0.mid", format0.data(), format0.size());
    const std::vector<uint8_t> format1 = { 'M',  'T',  'h',  'd', 0,   0,    0,    6,    0,    1,    0,    2,    1,
                                           0xe0, 'M',  'T',  'r', 'k', 0,    0,    0,    15,   0,    0xff, 0x58, 4,
                                           4,    2,    24,   8,   0,   0xff, 0x51, 3,    7,    0xa1, 0x20, 'M',  'T',
                                           'r',  'k',  0,    0,   0,   19,   0,    0xc0, 5,    0,    0x91, 64,   90,
                                           0x83, 0x60, 0x81, 64,  0,   0xff, 0xff, 0xff, 0x7f, 0xff, 0x2f, 0 };
    write(out.getChildFile("midi-file"), "format1.mid", format1.data(), format1.size());

    // The window settings as the window writes them, and with a line it cannot read.
    writeText(out.getChildFile("window-settings"), "saved.settings", "zoom=125\nimportFolder=/home/user/Sounds\n");
    write(out.getChildFile("window-settings"), "latin1.settings", "importFolder=/home/j\xf6rg\nzoom=200\n", 33);

    // Scale points as JUCE 7 writes them (normalised) and as JUCE 8 does (real values).
    const char* const turtle = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                               "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                               "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                               "<urn:p> a lv2:Parameter ; lv2:minimum 0 ; lv2:maximum 2 ;\n"
                               "  lv2:scalePoint [ rdfs:label \"a\" ; rdf:value 0.0 ] , [ rdfs:label \"b\" ; "
                               "rdf:value 0.5 ] , [ rdfs:label \"c\" ; rdf:value 1.0 ] .\n";
    writeText(out.getChildFile("lv2-scale-points"), "normalised.ttl", turtle);
    writeText(out.getChildFile("lv2-scale-points"), "real.ttl",
              juce::String(turtle).replace("0.5", "1").replace("1.0", "2").replace("0.0", "0"));

    std::printf("seed corpora written to %s\n", out.getFullPathName().toRawUTF8());
    return 0;
}
