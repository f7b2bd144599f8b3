/*
 * Describes the parameters in one table that is built and checked while compiling. Small helpers
 * make the rows for each kind, makeTable puts them in order, and rowOf finds a row by its
 * parameter. The layout goes through the rows to create the host's parameters, while the processor
 * looks up ranges and defaults when it reads values for the effect rack. Two static assertions
 * stop the build when a parameter is missing or repeated, or when a voice default differs from the
 * engine's.
 */
#pragma once

#include "effects/EffectType.h"
#include "engine/OscModel.h"
#include "engine/ZyrParams.h"
#include "processor/AudioParameters.h"
#include "processor/ParameterIds.h"

#include <array>
#include <span>
#include <string_view>

/** The instrument's 31 parameters, each described once: the plug-in's layout, the IDs the audio
    reads, the engine's defaults and the rack's limits are made from this table or checked against
    it here. Its order is the order hosts list the parameters in, which saved projects rely on. */
namespace quelo::parameters
{
// Decides which JUCE parameter class the layout creates for a row and how the row's limits and
// default are to be read.
enum class Kind
{
    panel,   // the hardware's 0..127 panel scale in whole steps; a host may modulate it
    choice,  // one of the choice texts
    integer, // a whole number from minimum to maximum
    toggle,  // off or on
};

/** The window's panels. */
enum class Group
{
    synthOscillator,
    partCommon,
    modulation,
    synthFilter,
    fxEngine,
};

// A row owns nothing: its strings and choices must live in static storage, as the arrays below do,
// because the table lasts as long as the program.
struct Row
{
    AudioParameter which;
    const char* id;
    const char* name;
    Kind kind;
    int minimum, maximum; // in the parameter's own units; a choice's are the indices of its texts
    // Held as a float for every kind: an index for a choice, 0 or 1 for a toggle.
    float defaultValue;
    // Empty unless the kind is choice.
    std::span<const char* const> choices;
    Group group;
};

/** One effect slot's three parameters; the rack has three such slots. */
struct FxSlotIds
{
    AudioParameter type, edit1, edit2;
    const char *typeId, *edit1Id, *edit2Id;
    const char *typeName, *edit1Name, *edit2Name;
};

// The position here is the slot's position in the rack: rackSettingsFrom copies entry k into
// types[k], edits1[k] and edits2[k].
inline constexpr std::array<FxSlotIds, 3> fxSlots{ {
    { AudioParameter::fx1Type, AudioParameter::fx1Edit1, AudioParameter::fx1Edit2, ids::fx1Type, ids::fx1Edit1,
      ids::fx1Edit2, "FX1 Type", "FX1 Edit 1", "FX1 Edit 2" },
    { AudioParameter::fx2Type, AudioParameter::fx2Edit1, AudioParameter::fx2Edit2, ids::fx2Type, ids::fx2Edit1,
      ids::fx2Edit2, "FX2 Type", "FX2 Edit 1", "FX2 Edit 2" },
    { AudioParameter::fx3Type, AudioParameter::fx3Edit1, AudioParameter::fx3Edit2, ids::fx3Type, ids::fx3Edit1,
      ids::fx3Edit2, "FX3 Type", "FX3 Edit 1", "FX3 Edit 2" },
} };

namespace detail
{
// Collects the names in the order of the source array, so a choice's index is also the index of
// its entry in that array. Only the pointers are copied.
template <typename Info, size_t N>
constexpr auto namesOf(const std::array<Info, N>& infos)
{
    std::array<const char*, N> names{};
    for (size_t i = 0; i < N; ++i)
        names[i] = infos[i].name;
    return names;
}

inline constexpr auto oscModelNames = namesOf(zyr::oscModels);
inline constexpr auto effectTypeNames = namesOf(effectTypes);
inline constexpr std::array<const char*, 4> filterTypes{ "LPF", "HPF", "BPF", "BPF+" };
// The processor adds 2 to the index to get the number of divisions, so "2" is index 0 and "4" is
// index 2. The texts must stay consecutive numbers starting at 2.
inline constexpr std::array<const char*, 3> rollTypes{ "2", "3", "4" };
// The index is the stored value, and index 0 gives the rack route 0 whatever the chain is set to.
// Reordering the texts would change what saved projects select.
inline constexpr std::array<const char*, 7> fxSelects{
    "None", "FX1", "FX2", "FX3", "FX1+FX2", "FX2+FX3", "FX1+FX2+FX3"
};
inline constexpr std::array<const char*, 5> fxChains{ "Direct routing", "Unchained", "FX1 > FX2", "FX2 > FX3",
                                                      "FX1 > FX2 > FX3" };
inline constexpr std::array<const char*, 5> modTypes{ "Saw", "Square", "Triangle", "Noise", "Decay" };
inline constexpr std::array<const char*, 6> modDestinations{
    "Pitch", "OSC Edit 1", "OSC Edit 2", "Cutoff", "Amp", "Pan"
};

// The range follows from the number of texts: four filter types give 0 to 3. The default is the
// first text. The row keeps a span over the texts, so a temporary array must not be passed.
template <size_t N>
constexpr Row choice(AudioParameter which, const char* id, const char* name, const std::array<const char*, N>& texts,
                     Group group)
{
    return { which, id, name, Kind::choice, 0, (int) N - 1, 0.0f, texts, group };
}

constexpr Row panel(AudioParameter which, const char* id, const char* name, float defaultValue, Group group)
{
    return { which, id, name, Kind::panel, 0, 127, defaultValue, {}, group };
}

constexpr Row toggle(AudioParameter which, const char* id, const char* name, Group group)
{
    return { which, id, name, Kind::toggle, 0, 1, 0.0f, {}, group };
}

// The rows come in the order type, edit 1, edit 2, which becomes the order hosts see within a
// slot.
constexpr std::array<Row, 3> fxSlotRows(const FxSlotIds& slot)
{
    return { { choice(slot.type, slot.typeId, slot.typeName, effectTypeNames, Group::fxEngine),
               panel(slot.edit1, slot.edit1Id, slot.edit1Name, 64.0f, Group::fxEngine),
               panel(slot.edit2, slot.edit2Id, slot.edit2Name, 64.0f, Group::fxEngine) } };
}

// Fills the table from the front, so the order of the calls is the order of the parameters. One
// row too many would write past the array, which is an error in a constant expression; one too few
// leaves an empty row that the check below rejects.
constexpr auto makeTable()
{
    using P = AudioParameter;
    using G = Group;
    std::array<Row, audioParameterCount> table{};
    size_t n = 0;
    const auto add = [&table, &n](const Row& row) { table[n++] = row; };

    add(choice(P::oscType, ids::oscType, "Oscillator Type", oscModelNames, G::synthOscillator));
    // Written out in full as the only integer row. Its last value is the last PCM slot, one less
    // than the slot count.
    add({ P::wave, ids::wave, "Wave / PCM", Kind::integer, 0, zyr::pcmSlotCount - 1, 0.0f, {}, G::synthOscillator });
    add(panel(P::tune, ids::tune, "Synth Tune", 50.0f, G::partCommon));
    add(panel(P::edit1, ids::edit1, "OSC Edit 1", 0.0f, G::synthOscillator));
    add(panel(P::edit2, ids::edit2, "OSC Edit 2", 64.0f, G::synthOscillator));
    add(panel(P::glide, ids::glide, "Glide", 0.0f, G::partCommon));
    add(choice(P::filterType, ids::filterType, "Filter Type", filterTypes, G::synthFilter));
    add(panel(P::cutoff, ids::cutoff, "Cutoff", 127.0f, G::synthFilter));
    add(panel(P::resonance, ids::resonance, "Resonance", 0.0f, G::synthFilter));
    add(panel(P::egInt, ids::egInt, "Filter EG Int", 64.0f, G::synthFilter));
    add(panel(P::drive, ids::drive, "Drive", 0.0f, G::synthFilter));
    add(panel(P::egTime, ids::egTime, "EG Time", 64.0f, G::partCommon));
    add(toggle(P::ampEg, ids::ampEg, "Amp EG", G::partCommon));
    add(toggle(P::roll, ids::roll, "Roll", G::partCommon));
    add(choice(P::rollType, ids::rollType, "Roll Type", rollTypes, G::partCommon));
    // Adds nine rows, three for each slot, between Roll Type and FX Select.
    for (const auto& slot : fxSlots)
        for (const auto& row : fxSlotRows(slot))
            add(row);
    add(choice(P::fxSelect, ids::fxSelect, "FX Select", fxSelects, G::fxEngine));
    add(choice(P::fxChain, ids::fxChain, "FX Chain", fxChains, G::fxEngine));
    add(choice(P::modType, ids::modType, "Mod Type", modTypes, G::modulation));
    add(panel(P::modDepth, ids::modDepth, "Mod Depth", 64.0f, G::modulation));
    add(panel(P::modSpeed, ids::modSpeed, "Mod Speed", 64.0f, G::modulation));
    add(choice(P::modDest, ids::modDest, "Mod Destination", modDestinations, G::modulation));
    add(toggle(P::bpmSync, ids::bpmSync, "Mod BPM Sync", G::modulation));
    return table;
}
} // namespace detail

/** Every parameter, in the order hosts list them. */
inline constexpr auto table = detail::makeTable();

/** The description of one of the audio's parameters. */
constexpr const Row& rowOf(AudioParameter which)
{
    // Searches by parameter instead of indexing, since the table follows the hosts' order and need
    // not match the enum's.
    for (const auto& row : table)
        if (row.which == which)
            return row;
    return table[0]; // not reached: the table holds every parameter, as checked below
}

// Counts the rows of each parameter and then compares every pair of IDs. The count alone would
// miss two different parameters that share an ID string.
constexpr bool tableHoldsEveryParameterOnce()
{
    std::array<int, audioParameterCount> seen{};
    for (const auto& row : table)
        if ((size_t) row.which < audioParameterCount)
            ++seen[(size_t) row.which];
    for (const int count : seen)
        if (count != 1)
            return false;
    // The string_view makes this compare the characters; two plain pointers would be compared by
    // address.
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t j = i + 1; j < table.size(); ++j)
            if (std::string_view(table[i].id) == table[j].id)
                return false;
    return true;
}
static_assert(tableHoldsEveryParameterOnce());

