/*
 * Tests the main window's views after start-up has settled: the originals view of a folder, the
 * upload view of ticked pictures, navigation buttons and keys, the recent-folder pop-up and Select
 * None. The Views fixture writes five generated pictures and one non-picture file, builds the
 * window, and waits for setupFinished and then for settle(), so each test starts with pic1 shown.
 * Most steps call a window method or click a widget and then settle() before reading state,
 * because loads and view changes finish through posted messages.
 */
#include <gtest/gtest.h>

#include "controls/ui/ClickLabel.h"
#include "foundation/SettingsFile.h"
#include "imaging/ui/PictureView.h"
#include "library/ui/PopFolder.h"
#include "library/ui/QCheckThumbGrid.h"
#include "shell/MainWindowFixture.h"
#include "shell/ui/MainUnit.h"
#include "support/ScriptedMessages.h"
#include "upload/UploadList.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace palvo;

namespace {

// A main window on a folder of five generated pictures.
class Views : public ::testing::Test {
protected:
    void SetUp() override {
        options = test::FirstStartOptions(program.path(), pictures.path());
        ASSERT_TRUE(test::WriteColourPictures(pictures.path(), 5));
        // A file that is not a picture, which must not be counted among the five.
        QFile other(pictures.path() + "/notes.txt");
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        w = std::make_unique<TfrmMain>(options);
        QSignalSpy finished(w.get(), &TfrmMain::setupFinished);
        w->show();
        ASSERT_TRUE(finished.wait(10000));
        ASSERT_TRUE(settle());
    }
    // Every posted message delivered and nothing left for the window to do.
    bool settle() { return test::WaitUntilIdle(*w); }
    // Numbered from 1, matching the names WriteColourPictures produces.
    QString pic(int i) const { return pictures.path() + QStringLiteral("/pic%1.jpg").arg(i); }

    QTemporaryDir program, pictures;
    StartOptions options;
    test::ScriptedMessages messages;
    std::unique_ptr<TfrmMain> w;
};

} // namespace

TEST_F(Views, StartFolderIsListedWithCountsCaptionAndButtons) {
    EXPECT_EQ(w->ThumbGrid->ItemCount(), 5);
    EXPECT_EQ(w->lblSelFolders1->text(), "originals (5)");
    EXPECT_EQ(w->lblSelUpload1->text(), "to upload (0)");
    EXPECT_EQ(w->lblSelFolders2->text(), "originals (5)");
    // The first idle pass showed the first picture.
    EXPECT_EQ(w->CurrentFile(), pic(1));
    EXPECT_EQ(w->windowTitle(), "Palvo Sender - pic1.jpg");
    EXPECT_EQ(w->lblFilename->text(), "pic1");
    // On the first picture with nothing ticked, Previous, Upload and Select None are off.
    EXPECT_FALSE(w->btnPrevious->isEnabled());
    EXPECT_TRUE(w->btnNext->isEnabled());
    EXPECT_FALSE(w->btnUpload->isEnabled());
    EXPECT_FALSE(w->btndeselectall->isEnabled());
    EXPECT_TRUE(w->btnSelectAll->isEnabled());

    w->btnNextClick();
    w->btnNextClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->CurrentFile(), pic(3));
    EXPECT_TRUE(w->btnPrevious->isEnabled() && w->btnNext->isEnabled());
    // From pic3 a step of five would pass the end; the step stops on pic5 and still returns true,
    // and DoShowImage then loads it.
    EXPECT_TRUE(w->StepPicture(+5)); // stops at the last picture
    w->DoShowImage();
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->CurrentFile(), pic(5));
    EXPECT_FALSE(w->btnNext->isEnabled());
}

