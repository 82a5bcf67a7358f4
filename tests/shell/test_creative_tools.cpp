// The crop, text and card tools in the real main window, driven with the
// mouse over the picture view: the Palvo and free crops, text placed on the
// picture, postcards and captions, the background colour, the blurred fill of
// the receiver's frame and the program's stationery folders.
#include <gtest/gtest.h>

#include "controls/ui/ColourBox.h"
#include "controls/ui/DraggableLabel.h"
#include "imaging/PictureDocument.h"
#include "imaging/ui/EditTextDialog.h"
#include "imaging/ui/PictureView.h"
#include "library/ui/QCheckThumbGrid.h"
#include "shell/MainWindowFixture.h"
#include "support/DialogAnswers.h"
#include "support/Pixels.h"
#include "support/ScriptedMessages.h"
#include "upload/PalvoFile.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFrame>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>

using namespace palvo;

namespace {

// A gradient with a grid, so every cut shows in the pixels.
QImage patternPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixelColor(x, y,
                                  (x % 50 == 0 || y % 50 == 0)
                                      ? QColor(0, 0, 0)
                                      : QColor(x * 255 / width, y * 255 / height, 128));
    return picture;
}

// The rectangle of picture pixels whose colour passes the test; empty when none.
QRect inkBounds(const QImage& image, const std::function<bool(QColor)>& ink) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ink(image.pixelColor(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

bool isBlueInk(QColor c) {
    return c.blue() > 160 && c.red() < 90 && c.green() < 90;
}

// The view's selection as drawn in its viewport, its right and bottom edges
// at left + width and top + height.
QRect selectionInView(const PictureView& view) {
    return view.pictureLayout().pictureToView(view.selection(), view.scrollOffset());
}

// A drag with the left button over the view's viewport, in several steps as
// a hand makes it.
void drag(PictureView& view, QPoint from, QPoint delta) {
    QWidget* port = view.viewport();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
    constexpr int kSteps = 6;
    for (int i = 1; i <= kSteps; ++i)
        QTest::mouseMove(port, from + delta * i / kSteps);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, from + delta);
}

class CreativeTools : public ::testing::Test {
protected:
    void SetUp() override {
        options = test::FirstStartOptions(program.path(), pictures.path());
        ASSERT_TRUE(patternPicture(1200, 900).save(pic()));
        w = test::StartMainWindow(options);
        ASSERT_TRUE(w);
        ASSERT_TRUE(settle());
        ASSERT_EQ(w->CurrentFile(), pic());
        messages.log.clear(); // the start's own (no upload library here)
    }
    bool settle() { return test::WaitUntilIdle(*w); }
    QString pic() const { return pictures.path() + QStringLiteral("/big.png"); }
    PictureView& view() { return w->viewer().view(); }
    void show(const QString& path) {
        w->directshow(path);
        ASSERT_TRUE(settle());
        ASSERT_EQ(w->CurrentFile(), path);
    }
    QString undoText() {
        w->mnuEdit->popup(QPoint(10, 10));
        const QString text = w->mkUndo->text();
        w->mnuEdit->hide();
        return text;
    }
    // The text dialog answered with a text, size and colour.
    void answerText(const QString& text, int size, QColor colour) {
        dialogs.answer("dlgEditText", [=](QDialog& d) {
            auto& dialog = static_cast<TdlgEditText&>(d);
            dialog.memText->setPlainText(text);
            dialog.edtFontSize->setValue(size);
            dialog.cbTextColor->setColour(colour);
            dialog.accept();
        });
    }

    QTemporaryDir program, pictures;
    StartOptions options;
    test::ScriptedMessages messages{true};
    test::DialogAnswers dialogs;
    std::unique_ptr<TfrmMain> w;
};

} // namespace

