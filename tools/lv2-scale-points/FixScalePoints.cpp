// Build step for the LV2 bundle: JUCE 7 writes the scale points of a choice parameter normalised
// to 0..1, while the parameter's lv2:minimum and lv2:maximum are its real range (0..15, say), so a
// host offering the labels would send the wrong values. This gives each scale point its real
// value. A Turtle file whose scale points are already real (as JUCE 8 writes them) is unchanged.
//
// The file is read and written through the instrument's own file layer (a regular file only,
// bounded; written whole through a temporary file, keeping its mode) and parsed as Turtle by sord
// (ScalePoints.cpp), so that any layout of the text is understood. What it cannot fix it refuses,
// leaving the file as it was.
//
// Usage: quelovst-lv2-scale-points DSP.TTL
#include "ScalePoints.h"
#include "common/InputFiles.h"
#include "common/OutputFiles.h"

#include <cstdio>
#include <string>

namespace
{
int fail(const std::string& message)
{
    // The path is the build's own, but printed harmlessly all the same.
    std::string shown;
    for (const char c : message)
        shown += (unsigned char) c < 0x20 || c == 0x7f ? '?' : c;
    std::fprintf(stderr, "quelovst-lv2-scale-points: %s\n", shown.c_str());
    return 1;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: quelovst-lv2-scale-points DSP.TTL\n");
        return 2;
    }
    quelo::output::removeTemporaryFilesOnInterrupt();
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[1]));
    const std::string path = file.getFullPathName().toStdString();

    juce::MemoryBlock data;
    if (const auto read = quelo::input::readWholeFile(file, data); read.failed())
        return fail("cannot read '" + path + "': " + read.getErrorMessage().toStdString());
    const std::string text(static_cast<const char*>(data.getData()), data.getSize());

    const auto fix = quelo::lv2::fixScalePoints(text, "file://" + path);
    if (!fix.refusal.empty())
        return fail("'" + path + "': " + fix.refusal + "; it is left as it is");
    if (!fix.changed)
        return 0;
    const auto result =
        quelo::output::writeWholeFile(file, [&fix](const juce::File& temporary)
                                      { return temporary.replaceWithData(fix.fixed.data(), fix.fixed.size()); });
    if (result.failed())
        return fail(result.getErrorMessage().toStdString());
    return 0;
}
