// Folder listing, the recent folders, the current-folder rules and the text
// routines.
#include "foundation/Messages.h"
#include "library/FolderNavigation.h"
#include "library/TextRoutines.h"
#include "support/ScriptedMessages.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// Creates an empty file at path. ASSERT_TRUE inside a void helper returns only from the helper, so
// a failed open is recorded as a fatal failure while the calling test keeps running.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Turns listing entries back into bare names. Each entry must be ';' followed by the folder path
// and the name, so mid(folder.size() + 1) drops both; for folder "/t/" the entry ";/t/A.jpg" gives
// "A.jpg".
QStringList namesOf(const QStringList& entries, const QString& folder) {
    QStringList out;
    for (const QString& e : entries) {
        EXPECT_TRUE(e.startsWith(QLatin1Char(';') + folder)) << e.toStdString();
        out << e.mid(folder.size() + 1);
    }
    return out;
}

// Records what the listing asks of the grid.
struct Recorder {
    // Every hook call, in the order the listing made it, so a test can check both which hooks ran
    // and their sequence.
    QStringList calls;
    void attach(FolderNavigation& nav) {
        // Each flag becomes a digit, so reloadGrid(true, true, true) is logged as "reload 111" and
        // (false, false, false) as "reload 000".
        nav.hooks.reloadGrid = [this](bool r, bool c, bool u) {
            calls << QStringLiteral("reload %1%2%3").arg(int(r)).arg(int(c)).arg(int(u));
        };
        nav.hooks.selectionStatus = [this] { calls << QStringLiteral("status"); };
        nav.hooks.showFolderName = [this](const QString& n) { calls << "name " + n; };
    }
};

} // namespace

TEST(FolderListing, ListsPicturesInCaseInsensitiveOrder) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // Only picture extensions count, in any letter case. A hidden name still counts, but a second
    // extension after .jpg, a bare trailing dot and no extension do not.
    for (const char* name : {"b.JPEG", "A.jpg", "c.jpe", "d.TIFF", "e.png", "f.gif", "g.bmp",
                             "h.tif", ".hidden.jpg", "notes.txt", "noext", "x.jpg.bak", "dot."})
        touch(folder + QLatin1String(name));
    // A folder whose name ends in a picture extension is listed like a file, while "plain" is not.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Sub.jpg")));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("plain")));
    QStringList entries;
    ASSERT_TRUE(listPictureFolder(dir.path(), &entries));
    // The order ignores case, so "A.jpg" comes before "b.JPEG", and the dot of ".hidden.jpg" sorts
    // ahead of every letter.
    EXPECT_EQ(namesOf(entries, folder),
              (QStringList{".hidden.jpg", "A.jpg", "b.JPEG", "c.jpe", "d.TIFF", "e.png", "f.gif",
                           "g.bmp", "h.tif", "Sub.jpg"}));
    // A folder that cannot be listed makes the call return false and leaves the output list empty
    // rather than holding the earlier names.
    EXPECT_FALSE(listPictureFolder(folder + QLatin1String("missing"), &entries));
    EXPECT_TRUE(entries.isEmpty());
    // The extension matches without regard to case, and a name with no extension is rejected.
    EXPECT_TRUE(checksupportedformat(QStringLiteral("x.JpG")));
    EXPECT_FALSE(checksupportedformat(QStringLiteral("x")));
}

