/*
 * Exercises the shell's modal windows under gtest: message and choice windows, the progress
 * display, the splash and about box, and the input dialog. A modal call blocks in its own event
 * loop, so OnNextMessageWindow first queues a zero-delay timer. The timer fires inside that loop,
 * copies what the window shows into a Seen, and runs an action that ends the window, after which
 * the call under test returns its result for checking. The Progress fixture builds a
 * ProgressDisplay over its own gauge and window flag. ScriptedMessages and DialogAnswers answer
 * the windows that the code under test opens itself.
 */
#include <gtest/gtest.h>

#include "controls/ui/InputDialog.h"
#include "foundation/DebugLog.h"
#include "imaging/ui/PictureViewer.h"
#include "shell/ui/MessageWindows.h"
#include "shell/ui/ProgressDisplay.h"
#include "shell/ui/Splash.h"
#include "support/DialogAnswers.h"
#include "support/ScriptedMessages.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace palvo;

namespace {

// Runs the action on the next modal message window that opens and records its
// caption, text and the buttons it showed.
struct Seen {
    // Caption and message label text as they were when the window was found.
    QString caption, text;
    // Visibility of the three fixed buttons. The OK-only set shows Finish alone, while the
    // two-button sets show OK and Cancel.
    bool finish = false, ok = false, cancel = false;
    // The window's size, compared against fixed layouts such as 364 × 123.
    QSize size;
};

// Must be called before the modal call starts, since the timer only fires inside that call's event
// loop. Seen is written through a pointer, so it has to live until the call returns.
void OnNextMessageWindow(Seen* seen, std::function<void(TdlgCustomMsg*)> action) {
    QTimer::singleShot(0, [seen, action] {
        auto* dialog = qobject_cast<TdlgCustomMsg*>(QApplication::activeModalWidget());
        // The timer can run before any message window is modal. It then schedules itself again on
        // the next loop pass and repeats until one appears.
        if (!dialog) {
            OnNextMessageWindow(seen, action);
            return;
        }
        // Everything is recorded before the action runs, because the action ends the modal loop.
        seen->caption = dialog->windowTitle();
        seen->text = dialog->lblMessage->text();
        seen->finish = dialog->btnFinish->isVisible();
        seen->ok = dialog->btnOK->isVisible();
        seen->cancel = dialog->btnCancel->isVisible();
        seen->size = dialog->size();
        action(dialog);
    });
}

} // namespace

