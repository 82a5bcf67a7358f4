// The check grid as a real widget under the offscreen platform: layout,
// ticks and their hit zone, keys, narrowing, thumbnails from the workers and
// the caches, error pictures and pre-caching.
#include "imaging/IEFunctions.h"
#include "library/ui/QCheckThumbGrid.h"
#include "support/Pixels.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// The pictures cycle through these colours by index mod 6, so a sampled pixel tells which file's
// thumbnail is drawn, even after JPEG and near() tolerance.
const QRgb kColours[] = {qRgb(220, 30, 30),  qRgb(30, 200, 30),  qRgb(30, 30, 220),
                         qRgb(230, 200, 20), qRgb(200, 30, 200), qRgb(20, 200, 200)};

using palvo::test::near;

// Everything lives in one temporary directory, a pictures folder and a cache folder, so a test may
// remove files freely. The grid reads its list from entries, and tick status from ticked through
// OnGetCheckStatus.
class GridFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash lets file names be appended directly and is kept in
        // UnreachableFolder's expected value.
        folder = dir.path() + QStringLiteral("/pictures/");
        ASSERT_TRUE(QDir().mkpath(folder));
        grid.applyMainWindowLook();
        grid.resize(264, 360);
        // The disk cache sits beside the pictures so that a second grid can share it.
        grid.setDiskCacheDirectory(dir.path() + QStringLiteral("/cache"));
        grid.setAttachedListBox(&entries);
        // The handler answers from ticked, so a test changes what the grid sees by editing that
        // list.
        grid.OnGetCheckStatus = [this](const QString& name, bool& checked) {
            checked = ticked.contains(name);
        };
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // count pictures 400 x 300 in solid colours, listed with ";".
    void makePictures(int count) {
        // Names are zero-padded to two digits (pic_00.jpg, pic_01.jpg and so on) so list order and
        // name order agree. A failed ASSERT here leaves only this helper, not the test.
        TIEFunctions f;
        for (int i = 0; i < count; ++i) {
            QImage image(400, 300, QImage::Format_RGB888);
            image.fill(kColours[i % 6]);
            const QString path =
                folder + QStringLiteral("pic_%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
            ASSERT_TRUE(f.SaveBitmapAsJPEG(image, path, 90, false, false));
            // Each entry is the path with a leading ";", and the tests strip it with mid(1) to get
            // the file name.
            entries << QLatin1Char(';') + path;
        }
    }
    // This point is 10 pixels in from the left and 20 up from the bottom of the cell, inside the
    // tick's hit zone.
    QPoint checkPoint(int index) const {
        const QRect cell = grid.ItemRect(index);
        return {cell.left() + 10, cell.top() + cell.height() - 20};
    }
    QPoint middle(int index) const { return grid.ItemRect(index).center(); }
    // The box is the thumbnail's area inside the cell, computed for the grid's current display
    // type and thumbnail size.
    QRect box(int index) const {
        return thumbnailBox(grid.ItemRect(index), grid.ThumbDisplayType(), grid.ThumbnailWidth(),
                            grid.ThumbnailHeight());
    }
    // The sample sits inside the drawn picture. The viewport is grabbed afresh each call, so
    // callers repaint first.
    QRgb pixelAtThumbnail(int index) {
        const QImage shot = grid.viewport()->grab().toImage();
        return shot.pixel(box(index).left() + 45, box(index).top() + 37);
    }
    // The crossing of the error picture's red cross, fitted into the box.
    bool errorShownAt(int index) {
        const QImage shot = grid.viewport()->grab().toImage();
        // The pixel must be within 60 of the cross's red.
        return near(shot.pixel(box(index).left() + 45, box(index).top() + 52), qRgb(200, 40, 40),
                    60);
    }

    QTemporaryDir dir;
    QString folder;
    QStringList entries;
    QStringList ticked;
    TQCheckThumbGrid grid;
};

} // namespace

