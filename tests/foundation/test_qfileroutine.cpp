/*
 * Tests the program's file helpers on a real temporary folder: path-text functions, unique name
 * choice, read-only marks, folder creation with questions, mask deletion, atomic writes, checked
 * copy and move, a CRLF line log that rotates, sizes, two-second file times, free space and drive
 * types. Scratch gives each test its own folder. ScriptedMessages scripts the user's answers and
 * records each message shown and question asked. FakeMounts replaces mount lookups so drive types
 * can be tested without real devices. Tests marked "leaves" check both the content of the old file
 * and the full folder listing, so any stray temporary file would also fail them.
 */
#include <gtest/gtest.h>

#include "foundation/FileFixtures.h"
#include "foundation/IniFile.h"
#include "foundation/QFileRoutine.h"
#include "foundation/QRoutine.h"
#include "foundation/SettingsFile.h"
#include "foundation/TextListFile.h"
#include "support/FileFailures.h"
#include "support/ScriptedMessages.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/statvfs.h>

using namespace palvo;
using palvo::test::entriesOf;
using palvo::test::FileSizeLimit;
using palvo::test::LockedFolder;
using palvo::test::PermissionsObeyed;
using palvo::test::readFile;
using palvo::test::ScriptedMessages;
using palvo::test::writeFile;

