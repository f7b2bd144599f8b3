/*
 * Reads a JSON manifest of sample files and turns it into a PcmBank that the render thread can
 * play. loadPcmBank checks the manifest, then a BankBuilder walks its slots, decoding each file to
 * mono and clamping its note and loop settings. Only a bank with at least one zone goes on to
 * publishPcmBank, so a failed load leaves the current bank playing. Publishing retires the old
 * bank, which lives on until the render thread stops announcing it in bankInUse. The bookkeeping
 * is guarded by bankBookkeeping, while the render thread is reached through atomics.
 */
#include "common/InputLimits.h"
#include "engine/PcmBankReport.h"
#include "engine/ZyrEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zyr
{
namespace
{
// Multiplied by the engine's rate, not the file's: at 44100 Hz the limit is 13,230,000 samples.
constexpr double longestSampleSeconds = 300.0;
constexpr unsigned mostChannels = 8; // more is no sample for an instrument, and a header can claim thousands

/** Whether an uncompressed file holds fewer bytes than its header promises; the reader pads with
    silence then, without a word. */
bool endsEarly(const juce::AudioFormatReader& reader, const juce::File& file)
{
    // Only these two are checked, since the size of a compressed file says nothing about its
    // length.
    const auto format = reader.getFormatName();
    if (format != "WAV file" && format != "AIFF file")
        return false;
    // For example, 1000 samples of 2 channels at 24 bits promise 6000 bytes. Dividing last keeps
    // the result exact for whole bytes.
    const auto promised = reader.lengthInSamples * (juce::int64) reader.numChannels * reader.bitsPerSample / 8;
    return file.getSize() < promised;
}

/** Non-finite samples (possible in float files) would read as "no sample" inside the voice. */
bool replaceNonFinite(juce::AudioBuffer<float>& samples)
{
    bool replaced = false;
    for (int channel = 0; channel < samples.getNumChannels(); ++channel)
    {
        auto* data = samples.getWritePointer(channel);
        for (int i = 0; i < samples.getNumSamples(); ++i)
            if (!std::isfinite(data[i]))
            {
                data[i] = 0.0f;
                replaced = true;
            }
    }
    return replaced;
}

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

    // Identical texts are kept once, so a file that several zones share does not fill the report.
    void warn(const juce::String& text) { warnings.addIfNotAlreadyThere(text); }

    // Adds one zone to the slot, or none: every early return comes before the slot is touched. An
    // entry without a file name is passed over silently, the other refusals leave a warning.
    void readZone(const juce::var& object, Engine::PcmSlot& slot)
    {
        const auto fileText = object.getProperty("file", {}).toString();
        if (fileText.isEmpty())
            return;

        // Relative names count from the manifest's folder, so a bank can be moved together with
        // its samples.
        const auto path = juce::File::isAbsolutePath(fileText) ? juce::File(fileText) : folder.getChildFile(fileText);
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(path));
        if (reader == nullptr)
        {
            warn(pcmreport::couldNotRead(fileText));
            return;
        }

        const auto length = reader->lengthInSamples;
        // Checked before anything is allocated, because the length comes from the file's header.
        // It also bounds the cast to int below.
        if (length < 2 || length > (juce::int64)(longestSampleSeconds * engineSampleRate))
        {
            warn(pcmreport::invalidOrVeryLong(fileText));
            return;
        }

        if (reader->numChannels > mostChannels)
        {
            warn(pcmreport::tooManyChannels(fileText, (int) reader->numChannels));
            return;
        }

        const int n = (int) length;
        const int channels = std::max(1, (int) reader->numChannels);
        juce::AudioBuffer<float> decoded(channels, n);
        // Cleared first, so that whatever a failed read leaves unwritten is silence. Such a file
        // only earns a warning and its zone is still kept.
        decoded.clear();
        if (!reader->read(&decoded, 0, n, 0, true, true) || endsEarly(*reader, path))
            warn(pcmreport::endsEarly(fileText));
        if (replaceNonFinite(decoded))
            warn(pcmreport::nonFiniteSamples(fileText));

        Engine::PcmZone zone;
        zone.samples.setSize(1, n);
        zone.samples.clear();
        // Mixes down to mono by averaging, which cannot exceed the loudest channel: 0.5 and 0.3
        // give 0.4.
        for (int channel = 0; channel < channels; ++channel)
            zone.samples.addFrom(0, 0, decoded, channel, 0, n, 1.0f / (float) channels);

        auto intOr = [&object](const char* key, int fallback)
        { return object.hasProperty(key) ? quelo::input::intFrom(object.getProperty(key, {}), fallback) : fallback; };
        zone.lowNote = juce::jlimit(0, 127, intOr("lowNote", 0));
        // The low note is the lower bound here, so the range is never inverted: low 60 with high
        // 40 becomes 60 to 60.
        zone.highNote = juce::jlimit(zone.lowNote, 127, intOr("highNote", 127));
        zone.rootNote = juce::jlimit(0, 127, intOr("rootNote", 60));
        zone.loop = object.hasProperty("loop") ? (bool) object.getProperty("loop", {}) : true;
        zone.sampleRate = reader->sampleRate;
        zone.loopStart = juce::jlimit(0, n - 1, intOr("loopStart", 0));
        const int requestedEnd = intOr("loopEnd", n);
        // loopStart is at most n - 1, so the loop keeps at least one sample and ends within the
        // file. With n = 1000 and loopStart 900, a loopEnd of 800 becomes 901 and one of 5000
        // becomes 1000.
        zone.loopEnd = requestedEnd <= zone.loopStart ? zone.loopStart + 1 : std::min(requestedEnd, n);
        // At most a quarter of the loop: 100 to 900 allows 200 samples. Loops shorter than four
        // samples get none.
        zone.loopCrossfade =
            zone.loop ? juce::jlimit(0, std::max(0, (zone.loopEnd - zone.loopStart) / 4), intOr("loopCrossfade", 0))
                      : 0;

        slot.zones.push_back(std::move(zone));
        ++loadedZones;
    }

    void readSlotEntry(const juce::var& entry, Engine::PcmBank& bank)
    {
        // "slot" counts from 1 and wins over "index", which counts from 0: slot 3 and index 2 mean
        // the same place. A slot of 0 or less falls through to "index"; with neither usable, the
        // entry is ignored.
        int index = -1;
        if (entry.hasProperty("slot") && quelo::input::intFrom(entry.getProperty("slot", {}), 0) > 0)
            index = quelo::input::intFrom(entry.getProperty("slot", {}), 0) - 1;
        else if (entry.hasProperty("index"))
            index = quelo::input::intFrom(entry.getProperty("index", {}), -1);
        if (index < 0 || index >= Engine::numPcmSlots)
            return;

        auto& slot = bank.slots[(size_t) index];
        // An earlier entry may have filled this slot already; zones add up, so only growth counts
        // as loaded.
        const auto zonesBefore = slot.zones.size();
        // Without a "zones" array the entry itself is read as a single zone.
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

        // Sorted by low note, then root note; zones equal in both keep the manifest's order.
        std::stable_sort(slot.zones.begin(), slot.zones.end(),
                         [](const auto& a, const auto& b)
                         { return a.lowNote != b.lowNote ? a.lowNote < b.lowNote : a.rootNote < b.rootNote; });
        if (slot.zones.size() > zonesBefore)
            ++loadedSlots;
    }
};
} // namespace

