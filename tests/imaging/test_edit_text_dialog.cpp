/*
 * Drives the text dialog and the draggable text label through scripted steps. onTextDialog queues
 * steps that run once runTextDialog or GetTextForDraggableLayout has the dialog open and modal;
 * they edit fields and click OK or Cancel, and the test then checks the returned properties, the
 * values stored in Settings and the messages collected by ScriptedMessages. Other tests build a
 * TdlgEditText or TDraggableLabel directly to check how text, nominal size and zoom map onto a
 * label's caption, tag and font, and how a label is placed within the shown picture.
 */
#include "controls/ui/ColourBox.h"
#include "controls/ui/DraggableLabel.h"
#include "foundation/SettingsStore.h"
#include "imaging/ui/EditTextDialog.h"
#include "support/ScriptedMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace palvo;

namespace {

// Runs the steps on the text dialog once it is open and modal.
void onTextDialog(std::function<void(TdlgEditText*)> steps) {
    // A zero-delay timer runs only once control is back in an event loop, here the dialog's own
    // modal loop; if no modal dialog is active yet, the call queues itself again. It must be set
    // up before the blocking call, and each caller's steps end with OK or Cancel so that call can
    // return.
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<TdlgEditText*>(QApplication::activeModalWidget());
        if (!dialog) {
            onTextDialog(steps);
            return;
        }
        steps(dialog);
    });
}

} // namespace

