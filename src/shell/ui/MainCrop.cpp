// The main window's crop, text and card tools: the Palvo and free crops over
// the picture view's selection, text placed with the draggable label,
// postcards and captions, the receiver's background colour and the
// program's stationery and card folders. The arithmetic is the window-free
// CropSession, TextPlacement and CardLayout; these handlers hand them the
// view's rectangles and put their results through the document.
#include "shell/ui/MainUnit.h"

#include "controls/ui/Controls.h"
#include "controls/ui/DraggableLabel.h"
#include "foundation/Messages.h"
#include "foundation/QRoutine.h"
#include "imaging/PictureDocument.h"
#include "imaging/TextPlacement.h"
#include "imaging/ui/EditTextDialog.h"
#include "imaging/ui/PictureView.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace palvo {

namespace {

// The colour dialog's sixteen custom colours, in its own notation (blue,
// green, red).
constexpr const char* kBackgroundCustomColours[] = {
    "6E6E6E", "707070", "909090", "DEDEDE", "86E6E0", "DE6E6E", "86E070", "DE6EDE",
    "6E6E70", "6E6EDE", "6E7070", "6EDEDE", "6E86E0", "6EDE6E", "7086E0", "DEDE6E"};

// A rectangle of the view's client area in picture coordinates.
QRect viewRectToPicture(const PictureView& view, const QRect& inView) {
    // The bottom-right corner is taken as left+width and top+height, one past QRect::right(), so a
    // view rect at (10,10) of size 100×50 converts the corners (10,10) and (110,60). The size is
    // then the difference of the rounded corners.
    const QPointF topLeft = view.viewToPicture(QPointF(inView.topLeft()));
    const QPointF bottomRight =
        view.viewToPicture(QPointF(inView.left() + inView.width(), inView.top() + inView.height()));
    const QPoint a(int(std::lround(topLeft.x())), int(std::lround(topLeft.y())));
    const QPoint b(int(std::lround(bottomRight.x())), int(std::lround(bottomRight.y())));
    return QRect(a, QSize(b.x() - a.x(), b.y() - a.y()));
}

// The view's scroll offset in picture pixels.
QPoint scrollInPicture(const PictureView& view) {
    // The zoom is a percentage. At 200 the scale is 0.5, so a scroll of 300 view pixels becomes
    // 150 picture pixels, truncated by int(). A zoom of zero or below uses a scale of 1 to avoid
    // dividing by zero.
    const double scale = view.zoom() > 0 ? 100.0 / view.zoom() : 1.0;
    const QPoint scroll = view.scrollOffset();
    return {int(scroll.x() * scale), int(scroll.y() * scale)};
}

// The dialog's gate: the keyboard map rests while a modal dialog is open.
template <typename Work> auto withModalGate(TfrmMain& w, bool& keyPreview, Work work) {
    // The gate is closed for the whole of the work. It is not set back here: endKeypreparation
    // runs only when the gate was open beforehand.
    const bool gateWasOpen = keyPreview;
    keyPreview = false;
    auto result = work();
    if (gateWasOpen)
        w.endKeypreparation();
    return result;
}

} // namespace

// ------------------------------------------------------------------ wiring

