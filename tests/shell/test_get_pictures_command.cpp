// The main window's Get Pictures command with the real dialog: Ctrl+O opens
// it, the idle passes fill the disk cache from its grid while it is open,
// and OK shows the chosen folder from the cache both grids share.
#include "acquire/ui/GetPix.h"
#include "foundation/QFileRoutine.h"
#include "library/ui/FolderThumbGrid.h"
#include "library/ui/QCheckThumbGrid.h"
#include "shell/MainWindowFixture.h"
#include "shell/ui/MainUnit.h"
#include "support/ScriptedMessages.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

constexpr int kWaitMs = 30000;

QStringList writePictures(const QString& folder, int count, int hue) {
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        QImage image(160, 120, QImage::Format_RGB888);
        image.fill(QColor::fromHsv((hue + i * 7) % 360, 180, 200));
        const QString path = folder + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_TRUE(image.save(path, nullptr, 90));
        paths << path;
    }
    return paths;
}

} // namespace

TEST(GetPicturesCommand, CtrlOBrowsesPrecachesAndShowsTheChosenFolder) {
    QTemporaryDir program, start, chosen;
    const QStringList first = writePictures(start.path(), 3, 0);
    // More pictures than the dialog's grid shows: the rest only the idle
    // passes can cache.
    const QStringList second = writePictures(chosen.path(), 40, 180);
    test::ScriptedMessages messages;
    const StartOptions options = test::FirstStartOptions(program.path(), start.path());
    TfrmMain w(options);
    QSignalSpy finished(&w, &TfrmMain::setupFinished);
    w.show();
    ASSERT_TRUE(finished.wait(10000));
    QApplication::setActiveWindow(&w);
    ThumbnailCache& mainCache = w.ThumbGrid->cache();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainCache.diskIndex().size() == 3; }, kWaitMs));

    // The dialog runs its own event loop: a timer acts in it once it is up.
    bool sawDialog = false;
    QTimer inDialog;
    inDialog.setInterval(10);
    QObject::connect(&inDialog, &QTimer::timeout, &w, [&] {
        auto* dialog = qobject_cast<TdlgGetPix*>(QApplication::activeModalWidget());
        if (!dialog || sawDialog)
            return;
        sawDialog = true;
        EXPECT_EQ(dialog->currentFolder(), w.GetCurrentFolder());
        dialog->navigate(chosen.path());
        TlbxIEThumbGrid& grid = *dialog->DirThumbGrid;
        ASSERT_LT(grid.ColCount() * (grid.VisibleRowCount() + 1), 40);
        const bool cached = QTest::qWaitFor(
            [&] {
                return grid.cache().diskIndex().size() == 43 && grid.idle() && !grid.precacheDue();
            },
            kWaitMs);
        EXPECT_TRUE(cached) << grid.cache().diskIndex().size();
        // The main grid stores nothing meanwhile.
        EXPECT_FALSE(mainCache.diskCacheEnabled());
        // Help shows the dialog's topic (here: that the test's program folder
        // has no help pages).
        const qsizetype before = messages.shown.size();
        QTest::mouseClick(dialog->btnHelp, Qt::LeftButton);
        ASSERT_EQ(messages.shown.size(), before + 1);
        EXPECT_TRUE(messages.shown.last().startsWith("The help file, "))
            << messages.shown.last().toStdString();
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    });
    inDialog.start();
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == &w ? focus : &w, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sawDialog && !QApplication::activeModalWidget(); }, kWaitMs));
    inDialog.stop();

    EXPECT_EQ(w.GetCurrentFolder(), IncludeTrailingSeparator(chosen.path()));
    EXPECT_TRUE(w.folderViewActive());
    // Both grids' entries in the index the main grid read back.
    EXPECT_TRUE(mainCache.diskCacheEnabled());
    EXPECT_EQ(mainCache.diskIndex().size(), 43);
    for (const QString& file : first + second)
        EXPECT_GE(mainCache.FindInDiskCache(file), 0) << file.toStdString();
    // The folder's cells come from the disk cache: no worker is needed.
    w.ThumbGrid->viewport()->repaint();
    EXPECT_TRUE(w.ThumbGrid->idle());
    EXPECT_GE(mainCache.FindInMemoryCache(second[0]), 0);
    // Nothing shown but the start-up update check's report that the test's
    // program folder holds no upload library.
    QStringList shown = messages.texts();
    shown.removeAll(QStringLiteral("An error was encountered loading the DLL, libQUpload.so."));
    shown.removeIf([](const QString& text) { return text.startsWith("The help file, "); });
    EXPECT_EQ(shown, QStringList());
}
