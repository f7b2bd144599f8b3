/*
 * Checks how the processor saves its sound and restores it from good, damaged and hostile states.
 * stateOf takes a state from a processor, and editedState changes the XML inside one and wraps it
 * again; where the wrapping itself must be wrong, a test writes the bytes by hand. A test then
 * usually gives a fresh processor a marker value such as cutoff 33, restores the state and reads
 * the parameters back, so a refused state shows as an unchanged marker. setStateInformation
 * returns nothing, so tests that need the reason call restoreState and read its result.
 */
#include "common/InputLimits.h"
#include "support/FifoFixture.h"
#include "support/PcmFixtures.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace quelo::test;

namespace
{
juce::MemoryBlock stateOf(ZYRVSTAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

/** A state as the processor writes it, with the XML changed by the caller. */
juce::MemoryBlock editedState(const std::function<void(juce::XmlElement&)>& edit)
{
    ZYRVSTAudioProcessor source;
    // The 3 is a marker: a test that finds it in another processor knows the parameters were
    // restored, even if something else in the state was refused.
    setRaw(source, "fxChain", 3);
    const auto block = stateOf(source);
    auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int) block.getSize());
    edit(*xml);
    juce::MemoryBlock result;
    // Writes the header again with the length of the edited XML, so an edit may lengthen or
    // shorten the text and the wrapping still matches.
    juce::AudioProcessor::copyXmlToBinary(*xml, result);
    return result;
}
} // namespace

TEST(ProcessorState, RoundTripsEveryParameter)
{
    ZYRVSTAudioProcessor source;
    setRaw(source, "oscType", 11);
    setRaw(source, "wave", 42);
    setRaw(source, "cutoff", 17);
    setRaw(source, "roll", 1);
    setRaw(source, "fxChain", 4);
    setRaw(source, "modSpeed", 3);
    const auto block = stateOf(source);

    const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int) block.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "Quelovst");
    // One child for each parameter, so adding or removing a parameter changes this count here and
    // in the hostile-value test below.
    EXPECT_EQ(xml->getNumChildElements(), 31);
    // With no bank loaded the attribute is left out altogether, not written empty.
    EXPECT_FALSE(xml->hasAttribute("pcmBankPath"));

    ZYRVSTAudioProcessor restored;
    restored.setStateInformation(block.getData(), (int) block.getSize());
    // Walks all parameters, not just the six set above, so the ones still at their defaults are
    // compared too.
    for (auto* p : source.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*>(p)->getParameterID();
        EXPECT_EQ(raw(restored, id.toRawUTF8()), raw(source, id.toRawUTF8())) << id;
    }
}

TEST(ProcessorState, AStateWithoutFxChainRestoresDirectRouting)
{
    const auto old = editedState(
        [](juce::XmlElement& xml)
        {
            for (auto* child : xml.getChildIterator())
                if (child->getStringAttribute("id") == "fxChain")
                {
                    xml.removeChildElement(child, true);
                    // Removing a child invalidates the iterator, so the loop has to stop here.
                    break;
                }
        });
    ZYRVSTAudioProcessor processor;
    // Starts away from 0 so that the result shows a reset: a parameter absent from the state does
    // not keep its current value. A value that is present but not a number is treated differently,
    // as a later test shows.
    setRaw(processor, "fxChain", 2);
    processor.setStateInformation(old.getData(), (int) old.getSize());
    EXPECT_EQ(raw(processor, "fxChain"), 0.0f);
}