void TfrmMain::ConnectCreativeTools() {
    // The lambdas below capture view by reference, so they rely on viewer_ outliving these
    // connections.
    PictureView& view = viewer_->view();
    // Both crop buttons share one handler, which tells them apart by their checked state. The menu
    // actions pass true for a Palvo crop and false for a free crop.
    for (QToolButton* crop : {btnPalvoCrop, btnFreeCrop})
        connect(crop, &QToolButton::clicked, this, &TfrmMain::btnCropClick);
    for (QAction* palvo : {mkPalvoCrop, pukPalvoCrop})
        connect(palvo, &QAction::triggered, this, [this] { mkFreeCropClick(true); });
    for (QAction* free : {mkFreeCrop, pukFreecrop})
        connect(free, &QAction::triggered, this, [this] { mkFreeCropClick(false); });
    // The crop follows the view's selection: the press, every report while
    // the user drags, and the release, whose shaped rectangle is selected.
    connect(&view, &PictureView::pictureMousePressed, this,
            [this, &view](Qt::MouseButton button, QPointF) {
                // Only a left press is reported, and only while a crop session exists; the session
                // receives the view's current selection.
                if (button == Qt::LeftButton && cropSession_)
                    cropSession_->press(view.selection());
            });
    connect(&view, &PictureView::selectionChanging, this, [this](const QRect& rect) {
        if (cropSession_)
            cropSession_->changing(rect);
    });
    connect(&view, &PictureView::selectionReleased, this, [this, &view](const QRect& rect) {
        // An empty released rectangle, such as a click with no drag, leaves the selection as it
        // is.
        if (!cropSession_ || rect.isEmpty())
            return;
        // The session returns the rectangle shaped to its rules, and writing it back makes the
        // view show the shaped selection.
        const QRect shaped = cropSession_->release(rect);
        view.setSelection(shaped);
        if (debugLogging_)
            setWindowTitle(QStringLiteral("(%1,%2)").arg(shaped.width()).arg(shaped.height()));
    });

    // The placed text's label lies over the picture view's client area.
    DragLabel = new TDraggableLabel(view.viewport());
    // The label is a child of the viewport, so its geometry is in the same coordinates that
    // viewToPicture converts.
    DragLabel->setObjectName(QStringLiteral("DragLabel"));
    DragLabel->setThumbGrips(true);
    DragLabel->setGripColors(Qt::black, Qt::red);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    DragLabel->setFont(font);
    DragLabel->setTextColor(Qt::white);
    // The label stays hidden until text is being added. addingText reads this visibility as the
    // text tool's state.
    DragLabel->hide();
    connect(DragLabel, &TDraggableLabel::doubleClicked, this, &TfrmMain::DragLabelDblClick);
    connect(btnAddText, &QToolButton::clicked, this, &TfrmMain::btnAddTextClick);

    connect(mkPostcardLeft, &QAction::triggered, this,
            [this] { mkPostcardRightClick(CardLayout::PostcardLeft); });
    connect(mkPostcardRight, &QAction::triggered, this,
            [this] { mkPostcardRightClick(CardLayout::PostcardRight); });
    connect(mkCaptionTop, &QAction::triggered, this,
            [this] { mkPostcardRightClick(CardLayout::CaptionTop); });
    connect(mkCaptionBottom, &QAction::triggered, this,
            [this] { mkPostcardRightClick(CardLayout::CaptionBottom); });
    connect(mkBackgroundColor, &QAction::triggered, this, &TfrmMain::mkBackgroundColorClick);
    connect(mkBlurredFill, &QAction::triggered, this, &TfrmMain::mkBlurredFillClick);
    // These numbers are passed to GetFolder as the folder kind. Holidays uses 22 and Occasions
    // uses 21.
    connect(mkPalvoStationery, &QAction::triggered, this, [this] { mkPalvoStatClick(20); });
    connect(mkPalvoHolidays, &QAction::triggered, this, [this] { mkPalvoStatClick(22); });
    connect(mkPalvoOccasions, &QAction::triggered, this, [this] { mkPalvoStatClick(21); });
}

QPoint TfrmMain::pictureOffsetInView() const {
    const PictureView& view = viewer_->view();
    const QPoint origin = view.pictureLayout().origin(view.scrollOffset());
    // The picture's origin can be negative when the view is scrolled; clamping to zero keeps
    // labels placed inside the viewport.
    return {std::max(0, origin.x()), std::max(0, origin.y())};
}

// ------------------------------------------------------------------ crop

void TfrmMain::btnCropClick() {
    // The click has already toggled a button, so during loading both crop buttons are put back up.
    if (Loading()) {
        QApplication::beep();
        btnPalvoCrop->setChecked(false);
        btnFreeCrop->setChecked(false);
        return;
    }
    // The Palvo button is passed when it is down, otherwise the free crop button.
    ClearEditactions(btnPalvoCrop->isChecked() ? btnPalvoCrop : btnFreeCrop);
    if (CropButtonDown())
        StartCrop(btnPalvoCrop->isChecked());
    else
        CancelCrop(true);
    // The crop panel follows the button state, so it is hidden again when StartCrop releases the
    // buttons.
    pnlCrop->setVisible(CropButtonDown());
}

