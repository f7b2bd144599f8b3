#pragma once

#include "RenderOptions.h"
#include "SoundSetup.h"

#include <optional>

namespace quelo::render
{
/** More sounds than any library holds; a file of a million tiny rows would otherwise fill the disk. */
inline constexpr int mostRowsToRender = 1000;

/** One sound that --all renders: the row to import and its file. */
struct RowToRender
{
    int index = 0;
    juce::String name;
    juce::File file;
};

/** What --all reads from --preset: the rows, and the parsed file unless it is a dump. */
struct RowsToRender
{
    std::vector<RowToRender> rows;
    juce::var root; // a void var for a dump, whose parts are read from the file
};

/** The file stem for a sound's name: lower-case ASCII letters and digits, every other run of
    characters one '-', at most 60 characters; "sound" when nothing is left. */
juce::String safeFileStem(const juce::String& name);

/** The rows of a library (each row, as the selector lists it), the five parts of a dump, or the
    one sound of a single preset, each with its file "NN-name.wav" in the folder. */
std::optional<cli::Failure> listRowsToRender(const juce::File& preset, const juce::File& folder, RowsToRender& rows);

/** --all: every row of --preset into --out-dir, each with its category's phrase unless --note or
    --midi give the notes. Nothing is overwritten without --force and no link is followed; a row
    that does not import is reported and the others are still rendered. */
std::optional<cli::Failure> renderAll(const RenderOptions& options);
} // namespace quelo::render
