// The MIDI input of processBlock: any bytes at any positions, with any sound, give finite output, never
// more held notes than keys, and no allocation-free guarantee broken by a growing note stack.
#include "FuzzSupport.h"

using namespace quelo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    static ZYRVSTAudioProcessor* processor = []
    {
        auto* p = new ZYRVSTAudioProcessor();
        p->prepareToPlay(48000.0, 64);
        return p;
    }();

    // The first bytes choose the sound, the rest is events: position, length 1..4, bytes.
    const char* const ids[] = { "oscType", "roll", "ampEg", "modDest", "fxSelect", "fx1Type", "bpmSync", "glide" };
    size_t at = 0;
    for (const char* id : ids)
        if (at < size)
        {
            auto* parameter = processor->apvts.getParameter(id);
            parameter->setValueNotifyingHost((float) data[at++] / 255.0f);
        }

    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    while (at < size)
    {
        midi.clear();
        for (int events = 0; events < 8 && at + 1 < size; ++events)
        {
            const int position = data[at] % 80; // some past the block's end
            const int length = 1 + (data[at + 1] & 3);
            at += 2;
            if (at + (size_t) length > size)
                break;
            midi.addEvent(data + at, length, position);
            at += (size_t) length;
        }
        const int samples = at < size && data[at] % 16 == 0 ? 0 : 64; // hosts send empty blocks too
        buffer.setSize(2, samples, false, false, true);
        processor->processBlock(buffer, midi);
        requireFinite(buffer, "the output is not finite");
        require(processor->getEngine().getHeldNotes().size() <= 128, "more held notes than keys");
        if (at < size)
            ++at;
    }
    return 0;
}