TEST(EditTextDialog, RefusesNoTextAndTextInItsBackgroundColour) {
    // Its shown list is compared below with the refusal messages the dialog raised.
    test::ScriptedMessages messages;
    Settings settings;
    bool stillOpenAfterRefusals = false;
    QString selectedOnShow;
    // The stored text is offered again and selected when the dialog opens, which selectedOnShow
    // records.
    settings.DefaultFontText = "last words";
    onTextDialog([&](TdlgEditText* d) {
        selectedOnShow = d->memText->textCursor().selectedText();
        // Three presses of OK: with empty text it is refused, with a solid background in the text
        // colour it is refused again, and with a blue background it is accepted.
        d->memText->clear();
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        d->memText->setPlainText("Cheers");
        d->chkSolidBackground->setChecked(true);
        d->cbBackgroundColor->setColour(d->cbTextColor->colour());
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        // Read between the second refusal and the final OK, so it shows the dialog stayed open
        // after both refusals.
        stillOpenAfterRefusals = d->isVisible();
        d->cbBackgroundColor->setColour(Qt::blue);
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    const auto chosen = runTextDialog(nullptr, settings, TextDialogUse::PlaceText);
    EXPECT_EQ(selectedOnShow, "last words");
    EXPECT_EQ(messages.shown, QStringList({"You have not specified any text.",
                                           "You have specified the same text and background "
                                           "color."}));
    EXPECT_TRUE(stillOpenAfterRefusals);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->text, "Cheers");
    EXPECT_TRUE(chosen->solidBackground);
    EXPECT_EQ(chosen->backgroundColour, QColor(Qt::blue));
    // Accepting writes the text and background colour back into settings, the colour converted by
    // QColorToColour.
    EXPECT_EQ(settings.DefaultFontText, "Cheers");
    EXPECT_EQ(settings.DefaultFontBGColor, QColorToColour(Qt::blue));
}

TEST(EditTextDialog, TheSameColoursPassWithoutASolidBackground) {
    test::ScriptedMessages messages;
    Settings settings;
    // Text and background colours start equal; with no solid background ticked, the dialog is
    // expected to accept without any message.
    settings.DefaultFontBGColor = settings.DefaultFontColor;
    onTextDialog([](TdlgEditText* d) {
        d->memText->setPlainText("Plain");
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(runTextDialog(nullptr, settings, TextDialogUse::PlaceText));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST(EditTextDialog, CancelStoresTheSettingsAndACardKeepsItsAlignment) {
    Settings settings;
    bool solidTicked = false;
    bool solidEnabled = true;
    bool alignmentEnabled = true;
    onTextDialog([&](TdlgEditText* d) {
        // For a card the solid background is expected ticked but not changeable, and the alignment
        // group disabled.
        solidTicked = d->chkSolidBackground->isChecked();
        solidEnabled = d->chkSolidBackground->isEnabled();
        alignmentEnabled = d->grpAlignment->isEnabled();
        d->edtFontSize->setValue(30);
        d->rbLeft->setChecked(true);
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(runTextDialog(nullptr, settings, TextDialogUse::Card));
    EXPECT_TRUE(solidTicked);
    EXPECT_FALSE(solidEnabled);
    EXPECT_FALSE(alignmentEnabled);
    // Cancel still stores the font size, while the left alignment picked on a card is not stored,
    // so the default centre stays.
    EXPECT_EQ(settings.DefaultFontSize, 30);
    EXPECT_EQ(settings.DefaultFontAlign, taCentre);

    // Placing text: the alignment may be chosen and is stored.
    onTextDialog([](TdlgEditText* d) {
        d->rbRight->setChecked(true);
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(runTextDialog(nullptr, settings, TextDialogUse::PlaceText));
    EXPECT_EQ(settings.DefaultFontAlign, taRight);
}

TEST(EditTextDialog, ChoosingABackgroundColourTicksTheBox) {
    TdlgEditText dialog;
    // Down on the focused colour box changes the colour, which alone is expected to tick the solid
    // background box.
    dialog.setSolidBackgroundChoice(true, false);
    dialog.show();
    dialog.cbBackgroundColor->setFocus();
    QTest::keyClick(dialog.cbBackgroundColor, Qt::Key_Down);
    EXPECT_TRUE(dialog.chkSolidBackground->isChecked());
}

TEST(EditTextDialog, EditsTheLabelsTextAtItsNominalSize) {
    Settings settings;
    TDraggableLabel label;
    TextProperties text;
    text.text = "Tom & Jerry";
    text.fontName = "DejaVu Sans";
    text.fontSize = 24;
    text.bold = true;
    text.textColour = Qt::yellow;
    text.backgroundColour = Qt::darkGreen;
    text.solidBackground = true;
    text.alignment = taRight;
    // 50 is a zoom percentage: the tag keeps the nominal 24 points while the font shows 12. Each &
    // in the caption is doubled, and a solid background makes the label not transparent.
    // labelTextProperties must give back exactly the properties applied.
    applyTextToLabel(label, text, 50);
    EXPECT_EQ(label.caption(), "Tom && Jerry");
    EXPECT_EQ(label.tag(), 24);
    EXPECT_EQ(label.font().pointSize(), 12);
    EXPECT_FALSE(label.transparent());
    EXPECT_EQ(labelTextProperties(label), text);

    TextProperties shown;
    onTextDialog([&](TdlgEditText* d) {
        shown = d->properties();
        d->memText->setPlainText("Tom & Jerry & Spike");
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    // Here the zoom is 200, so the edited text shows at 48 points while the tag still holds 24,
    // and the dialog must open with the label's own properties.
    ASSERT_TRUE(GetTextForDraggableLayout(nullptr, label, settings, true, 200));
    EXPECT_EQ(shown, text);
    EXPECT_EQ(label.caption(), "Tom && Jerry && Spike");
    EXPECT_EQ(label.tag(), 24);
    EXPECT_EQ(label.font().pointSize(), 48);
    EXPECT_EQ(settings.DefaultFontText, "Tom & Jerry & Spike");
}

TEST(EditTextDialog, LabelFollowsTheShownPicture) {
    // A 600-pixel-wide picture centred in an 800 x 600 view: 100 pixels each side.
    QWidget view;
    view.resize(800, 600);
    auto* label = new TDraggableLabel(&view);
    TextProperties text;
    text.text = "A line long enough to be wrapped once the label is made narrow";
    text.fontName = "DejaVu Sans";
    text.fontSize = 24;
    applyTextToLabel(*label, text, 100);

    // The picture's left offset and the view size give drag bounds from 100 to 700 across; a new
    // label fills that width at the top-left and is as tall as its text at 600 pixels.
    placeNewTextLabel(*label, {100, 0}, view.size());
    EXPECT_EQ(label->dragBounds(), (DragBounds{100, 0, 700, 0}));
    EXPECT_EQ(label->geometry().topLeft(), QPoint(100, 0));
    EXPECT_EQ(label->width(), 600);
    EXPECT_EQ(label->height(), label->textHeightFor(600));

    // Zoomed to 50 %: the text shows at 12 points; its nominal size stays.
    label->place(QRect(300, 200, 200, 100));
    // With false the label keeps its geometry and only its shown font follows the zoom; true,
    // below, also moves it to the bounds' corner and fits its height.
    ResetDragLabelPositions(*label, {100, 0}, view.size(), 50, false);
    EXPECT_EQ(label->font().pointSize(), 12);
    EXPECT_EQ(label->tag(), 24);
    EXPECT_EQ(label->geometry(), QRect(300, 200, 200, 100));

    // A refit fits the height to the wrapped text and goes to the corner.
    const int wrapped = label->textHeightFor(200);
    EXPECT_GT(wrapped, label->textHeightFor(600));
    ResetDragLabelPositions(*label, {100, 0}, view.size(), 50, true);
    EXPECT_EQ(label->geometry(), QRect(100, 0, 200, wrapped));

    // A label pushed past the bounds' far side is shifted back inside.
    label->place(QRect(650, 0, 200, 100));
    // QRect::right() is inclusive, hence the + 1 to compare with the bounds' exclusive far side.
    EXPECT_EQ(label->geometry().right() + 1, 700);
}
