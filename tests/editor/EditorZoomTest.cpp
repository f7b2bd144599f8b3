/*
 * Checks how the editor window zooms: zoomChosen() sets a transform on the window, and a settings
 * file carries the choice to the next window. The tests share that one file, so the fixture
 * deletes it around each of them. Logical bounds are compared apart from screen bounds, which
 * tells a transform from a real resize. Other tests send a right-click straight to the editor, put
 * unusable content or a FIFO in the file's place, and zoom the standalone window as a whole.
 */
#include "editor/StandaloneEditor.h"
#include "editor/WindowSettings.h"
#include "plugin/QuelovstPlugin.h"
#include "support/EditorFixture.h"
#include "support/FifoFixture.h"
#include "support/MessageLoop.h"

#include <sys/stat.h>

using namespace quelo::test;
namespace settings = quelo::windowsettings;

namespace
{
juce::AffineTransform scaled(float factor)
{
    return juce::AffineTransform::scale(factor);
}
} // namespace

class EditorZoom : public EditorTest
{
protected:
    // A zoom left over from an earlier run would break the expected start at 100.
    void SetUp() override { settings::settingsFile().deleteFile(); }
    void TearDown() override { settings::settingsFile().deleteFile(); }
};

TEST_F(EditorZoom, AChosenZoomScalesTheWholeWindowKeepsItsLayoutAndIsRememberedForTheUser)
{
    auto& e = open();
    EXPECT_EQ(e.getZoom(), 100);
    EXPECT_EQ(e.getTransform(), scaled(1.0f));
    const auto cutoffBounds = e.cutoffDial.getBounds();

    // Ending on 100 after 200 shows that the default is stored too, rather than only assumed when
    // nothing was saved.
    for (const int percent : { 75, 125, 150, 200, 100 })
    {
        e.zoomChosen(percent);
        EXPECT_EQ(e.getTransform(), scaled((float) percent / 100.0f)) << percent;
        EXPECT_EQ(e.getBounds().getWidth(), 1240) << "the layout stays in logical pixels";
        EXPECT_EQ(e.getBounds().getHeight(), 720);
        EXPECT_EQ(e.cutoffDial.getBounds(), cutoffBounds);
        // The logical width of 1240 times the zoom: 930 at 75 %, 1860 at 150 %.
        EXPECT_EQ(e.getScreenBounds().getWidth(), juce::roundToInt(12.4f * (float) percent));

        // The next window, in any host, opens at the same zoom; the sound's state knows nothing of it.
        ZYRVSTAudioProcessor other;
        ZYRVSTAudioProcessorEditor next(other);
        EXPECT_EQ(next.getZoom(), percent);
        EXPECT_EQ(next.getTransform(), scaled((float) percent / 100.0f));
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        EXPECT_FALSE(state.toString().contains("zoom")) << percent;
    }

    // The host's scale factor and the zoom multiply.
    e.zoomChosen(200);
    e.setScaleFactor(1.5f);
    EXPECT_EQ(e.getTransform(), scaled(3.0f));
    // Keeping the earlier 1.5 would give 3.0 again, so 2.0 shows that the factor itself was reset.
    e.setScaleFactor(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(e.getTransform(), scaled(2.0f)) << "a scale factor that is no number counts as 1";

    e.zoomChosen(300); // not offered
    EXPECT_EQ(e.getZoom(), 200);
}

TEST_F(EditorZoom, ARightClickOnABackgroundOffersTheFiveZooms)
{
    auto& e = open();
    e.addToDesktop(0);
    e.setVisible(true);

    const auto menu = e.zoomMenu();
    juce::StringArray items;
    // The iterator stands before the first item until next() is called. Separators and headings
    // have the ID 0 and are skipped.
    for (juce::PopupMenu::MenuItemIterator item(menu); item.next();)
        if (item.getItem().itemID != 0)
            items.add(item.getItem().text + (item.getItem().isTicked ? " *" : ""));
    EXPECT_EQ(items, juce::StringArray({ "75 %", "100 % *", "125 %", "150 %", "200 %" }));

    const auto rightClickOn = [&](juce::Component& target)
    {
        const auto now = juce::Time::getCurrentTime();
        // The event names the target as the component clicked, though the editor's handler is
        // called directly, so the editor has to decide from the event.
        const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f },
                                     juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), 0.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, &target, &target, now, { 5.0f, 5.0f }, now, 1, false);
        e.mouseDown(click);
        // At once: on a display without a desktop, a menu closes itself when the app is not in front.
        const bool shown = juce::PopupMenu::dismissAllActiveMenus(); // true when a menu was open
        // The condition is never true, so messages run until the limit of 50 and the dismissed
        // menu can finish closing before the next click.
        runMessagesUntil([] { return false; }, 50);
        return shown;
    };
    EXPECT_TRUE(rightClickOn(e.fxSection));
    EXPECT_TRUE(rightClickOn(e));
    EXPECT_FALSE(rightClickOn(e.cutoffDial)) << "a control keeps its own right-click";
    e.removeFromDesktop();
}