TEST(RecentFolders, ElevenDropsTheOldestAndNoDuplicates) {
    QStringList recent;
    // Eleven adds against a cap of ten: f0, the oldest, falls off and the newest stays first.
    for (int i = 0; i < 11; ++i)
        AddToRecentDirectories(recent, QStringLiteral("/p/f%1").arg(i));
    ASSERT_EQ(recent.size(), 10);
    // Stored folders gain a trailing slash, so "/p/f10" is kept as "/p/f10/".
    EXPECT_EQ(recent.first(), QStringLiteral("/p/f10/"));
    EXPECT_EQ(recent.last(), QStringLiteral("/p/f1/"));
    // The padded name is trimmed and normalised to "/p/f5/", which is already in the list. It
    // moves to the front instead of being added twice, so the size stays 10.
    AddToRecentDirectories(recent, QStringLiteral(" /p/f5 "));
    EXPECT_EQ(recent.size(), 10);
    EXPECT_EQ(recent.first(), QStringLiteral("/p/f5/"));
    EXPECT_EQ(recent.count(QStringLiteral("/p/f5/")), 1);
    // An empty path is ignored.
    AddToRecentDirectories(recent, QString());
    EXPECT_EQ(recent.size(), 10);
    // Removal normalises the same way, so "/p/f3" finds "/p/f3/". A folder not in the list leaves
    // it unchanged.
    RemoveFromRecentDirectories(recent, QStringLiteral("/p/f3"));
    EXPECT_FALSE(recent.contains(QStringLiteral("/p/f3/")));
    EXPECT_EQ(recent.size(), 9);
    RemoveFromRecentDirectories(recent, QStringLiteral("/p/nothing"));
    EXPECT_EQ(recent.size(), 9);
}

TEST(RecentFolders, FileIsCrLfAndCappedWhenRead) {
    QTemporaryDir dir;
    const QString data = dir.path() + QLatin1Char('/');
    QStringList recent;
    // Twelve folders, two more than the cap, to show where the limit is applied.
    for (int i = 0; i < 12; ++i)
        recent << QStringLiteral("/f%1/").arg(i);
    ASSERT_TRUE(writeRecentFolders(data, recent));
    QFile f(data + QLatin1String(kRecentFoldersFile));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Lines are written in list order and each ends in CR LF.
    EXPECT_TRUE(f.readAll().startsWith("/f0/\r\n/f1/\r\n"));
    // Reading keeps ten of the twelve lines. A data folder with no file reads as an empty list.
    EXPECT_EQ(readRecentFolders(data).size(), 10);
    EXPECT_TRUE(readRecentFolders(data + QLatin1String("nowhere/")).isEmpty());
}

TEST(FolderNavigationRules, ChangingAndRelistingFolders) {
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a/");
    const QString b = dir.path() + QStringLiteral("/b/");
    const QString empty = dir.path() + QStringLiteral("/empty/");
    for (const QString& f : {a, b, empty})
        ASSERT_TRUE(QDir().mkpath(f));
    touch(a + QStringLiteral("1.jpg"));
    touch(b + QStringLiteral("2.jpg"));
    // messages.shown collects the text of every message box raised during the test.
    test::ScriptedMessages messages(true);
    FolderNavigation nav;
    Recorder rec;
    rec.attach(nav);

    // A first visit lists the folder, makes it the process's current directory and adds it to the
    // recent folders. It calls the hooks in this order: the folder name (its last component, "a"),
    // the selection status, then a reload with all three flags set.
    ASSERT_TRUE(nav.Updatecurrentdirectory(a, false, true, false));
    EXPECT_EQ(nav.GetCurrentFolder(), a);
    EXPECT_EQ(QDir::currentPath() + QLatin1Char('/'), a);
    EXPECT_EQ(nav.folderList, QStringList{QLatin1Char(';') + a + QStringLiteral("1.jpg")});
    EXPECT_EQ(rec.calls, (QStringList{"name a", "status", "reload 111"}));
    EXPECT_EQ(nav.RecentFolders, QStringList{a});

    // The same folder again: new files show, the grid keeps its position.
    touch(a + QStringLiteral("0.jpg"));
    rec.calls.clear();
    // Relisting the same folder picks up 0.jpg and ends with a reload whose three flags are all
    // false.
    ASSERT_TRUE(nav.Updatecurrentdirectory(a, false, true, false));
    EXPECT_EQ(nav.folderList.size(), 2);
    EXPECT_EQ(rec.calls.last(), QStringLiteral("reload 000"));
    rec.calls.clear();
    // With the second argument true, a return to the current folder calls no hook at all.
    EXPECT_TRUE(nav.Updatecurrentdirectory(a, true, true, false));
    EXPECT_TRUE(rec.calls.isEmpty());

    // A folder without pictures is listed but not remembered.
    ASSERT_TRUE(nav.Updatecurrentdirectory(empty, false, true, false));
    EXPECT_TRUE(nav.folderList.isEmpty());
    EXPECT_EQ(nav.RecentFolders, QStringList{a});

    ASSERT_TRUE(nav.Updatecurrentdirectory(b, false, true, false));
    EXPECT_EQ(nav.RecentFolders, (QStringList{b, a}));

    // A recent folder that was deleted is reported and leaves the list.
    ASSERT_TRUE(QDir(a).removeRecursively());
    rec.calls.clear();
    // For a missing folder the call returns false, raises one message and drops the folder from
    // the recent list. It keeps b as the current folder and leaves the grid alone.
    EXPECT_FALSE(nav.Updatecurrentdirectory(a, false, true, false));
    EXPECT_EQ(messages.shown, QStringList{"The folder, " + a + ", could not be found."});
    EXPECT_EQ(nav.RecentFolders, QStringList{b});
    EXPECT_EQ(nav.GetCurrentFolder(), b);
    EXPECT_TRUE(rec.calls.isEmpty());
    // Without reportMissing nothing is shown.
    EXPECT_FALSE(nav.Updatecurrentdirectory(a, false, false, false));
    EXPECT_EQ(messages.shown.size(), 1);
}

