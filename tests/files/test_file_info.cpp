// The picture information dialog from the main window, and the caption of
// the picture on show.
#include "files/ui/FileInfoDialog.h"
#include "imaging/ImagingTestUtil.h"
#include "library/TextRoutines.h"
#include "shell/MainWindowFixture.h"
#include "support/ScriptedMessages.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <functional>

using namespace palvo;

namespace {

// A 320 x 240 JPEG with the EXIF a camera writes.
bool WriteCameraPhoto(const QString& path) {
    // Make and model are expected to show joined as one camera model line, "Maker M1".
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Maker";
    exif["Exif.Image.Model"] = "M1";
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    // The f-number is stored as the rational 28/10 and is expected to read back as F2.8; the
    // exposure 1/250 is expected to read back as a fraction.
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    Exiv2::Blob blob;
    // Encodes the tags into a little-endian TIFF block, the form an EXIF APP1 segment carries.
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    JpegEncodeOptions options;
    options.extraSegments = exifApp1Segment(
        QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size())));
    QFile file(path);
    // False when the file cannot be opened or nothing is written, so SetUp's assertion stops the
    // test before the window starts.
    return file.open(QIODevice::WriteOnly) &&
           file.write(encodeJpeg(test::gradientImage(320, 240), options)) > 0;
}

// A main window started on a fresh folder of two pictures: pic1.jpg with camera EXIF, shown first,
// and pic2.jpg without it.
class FileInfo : public ::testing::Test {
protected:
    void SetUp() override {
        options = test::FirstStartOptions(program.path(), pictures.path());
        ASSERT_TRUE(WriteCameraPhoto(pictures.path() + "/pic1.jpg"));
        // Saved by Qt, this JPEG carries no camera fields, which the first test relies on after
        // moving to it.
        QImage plain(200, 100, QImage::Format_RGB32);
        plain.fill(Qt::darkGreen);
        ASSERT_TRUE(plain.save(pictures.path() + "/pic2.jpg"));
        w = std::make_unique<TfrmMain>(options);
        QSignalSpy finished(w.get(), &TfrmMain::setupFinished);
        w->show();
        // The window's setup is asynchronous; up to 10 seconds are allowed before the picture
        // checks.
        ASSERT_TRUE(finished.wait(10000));
        ASSERT_TRUE(test::WaitUntilIdle(*w));
        ASSERT_EQ(w->CurrentFile(), pictures.path() + "/pic1.jpg");
        // What the start said (no upload library here) is no concern of these tests.
        messages.log.clear();
        messages.shown.clear();
    }

    // Runs the picture information command; inside its dialog, runs `use`
    // and then closes it with Escape. False when no dialog came up.
    bool withDialog(const std::function<void(TdlgFileInfo&)>& use) {
        bool shown = false;
        // trigger() below blocks in the modal dialog's own event loop, so this zero-delay timer
        // runs inside that loop while the dialog is up.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TdlgFileInfo*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = true;
            // Recorded while the dialog is open, to show that the window's keyboard handling is
            // switched off meanwhile and switched on again afterwards.
            keysOffMeanwhile = !w->keyPreview();
            use(*dialog);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // Returns only after the dialog closes; when no dialog comes up the lambda returns early
        // and shown stays false.
        w->mkFileInfo->trigger();
        return shown;
    }

    QTemporaryDir program;
    QTemporaryDir pictures;
    StartOptions options;
    test::ScriptedMessages messages;
    std::unique_ptr<TfrmMain> w;
    // Set by withDialog while its dialog is open; true when the window's key preview was off at
    // that moment.
    bool keysOffMeanwhile = false;
};

TEST_F(FileInfo, FileFactsAndCameraFieldsOfACameraPhoto) {
    const QString file = pictures.path() + "/pic1.jpg";
    QStringList facts;
    QString location;
    QStringList fields;
    ASSERT_TRUE(withDialog([&](TdlgFileInfo& d) {
        facts << d.lblImage->text() << d.lblFileSize->text() << d.lblType->text()
              << d.lblDimensions->text() << d.lblColors->text();
        location = d.lblLocation->toolTip();
        fields = d.memFields->toPlainText().split('\n');
        EXPECT_FALSE(d.lblFileDate->text().isEmpty());
    }));
    EXPECT_TRUE(keysOffMeanwhile);
    EXPECT_TRUE(w->keyPreview());
    // The size is formatted with the program's own bytestostr, so the expectation follows whatever
    // units that routine picks.
    const QStringList expected{"pic1.jpg", bytestostr(QFileInfo(file).size(), false), "JPEG Image",
                               "320 (w) x 240 (h) pixels", "16 Million (24 bits/pixel)"};
    EXPECT_EQ(facts, expected);
    EXPECT_EQ(location, QFileInfo(file).absolutePath());
    EXPECT_EQ(fields, (QStringList{"Camera Model:  Maker M1", "Exposure Time:  1/250 Seconds",
                                   "F-Stop:  F2.8"}));

    // A picture without EXIF shows no camera fields; the button opens the
    // dialog as the menu does.
    w->btnNextClick();
    ASSERT_TRUE(test::WaitUntilIdle(*w));
    // Starts non-empty so that an empty result proves the dialog was seen and its fields read.
    QString plainFields = "unset";
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<TdlgFileInfo*>(QApplication::activeModalWidget())) {
            plainFields = d->memFields->toPlainText();
            // Closing with the Finish button instead of Escape, as a user of the button path
            // would.
            d->btnFinish->click();
        }
    });
    w->btnFileInfo->click();
    EXPECT_EQ(plainFields, "");
    EXPECT_TRUE(messages.log.isEmpty());
}

