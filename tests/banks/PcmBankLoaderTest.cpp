/*
 * Writes manifests and audio files into a temporary folder, loads them with zyr::loadPcmBank and
 * checks both the report text it returns and the bank the engine then holds. Tests go through
 * load(), which replaces pcm_bank.json and loads the folder, or through singleZone(), which wraps
 * one zone in a manifest, calls load() and hands back the parsed zone. The engine is prepared
 * before the first load, since the longest accepted sample depends on its rate. Success and
 * failure both come back as text, so a test that expects a failure also checks that the former
 * bank is still in place.
 */
#include "banks/PcmBankLoader.h"
#include "support/FifoFixture.h"
#include "support/PcmFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quelo::test;

namespace
{
// GoogleTest builds a new fixture for each test, so files, banks and an engine rate set in one
// test do not reach the next.
class PcmBankLoader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine.prepare(48000.0, 64);
        // The expected loop ends of 500 in the tests below come from this frame count; b.wav has
        // another length so that the two can be told apart.
        writeWav(dir / "a.wav", 500);
        writeWav(dir / "b.wav", 800);
    }

    // Passes the folder, not the manifest, so the loader has to find pcm_bank.json by itself. The
    // manifest is overwritten by each call, while audio files written earlier stay.
    juce::String load(const juce::String& manifestText)
    {
        (dir / "pcm_bank.json").replaceWithText(manifestText);
        return zyr::loadPcmBank(engine, dir.folder);
    }

    /** Loads a bank with a single zone built from the given zone JSON and returns that zone. */
    const zyr::Engine::PcmZone* singleZone(const juce::String& zoneJson)
    {
        // The zone text is pasted in as it is, so it has to be one complete JSON object; a path
        // inside it must already be escaped.
        const auto report = load(R"({"slots":[{"index":0,"zones":[)" + zoneJson + "]}]}");
        EXPECT_TRUE(report.startsWith("Loaded PCM bank:")) << report;
        // The fixture keeps its own share of the bank, so the returned pointer stays valid when a
        // later load() gives the engine another one. It may dangle after the next singleZone(),
        // which replaces this share.
        bank = engine.getPcmBank();
        // Null stands for no bank or an empty slot 0, so callers assert on the result before they
        // read from it.
        if (bank == nullptr || bank->slots[0].zones.empty())
            return nullptr;
        return &bank->slots[0].zones.front();
    }

    // Declared first and so destroyed last: the folder outlives the engine and the bank.
    TempFolder dir;
    zyr::Engine engine;
    std::shared_ptr<const zyr::Engine::PcmBank> bank;
};
} // namespace

// Each row is a zone and the values it must come out with. A high note of 20 under a low note of
// 70 is raised to 70, while the root stays 60, outside that range. A loop start of 1000 in 500
// frames becomes 499, which leaves a loop of one frame before the end at 500. In the loop from 50
// to 450 a crossfade of 1000 comes down to 100, a quarter of the 400 frames.
TEST_F(PcmBankLoader, ZoneValuesAreLimitedAndDefaulted)
{
    struct Case
    {
        const char* json;
        int root, low, high;
        bool loop;
        int loopStart, loopEnd, crossfade;
    };
    // Keys left out take the defaults of the first row: root 60, notes 0 to 127, looping over the
    // whole file. Numbers given as text count too, and fractions are cut, so "72" gives 72 and
    // 12.7 gives 12.
    const Case cases[] = {
        { R"({"file":"a.wav"})", 60, 0, 127, true, 0, 500, 0 },
        { R"({"file":"a.wav","lowNote":-5,"highNote":200,"rootNote":200})", 127, 0, 127, true, 0, 500, 0 },
        { R"({"file":"a.wav","lowNote":70,"highNote":20})", 60, 70, 70, true, 0, 500, 0 },
        { R"({"file":"a.wav","loopStart":1000})", 60, 0, 127, true, 499, 500, 0 },
        { R"({"file":"a.wav","loopStart":10,"loopEnd":10})", 60, 0, 127, true, 10, 11, 0 },
        { R"({"file":"a.wav","loopStart":50,"loopEnd":450,"loopCrossfade":1000})", 60, 0, 127, true, 50, 450, 100 },
        { R"({"file":"a.wav","loopEnd":9000,"loopCrossfade":-4})", 60, 0, 127, true, 0, 500, 0 },
        { R"({"file":"a.wav","loop":false,"loopCrossfade":50})", 60, 0, 127, false, 0, 500, 0 },
        { R"({"file":"a.wav","rootNote":"72","lowNote":12.7})", 72, 12, 127, true, 0, 500, 0 },
        // found by fuzzing: numbers beyond any int, and one that parses as infinity
        { R"({"file":"a.wav","rootNote":1e300,"loopStart":-1e300,"loopEnd":1e999})", 127, 0, 127, true, 0, 500, 0 },
    };
    for (const auto& c : cases)
    {
        const auto* zone = singleZone(c.json);
        ASSERT_NE(zone, nullptr) << c.json;
        EXPECT_EQ(zone->rootNote, c.root) << c.json;
        EXPECT_EQ(zone->lowNote, c.low) << c.json;
        EXPECT_EQ(zone->highNote, c.high) << c.json;
        EXPECT_EQ(zone->loop, c.loop) << c.json;
        EXPECT_EQ(zone->loopStart, c.loopStart) << c.json;
        EXPECT_EQ(zone->loopEnd, c.loopEnd) << c.json;
        EXPECT_EQ(zone->loopCrossfade, c.crossfade) << c.json;
        EXPECT_EQ(zone->sampleRate, 48000.0);
        EXPECT_EQ(zone->samples.getNumSamples(), 500);
    }
}