TEST(MessageWindow, MessagesAndConfirmations) {
    // Kept for the whole test. The message calls below are expected to open TdlgCustomMsg windows,
    // which is what OnNextMessageWindow waits for.
    WidgetMessageHandler handler;
    {
        Seen seen;
        OnNextMessageWindow(
            &seen, [](TdlgCustomMsg* d) { QTest::mouseClick(d->btnFinish, Qt::LeftButton); });
        // Clicking Finish on the OK-only window returns mrOK.
        EXPECT_EQ(qMessageDlg("Careful", MsgType::Warning, mbOK), mrOK);
        // A message with the OK-only set is captioned "Information" whatever its type.
        EXPECT_EQ(seen.caption, "Information");
        EXPECT_EQ(seen.text, "Careful");
        EXPECT_TRUE(seen.finish);
        EXPECT_FALSE(seen.ok || seen.cancel);
        EXPECT_EQ(seen.size, QSize(364, 123));
    }
    struct Case {
        MsgType type;
        const char* caption;
    };
    // Each type is shown with OK and Cancel. Custom falls back to the Information caption.
    for (const Case& c :
         {Case{MsgType::Warning, "Warning"}, Case{MsgType::Error, "Error"},
          Case{MsgType::Information, "Information"}, Case{MsgType::Confirmation, "Confirmation"},
          Case{MsgType::Custom, "Information"}}) {
        Seen seen;
        OnNextMessageWindow(&seen,
                            [](TdlgCustomMsg* d) { QTest::mouseClick(d->btnOK, Qt::LeftButton); });
        // Pressing OK gives mrOK whatever the type.
        EXPECT_EQ(qMessageDlg("Go on?", c.type, mbOKCancel), mrOK);
        EXPECT_EQ(seen.caption, c.caption);
        EXPECT_TRUE(seen.ok && seen.cancel);
        EXPECT_FALSE(seen.finish);
    }
    {
        Seen seen;
        OnNextMessageWindow(
            &seen, [](TdlgCustomMsg* d) { QTest::mouseClick(d->btnCancel, Qt::LeftButton); });
        // The caption comes from the first argument rather than from a message type, and Cancel
        // gives mrCancel.
        EXPECT_EQ(ShowCustomConfirmDialog("Upload", "Send?"), mrCancel);
        EXPECT_EQ(seen.caption, "Upload");
    }
    {
        // With mbYesNo, OK and Cancel are relabelled Yes and No, and the relabelled Cancel returns
        // mrNo rather than mrCancel.
        Seen seen;
        OnNextMessageWindow(&seen, [](TdlgCustomMsg* d) {
            EXPECT_EQ(d->btnOK->text(), "Yes");
            EXPECT_EQ(d->btnCancel->text(), "No");
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        });
        EXPECT_EQ(qMessageDlg("Skip it?", MsgType::Error, mbYesNo), mrNo);
        EXPECT_EQ(seen.caption, "Error");
    }
    {
        // The close box counts as Cancel.
        Seen seen;
        OnNextMessageWindow(&seen, [](TdlgCustomMsg* d) { d->close(); });
        // Closing the window instead of pressing a button must still yield mrCancel.
        EXPECT_EQ(qMessageDlg("Go on?", MsgType::Confirmation, 12), mrCancel);
    }
    // A question with buttons of its own: the index of the one pressed, and
    // the last one (the way out) for Escape or the close box, never the first.
    const QStringList buttons{"Send Again", "Skip Them", "Cancel"};
    struct Choice {
        std::function<void(TdlgCustomMsg*)> action;
        int chosen;
    };
    // press(i) builds an action that finds button btnChoice<i> by object name and clicks it.
    // ASSERT_TRUE only returns from the lambda, so a missing button fails the test without a
    // click.
    auto press = [](int index) {
        return [index](TdlgCustomMsg* d) {
            auto* button = d->findChild<QPushButton*>(QString("btnChoice%1").arg(index));
            ASSERT_TRUE(button);
            QTest::mouseClick(button, Qt::LeftButton);
        };
    };
    // Each row pairs an action with the index qChoiceDlg must return. Escape and the close box
    // both expect 2, the last of the three buttons.
    const Choice choices[] = {
        {press(0), 0},
        {press(1), 1},
        {press(2), 2},
        {[](TdlgCustomMsg* d) { QTest::keyClick(d, Qt::Key_Escape); }, 2},
        {[](TdlgCustomMsg* d) { d->close(); }, 2},
    };
    for (const Choice& c : choices) {
        Seen seen;
        QStringList shown;
        OnNextMessageWindow(&seen, [&shown, &c](TdlgCustomMsg* d) {
            // Walks btnChoice0, btnChoice1 and so on until findChild returns null, keeping the
            // texts of the visible ones in order for comparison with the given list.
            for (int i = 0; auto* b = d->findChild<QPushButton*>(QString("btnChoice%1").arg(i));
                 ++i)
                if (b->isVisible())
                    shown << b->text();
            c.action(d);
        });
        EXPECT_EQ(qChoiceDlg("3 of the 10 pictures ...", MsgType::Confirmation, buttons), c.chosen);
        EXPECT_EQ(seen.caption, "Confirmation");
        EXPECT_EQ(shown, buttons);
        // Only the choice buttons show; the fixed Finish, OK and Cancel buttons stay hidden.
        EXPECT_FALSE(seen.finish || seen.ok || seen.cancel);
    }
}

// The display gets the gauge and the window flag by pointer, so flipping showWindow changes what
// later showprogress calls do. The members are built in declaration order, so gauge and showWindow
// exist before display.
class Progress : public ::testing::Test {
protected:
    QProgressBar gauge;
    bool showWindow = true;
    ProgressDisplay display{&gauge, &showWindow};
    // Supplies the answers to the confirmation asked when cancelling.
    test::ScriptedMessages messages;
};