TEST_F(FileInfo, TheCaptionKeeps120CharactersAndLivesWhileThePictureIsShown) {
    // One character more than the 120 the caption field takes, so exactly the last keystroke is
    // refused.
    const QString typed = QString(121, 'a');
    ASSERT_TRUE(withDialog([&](TdlgFileInfo& d) {
        EXPECT_TRUE(d.edtSubject->text().isEmpty());
        QTest::keyClicks(d.edtSubject, typed);
        EXPECT_EQ(d.edtSubject->text(), typed.left(120));
    }));
    // The refused keystroke shows the length message once.
    EXPECT_EQ(messages.shown, QStringList{"The maximum length for the caption is 120 characters."});
    // Escape kept the edit: it went into the window's caption box.
    EXPECT_EQ(w->edtSubject->text(), typed.left(120));

    QString reopened;
    ASSERT_TRUE(withDialog([&](TdlgFileInfo& d) { reopened = d.edtSubject->text(); }));
    EXPECT_EQ(reopened, typed.left(120));

    // Another picture: its caption starts empty, and so does the first's again.
    w->btnNextClick();
    ASSERT_TRUE(test::WaitUntilIdle(*w));
    w->btnPreviousClick();
    ASSERT_TRUE(test::WaitUntilIdle(*w));
    ASSERT_EQ(w->CurrentFile(), pictures.path() + "/pic1.jpg");
    ASSERT_TRUE(withDialog([&](TdlgFileInfo& d) { reopened = d.edtSubject->text(); }));
    // Going to pic2.jpg and back loses the caption typed earlier, so a caption lasts only while
    // its picture stays shown.
    EXPECT_EQ(reopened, "");
}

TEST_F(FileInfo, AnUneditedCaptionLeavesTheCaptionBoxAlone) {
    // Text already in the window's caption box is what the dialog starts with.
    w->edtSubject->setText("typed before");
    QString shown;
    ASSERT_TRUE(withDialog([&](TdlgFileInfo& d) { shown = d.edtSubject->text(); }));
    EXPECT_EQ(shown, "typed before");
    // With no edit in the dialog, Escape leaves the window's box exactly as it was.
    EXPECT_EQ(w->edtSubject->text(), "typed before");
}

TEST_F(FileInfo, NothingWhileBusyAndAMessageForAPictureWithoutAFile) {
    // Keypreparation(false) marks the window busy; while busy the command opens no dialog, and
    // endKeypreparation undoes it.
    w->Keypreparation(false);
    EXPECT_FALSE(withDialog([](TdlgFileInfo&) {}));
    w->endKeypreparation();

    ASSERT_TRUE(QFile::remove(pictures.path() + "/pic1.jpg"));
    // The picture is still shown but its file is gone, so the command gives a message in place of
    // the dialog.
    EXPECT_FALSE(withDialog([](TdlgFileInfo&) {}));
    EXPECT_EQ(messages.shown,
              QStringList{"This picture has not yet been saved.  You will need to save it "
                          "before you can access its picture information."});
}

TEST_F(FileInfo, TheCaptionBoxSwitchesTheKeyboardMapOffWhileItHasTheFocus) {
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(w->edtSubject, &in);
    EXPECT_FALSE(w->keyPreview());
    // Losing focus because the window was deactivated keeps the keyboard map off, so it does not
    // come back on while the user is in another window.
    QApplication::sendEvent(w->edtSubject, &deactivated);
    EXPECT_FALSE(w->keyPreview());
    // An ordinary focus loss turns the window's key preview back on.
    QApplication::sendEvent(w->edtSubject, &out);
    EXPECT_TRUE(w->keyPreview());
    EXPECT_EQ(w->edtSubject->maxLength(), 120);
    // The caption box is hidden; it holds the caption that the dialog edits.
    EXPECT_TRUE(w->edtSubject->isHidden());
}

} // namespace
