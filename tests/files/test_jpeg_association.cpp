/*
 * Tests how the program makes itself, and then undoes being, the default JPEG viewer in a per-user
 * XDG setup. The text helpers come first: they recognise the program's own desktop-file value,
 * quote an Exec path and edit only the image/jpeg line of a mimeapps list. The fixture tests run
 * against the test's home, with another viewer's desktop file installed and no association lists
 * at the start. Taking over rewrites that line and writes the program's desktop file recording the
 * previous default. Giving back restores the list byte for byte. xdg-mime is queried as an outside
 * check of which viewer is in force.
 */
#include <gtest/gtest.h>

#include "files/JpegAssociation.h"
#include "foundation/FileFixtures.h"
#include "support/ScriptedMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace palvo;

namespace {

using test::readFile;
using test::writeFileMakingFolder;

// The user's association files in the test's home, with another picture
// viewer installed there.
class Association : public ::testing::Test {
protected:
    void SetUp() override {
        // With no current desktop set, AssociationPlaces lists no desktop-specific lists, so only
        // the plain mimeapps list is in play unless a test sets one.
        qunsetenv("XDG_CURRENT_DESKTOP");
        places = AssociationPlaces::current();
        // The cleanup below deletes folders recursively, so the test stops if the applications
        // folder lies outside the home.
        ASSERT_TRUE(places.applicationsFolder.startsWith(QDir::homePath()));
        // Each test starts from a home without association files.
        QDir(places.applicationsFolder).removeRecursively();
        // Removed recursively because one test leaves a folder at the list's path to make it
        // unwritable.
        QDir(places.mimeappsList()).removeRecursively();
        // Desktop-specific lists such as gnome-mimeapps.list, left by the desktop test, are
        // removed as well.
        for (const QString& list : QDir(places.configFolder).entryList({"*mimeapps.list"}))
            QFile::remove(places.configFolder + list);
        // The other viewer claims image/jpeg, so it is a real desktop file that xdg-mime can
        // report as the default.
        ASSERT_TRUE(writeFileMakingFolder(
            places.applicationsFolder + "viewer.desktop",
            "[Desktop Entry]\nType=Application\nName=Viewer\nExec=/bin/true %f\n"
            "MimeType=image/jpeg;\n"));
        // The Exec line then names the running test binary, an executable file that exists.
        program.executable = QCoreApplication::applicationFilePath();
        program.icon = "/opt/palvo/PalvoSender.png";
    }
    // One test sets XDG_CURRENT_DESKTOP, and it must not leak into the tests that run after it.
    void TearDown() override { qunsetenv("XDG_CURRENT_DESKTOP"); }

    QByteArray mimeapps() const { return readFile(places.mimeappsList()); }
    QString ourDesktopFile() const { return places.applicationsFolder + ProgramDesktopFile(); }

    // What `xdg-mime query default image/jpeg` answers in this home, as a
    // desktop-neutral session sees it.
    static QString xdgMimeDefault() {
        QProcess query;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removing every desktop hint makes xdg-mime take its generic lookup, which reads the
        // plain mimeapps list the tests write.
        for (const char* name :
             {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "XDG_SESSION_DESKTOP", "KDE_FULL_SESSION",
              "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID"})
            env.remove(name);
        query.setProcessEnvironment(env);
        query.start("xdg-mime", {"query", "default", "image/jpeg"});
        // A marker string on failure or after 30 seconds makes the equality checks fail with a
        // readable value.
        if (!query.waitForFinished(30000) || query.exitCode() != 0)
            return "<xdg-mime failed>";
        return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    }

    AssociationPlaces places;
    ProgramEntry program;
    test::ScriptedMessages messages;
};

} // namespace

