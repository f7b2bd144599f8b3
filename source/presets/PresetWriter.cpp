/*
 * Turns the current parameter values into preset and library objects, and a library into JSON
 * text. presetFromParameters packs the values into the byte layout that the importer takes apart,
 * and adds separate keys for settings those bytes and "fx" cannot hold. libraryWithSound puts such
 * a preset under a name into a copy of a library, and libraryText gives the text for it. No
 * parameter and no library passed in is changed.
 */
#include "presets/PresetWriter.h"

#include "presets/PresetKeys.h"
#include "processor/ParameterIds.h"

#include <cmath>
#include <string>

namespace quelo
{
namespace
{
namespace ids = quelo::ids;

// The tree keeps raw values as floats, so they are rounded: 2.9999 has to give 3, where a plain
// cast would give 2. An id the tree does not know asserts in a debug build and otherwise gives 0.
int rawOf(juce::AudioProcessorValueTreeState& tree, const char* id)
{
    const auto* value = tree.getRawParameterValue(id);
    jassert(value != nullptr);
    return value != nullptr ? (int) std::lround(value->load()) : 0;
}

juce::var librarySkeleton()
{
    auto* library = new juce::DynamicObject();
    library->setProperty("format", presetkeys::libraryFormat);
    library->setProperty("version", presetkeys::libraryVersion);
    library->setProperty("presets", juce::Array<juce::var>());
    return juce::var(library);
}

int hexValue(char32_t c)
{
    return c >= '0' && c <= '9'   ? (int) (c - '0')
           : c >= 'a' && c <= 'f' ? (int) (c - 'a' + 10)
           : c >= 'A' && c <= 'F' ? (int) (c - 'A' + 10)
                                  : -1;
}

/** The code unit of a \uXXXX escape at text[at], or -1. */
int escapedUnit(const std::u32string& text, size_t at)
{
    // Testing the length first lets a caller pass an index past the end, as
    // withCharactersUnescaped may do with i + 6.
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
        return -1;
    int unit = 0;
    for (size_t i = 2; i < 6; ++i)
    {
        const int digit = hexValue(text[at + i]);
        if (digit < 0)
            return -1;
        // For the digits 00e9 unit goes 0, 0, 14, 233, which is 0xe9.
        unit = unit * 16 + digit;
    }
    return unit;
}

/** JUCE 7 writes every character beyond ASCII as a \u escape, and one beyond the 16-bit range as
    two, which its own reader then takes for two broken characters; the characters themselves, as
    UTF-8, read back the same in every version. Control characters and lone halves of a pair stay
    escaped. */
juce::String withCharactersUnescaped(const juce::String& json)
{
    const std::u32string in(reinterpret_cast<const char32_t*>(json.toUTF32().getAddress()));
    std::u32string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        if (in[i] != '\\')
        {
            out += in[i];
            continue;
        }
        const int unit = escapedUnit(in, i);
        const int low = unit >= 0xd800 && unit < 0xdc00 ? escapedUnit(in, i + 6) : -1;
        // Units below 0x80 stay escaped, because a bare quote or control character would break the
        // JSON string.
        if (unit >= 0x80 && (unit < 0xd800 || unit >= 0xe000))
        {
            out += (char32_t) unit;
            i += 5;
        }
        else if (low >= 0xdc00 && low < 0xe000)
        {
            // The pair d83d, de00 gives 0x10000 + (0x3d << 10) + 0x200 = 0x1f600.
            out += (char32_t) (0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
            i += 11;
        }
        else
        {
            // Any other escape, a backslash's own among them, stays as it is.
            out += in[i];
            if (i + 1 < in.size())
                out += in[++i];
        }
    }
    return juce::String(juce::CharPointer_UTF32(reinterpret_cast<const juce::juce_wchar*>(out.c_str())));
}

juce::var rowOf(const juce::String& name, const juce::var& preset)
{
    auto* row = new juce::DynamicObject();
    row->setProperty("name", name);
    row->setProperty("preset", preset);
    return juce::var(row);
}
} // namespace

juce::var presetFromParameters(juce::AudioProcessorValueTreeState& tree)
{
    const auto raw = [&tree](const char* id) { return rawOf(tree, id); };
    auto* values = new juce::DynamicObject();
    const auto byte = [values](int k, int value) { values->setProperty(juce::String(k), juce::jlimit(0, 255, value)); };

    byte(0, raw(ids::wave));
    byte(1, raw(ids::tune));
    byte(2, raw(ids::oscType));
    byte(3, raw(ids::edit1));
    byte(4, raw(ids::edit2));
    byte(5, raw(ids::glide));
    byte(6, raw(ids::filterType));
    byte(7, raw(ids::cutoff));
    byte(8, raw(ids::resonance));
    byte(9, raw(ids::egInt));
    byte(10, raw(ids::drive));
    byte(13, raw(ids::egTime));
    // Byte 14 holds "None" or one slot; the combined selections go in a key of their own.
    const int select = raw(ids::fxSelect);
    // select 2 gives 0x04 | 1, which importBytes reads back as 1 + 1. Selections above 3 are
    // stored as 3, the highest the byte can hold, and the fxSelect key below carries the real one.
    const int selectBits = select == 0 ? 0 : 0x04 | (std::min(select, 3) - 1);
    byte(14, (raw(ids::ampEg) != 0 ? 0x10 : 0) | (raw(ids::roll) != 0 ? 0x08 : 0) | selectBits);
    // modType 5 and modDest 1 without bpmSync give 0x51.
    byte(16, (raw(ids::bpmSync) != 0 ? 0x80 : 0) | ((raw(ids::modType) & 0x07) << 4) | (raw(ids::modDest) & 0x07));
    byte(17, raw(ids::modSpeed));
    byte(18, raw(ids::modDepth));

    juce::Array<juce::var> slots;
    const std::array<std::array<const char*, 3>, 3> slotIds{ { { ids::fx1Type, ids::fx1Edit1, ids::fx1Edit2 },
                                                               { ids::fx2Type, ids::fx2Edit1, ids::fx2Edit2 },
                                                               { ids::fx3Type, ids::fx3Edit1, ids::fx3Edit2 } } };
    for (const auto& slot : slotIds)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty("type", raw(slot[0]));
        object->setProperty("edit1", raw(slot[1]));
        object->setProperty("edit2", raw(slot[2]));
        slots.add(juce::var(object));
    }
    // "fx" counts its chains from "Unchained"; "Direct routing" goes in a key of its own.
    const int chain = raw(ids::fxChain);
    auto* fx = new juce::DynamicObject();
    // Chain 3 is stored as 2. Both 0 and 1 are stored as 0, and the fxChain key, written for 0
    // alone, tells them apart on loading.
    fx->setProperty("chain", std::max(chain - 1, 0));
    fx->setProperty("slots", slots);

