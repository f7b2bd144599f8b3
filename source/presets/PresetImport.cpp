/*
 * Loads a sound from a .syx dump or a JSON file into the parameters and returns the text that
 * reports success or failure. importFile turns either kind of file into one object, and import
 * finds the preset in it, which is a library row's or the object itself. A preset with a "values"
 * object goes through checkValues and readOptionalKeys, then importBytes and importEffects; one
 * without goes to importLegacy, which looks for settings by name. A ParameterWriter made for the
 * one import does the setting and gathers the count and the refused keys for the message.
 */
#include "presets/SoundLoader.h"

#include "common/InputLimits.h"
#include "common/InputMessages.h"
#include "presets/ImportMessages.h"
#include "presets/PatternDumpReceiver.h"
#include "presets/PresetFx.h"
#include "presets/PresetKeys.h"
#include "processor/ParameterIds.h"

#include <cmath>
#include <map>
#include <set>
#include <string>

namespace
{
namespace ids = quelo::ids;
using KeyMap = std::map<juce::String, juce::var>;

/** Writes parameters the way a user's gesture would, counting what it set. A value that is no
    number ("nan", "inf" in a file) is refused: the parameter keeps its value and the key is named. */
struct ParameterWriter
{
    // Held by reference, so the writer must not outlive the tree; import makes one on its stack
    // for each call.
    juce::AudioProcessorValueTreeState& tree;
    // Counts writes, not distinct parameters: setting one twice through set adds 2, which is why
    // setAgain exists.
    int count = 0;
    juce::StringArray refused;
    // Ids that were really written; a refused or unknown id is not added.
    std::set<std::string> setIds;

    // An int argument picks this overload, since int to double is a standard conversion while
    // juce::var would need a user-defined one. An id the tree does not know is passed over without
    // being counted.
    void set(const char* id, double raw)
    {
        auto* parameter = tree.getParameter(id);
        if (parameter == nullptr)
            return;
        if (!std::isfinite(raw))
        {
            refused.addIfNotAlreadyThere(id);
            return;
        }
        parameter->beginChangeGesture();
        // raw is in the parameter's own range, while the host expects 0..1. The limit catches what
        // convertTo0to1 may give for a raw value outside that range.
        parameter->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, parameter->convertTo0to1((float) raw)));
        parameter->endChangeGesture();
        ++count;
        setIds.insert(id);
    }

    bool wasSet(const char* id) const { return setIds.count(id) > 0; }

    /** A value from a JSON file: only a JSON number is one. JUCE would read a text, null, a switch,
        an array or an object as some number too, and "12abc" as 12. */
    void set(const char* id, const juce::var& value)
    {
        if (isJsonNumber(value))
            set(id, (double) value);
        else if (tree.getParameter(id) != nullptr)
            refused.addIfNotAlreadyThere(id);
    }

    void setSwitch(const char* id, bool on) { set(id, on ? 1.0 : 0.0); }

    /** Sets a parameter that an earlier step set and counted already. */
    void setAgain(const char* id, double raw)
    {
        set(id, raw);
        // set has just added 1 for a parameter that was counted before. The balance holds only if
        // set does write, so raw must be finite and the id known.
        --count;
    }

    /** A switch from a JSON value: true/false, or a number that is on when not 0. */
    void setSwitch(const char* id, const juce::var& value)
    {
        if (value.isBool())
            return setSwitch(id, (bool) value);
        const double number = isJsonNumber(value) ? (double) value : std::nan("");
        if (!std::isfinite(number))
            refused.addIfNotAlreadyThere(id);
        else
            setSwitch(id, number != 0.0);
    }

    static bool isJsonNumber(const juce::var& value) { return value.isInt() || value.isInt64() || value.isDouble(); }
};

juce::String normaliseKey(const juce::String& key)
{
    // "Filter-Type", "filter_type" and "filter type" all become "filtertype".
    return key.toLowerCase().removeCharacters(" _-./");
}

