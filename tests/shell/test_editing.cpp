// The picture being edited in the real main window: turns, Quick Fix,
// red-eye, undo, the save paths and the save-changes question on every way
// out of a changed picture.
#include <gtest/gtest.h>

#include "imaging/CameraExif.h"
#include "imaging/JpegCodec.h"
#include "imaging/PictureDocument.h"
#include "imaging/ui/PictureView.h"
#include "imaging/ui/SaveDialogs.h"
#include "library/ui/QCheckThumbGrid.h"
#include "shell/MainWindowFixture.h"
#include "shell/ui/MainMessages.h"
#include "shell/ui/MainUnit.h"
#include "support/DialogAnswers.h"
#include "support/FileFailures.h"
#include "support/ScriptedMessages.h"
#include "upload/UploadList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

using namespace palvo;

namespace {

// A main window on a folder of three 320 × 240 camera JPEGs (EXIF with a
// make and orientation 1), the first on show.
class Editing : public ::testing::Test {
protected:
    // Each test gets fresh program, picture and spare folders. The three identical camera JPEGs
    // are written before the window starts, so pic1 is on show once it has settled.
    void SetUp() override {
        options = test::FirstStartOptions(program.path(), pictures.path());
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(test::writeFile(pic(i), test::phoneJpeg(test::gradientImage(320, 240), 1)));
        start();
    }
    // Also used by the route test to restart when a route left the window hidden or on another
    // picture.
    void start() {
        w = test::StartMainWindow(options);
        ASSERT_TRUE(w);
        // Edits finish asynchronously, so every check in these tests follows a wait for the window
        // to go idle.
        ASSERT_TRUE(settle());
        ASSERT_EQ(w->CurrentFile(), pic(1));
    }
    bool settle() { return test::WaitUntilIdle(*w); }
    QString pic(int i) const { return pictures.path() + QStringLiteral("/pic%1.jpg").arg(i); }
    // Compares saved files by their decoded pixels rather than by their bytes.
    QImage decoded(const QString& path) const { return decodeJpeg(test::readFile(path), 1).image; }
    void turnRight() {
        w->btnrotate90->click();
        ASSERT_TRUE(settle()); // the rotation lock goes at the next idle pass
    }
    // The save-changes question answered with one of its buttons; its
    // message is kept.
    void answerSavePrompt(const char* button, bool* saveEnabled = nullptr) {
        // Must be registered before the action that opens the prompt. The handler keeps the
        // prompt's text and whether Save was enabled, then clicks the tool button with the given
        // object name.
        dialogs.answer("dlgSavePrompt", [this, button, saveEnabled](QDialog& d) {
            auto& prompt = static_cast<TdlgSavePrompt&>(d);
            promptText = prompt.lblMain->text();
            if (saveEnabled)
                *saveEnabled = prompt.btnSave->isEnabled();
            d.findChild<QToolButton*>(button)->click();
        });
    }
    // The Save As dialog: a path chosen, or cancelled.
    void answerSaveAs(const QString& path) {
        dialogs.answer("dlgSaveAs", [path](QDialog& d) {
            auto& files = static_cast<QFileDialog&>(d);
            // An empty path means cancel: the dialog is rejected and no file is chosen.
            if (path.isEmpty()) {
                files.reject();
                return;
            }
            files.selectFile(path);
            static_cast<QDialog&>(files).accept();
        });
    }

    // other is a second folder used as a place to move to or save into.
    QTemporaryDir program, pictures, other;
    StartOptions options;
    // Replies to message windows come from a script, and a log keeps what was shown and asked.
    test::ScriptedMessages messages{true};
    test::DialogAnswers dialogs;
    std::unique_ptr<TfrmMain> w;
    QString promptText;
};

} // namespace