TEST_F(Progress, GaugeAndWindow) {
    // Neither a position past the total (5 of 4) nor a zero total (1 of 0) opens a window.
    display.showprogress(true, true, 5, 4, "m", "c", false);
    EXPECT_EQ(display.window(), nullptr);
    EXPECT_TRUE(gauge.isHidden());
    display.showprogress(true, true, 1, 0, "m", "c", false);
    EXPECT_EQ(display.window(), nullptr);

    // The percentage is position times 100 over total, truncated: 1 of 3 gives 33 and 2 of 3 gives
    // 66.
    display.showprogress(true, true, 1, 3, "Preparing picture 1 of 3", "Upload", false);
    ASSERT_NE(display.window(), nullptr);
    EXPECT_EQ(gauge.value(), 33);
    EXPECT_FALSE(gauge.isHidden());
    EXPECT_EQ(display.window()->lblPercent->text(), "33%");
    EXPECT_EQ(display.window()->windowTitle(), "Upload");
    // With the last argument false, Cancel is hidden; the cancel test passes true and sees it.
    EXPECT_FALSE(display.window()->btnCancel->isVisible());
    EXPECT_EQ(display.window()->size(), QSize(380, 117));

    // The literal "SAME" keeps the previous message and caption while the position moves on.
    display.showprogress(true, true, 2, 3, "SAME", "SAME", false);
    EXPECT_EQ(display.window()->lblMessage->text(), "Preparing picture 1 of 3");
    EXPECT_EQ(display.window()->windowTitle(), "Upload");
    EXPECT_EQ(display.window()->lblPercent->text(), "66%");

    // hideprogress drops the window, hides the gauge and resets it to 0.
    display.hideprogress();
    EXPECT_EQ(display.window(), nullptr);
    EXPECT_TRUE(gauge.isHidden());
    EXPECT_EQ(gauge.value(), 0);
}

TEST_F(Progress, WithoutTheWindowSettingOnlyTheGaugeMoves) {
    // With the window setting off, only the gauge moves: 1 of 2 gives 50. No window opens for
    // either value of the second flag.
    showWindow = false;
    display.showprogress(true, true, 1, 2, "m", "c", true);
    EXPECT_EQ(display.window(), nullptr);
    EXPECT_EQ(gauge.value(), 50);
    display.showprogress(true, false, 1, 2, "m", "c", true);
    EXPECT_EQ(display.window(), nullptr);
}

TEST_F(Progress, CancelAsksAndSetsTheFlag) {
    // CancelRequested is a global, so it is cleared here and again at the end to keep other tests
    // unaffected.
    CancelRequested = false;
    display.showprogress(true, true, 1, 4, "m", "c", true);
    TdlgProgress* window = display.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->btnCancel->isVisible());
    // With Cancel shown, the window's height ends exactly at the button. geometry().bottom() is
    // inclusive, hence the + 1.
    EXPECT_EQ(window->height(), window->btnCancel->geometry().bottom() + 1);

    // Each Cancel click asks the same question. Answering mrCancel leaves the flag unset, and mrOK
    // sets it.
    messages.answers = {mrCancel};
    QTest::mouseClick(window->btnCancel, Qt::LeftButton);
    EXPECT_FALSE(CancelRequested);
    messages.answers = {mrOK};
    QTest::mouseClick(window->btnCancel, Qt::LeftButton);
    EXPECT_TRUE(CancelRequested);
    EXPECT_EQ(messages.texts(), QStringList(2, "Are you sure you want to cancel processing?"));
    EXPECT_EQ(messages.log.first().caption, "Confirmation");

    // An unconfirmed close attempt keeps the window open; a confirmed one closes it.
    CancelRequested = false;
    messages.answers = {mrCancel};
    // A close attempt goes through the same question. Refused, the window stays; confirmed, it
    // closes.
    window->close();
    EXPECT_TRUE(window->isVisible());
    messages.answers = {mrOK};
    window->close();
    // Pending events are run before checking that the display has let go of its window.
    QApplication::processEvents();
    EXPECT_TRUE(CancelRequested);
    EXPECT_EQ(display.window(), nullptr);
    CancelRequested = false;
}