#ifndef _WIN32 // POSIX only (FIFOs, modes, /proc); Windows has its counterparts in WindowsFilesTest.cpp
TEST_F(EditorZoom, AnUnreadableSettingsFileOpensAt100AndNothingButAFileIsReplaced)
{
    auto file = settings::settingsFile();
    file.getParentDirectory().createDirectory();
    // A number that is not an offered zoom, one too large for 32 bits, text without a key and a
    // negative number.
    for (const char* text : { "zoom=175\n", "zoom=2000000000000\n", "garbage", "zoom=-1", "" })
    {
        file.replaceWithText(text);
        EXPECT_EQ(settings::loadZoom(file), 100) << text;
    }
    file.replaceWithText("# older\nzoom=150\n");
    EXPECT_EQ(settings::loadZoom(file), 150);

    // Opening a FIFO for reading normally blocks until a writer comes, so a plain read would hang
    // the window.
    Fifo fifo(file);
    ASSERT_TRUE(fifo.wasCreated());
    auto& e = open(); // reads the settings without waiting for a writer
    EXPECT_EQ(e.getZoom(), 100);
    e.zoomChosen(150);
    EXPECT_EQ(e.getZoom(), 150) << "the window zooms even when it cannot keep the choice";
    // Saving by renaming a new file over the old one would leave a regular file here.
    struct stat kept = {};
    EXPECT_TRUE(::stat(file.getFullPathName().toRawUTF8(), &kept) == 0 && S_ISFIFO(kept.st_mode));
    EXPECT_FALSE(fifo.someoneBlocked());
}
#endif

TEST_F(EditorZoom, TheStandaloneWindowScalesWithItsKeyboardStrip)
{
    // The processor's constructor reads this type, so it is set just before and put back after, or
    // later processors would count as standalone too.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    auto standalone = std::make_unique<QuelovstPlugin>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    std::unique_ptr<juce::AudioProcessorEditor> window(standalone->createEditorIfNeeded());
    auto& app = dynamic_cast<StandaloneEditor&>(*window);

    // Chosen on the inner window but applied to the outer one; scaling both would give 2.25.
    app.getInstrumentWindow().zoomChosen(150);
    EXPECT_EQ(app.getTransform(), scaled(1.5f));
    EXPECT_EQ(app.getInstrumentWindow().getTransform(), scaled(1.0f)) << "scaled once, as a whole";
    EXPECT_EQ(app.getKeyboardStrip().getScreenBounds().getWidth(), 1860);
    app.setScaleFactor(2.0f);
    EXPECT_EQ(app.getTransform(), scaled(3.0f));
    EXPECT_EQ(app.getInstrumentWindow().tooltipWindow.getParentComponent(), &app) << "tips for the strip too";

    // JUCE expects the processor to let go of its active editor before that editor is destroyed.
    standalone->editorBeingDeleted(window.get());
}
