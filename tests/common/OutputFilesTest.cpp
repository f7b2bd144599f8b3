/*
 * Tests quelo::output::writeWholeFile, which hands a temporary file to a callback and puts it in
 * the target's place only when the callback succeeds. The tests cover which targets are refused,
 * when a symbolic link is followed, replaced or rejected, and that a failed write changes nothing.
 * The helpers look at the folder itself, so a changed file type or a leftover temporary file is
 * noticed.
 */
#include "common/OutputFiles.h"
#include "support/FifoFixture.h"
#include "support/PcmFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace quelo::test;

namespace
{
juce::Result writeText(const juce::File& target, const char* text)
{
    // The callback's result decides the outcome: false means that the target must not be touched.
    return quelo::output::writeWholeFile(target, [text](const juce::File& temporary)
                                         { return temporary.replaceWithText(text); });
}

mode_t typeOf(const juce::File& file)
{
    struct stat info = {};
    // lstat describes a link itself, where stat would describe its target, so a link replaced by a
    // file shows up here. A missing file gives 0, which matches no type.
    return ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

juce::StringArray namesIn(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        names.add(entry.getFileName());
    // Folder listings come in no fixed order, so the names are sorted before they are compared.
    names.sort(false);
    return names;
}
} // namespace

// Works through the kinds of target in one folder, then compares the full listing at the end, so
// the names created on the way matter.
TEST(OutputFiles, OnlyRegularFilesAreReplacedAndLinksAreFollowed)
{
    TempFolder dir;
    Fifo fifo(dir / "pipe.wav");
    ASSERT_TRUE(fifo.wasCreated());
    (dir / "folder.wav").createDirectory();
    (dir / "old.wav").replaceWithText("old");
    ::chmod((dir / "old.wav").getFullPathName().toRawUTF8(), 0640);
    (dir / "target.wav").replaceWithText("old");
    ASSERT_TRUE((dir / "target.wav").createSymbolicLink(dir / "link.wav", true));
    // later.wav does not exist yet, so this link points at nothing until a write through it
    // creates the file.
    ASSERT_TRUE((dir / "later.wav").createSymbolicLink(dir / "dangling.wav", true));
    ASSERT_TRUE(juce::File("/dev/null").createSymbolicLink(dir / "null.wav", true));

    const auto path = [&dir](const char* name) { return (dir / name).getFullPathName(); };
    EXPECT_EQ(writeText(dir / "pipe.wav", "new").getErrorMessage(),
              "'" + path("pipe.wav") + "' is not a regular file (a device, pipe or socket); it is left as it is");
    // The message alone would not show that the FIFO is still there, so its type is checked too.
    EXPECT_EQ(typeOf(dir / "pipe.wav"), (mode_t) S_IFIFO);

    EXPECT_EQ(writeText(dir / "folder.wav", "new").getErrorMessage(),
              "'" + path("folder.wav") + "' is a folder; give the name of a file to write");
    EXPECT_TRUE((dir / "folder.wav").isDirectory());

    EXPECT_EQ(writeText(dir / "null.wav", "new").getErrorMessage(),
              "'" + path("null.wav") + "' is not a regular file (a device, pipe or socket); it is left as it is");
    // Moving a file over the link's target would have replaced the system's null device.
    EXPECT_EQ(typeOf(juce::File("/dev/null")), (mode_t) S_IFCHR);
    EXPECT_EQ(typeOf(dir / "null.wav"), (mode_t) S_IFLNK);

    // A link stays a link and its target gets the file; one whose target is not there yet creates it.
    EXPECT_TRUE(writeText(dir / "link.wav", "new").wasOk());
    EXPECT_EQ(typeOf(dir / "link.wav"), (mode_t) S_IFLNK);
    EXPECT_EQ((dir / "target.wav").loadFileAsString(), "new");
    EXPECT_TRUE(writeText(dir / "dangling.wav", "new").wasOk());
    EXPECT_EQ(typeOf(dir / "dangling.wav"), (mode_t) S_IFLNK);
    EXPECT_EQ((dir / "later.wav").loadFileAsString(), "new");

    // A regular file is replaced whole and keeps its permissions.
    EXPECT_TRUE(writeText(dir / "old.wav", "new").wasOk());
    EXPECT_EQ((dir / "old.wav").loadFileAsString(), "new");
    struct stat info = {};
    ::stat((dir / "old.wav").getFullPathName().toRawUTF8(), &info);
    // 0640 was set before the write. A new temporary file has permissions of its own, so the old
    // ones must be carried over.
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // ".." in a link goes up from the folder that really holds the link, not from the name it was reached by.
    (dir / "deep/dir").createDirectory();
    (dir / "deep/target.wav").replaceWithText("old");
    (dir / "keep.wav").replaceWithText("keep");
    ASSERT_TRUE((dir / "deep/dir").createSymbolicLink(dir / "alias", true));
    // Uses the system call to store the relative text as it stands. Reached as alias/out.wav, ".."
    // must lead from deep/dir to deep and so to deep/target.wav; working on the name alone would
    // give target.wav in the top folder.
    ASSERT_EQ(::symlink("../target.wav", (dir / "deep/dir/out.wav").getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE(writeText(dir / "alias/out.wav", "new").wasOk());
    EXPECT_EQ((dir / "deep/target.wav").loadFileAsString(), "new");
    EXPECT_EQ((dir / "keep.wav").loadFileAsString(), "keep");
    // Removes what this step added, so that the listing below holds only the earlier names. The
    // false keeps the deletion from following the alias link.
    for (const char* name : { "alias", "deep", "keep.wav" })
        (dir / name).deleteRecursively(false);

    EXPECT_EQ(writeText(dir / "no/such/x.wav", "new").getErrorMessage(),
              "cannot write '" + path("no/such/x.wav") + "': its folder does not exist");
    EXPECT_FALSE(fifo.someoneBlocked());
    // later.wav is new, created through dangling.wav. A temporary file left by a write or a
    // refusal would appear as an extra name.
    EXPECT_EQ(namesIn(dir.folder), juce::StringArray({ "dangling.wav", "folder.wav", "later.wav", "link.wav",
                                                       "null.wav", "old.wav", "pipe.wav", "target.wav" }))
        << "no temporary file is left";
}

TEST(OutputFiles, AFailedWriteLeavesTheOldFileAndNoTemporaryOne)
{
    TempFolder dir;
    (dir / "keep.wav").replaceWithText("old");
    const auto failed = quelo::output::writeWholeFile(dir / "keep.wav",
                                                      [](const juce::File& temporary)
                                                      {
                                                          // Writes part of the content before failing, so a
                                                          // half-written temporary file exists and has to be
                                                          // cleaned up.
                                                          temporary.replaceWithText("half");
                                                          return false;
                                                      });
    EXPECT_EQ(failed.getErrorMessage(), "cannot write '" + (dir / "keep.wav").getFullPathName() + "'");
    EXPECT_EQ((dir / "keep.wav").loadFileAsString(), "old");
    EXPECT_EQ(namesIn(dir.folder), juce::StringArray({ "keep.wav" }));
}

// With LinkAtName::replace the link itself gives way to the new file, in contrast to the default,
// which writes to the link's target.
TEST(OutputFiles, ANameTheProgramChoseHasItsLinkReplacedNeverWrittenThrough)
{
    TempFolder dir;
    const auto victim = dir / "victim.txt", name = dir / "01-row.wav";
    victim.replaceWithText("keep me");
    ASSERT_TRUE(victim.createSymbolicLink(name, true));
    const auto write = [](const juce::File& temporary) { return temporary.replaceWithText("rendered"); };
    ASSERT_TRUE(quelo::output::writeWholeFile(name, write, quelo::output::LinkAtName::replace).wasOk());
    EXPECT_EQ(typeOf(name), (mode_t) S_IFREG);
    EXPECT_EQ(name.loadFileAsString(), "rendered");
    // The old target must keep its text; a write through the link would have changed it.
    EXPECT_EQ(victim.loadFileAsString(), "keep me");

    // A folder or a FIFO at the name stays refused.
    name.deleteFile();
    ASSERT_TRUE(name.createDirectory());
    // The replace mode applies to links only and does not permit removing other kinds of entry.
    EXPECT_TRUE(quelo::output::writeWholeFile(name, write, quelo::output::LinkAtName::replace).failed());
    name.deleteRecursively();
    Fifo fifo(name);
    ASSERT_TRUE(fifo.wasCreated());
    EXPECT_TRUE(quelo::output::writeWholeFile(name, write, quelo::output::LinkAtName::replace).failed());
    EXPECT_FALSE(fifo.someoneBlocked());
}

// In a sticky folder that everyone can write to, a link is followed only if it belongs to the
// folder's owner or to the user who is writing.
TEST(OutputFiles, ALinkOfSomeoneElsesInASharedStickyFolderIsNotFollowed)
{
    // As the kernel's protection of such folders does: /tmp is one.
    if (::geteuid() != 0)
        GTEST_SKIP() << "making files of other owners needs root";
    TempFolder dir;
    const auto shared = dir / "shared", victim = dir / "victim.txt";
    ASSERT_TRUE(shared.createDirectory());
    victim.replaceWithText("keep me");
    // The leading 1 is the sticky bit and 777 lets all users write, the same mode that /tmp
    // usually has.
    ASSERT_EQ(::chmod(shared.getFullPathName().toRawUTF8(), 01777), 0);
    const auto link = shared.getChildFile("out.wav");
    ASSERT_TRUE(victim.createSymbolicLink(link, true));

    struct Case
    {
        const char* name;
        uid_t folderOwner, linkOwner;
        bool followed;
    };
    // The ids are plain numbers and need no matching accounts, since chown by root accepts them as
    // they are.
    const Case cases[] = {
        { "another user's link in another user's folder", 1001, 1002, false },
        { "the folder owner's link", 1001, 1001, true },
        { "the user's own link", 1001, ::geteuid(), true },
    };
    for (const auto& c : cases)
    {
        // A followed link overwrites this file, so its text is reset before the next case.
        victim.replaceWithText("keep me");
        ASSERT_EQ(::chown(shared.getFullPathName().toRawUTF8(), c.folderOwner, 0), 0);
        // lchown changes the owner of the link; chown would follow it and change the victim
        // instead.
        ASSERT_EQ(::lchown(link.getFullPathName().toRawUTF8(), c.linkOwner, 0), 0);
        const auto written = writeText(link, "written");
        EXPECT_EQ(written.wasOk(), c.followed) << c.name;
        // Checks the target as well as the result, so a refusal that came after the write would
        // still fail.
        EXPECT_EQ(victim.loadFileAsString(), c.followed ? "written" : "keep me") << c.name;
        if (!c.followed)
        {
            EXPECT_TRUE(written.getErrorMessage().contains("link in a folder shared by all users"))
                << written.getErrorMessage();
        }
    }
    // Without the sticky bit the folder protects nothing, and the link is followed as before.
    ASSERT_EQ(::chmod(shared.getFullPathName().toRawUTF8(), 0777), 0);
    // The folder still belongs to 1001 from the last case, so the owners are those of the refused
    // first case and only the sticky bit differs.
    ASSERT_EQ(::lchown(link.getFullPathName().toRawUTF8(), 1002, 0), 0);
    EXPECT_TRUE(writeText(link, "again").wasOk());
    EXPECT_EQ(victim.loadFileAsString(), "again");
}
