// Compares two folders of WAV files sample by sample: the renders of one build against another's
// (Windows' against Linux's). Prints the worst difference per file in dB below full scale and
// fails when a file is missing, differs in length or channels, or differs by more than its bound.
// Usage: quelovst-compare-renders REFERENCE_FOLDER OTHER_FOLDER [BOUND_DB [BOUNDS_FILE]]
// BOUND_DB defaults to -120. BOUNDS_FILE holds "FILE.wav BOUND_DB [SAMPLES]" lines for the files
// that may differ more: by BOUND_DB, or in at most SAMPLES samples by more; the reasons go on lines
// starting with # before them.
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace
{
struct Bound
{
    double db = -120.0;
    juce::int64 samplesOver = 0; // how many samples may differ by more
};

struct Difference
{
    double largest = 0.0;        // of any sample of any channel
    juce::int64 samplesOver = 0; // samples that differ by more than the bound
    juce::String problem;        // why the files cannot be compared
};

Difference compare(juce::AudioFormatManager& formats, const juce::File& a, const juce::File& b, double bound)
{
    const std::unique_ptr<juce::AudioFormatReader> first(formats.createReaderFor(a)),
        second(formats.createReaderFor(b));
    if (first == nullptr || second == nullptr)
        return { 0.0, 0, "cannot be read" };
    if (first->lengthInSamples != second->lengthInSamples || first->numChannels != second->numChannels ||
        first->sampleRate != second->sampleRate)
        return { 0.0, 0, "differs in length, channels or rate" };
    const int channels = (int) first->numChannels;
    constexpr int chunk = 65536;
    juce::AudioBuffer<float> x(channels, chunk), y(channels, chunk);
    Difference difference;
    for (juce::int64 start = 0; start < first->lengthInSamples; start += chunk)
    {
        const int length = (int) std::min<juce::int64>(chunk, first->lengthInSamples - start);
        first->read(&x, 0, length, start, true, true);
        second->read(&y, 0, length, start, true, true);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
            {
                double d = std::abs((double) x.getSample(c, i) - (double) y.getSample(c, i));
                if (std::isnan(d)) // a NaN counts as the largest difference there is
                    d = HUGE_VAL;
                difference.largest = std::max(difference.largest, d);
                difference.samplesOver += d > bound ? 1 : 0;
            }
    }
    return difference;
}

std::map<juce::String, Bound> boundsFrom(const juce::File& file)
{
    std::map<juce::String, Bound> bounds;
    juce::StringArray lines;
    file.readLines(lines);
    for (const auto& line : lines)
        if (const auto tokens = juce::StringArray::fromTokens(line, false);
            (tokens.size() == 2 || tokens.size() == 3) && !line.trimStart().startsWith("#"))
            bounds[tokens[0]] = { tokens[1].getDoubleValue(), tokens.size() == 3 ? tokens[2].getLargeIntValue() : 0 };
    return bounds;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3 || argc > 5)
    {
        std::fprintf(stderr, "usage: %s REFERENCE_FOLDER OTHER_FOLDER [BOUND_DB [BOUNDS_FILE]]\n", argv[0]);
        return 2;
    }
    const auto here = juce::File::getCurrentWorkingDirectory();
    const auto reference = here.getChildFile(argv[1]), other = here.getChildFile(argv[2]);
    const double defaultDb = argc >= 4 ? std::atof(argv[3]) : -120.0;
    const auto bounds = argc == 5 ? boundsFrom(here.getChildFile(argv[4])) : std::map<juce::String, Bound>{};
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
        const auto own = bounds.find(file.getFileName());
        const Bound bound = own != bounds.end() ? own->second : Bound{ defaultDb, 0 };
        const auto d = compare(formats, file, other.getChildFile(file.getFileName()), std::pow(10.0, bound.db / 20.0));
        const auto fileName = file.getFileName();
        const auto* name = fileName.toRawUTF8();
        if (d.problem.isNotEmpty())
        {
            ++failures;
            std::printf("| %s | %s |\n", name, d.problem.toRawUTF8());
            continue;
        }
        const double db = d.largest > 0.0 ? 20.0 * std::log10(d.largest) : -HUGE_VAL;
        worstDb = std::max(worstDb, db);
        const bool fails = d.samplesOver > bound.samplesOver;
        failures += fails ? 1 : 0;
        const auto over = d.samplesOver > 0 ? ", " + juce::String(d.samplesOver) + " samples over " +
                                                  juce::String(bound.db, 1) + " dB"
                                            : juce::String();
        if (d.largest == 0.0)
            std::printf("| %s | identical |\n", name);
        else
            std::printf("| %s | %.1f dB%s%s |\n", name, db, over.toRawUTF8(),
                        fails ? " (over its bound)" : (own != bounds.end() ? " (within its own bound)" : ""));
    }
    std::printf("%d files, worst %.1f dB, bound %.1f dB: %s\n", files.size(), worstDb, defaultDb,
                failures == 0 ? "all within" : "FAILED");
    return failures == 0 ? 0 : 1;
}
