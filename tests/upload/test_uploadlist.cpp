/*
 * Tests UploadList, which keeps the ordered paths of pictures to upload and saves them to its list
 * file as CRLF lines after each change. It deletes a file only when that file is a copy the
 * program itself wrote into the work folder. The file also tests WriteTextList and ReadTextList
 * against their size limit. A leading ';' on an entry is kept when stored but ignored when entries
 * are matched. The fixture builds the list over test::UploadFolders settings; tests change those
 * settings directly, and the list uses the new values on its next call. Answers given to
 * test::ScriptedMessages are used in order.
 */
#include <gtest/gtest.h>

#include "foundation/TextListFile.h"
#include "support/ScriptedMessages.h"
#include "upload/UploadFixtures.h"
#include "upload/UploadList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace palvo;
using palvo::test::fileBytes;
using palvo::test::putFile;

namespace {

const QString kConfirmDelete = "Are you sure you want to delete this modified file?";

class UploadListTest : public ::testing::Test {
protected:
    test::UploadFolders env;
    UploadList list{env.settings, env.folders};

    // The work directory always ends in '/', so a bare file name can be appended.
    QString work(const QString& name) { return list.GetWorkDirectory() + name; }
    QByteArray stored() { return fileBytes(list.listFilePath()); }
    // A copy the program wrote into the work folder, as the save for upload does.
    QString programCopy(const QString& name) {
        const QString copy = work(name);
        EXPECT_TRUE(putFile(copy, "edited for the frame"));
        // Noting the copy is what makes it the program's own; a listed file that was never noted
        // stays on disk when removed.
        list.NoteWorkCopy(copy);
        return copy;
    }
    // Files that a removal moves away land in the freedesktop trash under the generic data
    // location.
    static QStringList trashed() {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                    "/Trash/files")
            .entryList(QDir::Files);
    }
};

// The list is saved from the first add on. A duplicate is dropped whether or not it carries the
// ';' marker, an empty name is ignored, and case counts, so "/p/A.jpg" becomes a third entry.
TEST_F(UploadListTest, AddsEachPictureOnceInOrderAndSavesEveryTime) {
    list.AddToUploadList("/p/b.jpg");
    EXPECT_EQ(stored(), "/p/b.jpg\r\n");
    list.AddToUploadList("/p/a.jpg");
    list.AddToUploadList("/p/b.jpg");
    list.AddToUploadList(";/p/a.jpg");
    list.AddToUploadList("");
    // Two names that differ in case are two files.
    list.AddToUploadList("/p/A.jpg");
    EXPECT_EQ(list.entries(), (QStringList{"/p/b.jpg", "/p/a.jpg", "/p/A.jpg"}));
    EXPECT_EQ(stored(), "/p/b.jpg\r\n/p/a.jpg\r\n/p/A.jpg\r\n");
}

// Lookup returns the index, ignores the marker on either side, is case-sensitive and needs the
// whole path: "/p/x" does not find "/p/x.jpg" and gives -1.
TEST_F(UploadListTest, FindsMarkedAndBareEntriesByEitherForm) {
    list.AddToUploadList(";/p/Photo.jpg");
    list.AddToUploadList("/p/x.jpg");
    EXPECT_EQ(list.FindInUploadList("/p/Photo.jpg"), 0);
    EXPECT_EQ(list.FindInUploadList(";/p/Photo.jpg"), 0);
    EXPECT_EQ(list.FindInUploadList(";/p/x.jpg"), 1);
    EXPECT_EQ(list.FindInUploadList("/p/photo.jpg"), -1);
    EXPECT_EQ(list.FindInUploadList("/p/x"), -1);
}

// A noted work copy asks before it goes. Cancel returns false and keeps both the entry and the
// file. OK, given with the marked form, removes the entry, moves the file to the trash and saves
// an empty list.
TEST_F(UploadListTest, RemovingAWorkCopyAsksAndCancelKeepsEntryAndFile) {
    const QString copy = programCopy("edited.jpg");
    list.AddToUploadList(copy);
    test::ScriptedMessages messages(true);
    messages.answers = {mrCancel};
    EXPECT_FALSE(list.RemoveFromUploadList(copy));
    EXPECT_EQ(messages.asked, QStringList{"Confirmation: " + kConfirmDelete});
    EXPECT_EQ(list.FindInUploadList(copy), 0);
    EXPECT_TRUE(QFile::exists(copy));

    messages.answers = {mrOK};
    EXPECT_TRUE(list.RemoveFromUploadList(";" + copy));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(trashed().contains("edited.jpg"));
    EXPECT_EQ(stored(), "");
}