// Takes the manifest or its folder and returns the text to report, for failure as well as success.
juce::String Engine::loadPcmBank(const juce::File& file)
{
    const auto manifest = file.isDirectory() ? file.getChildFile("pcm_bank.json") : file;
    if (!manifest.existsAsFile())
        return pcmreport::manifestNotFound(manifest);

    juce::var root;
    const auto parsed = quelo::input::parseJsonFile(manifest, root);
    if (parsed.failed())
        return pcmreport::invalidJson(parsed.getErrorMessage());
    if (!isJsonObject(root))
        return pcmreport::notAnObject();

    const auto format = root.getProperty("format", {}).toString();
    // A manifest that names no format is accepted; only a different name is refused.
    if (format.isNotEmpty() && format != "ZYRVST PCM Bank" && format != "Quelovst PCM Bank")
        return pcmreport::unsupportedFormat(format);

    auto bank = std::make_shared<PcmBank>();
    bank->name = root.getProperty("name", {}).toString().trim();
    if (bank->name.isEmpty())
        bank->name = manifest.getParentDirectory().getFileName();

    const auto* slots = root.getProperty("slots", {}).getArray();
    if (slots == nullptr)
        return pcmreport::noSlotsArray();

    BankBuilder builder;
    builder.formats.registerBasicFormats();
    builder.folder = manifest.getParentDirectory();
    builder.engineSampleRate = sampleRate;
    for (const auto& entry : *slots)
        if (isJsonObject(entry))
            builder.readSlotEntry(entry, *bank);

    if (builder.loadedZones == 0)
        return pcmreport::noReadableZones();

    // Copied now, as the bank is moved away before the report is built.
    const auto name = bank->name;
    publishPcmBank(std::move(bank));
    return pcmreport::loaded(name, builder.loadedSlots, builder.loadedZones, builder.warnings);
}

