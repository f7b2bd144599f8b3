/*
 * Keeps named sounds in one JSON preset library on disk and lists the rows of such a library. A
 * save reads the library, has the functions of PresetWriter.h build a changed one in memory, and
 * writes its text out whole. Saving takes a lock; reading, asking for a name and listing do not.
 * readLibrary and saveSound report a failure with its reason, while holdsSound and soundsIn turn
 * an unreadable file into false or an empty list.
 */
#include "presets/UserLibrary.h"

#include "common/InputLimits.h"
#include "common/OutputFiles.h"
#include "common/UserFolders.h"
#include "presets/ImportMessages.h"
#include "presets/PresetKeys.h"
#include "presets/PresetWriter.h"

namespace quelo::userlibrary
{
namespace
{
bool isLibrary(const juce::var& root)
{
    return root.getDynamicObject() != nullptr &&
           root.getProperty("format", {}).toString() == quelo::presetkeys::libraryFormat &&
           root.getProperty("presets", {}).isArray();
}
} // namespace

juce::File userLibraryFile()
{
    return quelo::userDataFolder().getChildFile("presets").getChildFile("user-library.json");
}

juce::Result readLibrary(const juce::File& file, juce::var& library)
{
    namespace text = quelo::importtext;
    // Cleared first and set only at the end, so the caller holds a void library after a failure as
    // well as after a missing file; only the result tells the two apart.
    library = juce::var();
    // Only a name that holds nothing at all is an empty library; a link to nowhere is not.
    if (quelo::output::whatNameHolds(file) == quelo::output::NameHolds::nothing)
        return juce::Result::ok();
    juce::var root;
    if (const auto read = quelo::input::parseJsonFile(file, root); read.failed())
        return juce::Result::fail(text::userLibraryUnreadable(file.getFullPathName(), read.getErrorMessage()));
    if (!isLibrary(root))
        return juce::Result::fail(text::userLibraryNotALibrary(file.getFullPathName()));
    library = root;
    return juce::Result::ok();
}

bool holdsSound(const juce::File& file, const juce::String& name)
{
    juce::var library;
    return readLibrary(file, library).wasOk() && quelo::libraryHasSound(library, name);
}

juce::Result saveSound(const juce::File& file, const juce::String& name, const juce::var& preset)
{
    namespace text = quelo::importtext;
    if (name.trim().isEmpty())
        return juce::Result::fail(text::soundNameEmpty);
    // The lock file lies in this same folder, so the folder has to exist before the lock is taken.
    if (!file.getParentDirectory().createDirectory())
        return juce::Result::fail(text::userLibraryNotWritten(file.getFullPathName(), text::folderNotMade));
    // The app and a host saving at once take turns, so that neither writes over the sound the
    // other just added; a stuck one is not waited for.
    const quelo::output::FileLock lock(file.getSiblingFile(file.getFileName() + ".lock"));
    if (!lock.isLocked())
        return juce::Result::fail(text::userLibraryNotWritten(file.getFullPathName(), text::libraryLocked));
    // Read only once the lock is held: a copy read earlier could lack a row another program has
    // just written, and saving it would drop that row.
    juce::var library;
    if (const auto read = readLibrary(file, library); read.failed())
        return read;
    // Void can only mean that there was no file: a failed read has returned above, and a library
    // that was read is an object.
    const auto updated = library.isVoid() ? quelo::libraryWithOneSound(name.trim(), preset)
                                          : quelo::libraryWithSound(library, name.trim(), preset);
    const auto json = quelo::libraryText(updated);
    if ((juce::int64) json.getNumBytesAsUTF8() > quelo::input::maxFileBytes)
        return juce::Result::fail(text::userLibraryFull(file.getFullPathName()));
    const auto written =
        quelo::output::writeWholeFile(file,
                                      [&json](const juce::File& temporary)
                                      {
                                          juce::FileOutputStream stream(temporary);
                                          // A write may only fill the stream's buffer, so the
                                          // status is asked after the flush, when a full disk
                                          // shows.
                                          return stream.openedOk() &&
                                                 stream.write(json.toRawUTF8(), json.getNumBytesAsUTF8()) &&
                                                 (stream.flush(), stream.getStatus().wasOk());
                                      });
    if (written.failed())
        return juce::Result::fail(text::userLibraryNotWritten(file.getFullPathName(), written.getErrorMessage()));
    return juce::Result::ok();
}

juce::String categoryOf(const juce::String& name)
{
    constexpr int longestCategory = 24; // a longer prefix is taken for part of a name, not a category
    // Without a colon, upToFirstOccurrenceOf gives the whole text, and "Rubber Saw" would become
    // its own category.
    if (!name.containsChar(':'))
        return {};
    const auto prefix = quelo::input::shownText(name.upToFirstOccurrenceOf(":", false, false)).trim();
    return prefix.length() <= longestCategory ? prefix : juce::String();
}

std::vector<Sound> soundsIn(const juce::File& library, bool isUsers)
{
    std::vector<Sound> sounds;
    juce::var root;
    if (library == juce::File() || quelo::input::parseJsonFile(library, root).failed() || !isLibrary(root))
        return sounds;
    // The array belongs to root, which must outlive this reference; isLibrary has made sure that
    // there is one.
    const auto& rows = *root.getProperty("presets", {}).getArray();
    for (int row = 0; row < rows.size(); ++row)
    {
        const auto& entry = rows.getReference(row);
        const auto name = entry.getProperty("name", {}).toString().trim();
        if (name.isEmpty() || entry.getProperty("preset", {}).getDynamicObject() == nullptr)
            continue;
        // The row counts skipped entries too: with a nameless entry at 1, its neighbours keep rows
        // 0 and 2.
        sounds.push_back({ library, row, name, quelo::input::shownText(name).trim(), categoryOf(name), isUsers });
    }
    return sounds;
}
} // namespace quelo::userlibrary
