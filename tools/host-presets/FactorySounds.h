#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The factory library's sounds as the hosts' preset files hold them: each row's name and the raw
    value of every parameter once the instrument has imported the row. */
namespace quelo::hostpresets
{
struct Sound
{
    juce::String name;                                  // "Bass: Acid Squelch", the row's name
    juce::String category;                              // "Bass"
    juce::String title;                                 // "Acid Squelch"
    juce::String slug;                                  // "bass-acid-squelch", for URIs
    std::vector<std::pair<juce::String, float>> values; // parameter ID and raw value, in the hosts' order
};

/** Every row of the library, or the reason it cannot be read. */
juce::Result readFactorySounds(const juce::File& library, std::vector<Sound>& sounds);

/** Prints a tool's failure, its control characters made harmless, and gives 1. */
int fail(const char* tool, const juce::String& message);
} // namespace quelo::hostpresets
