// Printing a picture: one job per copy into PDF files through Qt's
// print-to-file printer, the pages looked at with pdftoppm; and the command
// from the main window.
#include "files/ui/PrinterDlg.h"
#include "foundation/DebugLog.h"
#include "imaging/IEFunctions.h"
#include "shell/MainWindowFixture.h"
#include "support/ScriptedMessages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// The page of a PDF file as pdftoppm renders it at 30 dots per inch.
QImage RenderedPage(const QString& pdf) {
    // pdftoppm with -singlefile writes the page to the prefix plus ".png".
    const QString prefix = pdf + QStringLiteral(".page");
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {"-r", "30", "-png", "-singlefile", pdf, prefix});
    // An empty image on failure or after 60 seconds, so the tests' isNull checks stop before the
    // bounds are measured.
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return {};
    // Converted to RGB32 so that pages from different jobs compare equal pixel for pixel.
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The bounds of the pixels that are clearly red, and of all that are not white.
QRect Bounds(const QImage& page, bool redOnly) {
    // Starts as a null rectangle; the result stays null if no pixel qualifies.
    QRect bounds;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // The picture's (220, 20, 20) passes this test with room to spare for the colour
            // shifts of rendering.
            const bool red = c.red() > 180 && c.green() < 90 && c.blue() < 90;
            // Anything darker than near-white in any channel counts as printed, which includes
            // text and the picture.
            const bool ink = c.red() < 230 || c.green() < 230 || c.blue() < 230;
            if (redOnly ? red : ink)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

class Printing : public ::testing::Test {
protected:
    void SetUp() override {
        // Taller than wide, so on a portrait page the height is what limits the picture's size.
        picture = QImage(100, 400, QImage::Format_RGB32); // tall: its height decides
        picture.fill(QColor(220, 20, 20));
    }
    std::unique_ptr<TPrinterDlg> dialog() {
        // The file name has a space; it appears in the progress message checked by the cancel
        // test.
        auto d = std::make_unique<TPrinterDlg>(QStringLiteral("/pictures/Tall one.jpg"), picture,
                                               QString(), functions);
        // Setting an output file name makes the printer write a PDF file instead of printing on
        // paper.
        d->printer().setOutputFileName(pdf());
        return d;
    }
    QString pdf(int copy = 1) const {
        // Copy 1 goes to job.pdf and later copies to job-2.pdf, job-3.pdf and so on, the names the
        // multi-copy tests look for.
        return copy == 1 ? dir.path() + "/job.pdf"
                         : dir.path() + QStringLiteral("/job-%1.pdf").arg(copy);
    }

    QTemporaryDir dir;
    QImage picture;
    TIEFunctions functions;
    test::ScriptedMessages messages{true};
};

} // namespace

TEST_F(Printing, TheDialogStartsWithItsDefaults) {
    auto d = dialog();
    EXPECT_EQ(d->windowTitle(), "Print Picture");
    EXPECT_EQ(d->Copiesspn->value(), 1);
    EXPECT_EQ(d->Copiesspn->maximum(), 999);
    EXPECT_EQ(d->spnHMargin->value(), 3);
    EXPECT_EQ(d->spnVMargin->maximum(), 30);
    EXPECT_TRUE(d->chkcenterimage->isChecked() && d->chkPrintTitle->isChecked());
    EXPECT_EQ(d->btnSetup->text(), "Printer Setup...");
}

TEST_F(Printing, ThreeCopiesAreThreeJobsWithTheSamePage) {
    // The log file lands in the temporary folder, so the test can read it and leaves nothing
    // elsewhere.
    DebugLog::setProgramFolder(dir.path() + "/");
    DebugLog::setDebugLogging(true);
    auto d = dialog();
    d->Copiesspn->setValue(3);
    d->btnOK->click();
    DebugLog::setDebugLogging(false);
    QFile log(dir.path() + "/Log.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains("PrintImage: Start") && logged.contains("PrintImage: End"))
        << logged.toStdString();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->jobsPrinted(), 3);
    const QImage first = RenderedPage(pdf(1));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(RenderedPage(pdf(2)), first);
    EXPECT_EQ(RenderedPage(pdf(3)), first);
    // A fourth file would mean an extra job was printed.
    EXPECT_FALSE(QFileInfo::exists(pdf(4)));
    // The file name is printed above the picture.
    const QRect red = Bounds(first, true);
    const QRect ink = Bounds(first, false);
    // Some ink starts more than 2 pixels above the picture, which is where the file name is
    // printed.
    EXPECT_LT(ink.top(), red.top() - 2);
    // Nothing is printed below the picture.
    EXPECT_EQ(ink.bottom(), red.bottom());
}