namespace {

// One row of a text table: a UTF-8 input and the output it must give.
struct TextCase {
    const char* input;
    const char* expected;
};

// Runs a string routine over each row and names the input when a row fails.
void expectTable(QString (*routine)(const QString&), std::initializer_list<TextCase> cases) {
    for (const TextCase& c : cases)
        EXPECT_EQ(routine(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << "input \"" << c.input << "\"";
}

class Scratch : public ::testing::Test {
protected:
    // A folder that could not be made would make every path below meaningless, so the test stops
    // at once.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

// --- path texts -------------------------------------------------------------

TEST(PathTexts, TrailingSeparators) {
    // Surrounding blanks are trimmed and "/" is added unless the text already ends in "/" or "\";
    // empty or blank text stays empty rather than becoming "/".
    expectTable(IncludeTrailingSeparator, {{"  /home/u/Pictures  ", "/home/u/Pictures/"},
                                           {" /home/u/Pictures/ ", "/home/u/Pictures/"},
                                           {"/home/u/Pictures\\", "/home/u/Pictures\\"},
                                           {"/", "/"},
                                           {"", ""},
                                           {"   ", ""}});
    // Exactly one trailing "/" or "\" is dropped, so "//" keeps one and "/" alone becomes empty.
    expectTable(ExcludeTrailingSeparator, {{" /home/u/Pictures/ ", "/home/u/Pictures"},
                                           {"/home/u/Pictures//", "/home/u/Pictures/"},
                                           {"/home/u/Pictures\\", "/home/u/Pictures"},
                                           {"/home/u/Pictures", "/home/u/Pictures"},
                                           {"/", ""},
                                           {"", ""}});
}

TEST(PathTexts, NamesAndComponents) {
    // Only the last extension goes, a dot in a folder name is ignored, a bare trailing dot is
    // dropped, and a path ending in "/" gives an empty name.
    expectTable(NameWithoutExtension, {{"/a/pic.jpg", "pic"},
                                       {"/a/x.tar.gz", "x.tar"},
                                       {"/a.b/pic", "pic"},
                                       {"/a/pic.", "pic"},
                                       {"pic.JPG", "pic"},
                                       {"/a/", ""}});
    // Trimming and a trailing separator are handled first, so " /home/u/My Pictures/ " gives "My
    // Pictures", while "/" stays "/".
    expectTable(LastPathComponent, {{"/home/u/Pictures/", "Pictures"},
                                    {"/home/u/Pictures", "Pictures"},
                                    {" /home/u/My Pictures/ ", "My Pictures"},
                                    {"/", "/"},
                                    {"pic.jpg", "pic.jpg"}});
    EXPECT_EQ(extensionOf("/a.b/c"), "");
    // The extension keeps its dot and its case; folderOf keeps the trailing slash.
    EXPECT_EQ(extensionOf("/a/c.JpG"), ".JpG");
    EXPECT_EQ(folderOf("/a/b/c.jpg"), "/a/b/");
    EXPECT_EQ(fileNameOf("/a/b/c.jpg"), "c.jpg");
}

TEST(PathTexts, ProgramAndTempFolders) {
    // Both folders end in "/" so file names can be appended directly.
    EXPECT_EQ(TempFolder(), QDir::tempPath() + "/");
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath() + "/");
}

TEST(PathTexts, ExtensionInFilter) {
    // The entries are separated by ";" and matched without regard to case.
    const QString pictures = "*.JPE;*.JPG;*.JPEG;*.GIF;*.BMP;*.PNG;*.TIF;*.TIFF;";
    const struct {
        const char* path;
        QString filter;
        bool expected;
    } cases[] = {
        {"/a/x.JpG", "*.JPE;*.JPG;", true},
        {"/a/x", "*.JPG;", false},
        {"/a/x", "*.*", true},
        {"/a/x.anything", "*.*;", true},
        {"/a/x.jpg", "*.JPG", true}, // the last entry needs no ";"
        {"/a/x.jpeg", "*.JPG;", false},
        {"/a/x.pg", "*.JPG;", false},
        {"/a.jpg/x", "*.JPG;", false}, // a dot in a folder is no extension
        {"/a/x", "*.NOTHING;", true},
        {"/a/x.", "*.NOTHING;", true},
        {"/a/x.tiff", pictures, true},
        {"/a/x.tif", pictures, true},
        {"/a/x.raw", pictures, false},
        {"/a/x.jpg", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtensionInFilter(c.path, c.filter), c.expected)
            << c.path << " in " << c.filter.toStdString();
}

TEST(PathTexts, InvalidFileNameCharacters) {
    // Every check of a character must stay silent when the second argument is false.
    ScriptedMessages messages{true};
    for (QChar c : QStringLiteral("\\/:*?\"<>|"))
        EXPECT_TRUE(HasInvalidFileNameChar(QStringLiteral("a") + c + "b", false))
            << int(c.unicode());
    EXPECT_FALSE(HasInvalidFileNameChar("holiday, day 2 (beach).jpg", true));
    EXPECT_TRUE(messages.shown.isEmpty());

    // With the second argument true, a bad name shows the list of forbidden characters once.
    EXPECT_TRUE(HasInvalidFileNameChar("what?", true));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0], "A filename cannot contain any of the following characters:\r\n"
                                 "\\ / : * ? \" < > |");
}

// --- unique names -------------------------------------------------------------

TEST(UniqueFileName, Candidates) {
    // These are the names counted as taken for the table below.
    const QSet<QString> taken = {"/a/pic.jpg", "/a/pic_2.jpg", "/a/pic (2).jpg", "/a/pic-001.jpg"};
    const auto isTaken = [&](const QString& p) { return taken.contains(p); };
    const struct {
        const char* path;
        const char* separator;
        int digits;
        const char* expected;
    } cases[] = {
        {"/a/pic.jpg", "_", 0, "/a/pic_3.jpg"},
        {"/a/pic.jpg", "", 0, "/a/pic_3.jpg"}, // empty means "_"
        {"/a/new.jpg", "_", 0, "/a/new.jpg"},
        {"/a/new.jpg", "_", 3, "/a/new_001.jpg"}, // with digits the path itself is no candidate
        {"/a/pic.jpg", "-", 3, "/a/pic-002.jpg"},
        {"/a/pic.jpg", "(", 0, "/a/pic (3).jpg"},
        {"/a/new.jpg", "(", 2, "/a/new (01).jpg"},
        {"/a/noext", "_", 0, "/a/noext"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UniqueFileName(c.path, c.separator, c.digits, isTaken), c.expected)
            << c.path << " " << c.separator << " " << c.digits;
}

TEST(UniqueFileName, StopsAfterTwentyMillionCandidates) {
    int asked = 0;
    // Every name is taken: the path itself plus _2 up to _20000000 makes 20,000,000 queries, and
    // the last candidate tried is returned.
    const QString result =
        UniqueFileName("/a/pic.jpg", "_", 0, [&](const QString&) { return ++asked, true; });
    EXPECT_EQ(result, "/a/pic_20000000.jpg");
    EXPECT_EQ(asked, 20'000'000);
}

TEST_F(Scratch, UniqueFileNameOnDisk) {
    ASSERT_TRUE(writeFile(path("pic.jpg"), "1"));
    ASSERT_TRUE(writeFile(path("pic_2.jpg"), "2"));
    EXPECT_EQ(UniqueFileName(path("pic.jpg"), "_", 0), path("pic_3.jpg"));
    // A folder or a dangling link holds a name as much as a file does.
    ASSERT_TRUE(QDir(dir.path()).mkdir("pic_3.jpg"));
    // The link's target is absent, so only a check that does not follow links would see pic_4 as
    // taken.
    ASSERT_TRUE(QFile::link(path("gone"), path("pic_4.jpg")));
    EXPECT_EQ(UniqueFileName(path("pic.jpg"), "_", 0), path("pic_5.jpg"));
}

TEST(UniqueFileName, TempCopyName) {
    // A leftover from an earlier run would shift the expected name.
    QDir(TempFolder()).remove("tcn.jpg");
    EXPECT_EQ(TempCopyName("/somewhere/tcn.jpg"), TempFolder() + "tcn.jpg");
    ASSERT_TRUE(writeFile(TempFolder() + "tcn.jpg", "x"));
    // A taken name in the temp folder is numbered like any other.
    EXPECT_EQ(TempCopyName("/somewhere/tcn.jpg"), TempFolder() + "tcn_2.jpg");
    QFile::remove(TempFolder() + "tcn.jpg");
}

// --- attributes -----------------------------------------------------------------

TEST_F(Scratch, ReadOnlyMarkAndClearing) {
    const QString file = path("a.jpg");
    ASSERT_TRUE(writeFile(file, "x"));
    EXPECT_FALSE(IsReadOnly(file));
    // Without the owner's write bit the file counts as read-only, even though the group can read
    // it.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    EXPECT_TRUE(IsReadOnly(file));
    EXPECT_TRUE(ClearReadOnly(file));
    EXPECT_FALSE(IsReadOnly(file));
    EXPECT_TRUE(QFile::permissions(file).testFlag(QFileDevice::WriteOwner));
    // A missing file is not read-only, and clearing its mark fails.
    EXPECT_FALSE(IsReadOnly(path("missing")));
    EXPECT_FALSE(ClearReadOnly(path("missing")));
}

TEST_F(Scratch, ExistenceTests) {
    ASSERT_TRUE(writeFile(path("f"), "x"));
    EXPECT_TRUE(FileExistsQuiet(path("f")));
    // Each test accepts only its own kind, and a trailing slash on a folder is fine.
    EXPECT_FALSE(FileExistsQuiet(dir.path()));
    EXPECT_TRUE(FolderExistsQuiet(dir.path()));
    EXPECT_TRUE(FolderExistsQuiet(dir.path() + "/"));
    EXPECT_FALSE(FolderExistsQuiet(path("f")));
    EXPECT_FALSE(FolderExistsQuiet(""));
    EXPECT_FALSE(FileExistsQuiet(""));
}

// --- folders ------------------------------------------------------------------

TEST_F(Scratch, ForceFolderRefusesShortPathsWithoutTouchingAnything) {
    ScriptedMessages messages{true};
    const QString previous = QDir::currentPath();
    // The current folder is the scratch folder, so a relative "abc" that was wrongly created would
    // show up in the entry check below.
    QDir::setCurrent(dir.path());
    for (const char* p : {"/", "/ab", "abc", ""})
        EXPECT_FALSE(ForceFolder(p, true, true)) << p;
    QDir::setCurrent(previous);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_TRUE(entriesOf(dir.path()).isEmpty());
}

TEST_F(Scratch, ForceFolderAsksAndCreatesParents) {
    ScriptedMessages messages{true};
    const QString folder = path("new/deeper");
    // Cancel must leave not even the first missing parent behind.
    messages.answers = {mrCancel};
    EXPECT_FALSE(ForceFolder(folder, true, true));
    EXPECT_FALSE(QFileInfo::exists(path("new")));
    ASSERT_EQ(messages.asked.size(), 1);
    EXPECT_EQ(messages.asked[0], "Information: The folder, " + folder +
                                     ", does not exist.  Would you like to create it?");

    messages.answers = {mrOK};
    // On OK the missing parents are made too, and success shows no message.
    EXPECT_TRUE(ForceFolder(folder, true, true));
    EXPECT_TRUE(FolderExistsQuiet(folder));
    EXPECT_TRUE(messages.shown.isEmpty());

    // An existing folder is no question.
    EXPECT_TRUE(ForceFolder(folder, true, true));
    // The third call asks nothing, so the count stays at the two earlier questions.
    EXPECT_EQ(messages.asked.size(), 2);
}

TEST_F(Scratch, ForceFolderReportsFailure) {
    ScriptedMessages messages{true};
    ASSERT_TRUE(writeFile(path("file"), "x"));
    // The parent is a file, so the folder can never be made.
    const QString folder = path("file/sub");
    // The third argument decides whether the failure is shown; the second being false means no
    // question is asked.
    EXPECT_FALSE(ForceFolder(folder, false, false));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_FALSE(ForceFolder(folder, false, true));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0],
              "An error was encountered whilst trying to create the folder, " + folder + ".");
    EXPECT_TRUE(messages.asked.isEmpty());
}

TEST_F(Scratch, EnsureFolderNeverAsks) {
    ScriptedMessages messages{true};
    // Nested folders are made without any question or message.
    EXPECT_TRUE(EnsureFolder(dir.path(), true));
    EXPECT_TRUE(EnsureFolder(path("a/b"), true));
    EXPECT_TRUE(FolderExistsQuiet(path("a/b")));
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(Scratch, DeleteFilesByMask) {
    for (const char* name : {"~x1.jpg", "~x2.bmp", "~X3.jpg", "keep.jpg", ".~xhidden"})
        ASSERT_TRUE(writeFile(path(name), "x"));
    ASSERT_TRUE(writeFile(path("~xro"), "x"));
    ASSERT_TRUE(QFile::setPermissions(path("~xro"), QFileDevice::ReadOwner));
    ASSERT_TRUE(QFile::link(path("nowhere"), path("~xlink")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("~xdir"));
    ASSERT_TRUE(writeFile(path("~xdir/~xinner"), "x"));

    // Matching is case-sensitive and covers read-only files and dangling links, but a matching
    // folder and its contents stay.
    EXPECT_TRUE(DeleteFiles(dir.path() + "/", "~x*"));
    EXPECT_EQ(entriesOf(dir.path()), QStringList({".~xhidden", "keep.jpg", "~X3.jpg", "~xdir"}));
    EXPECT_TRUE(QFileInfo::exists(path("~xdir/~xinner")));

    // A folder without its trailing slash also works.
    EXPECT_TRUE(DeleteFiles(dir.path(), ".~x*")); // hidden files are files too
    EXPECT_FALSE(QFileInfo::exists(path(".~xhidden")));
    // A missing folder has nothing to delete, which counts as success.
    EXPECT_TRUE(DeleteFiles(path("missing"), "*"));
}

TEST(DeleteFiles, RaisesWithoutFolderOrMask) {
    // Either an empty folder or an empty mask raises EError instead of returning false.
    for (const auto& [folder, mask] : {std::pair{"", "*"}, std::pair{"/tmp", ""}}) {
        try {
            DeleteFiles(folder, mask);
            ADD_FAILURE() << "no error for \"" << folder << "\", \"" << mask << "\"";
        } catch (const EError& e) {
            EXPECT_EQ(e.message(), "No values specified");
        }
    }
}

// --- copying and moving -----------------------------------------------------

TEST_F(Scratch, AtomicWriteReplacesWholeAndKeepsPermissions) {
    const QString target = path("picture.jpg");
    ASSERT_TRUE(writeFile(target, "original"));
    // Mode 0640 differs from the usual default, so keeping it proves that the permissions were
    // carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    QString error;
    EXPECT_TRUE(WriteFileAtomically(target, "replaced", &error));
    EXPECT_EQ(readFile(target), "replaced");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(WriteFileAtomically(path("new.jpg"), "fresh"));
    // No temporary file may remain beside the target.
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"new.jpg", "picture.jpg"}));
}

