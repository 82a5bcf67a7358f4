// The Get Pictures dialog: its window-free rules, and the real dialog and
// folder grid under the offscreen platform.
#include "FakeMounts.h"
#include "acquire/CameraDetection.h"
#include "acquire/GetPixRules.h"
#include "acquire/ui/GetPix.h"
#include "foundation/QFileRoutine.h"
#include "imaging/IEFunctions.h"
#include "library/FolderNavigation.h"
#include "library/ListEntry.h"
#include "library/ui/FolderThumbGrid.h"
#include "library/ui/QCheckThumbGrid.h"
#include "support/ScriptedMessages.h"
#include "support/Pixels.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace palvo;
using palvo::test::FakeMounts;
using palvo::test::ScriptedMessages;

namespace {

// Picture i is filled with the colour at i modulo 3. The main-grid test matches each thumbnail's
// centre against these same entries.
const QRgb kColours[] = {qRgb(220, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 220)};

using palvo::test::near;

// Each test gets its own temporary root and a main check grid whose disk cache lives under
// root/cache. The dialogs opened by open() are built against that grid.
class GetPixFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/");
        main.applyMainWindowLook();
        main.setDiskCacheDirectory(root + QStringLiteral("cache"));
        // The file-details mode is remembered across dialogs for the run, so it is cleared here to
        // keep one test's choice out of the next.
        getPixFileDetailsMode() = false;
    }
    // Returns the path with a trailing slash, the same form that currentFolder() reports.
    QString folder(const QString& name) {
        const QString path = root + name + QStringLiteral("/");
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    // count 400 x 300 pictures in solid colours.
    QStringList pictures(const QString& in, int count) {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            QImage image(400, 300, QImage::Format_RGB888);
            image.fill(kColours[i % 3]);
            const QString path = in + QStringLiteral("pic_%1.jpg").arg(i);
            EXPECT_TRUE(functions.SaveBitmapAsJPEG(image, path, 90, false, false));
            paths << path;
        }
        return paths;
    }
    // The dialog is shown and exposed before it is returned, so its grid has a real size and can
    // paint.
    std::unique_ptr<TdlgGetPix> open(const QString& start) {
        auto dialog = std::make_unique<TdlgGetPix>(nullptr, main, &functions, start);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    // Repaints to start thumbnail work, then pumps events until the grid reports idle. It returns
    // false if the grid has not settled within 20 seconds.
    static bool settle(TlbxIEThumbGrid& grid) {
        grid.viewport()->repaint();
        return QTest::qWaitFor(
            [&] {
                QCoreApplication::processEvents();
                return grid.idle();
            },
            20000);
    }

    QTemporaryDir dir;
    QString root;
    TIEFunctions functions;
    TQCheckThumbGrid main;
};

} // namespace

// A mount root is named by its whole path without the trailing slash, and an ordinary folder by
// its last name. listComputer keeps "/" and the mounts under /media, /run/media and /mnt as >>>
// tiles without trailing slashes, and drops /proc and /boot/efi. The parent of "/" is empty.
TEST(GetPixRules, TextsNamesAndPlaces) {
    EXPECT_EQ(getPixStatusLine("/p/Trip/", "Trip", 12), " \"Trip\" contains 12 images");
    EXPECT_EQ(getPixStatusLine("/p/Trip/", "Trip", 0), " \"Trip\" does not contain any images");
    EXPECT_EQ(getPixStatusLine("", "", 0), " Please select a valid folder");
    EXPECT_EQ(getPixHelpLine("/p/Trip/", 3),
              "If you want to view these pictures, click \"Get Pictures\"");
    EXPECT_EQ(getPixHelpLine("/p/Trip/", 0),
              "There are no pictures in this folder.  Choose another folder.");
    const struct {
        const char* folder;
        bool mountRoot;
        const char* name;
    } names[] = {{"/home/ann/Pictures/Trip/", false, "Trip"},
                 {"/media/ann/CARD/", true, "/media/ann/CARD"},
                 {"/media/ann/CARD/DCIM/", false, "DCIM"},
                 {"/", true, "/"},
                 {"/ab/", false, "/ab"}};
    for (const auto& n : names)
        EXPECT_EQ(getPixDisplayName(n.folder, n.mountRoot), n.name) << n.folder;
    EXPECT_TRUE(isMountRoot("/"));

    EXPECT_EQ(listComputer(
                  {"/", "/proc", "/media/ann/CARD", "/run/media/bob/USB/", "/mnt/nas", "/boot/efi"})
                  .entries,
              (QStringList{">>>/", ">>>/media/ann/CARD", ">>>/run/media/bob/USB", ">>>/mnt/nas"}));
    EXPECT_EQ(folderOfTile("", ">>>/media/ann/CARD"), "/media/ann/CARD/");
    EXPECT_EQ(folderOfTile("/p/", ">>>Trip"), "/p/Trip/");
    EXPECT_EQ(parentFolder("/p/Trip/"), "/p/");
    EXPECT_EQ(parentFolder("/p/"), "/");
    EXPECT_EQ(parentFolder("/"), "");
}