/** "0".."19" exactly as written by a decimal counter: no sign, no leading zeros, no spaces. */
int byteIndexOf(const juce::String& name)
{
    if (name.isEmpty() || name.length() > 2 || !name.containsOnly("0123456789") ||
        (name.length() == 2 && name[0] == '0'))
        return -1;
    // "7" gives 7 and "15" gives 15, while "07", "+7" and "20" give -1. With at most two digits
    // the conversion cannot overflow.
    const int k = name.getIntValue();
    return k <= 19 ? k : -1;
}

bool isByteValue(const juce::var& value)
{
    // 12 and 12.0 pass; 12.5, -1 and 256 do not. Asking for a number type first keeps true from
    // passing as 1.
    if (!(value.isInt() || value.isInt64() || value.isDouble()))
        return false;
    const double number = (double) value;
    return std::isfinite(number) && number >= 0.0 && number <= 255.0 && number == std::floor(number);
}

/** Checks "values" before anything is imported; returns an error message or nothing. */
std::optional<juce::String> checkValues(juce::DynamicObject& values)
{
    int accepted = 0;
    // Names that are no byte index, and 15, are passed over whatever they hold. The first bad
    // value ends the check, and as nothing is written here, a bad file changes no parameter.
    for (const auto& property : values.getProperties())
    {
        const auto name = property.name.toString();
        const int k = byteIndexOf(name);
        if (k < 0 || k == 15)
            continue;
        if (!isByteValue(property.value))
            return quelo::importtext::byteInvalid(name);
        ++accepted;
    }
    if (accepted == 0)
        return juce::String(quelo::importtext::noSynthParameters);
    return std::nullopt;
}

/** The optional keys that hold what the bytes and "fx" cannot; each is absent or checked here. */
struct OptionalKeys
{
    std::optional<int> rollType, fxSelect, fxChain;
};

std::optional<juce::String> readOptionalKeys(juce::DynamicObject& preset, OptionalKeys& out)
{
    namespace keys = quelo::presetkeys;
    // value is a reference into out, so the loop fills the caller's struct directly. A bad key
    // returns at once and may leave earlier fields set, so out is meant for use only after
    // success.
    const struct
    {
        const char* key;
        int maximum;
        std::optional<int>& value;
    } fields[] = { { keys::rollType, 2, out.rollType },
                   { keys::fxSelect, 6, out.fxSelect },
                   { keys::fxChain, 4, out.fxChain } };
    for (const auto& field : fields)
    {
        if (!preset.hasProperty(field.key))
            continue;
        const auto value = preset.getProperty(field.key);
        if (!isByteValue(value) || (double) value > field.maximum)
            return quelo::importtext::keyInvalid(field.key, field.maximum);
        field.value = (int) (double) value;
    }
    return std::nullopt;
}

struct ByteImport
{
    int count = 0;
    bool levelOrPan = false;
};

ByteImport importBytes(juce::DynamicObject& values, ParameterWriter& write)
{
    ByteImport result;
    for (int k = 0; k <= 18; ++k)
    {
        const juce::Identifier name{ juce::String(k) };
        if (!values.hasProperty(name))
            continue;
        const double number = values.getProperty(name);
        if (!std::isfinite(number))
            continue;
        // Limiting to -1..256 before rounding keeps the cast to int in range even for a number
        // like 1e300; the outer limit then brings the edges to 0 and 255.
        const int b = juce::jlimit(0, 255, (int) std::round(juce::jlimit(-1.0, 256.0, number)));
        switch (k)
        {
        case 0: write.set(ids::wave, b); break;
        case 1: write.set(ids::tune, b); break;
        case 2: write.set(ids::oscType, b & 0x0f); break;
        case 3: write.set(ids::edit1, b); break;
        case 4: write.set(ids::edit2, b); break;
        case 5: write.set(ids::glide, b); break;
        case 6: write.set(ids::filterType, b & 0x03); break;
        case 7: write.set(ids::cutoff, b); break;
        case 8: write.set(ids::resonance, b); break;
        case 9: write.set(ids::egInt, b); break;
        case 10: write.set(ids::drive, b); break;
        case 11:
        case 12: result.levelOrPan = true; break; // level and pan belong to the host's mixer
        case 13: write.set(ids::egTime, b); break;
        case 14:
            // 0x1d, say, has 0x10, 0x08 and 0x04 set and 1 in its low two bits: ampEg on, roll on,
            // fxSelect 1 + 1 = 2. Without 0x04 fxSelect is 0 whatever the low bits are, and low
            // bits of 3 are treated as 2.
            write.setSwitch(ids::ampEg, (b & 0x10) != 0);
            write.setSwitch(ids::roll, (b & 0x08) != 0);
            write.set(ids::fxSelect, (b & 0x04) == 0 ? 0 : 1 + std::min(b & 0x03, 2));
            break;
        case 16:
            // 0xa3 splits into bpmSync on, modType 2 and modDest 3.
            write.set(ids::modType, (b >> 4) & 0x07);
            write.setSwitch(ids::bpmSync, (b & 0x80) != 0);
            write.set(ids::modDest, b & 0x07);
            break;
        case 17: write.set(ids::modSpeed, b); break;
        case 18: write.set(ids::modDepth, b); break;
        default: break;
        }
    }
    return result;
}

