// The file commands in the real main window on real files of the temporary
// home: delete to the trash, copy and move, renames, and files dragged out
// and dropped in; the upload list follows what happened on disk.
#include <gtest/gtest.h>

#include "controls/ui/InputDialog.h"
#include "files/FileRules.h"
#include "files/ui/FileDialogs.h"
#include "foundation/FileFixtures.h"
#include "foundation/Progress.h"
#include "foundation/QFileRoutine.h"
#include "imaging/ui/PictureView.h"
#include "library/ui/QCheckThumbGrid.h"
#include "shell/MainWindowFixture.h"
#include "shell/ui/MainUnit.h"
#include "shell/ui/ProgressDisplay.h"
#include "support/DialogAnswers.h"
#include "support/ScriptedMessages.h"
#include "upload/UploadList.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

using namespace palvo;

namespace {

// Each test starts the real main window on a temporary folder of three written pictures, with pic1
// current. The tests drive commands, answer messages and dialogs through the scripted helpers, and
// then check the files on disk, the trash, the upload list and the grid.
class Files : public ::testing::Test {
protected:
    // Writes the pictures, keeps their bytes, starts the window with first-start options for the
    // program and pictures folders, and waits until it is idle. Every check after that compares
    // file contents against the saved bytes.
    void SetUp() override {
        ASSERT_TRUE(test::WriteColourPictures(pictures.path(), 3));
        for (int i = 1; i <= 3; ++i)
            original << test::readFile(pic(i));
        w = test::StartMainWindow(test::FirstStartOptions(program.path(), pictures.path()));
        ASSERT_TRUE(w);
        ASSERT_TRUE(settle());
        ASSERT_EQ(w->CurrentFile(), pic(1));
        // Only what the commands show counts (a start without the upload
        // library reports it).
        messages.log.clear();
        messages.shown.clear();
        messages.asked.clear();
    }
    // Waits until the window has no pending work. Tests call it after every command, so deletes,
    // moves and renames have finished before anything is checked.
    bool settle() { return test::WaitUntilIdle(*w); }
    // Builds an absolute path, for example pic(2) gives <pictures>/pic2.jpg.
    QString pic(int i) const { return pictures.path() + QStringLiteral("/pic%1.jpg").arg(i); }
    // The freedesktop trash under the generic data location. A trashed file goes into files/ under
    // its own name, and its record goes into info/ as <name>.trashinfo.
    static QString trash() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/Trash");
    }
    // Adds the paths to the upload list in the given order; the checks later compare the whole
    // list, so order counts.
    void list(const QStringList& paths) {
        for (const QString& path : paths)
            w->uploadList().AddToUploadList(path);
    }
    // The one-line input dialog answered with a text and Finish.
    void answerInput(const QString& text) {
        // Registers an answer for the next dialog named dlgInput. Registering two answers covers a
        // dialog that is shown twice, as the long-name test does.
        dialogs.answer("dlgInput", [text](QDialog& d) {
            auto& input = static_cast<TdlgInput&>(d);
            input.edtInput->setText(text);
            input.btnFinish->click();
        });
    }
    // The copy and move dialog: the folder typed into its field, then Move or Copy.
    void answerMove(const QString& folder, bool move) {
        // Fills the folder field before pressing the button, so the command acts on that folder,
        // whether or not it exists yet.
        dialogs.answer("dlgMove", [folder, move](QDialog& d) {
            auto& dialog = static_cast<TdlgMove&>(d);
            dialog.edtFolder->setText(folder);
            (move ? dialog.btnMove : dialog.btnCopy)->click();
        });
    }

    // program is the program folder, pictures the folder on show, and other a separate folder used
    // as a move or copy target.
    QTemporaryDir program, pictures, other;
    QList<QByteArray> original;
    // Records the log, the shown messages and the asked questions, and answers questions in order
    // from its answers list.
    test::ScriptedMessages messages{true};
    test::DialogAnswers dialogs;
    // Owned by the test; it is destroyed when the fixture is.
    std::unique_ptr<TfrmMain> w;
};

} // namespace