TEST_F(Scratch, FailedAtomicWriteLeavesTheOriginalByteForByte) {
    const QString target = path("picture.jpg");
    const QByteArray original(2000, 'o');
    ASSERT_TRUE(writeFile(target, original));
    const QByteArray larger(64 * 1024, 'n');
    // The 64 KiB content fails while writing, and the 3000-byte one only when the buffer is
    // flushed at the end; both exceed the 1000-byte limit.
    for (const QByteArray& content : {larger, QByteArray(3000, 'n')}) {
        // A full disk: the new content cannot be written out, whether it
        // goes out at once or from the write buffer at the end.
        FileSizeLimit full(1000);
        ASSERT_TRUE(full.active());
        QString error;
        EXPECT_FALSE(WriteFileAtomically(target, content, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(readFile(target), original);
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"picture.jpg"}));
    {
        // A folder where no file can be made, though the file itself may be
        // written: the file is never written in place, where a failure half
        // way would lose it.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
        PermissionsObeyed obeyed;
        FileSizeLimit full(4096);
        EXPECT_FALSE(WriteFileAtomically(target, larger));
        EXPECT_FALSE(WriteFileAtomically(target, "small"));
    }
    // Write permission is restored before checking, so the folder can be listed and later removed.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    EXPECT_EQ(readFile(target), original);
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"picture.jpg"}));
}