TEST(JpegAssociationText, AValueIsTheProgramsOwnByItsFirstFiveLetters) {
    // Only the first five letters matter, compared without regard to case: anything starting with
    // "palvo" is the program's own, while "Palv" is too short and "XPalvo" starts differently.
    const std::pair<QString, bool> cases[] = {
        {"PalvoSenderJPEG.desktop", true},
        {"PALVOSENDERJPEG.DESKTOP", true},
        {"palvo", true},
        {"Palvo Sender", true},
        {"Palv", false}, // padded with Z
        {"", false},
        {"eog.desktop", false},
        {"XPalvo.desktop", false},
    };
    for (const auto& [value, own] : cases)
        EXPECT_EQ(IsProgramOwnValue(value), own) << value.toStdString();
    // The identifier names the program's desktop file, PalvoSenderJPEG.desktop, which the fixture
    // tests expect in the list.
    EXPECT_EQ(ProgramIdentifier(), "PalvoSenderJPEG");
}

TEST(JpegAssociationText, ExecArgumentsAreQuotedOnlyWhenTheyMustBe) {
    // A percent sign is always doubled. Spaces, quotes, backslashes, dollar signs and backticks
    // force quoting; inside the quotes such characters are escaped, and that backslash is doubled
    // again for the key's value, so "$HOME" becomes \\$HOME.
    const std::pair<QString, QString> cases[] = {
        {"/opt/palvo/PSender", "/opt/palvo/PSender"},
        {"/opt/palvo/100%/PSender", "/opt/palvo/100%%/PSender"},
        {"/opt/my pictures/PSender", R"("/opt/my pictures/PSender")"},
        {R"(/opt/a"b/PSender)", R"("/opt/a\\"b/PSender")"},
        {R"(/opt/a\b/PSender)", R"("/opt/a\\\\b/PSender")"},
        {"/opt/$HOME/PSender", R"("/opt/\\$HOME/PSender")"},
        {"/opt/a`b/P S", R"("/opt/a\\`b/P S")"},
        {"/opt/50% off/P", R"("/opt/50%% off/P")"},
    };
    for (const auto& [path, exec] : cases)
        EXPECT_EQ(DesktopExecArgument(path), exec) << path.toStdString();
}

TEST(JpegAssociationText, SettingTheDefaultTouchesOnlyItsOwnLine) {
    struct Case {
        const char* before;
        const char* value;
        const char* after;
    };
    // Each case also reads back: the value found in the "after" text must equal the value that was
    // set, and an empty value means no default line.
    const Case cases[] = {
        // No file yet.
        {"", "P.desktop", "[Default Applications]\nimage/jpeg=P.desktop\n"},
        {"", "", ""},
        // Replaced in place; comments, other types and other groups stay.
        {"[Added Associations]\nimage/jpeg=a.desktop;\n\n[Default Applications]\n"
         "text/plain=e.desktop\nimage/jpeg = a.desktop\n# mine\n",
         "P.desktop",
         "[Added Associations]\nimage/jpeg=a.desktop;\n\n[Default Applications]\n"
         "text/plain=e.desktop\nimage/jpeg=P.desktop\n# mine\n"},
        // Added under the group's header.
        {"[Default Applications]\r\ntext/plain=e.desktop\r\n", "P.desktop",
         "[Default Applications]\r\nimage/jpeg=P.desktop\ntext/plain=e.desktop\r\n"},
        // A file without a last line end and without the group.
        {"[Added Associations]\nimage/png=v.desktop;", "P.desktop",
         "[Added Associations]\nimage/png=v.desktop;\n[Default Applications]\n"
         "image/jpeg=P.desktop\n"},
        // Removed: only that line goes, every copy of it.
        {"[Default Applications]\nimage/jpeg=P.desktop\ntext/plain=e.desktop\n"
         "image/jpeg=Q.desktop\n[Other]\nimage/jpeg=keep\n",
         "", "[Default Applications]\ntext/plain=e.desktop\n[Other]\nimage/jpeg=keep\n"},
        // A longer type of the same beginning is another type.
        {"[Default Applications]\nimage/jpeg2=x.desktop\n", "",
         "[Default Applications]\nimage/jpeg2=x.desktop\n"},
    };
    // The before text and value are printed on failure to show which row failed.
    for (const Case& c : cases) {
        EXPECT_EQ(WithDefaultApplication(c.before, "image/jpeg", c.value), QByteArray(c.after))
            << c.before << " + " << c.value;
        // DefaultApplication reads only the Default Applications group: in the third row the Added
        // Associations line naming a.desktop is not reported.
        EXPECT_EQ(DefaultApplication(c.after, "image/jpeg"), c.value) << c.after;
    }
}

TEST_F(Association, TakingOverFromAnotherViewerAndGivingItBack) {
    const QByteArray before = "[Added Associations]\nimage/png=viewer.desktop;\n\n"
                              "[Default Applications]\ntext/plain=editor.desktop\n"
                              "image/jpeg=viewer.desktop\n# kept as it is\n";
    ASSERT_TRUE(writeFileMakingFolder(places.mimeappsList(), before));
    // The outside check needs xdg-utils; the message says where it comes from.
    ASSERT_EQ(xdgMimeDefault(), "viewer.desktop") << "scripts/deps installs xdg-utils";
    // Every JPEG extension, in any case, maps to the same association.
    for (const char* extension : {".jpg", ".JPEG", ".jpe"})
        EXPECT_EQ(GetAltViewer(extension, places), (AltViewer{false, "viewer.desktop"}))
            << extension;
    // A PNG is not the program's concern, so the other viewer is not reported; "None" stands for
    // no viewer.
    EXPECT_EQ(GetAltViewer(".png", places), (AltViewer{false, "None"}));

    ASSERT_TRUE(SetAssociationInfo(true, "viewer.desktop", program, places));
    QByteArray taken = before;
    // Only the value of the image/jpeg default line changes; the comment, the PNG association and
    // the text/plain line keep their bytes.
    taken.replace("image/jpeg=viewer.desktop", "image/jpeg=PalvoSenderJPEG.desktop");
    EXPECT_EQ(mimeapps(), taken);
    const QByteArray entry = readFile(ourDesktopFile());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    for (const QByteArray& line :
         {QByteArray("Name=Palvo Sender JPEG Image"), "Exec=" + program.executable.toUtf8() + " %f",
          QByteArray("Icon=/opt/palvo/PalvoSender.png"), QByteArray("MimeType=image/jpeg;"),
          QByteArray("X-Palvo-Previous-Default=viewer.desktop")})
        EXPECT_TRUE(entry.contains("\n" + line + "\n")) << line.toStdString();
    // Now the program is the default, and the viewer it took over from is still reported.
    EXPECT_EQ(GetAltViewer(".jpg", places), (AltViewer{true, "viewer.desktop"}));
    EXPECT_EQ(xdgMimeDefault(), "PalvoSenderJPEG.desktop");

    ASSERT_TRUE(SetAssociationInfo(false, "viewer.desktop", program, places));
    // Giving back restores the list exactly as before.
    EXPECT_EQ(mimeapps(), before);
    EXPECT_EQ(GetAltViewer(".jpg", places), (AltViewer{false, "viewer.desktop"}));
    EXPECT_EQ(xdgMimeDefault(), "viewer.desktop");
    EXPECT_TRUE(messages.log.isEmpty());
}

TEST_F(Association, GivingBackToNoneLeavesNoDefault) {
    EXPECT_EQ(GetAltViewer(".jpg", places), (AltViewer{false, "None"}));
    ASSERT_TRUE(SetAssociationInfo(true, "None", program, places));
    // With no list before, taking over creates one holding only the group and the line.
    EXPECT_EQ(mimeapps(), "[Default Applications]\nimage/jpeg=PalvoSenderJPEG.desktop\n");
    EXPECT_EQ(xdgMimeDefault(), "PalvoSenderJPEG.desktop");
    EXPECT_EQ(GetAltViewer(".jpg", places), (AltViewer{true, "None"}));

    ASSERT_TRUE(SetAssociationInfo(false, "None", program, places));
    // Giving back to no viewer removes the line but keeps the group header.
    EXPECT_EQ(mimeapps(), "[Default Applications]\n");
    EXPECT_EQ(GetAltViewer(".jpg", places), (AltViewer{false, "None"}));
}

TEST_F(Association, TheIdentifierInCapitalsIsStillTheProgramsOwn) {
    ASSERT_TRUE(writeFileMakingFolder(
        places.mimeappsList(), "[Default Applications]\nimage/jpeg=PALVOSENDERJPEG.DESKTOP\n"));
    // Without the program's desktop file there is no record of a previous default, so "None" is
    // reported.
    EXPECT_EQ(GetAltViewer(".jpg", places), (AltViewer{true, "None"}));
    // Taken over earlier, the desktop file remembers whom from.
    ASSERT_TRUE(
        writeFileMakingFolder(ourDesktopFile(), DesktopEntryText(program, "viewer.desktop")));
    EXPECT_EQ(GetAltViewer(".jpg", places), (AltViewer{true, "viewer.desktop"}));
}

TEST_F(Association, TheUninstallGivesBackOnlyWhatWasTaken) {
    const QByteArray other = "[Default Applications]\nimage/jpeg=viewer.desktop\n";
    ASSERT_TRUE(writeFileMakingFolder(places.mimeappsList(), other));
    // When another viewer is the default and nothing was taken, the uninstall leaves the list
    // alone and creates no desktop file.
    EXPECT_TRUE(GiveBackAssociation(program, places));
    EXPECT_EQ(mimeapps(), other);
    EXPECT_FALSE(QFile::exists(ourDesktopFile()));

    ASSERT_TRUE(SetAssociationInfo(true, "viewer.desktop", program, places));
    // After a takeover the uninstall restores the other viewer's line.
    EXPECT_TRUE(GiveBackAssociation(program, places));
    EXPECT_EQ(mimeapps(), other);
}

TEST_F(Association, ADesktopsOwnDefaultGivesWayWhenTheAssociationIsWritten) {
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    places = AssociationPlaces::current();
    // The desktop names are split at the colon and lower-cased, in the order given.
    ASSERT_EQ(places.desktops, (QStringList{"ubuntu", "gnome"}));
    const QString gnomeList = places.configFolder + "gnome-mimeapps.list";
    ASSERT_TRUE(writeFileMakingFolder(gnomeList,
                                      "[Default Applications]\nimage/jpeg=viewer.desktop\n"
                                      "text/plain=editor.desktop\n"));
    // The desktop's own list is the one in force.
    EXPECT_EQ(GetAltViewer(".jpg", places), (AltViewer{false, "viewer.desktop"}));
    ASSERT_TRUE(SetAssociationInfo(true, "viewer.desktop", program, places));
    // The default line is removed from the desktop's own list, because it would otherwise still
    // override the plain list; its other lines stay.
    EXPECT_EQ(readFile(gnomeList), "[Default Applications]\ntext/plain=editor.desktop\n");
    // A list for a desktop that had none is not created.
    EXPECT_FALSE(QFile::exists(places.configFolder + "ubuntu-mimeapps.list"));
    EXPECT_EQ(GetAltViewer(".jpg", places), (AltViewer{true, "viewer.desktop"}));
}

TEST_F(Association, AListThatCannotBeWrittenIsReportedAndLeftAlone) {
    // A folder where the list should be: nothing can be read or written there.
    ASSERT_TRUE(QDir().mkpath(places.mimeappsList()));
    // Writing fails and is reported once, and the folder is left in place.
    EXPECT_FALSE(SetAssociationInfo(true, "None", program, places));
    EXPECT_EQ(messages.shown, QStringList{"An error was encountered while writing the file "
                                          "association information to your registry file."});
    EXPECT_TRUE(QFileInfo(places.mimeappsList()).isDir());
    // The uninstall's give-back is silent.
    messages.shown.clear();
    // The uninstall path returns true and shows nothing even though the list cannot be read.
    EXPECT_TRUE(GiveBackAssociation(program, places));
    EXPECT_TRUE(messages.shown.isEmpty());
}
