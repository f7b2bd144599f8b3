// The scale points of JUCE 7's LV2 Turtle, corrected: see FixScalePoints.cpp.
#include "ScalePoints.h"

#include <sord/sord.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quelo::lv2
{
namespace
{
constexpr const char* lv2 = "http://lv2plug.in/ns/lv2core#";
constexpr const char* rdfValue = "http://www.w3.org/1999/02/22-rdf-syntax-ns#value";
constexpr const char* xsdInteger = "http://www.w3.org/2001/XMLSchema#integer";

// An empty optional of this type means success; a filled one makes fixScalePoints drop the model
// with whatever edits it already holds.
struct Refusal
{
    std::string why;
};

/** A literal's number, or nothing when the node is no literal or its text no finite number. */
std::optional<double> numberOf(const SordNode* node)
{
    // Null is an ordinary input: sord_get returns it when the model has no matching statement, so
    // a missing minimum or value ends up here.
    if (node == nullptr || sord_node_get_type(node) != SORD_LITERAL)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sord_node_get_string(node));
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // The whole text must be the number: "0.5x" leaves end before the terminator, an empty text
    // leaves it at the start, and "inf" or "nan" parse but are not finite.
    if (end == text || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

/** Owns the sord objects of one run. */
struct Turtle
{
    // Members are initialised in this order, and the model needs the world. The model is made
    // without graphs, hence the null fourth field in every search and quad below.
    SordWorld* world = sord_world_new();
    SordModel* model = sord_new(world, SORD_SPO | SORD_OPS, false);
    SerdEnv* env = nullptr;
    SerdNode base = SERD_NODE_NULL;
    // Its parts point into the text that base owns, so it is usable only as long as base is.
    SerdURI baseUri = SERD_URI_NULL;

    // The model goes before the world that holds its nodes. The env is still null when read()
    // turned a text away for a zero byte.
    ~Turtle()
    {
        if (env != nullptr)
            serd_env_free(env);
        serd_node_free(&base);
        sord_free(model);
        sord_world_free(world);
    }

    // The caller owns the reference returned and must give it back to this world; fixPoints wraps
    // it in a Node for that.
    SordNode* uri(const std::string& text)
    {
        return sord_new_uri(world, reinterpret_cast<const uint8_t*>(text.c_str()));
    }
};

// Freeing a node takes its world, so each Node carries the pointer and must be gone before its
// Turtle is. A unique_ptr never calls its deleter on null, so a failed lookup can be wrapped too.
struct NodeDeleter
{
    SordWorld* world;
    void operator()(SordNode* node) const { sord_node_free(world, node); }
};
using Node = std::unique_ptr<SordNode, NodeDeleter>;

/** The scale points' values of each parameter, corrected where they are normalised; returns
    whether anything changed, or why the file cannot be fixed. */
std::optional<Refusal> fixPoints(Turtle& turtle, bool& changed)
{
    const auto node = [&turtle](SordNode* n) { return Node(n, NodeDeleter{ turtle.world }); };
    const auto scalePoint = node(turtle.uri(std::string(lv2) + "scalePoint"));
    const auto minimumP = node(turtle.uri(std::string(lv2) + "minimum"));
    const auto maximumP = node(turtle.uri(std::string(lv2) + "maximum"));
    const auto valueP = node(turtle.uri(rdfValue));
    const auto integer = node(turtle.uri(xsdInteger));

    // Every parameter with scale points, and its points.
    std::map<const SordNode*, std::vector<const SordNode*>> points;
    std::vector<Node> kept; // the nodes the map points at, alive until the end
    // The points are collected before any is corrected, because changing a sord model invalidates
    // iterators over it. With no match the search gives null, the map stays empty and the text
    // counts as unchanged.
    SordIter* it = sord_search(turtle.model, nullptr, scalePoint.get(), nullptr, nullptr);
    for (; it != nullptr && !sord_iter_end(it); sord_iter_next(it))
    {
        kept.push_back(node(sord_node_copy(sord_iter_get_node(it, SORD_SUBJECT))));
        kept.push_back(node(sord_node_copy(sord_iter_get_node(it, SORD_OBJECT))));
        // The subject was pushed just before the object, so it is last but one. sord keeps one
        // node per distinct value and a copy only adds a reference, so equal parameters give the
        // same pointer and share one list.
        points[kept[kept.size() - 2].get()].push_back(kept.back().get());
    }
    sord_iter_free(it);

    changed = false;
    for (const auto& [parameter, list] : points)
    {
        const auto name = std::string(reinterpret_cast<const char*>(sord_node_get_string(parameter)));
        const auto minimum = numberOf(node(sord_get(turtle.model, parameter, minimumP.get(), nullptr, nullptr)).get());
        const auto maximum = numberOf(node(sord_get(turtle.model, parameter, maximumP.get(), nullptr, nullptr)).get());
        // Equal limits pass. A maximum below the minimum is refused, as no scaling could be
        // trusted.
        if (!minimum || !maximum || *maximum < *minimum)
            return Refusal{ name + " has scale points but no numeric lv2:minimum and lv2:maximum" };
        std::vector<double> values;
        // Both flags judge the whole list, since one value alone does not tell: 1 may be the top
        // of a normalised list or the second of the real values 0, 1, 2.
        bool normalised = true, someFraction = false;
        for (const auto* point : list)
        {
            // sord_get hands back a single match, so with two values one would be corrected and
            // the other left behind.
            if (sord_count(turtle.model, point, valueP.get(), nullptr, nullptr) > 1)
                return Refusal{ name + " has a scale point with more than one rdf:value" };
            const auto value = numberOf(node(sord_get(turtle.model, point, valueP.get(), nullptr, nullptr)).get());
            if (!value)
                return Refusal{ name + " has a scale point without a numeric rdf:value" };
            values.push_back(*value);
            normalised = normalised && *value >= 0.0 && *value <= 1.0;
            someFraction = someFraction || *value != std::floor(*value);
        }
        // For 0..15, the points 0, 0.2 and 1 are normalised and go on; 0, 3 and 15 leave 0..1, and
        // 0 and 1 alone hold no fraction, so both lists stay. In a range of 0..1 the two scales
        // are the same.
        if (*maximum <= 1.0 || !normalised || !someFraction)
            continue; // already the real values
        // Checked for the whole list before its first edit: llround has no defined result for a
        // number that does not fit, and an overflowing range shows up here as infinite or not a
        // number.
        for (const double value : values)
            if (const double real = *minimum + value * (*maximum - *minimum);
                !std::isfinite(real) || std::abs(real) > 1.0e15)
                return Refusal{ name + " has a range too wide for whole values" };
        for (size_t i = 0; i < list.size(); ++i)
        {
            // In a range of 0..15, 0.2 becomes 0 + 0.2 * 15 = 3, and a shortened 0.06667 gives
            // 1.00005, which rounds to 1.
            const auto real = std::to_string(std::llround(*minimum + values[i] * (*maximum - *minimum)));
            const auto old = node(sord_get(turtle.model, list[i], valueP.get(), nullptr, nullptr));
            const SordQuad before{ list[i], valueP.get(), old.get(), nullptr };
            // Removal comes before the addition because old and new can be the same node: with a
            // minimum of 0, an integer "0" stays "0", and adding first would let the removal take
            // the value away.
            sord_remove(turtle.model, before);
            const auto fixed = node(
                sord_new_literal(turtle.world, integer.get(), reinterpret_cast<const uint8_t*>(real.c_str()), nullptr));
            const SordQuad after{ list[i], valueP.get(), fixed.get(), nullptr };
            sord_add(turtle.model, after);
            changed = true;
        }
    }
    return std::nullopt;
}

// The writer's sink: stream is the string passed to serd_writer_new, and the count returned tells
// serd that all bytes were taken.
size_t appendTo(const void* bytes, size_t length, void* stream)
{
    static_cast<std::string*>(stream)->append(static_cast<const char*>(bytes), length);
    return length;
}

/** Reads the text into the model; the reason when it is no Turtle. */
std::string read(Turtle& model, const std::string& turtle, const std::string& baseUri)
{
    // The reader gets a C string and would stop at the zero byte, silently losing the rest of the
    // file.
    if (turtle.find('\0') != std::string::npos)
        return "it is not Turtle: it holds a zero byte";
    model.base =
        serd_node_new_uri_from_string(reinterpret_cast<const uint8_t*>(baseUri.c_str()), nullptr, &model.baseUri);
    // The env collects the prefixes while the text is read and is kept after the reader is freed,
    // as fixScalePoints writes with the same ones.
    model.env = serd_env_new(&model.base);
    SerdReader* reader = sord_new_reader(model.model, model.env, SERD_TURTLE, nullptr);
    serd_reader_set_strict(reader, true);
    std::string firstError;
    serd_reader_set_error_sink(
        reader,
        [](void* handle, const SerdError* error)
        {
            auto& first = *static_cast<std::string*>(handle);
            // Only the first error is kept, since later ones are often its consequences. Its text
            // is cut to the buffer and loses its trailing newline to fit inside the parentheses
            // below.
            if (first.empty())
            {
                char what[256] = {};
                std::vsnprintf(what, sizeof what, error->fmt, *error->args);
                first = "line " + std::to_string(error->line) + ": " + what;
                while (!first.empty() && (first.back() == '\n' || first.back() == ' '))
                    first.pop_back();
            }
            return SERD_SUCCESS;
        },
        &firstError);
    const auto status = serd_reader_read_string(reader, reinterpret_cast<const uint8_t*>(turtle.c_str()));
    serd_reader_free(reader);
    // An error the sink saw counts even if the reader ends with success.
    if (status != SERD_SUCCESS || !firstError.empty())
        return "it is not valid Turtle (" +
               (firstError.empty() ? std::string(reinterpret_cast<const char*>(serd_strerror(status))) : firstError) +
               ")";
    return {};
}
} // namespace

ScalePointsFix fixScalePoints(const std::string& turtle, const std::string& baseUri)
{
    ScalePointsFix result;
    Turtle model;
    if (result.refusal = read(model, turtle, baseUri); !result.refusal.empty())
        return result;
    if (const auto refused = fixPoints(model, result.changed))
    {
        // An earlier parameter may already have set changed, so it is cleared along with the
        // refusal.
        result.refusal = refused->why;
        result.changed = false;
        return result;
    }
    if (!result.changed)
        return result;

    // The text is written anew from the model, so the comments and layout of the original are not
    // carried over.
    SerdWriter* writer = serd_writer_new(SERD_TURTLE, (SerdStyle) (SERD_STYLE_ABBREVIATED | SERD_STYLE_CURIED),
                                         model.env, &model.baseUri, appendTo, &result.fixed);
    // The prefixes go out before the statements, which are shortened with them.
    serd_env_foreach(
        model.env,
        [](void* w, const SerdNode* name, const SerdNode* prefix)
        { return serd_writer_set_prefix(static_cast<SerdWriter*>(w), name, prefix); },
        writer);
    const bool written = sord_write(model.model, writer, nullptr);
    // Finishing ends the last statement; only then is the text complete enough to be read back.
    serd_writer_finish(writer);
    serd_writer_free(writer);
    // What is written must read again, or the bundle would be left worse than JUCE wrote it.
    Turtle check;
    if (!written || !read(check, result.fixed, baseUri).empty())
    {
        // The unreadable text is cleared as well, so no caller can write it by mistake.
        result.refusal = "the corrected Turtle does not read back";
        result.changed = false;
        result.fixed.clear();
    }
    return result;
}
} // namespace quelo::lv2