void TfrmMain::mkFreeCropClick(bool palvo) {
    QToolButton* button = palvo ? btnPalvoCrop : btnFreeCrop;
    // With no session running, the menu command presses the matching button and starts a crop
    // through the same path as a click.
    if (!cropSession_) {
        button->setChecked(true);
        btnCropClick();
        return;
    }
    const CropKind kind = palvo ? CropKind::Palvo : CropKind::Free;
    // Choosing the kind already in use does nothing.
    if (kind == cropSession_->kind())
        return;
    PictureView& view = viewer_->view();
    const auto switched = cropSession_->switchKind(kind, view.selection());
    // An empty result means the picture is too small for that ratio; the buttons and the selection
    // are left as they were.
    if (!switched) {
        qMessageDlg(QStringLiteral("The selected crop ratio cannot be used as the image is "
                                   "smaller than the minimum resolution for quality printing at "
                                   "that ratio."),
                    MsgType::Warning, mbOK);
        return;
    }
    button->setChecked(true); // the other button goes up
    view.setSelection(*switched);
}

void TfrmMain::StartCrop(bool palvo) {
    PictureView& view = viewer_->view();
    // Every early exit goes through this: it ends the session, raises both buttons and hides the
    // crop panel.
    const auto release = [this] {
        cropSession_.reset();
        btnPalvoCrop->setChecked(false);
        btnFreeCrop->setChecked(false);
        pnlCrop->hide();
    };
    if (!document_->hasPicture() || LoadFailed()) {
        release();
        return;
    }
    const QSize picture = document_->picture().size();
    const QSize receiver(serviceConfig_.MaxWidth, serviceConfig_.MaxHeight);
    if (palvo && !pictureAllowsPalvoCrop(picture, receiver)) {
        release();
        qMessageDlg(QStringLiteral("This image is smaller than the minimum resolution.  If you "
                                   "wish to crop it smaller than this select the \"Free Crop\" "
                                   "option."),
                    MsgType::Information, mbOK);
        return;
    }
    const WaitCursor hourglass;
    btndocrop->show();
    btnCancelCrop->show();
    // Resizing the image can move the scroll position, so the offset is saved first and put back
    // afterwards.
    const QPoint scroll = view.scrollOffset();
    viewer_->updateimagesize(false);
    view.setScrollOffset(scroll);
    view.setSelecting(true);
    // The area outside the selection is darkened only when DisplayQuality is non-zero.
    view.setDarkenOutside(settings_.DisplayQuality != 0);
    view.setCrossCursor(true);
    const CropKind kind = palvo ? CropKind::Palvo : CropKind::Free;
    std::optional<QRect> placed;
    if (palvo) {
        // A Palvo crop starts from the receiver-shaped rectangle fitted to the viewport, converted
        // into picture coordinates.
        placed = viewRectToPicture(view, receiverCropInView(view.viewport()->size(), receiver));
    } else {
        // A free crop gets a start size from the picture, its drawn size, the viewport and the
        // default ratio; defaultCropSelection places it using the scroll offset in picture pixels.
        const QSize size = freeCropStartSize(picture, view.drawnSize(), view.viewport()->size(),
                                             settings_.DefaultCropRatio);
        placed = defaultCropSelection(kind, picture, receiver, QRect(QPoint(-1, -1), size), true,
                                      scrollInPicture(view));
    }
    // When no selection can be placed, crop mode ends without creating a session.
    if (!placed) {
        endCrop(false);
        return;
    }
    // The session is created only after a selection has been placed. start may adjust that
    // rectangle, and the view shows what it returns.
    cropSession_.emplace(kind, picture, receiver);
    view.setSelection(cropSession_->start(*placed));
}