// The program's own state files (the lists, the settings, the service
// configuration) are written the same way: on a full disk a small file,
// which goes out only from the write buffer at the end, must not replace
// the old one with a torn copy.
TEST_F(Scratch, StateFilesSurviveAFullDisk) {
    const QString listPath = path("upload.dat");
    const QString settingsPath = path("settings.ini");
    const QString iniPath = path("QUpload.dat");
    const QByteArray original(200, 'o');
    // All three files start with the same 200 bytes, so any torn write shows up as a difference.
    for (const QString& p : {listPath, settingsPath, iniPath})
        ASSERT_TRUE(writeFile(p, original));
    const QString longText(3000, QLatin1Char('x'));
    {
        FileSizeLimit full(100);
        ASSERT_TRUE(full.active());
        // 3000 characters are far beyond the 100-byte limit, so each save must report failure.
        EXPECT_FALSE(WriteTextList(listPath, {longText}, 1 << 20));
        SettingsFile settings(settingsPath);
        settings.setValue(QStringLiteral("StartUpDirectory"), longText);
        EXPECT_FALSE(settings.save());
        IniFile ini;
        ini.setValue(QStringLiteral("General"), QStringLiteral("WEBSITE_GENERAL"), longText);
        EXPECT_FALSE(ini.save(iniPath));
    }
    for (const QString& p : {listPath, settingsPath, iniPath})
        EXPECT_EQ(readFile(p), original) << p.toStdString();
    // None of the three writers may leave a temporary file behind.
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"QUpload.dat", "settings.ini", "upload.dat"}));
}

