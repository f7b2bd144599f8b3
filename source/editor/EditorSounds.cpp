// The factory and user sounds under the selector's file rows, stepping through them, and saving
// the sound as one of the user's own.
#include "editor/EditorTexts.h"
#include "editor/PluginEditor.h"
#include "presets/FactoryLibrary.h"
#include "presets/PresetWriter.h"

#include <map>
#include <vector>

namespace
{
namespace text = quelo::editortext;

// The test is a range, so the command ids must stay in one run with previousSoundId lowest and
// saveSoundId highest; an id added between them counts as a command too.
bool isCommand(int id)
{
    return id >= ZYRVSTAudioProcessorEditor::previousSoundId && id <= ZYRVSTAudioProcessorEditor::saveSoundId;
}
} // namespace

// An empty File stands for a factory folder that was not found. Whether the library file exists
// inside a found folder is not checked here.
juce::File ZYRVSTAudioProcessorEditor::installedFactoryLibrary()
{
    const auto folder = quelo::factory::findFactoryFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile(quelo::factory::libraryFileName);
}

// Both paths are kept, so that refreshSounds can read the libraries again after a save without
// being told where they are.
void ZYRVSTAudioProcessorEditor::listSounds(const juce::File& factoryLibrary, const juce::File& userLibrary)
{
    factoryLibraryFile = factoryLibrary;
    userLibraryFile = userLibrary;
    refreshSounds();
}

void ZYRVSTAudioProcessorEditor::refreshSounds()
{
    const int selected = presetBox.getSelectedId();
    // chosen points into sounds, which is replaced below. The name and the owner flag are copied
    // out first, as the pointer dangles after that.
    const auto* chosen = soundFor(selected);
    const auto chosenName = chosen != nullptr ? chosen->name : juce::String();
    const bool chosenIsUsers = chosen != nullptr && chosen->isUsers;

    // Factory sounds come first and the user's follow. The menu ids are built from positions in
    // this vector, and the separator in each category relies on this order.
    sounds = quelo::userlibrary::soundsIn(factoryLibraryFile, false);
    for (auto& sound : quelo::userlibrary::soundsIn(userLibraryFile, true))
        sounds.push_back(std::move(sound));

    // The file's rows stay as they were listed; the sounds follow them.
    const juce::ScopedValueSetter<bool> filling(fillingPresetBox, true);
    presetBox.clear(juce::dontSendNotification);
    auto& menu = *presetBox.getRootMenu();
    for (juce::PopupMenu::MenuItemIterator row(fileRows); row.next();)
        menu.addItem(row.getItem());
    if (!sounds.empty())
    {
        if (fileRows.getNumItems() > 0)
            menu.addSeparator();
        menu.addSectionHeader(text::soundsHeading);
    }
    // One pass files each sound under its category, in the order the categories first come, so
    // that a library of many categories costs no more than one of few.
    std::vector<std::vector<size_t>> filed;
    juce::StringArray categories;
    // Maps a category to its position in both filed and categories, which must grow together.
    std::map<juce::String, size_t> categoryIndex;
    for (size_t i = 0; i < sounds.size(); ++i)
    {
        const auto category =
            sounds[i].category.isNotEmpty() ? sounds[i].category : juce::String(text::uncategorisedSounds);
        // filed.size() is the position a new category would get; for a known one emplace changes
        // nothing and returns the entry already there. Sounds in Bass, Lead, Bass give filed = {0,
        // 2}, {1}.
        const auto [at, added] = categoryIndex.emplace(category, filed.size());
        if (added)
        {
            categories.add(category);
            filed.emplace_back();
        }
        filed[at->second].push_back(i);
    }
    for (size_t c = 0; c < filed.size(); ++c)
    {
        juce::PopupMenu sub;
        bool usersStarted = false, factoryListed = false;
        for (const auto i : filed[c])
        {
            const auto& sound = sounds[i];
            // A category holding only the user's sounds gets no separator, as nothing stands above
            // them.
            if (sound.isUsers && !usersStarted && factoryListed)
                sub.addSeparator(); // the user's own after the factory's
            usersStarted = usersStarted || sound.isUsers;
            factoryListed = factoryListed || !sound.isUsers;
            // The id carries the index in sounds, not the place in the menu, so grouping by
            // category does not disturb the way back through soundFor.
            sub.addItem(firstSoundId + (int) i, sound.shown);
        }
        menu.addSubMenu(categories[(int) c], sub);
    }
    presetBox.setTextWhenNothingSelected(sounds.empty() && fileRows.getNumItems() == 0
                                             ? juce::String(text::noPresetLibrary)
                                             : juce::String(text::chooseSound));

    // The same entry stays chosen; a sound found again by its name, as a save renumbers nothing else.
    int again = selected < firstSoundId ? selected : 0;
    // Ids below firstSoundId are not sounds and are kept as they are. A sound's index may have
    // shifted, so it is looked up by name and owner; a factory and a user sound may share a name.
    for (size_t i = 0; i < sounds.size() && selected >= firstSoundId; ++i)
        if (sounds[i].name == chosenName && sounds[i].isUsers == chosenIsUsers)
        {
            again = firstSoundId + (int) i; // the first of that name, the row a save replaces
            break;
        }
    // The row may be gone after the rebuild; then nothing is selected and the box shows its
    // placeholder text.
    if (again != 0 && presetBox.indexOfItemId(again) >= 0)
        presetBox.setSelectedId(again, juce::dontSendNotification);
}