// Four quarter turns add up to none. A lossless save must give back the original decoded pixels
// with orientation 1, even though the file's bytes differ.
TEST_F(Editing, FourRightTurnsAndASaveGiveTheOriginalPixelsWithOrientationOne) {
    const QByteArray original = test::readFile(pic(1));
    for (int i = 0; i < 4; ++i)
        turnRight();
    EXPECT_TRUE(w->Changed());
    // Turns alone keep LosslessPending set, which is why the save asks for no quality.
    EXPECT_TRUE(w->document().state().LosslessPending);
    w->runMenuCommand(w->mkSave); // lossless: no quality to ask for
    ASSERT_TRUE(settle());
    EXPECT_FALSE(w->Changed());
    const QByteArray saved = test::readFile(pic(1));
    EXPECT_NE(saved, original);
    EXPECT_EQ(decoded(pic(1)), decodeJpeg(original, 1).image);
    const test::ExifFacts facts = test::factsOf(saved);
    EXPECT_EQ(facts.orientation, 1);
    EXPECT_EQ(facts.make, "Test");
    // No dialog of any kind was opened.
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Undoing the only edit returns to the file on disk. The view is 320 × 240 again, the changed mark
// and undo count clear, and the pending save file is removed.
TEST_F(Editing, AnUndoOfATurnShowsTheFileAgainAndDiscardsEveryEdit) {
    turnRight();
    EXPECT_EQ(w->viewer().view().image().size(), QSize(240, 320));
    w->runMenuCommand(w->mkUndo);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->viewer().view().image().size(), QSize(320, 240));
    EXPECT_FALSE(w->Changed());
    EXPECT_EQ(w->undoState().undoCount, 0);
    EXPECT_FALSE(QFile::exists(w->document().pendingSaveFile()));
}