// Taking a picture off the list never costs the user a picture: only a
// listed copy the program wrote into the work folder leaves it, and only to
// the trash. The work folder may well be a folder of the user's pictures.
TEST_F(UploadListTest, OnlyTheProgramsOwnListedCopiesLeaveTheWorkFolder) {
    // Confirmation is off, so nothing is asked, and the work folder is a folder of the user's
    // pictures.
    env.settings.ConfirmDeleteUploadPic = false;
    env.settings.WorkFolder = env.path("My Pictures");
    const QString users = work("users.jpg");
    ASSERT_TRUE(putFile(users, "the user's picture"));
    list.AddToUploadList(users);
    const QString unlisted = programCopy("unlisted.jpg");
    const QString replaced = programCopy("replaced.jpg");
    // The noted copy is deleted and written again, as a user would do; a file recreated at a noted
    // path no longer counts as the program's copy.
    ASSERT_TRUE(QFile::remove(replaced));
    ASSERT_TRUE(putFile(replaced, "the user's picture under that name"));
    list.AddToUploadList(replaced);
    const QString copy = programCopy("copy.jpg");
    list.AddToUploadList(copy);

    test::ScriptedMessages messages(true);
    // Every removal reports true, even for "unlisted", which was never on the list.
    for (const QString& path : {users, unlisted, replaced, copy})
        EXPECT_TRUE(list.RemoveFromUploadList(path));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(fileBytes(users), "the user's picture");
    EXPECT_EQ(fileBytes(unlisted), "edited for the frame");
    EXPECT_EQ(fileBytes(replaced), "the user's picture under that name");
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(trashed().contains("copy.jpg"));
    EXPECT_TRUE(messages.log.isEmpty());
}

// A file outside the work folder and a file in a subfolder of it both leave the list without a
// question and stay on disk.
TEST_F(UploadListTest, RemovingAnOriginalNeverDeletesItsFile) {
    const QString original = env.path("pictures/a.jpg");
    const QString inSubfolder = work("sub/b.jpg");
    ASSERT_TRUE(putFile(original, "x"));
    ASSERT_TRUE(putFile(inSubfolder, "x"));
    list.AddToUploadList(original);
    list.AddToUploadList(inSubfolder);
    test::ScriptedMessages messages(true);
    EXPECT_TRUE(list.RemoveFromUploadList(original));
    EXPECT_TRUE(list.RemoveFromUploadList(inSubfolder));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(QFile::exists(original));
    EXPECT_TRUE(QFile::exists(inSubfolder));
    EXPECT_TRUE(messages.log.isEmpty());
}

// A separator is added and the folder is created on demand. Only direct children count as inside,
// matching is case-sensitive, the ';' marker is ignored, and the folder itself is not inside.
TEST_F(UploadListTest, WorkFolderSettingWithoutSeparatorCountsAsTheWorkFolder) {
    env.settings.WorkFolder = env.path("My Work");
    EXPECT_EQ(list.GetWorkDirectory(), env.path("My Work/"));
    EXPECT_TRUE(QFileInfo(env.path("My Work")).isDir());
    EXPECT_TRUE(list.InWorkFolder(env.path("My Work/a.jpg")));
    EXPECT_TRUE(list.InWorkFolder(";" + env.path("My Work/a.jpg")));
    EXPECT_FALSE(list.InWorkFolder(env.path("My Work/sub/a.jpg")));
    EXPECT_FALSE(list.InWorkFolder(env.path("my work/a.jpg")));
    EXPECT_FALSE(list.InWorkFolder(env.path("My Work")));

    // An empty setting falls back to Palvo/Palvo Sender/Work/ under the application data folder.
    env.settings.WorkFolder.clear();
    EXPECT_EQ(list.GetWorkDirectory(), env.folders.appDataFolder + "Palvo/Palvo Sender/Work/");
}

// A rename keeps the entry's place and is found through its marked form, so a,b,c becomes a,b2,c.
// An empty new name removes the entry.
TEST_F(UploadListTest, UpdateFollowsRenamesAndDeletionsAndAlwaysSaves) {
    list.AddToUploadList("/p/a.jpg");
    list.AddToUploadList("/p/b.jpg");
    list.AddToUploadList("/p/c.jpg");
    list.UpdateUploadFile(";/p/b.jpg", "/q/b2.jpg");
    EXPECT_EQ(list.entries(), (QStringList{"/p/a.jpg", "/q/b2.jpg", "/p/c.jpg"}));
    list.UpdateUploadFile("/p/a.jpg", "");
    EXPECT_EQ(list.entries(), (QStringList{"/q/b2.jpg", "/p/c.jpg"}));
    EXPECT_EQ(stored(), "/q/b2.jpg\r\n/p/c.jpg\r\n");

    // Not listed: only saved (the memory list reaches the file).
    list.clear();
    // clear() emptied only the memory list; this update matches nothing and still saves, which
    // empties the file.
    list.UpdateUploadFile("/p/none.jpg", "/p/other.jpg");
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(stored(), "");
}