// Gives null for an id that is no listed sound. The pointer is good only until refreshSounds
// rebuilds the list.
const quelo::userlibrary::Sound* ZYRVSTAudioProcessorEditor::soundFor(int id) const
{
    const auto index = (size_t) (id - firstSoundId);
    return id >= firstSoundId && index < sounds.size() ? &sounds[index] : nullptr;
}

void ZYRVSTAudioProcessorEditor::addSoundCommands(juce::PopupMenu& menu)
{
    menu.addSeparator();
    juce::PopupMenu::Item previous(text::previousSound), next(text::nextSound);
    previous.itemID = previousSoundId;
    previous.shortcutKeyDescription = text::previousSoundKey;
    next.itemID = nextSoundId;
    next.shortcutKeyDescription = text::nextSoundKey;
    const bool anyRow = presetBox.getNumItems() > 0;
    menu.addItem(previous.setEnabled(anyRow));
    menu.addItem(next.setEnabled(anyRow));
    menu.addItem(saveSoundId, text::saveSoundItem());
}

// True means the id was a command and has been dealt with here; false leaves it to the caller as
// an ordinary row.
bool ZYRVSTAudioProcessorEditor::soundCommandChosen(int id)
{
    if (!isCommand(id))
        return false;
    if (id == saveSoundId)
        saveSoundClicked();
    else
        stepSound(id == nextSoundId ? +1 : -1);
    return true;
}

bool ZYRVSTAudioProcessorEditor::soundStepKey(const juce::KeyPress& key)
{
    const auto character = key.getTextCharacter();
    // Some layouts type the brackets with AltGr, which Windows reports as Ctrl+Alt; Ctrl or
    // Command alone belongs to the host's shortcuts.
    const auto mods = key.getModifiers();
    // Ctrl alone with the key is turned away here, while Ctrl and Alt together go on to the
    // character test.
    const bool altGr = mods.isCtrlDown() && mods.isAltDown();
    if ((mods.isCtrlDown() || mods.isCommandDown()) && !altGr)
        return false;
    const auto previous = (juce::juce_wchar) text::previousSoundKey[0], next = (juce::juce_wchar) text::nextSoundKey[0];
    if (character != previous && character != next)
        return false;
    stepSound(character == next ? +1 : -1);
    return true;
}

// Steps through the rows in the order the menu shows them, which differs from id order once sounds
// are grouped by category.
void ZYRVSTAudioProcessorEditor::stepSound(int direction)
{
    std::vector<int> ids;
    // The iterator goes into submenus as well. Separators and headings have id 0, and a category's
    // own entry is skipped because it only opens a submenu.
    for (juce::PopupMenu::MenuItemIterator item(*presetBox.getRootMenu(), true); item.next();)
        if (item.getItem().itemID != 0 && item.getItem().isEnabled && item.getItem().subMenu == nullptr)
            ids.push_back(item.getItem().itemID);
    if (ids.empty())
        return;
    const auto at = std::find(ids.begin(), ids.end(), presetBox.getSelectedId());
    int index = 0;
    // With nothing selected, a step forward starts at the first row and a step back at the last.
    // Otherwise the ends wrap: with 5 rows, back from 0 gives (0 - 1 + 5) % 5 = 4. Adding the size
    // keeps the remainder from going negative.
    if (at == ids.end())
        index = direction > 0 ? 0 : (int) ids.size() - 1;
    else
        index = ((int) (at - ids.begin()) + direction + (int) ids.size()) % (int) ids.size();
    presetBox.rowChosen(ids[(size_t) index]);
}

juce::String ZYRVSTAudioProcessorEditor::importSound(int id)
{
    const auto* sound = soundFor(id);
    if (sound == nullptr)
        return {};
    // Copied, so that the import does not lean on a pointer into sounds, which a rebuild of the
    // list would leave dangling.
    const auto file = sound->file;
    const int row = sound->row;
    return applySoundChange([&] { return processorRef.importQueloPresetJson(file, row); });
}

