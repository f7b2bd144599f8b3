#pragma once

#include "RenderOptions.h"
#include "SoundSetup.h"

#include <optional>

namespace quelo::render
{
/** One sound that --all renders: the row to import and its file. */
struct RowToRender
{
    int index = 0;
    juce::String name;
    juce::File file;
};

/** The file stem for a sound's name: lower-case ASCII letters and digits, every other run of
    characters one '-', at most 60 characters; "sound" when nothing is left. */
juce::String safeFileStem(const juce::String& name);

/** The rows of a library (each row, as the selector lists it), the five parts of a dump, or the
    one sound of a single preset, each with its file "NN-name.wav" in the folder. */
std::optional<cli::Failure> listRowsToRender(const juce::File& preset, const juce::File& folder,
                                             std::vector<RowToRender>& rows);

/** --all: every row of --preset into --out-dir, each with its category's phrase unless --note or
    --midi give the notes. Nothing is overwritten without --force; a row that does not import is
    reported and the others are still rendered. */
std::optional<cli::Failure> renderAll(const RenderOptions& options);
} // namespace quelo::render