TEST_F(UploadListTest, DeletingAListedWorkCopyAnsweredCancelStillSaves) {
    const QString copy = programCopy("e.jpg");
    list.AddToUploadList(copy);
    // The file is overwritten with a stale line first, so the check proves that the Cancel path
    // still rewrites it from memory.
    ASSERT_TRUE(putFile(list.listFilePath(), "stale\r\n"));
    test::ScriptedMessages messages(true);
    messages.answers = {mrCancel};
    list.UpdateUploadFile(copy, "");
    EXPECT_EQ(list.entries(), QStringList{copy});
    EXPECT_EQ(stored(), (copy + "\r\n").toUtf8());
}

// A missing list file loads as empty, and saving an empty list still creates the file. Loading
// accepts CRLF, LF and a last line with no break, keeps the marker and reads UTF-8.
TEST_F(UploadListTest, LoadsWhatWasSavedMarksIncludedAndToleratesMissingFile) {
    list.LoadUploadList();
    EXPECT_TRUE(list.isEmpty());
    list.SaveUploadList();
    EXPECT_TRUE(QFile::exists(list.listFilePath()));
    EXPECT_EQ(stored(), "");

    ASSERT_TRUE(putFile(list.listFilePath(), ";/p/ü a.jpg\r\n/p/b.jpg\n/p/c.jpg"));
    UploadList loaded(env.settings, env.folders);
    loaded.LoadUploadList();
    EXPECT_EQ(loaded.entries(), (QStringList{";/p/ü a.jpg", "/p/b.jpg", "/p/c.jpg"}));
}

} // namespace

// Every entry is one line of "upload.dat": a name with a line break would
// come back as two broken entries, so it is refused with a message.
TEST_F(UploadListTest, NamesWithLineBreaksAreRefusedWithAMessage) {
    list.AddToUploadList("/p/a.jpg");
    test::ScriptedMessages messages(true);
    // A line feed, a CRLF and a lone carriage return are each refused, with one message for each
    // name.
    for (const char* name : {"/p/two\nlines.jpg", "/p/two\r\nlines.jpg", ";/p/cr\r.jpg"})
        list.AddToUploadList(QString::fromUtf8(name));
    EXPECT_EQ(list.entries(), QStringList{"/p/a.jpg"});
    ASSERT_EQ(messages.shown.size(), 3);
    // The message names only the file, with its line break shown as a space.
    EXPECT_EQ(messages.shown[0], "The picture \"two lines.jpg\" can't be put on the upload list "
                                 "because its name holds a line break. Rename it, then tick it "
                                 "again.");
    // A move to such a name takes the entry off the list.
    list.UpdateUploadFile("/p/a.jpg", "/q/new\nfolder/a.jpg");
    // The entry is taken off, a fourth message is shown and the emptied list is saved.
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(messages.shown.size(), 4);
    EXPECT_EQ(stored(), "");
}

// A list is written whole or not at all, and read whole or not at all: one
// over the limit never comes back with its last path torn.
TEST(TextListFile, ListsOverTheLimitAreNeitherWrittenNorReadInPart) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/upload.dat";
    ASSERT_TRUE(WriteTextList(path, {"/p/first.jpg"}));
    QStringList big;
    QByteArray bytes;
    const QString name = "/pictures/" + QString(100, 'x') + "/IMG_%1.jpg";
    // The loop stops right after the CRLF bytes first pass kMaxTextListBytes, so the list is just
    // over the limit.
    for (int i = 0; bytes.size() <= kMaxTextListBytes; ++i) {
        big << name.arg(i);
        bytes += big.last().toUtf8() + "\r\n";
    }
    EXPECT_FALSE(WriteTextList(path, big));
    // The refused write leaves the file's earlier content intact.
    EXPECT_EQ(fileBytes(path), "/p/first.jpg\r\n");

    ASSERT_TRUE(putFile(path, bytes));
    // Preset so the check proves that a refused read clears the output rather than leaving old
    // lines.
    QStringList lines{"kept?"};
    EXPECT_FALSE(ReadTextList(path, &lines));
    EXPECT_TRUE(lines.isEmpty());
}