TEST_F(Editing, EditsUndoAndRedoByTheKeysAndTheCaptionsFollow) {
    // Keys reach the window's shortcuts only while it is active and the grid has focus.
    QApplication::setActiveWindow(w.get());
    w->ThumbGrid->setFocus();
    const QImage before = w->viewer().view().image();
    QTest::keyClick(w->ThumbGrid, Qt::Key_R, Qt::AltModifier); // right turn
    ASSERT_TRUE(settle());
    w->btnQuickFix->click();
    ASSERT_TRUE(settle());
    // Captions are read with the Edit menu open. The undo item names the last edit and carries its
    // shortcut, while the redo item has no shortcut text.
    w->mnuEdit->popup(QPoint(10, 10));
    EXPECT_EQ(w->mkUndo->text(), "Undo Quick Fix\tCtrl+Z");
    w->mnuEdit->hide();
    QTest::keyClick(w->ThumbGrid, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(settle());
    w->mnuEdit->popup(QPoint(10, 10));
    EXPECT_EQ(w->mkUndo->text(), "Undo Rotate\tCtrl+Z");
    EXPECT_EQ(w->mkRedo->text(), "Redo Quick Fix");
    w->mnuEdit->hide();
    const QImage turned = w->viewer().view().image();
    EXPECT_EQ(turned.size(), QSize(240, 320));
    // Ctrl+Shift+Z redoes the Quick Fix, which leaves nothing to redo.
    QTest::keyClick(w->ThumbGrid, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(settle());
    EXPECT_NE(w->viewer().view().image(), turned); // fixed again
    EXPECT_EQ(w->undoState().redoCount, 0);
    EXPECT_NE(before.size(), turned.size());

    // Ctrl+C copies the picture, Ctrl+S saves it over its file.
    QGuiApplication::clipboard()->clear();
    // The clipboard gets the turned 240 × 320 picture. Ctrl+S then saves over pic1 without opening
    // any dialog.
    QTest::keyClick(w->ThumbGrid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(240, 320));
    QTest::keyClick(w->ThumbGrid, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(w->Changed());
    EXPECT_EQ(decoded(pic(1)).size(), QSize(240, 320));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(Editing, AFixedPictureTurnedIsEncodedAtTheQualityTheUserChooses) {
    w->settings().AlwaysUseJPEGComp = 0; // ask every time
    w->btnQuickFix->click();
    // A Quick Fix before the turn makes the save lossy, so LosslessPending is cleared.
    turnRight();
    EXPECT_FALSE(w->document().state().LosslessPending);
    // The box and the bar follow each other; the box remembers the choice.
    dialogs.answer("dlgJPEG", [](QDialog& d) {
        auto& jpeg = static_cast<TdlgJPEG&>(d);
        // The box opens at 95.
        EXPECT_EQ(jpeg.quality(), 95);
        jpeg.tbrQuality->setValue(40);
        EXPECT_EQ(jpeg.edtQuality->text(), "40");
        jpeg.edtQuality->setFocus();
        jpeg.edtQuality->selectAll();
        QTest::keyClicks(jpeg.edtQuality, "abc");
        EXPECT_EQ(jpeg.quality(), 75); // not a number
        // Return rewrites the box with the value it read, 75.
        QTest::keyClick(jpeg.edtQuality, Qt::Key_Return);
        EXPECT_EQ(jpeg.edtQuality->text(), "75");
        jpeg.edtQuality->selectAll();
        QTest::keyClicks(jpeg.edtQuality, "70");
        EXPECT_EQ(jpeg.quality(), 70);
        // Ticking Always stores the chosen 70 in AlwaysUseJPEGComp, and later saves use it without
        // asking.
        jpeg.chkAlways->setChecked(true);
        jpeg.btnOK->click();
    });
    w->runMenuCommand(w->mkSave);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(dialogs.allUsed());
    JpegHeader header;
    ASSERT_TRUE(readJpegHeader(test::readFile(pic(1)), header));
    EXPECT_EQ(QSize(header.width, header.height), QSize(240, 320));
    EXPECT_EQ(header.quality, 70);
    EXPECT_EQ(w->settings().AlwaysUseJPEGComp, 70);
    // The camera's EXIF stays, brought up to date.
    const test::ExifFacts facts = test::factsOf(test::readFile(pic(1)));
    // The EXIF is kept but updated: orientation 1, pixel dimensions of the turned 240 × 320
    // picture, and no thumbnail.
    EXPECT_EQ(facts.make, "Test");
    EXPECT_EQ(facts.orientation, 1);
    EXPECT_EQ(facts.pixelX, 240);
    EXPECT_EQ(facts.pixelY, 320);
    EXPECT_FALSE(facts.thumbnail);
    EXPECT_FALSE(w->Changed());
    // From now on the quality is not asked for.
    w->btnQuickFix->click();
    w->runMenuCommand(w->mkSave);
    ASSERT_TRUE(settle());
    // dlgJPEG appears once, from the first save only.
    EXPECT_EQ(dialogs.shown, QStringList{"dlgJPEG"});
}

TEST_F(Editing, APngTurnIsWrittenAsPng) {
    QImage png(40, 30, QImage::Format_RGB32);
    png.fill(Qt::white);
    png.setPixel(0, 0, qRgb(255, 0, 0));
    const QString path = pictures.path() + "/drawing.png";
    ASSERT_TRUE(png.save(path));
    w->directshow(path);
    ASSERT_TRUE(settle());
    ASSERT_EQ(w->CurrentFile(), path);
    turnRight();
    // A PNG source keeps its format. The pending file ends in ~qsave.png and already holds the
    // turned 30 × 40 picture before any save.
    EXPECT_TRUE(w->document().pendingSaveFile().endsWith("~qsave.png"));
    EXPECT_EQ(QImage(w->document().pendingSaveFile(), "PNG").size(), QSize(30, 40));
    w->runMenuCommand(w->mkSave);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(test::readFile(path).startsWith("\x89PNG"));
    // A right turn maps (x, y) to (height − 1 − y, x). The red pixel at (0, 0) of the 30-high
    // picture therefore lands at (29, 0).
    const QImage saved(path, "PNG");
    EXPECT_EQ(saved.size(), QSize(30, 40));
    EXPECT_EQ(saved.pixel(29, 0), qRgb(255, 0, 0)); // top-left went top-right
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(Editing, AFailedWriteLeavesTheFileByteForByteAndTheChangesMarked) {
    const QByteArray original = test::readFile(pic(1));
    // Run once against a folder without write permission and once against a 4096-byte file-size
    // limit. Both must end in the same error, a Save As that is offered and cancelled, an
    // untouched file and no stray files.
    for (const bool fullDisk : {false, true}) {
        SCOPED_TRACE(fullDisk ? "full disk" : "read-only folder");
        w->btnQuickFix->click();
        ASSERT_TRUE(settle());
        messages.log.clear();
        answerSaveAs({}); // the fallback to Save As, cancelled
        {
            // The guards live only in this block, so the limit and the permission enforcement end
            // before the checks below.
            std::unique_ptr<test::FileSizeLimit> full;
            std::unique_ptr<test::PermissionsObeyed> obeyed;
            if (fullDisk) {
                full = std::make_unique<test::FileSizeLimit>(4096);
            } else {
                obeyed = std::make_unique<test::PermissionsObeyed>();
                // 0555 takes write permission off the folder; 0755 gives it back after the save so
                // later steps can write there.
                ASSERT_EQ(::chmod(QFile::encodeName(pictures.path()).constData(), 0555), 0);
            }
            w->runMenuCommand(w->mkSave);
            ASSERT_TRUE(settle());
            ::chmod(QFile::encodeName(pictures.path()).constData(), 0755);
        }
        EXPECT_EQ(messages.texts(),
                  QStringList{"Error encountered saving the file, " + pic(1) +
                              "!  Cannot write to this drive.  Please select another location."});
        EXPECT_TRUE(dialogs.allUsed());
        EXPECT_EQ(test::readFile(pic(1)), original);
        EXPECT_TRUE(w->Changed());
        // Still exactly three files, so no temporary file is left behind.
        EXPECT_EQ(QDir(pictures.path()).entryList(QDir::Files).size(), 3);
    }
}

TEST_F(Editing, SaveToUploadPutsAQualityHundredCopyIntoTheWorkFolderAndOnTheList) {
    // Ticking pic1 lists it for upload. Saving to upload writes a quality-100 copy into the upload
    // list's work folder and swaps the list entry for that copy. The original is left untouched
    // and the changed mark clears.
    w->library().ThumbGridCheckItem(pic(1), true);
    ASSERT_EQ(w->uploadList().entries(), QStringList{pic(1)});
    const QByteArray original = test::readFile(pic(1));
    w->btnQuickFix->click();
    w->runMenuCommand(w->mksavetoupload);
    ASSERT_TRUE(settle());
    // The work folder is joined to the name without a separator, so it must end with one.
    const QString copy = w->uploadList().GetWorkDirectory() + "pic1.jpg";
    EXPECT_EQ(w->uploadList().entries(), QStringList{copy});
    EXPECT_TRUE(w->uploadList().IsWorkCopy(copy));
    JpegHeader header;
    ASSERT_TRUE(readJpegHeader(test::readFile(copy), header));
    EXPECT_EQ(header.quality, 100);
    EXPECT_EQ(test::readFile(pic(1)), original);
    EXPECT_FALSE(w->Changed());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Each route runs on a freshly fixed pic1. Answering with btnNoSave must discard the edit and
// leave the file byte for byte as it was.
TEST_F(Editing, LeavingAChangedPictureByEveryRouteAsksFirst) {
    const QByteArray original = test::readFile(pic(1));
    const struct Route {
        const char* name;
        std::function<void(TfrmMain&)> leave;
    } routes[] = {
        {"another picture", [](TfrmMain& m) { m.btnNextClick(); }},
        {"a folder", [this](TfrmMain& m) { m.library().LoadDirectory(other.path(), -1); }},
        {"a tick", [this](TfrmMain& m) { m.library().ThumbGridCheckItem(pic(1), true); }},
        {"the view switch", [](TfrmMain& m) { m.lblSelUpload1Click(false); }},
        {"listing the folder again",
         [](TfrmMain& m) {
             QApplication::setActiveWindow(&m);
             m.ThumbGrid->setFocus();
             QTest::keyClick(m.ThumbGrid, Qt::Key_F5);
         }},
        {"upload",
         [this](TfrmMain& m) {
             messages.answers << mrCancel; // nothing listed: list the folder? no
             m.btnUploadClick();
         }},
        {"closing the window", [](TfrmMain& m) { m.close(); }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        // Closing the window or moving to another picture leaves it hidden or on another file, so
        // it is restarted before the next route.
        if (!w || !w->isVisible() || w->CurrentFile() != pic(1)) {
            w.reset();
            start();
        }
        w->btnQuickFix->click();
        ASSERT_TRUE(settle());
        ASSERT_TRUE(w->Changed());
        promptText.clear();
        // Registered before the route, so the answer is ready when the prompt opens modally.
        answerSavePrompt("btnNoSave");
        route.leave(*w);
        ASSERT_TRUE(settle());
        EXPECT_TRUE(dialogs.allUsed());
        // The prompt names the file by its bare name and puts a line break before the question.
        EXPECT_EQ(promptText, "The picture, pic1.jpg, has been changed.\nWhat do you want to do?");
        EXPECT_FALSE(w->Changed());
        EXPECT_EQ(test::readFile(pic(1)), original);
    }
}

// Answering Save writes the fix over pic1 at the stored AlwaysUseJPEGComp quality of 90, then
// moves on to pic2.
TEST_F(Editing, TheSavePromptSavesOverTheFileUnlessTheSettingForbidsIt) {
    const QByteArray original = test::readFile(pic(1));
    w->btnQuickFix->click();
    bool saveEnabled = false;
    answerSavePrompt("btnSave", &saveEnabled);
    w->btnNextClick();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(saveEnabled);
    EXPECT_NE(test::readFile(pic(1)), original);
    JpegHeader header;
    ASSERT_TRUE(readJpegHeader(test::readFile(pic(1)), header));
    EXPECT_EQ(header.quality, 90); // AlwaysUseJPEGComp
    EXPECT_EQ(w->CurrentFile(), pic(2));

    // With PalvoSave set to 2, the prompt's Save button is disabled.
    w->settings().PalvoSave = 2;
    w->btnQuickFix->click();
    answerSavePrompt("btnNoSave", &saveEnabled);
    w->btnPreviousClick();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(saveEnabled);
}

TEST_F(Editing, SaveAsAddsJpgAndReplacesAnExistingFileOnlyWithACompleteOne) {
    // Save As adds .jpg to a name without an extension. The new file becomes the current file and
    // the document's name, and it gets a place in the grid.
    w->btnQuickFix->click();
    answerSaveAs(pictures.path() + "/copy");
    w->runMenuCommand(w->mkSaveAs);
    ASSERT_TRUE(settle());
    const QString copy = pictures.path() + "/copy.jpg";
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_EQ(w->CurrentFile(), copy);
    EXPECT_EQ(w->document().fileName(), copy);
    EXPECT_GE(w->gridIndexOf(copy), 0);
    EXPECT_FALSE(w->Changed());

    // Over an existing picture: asked, then replaced only when written.
    const QByteArray second = test::readFile(pic(2));
    w->btnQuickFix->click();
    messages.answers << mrOK << mrCancel; // overwrite: yes; then, failed, no more tries
    // The two Save As answers are used in the order the dialogs open: the first picks pic2, the
    // second cancels.
    answerSaveAs(pic(2));
    answerSaveAs({});
    {
        // The 4096-byte limit makes the write fail. pic2 must keep its bytes, and the document
        // keeps copy.jpg as its name.
        test::FileSizeLimit full(4096);
        w->runMenuCommand(w->mkSaveAs);
        ASSERT_TRUE(settle());
    }
    EXPECT_EQ(messages.asked.value(0), "Confirmation: A file exists by the name, " + pic(2) +
                                           ".  Are you sure you want to overwrite it?");
    EXPECT_EQ(test::readFile(pic(2)), second);
    EXPECT_TRUE(w->Changed());
    EXPECT_EQ(w->document().fileName(), copy);
}

// After a Save As into another folder, the grid still shows pic1 but the document belongs to
// kept.jpg. The next prompt names kept.jpg and saving writes the turn there, while pic1 keeps its
// original bytes.
TEST_F(Editing, AfterASaveIntoAnotherFolderTheChangesGoToThatFile) {
    const QByteArray original = test::readFile(pic(1));
    const QString elsewhere = other.path() + "/kept.jpg";
    w->btnQuickFix->click();
    answerSaveAs(elsewhere);
    w->runMenuCommand(w->mkSaveAs);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(QFile::exists(elsewhere));
    EXPECT_EQ(w->CurrentFile(), pic(1)); // the grid's picture stays

    turnRight();
    answerSavePrompt("btnSave");
    w->btnNextClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(promptText, "The picture, kept.jpg, has been changed.\nWhat do you want to do?");
    EXPECT_EQ(decoded(elsewhere).size(), QSize(240, 320));
    EXPECT_EQ(test::readFile(pic(1)), original);
}

TEST_F(Editing, PastedPicturesAreUntitledAndAskToBeSavedWhenLeft) {
    QImage clip(50, 40, QImage::Format_RGB32);
    clip.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(clip);
    // Untitled.jpg is taken beforehand, so the pasted picture is named Untitled2.jpg.
    ASSERT_TRUE(test::writeFile(pictures.path() + "/Untitled.jpg", test::readFile(pic(3))));
    w->runMenuCommand(w->mkPaste);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->CurrentFile(), pictures.path() + "/Untitled2.jpg");
    EXPECT_TRUE(w->Changed());
    EXPECT_TRUE(w->document().state().Untitled);
    EXPECT_EQ(w->viewer().view().image().size(), QSize(50, 40));

    // Copy puts the picture on the clipboard.
    QGuiApplication::clipboard()->clear();
    w->runMenuCommand(w->mkClipboard);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(50, 40));

    messages.answers << mrCancel; // "Do you want to save your new image?": no
    w->btnNextClick();
    ASSERT_TRUE(settle());
    EXPECT_EQ(messages.asked, QStringList{"Confirmation: Do you want to save your new image?"});
    // Refusing the save question leaves no file under that name.
    EXPECT_FALSE(QFile::exists(pictures.path() + "/Untitled2.jpg"));
}

TEST_F(Editing, TheTurnMessagesTurnTheShownPictureOrAFileInPlace) {
    // WM_ROTATE_FILE turns a file on disk directly, without marking the window changed. Its result
    // is 0 on success, or 1 with an error message when the file is missing.
    MainMessageEvent inPlace(WM_ROTATE_FILE, pic(2), true);
    QCoreApplication::sendEvent(w.get(), &inPlace);
    EXPECT_EQ(inPlace.result, 0);
    EXPECT_EQ(decoded(pic(2)).size(), QSize(240, 320));
    EXPECT_EQ(test::factsOf(test::readFile(pic(2))).orientation, 1);
    EXPECT_FALSE(w->Changed());

    MainMessageEvent missing(WM_ROTATE_FILE, pictures.path() + "/none.jpg", false);
    messages.log.clear();
    QCoreApplication::sendEvent(w.get(), &missing);
    EXPECT_EQ(missing.result, 1);
    EXPECT_EQ(messages.texts(), QStringList{"Error encountered rotating your picture."});

    // WM_ROTATE_PICTURE turns only the shown picture in memory, so the window is marked changed
    // while the file stays 320 × 240.
    MainMessageEvent shown(WM_ROTATE_PICTURE, pic(1), false);
    QCoreApplication::sendEvent(w.get(), &shown);
    EXPECT_EQ(shown.result, 0);
    EXPECT_EQ(w->viewer().view().image().size(), QSize(240, 320));
    EXPECT_TRUE(w->Changed());
    EXPECT_EQ(decoded(pic(1)).size(), QSize(320, 240)); // until saved
    // The lock holds until the next idle pass.
    MainMessageEvent again(WM_ROTATE_PICTURE, pic(1), false);
    QCoreApplication::sendEvent(w.get(), &again);
    // Sent before any idle pass, the second turn is refused with 1.
    EXPECT_EQ(again.result, 1);
}

TEST_F(Editing, RedEyeStartsWithItsSquareKeepsItInsideAndChangesOnlyRedInside) {
    // A red disc in grey: 320 × 240, shown whole at 100 %.
    QImage eye(320, 240, QImage::Format_RGB888);
    // The red block covers x 300 to 319 and y 100 to 119, against the picture's right edge.
    eye.fill(QColor(120, 120, 120));
    for (int y = 100; y < 120; ++y)
        for (int x = 300; x < 320; ++x)
            eye.setPixelColor(x, y, QColor(220, 30, 30));
    const QString path = pictures.path() + "/eye.png";
    ASSERT_TRUE(eye.save(path));
    w->directshow(path);
    ASSERT_TRUE(settle());
    ASSERT_EQ(int(w->viewer().view().zoom()), 100);

    w->btnredeye->click();
    EXPECT_TRUE(w->pnlRedEye->isVisible());
    EXPECT_TRUE(w->btndocrop->isVisible());
    PictureView& view = w->viewer().view();
    // The tool starts with a 24 × 24 selection at (96, 96).
    EXPECT_EQ(view.selection(), QRect(96, 96, 24, 24));
    // Let go partly outside the picture: moved back in, its size kept.
    view.setSelection(QRect(300, 230, 24, 24));
    Q_EMIT view.selectionReleased(view.selection());
    // A 24 × 24 square released at (300, 230) is pushed back to (296, 216), since 320 − 24 = 296
    // and 240 − 24 = 216.
    EXPECT_EQ(view.selection(), QRect(296, 216, 24, 24));
    view.setSelection(QRect(296, 98, 24, 24));
    Q_EMIT view.selectionReleased(view.selection());
    // A selection already inside the picture stays where it is.
    EXPECT_EQ(view.selection(), QRect(296, 98, 24, 24));

    // Applying ends the tool and changes only red pixels inside the selection. (310, 110) is
    // inside and red, while (290, 110) and (310, 125) lie outside the selection.
    w->btndocrop->click();
    EXPECT_FALSE(w->btnredeye->isChecked());
    EXPECT_FALSE(w->pnlRedEye->isVisible());
    const QImage fixed = w->document().picture().convertToFormat(QImage::Format_RGB888);
    EXPECT_LT(qRed(fixed.pixel(310, 110)), 100);
    for (const QPoint p : {QPoint(5, 5), QPoint(290, 110), QPoint(310, 125)})
        EXPECT_EQ(fixed.pixel(p), eye.pixel(p)) << p.x() << "," << p.y();
    w->mnuEdit->popup(QPoint(10, 10));
    EXPECT_EQ(w->mkUndo->text(), "Undo Red Eye Removal\tCtrl+Z");
    w->mnuEdit->hide();

    // The menu item toggles the tool; the message ends it without applying.
    w->runMenuCommand(w->mkRedEye);
    EXPECT_TRUE(w->btnredeye->isChecked());
    EXPECT_TRUE(view.hasSelection());
    w->postMessage(WM_CANCEL_REDEYE);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(w->btnredeye->isChecked());
    EXPECT_FALSE(w->pnlRedEye->isVisible() || w->btndocrop->isVisible());
    EXPECT_FALSE(view.hasSelection());
    EXPECT_EQ(w->undoState().undoCount, 1);
}