    auto* preset = new juce::DynamicObject();
    preset->setProperty("format", presetkeys::presetFormat);
    preset->setProperty("version", presetkeys::presetVersion);
    preset->setProperty("values", juce::var(values));
    preset->setProperty("fx", juce::var(fx));
    preset->setProperty(presetkeys::rollType, raw(ids::rollType));
    if (select > 3)
        preset->setProperty(presetkeys::fxSelect, select);
    if (chain == 0)
        preset->setProperty(presetkeys::fxChain, chain);
    return juce::var(preset);
}

juce::var libraryWithOneSound(const juce::String& name, const juce::var& preset)
{
    return libraryWithSound(librarySkeleton(), name, preset);
}

bool libraryHasSound(const juce::var& library, const juce::String& name)
{
    // Names must match exactly, case included. libraryWithSound uses the same test, so true here
    // means that it would replace a row rather than add one.
    if (const auto* rows = library.getProperty("presets", {}).getArray())
        for (const auto& row : *rows)
            if (row.getProperty("name", {}).toString() == name)
                return true;
    return false;
}

juce::var libraryWithSound(const juce::var& library, const juce::String& name, const juce::var& preset)
{
    // clone copies deeply, so the caller's library stays as it was. Its other keys are carried
    // over; a value that is not an object gives way to an empty library.
    auto copy = library.getDynamicObject() != nullptr ? library.clone() : librarySkeleton();
    juce::Array<juce::var> rows;
    if (const auto* old = copy.getProperty("presets", {}).getArray())
        rows = *old;
    bool replaced = false;
    for (auto& row : rows)
        if (!replaced && row.getProperty("name", {}).toString() == name)
        {
            // The first row of that name is replaced where it stands, which keeps the order. The
            // row is built anew, so anything else the old one held is dropped, and later rows of
            // the same name stay.
            row = rowOf(name, preset);
            replaced = true;
        }
    if (!replaced)
        rows.add(rowOf(name, preset));
    // rows is a copy of the array, so it has to be put back; this also supplies "presets" where
    // the library had none.
    copy.getDynamicObject()->setProperty("presets", rows);
    return copy;
}

juce::String libraryText(const juce::var& library)
{
    return withCharactersUnescaped(juce::JSON::toString(library, false)) + "\n";
}
} // namespace quelo