// "slot" counts from 1 and "index" from 0, so slot 1 fills slots[0]. The second entry has both and
// lands at its index, 3. Slot 77 and index 76 lie past the last place, 75, and are dropped without
// a warning, as are entries that name no place or no file. A "zones" list is used even when empty,
// so index 11 ignores its "file".
TEST_F(PcmBankLoader, SlotNumbersAndZoneListsDecideWhereZonesGo)
{
    const auto report = load(R"({"name":"  Numbers  ","slots":[
        {"slot":1,"file":"a.wav"},
        {"slot":0,"index":3,"file":"a.wav"},
        {"index":75,"zones":[{"file":"a.wav"},{"file":"b.wav","lowNote":5},"not a zone"]},
        {"slot":77,"file":"a.wav"},
        {"index":76,"file":"a.wav"},
        {"file":"a.wav"},
        {"index":10},
        {"index":11,"zones":[],"file":"a.wav"},
        {"index":12,"zones":[{"rootNote":3}]},
        "not an entry",
        {"slot":1,"zones":[{"file":"b.wav","lowNote":0,"rootNote":50},{"file":"a.wav","lowNote":0,"rootNote":40}]}
    ]})");
    // The slot figure counts entries that gave a zone, not distinct slots: slots[0] is filled by
    // two entries, slots[3] and slots[75] by one each, which makes 4. The zones are 1 + 1 + 2 + 2
    // = 6. The spaces around the name are gone.
    EXPECT_EQ(report, "Loaded PCM bank: Numbers\n4 slots, 6 sample zones.");

    const auto loaded = engine.getPcmBank();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->slots[0].zones.size(), 3u);
    EXPECT_EQ(loaded->slots[3].zones.size(), 1u);
    EXPECT_EQ(loaded->slots[75].zones.size(), 2u);
    // Places 1 and 74 would hold zones if "slot" were read from 0 or "index" from 1; the other
    // three belong to entries without a usable file.
    for (const int empty : { 1, 10, 11, 12, 74 })
        EXPECT_TRUE(loaded->slots[(size_t) empty].zones.empty()) << empty;

    // Sorted by lowNote, then rootNote, across entries.
    EXPECT_EQ(loaded->slots[0].zones[0].rootNote, 40);
    // The three zones share lowNote 0, so rootNote alone orders them: written as 60 (the default),
    // 50 and 40, they come out as 40, 50 and 60.
    EXPECT_EQ(loaded->slots[0].zones[1].rootNote, 50);
    EXPECT_EQ(loaded->slots[0].zones[2].rootNote, 60);
    EXPECT_EQ(loaded->slots[75].zones[0].lowNote, 0);
    EXPECT_EQ(loaded->slots[75].zones[1].lowNote, 5);
}