TEST_F(Views, TickingListsForUploadAndTheUploadViewShowsTheList) {
    w->library().ThumbGridCheckItem(pic(2), true);
    w->library().ThumbGridCheckItem(pic(4), true);
    ASSERT_TRUE(settle());
    // The list keeps the order in which items were ticked.
    EXPECT_EQ(w->uploadList().entries(), (QStringList{pic(2), pic(4)}));
    EXPECT_EQ(w->lblSelUpload1->text(), "to upload (2)");
    EXPECT_TRUE(w->btnUpload->isEnabled());
    EXPECT_TRUE(w->btndeselectall->isEnabled());

    // The left half of the visible tab picture asks for the active view: nothing happens.
    QTest::mouseClick(w->imgTabsFolders, Qt::LeftButton, {}, QPoint(5, 20));
    EXPECT_TRUE(w->folderViewActive());
    QTest::mouseClick(w->lblSelUpload1, Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(w->folderViewActive());
    EXPECT_EQ(w->ThumbGrid->ItemCount(), 2);
    EXPECT_EQ(w->lblSelFolders2->text(), "originals (5)");
    EXPECT_FALSE(w->btnSelectAll->isEnabled());
    // The first picture on the list becomes current when the upload view opens.
    EXPECT_EQ(w->CurrentFile(), pic(2));

    // Back through the tab picture's left half.
    QTest::mouseClick(w->imgTabsUpload, Qt::LeftButton, {}, QPoint(5, 20));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(w->folderViewActive());
    EXPECT_EQ(w->ThumbGrid->ItemCount(), 5);
}

TEST_F(Views, EmptyUploadViewAndEmptyFolder) {
    // Opens the upload view while the list is empty.
    w->lblSelUpload1Click(false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->ThumbGrid->ItemCount(), 0);
    EXPECT_FALSE(w->btnPrevious->isEnabled() || w->btnNext->isEnabled());
    EXPECT_FALSE(w->fullscreenbtn->isEnabled() || w->btnPalvoOn->isEnabled() ||
                 w->btnPalvoOff->isEnabled());
    EXPECT_FALSE(w->btnUpload->isEnabled() || w->btndeselectall->isEnabled() ||
                 w->btnSelectAll->isEnabled());
    EXPECT_TRUE(w->viewer().view().isEmpty());
    // true returns to the originals view before the folder changes.
    w->lblSelUpload1Click(true);
    QTemporaryDir empty;
    w->library().Change2Directory(empty.path());
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->lblSelFolders1->text(), "originals (0)");
    // For a folder with no pictures the caption shows the folder instead of a file name.
    EXPECT_TRUE(w->windowTitle().endsWith(" - Folder: " + empty.path() + "/"));
    EXPECT_FALSE(w->btnPrevious->isEnabled() || w->btnNext->isEnabled());
    EXPECT_FALSE(w->fullscreenbtn->isEnabled() || w->btnPalvoOn->isEnabled() ||
                 w->btnPalvoOff->isEnabled());
    EXPECT_TRUE(w->btnSelectAll->isEnabled()); // the originals view
    EXPECT_FALSE(w->btnUpload->isEnabled() || w->btndeselectall->isEnabled());
}

TEST_F(Views, AnEmptiedViewStaysEmptyWhenTheLoadUnderWayEnds) {
    QTemporaryDir empty;
    // Away to the empty upload view, and to an empty folder, each time while
    // the next picture loads; its decode has ended and waits in the queue.
    const std::function<void()> leave[] = {
        [this] { w->lblSelUpload1Click(false); },
        [this, &empty] { w->library().Change2Directory(empty.path()); },
    };
    for (const auto& away : leave) {
        // Each round starts loading the next picture and waits until its decode has ended but its
        // result is still queued, then leaves the view; settle() then delivers that late result,
        // which must not bring the picture back.
        w->StepPicture(+1);
        w->viewer().ShowImage();
        ASSERT_TRUE(w->Loading());
        ASSERT_TRUE(w->viewer().waitForDecodes(20000));
        away();
        ASSERT_TRUE(settle());
        EXPECT_EQ(w->ThumbGrid->ItemCount(), 0);
        EXPECT_FALSE(w->Loading());
        EXPECT_TRUE(w->CurrentFile().isEmpty());
        EXPECT_TRUE(w->viewer().view().isEmpty());
        EXPECT_TRUE(w->lblFilename->text().isEmpty());
        // Only the start-up update check's report of the missing library.
        QStringList texts = messages.texts();
        // Drops the update check's message, so any other text fails the test.
        texts.removeAll("An error was encountered loading the DLL, libQUpload.so.");
        EXPECT_EQ(texts, QStringList());
        // Restores the originals view and the picture folder, so the next round starts on five
        // pictures.
        w->lblSelUpload1Click(true);
        w->library().Change2Directory(pictures.path());
        ASSERT_TRUE(settle());
        ASSERT_EQ(w->ThumbGrid->ItemCount(), 5);
    }
}