TEST_F(GridFixture, MainWindowCellsAndColumns) {
    // 264 pixels hold two 118-wide columns. Rows are 11 + 75 + 32 = 118 high.
    EXPECT_EQ(grid.ColWidth(), 118);
    // The rows were sized before the first paint, with the drawing surface's
    // own 8-point font: 11 pixels at 96 dpi.
    ASSERT_EQ(grid.logicalDpiY(), 96);
    EXPECT_EQ(grid.RowHeight(), 11 + 75 + 32);
    EXPECT_EQ(grid.ColCount(), 2);
    makePictures(5);
    grid.Reload(true, true, true);
    // Five items in two columns need three rows, the last half empty. Reload makes the first item
    // current and selected.
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.ItemCount(), 5);
    EXPECT_EQ(grid.CurrentIndex, 0);
    EXPECT_EQ(grid.SelectedCount(), 1);
    EXPECT_TRUE(grid.IsSelected(0));
}

TEST_F(GridFixture, RowsSizedAfterAPaintMeasureTheGridsFont) {
    makePictures(1);
    grid.Reload(true, true, true);
    grid.repaint();
    // Tahoma at 9 pixels is a 7-point font: 9 pixels at 96 dpi.
    grid.setThumbDisplayType(TThumbDisplayType::tdtLargeIcon);
    EXPECT_EQ(grid.RowHeight(), 9 + 75 + 32);
}

TEST_F(GridFixture, ColumnsShareThePaneSoNamesGetTheRoom) {
    grid.resize(320, 360);
    const int pane = grid.viewport()->width();
    ASSERT_EQ(grid.ColCount(), 2);
    // At 320 the two columns split the viewport width evenly, so the right one ends at the last
    // pixel.
    EXPECT_EQ(grid.ItemRect(0), QRect(0, 0, pane / 2, 118));
    EXPECT_EQ(grid.ItemRect(1).left(), pane / 2);
    EXPECT_EQ(grid.ItemRect(1).right(), pane - 1);
    makePictures(4);
    grid.Reload(true, true, true);
    grid.repaint();
    // No strip of the grid's colour beside the last column.
    const QImage shot = grid.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixel(pane - 2, 60), QColor(Qt::white).rgb());
    // Presses find the wider cells: a tick on the right column's box, a
    // selection in its far right.
    const QString fourth = entries[3].mid(1);
    QSignalSpy checks(&grid, &TQCheckThumbGrid::OnCheckItem);
    // Item 3 is the right column of the second row. A tick press reports the name without its ";"
    // and leaves the current item alone.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, checkPoint(3));
    ASSERT_EQ(checks.count(), 1);
    EXPECT_EQ(checks[0][0].toString(), fourth);
    EXPECT_EQ(grid.CurrentIndex, 0);
    // x pane - 4 lands in the right column's widened part; y 118 + 40 is the second row, so this
    // press selects index 3.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(pane - 4, 118 + 40));
    EXPECT_EQ(grid.CurrentIndex, 3);
}

TEST_F(GridFixture, TheScrollBarHandleStandsOutFromItsGroove) {
    QScrollBar* bar = grid.verticalScrollBar();
    makePictures(2);
    grid.Reload(true, true, true);
    // Two pictures fit in one row, so the bar is disabled. Twenty make ten rows, more than the
    // view shows.
    EXPECT_FALSE(bar->isEnabled()); // nothing to scroll: a quiet handle
    entries.clear();
    makePictures(20);
    grid.Reload(true, true, true);
    EXPECT_TRUE(bar->isEnabled());
    ASSERT_GT(bar->maximum(), 0);
    const QImage shot = bar->grab().toImage();
    // At the top: the handle there, the bare groove at the foot.
    const int handle = qGray(shot.pixel(shot.width() / 2, 10));
    const int groove = qGray(shot.pixel(shot.width() / 2, shot.height() - 3));
    EXPECT_GE(groove - handle, 60) << "handle " << handle << " on groove " << groove;
}

TEST_F(GridFixture, EmptyListShowsOneRowAndIgnoresInput) {
    // An empty list still reports one row. With CurrentIndex -1, presses and keys change nothing
    // and send no gridMouseDown.
    grid.Reload(true, true, true);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.CurrentIndex, -1);
    QSignalSpy downs(&grid, &TQCheckThumbGrid::gridMouseDown);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    grid.NavigateKey(Qt::Key_End);
    EXPECT_EQ(grid.CurrentIndex, -1);
    EXPECT_EQ(downs.count(), 0);
}