// A good bank named Keep goes in first and must survive each failure. A loader that published a
// bank before it knew that it had a readable zone would fail here.
TEST_F(PcmBankLoader, FailuresReportWhyAndKeepThePreviousBank)
{
    ASSERT_TRUE(load(R"({"name":"Keep","slots":[{"index":0,"file":"a.wav"}]})").startsWith("Loaded PCM bank: Keep"));

    struct Case
    {
        juce::String manifest;
        juce::String report;
    };
    // In the last row the entry without a file adds no warning of its own; the missing file is
    // what gets reported.
    const Case cases[] = {
        { "{ \"slots\": [ }", "Invalid PCM bank JSON: " },
        { "[1, 2, 3]", "Invalid PCM bank JSON: expected an object." },
        { R"({"format":"Other Bank","slots":[]})", "Unsupported PCM bank format: Other Bank" },
        { R"({"name":"x"})", "PCM bank does not contain a slots array." },
        { R"({"slots":{"index":0}})", "PCM bank does not contain a slots array." },
        { R"({"slots":[{"index":0,"file":"missing.wav"},{"index":1}]})",
          "PCM bank contains no readable sample zones.\n\nWarnings:\nCould not read missing.wav: the file does not "
          "exist." },
    };
    for (const auto& c : cases)
    {
        const auto report = load(c.manifest);
        // An expected text that ends in ": " is a prefix. The parser's message follows it, and the
        // test asks just that there is one, not how it is worded.
        if (c.report.endsWith(": "))
            EXPECT_TRUE(report.startsWith(c.report) && report.length() > c.report.length()) << report;
        else
            EXPECT_EQ(report, c.report);
        EXPECT_EQ(engine.getLoadedPcmBankName(), "Keep") << c.manifest;
    }

    // A folder is searched for pcm_bank.json, whereas a path to a .json is taken as the manifest
    // itself, so the two reports name different files.
    const auto empty = dir / "empty";
    empty.createDirectory();
    EXPECT_EQ(zyr::loadPcmBank(engine, empty),
              "PCM bank manifest not found: " + empty.getChildFile("pcm_bank.json").getFullPathName());
    EXPECT_EQ(zyr::loadPcmBank(engine, dir / "nope.json"),
              "PCM bank manifest not found: " + (dir / "nope.json").getFullPathName());
    EXPECT_EQ(engine.getLoadedPcmBankName(), "Keep");
}

// An empty format counts as none given. The comparison heeds case, so the lower-case spelling is
// refused, and that report comes before the one about having no zones. A name made of spaces falls
// back to the folder's name.
TEST_F(PcmBankLoader, AcceptedFormatsAndTheFallbackName)
{
    for (const char* format : { "", "ZYRVST PCM Bank", "Quelovst PCM Bank" })
    {
        const auto report =
            load(juce::String(R"({"format":")") + format + R"(","name":"   ","slots":[{"index":0,"file":"a.wav"}]})");
        EXPECT_EQ(report, "Loaded PCM bank: " + dir.folder.getFileName() + "\n1 slots, 1 sample zones.") << format;
    }
    EXPECT_TRUE(load(R"({"format":"quelovst pcm bank","slots":[]})").startsWith("Unsupported PCM bank format: "));
}

// Counts entries rather than slots once more: slot 0 appears twice, yet the report says 3. The
// file that is no audio is used three times and warned about once.
TEST_F(PcmBankLoader, ReportCountsEntriesZonesAndDistinctWarnings)
{
    // One frame makes a readable WAV but is too short for a zone, so it gets the "Skipped" warning
    // instead of "Could not read".
    writeWav(dir / "one-frame.wav", 1);
    (dir / "text.wav").replaceWithText("not audio");
    const auto report = load(R"({"name":"Report","slots":[
        {"index":0,"zones":[{"file":"a.wav"},{"file":"b.wav"},{"file":"text.wav"}]},
        {"index":1,"zones":[{"file":"a.wav"},{"file":"text.wav"},{"file":"one-frame.wav"}]},
        {"index":0,"zones":[{"file":"b.wav"},{"file":"text.wav"}]}
    ]})");
    EXPECT_EQ(report, "Loaded PCM bank: Report\n3 slots, 4 sample zones.\n\nWarnings:\nCould not read text.wav\n"
                      "Skipped invalid/very long sample one-frame.wav");
}

