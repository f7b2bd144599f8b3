/*
 * Carries out the editor's commands that change the sound: importing presets, picking a row in the
 * preset box, randomizing and loading a PCM bank. An import first lists the file's rows in the
 * box, then hands the file and a row index to the processor. Preset imports from files and
 * randomizing run inside applySoundChange, which brings the displays up to date afterwards. The
 * status label and its tooltip hold the outcome, and a click on the label reads them back to
 * decide what to copy or show.
 */
#include "banks/PcmBankReport.h"
#include "common/InputLimits.h"
#include "editor/EditorTexts.h"
#include "editor/PluginEditor.h"
#include "editor/WindowSettings.h"
#include "presets/FactoryLibrary.h"
#include "presets/ImportMessages.h"
#include "presets/PatternDumpReceiver.h"
#include "presets/PresetKeys.h"

namespace
{
constexpr int openFileFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

std::unique_ptr<juce::FileChooser> makeChooser(const char* title, const char* patterns,
                                               const juce::File& startFolder = {})
{
    return std::make_unique<juce::FileChooser>(title, startFolder, patterns, true, false, nullptr);
}

/** JUCE counts arrays as objects too; the formats mean JSON objects only. */
bool isJsonObject(const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

bool importSucceeded(const juce::String& message)
{
    return message.startsWith(quelo::importtext::successPrefix);
}
} // namespace

void ZYRVSTAudioProcessorEditor::importPresetClicked()
{
    // The chooser is a member because launchAsync returns while the dialog is still open; a local
    // one would be destroyed at once.
    importChooser =
        makeChooser(quelo::editortext::importDialogTitle, quelo::editortext::importPatterns, importStartFolder());
    importChooser->launchAsync(openFileFlags,
                               [this](const juce::FileChooser& chooser)
                               {
                                   // A cancelled dialog gives an empty file, which
                                   // importPresetFile ignores. The result is read before the
                                   // chooser is let go.
                                   importPresetFile(chooser.getResult());
                                   importChooser.reset();
                               });
}

juce::File ZYRVSTAudioProcessorEditor::importStartFolder(const juce::File& runningBinary)
{
    if (const auto last = quelo::windowsettings::loadImportFolder(quelo::windowsettings::settingsFile());
        last != juce::File())
        return last;
    return quelo::factory::findFactoryFolder(runningBinary);
}

juce::File ZYRVSTAudioProcessorEditor::pcmBankStartFolder(const juce::File& runningBinary)
{
    if (const auto last = quelo::windowsettings::loadPcmBankFolder(quelo::windowsettings::settingsFile());
        last != juce::File())
        return last;
    return quelo::factory::findExampleBankFolder(runningBinary);
}

void ZYRVSTAudioProcessorEditor::importPresetFile(const juce::File& file)
{
    namespace text = quelo::editortext;
    if (!file.existsAsFile())
        return;
    // Whatever the file holds, the next import starts beside it; a failure to keep that is no
    // reason to refuse the import.
    quelo::windowsettings::saveImportFolder(quelo::windowsettings::settingsFile(), file.getParentDirectory());

    juce::String problem;
    // Below 0 the file could not be read, 0 means that no row can be imported, and above 0 it is
    // the id of the chosen row.
    const int selectedId = listPresetSource(file, std::nullopt, problem);
    if (selectedId < 0)
    {
        seedLabel.setText(text::importFailed, juce::dontSendNotification);
        seedLabel.setTooltip(problem);
        return;
    }
    if (selectedId == 0)
        return; // nothing to import: the rows stay listed, the sound and the status line stay as they are

    // Box ids start at 1, because JUCE keeps 0 for no selection, while the processor counts from
    // 0: id 3 imports index 2.
    showImportStatus(applySoundChange([&] { return processorRef.importQueloPresetJson(file, selectedId - 1); }));
}

void ZYRVSTAudioProcessorEditor::showPresetSource(const juce::File& file, int row)
{
    juce::String problem;
    listPresetSource(file, row, problem);
}

// Fills the preset box from a file without importing anything, and returns the id of the row to
// select. On failure it returns -1 with the reason in problem, and the earlier file and its rows
// stay as they were, because nothing is changed before the file has been read.
int ZYRVSTAudioProcessorEditor::listPresetSource(const juce::File& file, std::optional<int> row, juce::String& problem)
{
    namespace text = quelo::editortext;
    const bool isDump = file.hasFileExtension("syx");
    juce::var root;
    // For a dump, reading index 0 shows whether the file is usable; its five rows are then listed
    // without looking at root.
    const auto result = isDump ? quelo::readPatternPreset(file, 0, root) : quelo::input::parseJsonFile(file, root);
    if (result.failed() || !isJsonObject(root))
    {
        problem = result.getErrorMessage();
        return -1;
    }

    presetSourceFile = file;
    // While this is set, presetSelected returns at once, so filling the box cannot start an
    // import.
    fillingPresetBox = true;
    presetBox.clear(juce::dontSendNotification);
    const auto format = root.getProperty("format", {}).toString();
    const auto presets = root.getProperty("presets", {});

    int selectedId = 1;
    if (isDump)
    {
        for (int id = 1; id <= 5; ++id)
            presetBox.addItem(text::synthPart(id), id);
    }
    else if (format == quelo::presetkeys::libraryFormat && presets.isArray())
    {
        // Stays 0 until an entry with a preset object turns up. If the first of three entries
        // lacks one, its row is listed but disabled, and id 2 is selected. Unusable entries keep
        // their id so that id - 1 remains the index in the file's array.
        selectedId = 0;
        for (int i = 0; i < presets.size(); ++i)
        {
            const int id = i + 1;
            const auto& entry = presets[i];
            juce::String name = text::libraryRow(id);
            bool enabled = false;
            if (isJsonObject(entry))
            {
                const auto given = quelo::input::shownText(entry.getProperty("name", {})).trim();
                if (given.isNotEmpty())
                    name = given;
                enabled = isJsonObject(entry.getProperty("preset", {}));
            }
            presetBox.addItem(name, id);
            presetBox.setItemEnabled(id, enabled);
            if (enabled && selectedId == 0)
                selectedId = id;
        }
    }
    else
    {
        presetBox.addItem(quelo::input::shownName(file.getFileNameWithoutExtension()), 1);
    }
    // A row chosen elsewhere (the snapshot tool's --index) is shown as chosen.
    if (row && presetBox.indexOfItemId(*row + 1) >= 0)
        selectedId = *row + 1;
    if (selectedId != 0)
        presetBox.setSelectedId(selectedId, juce::dontSendNotification);
    // Taken before refreshSounds runs, while the menu holds only the rows of this file.
    fileRows = *presetBox.getRootMenu();
    refreshSounds();
    fillingPresetBox = false;
    return selectedId;
}

void ZYRVSTAudioProcessorEditor::presetSelected()
{
    if (fillingPresetBox)
        return;
    const int id = presetBox.getSelectedId();
    // Ids from firstSoundId up belong to sounds, lower ones to rows of the listed file, so this
    // test must come before an id is turned into a row index.
    if (id >= firstSoundId)
    {
        showImportStatus(importSound(id));
        return;
    }
    // The file may have been moved or deleted since it was listed, and the id is 0 when no row is
    // selected.
    if (!presetSourceFile.existsAsFile() || id <= 0)
        return;
    showImportStatus(applySoundChange([&] { return processorRef.importQueloPresetJson(presetSourceFile, id - 1); }));
}

void ZYRVSTAudioProcessorEditor::randomizeSound()
{
    // The change writes the status line itself, so the empty message it returns is not passed to
    // showImportStatus, which would judge it as an import's result.
    applySoundChange(
        [this]
        {
            seedLabel.setText(quelo::editortext::seed(processorRef.randomizeSound()), juce::dontSendNotification);
            // Not the last import's message, which would now describe another sound.
            seedLabel.setTooltip(quelo::editortext::copySeedTip);
            return juce::String();
        });
}

void ZYRVSTAudioProcessorEditor::loadPcmBankClicked()
{
    pcmChooser = makeChooser(quelo::editortext::pcmDialogTitle, quelo::editortext::pcmPatterns, pcmBankStartFolder());
    pcmChooser->launchAsync(openFileFlags,
                            [this](const juce::FileChooser& chooser)
                            {
                                const auto file = chooser.getResult();
                                if (file.existsAsFile())
                                {
                                    const auto alert = loadPcmBankFile(file);
                                    juce::AlertWindow::showMessageBoxAsync(alert.icon, alert.title, alert.message);
                                }
                                pcmChooser.reset();
                            });
}

ZYRVSTAudioProcessorEditor::PcmBankAlert ZYRVSTAudioProcessorEditor::loadPcmBankFile(const juce::File& file)
{
    // The next bank is looked for beside this one, whether it loads or not.
    quelo::windowsettings::savePcmBankFolder(quelo::windowsettings::settingsFile(),
                                             file.isDirectory() ? file : file.getParentDirectory());
    const auto message = processorRef.loadPcmBank(file);
    // Asked after the load, so the label follows what the processor now reports. An empty name
    // leaves the label's text as it was.
    const auto name = processorRef.getLoadedPcmBankName();
    if (name.isNotEmpty())
        pcmLabel.setText(quelo::editortext::pcmSource(name), juce::dontSendNotification);
    const auto icon =
        zyr::pcmreport::isSuccess(message) ? juce::MessageBoxIconType::InfoIcon : juce::MessageBoxIconType::WarningIcon;
    return { icon, quelo::editortext::pcmAlertTitle, message };
}

// Runs the change at once, on the caller's thread, and returns its message untouched. The displays
// are refreshed whether the change succeeded or not, so callers need not look at the message
// first.
juce::String ZYRVSTAudioProcessorEditor::applySoundChange(const std::function<juce::String()>& change)
{
    // The type selector follows the new sound through its attachment; that is not a choice made
    // here, so it must not reset the wave the sound brings.
    applyingSound = true;
    const auto message = change();
    applyingSound = false;
    oscTypeGestures.takeEndedGesture();

    updateWaveChoices(false);
    updateOscEditDisplay();
    modSpeedDial.refreshDisplay();
    for (int slot = 0; slot < 3; ++slot)
        updateFxDisplay(slot);
    return message;
}

void ZYRVSTAudioProcessorEditor::statusLineClicked()
{
    if (const auto alert = statusLineAlert())
        juce::AlertWindow::showMessageBoxAsync(alert->icon, alert->title, alert->message);
}

// Decides what a click on the status line does. A seed is copied to the clipboard here, as a side
// effect, and gives no alert; an import's message is returned for the caller to show.
std::optional<ZYRVSTAudioProcessorEditor::PcmBankAlert> ZYRVSTAudioProcessorEditor::statusLineAlert()
{
    namespace text = quelo::editortext;
    const auto shown = seedLabel.getText();
    if (shown.startsWith(text::seedPrefix) && shown != text::noSeed)
    {
        juce::SystemClipboard::copyTextToClipboard(shown); // to note the sound down, or to share it
        return std::nullopt;
    }
    const auto message = seedLabel.getTooltip();
    // The copy tip is only a hint for the seed, not a message, so it opens no box.
    if (message.isEmpty() || message == text::copySeedTip)
        return std::nullopt;
    // Failure is recognised by the label's exact text, so whatever reports a failed import must
    // set importFailed unchanged.
    const bool failed = shown == text::importFailed;
    return PcmBankAlert{ failed ? juce::MessageBoxIconType::WarningIcon : juce::MessageBoxIconType::InfoIcon, shown,
                         message };
}

void ZYRVSTAudioProcessorEditor::showImportStatus(const juce::String& message)
{
    // The label gets only the short verdict, judged by how the message starts. The full message
    // goes into the tooltip, where statusLineAlert finds it on a click.
    seedLabel.setText(importSucceeded(message) ? quelo::editortext::presetLoaded : quelo::editortext::importFailed,
                      juce::dontSendNotification);
    seedLabel.setTooltip(message);
}