TEST_F(CreativeTools, APalvoCropDraggedByEveryKindOfGripStaysFourByThreeAndIsUndone) {
    QTest::mouseClick(w->btnPalvoCrop, Qt::LeftButton);
    ASSERT_TRUE(w->CropButtonDown());
    EXPECT_TRUE(w->pnlCrop->isVisible() && w->btndocrop->isVisible() &&
                w->btnCancelCrop->isVisible());
    EXPECT_TRUE(view().selecting());
    EXPECT_TRUE(view().darkenOutside()); // "DisplayQuality" 1

    const QSize picture(1200, 900);
    const auto checkShape = [&](const char* step) {
        const QRect s = view().selection();
        EXPECT_GE(s.width(), 640) << step;
        EXPECT_GE(s.height(), 480) << step;
        EXPECT_LE(std::abs(s.width() - std::lround(s.height() * 4.0 / 3.0)), 1) << step;
        EXPECT_TRUE(QRect(QPoint(0, 0), picture).contains(s)) << step;
    };
    checkShape("start");

    // Each drag pulls a part inward; the part opposite it stays put.
    enum Fixed { Left = 1, Top = 2, Right = 4, Bottom = 8 };
    struct Drag {
        const char* name;
        QPoint (*grab)(const QRect&);
        QPoint delta; // view pixels
        int fixed;
    };
    const auto right = [](const QRect& r) { return r.left() + r.width(); };
    const auto bottom = [](const QRect& r) { return r.top() + r.height(); };
    const Drag drags[] = {
        {"bottom-right",
         [](const QRect& r) { return QPoint(r.left() + r.width(), r.top() + r.height()); },
         {-40, -20},
         Left | Top},
        {"top", [](const QRect& r) { return QPoint(r.center().x(), r.top()); }, {0, 15}, Bottom},
        {"right",
         [](const QRect& r) { return QPoint(r.left() + r.width(), r.center().y()); },
         {-15, 0},
         Left},
        {"top-left", [](const QRect& r) { return r.topLeft(); }, {12, 10}, Right | Bottom},
        {"bottom-left",
         [](const QRect& r) { return QPoint(r.left(), r.top() + r.height()); },
         {10, -8},
         Right | Top},
        {"move", [](const QRect& r) { return r.center(); }, {-20, 25}, 0},
    };
    for (const Drag& d : drags) {
        const QRect before = view().selection();
        drag(view(), d.grab(selectionInView(view())), d.delta);
        const QRect after = view().selection();
        checkShape(d.name);
        EXPECT_NE(after, before) << d.name;
        if (d.fixed & Left) {
            EXPECT_EQ(after.left(), before.left()) << d.name;
        }
        if (d.fixed & Top) {
            EXPECT_EQ(after.top(), before.top()) << d.name;
        }
        if (d.fixed & Right) {
            EXPECT_EQ(right(after), right(before)) << d.name;
        }
        if (d.fixed & Bottom) {
            EXPECT_EQ(bottom(after), bottom(before)) << d.name;
        }
        if (d.fixed == 0) { // a move keeps the size
            EXPECT_EQ(after.size(), before.size()) << d.name;
        }
    }

    const QRect kept = view().selection();
    const QImage original = w->document().picture();
    w->btndocrop->click();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(w->CropButtonDown());
    EXPECT_FALSE(w->pnlCrop->isVisible() || w->btndocrop->isVisible());
    EXPECT_FALSE(view().selecting() || view().hasSelection());
    const QImage cropped = w->document().picture();
    ASSERT_EQ(cropped.size(), kept.size());
    EXPECT_EQ(cropped.convertToFormat(QImage::Format_RGB888),
              original.copy(kept).convertToFormat(QImage::Format_RGB888));
    EXPECT_TRUE(w->Changed());
    EXPECT_TRUE(w->document().state().MadeForReceiver);
    EXPECT_EQ(undoText(), "Undo Crop\tCtrl+Z");

    w->runMenuCommand(w->mkUndo);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->document().picture().size(), picture);
    w->runMenuCommand(w->mkRedo);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->document().picture().size(), kept.size());
    EXPECT_TRUE(messages.log.isEmpty()) << messages.texts().join(" | ").toStdString();
}