TEST(FolderNavigationRules, UnreadableFolderPutsTheOldOneBack) {
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a/");
    const QString locked = dir.path() + QStringLiteral("/locked/");
    ASSERT_TRUE(QDir().mkpath(a));
    ASSERT_TRUE(QDir().mkpath(locked));
    touch(a + QStringLiteral("1.jpg"));
    FolderNavigation nav;
    ASSERT_TRUE(nav.Updatecurrentdirectory(a, false, true, false));
    // Owner write only, with no read or execute, so an ordinary user cannot list the folder.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    if (QDir(locked).isReadable())
        GTEST_SKIP() << "running with rights that read any folder";
    // The failed change keeps a as current, together with its one listed picture.
    EXPECT_FALSE(nav.Updatecurrentdirectory(locked, false, true, false));
    EXPECT_EQ(nav.GetCurrentFolder(), a);
    EXPECT_EQ(nav.folderList.size(), 1);
    // Read, write and execute are given back so QTemporaryDir can delete the folder when the test
    // ends.
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(TextRoutines, BytesToStr) {
    // 1234567 / 1024 = 1205.6, shown rounded as "1,206 KB". With false, 999999 is still below the
    // switch to kilobytes.
    EXPECT_EQ(bytestostr(1234567, false), QStringLiteral("1,206 KB"));
    EXPECT_EQ(bytestostr(999999, false), QStringLiteral("999,999 bytes"));
    // With true the switch comes sooner: 1500 / 1024 = 1.46 gives "1 KB", while 999 stays in
    // bytes.
    EXPECT_EQ(bytestostr(1500, true), QStringLiteral("1 KB"));
    EXPECT_EQ(bytestostr(999, true), QStringLiteral("999 bytes"));
    EXPECT_EQ(bytestostr(2000000000, false), QStringLiteral("1953,125 KB"));
}

TEST(TextRoutines, MinimizeAndFitNames) {
    const QFontMetrics fm(QFont(QStringLiteral("Tahoma"), 9));
    const QString text = QStringLiteral("Holiday pictures");
    const int width = fm.horizontalAdvance(text);
    // Exactly as wide as the control: still shortened.
    const QString exact = MinimizeString(fm, width, text);
    EXPECT_TRUE(exact.endsWith(QStringLiteral("..."))) << exact.toStdString();
    EXPECT_LE(fm.horizontalAdvance(exact), width);
    // With one pixel of room more, the whole text comes back.
    EXPECT_EQ(MinimizeString(fm, width + 1, text), text);
    // When the cut lands just after "Holiday ", the trailing space is dropped before the ellipsis.
    const QString blank =
        MinimizeString(fm, fm.horizontalAdvance(QStringLiteral("Holiday ...")), text);
    EXPECT_EQ(blank, QStringLiteral("Holiday..."));

    // With true, the leading ';' and the path go and only the last extension is cut, so ".tar"
    // stays. With false the path still goes, but the name keeps every extension.
    EXPECT_EQ(gridDisplayName(QStringLiteral(";/p/archive.tar.gz"), true),
              QStringLiteral("archive.tar"));
    EXPECT_EQ(gridDisplayName(QStringLiteral("/p/archive.tar.gz"), false),
              QStringLiteral("archive.tar.gz"));
    // A width too small for any shortened form returns the name unchanged.
    EXPECT_EQ(fitNameToWidth(fm, 1, QStringLiteral("abc")), QStringLiteral("abc"));
    const QString longName = QStringLiteral("a_really_long_file_name_0001");
    // The fitted result is a prefix of the name plus "...", no wider than 72 pixels.
    const QString fitted = fitNameToWidth(fm, 72, longName);
    EXPECT_TRUE(fitted.endsWith(QStringLiteral("..."))) << fitted.toStdString();
    EXPECT_LE(fm.horizontalAdvance(fitted), 72);
    EXPECT_TRUE(longName.startsWith(fitted.chopped(3)));
}

TEST(TextRoutines, FolderGridNamesEndInTwoDots) {
    const QFontMetrics fm(QFont(QStringLiteral("Tahoma"), 9));
    const QString name = QStringLiteral("Summer holiday by the lake.jpg");
    // The folder grid's large icons leave the padded width - 6.
    const int available = 97 - 6;
    ASSERT_GT(fm.horizontalAdvance(name), available);
    // The fourth argument replaces the default "..." suffix.
    const QString fitted = fitNameToWidth(fm, available, name, QStringLiteral(".."));
    EXPECT_TRUE(fitted.endsWith(QStringLiteral(".."))) << fitted.toStdString();
    EXPECT_FALSE(fitted.endsWith(QStringLiteral("..."))) << fitted.toStdString();
    EXPECT_LE(fm.horizontalAdvance(fitted), available);
    // As long as fits: one character more would not.
    const QString kept = fitted.chopped(2);
    EXPECT_TRUE(name.startsWith(kept));
    EXPECT_GT(fm.horizontalAdvance(name.left(kept.size() + 1) + QStringLiteral("..")), available);
    EXPECT_EQ(fitNameToWidth(fm, 1, QStringLiteral("abc"), QStringLiteral("..")),
              QStringLiteral("abc"));
    // A name that already fits gets no suffix.
    EXPECT_EQ(fitNameToWidth(fm, available, QStringLiteral("Trip"), QStringLiteral("..")),
              QStringLiteral("Trip"));
}

TEST(TextRoutines, MinimizePathNameDropsLeadingFolders) {
    const QFontMetrics fm(QFont(QStringLiteral("Tahoma"), 9));
    const QString path = QStringLiteral("/home/ann/Pictures/Beach/img_0012.jpg");
    // Each step gives up one more leading folder behind "/...". Then the leading slash goes, then
    // the ellipsis. At exactly a step's width, that step is the result.
    const QStringList steps{path,
                            "/.../ann/Pictures/Beach/img_0012.jpg",
                            "/.../Pictures/Beach/img_0012.jpg",
                            "/.../Beach/img_0012.jpg",
                            "/.../img_0012.jpg",
                            ".../img_0012.jpg",
                            "img_0012.jpg"};
    for (const QString& expected : steps)
        EXPECT_EQ(MinimizePathName(fm, fm.horizontalAdvance(expected), path), expected);
    // Below every step's width, the file name alone is returned.
    EXPECT_EQ(MinimizePathName(fm, 1, path), QStringLiteral("img_0012.jpg"));
    // A path that fits is returned whole, drive letter included.
    EXPECT_EQ(MinimizePathName(fm, 2000, QStringLiteral("C:/a/b.jpg")),
              QStringLiteral("C:/a/b.jpg"));
}