/** The engine keeps its own defaults, for a voice played without the processor: the same ones. */
constexpr bool engineDefaultsMatch()
{
    using P = AudioParameter;
    // Being constexpr, the engine's defaults can be compared during compilation. Only the voice's
    // 20 parameters are checked; the effect slots, FX Select and FX Chain are left out.
    constexpr zyr::Params engine{};
    const auto same = [](P which, float value) { return rowOf(which).defaultValue == value; };
    // Values are compared in the table's units. Roll Type is an index, so the engine's divisions
    // are lowered by 2: its default of 0 requires 2 divisions in the engine.
    return same(P::oscType, (float) engine.oscType) && same(P::wave, (float) engine.wave) &&
           same(P::tune, engine.tune) && same(P::edit1, engine.edit1) && same(P::edit2, engine.edit2) &&
           same(P::glide, engine.glide) && same(P::filterType, (float) engine.filterType) &&
           same(P::cutoff, engine.cutoff) && same(P::resonance, engine.resonance) && same(P::egInt, engine.egInt) &&
           same(P::drive, engine.drive) && same(P::egTime, engine.egTime) &&
           same(P::ampEg, engine.ampEg ? 1.0f : 0.0f) && same(P::roll, engine.roll ? 1.0f : 0.0f) &&
           same(P::rollType, (float) (engine.rollDivisions - 2)) && same(P::modType, (float) engine.modType) &&
           same(P::modDepth, engine.modDepth) && same(P::modSpeed, engine.modSpeed) &&
           same(P::modDest, (float) engine.modDest) && same(P::bpmSync, engine.bpmSync ? 1.0f : 0.0f);
}
static_assert(engineDefaultsMatch());
} // namespace quelo::parameters
