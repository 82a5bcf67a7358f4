/*
 * Tests the main window's geometry: storing its position when it closes, full screen, and how the
 * left panel reacts to resizing. Each test builds first-start options for two temporary folders
 * and starts a fresh window with start(). Tests that need a current picture call addPictures
 * first; the others start on an empty folder. The stored position is read back from the settings
 * file and compared as one string, so the order of the keys in the file matters.
 */
#include <gtest/gtest.h>

#include "foundation/SettingsFile.h"
#include "shell/MainWindowFixture.h"
#include "shell/ui/MainUnit.h"
#include "support/ScriptedMessages.h"

#include <QFile>
#include <QFrame>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace palvo;

namespace {

// The main window on a folder of three generated pictures (or none).
class Geometry : public ::testing::Test {
protected:
    // Only the options are prepared here, so a test can still write pictures before the window
    // starts and reads the folder.
    void SetUp() override { options = test::FirstStartOptions(program.path(), pictures.path()); }

    // Has to run before start(), because the window reads the folder while it sets up.
    void addPictures() { ASSERT_TRUE(test::WriteColourPictures(pictures.path(), 3)); }

    // The spy is created before show() so that a setupFinished sent during showing is not missed.
    // These are EXPECTs rather than ASSERTs because gtest's fatal assertions only work in
    // functions that return void.
    std::unique_ptr<TfrmMain> start() {
        auto w = std::make_unique<TfrmMain>(options);
        QSignalSpy finished(w.get(), &TfrmMain::setupFinished);
        w->show();
        EXPECT_TRUE(finished.wait(10000));
        EXPECT_TRUE(test::WaitUntilIdle(*w));
        return w;
    }

    // Resizes first and then moves, and waits until both the position and the size match, so the
    // next step sees the settled bounds.
    static void place(TfrmMain& w, QRect bounds) {
        w.resize(bounds.size());
        w.move(bounds.topLeft());
        ASSERT_TRUE(QTest::qWaitFor([&] { return bounds == QRect(w.pos(), w.size()); }));
        ASSERT_TRUE(test::WaitUntilIdle(w));
    }

    // The window position values of the settings file.
    QString stored() const {
        // If the file cannot be read, the result is an empty string, and every expected comparison
        // then fails.
        QFile f(SettingsFile::pathFor(QStringLiteral("Palvo Sender")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList position;
        // Keeps each line that starts with SP, in file order, joined with single spaces, for
        // example "SPHeight=640 SPWidth=900 SPLeft=40 SPMax=True SPTop=30".
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("SP"))
                position << QString::fromUtf8(line);
        return position.join(QLatin1Char(' '));
    }

    QTemporaryDir program, pictures;
    StartOptions options;
    test::ScriptedMessages messages;
};

// Left 40, top 30, 900 by 640: the values that the stored strings below expect.
const QRect kNormal(40, 30, 900, 640);

} // namespace

// Closes while maximised. The stored bounds are still the normal 900 by 640 at 40,30, with
// SPMax=True, and showNormal on the next start returns to exactly those bounds.
TEST_F(Geometry, MaximisedCloseKeepsTheNormalBoundsAndTheNextStartMaximisesOverThem) {
    auto w = start();
    // The window may grow until its client area covers the (pinned) screen.
    EXPECT_EQ(w->maximumSize(), QSize(1280, 1024));
    place(*w, kNormal);
    w->showMaximized();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w->isMaximized() && QRect(w->pos(), w->size()) != kNormal; }));
    ASSERT_TRUE(test::WaitUntilIdle(*w));
    w->close();
    EXPECT_EQ(stored(), "SPHeight=640 SPWidth=900 SPLeft=40 SPMax=True SPTop=30");
    // The first window is destroyed before the second one starts, and the second reads the same
    // settings file.
    w.reset();

    auto again = start();
    EXPECT_TRUE(again->isMaximized());
    again->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QRect(again->pos(), again->size()) == kNormal; }));
}