TEST_F(GridFixture, CheckZoneTogglesWithLeftButtonAndSelectsWithRight) {
    makePictures(5);
    grid.Reload(true, true, true);
    const QString second = entries[1].mid(1);
    QSignalSpy checks(&grid, &TQCheckThumbGrid::OnCheckItem);
    QSignalSpy ups(&grid, &TQCheckThumbGrid::gridMouseUp);
    // Item 1 is not in ticked, so the press asks for a tick (true). Selection and current stay on
    // 0, and no gridMouseUp follows.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, checkPoint(1));
    ASSERT_EQ(checks.count(), 1);
    EXPECT_EQ(checks[0][0].toString(), second);
    EXPECT_TRUE(checks[0][1].toBool()); // asks for the tick
    EXPECT_EQ(grid.CurrentIndex, 0);
    EXPECT_TRUE(grid.IsSelected(0));
    EXPECT_FALSE(grid.IsSelected(1));
    EXPECT_EQ(ups.count(), 0);

    // With a handler the grid asks for the state each time, so listing the name here flips the
    // next request to false.
    ticked << second;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, checkPoint(1));
    ASSERT_EQ(checks.count(), 2);
    EXPECT_FALSE(checks[1][1].toBool()); // now asks to untick

    // A right press in the same zone selects instead of ticking: current becomes 1, previous keeps
    // 0, and gridMouseUp fires once.
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, checkPoint(1));
    EXPECT_EQ(checks.count(), 2);
    EXPECT_EQ(grid.CurrentIndex, 1);
    EXPECT_EQ(grid.PreviousIndex, 0);
    EXPECT_TRUE(grid.IsSelected(1));
    EXPECT_EQ(grid.SelectedCount(), 1);
    EXPECT_EQ(ups.count(), 1);
}

TEST_F(GridFixture, TicksWithoutAHandlerLiveInTheEntries) {
    makePictures(3);
    // Without a handler the tick lives in the entry: ToggleCheck drops or restores the leading ";"
    // and returns the new state. An index past the list returns false.
    grid.OnGetCheckStatus = nullptr;
    grid.Reload(true, true, true);
    EXPECT_EQ(grid.CheckedCount(), 0);
    EXPECT_TRUE(grid.ToggleCheck(2));
    EXPECT_FALSE(entries[2].startsWith(QLatin1Char(';')));
    QStringList files;
    grid.GetCheckedFiles(files);
    // Checked files are returned as stored, without the ";".
    EXPECT_EQ(files, QStringList{entries[2]});
    EXPECT_FALSE(grid.ToggleCheck(2));
    EXPECT_TRUE(entries[2].startsWith(QLatin1Char(';')));
    EXPECT_FALSE(grid.ToggleCheck(7)); // no such entry
    grid.TickAll();
    EXPECT_EQ(grid.CheckedCount(), 3);
    grid.Reload(true, false, true);
    // Reloading with the second argument false leaves no ticks.
    EXPECT_EQ(grid.CheckedCount(), 0);
}

TEST_F(GridFixture, ArrowsStopAtTheEndsAndAtAPartialRow) {
    makePictures(5);
    grid.Reload(true, true, true);
    // Five items in two columns form rows {0, 1}, {2, 3}, {4}. Left at 0 stays put, Down from 1
    // reaches 3, and Down from 3 stays because the last row has only column 0. Up from 4 reaches
    // 2.
    grid.NavigateKey(Qt::Key_Left);
    EXPECT_EQ(grid.CurrentIndex, 0);
    grid.NavigateKey(Qt::Key_Right);
    // The release follows the press as the main window sends it, and selection is checked after
    // it.
    grid.NavigateKeyRelease(Qt::Key_Right, {});
    EXPECT_EQ(grid.CurrentIndex, 1);
    EXPECT_TRUE(grid.IsSelected(1));
    EXPECT_EQ(grid.SelectedCount(), 1);
    grid.NavigateKey(Qt::Key_Down);
    EXPECT_EQ(grid.CurrentIndex, 3);
    grid.NavigateKey(Qt::Key_Down); // nothing below item 3
    EXPECT_EQ(grid.CurrentIndex, 3);
    grid.NavigateKey(Qt::Key_End);
    EXPECT_EQ(grid.CurrentIndex, 4);
    grid.NavigateKey(Qt::Key_Right);
    EXPECT_EQ(grid.CurrentIndex, 4);
    grid.NavigateKey(Qt::Key_Up);
    EXPECT_EQ(grid.CurrentIndex, 2);
    grid.NavigateKey(Qt::Key_Home);
    EXPECT_EQ(grid.CurrentIndex, 0);
}