// Three listed pictures, with pic2 made read-only. A single question covers all three files, and
// the count in it includes the read-only one. After OK, pic2 is reported and left untouched, while
// pic1 and pic3 go to the trash with their .trashinfo records.
TEST_F(Files, DeleteOfThreeTickedPicturesReportsTheReadOnlyOneAndTrashesTheOthers) {
    list({pic(1), pic(2), pic(3)});
    // 0444 removes every write bit, which is what the delete reports as read-only.
    ASSERT_EQ(::chmod(QFile::encodeName(pic(2)).constData(), 0444), 0);
    w->settings().ConfirmDeleteFile = true;
    w->settings().DeleteToRecycleBin = true;
    // One OK for the single confirmation that comes before anything is deleted.
    messages.answers = {mrOK};
    w->mkDeleteCHK->trigger();
    ASSERT_TRUE(settle());

    // Compared character for character, including the CR LF pair and the double spaces, so any
    // change to the wording breaks this check.
    EXPECT_EQ(messages.asked,
              QStringList{"Delete: Deleting pictures will move them to the trash.  \r\n\r\nAre "
                          "you sure you want to delete these 3 files?"});
    EXPECT_EQ(messages.shown,
              QStringList{"The file, " + pic(2) + ", is marked read-only.  It cannot be deleted."});
    EXPECT_EQ(test::readFile(pic(2)), original[1]);
    // Only the file still on disk remains in the upload list.
    EXPECT_EQ(w->uploadList().entries(), QStringList{pic(2)});
    for (int i : {1, 3}) {
        const QString name = QStringLiteral("pic%1.jpg").arg(i);
        EXPECT_FALSE(QFileInfo::exists(pic(i))) << i;
        EXPECT_EQ(test::readFile(trash() + "/files/" + name), original[i - 1]) << i;
        EXPECT_TRUE(QFileInfo::exists(trash() + "/info/" + name + ".trashinfo")) << i;
    }
    // The grid holds only the surviving picture, and it becomes the current one.
    EXPECT_EQ(w->ThumbGrid->ItemCount(), 1);
    EXPECT_EQ(w->CurrentFile(), pic(2));
}

// Both rounds run on the same window. Each deletes whatever picture is current at that moment with
// Ctrl+D, so the second round deletes a different file, and three pictures become one.
TEST_F(Files, DeleteOfTheShownPictureWithTheQuestionOffAsksNothing) {
    struct Case {
        bool toTrash;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.toTrash);
        const QString shown = w->CurrentFile();
        list({shown});
        w->settings().ConfirmDeleteFile = false;
        w->settings().DeleteToRecycleBin = c.toTrash;
        // With the question turned off, nothing is logged; the check below requires an empty log.
        QTest::keyClick(w->ThumbGrid, Qt::Key_D, Qt::ControlModifier);
        ASSERT_TRUE(settle());
        EXPECT_TRUE(messages.log.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(shown));
        // The file appears in the trash only in the round that uses the trash; the other round
        // removes it for good.
        EXPECT_EQ(QFileInfo::exists(trash() + "/files/" + fileNameOf(shown)), c.toTrash);
        EXPECT_TRUE(w->uploadList().isEmpty());
        // The window moves on to another picture rather than showing nothing.
        EXPECT_NE(w->CurrentFile(), shown);
        EXPECT_FALSE(w->CurrentFile().isEmpty());
    }
    EXPECT_EQ(w->ThumbGrid->ItemCount(), 1);
}

TEST_F(Files, TheOverwriteCheckSendsTheOldPictureToTheTrash) {
    // Returns true, and pic2's bytes end up under the trash's files folder without any message or
    // question.
    ASSERT_TRUE(w->dodeletefile(pic(2), "pic1.jpg"));
    EXPECT_FALSE(QFileInfo::exists(pic(2)));
    EXPECT_EQ(test::readFile(trash() + "/files/pic2.jpg"), original[1]);
    EXPECT_TRUE(messages.log.isEmpty());
}

// A delete requested while a picture is still loading is only recorded. Once the load ends it runs
// and the flag clears, and only pic3, the picture being loaded, is trashed.
TEST_F(Files, ADeleteAskedForDuringALoadRunsOnceTheLoadHasEnded) {
    w->settings().ConfirmDeleteFile = false;
    // Index 2 is the third cell, pic3, which the file checks below confirm.
    w->ThumbGrid->SelectIndex(2, true);
    w->viewer().ShowImage();
    // Without an ongoing load, the delete would run at once and the flag would not be tested.
    ASSERT_TRUE(w->Loading());
    w->DeletebtnClick(false);
    EXPECT_TRUE(w->deleteRequested());
    ASSERT_TRUE(settle());
    EXPECT_FALSE(w->deleteRequested());
    EXPECT_FALSE(QFileInfo::exists(pic(3)));
    EXPECT_TRUE(QFileInfo::exists(trash() + "/files/pic3.jpg"));
    EXPECT_TRUE(QFileInfo::exists(pic(1)) && QFileInfo::exists(pic(2)));
    EXPECT_TRUE(messages.log.isEmpty());
}