TEST_F(Printing, WithoutNameAndCaptionThePictureTakesTheFullHeight) {
    auto d = dialog();
    // Printer margins and dialog margins are all zero, so only the picture's own scaling decides
    // where it lands.
    d->printer().setPageMargins(QMarginsF(0, 0, 0, 0));
    d->spnHMargin->setValue(0);
    d->spnVMargin->setValue(0);
    d->chkPrintTitle->setChecked(false);
    d->btnOK->click();
    const QImage page = RenderedPage(pdf());
    ASSERT_FALSE(page.isNull());
    const QRect red = Bounds(page, true);
    // No bands: nothing but the picture, from the top edge to the bottom.
    EXPECT_EQ(Bounds(page, false), red);
    EXPECT_LE(red.top(), 1);
    EXPECT_GE(red.bottom(), page.height() - 2);
    // Centred across the page within one pixel.
    EXPECT_NEAR(red.center().x(), page.width() / 2, 1);

    // With them on, the header band takes its share of the height.
    auto titled = dialog();
    titled->printer().setPageMargins(QMarginsF(0, 0, 0, 0));
    titled->spnHMargin->setValue(0);
    titled->spnVMargin->setValue(0);
    titled->btnOK->click();
    const QRect shorter = Bounds(RenderedPage(pdf()), true);
    // The header band pushes the picture down by more than a fiftieth of the page height.
    EXPECT_GT(shorter.top(), red.top() + page.height() / 50);
}

TEST_F(Printing, CancelDuringTheFirstOfThreeCopiesPrintsNoMore) {
    auto d = dialog();
    d->Copiesspn->setValue(3);
    // The scripted answer to the cancel question; mrOK stands for Yes, so printing stops.
    messages.answers = {mrOK}; // Yes
    QString shownMessage;
    // btnOK's click blocks while the first job prints; the zero-delay timer runs in that time,
    // while the progress dialog is up.
    QTimer::singleShot(0, [&] {
        shownMessage = d->Printinfodlg->lblMessage->text();
        d->Printinfodlg->btnCancel->click();
    });
    d->btnOK->click();
    EXPECT_EQ(shownMessage, "Please wait while /pictures/Tall one.jpg is printed.");
    EXPECT_EQ(messages.asked, QStringList{"Confirmation: Cancel printing of the current picture?"});
    // The job under way when cancel was asked is finished, but no later copy starts.
    EXPECT_EQ(d->jobsPrinted(), 1);
    EXPECT_TRUE(QFileInfo::exists(pdf(1)));
    EXPECT_FALSE(QFileInfo::exists(pdf(2)));
    // Cancelling the remaining copies still leaves the dialog accepted.
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_FALSE(d->Printinfodlg->isVisible());
}

TEST_F(Printing, NoAtTheCancelQuestionPrintsEveryCopy) {
    auto d = dialog();
    d->Copiesspn->setValue(2);
    // mrCancel stands for No, so printing goes on through every copy.
    messages.answers = {mrCancel}; // No
    QTimer::singleShot(0, [&] { d->Printinfodlg->btnCancel->click(); });
    d->btnOK->click();
    EXPECT_EQ(d->jobsPrinted(), 2);
    EXPECT_TRUE(QFileInfo::exists(pdf(2)));
}

TEST(PrintCommand, OpensTheDialogOnThePictureUnderTheBusyGate) {
    QTemporaryDir program;
    QTemporaryDir pictures;
    StartOptions options = test::FirstStartOptions(program.path(), pictures.path());
    ASSERT_TRUE(test::WriteColourPictures(pictures.path(), 2));
    test::ScriptedMessages messages;
    TfrmMain w(options);
    QSignalSpy finished(&w, &TfrmMain::setupFinished);
    w.show();
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_TRUE(test::WaitUntilIdle(w));

    QString title;
    bool keysOff = false;
    // Runs inside the modal dialog's event loop after the trigger below opens it.
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<TPrinterDlg*>(QApplication::activeModalWidget())) {
            title = d->windowTitle();
            // The window's key preview is off while the dialog is up and back on once it closes.
            keysOff = !w.keyPreview();
            d->btnCancel->click();
        }
    });
    w.mkPrint->trigger();
    EXPECT_EQ(title, "Print Picture");
    EXPECT_TRUE(keysOff);
    EXPECT_TRUE(w.keyPreview());

    // Busy: nothing opens.
    w.Keypreparation(false);
    title.clear();
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<TPrinterDlg*>(QApplication::activeModalWidget())) {
            title = d->windowTitle();
            d->reject();
        }
    });
    // MenuItem14 is triggered while the window is busy.
    w.MenuItem14->trigger();
    // With no dialog opened, trigger returns at once; processing events lets the pending timer
    // fire now, so it finds no dialog and leaves the title empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(title.isEmpty());
    w.endKeypreparation();
}