TEST_F(CreativeTools, AFreeCropStartsSquareKeepsAnyShapeAndSwitchesToThePalvoShape) {
    w->runMenuCommand(w->mkFreeCrop);
    ASSERT_TRUE(w->btnFreeCrop->isChecked());
    const QRect first = view().selection();
    EXPECT_EQ(first.width(), first.height());
    EXPECT_NEAR(first.center().x(), 600, 1);
    EXPECT_NEAR(first.center().y(), 450, 1);

    // Any shape; the top-left corner stays.
    drag(view(), selectionInView(view()).bottomRight(), {40, -30});
    const QRect free = view().selection();
    EXPECT_EQ(free.topLeft(), first.topLeft());
    EXPECT_GT(free.width(), free.height());

    // The menu switches the kind of the crop under way.
    w->runMenuCommand(w->mkPalvoCrop);
    EXPECT_TRUE(w->btnPalvoCrop->isChecked());
    EXPECT_FALSE(w->btnFreeCrop->isChecked());
    const QRect palvo = view().selection();
    EXPECT_GE(palvo.width(), 640);
    EXPECT_LE(std::abs(palvo.width() * 3 - palvo.height() * 4), 4);
    w->runMenuCommand(w->mkFreeCrop);
    EXPECT_TRUE(w->btnFreeCrop->isChecked());

    drag(view(), selectionInView(view()).topLeft(), {25, 10});
    const QRect kept = view().selection();
    EXPECT_NE(kept.width() * 3, kept.height() * 4);
    w->btndocrop->click();
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->document().picture().size(), kept.size());
    EXPECT_FALSE(w->document().state().MadeForReceiver);
}

TEST_F(CreativeTools, CropRefusalsAndTheQuestionOnLeaving) {
    // Too low for the receiver's shape: refused, the button up again.
    const QString small = pictures.path() + QStringLiteral("/small.png");
    ASSERT_TRUE(patternPicture(700, 470).save(small));
    show(small);
    w->btnPalvoCrop->click();
    EXPECT_FALSE(w->CropButtonDown());
    EXPECT_FALSE(w->pnlCrop->isVisible() || w->btndocrop->isVisible());
    ASSERT_EQ(messages.log.size(), 1) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(messages.log.last().text,
              "This image is smaller than the minimum resolution.  If you wish to crop it smaller "
              "than this select the \"Free Crop\" option.");
    // A free crop of it may not switch to the receiver's shape.
    w->btnFreeCrop->click();
    ASSERT_TRUE(w->btnFreeCrop->isChecked());
    const QRect free = view().selection();
    w->runMenuCommand(w->mkPalvoCrop);
    EXPECT_TRUE(w->btnFreeCrop->isChecked());
    EXPECT_EQ(view().selection(), free);
    EXPECT_EQ(messages.log.last().text,
              "The selected crop ratio cannot be used as the image is smaller than the minimum "
              "resolution for quality printing at that ratio.");

    // Leaving the picture asks whether to apply the crop; No leaves it whole.
    messages.answers << mrCancel; // No
    show(pic());
    EXPECT_EQ(messages.log.last().text,
              "Do you want to crop the image to the size you have selected?");
    EXPECT_FALSE(w->CropButtonDown());
    EXPECT_EQ(w->document().picture().size(), QSize(1200, 900));

    // Yes applies it; Cancel on the apply panel applies nothing.
    w->btnFreeCrop->click();
    const QRect selected = view().selection();
    messages.answers << mrOK; // Yes
    w->btnFreeCrop->click();  // up again: the crop ends, asking
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->document().picture().size(), selected.size());
    w->btnFreeCrop->click();
    w->btnCancelCrop->click();
    EXPECT_FALSE(w->CropButtonDown());
    EXPECT_EQ(w->document().picture().size(), selected.size());
}

