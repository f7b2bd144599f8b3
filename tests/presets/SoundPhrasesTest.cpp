/*
 * Checks the step from a preset name to its category, and from the category to a phrase of notes
 * with a set length and register.
 */
#include "presets/SoundPhrases.h"

#include <gtest/gtest.h>

using namespace quelo::phrases;

TEST(SoundPhrases, TheCategoryIsTheNamesPrefixBeforeAColon)
{
    // The whole category has to stand directly before the colon and in the same case, so Basses
    // and bass both miss, while the space after the colon is optional.
    const std::pair<const char*, const char*> cases[] = {
        { "Bass: Rubber Sub", "Bass" },
        { "FX: Siren", "FX" },
        { "Seq:Octave Arp", "Seq" },
        { "bass: lower case", "" },
        { "Synth 1", "" },
        { "Basses: Many", "" },
        { "Pad Glass: no colon after the category", "" },
        { ": Nameless", "" },
    };
    for (const auto& [name, category] : cases)
        EXPECT_EQ(categoryOf(name), juce::String(category)) << name;
}

TEST(SoundPhrases, EachCategoryPlaysFourBarsInItsRegisterAndOthersGetTheGeneralPhrase)
{
    struct Register
    {
        const char* category;
        int lowest, highest;
    };
    const Register registers[] = { { "Bass", 32, 48 },  { "Lead", 60, 80 }, { "Pad", 48, 60 }, { "Keys", 56, 76 },
                                   { "Chord", 44, 51 }, { "Drum", 60, 60 }, { "Seq", 46, 51 }, { "FX", 60, 67 } };
    // A category added without a row here fails the test before the loop.
    ASSERT_EQ(categories().size(), (int) std::size(registers));
    for (const auto& r : registers)
    {
        const auto& phrase = phraseFor(juce::String(r.category) + ": Any");
        EXPECT_EQ(phrase.category, juce::String(r.category));
        // Four bars of four beats are 16, with room for a last note that ends a little early or
        // late.
        EXPECT_GE(phrase.endBeats(), 15.5) << r.category;
        EXPECT_LE(phrase.endBeats(), 16.2) << r.category;
        for (const auto& note : phrase.notes)
        {
            EXPECT_GE(note.note, r.lowest) << r.category;
            EXPECT_LE(note.note, r.highest) << r.category;
            EXPECT_EQ(note.velocity, 100);
            EXPECT_GT(note.lengthBeats, 0.0);
        }
    }
    EXPECT_EQ(phraseFor("Synth 3").category, juce::String());
    EXPECT_FALSE(phraseFor("Synth 3").notes.empty());
}