/** Every non-object value under the path of normalised keys that leads to it. */
void collectPaths(const juce::var& value, const juce::String& path, KeyMap& paths)
{
    // { "fx1": { "edit_1": 5 } } gives the path "fx1edit1". An array is not an object, so it is
    // stored whole under its path.
    if (auto* object = value.getDynamicObject())
    {
        for (const auto& property : object->getProperties())
            collectPaths(property.value, path + normaliseKey(property.name.toString()), paths);
        return;
    }
    paths[path] = value;
}

/** Every property by its normalised key, depth first; a later key replaces an earlier one. */
void collectKeys(juce::DynamicObject& object, KeyMap& keys)
{
    for (const auto& property : object.getProperties())
    {
        // A nested object is stored under its own key before its contents are visited, so those
        // can replace keys of the same name met earlier, at whatever depth.
        keys[normaliseKey(property.name.toString())] = property.value;
        if (auto* child = property.value.getDynamicObject())
            collectKeys(*child, keys);
    }
}

int importEffects(const quelo::PresetFx& fx, const juce::var& row, const juce::var& preset, ParameterWriter& write)
{
    const int before = write.count;
    static const char* const slotIds[3][3] = { { ids::fx1Type, ids::fx1Edit1, ids::fx1Edit2 },
                                               { ids::fx2Type, ids::fx2Edit1, ids::fx2Edit2 },
                                               { ids::fx3Type, ids::fx3Edit1, ids::fx3Edit2 } };
    if (fx.valid)
    {
        for (size_t s = 0; s < 3; ++s)
        {
            write.set(slotIds[s][0], fx.slots[s].type);
            write.set(slotIds[s][1], fx.slots[s].edit1);
            write.set(slotIds[s][2], fx.slots[s].edit2);
        }
        write.set(ids::fxChain, fx.chain + 1); // the file's chains start at "Unchained"
        return write.count - before;
    }

    KeyMap paths;
    // A library row holds the preset as well, so its settings show up twice, as "presetfx1type"
    // and "fx1type". Matching on the end of the path accepts both, and also finds settings that
    // stand beside the preset in the row.
    if (!row.isVoid())
        collectPaths(row, {}, paths);
    collectPaths(preset, {}, paths);

    struct Alias
    {
        const char* id;
        juce::StringArray keys;
    };
    const Alias aliases[] = {
        { ids::fx1Type, { "fx1type" } },
        { ids::fx1Edit1, { "fx1edit1", "fx1edit01" } },
        { ids::fx1Edit2, { "fx1edit2", "fx1edit02" } },
        { ids::fx2Type, { "fx2type" } },
        { ids::fx2Edit1, { "fx2edit1", "fx2edit01" } },
        { ids::fx2Edit2, { "fx2edit2", "fx2edit02" } },
        { ids::fx3Type, { "fx3type" } },
        { ids::fx3Edit1, { "fx3edit1", "fx3edit01" } },
        { ids::fx3Edit2, { "fx3edit2", "fx3edit02" } },
        { ids::fxSelect, { "fxselect", "effectselect" } },
    };
    // KeyMap is sorted, so when several paths end in an alias, the first in string order wins, not
    // the first in the file. The break limits each parameter to one attempt, even if that value is
    // refused.
    for (const auto& alias : aliases)
        for (const auto& entry : paths)
        {
            const auto& path = entry.first;
            const bool matches = std::any_of(alias.keys.begin(), alias.keys.end(),
                                             [&path](const juce::String& key) { return path.endsWithIgnoreCase(key); });
            if (matches)
            {
                write.set(alias.id, entry.second);
                break;
            }
        }
    return write.count - before;
}

