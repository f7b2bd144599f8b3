/*
 * Turns a JSON manifest into a bank of sample zones and hands it to the engine in one step at the
 * end. The manifest is checked first, from path to slots array, and each failed check returns its
 * own report. One builder then walks the slot entries: an entry picks its slot, its zones fetch
 * decoded files from a cache shared by the whole load, and each zone takes its own copy with
 * clamped settings. Bad entries and files are passed over, while exceeding the memory limit
 * refuses the whole bank.
 */
#include "banks/PcmBankLoader.h"

#include "banks/PcmBankReport.h"
#include "banks/PcmSampleDecoder.h"
#include "common/InputFiles.h"
#include "common/InputLimits.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

namespace zyr
{
namespace
{
// Turned into frames at the engine's rate, not the file's: at 44100 Hz the limit is 13,230,000
// frames, which a 96 kHz file reaches after about 138 seconds.
constexpr double longestSampleSeconds = 300.0;

/** JUCE counts arrays as objects too; the manifest means JSON objects only. */
bool isJsonObject(const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

/** Everything one load collects while it reads the manifest's slots. */
struct BankBuilder
{
    juce::AudioFormatManager formats;
    juce::File folder;
    double engineSampleRate = 44100.0;
    juce::StringArray warnings;
    int loadedSlots = 0;
    int loadedZones = 0;
    // Each file is decoded once, however many zones use it; it and the zones' copies count against the
    // limit.
    std::map<juce::String, std::shared_ptr<const pcmdecode::DecodedSample>> decodedFiles;
    // A file of 10,000,000 frames takes 40 MB here once decoded and 40 MB more for each zone using
    // it, so three zones bring it to 160 MB.
    juce::int64 bankBytes = 0;
    bool overLimit = false;

    // Zones sharing a file repeat its warnings, so duplicates are dropped.
    void warn(const juce::String& text) { warnings.addIfNotAlreadyThere(text); }

    const pcmdecode::DecodedSample& decoded(const juce::File& path, const juce::String& fileText)
    {
        // Keyed by full path, so different spellings that resolve to one path share an entry.
        // Failures are kept too, and a bad file is not tried again. The returned reference stays
        // valid because a std::map never moves its elements.
        auto& entry = decodedFiles[path.getFullPathName()];
        if (entry == nullptr)
        {
            const pcmdecode::Limits limits{ (juce::int64)(longestSampleSeconds * engineSampleRate),
                                            pcmreport::mostBankBytes - bankBytes };
            entry = std::make_shared<pcmdecode::DecodedSample>(pcmdecode::decode(formats, path, fileText, limits));
            // The decoded file is held until the load ends, beside the zones' copies: both count.
            bankBytes += (juce::int64) entry->samples.getNumSamples() * (juce::int64) sizeof(float);
        }
        return *entry;
    }

    void readZone(const juce::var& object, Engine::PcmSlot& slot)
    {
        const auto fileText = object.getProperty("file", {}).toString();
        // Once the limit is hit the remaining zones fall through here without decoding anything.
        if (fileText.isEmpty() || overLimit)
            return;

        const auto shownFile = quelo::input::shownName(fileText);
        const auto path = juce::File::isAbsolutePath(fileText) ? juce::File(fileText) : folder.getChildFile(fileText);
        const auto& sample = decoded(path, shownFile);
        if (sample.overLimit)
        {
            overLimit = true;
            return;
        }
        if (sample.skipped.isNotEmpty())
        {
            warn(sample.skipped);
            return;
        }
        for (const auto& warning : sample.warnings)
            warn(warning);

        const int n = sample.samples.getNumSamples();
        // Counted before the copy below is made, so a zone that would cross the limit allocates
        // nothing.
        bankBytes += (juce::int64) n * (juce::int64) sizeof(float);
        if (bankBytes > pcmreport::mostBankBytes)
        {
            overLimit = true;
            return;
        }

        Engine::PcmZone zone;
        zone.samples.makeCopyOf(sample.samples);

        // A missing key or a non-finite number gives the fallback; huge numbers are clamped to
        // int, and the limits below then bring them into range.
        auto intOr = [&object](const char* key, int fallback)
        { return object.hasProperty(key) ? quelo::input::intFrom(object.getProperty(key, {}), fallback) : fallback; };
        zone.lowNote = juce::jlimit(0, 127, intOr("lowNote", 0));
        // Never below lowNote: 60 with a highNote of 40 becomes the single key 60.
        zone.highNote = juce::jlimit(zone.lowNote, 127, intOr("highNote", 127));
        zone.rootNote = juce::jlimit(0, 127, intOr("rootNote", 60));
        zone.loop = object.hasProperty("loop") ? (bool) object.getProperty("loop", {}) : true;
        zone.sampleRate = sample.sampleRate;
        // The decoder skips files of fewer than two frames, so n - 1 is a valid upper bound. The
        // loop is kept at least one frame long and inside the sample: with n = 1000, a start of
        // 1500 and an end of 500 become 999 and 1000.
        zone.loopStart = juce::jlimit(0, n - 1, intOr("loopStart", 0));
        const int requestedEnd = intOr("loopEnd", n);
        zone.loopEnd = requestedEnd <= zone.loopStart ? zone.loopStart + 1 : std::min(requestedEnd, n);
        // At most a quarter of the loop: 200 to 1000 allows 200 frames, and a loop under four
        // frames allows none.
        zone.loopCrossfade =
            zone.loop ? juce::jlimit(0, std::max(0, (zone.loopEnd - zone.loopStart) / 4), intOr("loopCrossfade", 0))
                      : 0;

        slot.zones.push_back(std::move(zone));
        ++loadedZones;
    }

    void readSlotEntry(const juce::var& entry, Engine::PcmBank& bank)
    {
        // "slot" counts from 1 and wins when positive; otherwise "index", counting from 0, is
        // used. Slot 3 and index 2 are the same place, and an entry with neither is ignored.
        int index = -1;
        if (entry.hasProperty("slot") && quelo::input::intFrom(entry.getProperty("slot", {}), 0) > 0)
            index = quelo::input::intFrom(entry.getProperty("slot", {}), 0) - 1;
        else if (entry.hasProperty("index"))
            index = quelo::input::intFrom(entry.getProperty("index", {}), -1);
        if (index < 0 || index >= Engine::numPcmSlots)
            return;

        auto& slot = bank.slots[(size_t) index];
        const auto zonesBefore = slot.zones.size();
        // The pointer outlives the temporary var because the entry still holds the same array.
        // Without an array the entry itself is read as a single zone.
        if (const auto* zones = entry.getProperty("zones", {}).getArray())
        {
            for (const auto& zone : *zones)
                if (isJsonObject(zone))
                    readZone(zone, slot);
        }
        else
        {
            readZone(entry, slot);
        }

        // Sorts the zones of earlier entries for this slot as well; ties keep the manifest's
        // order.
        std::stable_sort(slot.zones.begin(), slot.zones.end(),
                         [](const auto& a, const auto& b)
                         { return a.lowNote != b.lowNote ? a.lowNote < b.lowNote : a.rootNote < b.rootNote; });
        if (slot.zones.size() > zonesBefore)
            ++loadedSlots;
    }
};
} // namespace

juce::String loadPcmBank(Engine& engine, const juce::File& file)
{
    const auto manifest = file.isDirectory() ? file.getChildFile("pcm_bank.json") : file;
    if (!manifest.existsAsFile())
        return pcmreport::manifestNotFound(manifest);
    if (const auto regular = quelo::input::checkRegularFile(manifest); regular.failed())
        return pcmreport::manifestUnreadable(manifest, regular.getErrorMessage());

    juce::var root;
    const auto parsed = quelo::input::parseJsonFile(manifest, root);
    if (parsed.failed())
        return pcmreport::invalidJson(parsed.getErrorMessage());
    if (!isJsonObject(root))
        return pcmreport::notAnObject();

    const auto format = root.getProperty("format", {}).toString();
    // A manifest without a format is accepted.
    if (format.isNotEmpty() && format != "ZYRVST PCM Bank" && format != "Quelovst PCM Bank")
        return pcmreport::unsupportedFormat(quelo::input::shownName(format));

    auto bank = std::make_shared<Engine::PcmBank>();
    bank->name = quelo::input::shownText(root.getProperty("name", {})).trim();
    if (bank->name.isEmpty())
        bank->name = quelo::input::shownName(manifest.getParentDirectory().getFileName());

    const auto* slots = root.getProperty("slots", {}).getArray();
    if (slots == nullptr)
        return pcmreport::noSlotsArray();

    BankBuilder builder;
    builder.formats.registerBasicFormats();
    builder.folder = manifest.getParentDirectory();
    builder.engineSampleRate = engine.getSampleRate();
    for (const auto& entry : *slots)
        if (isJsonObject(entry))
            builder.readSlotEntry(entry, *bank);

    // Tested before the zone count, since zones loaded before the limit was hit would otherwise
    // pass as a complete bank.
    if (builder.overLimit)
        return pcmreport::tooLarge();
    if (builder.loadedZones == 0)
        return pcmreport::noReadableZones(builder.warnings);

    // Copied first, because the bank is moved away before the report is written.
    const auto name = bank->name;
    engine.publishPcmBank(std::move(bank));
    return pcmreport::loaded(name, builder.loadedSlots, builder.loadedZones, builder.warnings);
}
} // namespace zyr