void TfrmMain::SaveCrop() {
    PictureView& view = viewer_->view();
    // Without a session or a selection there is nothing to cut, so crop mode just ends.
    if (!cropSession_ || !view.hasSelection()) {
        endCrop(false);
        return;
    }
    const CropKind kind = cropSession_->kind();
    const QSize receiver(serviceConfig_.MaxWidth, serviceConfig_.MaxHeight);
    const QRect cut = cropCutRect(view.selection(), document_->picture().size(), receiver, kind);
    bool cropped = false;
    {
        const WaitCursor hourglass;
        // cropComputing_ is set only while the cut runs inside runLongWork.
        cropComputing_ = true;
        runLongWork([&] {
            const QImage result = cropPicture(document_->picture(), cut);
            // A null image leaves cropped false, which leads to endCrop(false) and the error
            // message below.
            if (result.isNull())
                return;
            // The last argument is true only for a Palvo crop.
            document_->applyEdit(kCaptionCrop, result, kind == CropKind::Palvo);
            cropped = true;
        });
        cropComputing_ = false;
    }
    // Crop mode is ended before any message appears, whether or not the cut succeeded.
    endCrop(cropped);
    if (!cropped) {
        qMessageDlg(QStringLiteral("Error encountered cropping your picture."), MsgType::Warning,
                    mbOK);
        return;
    }
    editShown(false);
}

void TfrmMain::CancelCrop(bool ask) {
    // The user is asked only when asking is requested and there is both a selection and a session;
    // otherwise crop mode simply ends.
    if (!ask || !viewer_->view().hasSelection() || !cropSession_) {
        endCrop(false);
        return;
    }
    if (qMessageDlg(QStringLiteral("Do you want to crop the image to the size you have selected?"),
                    MsgType::Confirmation, mbYesNo) == mrYes)
        SaveCrop();
    else
        endCrop(false);
}

// ------------------------------------------------------------------ text

bool TfrmMain::addingText() const {
    return DragLabel && !DragLabel->isHidden();
}

void TfrmMain::btnAddTextClick(bool down) {
    if (Loading()) {
        QApplication::beep();
        btnAddText->setChecked(false);
        return;
    }
    ClearEditactions(btnAddText);
    // Raising the button hides the shared Apply and Cancel buttons and offers to apply any text
    // already placed.
    if (down) {
        StartAddText();
    } else {
        btndocrop->hide();
        btnCancelCrop->hide();
        CancelAddText(true);
    }
}

void TfrmMain::StartAddText() {
    // The button is checked here as well, so that a direct call matches the button state.
    btnAddText->setChecked(true);
    if (!document_->hasPicture() || LoadFailed()) {
        EndAddText();
        return;
    }
    PictureView& view = viewer_->view();
    const bool chosen = withModalGate(*this, keyPreview_, [&] {
        return GetTextForDraggableLayout(this, *DragLabel, settings_, false, view.zoom());
    });
    // If the dialog is cancelled, the tool ends and no label is shown.
    if (!chosen) {
        EndAddText();
        return;
    }
    // The label is placed relative to where the picture starts in the viewport. The Apply and
    // Cancel buttons are the same ones the crop tool uses.
    placeNewTextLabel(*DragLabel, pictureOffsetInView(), view.viewport()->size());
    DragLabel->show();
    DragLabel->raise();
    btndocrop->show();
    btnCancelCrop->show();
}

void TfrmMain::DoAddText() {
    if (!addingText() || !document_->hasPicture())
        return;
    const PictureView& view = viewer_->view();
    // The label's viewport geometry is mapped to picture coordinates, with a bottom-right corner
    // one past the last pixel, as in viewRectToPicture.
    const QRect label = DragLabel->geometry();
    const QRect area = placedTextRect(
        view.viewToPicture(QPointF(label.topLeft())),
        view.viewToPicture(QPointF(label.left() + label.width(), label.top() + label.height())));
    const WaitCursor hourglass;
    // Text is drawn here: fonts belong to this thread.
    const QImage result =
        drawPlacedText(document_->picture(), area, labelTextProperties(*DragLabel));
    // If drawing fails, nothing is applied and the label stays on screen.
    if (result.isNull())
        return;
    // Only applying the edit runs as long work; the image was already drawn on this thread.
    runLongWork([&] { document_->applyEdit(kCaptionAddText, result, true); });
    editShown(true);
}

void TfrmMain::CancelAddText(bool ask) {
    // The user is asked only while the label is showing. EndAddText runs whether the answer is yes
    // or no.
    if (ask && addingText() &&
        qMessageDlg(QStringLiteral("Do you want to apply your text to the image?"),
                    MsgType::Confirmation, mbYesNo) == mrYes)
        DoAddText();
    EndAddText();
}