// The two outside files carry pic1's bytes and sit around pic2 in the list. First comes a copy
// into a folder that does not exist yet, then a move into the same folder. The move replaces
// pic2's entry at the same position, index 1, and leaves its neighbours alone.
TEST_F(Files, AMoveReplacesTheUploadEntryInPlaceAndACopyLeavesTheList) {
    const QString elsewhere1 = other.path() + "/a.jpg", elsewhere2 = other.path() + "/b.jpg";
    ASSERT_TRUE(test::writeFile(elsewhere1, original[0]) &&
                test::writeFile(elsewhere2, original[0]));
    const QString target = other.path() + "/into";
    list({elsewhere1, pic(2), elsewhere2});

    answerMove(target, false);
    messages.answers = {mrOK};
    w->mkMoveCHK->trigger(); // the folder does not exist yet: offered for creation
    ASSERT_TRUE(settle());
    // The single question is the offer to create the missing folder; the mrOK answer accepts it.
    EXPECT_EQ(messages.asked.size(), 1);
    EXPECT_EQ(test::readFile(target + "/pic2.jpg"), original[1]);
    EXPECT_EQ(test::readFile(pic(2)), original[1]);
    // A copy leaves the source in place, so the list is unchanged.
    EXPECT_EQ(w->uploadList().entries(), (QStringList{elsewhere1, pic(2), elsewhere2}));

    // The copy there now: a move asks before replacing it.
    answerMove(target, true);
    dialogs.answer("dlgReplace",
                   [](QDialog& d) { static_cast<TdlgReplace&>(d).btnReplace->click(); });
    w->mkMoveCHK->trigger();
    ASSERT_TRUE(settle());
    // Shows that the replace dialog did appear and was answered.
    EXPECT_TRUE(dialogs.allUsed());
    EXPECT_FALSE(QFileInfo::exists(pic(2)));
    EXPECT_EQ(test::readFile(target + "/pic2.jpg"), original[1]);
    EXPECT_EQ(w->uploadList().entries(),
              (QStringList{elsewhere1, target + "/pic2.jpg", elsewhere2}));
    // The target folder is remembered for the next move, and the grid shrinks from 3 to 2 because
    // pic2 has left the folder.
    EXPECT_EQ(w->settings().LastMoveFolder, target);
    EXPECT_EQ(w->ThumbGrid->ItemCount(), 2);
}