// The limit is counted at the engine's rate, not the file's: 30001 frames at the 48000 Hz of these
// files last under a second and are still refused, while exactly 30000 pass. The low rate also
// keeps the test files small; at 48000 Hz the limit would be 14.4 million frames.
TEST_F(PcmBankLoader, SamplesLongerThan300SecondsAtTheEngineRateAreSkipped)
{
    engine.prepare(100.0, 64); // 300 s = 30000 frames here
    writeWav(dir / "long.wav", 30001);
    writeWav(dir / "limit.wav", 30000);
    const auto report =
        load(R"({"name":"Long","slots":[{"index":0,"zones":[{"file":"long.wav"},{"file":"limit.wav"}]}]})");
    EXPECT_EQ(
        report,
        "Loaded PCM bank: Long\n1 slots, 1 sample zones.\n\nWarnings:\nSkipped invalid/very long sample long.wav");
}

TEST_F(PcmBankLoader, StereoFilesBecomeTheMeanOfTheirChannelsAtTheirOwnRate)
{
    // The channels differ in each of the 100 frames, so taking one of them or their sum would
    // show. At frame 40 they hold 0.5 and 0.2, and the zone must hold 0.35.
    writeWav(dir / "stereo.wav", 100, 2, 22050.0,
             [](int channel, int i) { return channel == 0 ? 0.5f : (float) i / 200.0f; });
    // The file is named by its full path, which has to be escaped because backslashes in a Windows
    // path would otherwise be read as JSON escapes.
    const auto* zone =
        singleZone(R"({"file":")" + juce::JSON::escapeString((dir / "stereo.wav").getFullPathName()) + R"("})");
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->samples.getNumChannels(), 1);
    // The file's rate is kept beside the samples; nothing is resampled to the engine's 48000 Hz,
    // so the 100 frames can be compared one by one.
    EXPECT_EQ(zone->sampleRate, 22050.0);
    for (int i = 0; i < 100; ++i)
        EXPECT_FLOAT_EQ(zone->samples.getSample(0, i), (0.5f + (float) i / 200.0f) * 0.5f) << i;
}