TEST_F(CreativeTools, TextPlacedAtHalfZoomShowsAtHalfItsSizeAndIsDrawnAtItsSize) {
    for (int i = 0; i < 10 && int(view().zoom()) != 50; ++i)
        w->runMenuCommand(view().zoom() > 50 ? w->mkZoomOut : w->mkZoomIn);
    ASSERT_EQ(int(view().zoom()), 50);

    answerText(QStringLiteral("HH & HH"), 24, QColor(0, 0, 255));
    w->btnAddText->click();
    ASSERT_TRUE(dialogs.allUsed());
    TDraggableLabel* label = w->DragLabel;
    ASSERT_TRUE(w->addingText());
    EXPECT_TRUE(label->isVisible() && w->btndocrop->isVisible());
    EXPECT_EQ(label->font().pointSize(), 12);
    EXPECT_EQ(label->tag(), 24);
    EXPECT_EQ(label->caption(), "HH && HH");

    // The label shrunk and moved into the middle of the shown picture.
    label->setGeometry(QRect(80, 60, 260, 60));
    const QRect shownInk = inkBounds(label->grab().toImage(), isBlueInk);
    ASSERT_FALSE(shownInk.isEmpty());
    const QPointF labelInPicture = view().viewToPicture(QPointF(80, 60));

    const QImage before = w->document().picture().convertToFormat(QImage::Format_RGB888);
    w->btndocrop->click();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(w->addingText() || w->btnAddText->isChecked() || w->btndocrop->isVisible());
    const QImage after = w->document().picture().convertToFormat(QImage::Format_RGB888);
    // Only blue text changed the picture, inside the label's rectangle there.
    const QRect drawnInk = inkBounds(after, isBlueInk);
    ASSERT_FALSE(drawnInk.isEmpty());
    EXPECT_TRUE(QRectF(labelInPicture, QSizeF(520 + 5, 120)).contains(QRectF(drawnInk)));
    // Drawn at 24 points in picture pixels: twice what the label shows at 50 %.
    EXPECT_NEAR(drawnInk.height(), 2 * shownInk.height(), 3);
    EXPECT_NEAR(drawnInk.width(), 2 * shownInk.width(), 8);
    EXPECT_EQ(inkBounds(before, isBlueInk), QRect());
    EXPECT_TRUE(w->document().state().MadeForReceiver);
    EXPECT_EQ(undoText(), "Undo Add Text\tCtrl+Z");

    // Cancel places nothing.
    answerText(QStringLiteral("more"), 24, QColor(0, 0, 255));
    w->btnAddText->click();
    ASSERT_TRUE(w->addingText());
    w->btnCancelCrop->click();
    EXPECT_FALSE(w->addingText() || w->btnAddText->isChecked());
    EXPECT_EQ(w->document().picture().convertToFormat(QImage::Format_RGB888), after);

    // A double click edits the placed text, starting from it; leaving the
    // picture asks whether to apply it.
    answerText(QStringLiteral("first"), 24, QColor(0, 0, 255));
    w->btnAddText->click();
    dialogs.answer("dlgEditText", [](QDialog& d) {
        auto& dialog = static_cast<TdlgEditText&>(d);
        EXPECT_EQ(dialog.memText->toPlainText(), "first");
        dialog.memText->setPlainText(QStringLiteral("second"));
        dialog.accept();
    });
    QTest::mouseDClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
    EXPECT_EQ(label->caption(), "second");
    messages.answers << mrCancel; // No
    const QString other = pictures.path() + QStringLiteral("/other.png");
    ASSERT_TRUE(patternPicture(400, 300).save(other));
    dialogs.answer("dlgSavePrompt", [](QDialog& d) { // the applied text is not kept
        d.findChild<QToolButton*>("btnNoSave")->click();
    });
    show(other);
    EXPECT_EQ(messages.log.last().text, "Do you want to apply your text to the image?");
    EXPECT_FALSE(w->addingText() || w->btnAddText->isChecked());
    EXPECT_TRUE(dialogs.allUsed());
}

