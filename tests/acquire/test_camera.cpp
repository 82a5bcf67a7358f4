/*
 * Tests camera-card detection and the camera command-line switches. IsCameraDrive is judged
 * against FakeMounts tables that place a whole temporary folder on one mount of a chosen
 * file-system type and removability. This lets the same folder pass as a USB card, a fixed disk or
 * a CD. The cases cover the mount root against folders below it, paths reached through links, DCIM
 * folders, the JPEG-to-other-files count, hidden folders and the scan's folder limit.
 * CameraParameter is driven through a table of argument pairs and checked for what it leaves in
 * PendingCamera.
 */
#include <gtest/gtest.h>

#include "FakeMounts.h"
#include "acquire/CameraDetection.h"
#include "foundation/QFileRoutine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace palvo;
using palvo::test::FakeMounts;

namespace {

// Creates an empty file, making its folders first. A failing ASSERT_TRUE in this void helper ends
// only the helper, not the calling test.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(CameraDrive, Rules) {
    QTemporaryDir card;
    const QString root = card.path() + "/";
    const FakeMounts usb(root, "vfat", true);
    const FakeMounts disk(root, "ext4", false);
    const FakeMounts cd(root, "iso9660", false);

    // A removable vfat mount with no DCIM folder and no pictures is not a camera.
    EXPECT_FALSE(IsCameraDrive(card.path(), false, usb)); // empty card
    QDir().mkpath(root + "DCIM/100CANON");
    EXPECT_TRUE(IsCameraDrive(card.path(), false, usb));
    EXPECT_TRUE(IsCameraDrive(root, false, usb));
    EXPECT_FALSE(IsCameraDrive(root + "DCIM", false, usb)); // below the root
    // The same folder on a fixed ext4 disk or a non-removable CD is refused. Passing true as the
    // second argument lets the CD through.
    EXPECT_FALSE(IsCameraDrive(card.path(), false, disk));
    EXPECT_FALSE(IsCameraDrive(card.path(), false, cd));
    EXPECT_TRUE(IsCameraDrive(card.path(), true, cd));
    EXPECT_FALSE(IsCameraDrive("/no/such/card", false, usb));

    // Reached through a link (a linked media folder, a link in the home).
    QTemporaryDir links;
    // Links are resolved before the mount lookup. The link to the card therefore counts as the
    // mount root, and the link to DCIM still lands below it.
    ASSERT_TRUE(QFile::link(card.path(), links.filePath("card")));
    ASSERT_TRUE(QFile::link(root + "DCIM", links.filePath("dcim")));
    EXPECT_TRUE(IsCameraDrive(links.filePath("card"), false, usb));
    EXPECT_FALSE(IsCameraDrive(links.filePath("dcim"), false, usb)); // still below the root
}

// Here the mount root itself is named DCIM. That name alone does not make it a camera, but a
// lower-case dcim folder two levels inside it does.
TEST(CameraDrive, ACardMountedUnderTheNameDcimIsJudgedByWhatItHolds) {
    QTemporaryDir media;
    const QString root = media.path() + "/DCIM/";
    ASSERT_TRUE(QDir().mkpath(root));
    const FakeMounts usb(root, "vfat", true);
    touch(root + "docs/a.txt");
    EXPECT_FALSE(IsCameraDrive(root, false, usb));
    QDir().mkpath(root + "sub/dcim");
    EXPECT_TRUE(IsCameraDrive(root, false, usb));
}

TEST(CameraDrive, CountsJpegsAgainstOtherFiles) {
    QTemporaryDir card;
    const QString root = card.path() + "/";
    const FakeMounts usb(root, "vfat", true);
    touch(root + "a.jpg");
    touch(root + "pics/b.JPEG");
    touch(root + "c.txt");
    touch(root + "d.mov");
    touch(root + "e.thm");
    EXPECT_FALSE(IsCameraDrive(root, false, usb)); // 2 JPEG against 3 others
    touch(root + "pics/f.jpe");
    EXPECT_TRUE(IsCameraDrive(root, false, usb)); // 3 against 3
    // Hidden folders are not looked into.
    touch(root + ".trash/1.txt");
    touch(root + ".trash/2.txt");
    EXPECT_TRUE(IsCameraDrive(root, false, usb));
}

TEST(CameraDrive, ScanStopsAfterAHundredFolders) {
    QTemporaryDir card;
    const QString root = card.path() + "/";
    const FakeMounts usb(root, "vfat", true);
    // Zero-padded names f000 to f149 put f149, and zz after it, beyond the first hundred folders,
    // where the scan has already stopped.
    for (int i = 0; i < 150; ++i)
        QDir().mkpath(root + QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0')));
    EXPECT_FALSE(IsCameraDrive(root, false, usb));
    // Past the limit a JPEG is no longer seen.
    touch(root + "f149/late.jpg");
    QDir().mkpath(root + "zz/DCIM");
    EXPECT_FALSE(IsCameraDrive(root, false, usb));
}

TEST(CameraParameter, Switches) {
    struct Case {
        const char* first;
        const char* second;
        bool useApp;
        bool handled;
        const char* drive;
        bool settings;
    };
    // Each row gives the two arguments, useApp, the expected result, the drive left in pending and
    // its settings flag. /CAM: followed by a letter records that drive, and a second argument
    // "settings" in any case also sets settings. With useApp false the switch is handled but
    // nothing is recorded. Surrounding spaces are trimmed, and "/CAM:" with no letter is handled
    // with an empty drive. A plain file name or an empty argument is left unhandled.
    const Case cases[] = {
        {"/SETTINGS", "", true, true, "", false},
        {"/camoff", "", true, true, "", false},
        {"/CAM:E", "", true, true, "E", false},
        {"/cam:f", "settings", true, true, "f", true},
        {"/CAM:G", "SETTINGS", false, true, "", false},
        {"  /CAM:H  ", "x", true, true, "H", false},
        {"/CAM:", "", true, true, "", false},
        {"/picture.jpg", "", true, false, "", false},
        {"", "", true, false, "", false},
    };
    for (const auto& c : cases) {
        // A fresh PendingCamera for each case, so no case sees another's drive or settings.
        PendingCamera pending;
        EXPECT_EQ(CameraParameter(c.first, c.second, c.useApp, &pending), c.handled) << c.first;
        EXPECT_EQ(pending.drive, QString::fromLatin1(c.drive)) << c.first;
        EXPECT_EQ(pending.settings, c.settings) << c.first;
    }
}
