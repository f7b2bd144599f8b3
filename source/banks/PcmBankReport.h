#pragma once

#include <juce_core/juce_core.h>

/** The texts the PCM bank loader reports, in one place. */
namespace zyr::pcmreport
{
inline const juce::String successPrefix = "Loaded PCM bank:";

inline juce::String manifestNotFound(const juce::File& manifest)
{
    return "PCM bank manifest not found: " + manifest.getFullPathName();
}

/** Longer than any path a file system takes (Linux's PATH_MAX). */
inline constexpr int longestPath = 4096;

inline juce::String pathTooLong(const juce::String& shownPath)
{
    return "PCM bank path is longer than any path: " + shownPath;
}

inline juce::String manifestUnreadable(const juce::File& manifest, const juce::String& reason)
{
    return "PCM bank manifest cannot be read: " + manifest.getFullPathName() + ": " + reason;
}

inline juce::String invalidJson(const juce::String& parserMessage)
{
    return "Invalid PCM bank JSON: " + parserMessage;
}

inline juce::String notAnObject()
{
    return "Invalid PCM bank JSON: expected an object.";
}

inline juce::String unsupportedFormat(const juce::String& format)
{
    return "Unsupported PCM bank format: " + format;
}

inline juce::String noSlotsArray()
{
    return "PCM bank does not contain a slots array.";
}

inline juce::String noReadableZones(const juce::StringArray& warnings = {})
{
    juce::String report = "PCM bank contains no readable sample zones.";
    if (!warnings.isEmpty())
        report << "\n\nWarnings:\n" << warnings.joinIntoString("\n");
    return report;
}

/** The most memory a bank's samples may take, decoded: far more than any instrument's bank needs, far
    less than a host can give up. A manifest can name one file in every zone. */
inline constexpr juce::int64 mostBankBytes = juce::int64(1) << 30;

inline juce::String tooLarge()
{
    return "PCM bank refused: its samples would take more than 1 GB of memory.";
}

/** With the reason when the file could not even be opened; a file of no known format has none. */
inline juce::String couldNotRead(const juce::String& fileText, const juce::String& reason = {})
{
    return "Could not read " + fileText + (reason.isNotEmpty() ? ": " + reason : juce::String());
}

inline juce::String invalidOrVeryLong(const juce::String& fileText)
{
    return "Skipped invalid/very long sample " + fileText;
}

inline juce::String tooManyChannels(const juce::String& fileText, int channels)
{
    return "Skipped sample with " + juce::String(channels) + " channels (8 at most): " + fileText;
}

inline juce::String endsEarly(const juce::String& fileText)
{
    return "Sample file holds fewer frames than its header says; only those play: " + fileText;
}

inline juce::String nonFiniteSamples(const juce::String& fileText)
{
    return "Sample values that are not finite numbers play as silence: " + fileText;
}

inline juce::String loaded(const juce::String& name, int slots, int zones, const juce::StringArray& warnings)
{
    auto report =
        successPrefix + " " + name + "\n" + juce::String(slots) + " slots, " + juce::String(zones) + " sample zones.";
    if (!warnings.isEmpty())
        report << "\n\nWarnings:\n" << warnings.joinIntoString("\n");
    return report;
}

inline bool isSuccess(const juce::String& report)
{
    return report.startsWithIgnoreCase(successPrefix);
}
} // namespace zyr::pcmreport