TEST_F(GridFixture, OwnKeyHandlingWhenSwitchedOn) {
    makePictures(5);
    grid.Reload(true, true, true);
    // Key handling starts switched off, so a key event moves nothing until the flag is cleared.
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.CurrentIndex, 0); // off: the main window calls NavigateKey
    grid.DisableComponentKeyEventHandling = false;
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.CurrentIndex, 1);
    EXPECT_TRUE(grid.IsSelected(1));
}

TEST_F(GridFixture, NarrowingKeepsSelectionAndCurrentPicture) {
    makePictures(5);
    grid.Reload(true, true, true);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, middle(3));
    ASSERT_EQ(grid.CurrentIndex, 3);
    // 137 pixels hold only one 118-wide column, giving five rows. The current item and selection
    // survive both column changes.
    grid.resize(137, 360);
    EXPECT_EQ(grid.ColCount(), 1);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.CurrentIndex, 3);
    EXPECT_TRUE(grid.IsSelected(3));
    grid.resize(264, 360);
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.CurrentIndex, 3);
    EXPECT_TRUE(grid.IsSelected(3));
}

TEST_F(GridFixture, WheelScrollsOneRowWithinTheRows) {
    // Twelve items in two columns make six rows, and 360 / 118 shows three full ones.
    // OnTopLeftChanged is set so that the grid has a handler to call.
    makePictures(12); // 6 rows, 3 visible at 360 pixels
    grid.OnTopLeftChanged = [] {};
    grid.Reload(true, true, true);
    ASSERT_EQ(grid.VisibleRowCount(), 3);
    QWheelEvent up(QPointF(50, 50), grid.mapToGlobal(QPointF(50, 50)), {}, QPoint(0, 120),
                   Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QWheelEvent down(QPointF(50, 50), grid.mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -120),
                     Qt::NoButton, {}, Qt::NoScrollPhase, false);
    // Scrolling up at the top stays at row 0. Five notches down are clamped at 6 - 3 = 3, moving
    // one row each, and the current item is not followed.
    QCoreApplication::sendEvent(grid.viewport(), &up);
    EXPECT_EQ(grid.TopRow(), 0);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendEvent(grid.viewport(), &down);
    EXPECT_EQ(grid.TopRow(), 3);
    EXPECT_TRUE(grid.ScrolledByUser);
    EXPECT_EQ(grid.CurrentIndex, 0); // the view is never pulled back here
}

TEST_F(GridFixture, ThumbnailsArriveFromWorkersAndFillBothCaches) {
    makePictures(5);
    grid.Reload(true, true, true);
    grid.repaint();
    // After the first paint the workers are loading, so the grid is busy. The wait processes
    // events for up to 20 seconds until it is idle and all five are on disk.
    EXPECT_FALSE(grid.idle());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::processEvents();
            return grid.idle() && grid.cache().diskIndex().size() == 5;
        },
        20000));
    grid.repaint();
    for (int i = 0; i < 5; ++i) {
        EXPECT_GE(grid.cache().FindInMemoryCache(entries[i].mid(1)), 0) << i;
        EXPECT_TRUE(near(pixelAtThumbnail(i), kColours[i])) << i;
    }
    // The worker count is at most the ideal thread count, or one if that count is reported as less
    // than one.
    EXPECT_LE(grid.maxWorkers(), std::max(1, QThread::idealThreadCount()));

    // A second grid on the same cache folder reads the disk cache at once.
    grid.cache().SaveDiskCacheIndex();
    TQCheckThumbGrid second;
    second.applyMainWindowLook();
    second.resize(264, 360);
    second.setDiskCacheDirectory(dir.path() + QStringLiteral("/cache"));
    second.setAttachedListBox(&entries);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    second.Reload(true, true, true);
    second.repaint();
    EXPECT_TRUE(second.idle());
    EXPECT_GE(second.cache().FindInMemoryCache(entries[0].mid(1)), 0);
}

