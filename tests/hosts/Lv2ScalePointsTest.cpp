// The LV2 bundle's choice lists, read by a Turtle parser (sordi) as a host reads them, against the
// parameters the renderer lists.
#include "PluginSearch.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <map>

namespace
{
// Gives back only what the command wrote to standard output. A command that cannot start yields an
// empty string, and the exit code is not passed on, so callers have the text alone to judge by.
juce::String run(const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (!process.start(command, juce::ChildProcess::wantStdOut))
        return {};
    auto output = process.readAllProcessOutput();
    // The read above lasts until the child closes its output, so this only waits for the exit
    // itself, 30 seconds at the longest.
    process.waitForProcessToFinish(30000);
    return output;
}

/** One N-Triples term: an IRI, a blank node, or a literal's text. */
juce::String term(juce::String text)
{
    text = text.trim();
    if (text.startsWith("<"))
        return text.fromFirstOccurrenceOf("<", false, false).upToLastOccurrenceOf(">", false, false);
    // Cutting at the last quote also drops a datatype or language tag: "3"^^<...#integer> becomes
    // 3.
    if (text.startsWith("\""))
        return text.fromFirstOccurrenceOf("\"", false, false).upToLastOccurrenceOf("\"", false, false);
    return text;
}

struct ScalePoint
{
    juce::String label;
    juce::String value;
};

constexpr const char* scalePointIri = "http://lv2plug.in/ns/lv2core#scalePoint";
constexpr const char* labelIri = "http://www.w3.org/2000/01/rdf-schema#label";
constexpr const char* valueIri = "http://www.w3.org/1999/02/22-rdf-syntax-ns#value";
} // namespace

TEST(Lv2ScalePoints, EveryChoiceListsItsNamesAtTheRawValuesTheParameterTakes)
{
    const juce::File ttl = quelo::hosts::lv2BundleUnderTest().getChildFile("dsp.ttl");
    const auto triples = run({ "sordi", "-o", "ntriples", ttl.getFullPathName() });
    ASSERT_TRUE(triples.isNotEmpty()) << "sordi could not read " << ttl.getFullPathName();

    // parameter IRI -> its scale point nodes; node -> label and value
    std::map<juce::String, juce::StringArray> pointsOf;
    std::map<juce::String, ScalePoint> points;
    for (const auto& line : juce::StringArray::fromLines(triples))
    {
        // A triple ends with a full stop; blank lines do not and are skipped.
        if (!line.trim().endsWith("."))
            continue;
        const auto subject = line.upToFirstOccurrenceOf(" ", false, false);
        const auto rest = line.fromFirstOccurrenceOf(" ", false, false);
        const auto predicate = term(rest.upToFirstOccurrenceOf(" ", false, false));
        // The object is all that remains after the predicate, because a literal may contain
        // spaces. Dropping the last character removes the full stop: "Low pass" . becomes "Low
        // pass".
        const auto object = rest.fromFirstOccurrenceOf(" ", false, false).trim().dropLastCharacters(1).trim();
        if (predicate == scalePointIri)
            pointsOf[term(subject)].add(term(object));
        else if (predicate == labelIri)
            points[term(subject)].label = term(object);
        else if (predicate == valueIri)
            points[term(subject)].value = term(object);
    }

    int choices = 0;
    const auto listing = run({ QUELOVST_RENDER_PATH, "--list-params" });
    for (const auto& line : juce::StringArray::fromLines(listing))
    {
        const auto fields = juce::StringArray::fromTokens(line, "\t", "");
        if (fields.size() < 5 || fields[2] != "choice")
            continue;
        ++choices;
        const auto id = fields[0];
        // The names stand in brackets, separated by commas: (A, B) gives "A" and " B", and the
        // space is trimmed at the comparison below.
        const auto names = juce::StringArray::fromTokens(
            fields[3].fromFirstOccurrenceOf("(", false, false).upToLastOccurrenceOf(")", false, false), ",", "");
        // The colon makes the whole last part of the IRI match, so an id is not found at the tail
        // of a longer one.
        const auto parameter = std::find_if(pointsOf.begin(), pointsOf.end(),
                                            [&](const auto& entry) { return entry.first.endsWith(":" + id); });
        ASSERT_NE(parameter, pointsOf.end()) << id << " has no scale points";

        // Two points with the same value share one entry, which makes the size check below fail.
        // With the sizes equal, a value outside 0 to size - 1 leaves a gap, and the lookup there
        // gives an empty label that matches no name.
        std::map<int, juce::String> byValue;
        for (const auto& node : parameter->second)
        {
            const auto& point = points[node];
            // getIntValue would read "1.5" as 1, so the text is checked first.
            EXPECT_TRUE(point.value.containsOnly("0123456789")) << id << ": " << point.label << " = " << point.value;
            byValue[point.value.getIntValue()] = point.label;
        }
        ASSERT_EQ((int) byValue.size(), names.size()) << id;
        for (int raw = 0; raw < names.size(); ++raw)
            EXPECT_EQ(byValue[raw], names[raw].trim()) << id << " at " << raw;
    }
    EXPECT_EQ(choices, 10); // oscType, filterType, rollType, three effect types, fxSelect, fxChain, modType, modDest
}