TEST_F(PcmBankLoader, AiffFlacAndOggVorbisLoadToo)
{
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    struct Case
    {
        juce::AudioFormat* format;
        const char* file;
        int bits;
    };
    for (const Case c : { Case{ &aiff, "tone.aiff", 16 }, { &flac, "tone.flac", 16 }, { &ogg, "tone.ogg", 16 } })
    {
        juce::AudioBuffer<float> buffer(1, 4000);
        for (int i = 0; i < 4000; ++i)
            buffer.setSample(0, i, 0.25f * std::sin(0.05f * (float) i));
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream>(dir / c.file);
        auto writer = quelo::compat::createWriter(*c.format, stream, 44100.0, 1, c.bits, 5);
        ASSERT_NE(writer, nullptr) << c.file;
        writer->writeFromAudioSampleBuffer(buffer, 0, 4000);
        // The writer finishes the file as it is destroyed, so this has to happen before the load
        // reads it back.
        writer.reset();

        const auto* zone = singleZone(juce::String(R"({"file":")") + c.file + R"("})");
        ASSERT_NE(zone, nullptr) << c.file;
        EXPECT_NEAR(zone->samples.getNumSamples(), 4000, 1100) << c.file; // Ogg pads to its own blocks
        EXPECT_EQ(zone->sampleRate, 44100.0) << c.file;
        // The tolerance leaves room for Ogg's lossy coding but not for a shifted start: the sine
        // moves by about 0.012 per frame here, so two frames off would already miss 0.02.
        EXPECT_NEAR(zone->samples.getSample(0, 1000), buffer.getSample(0, 1000), 0.02f) << c.file;
    }
}

TEST_F(PcmBankLoader, AReplacedBankIsFreedOnceTheRenderThreadHasMovedOn)
{
    ASSERT_TRUE(load(R"({"slots":[{"index":0,"file":"a.wav"}]})").startsWith("Loaded PCM bank:"));
    // A weak pointer watches the bank without keeping it alive. For the same reason this test
    // calls load() and not singleZone(), whose share in the fixture would keep the bank from
    // expiring.
    std::weak_ptr<const zyr::Engine::PcmBank> first = engine.getPcmBank();
    takePublishedBank(engine); // the render thread now reads the first bank

    ASSERT_TRUE(load(R"({"slots":[{"index":0,"file":"b.wav"}]})").startsWith("Loaded PCM bank:"));
    EXPECT_FALSE(first.expired()) << "still in use by the render thread";
    // The result tells whether a replaced bank is still waiting. The second one is published by
    // now, but the render side has not taken it, so the first may not be freed.
    EXPECT_TRUE(engine.releaseRetiredPcmBanks()) << "still waiting";
    // Taking the second bank ends the render side's use of the first, which the next call can then
    // free.
    takePublishedBank(engine);
    EXPECT_FALSE(engine.releaseRetiredPcmBanks()) << "none left waiting";
    EXPECT_TRUE(first.expired()) << "freed here, on the message thread";
}

TEST_F(PcmBankLoader, DamagedSampleFilesAreRepairedOrSkippedAndReported)
{
    // A float file holding NaN and infinity: those samples become silence, the rest plays.
    writeWav(dir / "nan.wav", 1000, 1, 48000.0,
             [](int, int i) { return i == 10   ? std::nanf("")
                                     : i == 20 ? INFINITY
                                               : 0.5f; });
    const auto* zone = singleZone(R"({"file":"nan.wav"})");
    ASSERT_NE(zone, nullptr);
    // Frames 10 and 20 held NaN and infinity. Frame 30 keeps its 0.5, so the repair touches single
    // samples and not the whole file.
    EXPECT_EQ(zone->samples.getSample(0, 10), 0.0f);
    EXPECT_EQ(zone->samples.getSample(0, 20), 0.0f);
    EXPECT_EQ(zone->samples.getSample(0, 30), 0.5f);
    EXPECT_TRUE(load(R"({"slots":[{"index":0,"file":"nan.wav"}]})")
                    .endsWith("Warnings:\nSample values that are not finite numbers play as silence: nan.wav"));

    // A file cut short: the zone is what is there, and the report says so.
    writeRawWav(dir / "cut.wav", 1, 4000, 1000);
    // The header claims 4000 frames and 1000 are there. The loop end has to follow the real count,
    // or the loop would run past the samples.
    zone = singleZone(R"({"file":"cut.wav"})");
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->samples.getNumSamples(), 1000);
    EXPECT_EQ(zone->loopEnd, 1000);
    // The last frame holds the 16-bit value 8000, about 0.244 after scaling, which shows that real
    // data reaches the end and not silence.
    EXPECT_NEAR(zone->samples.getSample(0, 999), 8000.0f / 32768.0f, 1e-6f);
    EXPECT_TRUE(load(R"({"slots":[{"index":0,"file":"cut.wav"}]})")
                    .endsWith("Sample file holds fewer frames than its header says; only those play: cut.wav"));

    // A header claiming thousands of channels is not believed.
    writeRawWav(dir / "wide.wav", 5000, 100000, 1);
    // The second entry gives the bank one readable zone; without it the whole load would fail and
    // say nothing about how a single bad file is treated.
    const auto report = load(R"({"slots":[{"index":0,"file":"wide.wav"},{"index":1,"file":"a.wav"}]})");
    EXPECT_TRUE(report.startsWith("Loaded PCM bank:")) << report;
    EXPECT_TRUE(report.contains("wide.wav")) << report;
    EXPECT_TRUE(engine.getPcmBank()->slots[0].zones.empty());

    // Intact files give no warning.
    EXPECT_FALSE(load(R"({"slots":[{"index":0,"file":"a.wav"}]})").contains("Warnings"));
}