// Settings are private to their user from the first byte written.
TEST_F(Scratch, SettingsAreWrittenReadableByTheirOwnerOnly) {
    SettingsFile settings(path("settings.ini"));
    settings.setValue(QStringLiteral("Shrink"), QStringLiteral("True"));
    ASSERT_TRUE(settings.save());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("settings.ini")).constData(), &st), 0);
    // Only the owner's read and write bits may be set.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(Scratch, CopyReplacesAndKeepsAttributes) {
    const QString source = path("a.jpg");
    const QString target = path("b.jpg");
    ASSERT_TRUE(writeFile(source, "new content"));
    ASSERT_TRUE(QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadOther));
    // An even whole second is used, so the time survives the two-second rounding seen below.
    const QDateTime stamp(QDate(2021, 7, 8), QTime(9, 10, 12));
    ASSERT_TRUE(SetFileDateTime(source, stamp));
    ASSERT_TRUE(writeFile(target, "old"));

    // The old target is replaced, the source stays untouched, and the time and permissions are
    // copied.
    EXPECT_TRUE(CopyFileChecked(source, target, true));
    EXPECT_EQ(readFile(target), "new content");
    EXPECT_EQ(readFile(source), "new content");
    EXPECT_EQ(QFileInfo(target).lastModified(), stamp);
    EXPECT_EQ(QFile::permissions(target), QFile::permissions(source));
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"a.jpg", "b.jpg"}));

    // A read-only source gives a read-only copy.
    ASSERT_TRUE(QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    EXPECT_TRUE(CopyFileChecked(source, path("c.jpg"), true));
    EXPECT_TRUE(IsReadOnly(path("c.jpg")));
}

TEST_F(Scratch, CopyFailuresLeaveTargetAsItWas) {
    const QString source = path("a.jpg");
    ASSERT_TRUE(writeFile(source, "data"));
    const QString readOnly = path("ro.jpg");
    ASSERT_TRUE(writeFile(readOnly, "old"));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));

    // With the third argument false, a read-only target is not replaced.
    EXPECT_FALSE(CopyFileChecked(source, readOnly, false));
    EXPECT_EQ(readFile(readOnly), "old");
    EXPECT_FALSE(CopyFileChecked(source, path("missing/b.jpg"), false));
    EXPECT_FALSE(CopyFileChecked(path("nosuch.jpg"), path("b.jpg"), false));
    EXPECT_FALSE(QFileInfo::exists(path("b.jpg")));
    // None of these may create b.jpg or leave a partial file.
    EXPECT_FALSE(CopyFileChecked(source, dir.path(), false));    // a folder is no target
    // Copying a file onto itself by another spelling of its path succeeds without truncating it.
    EXPECT_TRUE(CopyFileChecked(source, path("./a.jpg"), true)); // onto itself
    EXPECT_EQ(readFile(source), "data");
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"a.jpg", "ro.jpg"}));
}

TEST_F(Scratch, StoppedCopyLeavesNoPartialTarget) {
    const QString source = path("big.jpg");
    // The 3 MiB source is large enough that the callback is asked more than once.
    ASSERT_TRUE(writeFile(source, QByteArray(3 << 20, 'b')));
    const QString target = path("t.jpg");
    ASSERT_TRUE(writeFile(target, "old"));
    int chunks = 0;
    bool stopped = false;
    EXPECT_FALSE(copyFileStoppable(
        source, target, true, [&] { return ++chunks < 2; }, &stopped));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"big.jpg", "t.jpg"}));
}

TEST_F(Scratch, MoveWithinFileSystemReplacesTarget) {
    ASSERT_TRUE(writeFile(path("a.jpg"), "moved"));
    ASSERT_TRUE(writeFile(path("b.jpg"), "old"));
    EXPECT_TRUE(MoveFileByCopy(path("a.jpg"), path("b.jpg"), true));
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"b.jpg"}));
    EXPECT_EQ(readFile(path("b.jpg")), "moved");
    // A move onto the same file under another spelling keeps its content.
    EXPECT_TRUE(MoveFileByCopy(path("b.jpg"), path("./b.jpg"), true)); // onto itself
    EXPECT_EQ(readFile(path("b.jpg")), "moved");
}

TEST_F(Scratch, MoveAcrossFileSystemsCopiesThenDeletes) {
    // A folder in /dev/shm usually lies on another file system; if it lies on the same one, the
    // test is skipped.
    QTemporaryDir other(QStringLiteral("/dev/shm/palvo-move-XXXXXX"));
    if (!other.isValid() || QStorageInfo(other.path()) == QStorageInfo(dir.path()))
        GTEST_SKIP() << "no second file system to move to";
    const QString source = path("a.jpg");
    ASSERT_TRUE(writeFile(source, QByteArray(2 << 20, 'm')));
    const QDateTime stamp(QDate(2019, 1, 2), QTime(3, 4, 6));
    ASSERT_TRUE(SetFileDateTime(source, stamp));
    const QString target = other.filePath("b.jpg");
    ASSERT_TRUE(writeFile(target, "old"));

    // The old target is replaced, the source is deleted, and the time is kept across file systems.
    EXPECT_TRUE(MoveFileByCopy(source, target, true));
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(readFile(target), QByteArray(2 << 20, 'm'));
    EXPECT_EQ(QFileInfo(target).lastModified(), stamp);
    EXPECT_EQ(entriesOf(other.path()), QStringList({"b.jpg"}));
}

