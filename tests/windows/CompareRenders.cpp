// Compares two folders of WAV files sample by sample: the renders of one build against another's
// (Windows' against Linux's). Prints the worst difference per file in dB below full scale and
// fails when a file is missing, differs in length or channels, or differs by more than the bound.
// Usage: quelovst-compare-renders REFERENCE_FOLDER OTHER_FOLDER [BOUND_DB [BOUNDS_FILE]]
// BOUND_DB defaults to -120; BOUNDS_FILE holds "FILE.wav BOUND_DB" lines for the files that may
// differ more, each with the reason on the lines starting with # before it.
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace
{
std::unique_ptr<juce::AudioFormatReader> open(juce::AudioFormatManager& formats, const juce::File& file)
{
    return std::unique_ptr<juce::AudioFormatReader>(formats.createReaderFor(file));
}

/** The largest difference of any sample of any channel, or a negative number when the files cannot
    be compared; the reason goes into why. */
double largestDifference(juce::AudioFormatManager& formats, const juce::File& a, const juce::File& b, juce::String& why)
{
    const auto first = open(formats, a), second = open(formats, b);
    if (first == nullptr || second == nullptr)
        return why = "cannot be read", -1.0;
    if (first->lengthInSamples != second->lengthInSamples || first->numChannels != second->numChannels ||
        first->sampleRate != second->sampleRate)
        return why = "differs in length, channels or rate", -1.0;
    const int channels = (int) first->numChannels;
    constexpr int chunk = 65536;
    juce::AudioBuffer<float> x(channels, chunk), y(channels, chunk);
    double largest = 0.0;
    for (juce::int64 start = 0; start < first->lengthInSamples; start += chunk)
    {
        const int length = (int) std::min<juce::int64>(chunk, first->lengthInSamples - start);
        first->read(&x, 0, length, start, true, true);
        second->read(&y, 0, length, start, true, true);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
            {
                const double d = std::abs((double) x.getSample(c, i) - (double) y.getSample(c, i));
                if (!(d <= largest)) // a NaN counts as the largest difference there is
                    largest = std::isnan(d) ? HUGE_VAL : d;
            }
    }
    return largest;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3 || argc > 5)
    {
        std::fprintf(stderr, "usage: %s REFERENCE_FOLDER OTHER_FOLDER [BOUND_DB [BOUNDS_FILE]]\n", argv[0]);
        return 2;
    }
    const juce::File reference(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    const juce::File other(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
    const double boundDb = argc >= 4 ? std::atof(argv[3]) : -120.0;
    std::map<juce::String, double> ownBounds;
    if (argc == 5)
    {
        juce::StringArray lines;
        juce::File::getCurrentWorkingDirectory().getChildFile(argv[4]).readLines(lines);
        for (const auto& line : lines)
            if (const auto tokens = juce::StringArray::fromTokens(line, false);
                tokens.size() == 2 && !line.trimStart().startsWith("#"))
                ownBounds[tokens[0]] = tokens[1].getDoubleValue();
    }
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const auto files = reference.findChildFiles(juce::File::findFiles, false, "*.wav");
    if (files.isEmpty())
    {
        std::fprintf(stderr, "compare-renders: no WAV files in %s\n", reference.getFullPathName().toRawUTF8());
        return 1;
    }
    int failures = 0;
    double worstDb = -HUGE_VAL;
    for (const auto& file : files)
    {
        juce::String why;
        const double difference = largestDifference(formats, file, other.getChildFile(file.getFileName()), why);
        const double db = difference > 0.0 ? 20.0 * std::log10(difference) : -HUGE_VAL;
        const auto own = ownBounds.find(file.getFileName());
        const double bound = own != ownBounds.end() ? own->second : boundDb;
        const bool fails = difference < 0.0 || db > bound;
        failures += fails ? 1 : 0;
        if (difference >= 0.0)
            worstDb = std::max(worstDb, db);
        if (difference < 0.0)
            std::printf("| %s | %s |\n", file.getFileName().toRawUTF8(), why.toRawUTF8());
        else if (difference == 0.0)
            std::printf("| %s | identical |\n", file.getFileName().toRawUTF8());
        else
            std::printf("| %s | %.1f dB%s |\n", file.getFileName().toRawUTF8(), db,
                        fails ? " (over its bound)" : (bound != boundDb ? " (within its own bound)" : ""));
    }
    std::printf("%d files, worst %.1f dB, bound %.1f dB: %s\n", files.size(), worstDb, boundDb,
                failures == 0 ? "all within" : "FAILED");
    return failures == 0 ? 0 : 1;
}
