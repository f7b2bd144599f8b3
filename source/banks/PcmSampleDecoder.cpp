#include "banks/PcmSampleDecoder.h"

#include "banks/PcmBankReport.h"
#include "common/InputFiles.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zyr::pcmdecode
{
namespace
{
constexpr unsigned mostChannels = 8; // more is no sample for an instrument, and a header can claim thousands
constexpr int chunkFrames = 4096;    // also how much padding past a compressed file's end is decoded

/** Formats whose frames are plain bytes: each frame the file really holds is bytesPerFrame of it. */
bool isUncompressed(const juce::AudioFormatReader& reader)
{
    const auto format = reader.getFormatName();
    return format == "WAV file" || format == "AIFF file";
}

bool isSilent(const juce::AudioBuffer<float>& chunk, int count)
{
    for (int c = 0; c < chunk.getNumChannels(); ++c)
        for (int i = 0; i < count; ++i)
            if (chunk.getSample(c, i) != 0.0f)
                return false;
    return true;
}

/** Non-finite samples (possible in float files) would read as "no sample" inside the voice. */
bool replaceNonFinite(float* data, int count)
{
    bool replaced = false;
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(data[i]))
        {
            data[i] = 0.0f;
            replaced = true;
        }
    return replaced;
}
} // namespace

DecodedSample decode(juce::AudioFormatManager& formats, const juce::File& file, const juce::String& fileText,
                     const Limits& limits)
{
    DecodedSample result;
    juce::String whyNot;
    auto owned = quelo::input::RegularFileStream::open(file, whyNot);
    auto* stream = owned.get();
    std::unique_ptr<juce::AudioFormatReader> reader(owned != nullptr ? formats.createReaderFor(std::move(owned))
                                                                     : nullptr);
    if (reader == nullptr)
    {
        result.skipped = pcmreport::couldNotRead(fileText, whyNot);
        return result;
    }

    const auto claimed = reader->lengthInSamples;
    if (claimed < 2 || claimed > limits.longestFrames)
    {
        result.skipped = pcmreport::invalidOrVeryLong(fileText);
        return result;
    }
    if (reader->numChannels > mostChannels)
    {
        result.skipped = pcmreport::tooManyChannels(fileText, (int) reader->numChannels);
        return result;
    }
    const int channels = std::max(1, (int) reader->numChannels);
    const bool uncompressed = isUncompressed(*reader);
    const int bytesPerFrame = channels * (int) reader->bitsPerSample / 8;
    if (uncompressed && bytesPerFrame <= 0)
    {
        result.skipped = pcmreport::invalidOrVeryLong(fileText);
        return result;
    }

    std::vector<float> mono;
    mono.reserve((size_t) std::min<juce::int64>(claimed, chunkFrames));
    juce::AudioBuffer<float> chunk(channels, (int) std::min<juce::int64>(claimed, chunkFrames));
    bool nonFinite = false;
    bool endedEarly = false;
    bool decoderFoundTheEnd = false;
    const float gain = 1.0f / (float) channels;
    for (juce::int64 start = 0; start < claimed && !endedEarly; start += chunk.getNumSamples())
    {
        const int count = (int) std::min<juce::int64>(chunk.getNumSamples(), claimed - start);
        const auto bytesBefore = stream->getBytesDelivered();
        const auto endSignalsBefore = stream->getEndSignals();
        chunk.clear();
        reader->read(&chunk, 0, count, start, true, true);

        int real = count;
        if (uncompressed)
        {
            // Every frame here is bytesPerFrame of the file: what the stream did not deliver is padding.
            const auto delivered = stream->getBytesDelivered() - bytesBefore;
            real = (int) std::min<juce::int64>(count, delivered / bytesPerFrame);
        }
        else if (decoderFoundTheEnd && isSilent(chunk, count))
        {
            // A decoder looks past the end of its file only once its data are used up; a whole chunk of
            // silence after that is the readers' padding. (An honest file ends at its claimed length
            // first, a chunk at most after the decoder has read its last byte.)
            real = 0;
        }
        decoderFoundTheEnd = decoderFoundTheEnd || stream->getEndSignals() > endSignalsBefore;
        endedEarly = real < count;

        if ((juce::int64)(mono.size() + (size_t) real) * (juce::int64) sizeof(float) > limits.mostBytes)
        {
            result.overLimit = true;
            return result;
        }
        const auto offset = mono.size();
        mono.resize(offset + (size_t) real, 0.0f);
        for (int c = 0; c < channels; ++c)
        {
            auto* channel = chunk.getWritePointer(c);
            nonFinite = replaceNonFinite(channel, real) || nonFinite;
            for (int i = 0; i < real; ++i)
                mono[offset + (size_t) i] += channel[i] * gain;
        }
    }
    // What a compressed file's decoder gave after its last sound, before the padding was seen, is the
    // padding's start.
    if (endedEarly && !uncompressed)
        while (!mono.empty() && mono.back() == 0.0f)
            mono.pop_back();

    if (endedEarly)
        result.warnings.add(pcmreport::endsEarly(fileText));
    if (mono.size() < 2)
    {
        result.skipped = endedEarly ? pcmreport::endsEarly(fileText) : pcmreport::invalidOrVeryLong(fileText);
        result.warnings.clear();
        return result;
    }
    if (nonFinite)
        result.warnings.add(pcmreport::nonFiniteSamples(fileText));
    result.samples.setSize(1, (int) mono.size());
    std::copy(mono.begin(), mono.end(), result.samples.getWritePointer(0));
    result.sampleRate = reader->sampleRate;
    return result;
}
} // namespace zyr::pcmdecode
