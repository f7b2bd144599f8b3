// The PCM bank manifest loader, over small audio files in a scratch folder, some of whose headers claim
// far more frames than they hold: the report is one the loader knows, every loaded zone is consistent,
// finite and no longer than its file, and the bank plays finite.
#include "FuzzSupport.h"
#include "banks/PcmBankLoader.h"
#include "banks/PcmBankReport.h"
#include "support/PcmFixtures.h"

using namespace quelo::fuzz;

namespace
{
bool isLoaderReport(const juce::String& report)
{
    for (const char* prefix : { "Loaded PCM bank:", "PCM bank manifest not found: ", "Invalid PCM bank JSON: ",
                                "Unsupported PCM bank format: " })
        if (report.startsWith(prefix))
            return true;
    return report == zyr::pcmreport::noSlotsArray() || report.startsWith(zyr::pcmreport::noReadableZones()) ||
           report == zyr::pcmreport::tooLarge();
}

const juce::File& bankFolder()
{
    static const juce::File folder = []
    {
        auto f = scratchFolder().getChildFile("bank");
        f.createDirectory();
        quelo::test::writeWav(f.getChildFile("a.wav"), 2000);
        quelo::test::writeWav(f.getChildFile("b.wav"), 700, 2, 22050.0);
        // Headers that claim 13 M frames: a zone holds what the file has, however many zones use it.
        quelo::test::writeRawWav(f.getChildFile("lying.wav"), 1, 13000000, 16);
        quelo::test::writeLyingFlac(f.getChildFile("lying.flac"), 1500, 13000000, false);
        quelo::test::writeLyingFlac(f.getChildFile("empty.flac"), 1500, 13000000, true);
        return f;
    }();
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    static zyr::Engine* engine = []
    {
        auto* e = new zyr::Engine();
        e->prepare(48000.0, 64);
        return e;
    }();
    bankFolder().getChildFile("pcm_bank.json").replaceWithData(data, size);
    const auto report = zyr::loadPcmBank(*engine, bankFolder());
    require(isLoaderReport(report), "the loader gave an unknown report");
    engine->releaseRetiredPcmBanks();

    if (const auto bank = engine->getPcmBank())
        for (const auto& slot : bank->slots)
            for (const auto& zone : slot.zones)
            {
                const int n = zone.samples.getNumSamples();
                require(n >= 2, "a zone with fewer than two samples");
                require(n <= 2000, "a zone longer than any of the files");
                require(zone.lowNote >= 0 && zone.lowNote <= zone.highNote && zone.highNote <= 127, "bad key range");
                require(zone.rootNote >= 0 && zone.rootNote <= 127, "bad root note");
                require(zone.loopStart >= 0 && zone.loopStart < zone.loopEnd && zone.loopEnd <= n, "bad loop");
                require(zone.loopCrossfade >= 0 && zone.loopCrossfade <= zone.loopEnd - zone.loopStart, "bad fade");
                require(zone.sampleRate > 0.0 && std::isfinite(zone.sampleRate), "bad sample rate");
                requireFinite(zone.samples, "a sample is not finite");
            }

    zyr::Params params;
    params.oscType = size > 0 && (data[0] & 1) != 0 ? 13 : 14;
    params.wave = size > 1 ? data[1] % 76 : 0;
    engine->setParams(params);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    for (int block = 0; block < 3; ++block)
    {
        midi.clear();
        midi.addEvent(juce::MidiMessage::noteOn(1, 24 + block * 30, 1.0f), 3);
        engine->render(buffer, midi, nullptr);
        requireFinite(buffer, "the bank plays a sample that is not finite");
    }
    return 0;
}