TEST_F(Scratch, FailedMoveKeepsSourceAndOldTarget) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("src"));
    const QString source = path("src/a.jpg");
    ASSERT_TRUE(writeFile(source, "precious"));
    ASSERT_TRUE(QFile::setPermissions(source, QFileDevice::ReadOwner));
    const QString target = path("b.jpg");
    ASSERT_TRUE(writeFile(target, "old"));
    {
        // The source's folder is locked, so the source cannot be deleted after copying; the move
        // then has to undo the copy.
        LockedFolder lock(path("src"));
        if (!lock.active())
            GTEST_SKIP() << "cannot make a folder undeletable here";
        EXPECT_FALSE(MoveFileByCopy(source, target, true));
    }
    EXPECT_EQ(readFile(source), "precious");
    // Only the owner bits are compared, and the source must still be read-only.
    EXPECT_EQ(QFile::permissions(source) & 0x7000, QFileDevice::ReadOwner);
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"b.jpg", "src"}));
    EXPECT_EQ(entriesOf(path("src")), QStringList({"a.jpg"}));

    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner));
    // A read-only target is not replaced, even with the replace flag.
    EXPECT_FALSE(MoveFileByCopy(source, target, true)); // read-only target
    EXPECT_EQ(readFile(source), "precious");
    EXPECT_EQ(readFile(target), "old");
}

// --- the line log -------------------------------------------------------------

TEST_F(Scratch, AppendLineWritesCrLf) {
    const QString log = path("log.txt");
    EXPECT_TRUE(AppendLineToFile(log, "first", false, 0));
    EXPECT_TRUE(AppendLineToFile(log, "zweite Zeile ü", false, 0));
    // Lines are UTF-8 with CRLF endings, so "ü" takes two bytes.
    EXPECT_EQ(readFile(log), "first\r\nzweite Zeile \xc3\xbc\r\n");
    // The third argument true starts the file afresh.
    EXPECT_TRUE(AppendLineToFile(log, "fresh", true, 0));
    EXPECT_EQ(readFile(log), "fresh\r\n");
    EXPECT_FALSE(AppendLineToFile(path("missing/log.txt"), "x", false, 0));
}

TEST_F(Scratch, AppendLineRotatesLargeFiles) {
    const QString log = path("log.txt");
    const QString day = QDate::currentDate().toString("yyyy-MM-dd");
    // The limit argument is in MiB: 1 means 1048576 bytes, and a file of exactly that size is
    // still appended to.
    ASSERT_TRUE(writeFile(log, QByteArray(1048576, 'a'))); // exactly the limit: kept
    EXPECT_TRUE(AppendLineToFile(log, "b", false, 1));
    // The size is the old 1048576 plus "b\r\n".
    EXPECT_EQ(FileSize64(log), 1048576 + 3);
    EXPECT_EQ(entriesOf(dir.path()), QStringList({"log.txt"}));

    // The file is now above the limit, so it is renamed to log-<today>.txt and a new log is
    // started.
    EXPECT_TRUE(AppendLineToFile(log, "c", false, 1)); // now above it: moved aside
    EXPECT_EQ(readFile(log), "c\r\n");
    EXPECT_EQ(FileSize64(path("log-" + day + ".txt")), 1048576 + 3);

    ASSERT_TRUE(writeFile(log, QByteArray(1048577, 'a')));
    EXPECT_TRUE(AppendLineToFile(log, "d", false, 1));
    // A second rotation on the same day is numbered _2.
    EXPECT_EQ(FileSize64(path("log-" + day + "_2.txt")), 1048577);

    ASSERT_TRUE(writeFile(log, QByteArray(1048577, 'a')));
    // A fifth argument names where the old log goes.
    EXPECT_TRUE(AppendLineToFile(log, "e", false, 1, path("old.txt")));
    EXPECT_EQ(FileSize64(path("old.txt")), 1048577);
    EXPECT_EQ(readFile(log), "e\r\n");
}

TEST_F(Scratch, AppendLineLimitIsAtMostTenMegabytes) {
    const QString log = path("log.txt");
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(10 * 1048576 + 1));
    file.close();
    // A limit of 50 is capped at 10 MiB, and the file here is one byte over that cap, so it
    // rotates.
    EXPECT_TRUE(AppendLineToFile(log, "x", false, 50));
    EXPECT_EQ(readFile(log), "x\r\n");
}

// --- sizes and times ----------------------------------------------------------