TEST_F(Views, TheFolderNameAndItsButtonOpenTheRecentFolders) {
    QTemporaryDir other;
    ASSERT_TRUE(test::WriteColourPictures(other.path(), 2));
    const struct {
        QWidget* opener;
        QString folder;
    } cases[] = {{w->lblfolder, other.path() + "/"}, {w->btnRecentFolder, pictures.path() + "/"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener->objectName().toStdString());
        w->navigation().RecentFolders = {c.folder};
        QPoint shownAt;
        // Runs inside the pop-up's own event loop.
        QTimer::singleShot(0, w.get(), [&] {
            TpopFolder* pop = w->library().recentPopup();
            if (!pop)
                return;
            shownAt = pop->pos();
            pop->closeTimer().stop();
            QTest::mouseClick(pop->rows(), Qt::LeftButton, {}, QPoint(40, 5));
        });
        QTest::mouseClick(c.opener, Qt::LeftButton);
        // The pop-up opens at the recent-folder button's lower left corner plus one pixel,
        // whichever widget opened it.
        EXPECT_EQ(shownAt,
                  w->btnRecentFolder->mapToGlobal(QPoint(1, w->btnRecentFolder->height())));
        EXPECT_EQ(w->GetCurrentFolder(), c.folder);
        // Choosing a row closes and releases the pop-up.
        EXPECT_EQ(w->library().recentPopup(), nullptr);
    }
}

TEST_F(Views, FileNamesInLabelAndCaption) {
    // Only the last extension is removed, and a name without one is returned unchanged.
    EXPECT_EQ(TfrmMain::ExtractJustName("/a/my.photo.jpg"), "my.photo");
    EXPECT_EQ(TfrmMain::ExtractJustName("/a/noext"), "noext");
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(pictures.path() + "/my.photo.jpg"));
    w->directshow(pictures.path() + "/my.photo.jpg");
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->CurrentFile(), pictures.path() + "/my.photo.jpg");
    EXPECT_EQ(w->lblFilename->text(), "my.photo");
    EXPECT_EQ(w->windowTitle(), "Palvo Sender - my.photo.jpg");
}

TEST_F(Views, KeysFollowTheNavigationRule) {
    QApplication::setActiveWindow(w.get());
    w->ThumbGrid->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return w->ThumbGrid->hasFocus(); }));
    struct Step {
        Qt::Key key;
        int expected;
    };
    // From pic1: Right 2, Space 3, Backspace 2, End 5, Space at the end stays 5, Home 1, Left at
    // the start stays 1, Down lands on 3 and Up goes back to 1.
    const Step steps[] = {{Qt::Key_Right, 2}, {Qt::Key_Space, 3}, {Qt::Key_Backspace, 2},
                          {Qt::Key_End, 5},   {Qt::Key_Space, 5}, {Qt::Key_Home, 1},
                          {Qt::Key_Left, 1},  {Qt::Key_Down, 3},  {Qt::Key_Up, 1}};
    for (const Step& step : steps) {
        QTest::keyClick(w->ThumbGrid, step.key);
        ASSERT_TRUE(settle());
        EXPECT_EQ(w->CurrentFile(), pic(step.expected)) << "key " << step.key;
    }
}

// The work folder may be a folder of the user's own pictures (the setting
// allows it). Select None in the originals view takes every picture off the
// list and leaves every file where it is, with or without the question.
TEST_F(Views, SelectNoneKeepsEveryPictureOfAWorkFolderThatHoldsTheUsersPictures) {
    w->settings().WorkFolder = pictures.path();
    // Makes the picture folder the work folder, so the ticked pictures lie inside it.
    ASSERT_TRUE(w->uploadList().InWorkFolder(pic(1)));
    const QStringList before = QDir(pictures.path()).entryList(QDir::Files);
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "asked" : "not asked");
        w->settings().ConfirmDeleteUploadPic = confirm;
        for (int i : {1, 3, 4})
            w->library().ThumbGridCheckItem(pic(i), true);
        ASSERT_EQ(w->uploadList().count(), 3);
        // Cleared so that only messages raised by Select None are seen.
        messages.log.clear();
        QTest::mouseClick(w->btndeselectall, Qt::LeftButton);
        EXPECT_TRUE(w->uploadList().isEmpty());
        // The folder's file list is compared before and after, so no file was deleted.
        EXPECT_EQ(QDir(pictures.path()).entryList(QDir::Files), before);
        EXPECT_TRUE(messages.log.isEmpty()) << messages.texts().join("|").toStdString();
    }
}
