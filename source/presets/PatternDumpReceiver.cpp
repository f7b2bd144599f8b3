/*
 * Reads a .syx dump into the same kind of preset object a JSON file holds, so that one importer
 * serves both. readPatternPreset passes the file in chunks to feed, which keeps its state between
 * calls and takes no more bytes once a whole dump is stored. decode then unpacks the stored
 * message into 8-bit pattern bytes, and readPatternPreset picks one synth part and the effect
 * settings out of them. Until feed has completed a dump, decode can only report why there is none.
 */
#include "presets/PatternDumpReceiver.h"

#include "common/InputFiles.h"
#include "common/InputLimits.h"
#include "presets/ImportMessages.h"
#include "presets/PresetKeys.h"

namespace quelo
{
namespace
{
constexpr juce::int64 largestDumpFile = input::maxFileBytes;
constexpr int synthPartOffset = 258;
constexpr int synthPartSize = 276;
constexpr int effectChainOffset = 12;
constexpr int effectSlotOffset = 1674;
} // namespace

// lastError is left alone, so skipping a foreign message does not lose the reason why an earlier
// dump was rejected.
void PatternDumpReceiver::abandon() noexcept
{
    inside = false;
    stored = 0;
}

void PatternDumpReceiver::feed(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size && !complete; ++i)
    {
        const uint8_t b = data[i];
        if (b > 0xf7)
            continue; // real-time messages may fall anywhere

        if (b == 0xf0)
        {
            inside = true;
            stored = 0;
        }
        else if (b == 0xf7)
        {
            // Foreign messages have cleared inside by now, so four stored bytes mean that the
            // header matched; a message that ends sooner is passed over without an error.
            if (inside && stored >= 4)
            {
                if (stored == messageSize)
                    complete = true;
                else
                    lastError = importtext::incompleteDump;
            }
            inside = false;
        }
        else if (b >= 0x80)
        {
            abandon();
        }
        else if (inside)
        {
            // This is data byte 5498. With inside cleared, the closing F7 finds no open message,
            // so an overlong dump is not taken as complete.
            if (stored == messageSize)
            {
                lastError = importtext::dumpTooLong;
                inside = false;
                continue;
            }
            // Each header byte is judged by its position as it arrives: with channelFilter 2, the
            // second one must be 0x32.
            buffer[stored++] = b;
            // Only the header of a Current Pattern dump is followed; other SysEx is skipped.
            const bool foreign =
                (stored == 1 && b != 0x42) ||
                (stored == 2 && (b < 0x30 || b > 0x3f || (channelFilter >= 0 && b != 0x30 + channelFilter))) ||
                (stored == 3 && b != 0x69) || (stored == 4 && b != 0x40);
            if (foreign)
                abandon();
        }
    }
}

juce::Result PatternDumpReceiver::decode(Pattern& pattern) const
{
    if (!complete)
        return juce::Result::fail(lastError.isNotEmpty() ? lastError : juce::String(importtext::noDump));
    if (stored < 5)
        return juce::Result::fail(importtext::decodedSizeInvalid);

    size_t written = 0;
    // A group is one byte of top bits and up to seven data bytes. The 5493 bytes after the header
    // make 686 full groups and a last one of 1 + 4, so 686 * 7 + 4 = 4806 pattern bytes.
    for (size_t group = 4; group < stored; group += 8)
    {
        const uint8_t topBits = buffer[group];
        for (size_t k = 0; k < 7 && group + 1 + k < stored; ++k)
        {
            if (written == patternSize)
                return juce::Result::fail(importtext::decodedTooLong);
            // Bit k of the group's first byte is bit 7 of data byte k: with topBits 0x05, data
            // bytes 0 and 2 gain 0x80, so 0x12 becomes 0x92.
            pattern[written++] = (uint8_t) (buffer[group + 1 + k] | (((topBits >> k) & 1) << 7));
        }
    }
    if (written != patternSize)
        return juce::Result::fail(importtext::decodedSizeInvalid);
    return juce::Result::ok();
}

juce::Result readPatternPreset(const juce::File& file, int synthIndex, juce::var& out)
{
    if (synthIndex < 0 || synthIndex > 4)
        return juce::Result::fail(importtext::chooseSynth());

    juce::String whyNot;
    const auto opened = quelo::input::RegularFileStream::open(file, whyNot);
    if (opened == nullptr)
        return juce::Result::fail(importtext::couldNotOpenDumpBecause(whyNot));
    auto& stream = *opened;
    if (stream.getTotalLength() > largestDumpFile)
        return juce::Result::fail(importtext::dumpTooLarge);

    // The bound holds while reading too: a file can grow after its size was taken.
    PatternDumpReceiver receiver;
    uint8_t chunk[256];
    juce::int64 total = 0;
    while (!stream.isExhausted() && !receiver.isComplete())
    {
        const int read = stream.read(chunk, (int) sizeof(chunk));
        if (read <= 0)
            break;
        if ((total += read) > largestDumpFile)
            return juce::Result::fail(importtext::dumpTooLarge);
        receiver.feed(chunk, (size_t) read);
    }

    PatternDumpReceiver::Pattern pattern{};
    if (const auto decoded = receiver.decode(pattern); decoded.failed())
        return decoded;

    auto* values = new juce::DynamicObject();
    // Part 2 starts at 258 + 276 * 2 = 810. The last byte read for part 4 is at 1381, well inside
    // the pattern.
    const int part = synthPartOffset + synthPartSize * synthIndex;
    for (int k = 0; k < 20; ++k)
        if (k != 15)
            values->setProperty(juce::String(k), (int) pattern[(size_t) (part + k)]);

    juce::Array<juce::var> slots;
    for (int s = 0; s < 3; ++s)
    {
        auto* slot = new juce::DynamicObject();
        slot->setProperty("type", (int) pattern[(size_t) (effectSlotOffset + 4 * s)]);
        slot->setProperty("edit1", (int) pattern[(size_t) (effectSlotOffset + 4 * s + 1)]);
        slot->setProperty("edit2", (int) pattern[(size_t) (effectSlotOffset + 4 * s + 2)]);
        slots.add(juce::var(slot));
    }
    auto* fx = new juce::DynamicObject();
    fx->setProperty("chain", (int) (pattern[effectChainOffset] & 3));
    fx->setProperty("slots", slots);

    auto* preset = new juce::DynamicObject();
    preset->setProperty("format", quelo::presetkeys::presetFormat);
    preset->setProperty("version", 2);
    preset->setProperty("values", juce::var(values));
    preset->setProperty("fx", juce::var(fx));
    out = juce::var(preset);
    return juce::Result::ok();
}
} // namespace quelo