TEST(GetPixRules, BackAfterThreeFoldersReturnsThemThenStops) {
    FolderHistory history;
    QString current;
    // Mimics the dialog: the current folder changes and the history records the visit.
    const auto go = [&](const QString& folder) {
        current = folder;
        history.visited(folder);
    };
    EXPECT_FALSE(history.canGoBack(current));
    go("/A/");
    EXPECT_FALSE(history.canGoBack(current));
    go("/B/");
    go("/C/");
    QStringList visited;
    // From C, Back yields B and then A. At A nothing is left to go back to, and back() then
    // returns an empty string.
    while (history.canGoBack(current)) {
        go(history.back(current));
        visited << current;
    }
    EXPECT_EQ(visited, (QStringList{"/B/", "/A/"}));
    EXPECT_EQ(history.back(current), QString());
}

// A folder holding only subfolders gives two >>> tiles and no pictures, so the status and help
// lines report none and OK stays disabled.
TEST_F(GetPixFixture, AFolderOfFoldersShowsTilesAndNoPictures) {
    const QString top = folder("Albums");
    folder("Albums/2019");
    folder("Albums/Summer");
    auto dialog = open(top);
    EXPECT_EQ(dialog->filebox, (QStringList{">>>2019", ">>>Summer"}));
    EXPECT_EQ(dialog->lblStatus->text(), " \"Albums\" does not contain any images");
    EXPECT_EQ(dialog->lblHelp->text(),
              "There are no pictures in this folder.  Choose another folder.");
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    // The tiles are drawn by the dialog, not read from anywhere.
    TlbxIEThumbGrid& grid = *dialog->DirThumbGrid;
    ASSERT_TRUE(settle(grid));
    const QImage shot = grid.viewport()->grab().toImage();
    const QRect tile = paddedArea(grid.ItemRect(0), grid.padding());
    // Counts saturated pixels in the top 75 rows of the first tile. More than 200 means a coloured
    // folder picture was drawn, since these folders hold no images it could come from.
    int coloured = 0;
    for (int y = tile.top(); y < tile.top() + 75; ++y)
        for (int x = tile.left(); x < tile.right(); ++x)
            coloured += QColor(shot.pixel(x, y)).saturation() > 60;
    EXPECT_GT(coloured, 200) << "no folder picture in the tile";

    // A click on a tile allows opening it; opening lists it.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, tile.center());
    EXPECT_TRUE(dialog->btnOpenFolder->isEnabled());
    QTest::mouseClick(dialog->btnOpenFolder, Qt::LeftButton);
    EXPECT_EQ(dialog->currentFolder(), top + "2019/");
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(GetPixFixture, OnlyLinksToExistingFoldersAreListed) {
    const QString top = folder("Links");
    const QString target = folder("Elsewhere");
    const QStringList pics = pictures(top, 1);
    ASSERT_TRUE(QFile::link(target, top + "to folder"));
    ASSERT_TRUE(QFile::link(pics[0], top + "to picture.jpg"));
    ASSERT_TRUE(QFile::link(root + "gone", top + "to missing"));
    // Other files are not listed, not even those the listing's "*.jp*" would
    // let through: they are not folders to open.
    for (const char* name : {"notes.txt", "scan.jpx"}) {
        QFile other(top + name);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    }
    auto dialog = open(top);
    // Only one picture entry, pic_0.jpg itself, is listed; the link to it, the dangling link and
    // the two other files add nothing.
    EXPECT_EQ(dialog->filebox, (QStringList{">>>to folder", pics[0]}));
    EXPECT_EQ(dialog->pictureCount(), 1);
    EXPECT_EQ(dialog->lblStatus->text(), " \"Links\" contains 1 images");
    EXPECT_TRUE(dialog->btnOK->isEnabled());
}

TEST_F(GetPixFixture, AMountRootIsNamedByItsWholePath) {
    QString mount;
    // Looks for a real, readable mount point other than "/", at least one level deep and with
    // fewer than 500 entries so that listing it stays quick. The test is skipped when none is
    // found.
    for (const QString& candidate : systemMountRoots()) {
        const QString path = IncludeTrailingSeparator(candidate);
        if (path != "/" && path.count('/') >= 2 && QDir(path).isReadable() && isMountRoot(path) &&
            QDir(path).entryList(QDir::AllEntries).size() < 500) {
            mount = path;
            break;
        }
    }
    if (mount.isEmpty())
        GTEST_SKIP() << "no readable mount point besides the root";
    auto dialog = open(mount);
    ASSERT_EQ(dialog->currentFolder(), mount);
    // The status line names the mount by its whole path, with the trailing slash chopped off.
    EXPECT_TRUE(dialog->lblStatus->text().startsWith(" \"" + mount.chopped(1) + "\""))
        << dialog->lblStatus->text().toStdString();
}

// Back walks from C to B to A and is then disabled. Up from A goes to the temporary root, since A
// sits directly in it.
TEST_F(GetPixFixture, BackAfterThreeFoldersReturnsBThenAThenIsDisabled) {
    const QString a = folder("A"), b = folder("B"), c = folder("C");
    auto dialog = open(a);
    EXPECT_FALSE(dialog->btnBack->isEnabled());
    dialog->navigate(b);
    dialog->navigate(c);
    ASSERT_TRUE(dialog->btnBack->isEnabled());
    QTest::mouseClick(dialog->btnBack, Qt::LeftButton);
    EXPECT_EQ(dialog->currentFolder(), b);
    QTest::mouseClick(dialog->btnBack, Qt::LeftButton);
    EXPECT_EQ(dialog->currentFolder(), a);
    EXPECT_FALSE(dialog->btnBack->isEnabled());
    QTest::mouseClick(dialog->btnUp, Qt::LeftButton);
    EXPECT_EQ(dialog->currentFolder(), root);
}

TEST_F(GetPixFixture, APressInThePaddingSelectsNothingAndIsReported) {
    const QString top = folder("Pictures");
    pictures(top, 3);
    auto dialog = open(top);
    TlbxIEThumbGrid& grid = *dialog->DirThumbGrid;
    // A column is 107 pixels wide, and a row is 94 pixels plus one line of text. The rows fill the
    // grid's height less 20 pixels, with at least 2 rows.
    ASSERT_EQ(grid.ColWidth(), 107);
    EXPECT_EQ(grid.RowHeight(), 94 + grid.fontMetrics().height());
    // A folder of 3 pictures in a grid with room for more rows: the rows
    // fill the control.
    EXPECT_EQ(grid.RowCount(), std::max(2, (grid.height() - 20) / grid.RowHeight()));
    QSignalSpy outside(&grid, &TlbxIEThumbGrid::OnNonCellMouseDown);
    const QRect second = grid.ItemRect(1);
    // Between the first two thumbnails: the padding of the second cell.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      QPoint(second.left() + 2, second.center().y()));
    EXPECT_EQ(outside.count(), 1);
    EXPECT_EQ(grid.SelectedCount(), 0);
    // Below the last item: no cell at all.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.ItemRect(5).center());
    EXPECT_EQ(outside.count(), 2);
    EXPECT_EQ(grid.SelectedCount(), 0);
    // The centre of a real cell selects item 1 and makes it current without firing the signal, so
    // the count stays at 2.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(outside.count(), 2);
    EXPECT_TRUE(grid.IsSelected(1));
    EXPECT_EQ(grid.CurrentIndex, 1);
    // A picture selected: Open accepts the folder like OK.
    EXPECT_FALSE(dialog->btnOpenFolder->isEnabled());
    // Open Folder is disabled while a picture is selected, but its handler called directly accepts
    // the dialog just as OK would.
    dialog->btnOpenFolderClick();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(GetPixFixture, AFolderItemIsNeverLookedUpInTheDiskCacheNorRead) {
    const QString top = folder("Mixed");
    // A folder named like a picture: it has to appear as a folder tile, never as a cached or
    // decoded thumbnail.
    folder("Mixed/Trip.jpg"); // a folder named like a picture
    pictures(top, 1);
    // A disk cache that would answer for the folder item, in red.
    ThumbnailCache& shared = main.cache();
    QImage red(90, 75, QImage::Format_RGB888);
    red.fill(Qt::red);
    // Plants a red entry under every key the folder item could be looked up by: its >>> name, that
    // name with _NonSel, and its full path.
    for (const QString& key :
         {QStringLiteral(">>>Trip.jpg"), QStringLiteral(">>>Trip.jpg_NonSel"), top + "Trip.jpg"})
        shared.AddToDiskCache(red, key);
    shared.SaveDiskCacheIndex();
    main.SuspendDiskCache();
    auto dialog = open(top);
    TlbxIEThumbGrid& grid = *dialog->DirThumbGrid;
    ASSERT_EQ(dialog->filebox.first(), ">>>Trip.jpg");
    ASSERT_TRUE(settle(grid));
    const QImage shot = grid.viewport()->grab().toImage();
    const QRect tile = paddedArea(grid.ItemRect(0), grid.padding());
    // The tile's picture area must not be close to pure red, which shows that no planted entry was
    // used.
    EXPECT_FALSE(near(shot.pixel(tile.center().x(), tile.top() + 40), qRgb(255, 0, 0), 40));
    // Pre-caching passes the folder; only the picture joins the index.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::processEvents();
            if (grid.precacheDue())
                grid.PrecacheNext();
            return grid.idle() && !grid.precacheDue();
        },
        20000));
    QStringList index = grid.cache().diskIndex();
    index.sort();
    // The three planted keys remain and pic_0.jpg is the only new key, so the folder item added
    // nothing to the index.
    QStringList expected{">>>Trip.jpg", ">>>Trip.jpg_NonSel", top + "Trip.jpg", top + "pic_0.jpg"};
    expected.sort();
    EXPECT_EQ(index, expected);
}