juce::String importLegacy(juce::DynamicObject& preset, const quelo::PresetFx& fx, const juce::var& row,
                          const juce::var& presetVar, const juce::String& name, ParameterWriter& write)
{
    KeyMap keys;
    collectKeys(preset, keys);
    // Tries the aliases in the given order, so the first name wins when a file has both. The
    // pointer leads into keys, which is not changed from here on.
    auto find = [&keys](std::initializer_list<const char*> aliases) -> const juce::var*
    {
        for (const char* alias : aliases)
            if (auto it = keys.find(normaliseKey(alias)); it != keys.end())
                return &it->second;
        return nullptr;
    };

    struct Synth
    {
        const char* id;
        std::initializer_list<const char*> aliases;
    };
    const Synth synthAliases[] = {
        { ids::oscType, { "oscType", "oscillatorModel" } },
        { ids::wave, { "wave", "oscillatorWave" } },
        { ids::edit1, { "edit1", "oscEdit1" } },
        { ids::edit2, { "edit2", "oscEdit2" } },
        { ids::tune, { "tune" } },
        { ids::glide, { "glide" } },
        { ids::filterType, { "filterType" } },
        { ids::cutoff, { "cutoff" } },
        { ids::resonance, { "resonance" } },
        { ids::egInt, { "egInt", "filterEnvelope" } },
        { ids::drive, { "drive" } },
        { ids::egTime, { "egTime", "envelopeTime" } },
        { ids::modType, { "modType", "modulationType" } },
        { ids::modSpeed, { "modSpeed", "modulationRate" } },
        { ids::modDepth, { "modDepth", "modulationDepth" } },
        { ids::modDest, { "modDest", "modulationDestination" } },
    };
    // A setting the file does not have is not touched and keeps its current value.
    for (const auto& synth : synthAliases)
        if (const auto* value = find(synth.aliases))
            write.set(synth.id, *value);

    importEffects(fx, row, presetVar, write);

    const Synth switches[] = { { ids::ampEg, { "ampEg", "envelopeMode" } },
                               { ids::roll, { "roll" } },
                               { ids::bpmSync, { "bpmSync", "modBpmSync" } } };
    // These go through setSwitch because it takes true and false, which set refuses.
    for (const auto& toggle : switches)
        if (const auto* value = find(toggle.aliases))
            write.setSwitch(toggle.id, *value);

    if (write.count == 0)
        return quelo::importtext::legacyNothingFound + quelo::importtext::refusedValues(write.refused);
    return quelo::importtext::legacyLoaded(name, write.count) + quelo::importtext::refusedValues(write.refused);
}

juce::String versionText(const juce::var& object)
{
    const auto version = quelo::input::shownText(object.getProperty("version", {}));
    return version.isNotEmpty() ? version : juce::String("?");
}
} // namespace

