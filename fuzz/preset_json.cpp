// The JSON preset importer in all three forms: whatever the file holds, every parameter stays finite
// and in range, the sound plays finite, and the message is one the importer knows.
#include "FuzzSupport.h"
#include "presets/ImportMessages.h"

using namespace quelo::fuzz;

namespace
{
bool isImportMessage(const juce::String& message)
{
    namespace text = quelo::importtext;
    for (const char* known :
         { text::fileNotFound, text::notAnObject, text::libraryEmpty, text::libraryEntryInvalid, text::libraryRowEmpty,
           text::presetInvalid, text::noSynthParameters, text::fxNotAnObject, text::fxChainInvalid, text::fxSlotCount })
        if (message == known)
            return true;
    for (const char* prefix :
         { "Import failed: ", "Loaded Quelo preset \"", "Loaded legacy Quelo JSON \"", text::legacyNothingFound,
           "Preset byte +", "Preset FX", "Preset key \"", "Library row " })
        if (message.startsWith(prefix))
            return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    auto& processor = preparedProcessor();
    const auto file = scratchFolder().getChildFile("input.json");
    file.replaceWithData(data, size);
    const auto message = processor.importQueloPresetJson(file, (int) (size % 4));
    require(isImportMessage(message), "the importer gave an unknown message");
    requireParametersValid(processor);
    if (message.startsWith(quelo::importtext::successPrefix))
        requirePlaysFinite(processor);
    return 0;
}