TEST_F(Scratch, FileSizes) {
    ASSERT_TRUE(writeFile(path("a"), "12345"));
    EXPECT_EQ(FileSize64(path("a")), 5);
    // Missing files and folders both give 0.
    EXPECT_EQ(FileSize64(path("missing")), 0);
    EXPECT_EQ(FileSize64(dir.path()), 0);
    QFile big(path("big"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 5 GiB does not fit in 32 bits, so this checks the 64-bit size.
    ASSERT_TRUE(big.resize(std::int64_t(5) << 30)); // sparse
    big.close();
    EXPECT_EQ(FileSize64(path("big")), std::int64_t(5) << 30);
}

TEST(FileTimes, DosSteps) {
    const struct {
        QDateTime in;
        QDateTime expected;
    } cases[] = {
        {QDateTime(QDate(2024, 5, 6), QTime(10, 11, 13, 500)),
         QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12))},
        {QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12)),
         QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12))},
        {QDateTime(QDate(1980, 1, 1), QTime(0, 0, 1)), QDateTime(QDate(1980, 1, 1), QTime(0, 0))},
        {QDateTime(QDate(2107, 12, 31), QTime(23, 59, 59)),
         QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58))},
        {QDateTime(QDate(1979, 12, 31), QTime(23, 59, 59)), QDateTime()},
        {QDateTime(QDate(2108, 1, 1), QTime(0, 0)), QDateTime()},
        {QDateTime(), QDateTime()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dosDateTime(c.in), c.expected) << c.in.toString(Qt::ISODateWithMs).toStdString();
}

