// quelovst-lv2-scale-points, the build step that corrects the LV2 bundle's scale points, given
// Turtle as JUCE 7 writes it and as a hostile user would.
#include "support/FifoFixture.h"
#include "support/PcmFixtures.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace quelo::test;

namespace
{
/** The text as it is, with no line endings changed. */
void writeExactly(const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE(file.replaceWithData(text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

ToolRun fixScalePoints(const juce::File& file)
{
    return runTool(QUELOVST_LV2_SCALE_POINTS_PATH, { file.getFullPathName() });
}

/** A choice parameter of three entries whose scale points JUCE 7 wrote normalised, laid out in
    ways a line-by-line reader gets wrong: two points on one line, "rdf:value" inside a label. */
const char* const normalised = R"(@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .
@prefix plug:  <https://quelovst.org/plugins/quelovst:> .
@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .
@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .

plug:rollType
	a lv2:Parameter ;
	lv2:minimum 0 ;
	lv2:maximum 2	 ;
	lv2:scalePoint [ rdfs:label "two" ; rdf:value 0.0 ; ], [ rdfs:label "rdf:value 0.5 ;" ; rdf:value 0.5 ; ], [
		rdfs:label "four" ;
		rdf:value 1.0 ;
	] .
plug:cutoff
	a lv2:Parameter ;
	lv2:minimum 0 ;
	lv2:maximum 127 .
)";

/** Each scale point's label and value, as sordi (the serd tools) reads the file. */
std::map<juce::String, juce::String> pointsOf(const juce::File& file)
{
    juce::ChildProcess sordi;
    if (!sordi.start(juce::StringArray{ "sordi", file.getFullPathName() }))
        return {};
    std::map<juce::String, juce::String> labels, values, points;
    for (const auto& line : juce::StringArray::fromLines(sordi.readAllProcessOutput()))
    {
        const auto subject = line.upToFirstOccurrenceOf(" ", false, false);
        const auto objectAfter = [&line](const char* predicate)
        { return line.fromFirstOccurrenceOf(predicate, false, false).upToLastOccurrenceOf(" .", false, false); };
        if (line.contains("rdf-schema#label> "))
            labels[subject] = objectAfter("rdf-schema#label> ").unquoted();
        else if (line.contains("22-rdf-syntax-ns#value> "))
            values[subject] = objectAfter("22-rdf-syntax-ns#value> ");
    }
    for (const auto& [subject, label] : labels)
        if (values.count(subject) != 0)
            points[label] = values[subject];
    return points;
}

mode_t modeOf(const juce::File& file)
{
    struct stat info = {};
    return ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode : 0;
}
} // namespace

TEST(Lv2ScalePointsTool, GivesNormalisedPointsTheirRealValuesWhateverTheLayoutAndKeepsTheMode)
{
    TempFolder dir;
    const auto file = dir / "dsp.ttl";
    writeExactly(file, normalised);
    ASSERT_EQ(::chmod(file.getFullPathName().toRawUTF8(), 0600), 0);
    const auto run = fixScalePoints(file);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto integer = "\"^^<http://www.w3.org/2001/XMLSchema#integer>";
    EXPECT_EQ(pointsOf(file),
              (std::map<juce::String, juce::String>{ { "two", juce::String("\"0") + integer },
                                                     { "rdf:value 0.5 ;", juce::String("\"1") + integer },
                                                     { "four", juce::String("\"2") + integer } }));
    EXPECT_EQ(modeOf(file) & 07777, (mode_t) 0600);

    // Already real, the file stays as it is, byte for byte.
    const auto fixed = file.loadFileAsString();
    ASSERT_EQ(fixScalePoints(file).exitCode, 0);
    EXPECT_EQ(file.loadFileAsString(), fixed);
}

TEST(Lv2ScalePointsTool, RefusesWhatItCannotFixAndLeavesItAsItIs)
{
    TempFolder dir;
    const auto file = dir / "dsp.ttl";
    struct Case
    {
        const char* name;
        juce::String text;
        const char* says;
    };
    const Case cases[] = {
        { "bounds that are no numbers", juce::String(normalised).replace("lv2:maximum 2", "lv2:maximum \"nan\""),
          "no numeric lv2:minimum" },
        { "a point without a value", juce::String(normalised).replace("rdf:value 1.0 ;", ""), "without a numeric" },
        { "broken Turtle", juce::String(normalised).replace("] .", "] ;;; ["), "not valid Turtle" },
    };
    for (const auto& c : cases)
    {
        writeExactly(file, c.text);
        const auto run = fixScalePoints(file);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_TRUE(run.output.contains(c.says)) << c.name << ": " << run.output;
        EXPECT_EQ(file.loadFileAsString(), c.text) << c.name;
    }
}

TEST(Lv2ScalePointsTool, ReadsOnlyRegularFilesAndCorrectsTheFileANameLinksTo)
{
    TempFolder dir;
    // A FIFO with no writer neither hangs it nor is replaced.
    const auto fifoPath = dir / "fifo.ttl";
    Fifo fifo(fifoPath);
    ASSERT_TRUE(fifo.wasCreated());
    EXPECT_EQ(fixScalePoints(fifoPath).exitCode, 1);
    EXPECT_FALSE(fifo.someoneBlocked());
    EXPECT_TRUE(S_ISFIFO(modeOf(fifoPath)));

    // A device node (a copy of /dev/zero's) is neither read nor replaced.
    if (::geteuid() == 0)
    {
        const auto device = dir / "zero.ttl";
        ASSERT_EQ(::mknod(device.getFullPathName().toRawUTF8(), S_IFCHR | 0600, makedev(1, 5)), 0);
        const auto run = fixScalePoints(device);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_TRUE(S_ISCHR(modeOf(device)));
    }

    // The name given may be a link, as a build tree's may: the file it names is corrected, through a
    // temporary file beside that file, and the link stays a link.
    const auto real = dir / "real.ttl", file = dir / "dsp.ttl";
    writeExactly(real, normalised);
    ASSERT_TRUE(real.createSymbolicLink(file, true));
    ASSERT_EQ(fixScalePoints(file).exitCode, 0);
    EXPECT_TRUE(S_ISLNK(modeOf(file)));
    EXPECT_EQ(pointsOf(real).size(), 3u);
    EXPECT_EQ(dir.folder.findChildFiles(juce::File::findFiles, false, "*.tmp").size(), 0) << "no temporary file left";
    EXPECT_EQ(pointsOf(file).size(), 3u);
}
