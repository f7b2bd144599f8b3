#include "HostStateFormats.h"

namespace quelo::hosts
{
namespace
{
// JUCE's binary wrapping of XML: a magic number, the text's size, the text and a zero byte.
constexpr juce::uint32 xmlMagic = 0x21324356;

/** The wrapped XML at the start of the data, without what a plug-in format appended after it. */
juce::MemoryBlock leadingWrappedXml(const juce::MemoryBlock& data)
{
    if (data.getSize() < 8 || juce::ByteOrder::littleEndianInt(data.getData()) != xmlMagic)
        return {};
    const auto textSize = (size_t) juce::ByteOrder::littleEndianInt(static_cast<const char*>(data.getData()) + 4);
    const size_t total = 8 + textSize + 1;
    return total <= data.getSize() ? juce::MemoryBlock(data.getData(), total) : juce::MemoryBlock();
}

juce::MemoryBlock fromBase64(const juce::String& text)
{
    juce::MemoryBlock block;
    return block.fromBase64Encoding(text) ? block : juce::MemoryBlock();
}

// A VST3 host state is XML holding the component's state in base64; JUCE's VST3 wrapper
// appends its own private data after the plug-in's.
juce::MemoryBlock vst3Component(const juce::MemoryBlock& hostState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int) hostState.getSize());
    if (xml == nullptr || xml->getChildByName("IComponent") == nullptr)
        return {};
    return fromBase64(xml->getChildByName("IComponent")->getAllSubText().trim());
}

// An LV2 host state is Turtle; JUCE's LV2 wrapper keeps the plug-in state as one base64 string
// under its "StateString" property.
struct Lv2StateString
{
    int begin = -1, end = -1; // the string's characters, without the quotes
};

Lv2StateString findLv2StateString(const juce::String& turtle)
{
    const int key = turtle.indexOf("StateString");
    if (key < 0)
        return {};
    const int open = turtle.indexOfChar(key, '"');
    const int close = open < 0 ? -1 : turtle.indexOfChar(open + 1, '"');
    return close < 0 ? Lv2StateString{} : Lv2StateString{ open + 1, close };
}

juce::String textOf(const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8(static_cast<const char*>(block.getData()), (int) block.getSize());
}
} // namespace

juce::MemoryBlock instrumentStateIn(Format format, const juce::MemoryBlock& hostState)
{
    if (format == Format::vst3)
        return leadingWrappedXml(vst3Component(hostState));
    const auto turtle = textOf(hostState);
    const auto found = findLv2StateString(turtle);
    return found.begin < 0 ? juce::MemoryBlock()
                           : leadingWrappedXml(fromBase64(turtle.substring(found.begin, found.end)));
}

juce::MemoryBlock withInstrumentState(Format format, const juce::MemoryBlock& hostState,
                                      const juce::MemoryBlock& instrumentState)
{
    if (format == Format::vst3)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int) hostState.getSize());
        if (xml == nullptr || xml->getChildByName("IComponent") == nullptr)
            return {};
        auto* component = xml->getChildByName("IComponent");
        component->deleteAllTextElements();
        component->addTextElement(instrumentState.toBase64Encoding());
        // The controller's state would apply the old parameter values again after the component's.
        xml->removeChildElement(xml->getChildByName("IEditController"), true);
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary(*xml, result);
        return result;
    }
    const auto turtle = textOf(hostState);
    const auto found = findLv2StateString(turtle);
    if (found.begin < 0)
        return {};
    const auto replaced =
        turtle.substring(0, found.begin) + instrumentState.toBase64Encoding() + turtle.substring(found.end);
    return juce::MemoryBlock(replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
}

std::map<juce::String, double> rawValuesIn(const juce::MemoryBlock& instrumentState)
{
    std::map<juce::String, double> values;
    const auto xml = juce::AudioProcessor::getXmlFromBinary(instrumentState.getData(), (int) instrumentState.getSize());
    if (xml != nullptr)
        for (const auto* param : xml->getChildWithTagNameIterator("PARAM"))
            values[param->getStringAttribute("id")] = param->getDoubleAttribute("value");
    return values;
}
} // namespace quelo::hosts