TEST_F(GetPixFixture, APictureThumbnailedInTheDialogComesFromTheDiskCacheInTheMainGrid) {
    const QString top = folder("Holiday");
    const QStringList pics = pictures(top, 3);
    // The test has two phases. In the first, the dialog's grid thumbnails the three pictures into
    // the shared disk index. In the second, the pictures are made unreadable and the main grid
    // must still show each one in its own colour.
    main.SuspendDiskCache();
    {
        auto dialog = open(top);
        ASSERT_TRUE(settle(*dialog->DirThumbGrid));
        QStringList cached = dialog->DirThumbGrid->cache().diskIndex();
        cached.sort();
        EXPECT_EQ(cached, pics);
    } // the dialog's grid writes the shared index
    main.ResumeDiskCache();
    // The pictures can't be read any more: whatever the main grid shows comes
    // from the cache.
    for (const QString& pic : pics)
        ASSERT_TRUE(QFile::setPermissions(pic, QFileDevice::WriteOwner));
    QStringList entries;
    ASSERT_TRUE(listPictureFolder(top, &entries));
    main.resize(264, 400);
    main.setAttachedListBox(&entries);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.Reload(true, true, true);
    main.viewport()->repaint();
    // Being idle straight after Reload and a repaint means no picture was passed to a worker to
    // decode; each thumbnail came from the cache.
    EXPECT_TRUE(main.idle()) << "a file was handed to a worker";
    const QImage shot = main.viewport()->grab().toImage();
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(main.cache().FindInMemoryCache(pics[i]), 0) << i;
        const QRect box = thumbnailBox(main.ItemRect(i), main.ThumbDisplayType(),
                                       main.ThumbnailWidth(), main.ThumbnailHeight());
        EXPECT_TRUE(near(shot.pixel(box.center()), kColours[i])) << i;
    }
}