TEST_F(PcmBankLoader, HeadersClaimingMoreFramesThanTheFileHoldsCostOnlyWhatIsThere)
{
    // 13 M frames claimed by a WAV of 76 bytes and a FLAC of 2000 frames, in 200 zones each: before,
    // every zone held 52 MB of silence.
    writeRawWav(dir / "tiny.wav", 1, 13000000, 16);
    writeLyingFlac(dir / "short.flac", 2000, 13000000, false);
    writeLyingFlac(dir / "empty.flac", 2000, 13000000, true);
    // The sizes prove that the files are as small as intended: 44 bytes of WAV header and 16
    // frames of 2 bytes make 76, and a FLAC marker of 4 bytes with a stream info block of 38 makes
    // 42, with no audio at all.
    ASSERT_EQ((dir / "tiny.wav").getSize(), 76);
    ASSERT_EQ((dir / "empty.flac").getSize(), 42);

    // Each file gets a note of its own, 0, 1 or 2, by which the zones can be told apart after the
    // loader has sorted them.
    juce::String zones;
    for (int i = 0; i < 200; ++i)
        zones << R"({"file":"tiny.wav","lowNote":0,"highNote":0},{"file":"short.flac","lowNote":1,"highNote":1},)"
              << R"({"file":"empty.flac","lowNote":2,"highNote":2},)";
    // Drops the comma after the last zone, which JSON does not allow.
    const auto report =
        load(R"({"name":"Liars","slots":[{"index":0,"zones":[)" + zones.dropLastCharacters(1) + "]}]})");
    // Of the 600 zones asked for, the 200 on the FLAC without audio are left out. Each warning
    // appears once, though its file is used 200 times.
    EXPECT_EQ(report, "Loaded PCM bank: Liars\n1 slots, 400 sample zones.\n\nWarnings:\n"
                      "Sample file holds fewer frames than its header says; only those play: tiny.wav\n"
                      "Sample file holds fewer frames than its header says; only those play: short.flac\n"
                      "Sample file holds fewer frames than its header says; only those play: empty.flac");
    const auto loaded = engine.getPcmBank();
    ASSERT_NE(loaded, nullptr);
    for (const auto& zone : loaded->slots[0].zones)
    {
        const int expected = zone.lowNote == 0 ? 16 : 2000;
        // Has to stop the test on a mismatch, because the last expected frame is read right below.
        ASSERT_EQ(zone.samples.getNumSamples(), expected) << "zone on note " << zone.lowNote;
        EXPECT_EQ(zone.loopEnd, expected);
        EXPECT_NEAR(zone.samples.getSample(0, expected - 1), zone.lowNote == 0 ? 8000.0f / 32768.0f : 0.5f, 1e-3f);
    }
}

#ifndef _WIN32 // POSIX only (FIFOs, modes, /proc); Windows has its counterparts in WindowsFilesTest.cpp
// Opening a FIFO to read normally waits until someone opens it to write, so a loader that just
// opened the file would hang. Names are cut to 63 characters and an ellipsis, both in the report
// and in the engine.
TEST_F(PcmBankLoader, OnlyRegularFilesAreOpenedAndLongNamesAreShortened)
{
    Fifo sample(dir / "pipe.wav");
    const auto longName = juce::String::repeatedString("n", 15 * 1024 * 1024);
    const auto report =
        load(R"({"name":")" + longName + R"(","slots":[{"index":0,"file":"pipe.wav"},)" +
             R"({"index":1,"file":"a.wav"},{"index":2,"file":")" + juce::String::repeatedString("f", 100) + R"("}]})");
    const juce::String ellipsis(juce::CharPointer_UTF8("\xe2\x80\xa6"));
    const auto shortName = juce::String::repeatedString("n", 63) + ellipsis;
    EXPECT_EQ(report,
              "Loaded PCM bank: " + shortName + "\n1 slots, 1 sample zones.\n\nWarnings:\n" +
                  "Could not read pipe.wav: it is not a regular file (a device, pipe or socket).\nCould not read " +
                  juce::String::repeatedString("f", 63) + ellipsis + ": the file does not exist.");
    EXPECT_EQ(engine.getLoadedPcmBankName(), shortName);

    // A manifest that is a FIFO, named or in the bank's folder, is refused at once and changes nothing.
    (dir / "pcm_bank.json").deleteFile();
    // The ordinary manifest left by load() had to go first, since a FIFO cannot be made at a path
    // that is taken.
    Fifo manifest(dir / "pcm_bank.json");
    for (const auto& path : { dir.folder, dir / "pcm_bank.json" })
        EXPECT_EQ(zyr::loadPcmBank(engine, path),
                  "PCM bank manifest cannot be read: " + (dir / "pcm_bank.json").getFullPathName() +
                      ": it is not a regular file (a device, pipe or socket).");
    EXPECT_EQ(engine.getLoadedPcmBankName(), shortName);
    // Neither FIFO may have had a reader stuck on it, which the refusal texts alone would not
    // prove.
    EXPECT_FALSE(sample.someoneBlocked());
    EXPECT_FALSE(manifest.someoneBlocked());
}
#endif