// The render thread shares bank pointers through atomics; one that fell back on a lock could stall
// the audio.
static_assert(std::atomic<const Engine::PcmBank*>::is_always_lock_free);

// Makes the bank current; null means none. The shared pointers keep ownership, the render thread
// sees only a raw address.
void Engine::publishPcmBank(std::shared_ptr<const PcmBank> bank)
{
    std::vector<std::shared_ptr<const PcmBank>> unused; // freed after the lock is let go
    {
        const std::lock_guard lock(bankBookkeeping);
        if (pcmBank != nullptr)
            retiredBanks.push_back(std::move(pcmBank));
        pcmBank = std::move(bank);
        // Stored before bankInUse is read in takeUnusedBanks; the other way round, the render
        // thread could still pick up the old bank after it was judged unused.
        publishedBank.store(pcmBank.get());

        // The render thread notices the new address at its next block and restarts the sample
        // playback there.
        takeUnusedBanks(unused);
    }
}

// The caller must hold bankBookkeeping, and should free what it receives after letting go of it.
void Engine::takeUnusedBanks(std::vector<std::shared_ptr<const PcmBank>>& unused)
{
    // A replaced bank that the render thread no longer announces is freed by the caller, never there.
    const PcmBank* inUse = bankInUse.load();
    // Keeps the announced bank in front: of A, B and C with B in use, B stays and A and C move
    // out.
    const auto firstUnused = std::stable_partition(retiredBanks.begin(), retiredBanks.end(),
                                                   [inUse](const auto& retired) { return retired.get() == inUse; });
    std::move(firstUnused, retiredBanks.end(), std::back_inserter(unused));
    retiredBanks.erase(firstUnused, retiredBanks.end());
}

// Returns true while a retired bank is still in use, which tells the caller to try again later.
bool Engine::releaseRetiredPcmBanks()
{
    // Declared before the lock so that it is destroyed after it: the samples are freed with the
    // lock already released.
    std::vector<std::shared_ptr<const PcmBank>> unused;
    const std::lock_guard lock(bankBookkeeping);
    takeUnusedBanks(unused);
    return !retiredBanks.empty();
}

// The returned pointer shares ownership, so the bank outlives a replacement for as long as the
// caller holds it.
std::shared_ptr<const Engine::PcmBank> Engine::getPcmBank() const
{
    const std::lock_guard lock(bankBookkeeping);
    return pcmBank;
}

void Engine::clearPcmBank()
{
    // Goes the same way as a new bank, so samples still being played are retired rather than freed
    // at once.
    publishPcmBank(nullptr);
}

juce::String Engine::getLoadedPcmBankName() const
{
    const std::lock_guard lock(bankBookkeeping);
    return pcmBank != nullptr ? pcmBank->name : juce::String();
}
} // namespace zyr