TEST(ProcessorState, ABankPathWhoseFileIsGoneIsKeptAndSavedAgain)
{
    const juce::String gone = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                  .getChildFile("quelovst-no-such-bank/pcm_bank.json")
                                  .getFullPathName();
    const auto withPath = editedState([&gone](juce::XmlElement& xml) { xml.setAttribute("pcmBankPath", gone); });

    ZYRVSTAudioProcessor processor;
    processor.setStateInformation(withPath.getData(), (int) withPath.getSize());
    EXPECT_EQ(processor.getPcmBankPath(), gone);
    // A missing bank must not cost the user the rest of the sound.
    EXPECT_EQ(raw(processor, "fxChain"), 3.0f);

    const auto saved = stateOf(processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
    EXPECT_EQ(xml->getStringAttribute("pcmBankPath"), gone);

    EXPECT_EQ(processor.getPcmBankProblem(), "PCM bank manifest not found: " + gone) << "said, not swallowed";

    // A state without a path clears both the path and the problem left by the previous one, so an
    // old message cannot outlive the state that caused it.
    const auto withoutPath = editedState([](juce::XmlElement&) {});
    processor.setStateInformation(withoutPath.getData(), (int) withoutPath.getSize());
    EXPECT_EQ(processor.getPcmBankPath(), "");
    EXPECT_EQ(processor.getPcmBankProblem(), "");
}

#ifndef _WIN32 // POSIX only (FIFOs, modes, /proc); Windows has its counterparts in WindowsFilesTest.cpp
TEST(ProcessorState, ABankPathNamingAFifoIsReportedWithoutWaitingForAWriter)
{
    TempFolder dir;
    Fifo fifo(dir / "pcm_bank.json");
    // The path may name the folder or the manifest itself. A folder is completed with
    // pcm_bank.json, so both runs report the same file.
    for (const auto& path : { dir.folder, fifo.file })
    {
        const auto state =
            editedState([&path](juce::XmlElement& xml) { xml.setAttribute("pcmBankPath", path.getFullPathName()); });
        ZYRVSTAudioProcessor processor;
        EXPECT_TRUE(processor.restoreState(state.getData(), state.getSize()).wasOk());
        EXPECT_EQ(raw(processor, "fxChain"), 3.0f) << "the sound is restored";
        EXPECT_EQ(processor.getPcmBankProblem(), "PCM bank manifest cannot be read: " + fifo.file.getFullPathName() +
                                                     ": it is not a regular file (a device, pipe or socket).");
        EXPECT_EQ(processor.getPcmBankPath(), path.getFullPathName()) << "kept for the next save";
    }
    // Opening a FIFO for reading normally waits until someone opens it for writing, which would
    // hang the host while it loads a session.
    EXPECT_FALSE(fifo.someoneBlocked());
}
#endif

TEST(ProcessorState, ABankPathLongerThanAnyPathIsNotLookedForAndShortenedInTheReport)
{
    const auto path = "/" + juce::String::repeatedString("p", 5000000);
    const auto state = editedState([&path](juce::XmlElement& xml) { xml.setAttribute("pcmBankPath", path); });
    ZYRVSTAudioProcessor processor;
    EXPECT_TRUE(processor.restoreState(state.getData(), state.getSize()).wasOk());
    // The report keeps the first 63 characters, the slash and 62 letters, and ends with one more
    // character given as its three UTF-8 bytes: 64 in all instead of five million.
    EXPECT_EQ(processor.getPcmBankProblem(), "PCM bank path is longer than any path: /" +
                                                 juce::String::repeatedString("p", 62) +
                                                 juce::String(juce::CharPointer_UTF8("\xe2\x80\xa6")));
    EXPECT_EQ(processor.getPcmBankPath(), path) << "kept as it was";
}

TEST(ProcessorState, ALengthFieldOf2To31OrMoreIsRefusedNotIgnored)
{
    // JUCE reads the length as a signed int and restores nothing from such a state, without a word.
    auto state = editedState([](juce::XmlElement&) {});
    for (const juce::uint32 length : { 0x80000000u, 0xffffffffu, 0u })
    {
        auto* bytes = static_cast<juce::uint8*>(state.getData());
        // Bytes 4 to 7 hold the length, lowest byte first: 0x80000000 is stored as 00 00 00 80 and
        // is negative when read as a signed int. Only these four bytes change, so the same block
        // serves all three lengths.
        for (int k = 0; k < 4; ++k)
            bytes[4 + k] = (juce::uint8)(length >> (8 * k));
        ZYRVSTAudioProcessor processor;
        setRaw(processor, "cutoff", 33);
        const auto restored = processor.restoreState(state.getData(), state.getSize());
        EXPECT_EQ(restored.getErrorMessage(), "not a Quelovst state file") << length;
        EXPECT_EQ(raw(processor, "cutoff"), 33.0f) << "the sound stays";
    }
}

TEST(ProcessorState, UnreadableOrForeignStatesChangeNothing)
{
    ZYRVSTAudioProcessor processor;
    setRaw(processor, "cutoff", 33);

    const char garbage[] = "definitely not a state";
    // sizeof counts the terminating zero as well, which does no harm here because the bytes
    // already fail as a state at their start.
    processor.setStateInformation(garbage, (int) sizeof(garbage));
    processor.setStateInformation(nullptr, 0);

    const auto foreign = editedState(
        [](juce::XmlElement& xml)
        {
            xml.setTagName("SomethingElse");
            // Every value becomes 1, so a processor that ignored the wrong tag name would show
            // cutoff 1 instead of 33.
            for (auto* child : xml.getChildIterator())
                child->setAttribute("value", 1.0);
        });
    processor.setStateInformation(foreign.getData(), (int) foreign.getSize());
    EXPECT_EQ(raw(processor, "cutoff"), 33.0f);
}

TEST(ProcessorState, ValuesThatAreNoNumbersAreLeftOutAndOthersLimitedToTheirRange)
{
    const auto hostile = editedState(
        [](juce::XmlElement& xml)
        {
            for (auto* child : xml.getChildIterator())
            {
                const auto id = child->getStringAttribute("id");
                if (id == "cutoff")
                    child->setAttribute("value", "nan");
                else if (id == "resonance")
                    child->setAttribute("value", "inf");
                else if (id == "drive")
                    child->setAttribute("value", "1e30");
                else if (id == "glide")
                    child->setAttribute("value", "-5");
                else if (id == "tune")
                    child->setAttribute("value", "70");
                // An exponent that overflows an int in JUCE's own reader, as a fuzzer found.
                else if (id == "edit1")
                    child->setAttribute("value", "54999999999999999999e99999999999.90");
                else if (id == "edit2")
                    child->setAttribute("value", "1e-99999999999");
                else if (id == "modDepth")
                    child->setAttribute("value", "  +12.5e0xyz");
            }
            auto* stray = xml.createNewChildElement("WHATEVER");
            stray->setAttribute("id", "egTime");
            stray->setAttribute("value", 3.0);
        });

    ZYRVSTAudioProcessor processor;
    setRaw(processor, "cutoff", 33);
    setRaw(processor, "resonance", 44);
    setRaw(processor, "egTime", 55);
    setRaw(processor, "edit1", 22);
    processor.setStateInformation(hostile.getData(), (int) hostile.getSize());

    EXPECT_EQ(raw(processor, "cutoff"), 33.0f) << "left as it was";
    EXPECT_EQ(raw(processor, "resonance"), 44.0f) << "left as it was";
    EXPECT_EQ(raw(processor, "drive"), 127.0f);
    EXPECT_EQ(raw(processor, "glide"), 0.0f);
    EXPECT_EQ(raw(processor, "tune"), 70.0f);
    EXPECT_EQ(raw(processor, "edit1"), 22.0f) << "beyond a double: left as it was";
    EXPECT_EQ(raw(processor, "edit2"), 0.0f);
    EXPECT_EQ(raw(processor, "modDepth"), 13.0f) << "12.5 in whole steps";
    // 64 is the value the source processor saved in its own PARAM child. It replaces the 55 set
    // above, and the 3 in the stray element is not used.
    EXPECT_EQ(raw(processor, "egTime"), 64.0f) << "only PARAM children are parameters";
    EXPECT_EQ(raw(processor, "fxChain"), 3.0f);

    // Nothing that was refused comes back with the next save.
    const auto saved = stateOf(processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
    ASSERT_NE(xml, nullptr);
    // Still 31, so the stray element was not carried into the saved state either.
    EXPECT_EQ(xml->getNumChildElements(), 31);
    for (auto* child : xml->getChildIterator())
        EXPECT_TRUE(std::isfinite(child->getDoubleAttribute("value"))) << child->getStringAttribute("id");
}

TEST(ProcessorState, AStateNestedDeeperThanAnyStateIsIgnoredWithoutRecursion)
{
    // The cutoff element comes after the deep nesting, so a parser that got through it would set
    // cutoff to 1. One that recursed for each level could exhaust the stack first.
    const auto text = "<Quelovst>" + juce::String::repeatedString("<a>", 100000) +
                      juce::String::repeatedString("</a>", 100000) + "<PARAM id=\"cutoff\" value=\"1\"/></Quelovst>";
    juce::MemoryOutputStream block;
    block.writeInt(0x21324356); // JUCE's binary wrapping of XML: magic number, length, text
    // The length counts the terminating zero written below, hence the extra 1.
    block.writeInt((int) text.getNumBytesAsUTF8() + 1);
    block << text;
    block.writeByte(0);

    ZYRVSTAudioProcessor processor;
    setRaw(processor, "cutoff", 33);
    processor.setStateInformation(block.getData(), (int) block.getDataSize());
    EXPECT_EQ(raw(processor, "cutoff"), 33.0f);

    const auto within = [](const char* xml) { return quelo::input::xmlNestingWithin(xml, std::strlen(xml), 2); };
    // The limit is 2 levels. a is level 1, d is level 2 and closes itself, so f is level 2 again.
    // The declaration does not count, nor does the bracket inside the quoted value.
    EXPECT_TRUE(within("<?xml version=\"1.0\"?><a b=\"<c>\"><d/><f>x</f></a>")) << "values and empty tags";
    // An empty tag still counts at its own level: a is 1, b is 2 and c is 3, one too many.
    EXPECT_FALSE(within("<a><b><c/></b></a>"));
}

TEST(ProcessorState, StatesThatTripJucesXmlParserAreIgnoredBeforeParsing)
{
    // Found by fuzzing: a stray 0xff before the closing tag made JUCE's XML parser read past its buffer;
    // a zero byte inside the text, or a comment or processing instruction followed by text inside an
    // element, made it loop for ever.
    ZYRVSTAudioProcessor source;
    // Differs from the 33 set in each processor below, so a damaged state that was restored after
    // all would show as 12.
    setRaw(source, "cutoff", 12);
    for (const auto& [byte, count] : { std::pair{ '\xff', 4 }, std::pair{ '\0', 1 } })
    {
        auto block = stateOf(source);
        auto* bytes = static_cast<char*>(block.getData());
        // The text starts at byte 8, after four bytes of magic number and four of length.
        const auto text = juce::String::fromUTF8(bytes + 8, (int) block.getSize() - 8);
        const int closing = text.lastIndexOf("</Quelovst>");
        ASSERT_GT(closing, 0);
        // Adding 2 skips the "</", so the bytes overwrite the start of the closing tag's name:
        // "Quel" for four of them, "Q" for one. The block keeps its size, so its length field
        // still fits. Using a character index as a byte offset holds only while the text before it
        // is ASCII.
        std::memset(bytes + 8 + closing + 2, byte, (size_t) count);

        ZYRVSTAudioProcessor processor;
        setRaw(processor, "cutoff", 33);
        processor.setStateInformation(block.getData(), (int) block.getSize());
        EXPECT_EQ(raw(processor, "cutoff"), 33.0f) << (int) byte;
    }

    for (const char* inserted : { "<?pi?>(", "<!-- x -->(" })
    {
        auto block = stateOf(source);
        // 9 is the 8 header bytes plus the terminating zero, which is written again below.
        auto text = juce::String::fromUTF8(static_cast<const char*>(block.getData()) + 8, (int) block.getSize() - 9);
        text = text.replace("<PARAM id=\"wave\"", juce::String(inserted) + "<PARAM id=\"wave\"");
        juce::MemoryOutputStream changed;
        changed.writeInt(0x21324356);
        // The inserted text makes the state longer, so the length is worked out anew. With the old
        // one the state could be refused for its length instead of its content.
        changed.writeInt((int) text.getNumBytesAsUTF8() + 1);
        changed << text;
        changed.writeByte(0);

        ZYRVSTAudioProcessor processor;
        setRaw(processor, "cutoff", 33);
        processor.setStateInformation(changed.getData(), (int) changed.getDataSize());
        EXPECT_EQ(raw(processor, "cutoff"), 33.0f) << inserted;
    }
    // A reference left open at the end of the text ("&#x"), or never closed, made it read past its
    // buffer; the length field may promise more text than there is.
    for (const char* text : { "<Q>&#x", "<Quelovst>&#xdDDD", "<Quelovst>&amp", "<Quelovst a=\"&\"/>",
                              "<Quelovst>&;</Quelovst>", "<Quelovst>& </Quelovst>" })
    {
        juce::MemoryOutputStream hostile;
        hostile.writeInt(0x21324356);
        hostile.writeInt(0x20756401); // more than there is
        // No terminating zero follows, so the block ends with the last character of the text and
        // reading on from an open reference would leave it.
        hostile << text;
        ZYRVSTAudioProcessor processor;
        setRaw(processor, "cutoff", 33);
        EXPECT_EQ(processor.restoreState(hostile.getData(), hostile.getDataSize()).getErrorMessage(),
                  "not a Quelovst state file")
            << text;
        EXPECT_EQ(raw(processor, "cutoff"), 33.0f) << text;
    }

    // References as JUCE writes them (a bank path with "&", "<", a quote and a line break) restore.
    const juce::String path = "/banks/R&B <\"one\">\ntwo";
    const auto referenced = editedState([&path](juce::XmlElement& xml) { xml.setAttribute("pcmBankPath", path); });
    // Confirms that the state really contains a reference. Otherwise the restore below would not
    // show that the check lets valid ones through.
    ASSERT_TRUE(
        juce::String::fromUTF8(static_cast<const char*>(referenced.getData()) + 8, (int) referenced.getSize() - 8)
            .contains("&amp;"));
    ZYRVSTAudioProcessor withReferences;
    EXPECT_TRUE(withReferences.restoreState(referenced.getData(), referenced.getSize()).wasOk());
    EXPECT_EQ(withReferences.getPcmBankPath(), path);

    // The counterpart to the refusals above: checks strict enough to refuse every state would pass
    // all of those.
    const auto plain = stateOf(source);
    ZYRVSTAudioProcessor processor;
    processor.setStateInformation(plain.getData(), (int) plain.getSize());
    EXPECT_EQ(raw(processor, "cutoff"), 12.0f) << "a state as the plug-in writes it still restores";
}