namespace quelo
{
// beforeChangingSound has to be callable: import calls it without testing it, and an empty
// std::function throws.
SoundLoader::SoundLoader(juce::AudioProcessorValueTreeState& parameters, std::function<void()> beforeChangingSound)
    : tree(parameters)
    , beforeChanging(std::move(beforeChangingSound))
{
}

// index means a synth part 0..4 for a .syx file and a zero-based row for a library; a JSON file
// with a single preset ignores it.
juce::String SoundLoader::importFile(const juce::File& file, int index)
{
    namespace text = quelo::importtext;
    // A folder would fail existsAsFile too; asking first gives it a message of its own.
    if (file.isDirectory())
        return text::importFailed(quelo::inputtext::isFolder);
    if (!file.existsAsFile())
        return text::fileNotFound;

    juce::var root;
    const auto read = file.hasFileExtension("syx") ? quelo::readPatternPreset(file, index, root)
                                                   : quelo::input::parseJsonFile(file, root);
    if (read.failed())
        return text::importFailed(read.getErrorMessage());
    return import(root, file.getFileNameWithoutExtension(), index);
}

juce::String SoundLoader::import(const juce::var& root, const juce::String& fileName, int index)
{
    namespace text = quelo::importtext;
    if (root.getDynamicObject() == nullptr)
        return text::notAnObject;

    juce::String name = quelo::input::shownName(fileName);
    juce::String info;
    juce::var preset = root;
    juce::var row;

    const auto format = root.getProperty("format", {}).toString();
    // A format that is absent or neither of the two known ones is not an error: root itself is
    // then tried as the preset, with info left empty.
    if (format == quelo::presetkeys::libraryFormat)
    {
        const auto* presets = root.getProperty("presets", {}).getArray();
        if (presets == nullptr || presets->isEmpty())
            return text::libraryEmpty;
        if (index < 0 || index >= presets->size())
            return text::libraryRowMissing(index, presets->size());
        row = presets->getReference(index);
        if (row.getDynamicObject() == nullptr)
            return text::libraryEntryInvalid;
        name = quelo::input::shownText(row.getProperty("name", {}));
        if (name.isEmpty())
            name = "Preset " + juce::String(index + 1);
        preset = row.getProperty("preset", {});
        if (preset.getDynamicObject() == nullptr)
            return text::libraryRowEmpty;
        info = "Library v" + versionText(root);
    }
    else if (format == quelo::presetkeys::presetFormat)
    {
        info = "Preset v" + versionText(root);
    }

    auto* presetObject = preset.getDynamicObject();
    if (presetObject == nullptr)
        return text::presetInvalid;

    quelo::PresetFx fx;
    // Done ahead of beforeChanging, so a bad "fx" ends the import before the callback runs. An
    // absent one passes with fx.valid false, which makes importEffects search by name.
    if (const auto checked = quelo::readPresetFx(*presetObject, fx); checked.failed())
        return checked.getErrorMessage();

    // From here on parameters change; the checks below return before the first is set.
    beforeChanging();
    ParameterWriter write{ tree, 0, {}, {} };
    auto* values = presetObject->getProperty("values").getDynamicObject();
    if (values == nullptr)
        return importLegacy(*presetObject, fx, row, preset, name, write);

    if (const auto problem = checkValues(*values))
        return *problem;
    OptionalKeys optional;
    if (const auto problem = readOptionalKeys(*presetObject, optional))
        return *problem;

    // Both run before the optional keys are applied, since those have to win over byte 14 and
    // "fx".
    const auto bytes = importBytes(*values, write);
    int fxCount = importEffects(fx, row, preset, write);
    // A key that overrides what byte 14 or "fx" set counts once; without them it is an effect
    // setting of its own.
    for (const auto& [id, value] :
         { std::pair{ ids::fxSelect, optional.fxSelect }, std::pair{ ids::fxChain, optional.fxChain } })
    {
        // The test is for presence, not for 0: fxChain 0 must still be applied, because chain 0 in
        // "fx" already stands for parameter value 1.
        if (!value)
            continue;
        if (write.wasSet(id))
            write.setAgain(id, *value);
        else
        {
            write.set(id, *value);
            ++fxCount;
        }
    }
    if (optional.rollType)
        write.set(ids::rollType, *optional.rollType);
    return text::presetLoaded(name, info, write.count, bytes.levelOrPan, fxCount, fx.valid,
                              optional.rollType.has_value()) +
           text::refusedValues(write.refused);
}
} // namespace quelo