TEST_F(Geometry, FullScreenCoversTheScreenAndComesBack) {
    addPictures();
    auto w = start();
    place(*w, kNormal);
    w->fullscreenbtn->click();
    ASSERT_TRUE(w->fullScreen());
    EXPECT_TRUE(w->windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) == w->screen()->geometry(); }));
    ASSERT_TRUE(test::WaitUntilIdle(*w));
    EXPECT_TRUE(w->pnlToolbar->isHidden());
    EXPECT_TRUE(w->LeftPanel->isHidden());

    w->fullscreenbtn->click();
    EXPECT_FALSE(w->fullScreen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QRect(w->pos(), w->size()) == kNormal; }));
    ASSERT_TRUE(test::WaitUntilIdle(*w));
    EXPECT_FALSE(w->pnlToolbar->isHidden());
    EXPECT_FALSE(w->LeftPanel->isHidden());
    // The panel comes back at the width the window remembered, not at whatever width the splitter
    // computed while the panel was hidden.
    EXPECT_EQ(w->LeftPanel->width(), w->panelWidthToRestore());
}

// Splitter sizes 333 and 564 are set before full screen. After closing in full screen, the
// position is the one from before full screen with SPMax=False, and WPanel holds 333 even though
// the splitter reports 0 for the hidden panel.
TEST_F(Geometry, ClosingInFullScreenStoresNothingOfTheGeometry) {
    addPictures();
    auto w = start();
    place(*w, kNormal);
    w->splitter->setSizes({333, 564});
    QTRY_COMPARE(w->LeftPanel->width(), 333);
    w->fullscreenbtn->click();
    // Full screen, with the splitter laid out again: it counts the hidden panel as 0 wide.
    QTRY_VERIFY(w->fullScreen() && w->splitter->sizes().value(0, -1) == 0);
    w->close();
    // The position of before full screen, saved on the way in; none of the
    // full-screen bounds, and the panel's width as it was shown.
    EXPECT_EQ(stored(), "SPHeight=640 SPWidth=900 SPLeft=40 SPMax=False SPTop=30");
    SettingsFile key(SettingsFile::pathFor("Palvo Sender"));
    ASSERT_TRUE(key.open(false));
    EXPECT_EQ(key.value("WPanel"), "333");
}

// With a picture shown, the panel is 600 wide and the window shrinks to 520. The panel drops to
// 490, which leaves 30 pixels, and that width becomes the one to restore. Then the window widens
// to 950 and the handle is dragged 100 pixels left, which gives about 490 − 100 = 390, within 2
// pixels.
TEST_F(Geometry, ShrinkingBelowTheGridNarrowsTheLeftPanel) {
    addPictures();
    auto w = start();
    ASSERT_FALSE(w->CurrentFile().isEmpty());
    w->splitter->setSizes({600, 347});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->LeftPanel->width() == 600; }));
    w->resize(520, w->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->width() == 520; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->LeftPanel->width() == 490; }))
        << w->LeftPanel->width();
    EXPECT_EQ(w->panelWidthToRestore(), 490);

    // Dragging the splitter is a resize too: the new width is remembered.
    w->resize(950, w->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->width() == 950; }));
    ASSERT_TRUE(test::WaitUntilIdle(*w));
    QWidget* handle = w->splitter->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(-100, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(-100, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(w->LeftPanel->width() - 390) <= 2; }))
        << w->LeftPanel->width();
    ASSERT_TRUE(test::WaitUntilIdle(*w));
    EXPECT_EQ(w->panelWidthToRestore(), w->LeftPanel->width());
}

// Same shrink to 520 but with no current file: the panel stays wider than 490, and the remembered
// width is whatever it was at start.
TEST_F(Geometry, WithoutACurrentPictureResizingLeavesThePanel) {
    auto w = start();
    ASSERT_TRUE(w->CurrentFile().isEmpty());
    const int remembered = w->panelWidthToRestore();
    w->splitter->setSizes({600, 347});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->LeftPanel->width() == 600; }));
    w->resize(520, w->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->width() == 520; }));
    ASSERT_TRUE(test::WaitUntilIdle(*w));
    EXPECT_GT(w->LeftPanel->width(), 490);
    EXPECT_EQ(w->panelWidthToRestore(), remembered);
}
