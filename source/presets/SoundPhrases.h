#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The standard phrases that show a sound: one per category, in that category's register, so
    every sound of a library is heard and measured the same way. */
namespace quelo::phrases
{
/** One note of a phrase; times in beats from the phrase's start. */
struct PhraseNote
{
    int note = 60;
    double startBeats = 0.0;
    double lengthBeats = 1.0;
    int velocity = 100;
};

struct Phrase
{
    juce::String category; // empty for the phrase of a name without a known category
    std::vector<PhraseNote> notes;
    double tailBeats = 2.0; // rendered after the last note ends, so echoes and releases are heard

    /** The beat at which the last note ends. */
    double endBeats() const;
};

/** The tempo every phrase is written for. */
inline constexpr double phraseBpm = 120.0;

/** The categories a sound's name may start with, as "Bass: Rubber Saw". */
const juce::StringArray& categories();

/** The category that a name starts with, followed by ':'; empty when it starts with none. */
juce::String categoryOf(const juce::String& soundName);

/** The phrase of the name's category, or a general phrase in the middle register. */
const Phrase& phraseFor(const juce::String& soundName);
} // namespace quelo::phrases