TEST_F(GetPixFixture, ACameraFolderAsksAndNoShowsItLikeAnyOther) {
    const QString card = folder("CARD");
    folder("CARD/DCIM/100CANON");
    pictures(card, 2);
    const FakeMounts usb(card, "vfat", true);
    // The exact question, with the card's folder path embedded in it.
    const QString question =
        "The folder, " + card +
        ", appears to be located on a digital camera.  It is not recommended that you modify "
        "pictures directly on your camera.  Do you want to copy them to your computer now?";
    // Both answers are tried. OK means copy, so the dialog is rejected and reports the card as
    // cameraFolder(). Cancel accepts the folder as it is and reports no camera folder.
    for (const bool copy : {true, false}) {
        ScriptedMessages messages(true);
        messages.answers = {copy ? mrOK : mrCancel};
        auto dialog = open(card);
        // The camera check is replaced so that the fake USB mount decides it instead of the
        // system's mount table.
        dialog->isCameraFolder = [&](const QString& f) { return IsCameraDrive(f, false, usb); };
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
        ASSERT_EQ(messages.asked.size(), 1);
        EXPECT_TRUE(messages.log[0].text == question) << messages.log[0].text.toStdString();
        EXPECT_EQ(dialog->result(), copy ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(dialog->cameraFolder(), copy ? card : QString());
        EXPECT_EQ(dialog->currentFolder(), card);
    }
    // Below the card's root it is an ordinary folder.
    ScriptedMessages messages(true);
    auto dialog = open(card + "DCIM/100CANON/");
    pictures(card + "DCIM/100CANON/", 1);
    // Navigating to the folder already shown lists it again, picking up the picture written after
    // the dialog opened.
    dialog->navigate(card + "DCIM/100CANON/");
    dialog->isCameraFolder = [&](const QString& f) { return IsCameraDrive(f, false, usb); };
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(GetPixFixture, FileDetailsAreAListRememberedForTheRun) {
    const QString top = folder("Details");
    folder("Details/Sub");
    pictures(top, 2);
    {
        // Details mode switched on in one dialog makes the next dialog open in details mode.
        auto dialog = open(top);
        dialog->setFileDetails(true);
    }
    auto dialog = open(top);
    ASSERT_TRUE(dialog->PTShellList1->isVisible());
    EXPECT_FALSE(dialog->DirThumbGrid->isVisible());
    QTreeWidget& list = *dialog->PTShellList1;
    // Four columns: name, size ending in " bytes" or " KB", and type in column 2. The folder row
    // comes before the picture rows.
    EXPECT_EQ(list.columnCount(), 4);
    ASSERT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(list.topLevelItem(0)->text(2), "Folder");
    EXPECT_EQ(list.topLevelItem(1)->text(0), "pic_0.jpg");
    EXPECT_EQ(list.topLevelItem(1)->text(2), "JPG File");
    EXPECT_TRUE(list.topLevelItem(1)->text(1).endsWith(" bytes") ||
                list.topLevelItem(1)->text(1).endsWith(" KB"));
    // A picture in the list: Open is for folders and other files only.
    list.setCurrentItem(list.topLevelItem(1));
    EXPECT_FALSE(dialog->btnOpenFolder->isEnabled());
    list.setCurrentItem(list.topLevelItem(0));
    EXPECT_TRUE(dialog->btnOpenFolder->isEnabled());
    // Switched back off as well, though SetUp also clears the mode for the next test.
    dialog->setFileDetails(false);
}

TEST_F(GetPixFixture, ArrowsMoveInTheGridAndEscapeOrF4Close) {
    const QString top = folder("Keys");
    pictures(top, 3);
    // Each close key is tried on a fresh dialog. Right moves from item 0 to item 1 and selects it,
    // and both keys close the dialog as Rejected.
    for (const Qt::Key close : {Qt::Key_Escape, Qt::Key_F4}) {
        auto dialog = open(top);
        TlbxIEThumbGrid& grid = *dialog->DirThumbGrid;
        grid.setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid.hasFocus(); }));
        QTest::keyClick(&grid, Qt::Key_Right);
        EXPECT_EQ(grid.CurrentIndex, 1);
        EXPECT_TRUE(grid.IsSelected(1));
        QTest::keyClick(&grid, close);
        EXPECT_FALSE(dialog->isVisible()) << close;
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
}