TEST(Splash, PictureSizesAndAboutBox) {
    // The picture is read from the program folder fixed at build time.
    const QString splash = QStringLiteral(PALVO_PROGRAM_DIR) + "/Splash.xdl";
    const QImage picture = PictureViewer::ReadProgramPicture(splash);
    ASSERT_FALSE(picture.isNull());
    TSplash s(splash);
    // The splash is 40 pixels shorter than its picture, leaving a strip at the bottom unshown,
    // while the about box takes the full picture size.
    EXPECT_EQ(s.size(), QSize(picture.width(), picture.height() - 40));
    TAboutBox about("Palvo Sender", splash);
    EXPECT_EQ(about.windowTitle(), "About Palvo Sender");
    EXPECT_EQ(about.size(), picture.size());
    EXPECT_EQ(about.lblVersion->text(), "Build v1.04");
    EXPECT_EQ(about.btnFinish->text(), "Finish");
    // Finish's right edge sits 7 pixels in from the picture's right edge.
    EXPECT_EQ(about.btnFinish->geometry().right(), picture.width() - 7);
    // A missing file yields a null image rather than an error.
    EXPECT_TRUE(PictureViewer::ReadProgramPicture("/no/such/Splash.xdl").isNull());
}

TEST(Splash, StartingIsWrittenByTheSplashNotIntoTheSharedPicture) {
    QTemporaryDir folder;
    const QString path = folder.filePath("Splash.xdl");
    // A single flat colour makes any pixel drawn over it count as changed.
    QImage plain(480, 340, QImage::Format_RGB32);
    plain.fill(QColor(0x20, 0x40, 0x60));
    ASSERT_TRUE(plain.save(path, "PNG"));
    // Pixels of a widget's rendering that differ from the plain picture,
    // inside the given band.
    auto changed = [&](QWidget& widget, QRect band) {
        // grab renders the widget off screen. Converting to RGB32 matches the plain picture's
        // format, so pixel() values compare directly.
        const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                count += shown.pixel(x, y) != plain.pixel(x, y);
        return count;
    };
    // Rows 200 to 299 end just where the hidden strip starts: 340 − 40 = 300.
    const QRect band(0, 200, 480, 100); // the splash's lower part, above the hidden strip
    TSplash splash(path);
    EXPECT_GT(changed(splash, band), 0);
    // Built after the splash from the same file. If the splash had drawn into a picture both
    // share, the about box would show the marks here.
    TAboutBox about("Palvo Sender", path);
    EXPECT_EQ(changed(about, band), 0);
}

TEST(InputDialog, EnterFinishesWithTheTextAndEscapeLeavesItAlone) {
    test::DialogAnswers dialogs;
    // The handler runs when a dialog with object name dlgInput opens.
    dialogs.answer("dlgInput", [](QDialog& d) {
        auto& input = static_cast<TdlgInput&>(d);
        EXPECT_EQ(input.windowTitle(), "Rename Picture");
        EXPECT_EQ(input.lblPrompt->text(), "Enter the new name for this picture");
        EXPECT_EQ(input.edtInput->text(), "beach");
        QTest::keyClicks(input.edtInput, "harbour"); // replaces the selected text
        // Return accepts. QInputDialog returns true and writes the edited text back through its
        // reference argument.
        QTest::keyClick(input.edtInput, Qt::Key_Return);
    });
    QString text = "beach";
    EXPECT_TRUE(QInputDialog("Rename Picture", "Enter the new name for this picture", text));
    EXPECT_EQ(text, "harbour");

    dialogs.answer("dlgInput", [](QDialog& d) {
        auto& input = static_cast<TdlgInput&>(d);
        // Escape rejects. The call returns false, and the text keeps its earlier value even though
        // x was typed.
        QTest::keyClicks(input.edtInput, "x");
        QTest::keyClick(input.edtInput, Qt::Key_Escape);
    });
    EXPECT_FALSE(QInputDialog("Rename Picture", "Enter the new name for this picture", text));
    EXPECT_EQ(text, "harbour");
}