TEST_F(GridFixture, MissingFolderGivesErrorPicturesUntilTheNextReload) {
    makePictures(3);
    // This is a directory named like a picture. It gives an error picture but is not recorded as
    // an unreachable folder, since the folder exists.
    const QString sub = folder + QStringLiteral("Sub.jpg");
    ASSERT_TRUE(QDir().mkdir(sub));
    entries << QLatin1Char(';') + sub;
    grid.Reload(true, true, true);
    grid.repaint();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::processEvents();
            return grid.idle();
        },
        20000));
    grid.repaint();
    // The folder that is listed like a picture shows the error picture.
    EXPECT_TRUE(errorShownAt(3));
    EXPECT_TRUE(grid.UnreachableFolder().isEmpty());

    // The card is pulled: every cell fails at once and the folder is recorded.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    grid.InvalidateThumbnail(0, QString());
    grid.repaint();
    EXPECT_EQ(grid.UnreachableFolder(), folder);
    EXPECT_TRUE(grid.idle());
    grid.Reload(false, false, false);
    EXPECT_TRUE(grid.UnreachableFolder().isEmpty());
}

TEST_F(GridFixture, AFailedThumbnailIsTriedAgainOnceItsFileChanged) {
    makePictures(2);
    // Green was chosen so that a real thumbnail cannot pass for the cross's red at the sampled
    // pixel.
    const QString finished = entries[1].mid(1); // green: unlike the error picture's red cross
    // A picture still being copied in: only its first bytes are there yet.
    QFile source(finished);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    source.close();
    const QString late = folder + QStringLiteral("late.jpg");
    // Each write truncates first. Its ASSERTs leave only the lambda.
    const auto write = [&](const QByteArray& bytes) {
        QFile f(late);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    // Only the first 40 bytes are written, so the first read fails and shows the error picture.
    write(whole.left(40));
    entries = {QLatin1Char(';') + late};
    // A repaint starts any loading; the wait then runs up to 20 seconds for idle and returns
    // whether idle was reached.
    const auto settle = [&] {
        grid.viewport()->repaint();
        return QTest::qWaitFor(
            [&] {
                QCoreApplication::processEvents();
                return grid.idle();
            },
            20000);
    };
    grid.Reload(true, false, true);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(errorShownAt(0));

    // Unchanged, it is not read again.
    grid.viewport()->repaint();
    EXPECT_TRUE(grid.idle());

    // The copy has finished: the next paint makes the thumbnail.
    write(whole);
    grid.viewport()->repaint();
    EXPECT_FALSE(grid.idle());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(near(pixelAtThumbnail(0), kColours[1]));
    EXPECT_FALSE(errorShownAt(0));
}

TEST_F(GridFixture, PrecachingFillsTheDiskCacheAheadOfTheUser) {
    makePictures(12);
    grid.Reload(true, true, true);
    grid.repaint();
    // Each poll calls PrecacheNext until its cursor has passed all twelve entries and the workers
    // are idle, for up to 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::processEvents();
            grid.PrecacheNext();
            return grid.loader().precacheCursor() >= 12 && grid.idle();
        },
        30000));
    EXPECT_EQ(grid.cache().diskIndex().size(), 12);
    // Pre-cached files are in list order after the visible ones.
    EXPECT_EQ(grid.cache().diskIndex().last(), entries.last().mid(1));
    EXPECT_EQ(grid.cache().FindInMemoryCache(entries.last().mid(1)), -1);
}
