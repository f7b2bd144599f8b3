// The SysEx stream receiver and the ".syx" reader: any split of the stream gives the same result, and
// the reader either gives a preset object or one of its own messages.
#include "FuzzSupport.h"
#include "presets/ImportMessages.h"
#include "presets/PatternDumpReceiver.h"

using namespace quelo::fuzz;

namespace
{
bool isReaderMessage(const juce::String& message)
{
    namespace text = quelo::importtext;
    for (const char* known : { text::dumpTooLarge, text::incompleteDump, text::dumpTooLong, text::noDump,
                               text::decodedSizeInvalid, text::decodedTooLong })
        if (message == known)
            return true;
    // An empty input leaves no file behind: the reason follows.
    return message == text::chooseSynth() || message.startsWith(text::couldNotOpenDump);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    quelo::PatternDumpReceiver whole, pieces;
    whole.feed(data, size);
    size_t step = size > 0 ? 1 + data[0] % 7 : 1;
    for (size_t position = 0; position < size;)
    {
        const size_t count = std::min(step, size - position);
        pieces.feed(data + position, count);
        position += count;
        step = step * 3 % 11 + 1;
    }
    require(whole.isComplete() == pieces.isComplete(), "splitting the stream changes whether a dump is complete");
    if (whole.isComplete())
    {
        quelo::PatternDumpReceiver::Pattern a{}, b{};
        const bool okA = whole.decode(a).wasOk();
        const bool okB = pieces.decode(b).wasOk();
        require(okA == okB && a == b, "splitting the stream changes the decoded pattern");
    }

    const auto file = scratchFolder().getChildFile("input.syx");
    file.replaceWithData(data, size);
    for (const int part : { 0, 4, 5 })
    {
        juce::var preset;
        const auto result = quelo::readPatternPreset(file, part, preset);
        if (result.wasOk())
            require(preset.getDynamicObject() != nullptr, "a dump read without a preset object");
        else
            require(isReaderMessage(result.getErrorMessage()), "the reader gave an unknown message");
    }
    return 0;
}