TEST_F(Scratch, FileDatesReadAndSet) {
    const QString file = path("a.jpg");
    ASSERT_TRUE(writeFile(file, "x"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    EXPECT_TRUE(SetFileDateTime(file, QDateTime(QDate(2020, 3, 4), QTime(5, 6, 7, 800))));
    // The time read back is rounded down to an even second: 07.8 becomes 06.
    EXPECT_EQ(FileDate(file, false), QDateTime(QDate(2020, 3, 4), QTime(5, 6, 6)));
    const FileTimes times = FileDates(file);
    EXPECT_TRUE(times.found);
    EXPECT_EQ(times.modified, QDateTime(QDate(2020, 3, 4), QTime(5, 6, 6)));
    // The birth time where the file system keeps one, else the last write.
    EXPECT_TRUE(times.created == times.modified || times.created >= before)
        << times.created.toString().toStdString();
    EXPECT_EQ(FileDate(file, true), times.created);

    // An invalid time succeeds without touching the file.
    EXPECT_TRUE(SetFileDateTime(file, QDateTime())); // no time: nothing happens
    EXPECT_EQ(FileDate(file, false), QDateTime(QDate(2020, 3, 4), QTime(5, 6, 6)));

    EXPECT_TRUE(SetFileDateTime(file, QDateTime(QDate(1975, 1, 1), QTime(12, 0))));
    // Setting a time before the range succeeds, but reading it back gives no time.
    EXPECT_FALSE(FileDate(file, false).isValid()); // before the DOS epoch: no time

    EXPECT_FALSE(SetFileDateTime(path("missing"), QDateTime::currentDateTime()));
    const FileTimes missing = FileDates(path("missing"));
    EXPECT_FALSE(missing.found);
    EXPECT_FALSE(missing.created.isValid());
    EXPECT_FALSE(missing.modified.isValid());
    EXPECT_FALSE(FileDate(path("missing"), true).isValid());
}

TEST_F(Scratch, FolderCreationTime) {
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    ASSERT_TRUE(QDir(dir.path()).mkdir("made"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);
    const QDateTime created = FolderCreationTime(path("made"));
    // The window is two seconds on each side of mkdir, to allow for coarse timestamps.
    EXPECT_GE(created, before);
    EXPECT_LE(created, after);
    // The time is given in local time.
    EXPECT_EQ(created.timeSpec(), Qt::LocalTime);
    ASSERT_TRUE(writeFile(path("file"), "x"));
    EXPECT_FALSE(FolderCreationTime(path("file")).isValid());
    EXPECT_FALSE(FolderCreationTime(path("missing")).isValid());
}

// --- drives ---------------------------------------------------------------------

TEST_F(Scratch, FreeSpaceOfThePathsFileSystem) {
    const std::int64_t free = DriveFreeSpace(dir.path());
    EXPECT_GT(free, 0);
    // A path not made yet is judged by the folder it would go into.
    const std::int64_t planned = DriveFreeSpace(path("not/yet/made.jpg"));
    EXPECT_GT(planned, 0);
    // A path that does not exist yet is measured on its nearest existing folder, within 64 MiB of
    // the value for that folder.
    EXPECT_LT(std::abs(planned - free), std::int64_t(64) << 20);
    // An empty path gives -1, not 0.
    EXPECT_EQ(DriveFreeSpace(""), -1);
}

TEST_F(Scratch, FreeSpaceCountsTheBlocksKeptBackForTheSuperuser) {
    // The total free bytes as the file system reports them, read before and
    // after so that other writers on the disk cannot make the check flaky.
    const auto totalFree = [&] {
        struct statvfs fs {};
        EXPECT_EQ(statvfs(QFile::encodeName(dir.path()).constData(), &fs), 0);
        // f_bfree counts the blocks kept back for the superuser as well, unlike the available
        // count.
        return std::int64_t(fs.f_bfree) * std::int64_t(fs.f_frsize);
    };
    const std::int64_t before = totalFree();
    const std::int64_t free = DriveFreeSpace(dir.path());
    const std::int64_t after = totalFree();
    // The 64 MiB slack allows for other writers on the disk.
    const std::int64_t slack = std::int64_t(64) << 20;
    EXPECT_GE(free, std::min(before, after) - slack);
    EXPECT_LE(free, std::max(before, after) + slack);
}

namespace {

class FakeMounts : public MountInfo {
public:
    // Only exact path keys are found, with no walk up to a parent.
    std::optional<MountEntry> mountOf(const QString& path) const override {
        const auto it = mounts.find(path);
        if (it == mounts.end())
            return std::nullopt;
        return *it;
    }
    bool isRemovableDevice(const QByteArray& device) const override {
        return removable.contains(device);
    }
    QMap<QString, MountEntry> mounts;
    QSet<QByteArray> removable;
};

} // namespace

TEST(DriveType, ByFileSystemAndDevice) {
    FakeMounts fake;
    const auto add = [&](const char* path, const char* type, const char* device) {
        // Each mount has the same root "/", so only the file-system type and the device tell the
        // cases apart.
        fake.mounts.insert(path, MountEntry{"/", type, device});
    };
    add("/home/u", "ext4", "/dev/nvme0n1p2");
    add("/media/u/CARD", "vfat", "/dev/sdb1");
    add("/media/u/DISK", "ext4", "/dev/sdc1");
    add("/net/nfs", "nfs4", "server:/export");
    add("/net/smb", "cifs", "//server/share");
    add("/net/ssh", "fuse.sshfs", "u@host:");
    add("/media/u/CD", "iso9660", "/dev/sr0");
    add("/media/u/DVD", "UDF", "/dev/sr0");
    add("/run/user/1000", "tmpfs", "tmpfs");
    add("/ram", "ramfs", "ramfs");
    // /dev/sr0 is marked removable so that the optical cases below test the order of the checks.
    fake.removable = {"/dev/sdb1", "/dev/sr0"};

    const struct {
        const char* path;
        int expected;
    } cases[] = {
        {"", 0},
        {"/media/u/GONE", 2}, // no such path
        {"/home/u", 3},
        {"/media/u/CARD", 2},
        {"/media/u/DISK", 3},
        {"/net/nfs", 4},
        {"/net/smb", 4},
        {"/net/ssh", 4},
        {"/media/u/CD", 5}, // optical before removable
        {"/media/u/DVD", 5},
        {"/run/user/1000", 6},
        {"/ram", 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DriveTypeOf(c.path, fake), c.expected) << c.path;
    // Without a MountInfo argument the real system is used, and it gives the same results for
    // these two paths.
    EXPECT_EQ(DriveTypeOf(""), 0);
    EXPECT_EQ(DriveTypeOf("/no/such/folder/anywhere"), 2);
}

TEST_F(Scratch, RemovableFlagFromSysBlock) {
    const auto disk = [&](const QString& name, const char* removable, const QString& partition) {
        // Each fake disk gets a removable file and a partition folder under sys/block.
        ASSERT_TRUE(QDir().mkpath(path("sys/block/" + name + "/" + partition)));
        ASSERT_TRUE(writeFile(path("sys/block/" + name + "/removable"), removable));
    };
    disk("sda", "0\n", "sda1");
    disk("sdb", "1\n", "sdb1");
    disk("mmcblk0", "1\n", "mmcblk0p1");
    // Mounts are read with the fake sys tree as the place to find block devices.
    const SystemMountInfo mounts(path("sys"));
    const struct {
        const char* device;
        bool expected;
    } cases[] = {
        {"/dev/sdb1", true},  {"/dev/sdb", true},  {"/dev/mmcblk0p1", true},
        {"/dev/sda1", false}, {"/dev/sda", false}, {"/dev/nvme0n1p1", false},
        {"tmpfs", false},     {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mounts.isRemovableDevice(c.device), c.expected) << c.device;

    // Mounts themselves come from the running system.
    const std::optional<MountEntry> real = mounts.mountOf(dir.path());
    ASSERT_TRUE(real.has_value());
    EXPECT_FALSE(real->rootPath.isEmpty());
    // A missing path has no mount, unlike the free-space lookup, which falls back to the parent
    // folder.
    EXPECT_FALSE(mounts.mountOf(path("missing")).has_value());
}