TEST_F(Files, AMoveToAnotherFileSystemCancelledHalfWayLosesNothing) {
    // A folder on another mount: /dev/shm is a tmpfs of its own.
    QTemporaryDir shm(QStringLiteral("/dev/shm/palvo-files-XXXXXX"));
    // The test is skipped unless the temporary folder can be made and both folders can be stat'ed
    // on different devices (st_dev), because a move within one file system would not copy.
    struct stat home {
    }, away{};
    if (!shm.isValid() || ::stat(QFile::encodeName(pictures.path()).constData(), &home) != 0 ||
        ::stat(QFile::encodeName(shm.path()).constData(), &away) != 0 || home.st_dev == away.st_dev)
        GTEST_SKIP() << "no second file system to move to";
    list({pic(1), pic(2), pic(3)});
    // The progress window has to appear, since the cancel is pressed on it.
    w->settings().ShowDlgProgress = true;
    // Cancel is pressed on the progress window as the second file begins.
    QObject watcher;
    bool pressed = false;
    struct Filter : QObject {
        std::function<void(QObject*)> shown;
        // Sees Show events for every object in the application and hands each shown object to
        // shown.
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show)
                shown(o);
            // Returning false lets every event go on as usual.
            return false;
        }
    } filter;
    filter.shown = [&](QObject* o) {
        auto* progress = qobject_cast<TdlgProgress*>(o);
        if (!progress)
            return;
        QObject::connect(progress->gauge, &QProgressBar::valueChanged, &watcher,
                         [&, progress](int v) {
                             // pressed makes sure Cancel is clicked only once, even though the
                             // gauge keeps changing.
                             if (v > 0 && !pressed) {
                                 pressed = true;
                                 progress->btnCancel->click();
                             }
                         });
    };
    // Installed only for the command, and removed before the checks.
    qApp->installEventFilter(&filter);
    messages.answers = {mrOK}; // yes, cancel processing
    answerMove(shm.path(), true);
    w->mkMoveCHK->trigger();
    ASSERT_TRUE(settle());
    qApp->removeEventFilter(&filter);
    ASSERT_TRUE(pressed);

    int moved = 0;
    for (int i = 1; i <= 3; ++i) {
        const QString there = shm.path() + QStringLiteral("/pic%1.jpg").arg(i);
        const bool atSource = QFileInfo::exists(pic(i));
        // Each picture is in exactly one place, with its original bytes, and the upload list names
        // that place.
        EXPECT_NE(atSource, QFileInfo::exists(there)) << i;
        EXPECT_EQ(test::readFile(atSource ? pic(i) : there), original[i - 1]) << i;
        EXPECT_TRUE(w->uploadList().entries().contains(atSource ? pic(i) : there)) << i;
        moved += atSource ? 0 : 1;
    }
    // Exactly one file was moved before the cancel took effect.
    EXPECT_EQ(moved, 1);
    // Counting hidden files too shows that the target holds only the moved picture and no other
    // file.
    EXPECT_EQ(QDir(shm.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The cases run in order on the same picture, each starting from the name the previous one left.
// The answer carries no extension and .jpg is kept, the list entry follows the file, and the
// folder always holds three files.
TEST_F(Files, RenamingAPicture) {
    list({pic(1)});
    struct Case {
        const char* name;
        QString answer;
        QString expected; // where the shown picture is afterwards
    };
    const Case cases[] = {
        {"its own name does nothing", "pic1", pic(1)},
        {"a case-only change renames", "PIC1", pictures.path() + "/PIC1.jpg"},
        {"a new name", "Harbour", pictures.path() + "/Harbour.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = w->CurrentFile();
        answerInput(c.answer);
        w->btnRename->click();
        ASSERT_TRUE(settle());
        EXPECT_EQ(w->CurrentFile(), c.expected);
        EXPECT_EQ(test::readFile(c.expected), original[0]);
        // The old path survives only when the name did not change.
        EXPECT_EQ(QFileInfo::exists(before), before == c.expected);
        EXPECT_EQ(w->uploadList().entries(), QStringList{c.expected});
        EXPECT_EQ(QDir(pictures.path()).entryList(QDir::Files).size(), 3);
    }
    EXPECT_TRUE(messages.log.isEmpty());
}

// F2 opens the input dialog on the picture's name without its extension, and Alt+F2 on the
// folder's name. Cancel is pressed each time, so nothing is renamed.
TEST_F(Files, F2AsksForThePicturesNewNameAndAltF2ForTheFolders) {
    const struct {
        Qt::KeyboardModifiers mods;
        QString caption;
        QString prefilled;
    } keys[] = {{Qt::NoModifier, "Rename Picture", "pic1"},
                {Qt::AltModifier, "Rename Folder", QFileInfo(pictures.path()).fileName()}};
    for (const auto& k : keys) {
        QString caption, prefilled;
        dialogs.answer("dlgInput", [&](QDialog& d) {
            caption = d.windowTitle();
            prefilled = static_cast<TdlgInput&>(d).edtInput->text();
            static_cast<TdlgInput&>(d).btnCancel->click();
        });
        // Qt matches window shortcuts only for the active window, so the window is activated and
        // the grid focused before each key.
        QApplication::setActiveWindow(w.get());
        w->ThumbGrid->setFocus();
        QTest::keyClick(w->ThumbGrid, Qt::Key_F2, k.mods);
        ASSERT_TRUE(settle());
        EXPECT_EQ(caption, k.caption);
        EXPECT_EQ(prefilled, k.prefilled);
    }
    EXPECT_TRUE(dialogs.allUsed());
    EXPECT_EQ(QDir(pictures.path()).entryList(QDir::Files).size(), 3);
}

// Renaming pic1 to pic2 asks first. Cancel keeps both files, while OK replaces pic2 with pic1's
// bytes and makes pic2 current.
TEST_F(Files, RenamingOntoAnExistingFileAsksAndCancelLeavesBoth) {
    answerInput("pic2");
    messages.answers = {mrCancel};
    w->btnRename->click();
    ASSERT_TRUE(settle());
    EXPECT_EQ(messages.asked, QStringList{"Confirmation: A file exists by the name, " + pic(2) +
                                          ".  Are you sure you want to overwrite it?"});
    EXPECT_EQ(test::readFile(pic(1)), original[0]);
    EXPECT_EQ(test::readFile(pic(2)), original[1]);

    answerInput("pic2");
    messages.answers = {mrOK};
    w->btnRename->click();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(QFileInfo::exists(pic(1)));
    EXPECT_EQ(test::readFile(pic(2)), original[0]);
    EXPECT_EQ(w->CurrentFile(), pic(2));
}

// The folder counts with its trailing slash and the extension does not count. For a folder part of
// 30 characters, the names have 211 and 210 letters. The first name is refused with the message,
// and the dialog comes back and takes the second.
TEST_F(Files, ANameOf241CharactersWithItsFolderIsRefusedAnd240Accepted) {
    const QString folder = pictures.path() + "/";
    const QString tooLong(241 - folder.size(), QLatin1Char('n'));
    const QString longest(240 - folder.size(), QLatin1Char('n'));
    answerInput(tooLong);
    answerInput(longest); // asked again
    w->btnRename->click();
    ASSERT_TRUE(settle());
    EXPECT_EQ(messages.shown, QStringList{tooLongNameMessage()});
    EXPECT_EQ(w->CurrentFile(), folder + longest + ".jpg");
    EXPECT_EQ(test::readFile(folder + longest + ".jpg"), original[0]);
}

// The folder gets a renamed- prefix in the same parent. The current folder, the listed entry and
// the recent folders all move to the new path, each folder ending in a slash.
TEST_F(Files, RenamingTheFolderKeepsTheListAndRecentFoldersOnIt) {
    list({pic(2)});
    const QString renamed = QFileInfo(pictures.path()).absolutePath() + "/renamed-" +
                            QFileInfo(pictures.path()).fileName();
    answerInput(fileNameOf(renamed));
    w->mkRenameFolder->trigger();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(QFileInfo::exists(pictures.path()));
    EXPECT_EQ(w->GetCurrentFolder(), renamed + "/");
    EXPECT_EQ(w->uploadList().entries(), QStringList{renamed + "/pic2.jpg"});
    EXPECT_TRUE(w->navigation().RecentFolders.contains(renamed + "/"));
    EXPECT_EQ(w->CurrentFile(), renamed + "/pic1.jpg");
    QDir().rename(renamed, pictures.path()); // for the temporary folder's removal
}

TEST_F(Files, ADragFromTheGridCarriesTheSelectedFilesAndADropOpensTheFirst) {
    // Mouse events go to the viewport, where the cells are drawn.
    QWidget* cells = w->ThumbGrid->viewport();
    const QPoint first = w->ThumbGrid->ItemRect(0).center();
    const QPoint second = w->ThumbGrid->ItemRect(1).center();
    // The grid as a multiple selection (the window's grid selects one).
    w->ThumbGrid->MultipleSelect = true;
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, first);
    ASSERT_TRUE(settle());
    // Created after the first click, so only the drag below is counted.
    QSignalSpy drags(w.get(), &TfrmMain::fileDragStarted);
    QTest::mouseClick(cells, Qt::LeftButton, Qt::ShiftModifier, second);
    ASSERT_EQ(w->ThumbGrid->SelectedCount(), 2);
    QTest::mousePress(cells, Qt::LeftButton, Qt::NoModifier, second);
    // The button stays down while the pointer moves right. 20 and 49 pixels start nothing, and 50
    // starts exactly one drag.
    for (int dx : {20, 49, 50}) {
        QMouseEvent move(QEvent::MouseMove, second + QPoint(dx, 0), cells->mapToGlobal(second),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cells, &move);
        EXPECT_EQ(drags.size(), dx < 50 ? 0 : 1) << dx;
    }
    ASSERT_EQ(drags.size(), 1);
    // The signal's first argument lists the selected files as URLs, in grid order.
    const auto urls = drags.front().front().value<QList<QUrl>>();
    EXPECT_EQ(urls, (QList<QUrl>{QUrl::fromLocalFile(pic(1)), QUrl::fromLocalFile(pic(2))}));
    ASSERT_TRUE(settle());

    // From the viewer: the picture on show.
    QWidget* picture = w->viewer().view().viewport();
    const QPoint middle = picture->rect().center();
    QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, middle);
    QMouseEvent away(QEvent::MouseMove, middle + QPoint(0, 50), picture->mapToGlobal(middle),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(picture, &away);
    QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, middle + QPoint(0, 50));
    ASSERT_EQ(drags.size(), 2);
    EXPECT_EQ(drags.back().front().value<QList<QUrl>>(),
              QList<QUrl>{QUrl::fromLocalFile(w->CurrentFile())});
    ASSERT_TRUE(settle());

    // The drop lists pic3 before pic1, and the window opens the first URL, not the first in folder
    // order.
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(pic(3)), QUrl::fromLocalFile(pic(1))});
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &dropped, Qt::LeftButton,
                          Qt::NoModifier);
    // The enter event has to be accepted before the drop is sent.
    QApplication::sendEvent(w.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QApplication::sendEvent(w.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->CurrentFile(), pic(3));
}