TEST_F(CreativeTools, PostcardsAndCaptionsOfASamplePictureAreTheReceiversSize) {
    const QDir samples(QStringLiteral(PALVO_PROGRAM_DIR) + QStringLiteral("/Sample Pictures"));
    const QStringList names = samples.entryList({QStringLiteral("*.jpg")}, QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    const QString sample = pictures.path() + QLatin1Char('/') + names.first();
    ASSERT_TRUE(QFile::copy(samples.filePath(names.first()), sample));
    show(sample);

    struct Case {
        QAction* item;
        const char* undo;
        QPoint inTextPanel;
    };
    const Case cases[] = {
        {w->mkPostcardLeft, "Undo Create Postcard\tCtrl+Z", {3, 3}},
        {w->mkCaptionBottom, "Undo Add Caption\tCtrl+Z", {3, 476}},
    };
    for (const Case& c : cases) {
        dialogs.answer("dlgEditText", [](QDialog& d) {
            auto& dialog = static_cast<TdlgEditText&>(d);
            EXPECT_FALSE(dialog.chkSolidBackground->isEnabled());
            dialog.memText->setPlainText(QStringLiteral("Greetings"));
            dialog.cbBackgroundColor->setColour(QColor(0, 128, 0));
            dialog.accept();
        });
        w->runMenuCommand(c.item);
        ASSERT_TRUE(settle());
        EXPECT_TRUE(dialogs.allUsed());
        EXPECT_EQ(w->document().picture().size(), QSize(640, 480)) << c.undo;
        EXPECT_EQ(w->document().picture().pixelColor(c.inTextPanel), QColor(0, 128, 0)) << c.undo;
        EXPECT_EQ(undoText(), c.undo);
        EXPECT_TRUE(w->document().state().MadeForReceiver);
    }
    // Cancel makes nothing.
    dialogs.answer("dlgEditText", [](QDialog& d) { d.reject(); });
    const qint64 key = w->document().picture().cacheKey();
    w->runMenuCommand(w->mkPostcardRight);
    EXPECT_EQ(w->document().picture().cacheKey(), key);
}

TEST_F(CreativeTools, TheBackgroundColourReachesTheReceiverViewAndUploadPreparation) {
    const QString small = pictures.path() + QStringLiteral("/small.png");
    ASSERT_TRUE(patternPicture(1200, 400).save(small)); // margins above and below
    show(small);
    const QColor chosen(0x12, 0x34, 0x56);
    dialogs.answer("dlgBackgroundColor", [chosen](QDialog& d) {
        auto& dialog = static_cast<QColorDialog&>(d);
        EXPECT_EQ(dialog.currentColor(), QColor(Qt::black));
        // The dialog's notation is blue, green, red: "DE6E6E" is a blue.
        EXPECT_EQ(QColorDialog::customColor(0), QColor(0x6E, 0x6E, 0x6E));
        EXPECT_EQ(QColorDialog::customColor(5), QColor(0x6E, 0x6E, 0xDE));
        EXPECT_EQ(QColorDialog::customColor(15), QColor(0x6E, 0xDE, 0xDE));
        dialog.setCurrentColor(chosen);
        dialog.accept();
    });
    w->runMenuCommand(w->mkBackgroundColor);
    EXPECT_TRUE(dialogs.allUsed());
    EXPECT_EQ(view().backgroundColour(), chosen);

    // A picture prepared for the receiver now has margins of that colour.
    const QString prepared = pictures.path() + QStringLiteral("/out.jpg");
    TIEFunctions functions;
    const PalvoFile result = CreatePalvoFile(
        functions, small, palvoFileOptions(w->settings(), w->serviceConfig()), prepared);
    ASSERT_TRUE(result.ok());
    const QImage receiver(result.path);
    ASSERT_EQ(receiver.size(), QSize(640, 480));
    const QColor margin = receiver.pixelColor(320, 2);
    EXPECT_NEAR(margin.red(), chosen.red(), 4);
    EXPECT_NEAR(margin.green(), chosen.green(), 4);
    EXPECT_NEAR(margin.blue(), chosen.blue(), 4);
}

TEST_F(CreativeTools, TheBlurredFillIsWhatTheReceiverViewShowsAndTheUploadSends) {
    // A smooth upright picture: margins at the sides.
    QImage upright(600, 1200, QImage::Format_RGB888);
    for (int y = 0; y < upright.height(); ++y)
        for (int x = 0; x < upright.width(); ++x)
            upright.setPixelColor(x, y, QColor(x * 255 / 600, y * 255 / 1200, 60 + (x + y) / 20));
    const QString path = pictures.path() + QStringLiteral("/upright.png");
    ASSERT_TRUE(upright.save(path));
    w->resize(1400, 1000); // room for the receiver's frame at its own size
    show(path);
    ASSERT_TRUE(w->viewer().GetCurrentShrinkToFit());
    ASSERT_EQ(view().viewport()->size(), QSize(640, 480));
    EXPECT_TRUE(view().backdrop().isNull());

    // The menu item switches the fill; the view follows at once.
    w->runMenuCommand(w->mkBlurredFill);
    EXPECT_TRUE(w->mkBlurredFill->isChecked());
    EXPECT_EQ(w->settings().FrameFill, MarginFill::BlurredPicture);
    // The frame is made on a worker thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().backdrop().isNull(); }));

    // The view shows the frame the upload sends, pixel for pixel within the
    // codec's and the scalers' tolerance.
    const QImage shown = view().viewport()->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(640, 480));
    TIEFunctions functions;
    const PalvoFile prepared =
        CreatePalvoFile(functions, path, palvoFileOptions(w->settings(), w->serviceConfig()),
                        pictures.path() + QStringLiteral("/out.jpg"));
    ASSERT_TRUE(prepared.ok());
    const QImage sent(prepared.path);
    ASSERT_EQ(sent.size(), QSize(640, 480));
    int far = 0;
    for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 640; x += 3)
            far += test::near(shown.pixel(x, y), sent.pixel(x, y), 12) ? 0 : 1;
    EXPECT_EQ(far, 0);
    // The margins are the picture's, not the background colour.
    EXPECT_NE(sent.pixelColor(20, 240), QColor(Qt::black));

    // Unticked again: the colour, as before.
    w->runMenuCommand(w->mkBlurredFill);
    EXPECT_FALSE(w->mkBlurredFill->isChecked());
    EXPECT_EQ(w->settings().FrameFill, MarginFill::BackgroundColour);
    EXPECT_TRUE(view().backdrop().isNull());

    // The choice is kept at close and read at the next start.
    w->runMenuCommand(w->mkBlurredFill);
    w->close();
    w.reset();
    w = test::StartMainWindow(options);
    ASSERT_TRUE(w);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->settings().FrameFill, MarginFill::BlurredPicture);
    w->MenuView->popup(QPoint(10, 10));
    EXPECT_TRUE(w->mkBlurredFill->isChecked());
    w->MenuView->hide();
}

TEST_F(CreativeTools, TheStationeryMenuOpensTheProgramsFoldersOrSaysOneIsMissing) {
    const QString stationery = w->GetFolder(20);
    ASSERT_TRUE(QDir().mkpath(stationery));
    ASSERT_TRUE(patternPicture(640, 480).save(stationery + QStringLiteral("paper.jpg")));
    w->lblSelUpload1Click(false); // the upload view first
    w->runMenuCommand(w->mkPalvoStationery);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->GetCurrentFolder(), stationery);
    EXPECT_TRUE(w->folderViewActive());
    EXPECT_EQ(w->CurrentFile(), stationery + QStringLiteral("paper.jpg"));
    EXPECT_TRUE(messages.log.isEmpty()) << messages.texts().join(" | ").toStdString();

    for (QAction* missing : {w->mkPalvoHolidays, w->mkPalvoOccasions}) {
        w->runMenuCommand(missing);
        ASSERT_EQ(messages.log.size(), 1) << missing->objectName().toStdString();
        EXPECT_EQ(messages.log.takeLast().text,
                  "The selected stationery or cards folder cannot be found.  Please reinstall "
                  "Palvo Sender");
        EXPECT_EQ(w->GetCurrentFolder(), stationery);
    }
}