juce::String ZYRVSTAudioProcessorEditor::proposedSoundName() const
{
    // One of the user's own is replaced under its name; a factory sound is kept, so a new sound
    // starts in its category.
    const auto* current = soundFor(presetBox.getSelectedId());
    if (current == nullptr)
        return {};
    if (current->isUsers)
        return current->name;
    // A factory sound in the category Bass proposes "Bass: ", ready for a name to be typed after
    // it.
    return current->category.isNotEmpty() ? current->category + ": " : juce::String();
}

void ZYRVSTAudioProcessorEditor::saveSoundClicked()
{
    dismissSoundDialog();
    auto dialog = std::make_unique<juce::AlertWindow>(text::saveDialogTitle, text::saveDialogMessage,
                                                      juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor("name", proposedSoundName(), text::saveDialogField);
    dialog->addButton(text::saveButton, 1, juce::KeyPress(juce::KeyPress::returnKey));
    dialog->addButton(text::cancelButton, 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // Ownership passes to the modal state: the last argument of enterModalState has the window
    // deleted once it is dismissed. soundDialog only refers to it.
    auto* shown = dialog.release();
    soundDialog = shown;
    shown->enterModalState(
        true,
        juce::ModalCallbackFunction::create(
            [safe = juce::Component::SafePointer<ZYRVSTAudioProcessorEditor>(this), shown](int result)
            {
                // The window still exists while its callback runs, so the field can be read here.
                // The editor may have closed meanwhile, which the test of safe catches.
                const auto name = shown->getTextEditorContents("name").trim();
                if (safe != nullptr && result == 1)
                    safe->saveSoundNamed(name);
            }),
        true);
}

// Asks before replacing only when the user's library already holds the name. An empty name skips
// the question, and saveSound reports whatever comes of it.
void ZYRVSTAudioProcessorEditor::saveSoundNamed(const juce::String& name)
{
    if (name.isEmpty() || !quelo::userlibrary::holdsSound(userLibraryFile, name))
    {
        saveSound(name);
        return;
    }
    // A window of our own, as for the name: JUCE's ready-made boxes open later in some versions.
    auto question = std::make_unique<juce::AlertWindow>(text::replaceDialogTitle, text::replaceDialogMessage(name),
                                                        juce::MessageBoxIconType::QuestionIcon, this);
    question->addButton(text::replaceButton, 1, juce::KeyPress(juce::KeyPress::returnKey));
    question->addButton(text::cancelButton, 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // This has to come before soundDialog is set to the question, as it ends by clearing that
    // pointer.
    dismissSoundDialog();
    soundDialog = question.get();
    question.release()->enterModalState(
        true,
        juce::ModalCallbackFunction::create(
            [safe = juce::Component::SafePointer<ZYRVSTAudioProcessorEditor>(this), name](int result)
            {
                if (safe != nullptr && result == 1)
                    safe->saveSound(name);
            }),
        true);
}

void ZYRVSTAudioProcessorEditor::dismissSoundDialog()
{
    // A dialog outlives its window otherwise, blocking the next one, with nothing to save into.
    if (auto* dialog = soundDialog.getComponent(); dialog != nullptr && dialog->isCurrentlyModal())
    {
        // Hidden at once, since the modal state ends and deletes the window only later, from the
        // message loop.
        dialog->setVisible(false);
        // Result 0 is the same as Cancel, so the pending callback saves nothing.
        dialog->exitModalState(0);
    }
    soundDialog = nullptr;
}

juce::Result ZYRVSTAudioProcessorEditor::saveSound(const juce::String& name)
{
    const auto saved =
        quelo::userlibrary::saveSound(userLibraryFile, name, quelo::presetFromParameters(processorRef.apvts));
    if (saved.failed())
    {
        // On failure the list and the selection stay as they were; the label's tooltip carries the
        // reason.
        seedLabel.setText(text::saveFailed, juce::dontSendNotification);
        seedLabel.setTooltip(saved.getErrorMessage());
        return saved;
    }
    seedLabel.setText(text::soundSaved, juce::dontSendNotification);
    seedLabel.setTooltip(text::soundSavedTip(name.trim(), userLibraryFile.getFullPathName()));
    // The list must be read again before the search below, as a new sound has no entry or id until
    // then.
    refreshSounds();
    // refreshSounds restores the former selection, so the saved sound is selected here. Only the
    // user's entries count, or a factory sound of the same name could be taken; no notification is
    // sent, as the sound is already the current one.
    for (size_t i = 0; i < sounds.size(); ++i)
        if (sounds[i].isUsers && sounds[i].name == name.trim())
        {
            presetBox.setSelectedId(firstSoundId + (int) i, juce::dontSendNotification);
            break;
        }
    return saved;
}