void TfrmMain::EndAddText() {
    DragLabel->hide();
    btndocrop->hide();
    btnCancelCrop->hide();
    btnAddText->setChecked(false);
}

void TfrmMain::DragLabelDblClick() {
    if (!addingText())
        return;
    // The dialog opens in edit mode (true) with the current zoom. Its result is ignored because
    // the label is edited in place.
    const double zoom = viewer_->view().zoom();
    withModalGate(*this, keyPreview_, [&] {
        return GetTextForDraggableLayout(this, *DragLabel, settings_, true, zoom);
    });
}

void TfrmMain::ResetDragLabelPositions(bool refit) {
    const PictureView& view = viewer_->view();
    palvo::ResetDragLabelPositions(*DragLabel, pictureOffsetInView(), view.viewport()->size(),
                                   view.zoom(), refit);
}

void TfrmMain::repositionCaption() {
    // The label is refitted only while text is being added.
    if (addingText())
        ResetDragLabelPositions(true);
}

// ------------------------------------------------------------------ postcards and captions

void TfrmMain::mkPostcardRightClick(CardLayout layout) {
    // No tool is passed as the one to keep.
    ClearEditactions(nullptr);
    if (Loading() || !document_->hasPicture() || LoadFailed()) {
        QApplication::beep();
        return;
    }
    const auto text = withModalGate(
        *this, keyPreview_, [&] { return runTextDialog(this, settings_, TextDialogUse::Card); });
    // If the text dialog is cancelled, nothing is changed.
    if (!text)
        return;
    const QSize receiver(serviceConfig_.MaxWidth, serviceConfig_.MaxHeight);
    const WaitCursor hourglass;
    const QImage card = composeCard(document_->picture(), layout, receiver, *text);
    // If the card cannot be composed, the handler returns with no message and no edit.
    if (card.isNull())
        return;
    runLongWork([&] { document_->applyEdit(cardUndoCaption(layout), card, true); });
    editShown(false);
}

// ------------------------------------------------------------------ background and stationery

void TfrmMain::mkBackgroundColorClick() {
    QColorDialog dialog(ColourToQColor(settings_.PalvoBackgroundColor), this);
    dialog.setObjectName(QStringLiteral("dlgBackgroundColor"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // The sixteen custom colour slots are numbered 0 to 15. Each hex string gets a '$' prefix
    // before TextToColour parses it, with 0 as the fallback.
    int index = 0;
    for (const char* colour : kBackgroundCustomColours)
        QColorDialog::setCustomColor(
            index++, ColourToQColor(TextToColour(QLatin1Char('$') + QLatin1String(colour), 0)));
    // The keyboard map is restored after the dialog closes, whether it was accepted or cancelled.
    Keypreparation(false);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    endKeypreparation();
    if (!chosen)
        return;
    settings_.PalvoBackgroundColor = QColorToColour(dialog.selectedColor());
    // The receiver view shows it at once; upload preparation reads it from
    // the settings at every run.
    viewer_->settingsChanged();
}

void TfrmMain::mkBlurredFillClick(bool checked) {
    // A checked action fills the margins with the blurred picture; unchecked, they use the
    // background colour.
    settings_.FrameFill = checked ? MarginFill::BlurredPicture : MarginFill::BackgroundColour;
    viewer_->settingsChanged();
}

void TfrmMain::mkPalvoStatClick(int kind) {
    const QString folder = GetFolder(kind);
    // If the folder is missing, an error naming the program is shown and the view stays as it was.
    if (!QDir(folder).exists()) {
        qMessageDlg(QStringLiteral("The selected stationery or cards folder cannot be found.  "
                                   "Please reinstall ") +
                        settings_.programName(),
                    MsgType::Error, mbOK);
        return;
    }
    // The directory change and view switch are bracketed by Keypreparation(true) and
    // endKeypreparation.
    Keypreparation(true);
    library_->Change2Directory(folder);
    SwitchView(true, false);
    // The folder edit box shows the library's folder after the change, read back through
    // GetCurrentFolder.
    edtdirectory->setText(GetCurrentFolder());
    endKeypreparation();
}

} // namespace palvo
