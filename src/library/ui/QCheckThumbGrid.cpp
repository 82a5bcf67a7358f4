/*
 * Draws and drives the check-mark thumbnail grid of the main window on top of ThumbGridView. An
 * item's tick comes from the OnGetCheckStatus callback when installed, otherwise from whether its
 * entry in list_ is marked; ticking without the callback rewrites the entry through entryPath or
 * markedEntry. Selection is kept apart from ticks in ownFlags_. A press in an item's check zone
 * toggles it and is answered by the following real release with OnCheckItem; other presses go
 * through the base selection. paintCell draws background, edge, name, thumbnail, sent mark and
 * check box in that order.
 */
#include "library/ui/QCheckThumbGrid.h"

#include "library/FolderNavigation.h"
#include "library/GridArtwork.h"
#include "library/ListEntry.h"
#include "library/TextRoutines.h"

#include "controls/ui/ButtonArt.h"
#include "upload/SentRecord.h"

#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace palvo {

TQCheckThumbGrid::TQCheckThumbGrid(QWidget* parent) : ThumbGridView(parent) {
    setThumbDisplayType(TThumbDisplayType::tdtFilename);
}

TQCheckThumbGrid::~TQCheckThumbGrid() = default;

// ------------------------------------------------------------------ properties

void TQCheckThumbGrid::setFilenameTextWidth(int width) {
    // Kept at least 1 pixel; the cell size is recounted because column widths use it.
    filenameTextWidth_ = std::max(1, width);
    updateCellSize();
}

void TQCheckThumbGrid::applyMainWindowLook() {
    ThumbnailAlwaysAddBorder = false;
    CenterText = true;
    StretchColumns = true;
    ThumbnailColorSelected = QColor(213, 213, 213);
    ThumbnailColorUnselected = Qt::white;
    GridColor = QColor(244, 244, 244);
    SupportedFormats = QLatin1String(PictureExtensions);
    BGSelectBitmap = gridBackground(true);
    BGUnSelectBitmap = gridBackground(false);
    Checked_SelBitmap = gridCheckBox(true, true);
    UnChecked_SelBitmap = gridCheckBox(false, true);
    Checked_UnSelBitmap = gridCheckBox(true, false);
    UnChecked_UnSelBitmap = gridCheckBox(false, false);
    ThumbError = gridErrorPicture();
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(9);
    f.setBold(true);
    setFont(f);
    setFrameShape(QFrame::NoFrame);
    // A handle that stands out from its groove, without arrow buttons.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: #EDF1F6; width: 12px; margin: 0; border: none; }"
        "QScrollBar::handle:vertical { background: #9AA8BA; min-height: 28px;"
        " border-radius: 4px; margin: 2px; }"
        "QScrollBar::handle:vertical:hover { background: #6F8096; }"
        "QScrollBar::handle:vertical:pressed { background: #2B6CB0; }"
        "QScrollBar::handle:vertical:disabled { background: #DDE3EA; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none;"
        " background: none; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    // Thumbnails become 90 x 75 large icons; updateCellSize runs last because cellSize reads the
    // look.
    ThumbnailLook look = loader_.look();
    look.width = 90;
    look.height = 75;
    look.displayType = TThumbDisplayType::tdtLargeIcon;
    loader_.setLook(look);
    updateCellSize();
}

QString TQCheckThumbGrid::fileOfEntry(const QString& entry) const {
    return entryPath(entry);
}

int TQCheckThumbGrid::drawingFontPixels() const {
    // Until the first paintCell sets fontChosen_, a default point size is used. Afterwards the
    // widget's font counts; a font set in pixels, like the 9-pixel one of applyMainWindowLook, has
    // no point size, so its points are derived from pixels and this screen's DPI.
    const int perInch = logicalDpiY();
    if (!fontChosen_)
        return fontPixelsFor(kSurfaceDefaultFontPoints, perInch);
    const QFont f = font();
    const double points =
        f.pointSizeF() > 0 ? f.pointSizeF() : fontPointsFor(f.pixelSize(), perInch);
    return fontPixelsFor(points, perInch);
}

QSize TQCheckThumbGrid::cellSize() const {
    const ThumbnailLook& look = loader_.look();
    // Column width from the display type, thumbnail width and filename text width; row height from
    // the type, thumbnail height and font pixels.
    return {columnWidthFor(look.displayType, look.width, filenameTextWidth_),
            rowHeightFor(look.displayType, look.height, drawingFontPixels())};
}

bool TQCheckThumbGrid::drawingBlocked() const {
    return BlockDrawing || ThumbGridView::drawingBlocked();
}

int TQCheckThumbGrid::WidthForColumns(int columns) const {
    // Room for the vertical scroll bar is included.
    return widthForColumns(columns, style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// ------------------------------------------------------------------ items and ticks

bool TQCheckThumbGrid::IsChecked(const QString& entry) const {
    if (OnGetCheckStatus) {
        // Starts true, so a callback that does not set it leaves the item ticked; without a
        // callback an unmarked entry counts as ticked.
        bool checked = true;
        OnGetCheckStatus(entryPath(entry), checked);
        return checked;
    }
    return !entryMarked(entry);
}

bool TQCheckThumbGrid::isCheckedAt(int index) const {
    // Out-of-range indexes and a missing list count as unticked.
    if (!list_ || index < 0 || index >= list_->size())
        return false;
    return IsChecked(list_->at(index));
}

bool TQCheckThumbGrid::ToggleCheck(int index) {
    if (!list_ || index < 0 || index >= list_->size())
        return false;
    QString entry = list_->at(index);
    const bool was = IsChecked(entry);
    // Without the callback a ticked "a.jpg" is stored marked and an unticked one stripped back to
    // its path. With the callback a ticked entry is left as it is. Either way the returned value
    // is the opposite of the old state.
    if (!was)
        entry = entryPath(entry);
    else if (!OnGetCheckStatus)
        entry = markedEntry(entry);
    (*list_)[index] = entry;
    return !was;
}

void TQCheckThumbGrid::TickAll() {
    if (!list_)
        return;
    for (QString& entry : *list_)
        entry = entryPath(entry);
    viewport()->update();
}

void TQCheckThumbGrid::UntickAll() {
    // With the callback installed the ticks belong to the owner, so nothing is changed.
    if (!list_ || OnGetCheckStatus)
        return;
    for (QString& entry : *list_)
        entry = markedEntry(entry);
    viewport()->update();
}

int TQCheckThumbGrid::CheckedCount() const {
    if (!list_)
        return 0;
    // Empty entries are never counted or listed.
    return int(std::count_if(list_->begin(), list_->end(),
                             [&](const QString& e) { return !e.isEmpty() && IsChecked(e); }));
}

void TQCheckThumbGrid::GetCheckedFiles(QStringList& list) const {
    list.clear();
    if (!list_)
        return;
    for (const QString& entry : *list_) {
        if (!entry.isEmpty() && IsChecked(entry))
            list << entryPath(entry);
    }
}

QString TQCheckThumbGrid::FileNameAt(int index) const {
    return entryPath(entryAt(index));
}

void TQCheckThumbGrid::SelectIndex(int index, bool makeCurrent) {
    // Out-of-range indexes are ignored; in single-select mode the earlier selection is dropped
    // first.
    if (index < 0 || index >= itemCount_)
        return;
    if (!MultipleSelect)
        ownFlags_.clear();
    ownFlags_.setSelected(index, true);
    if (makeCurrent)
        SetCurrentIndex(index);
    viewport()->update();
}

void TQCheckThumbGrid::ClearSelection() {
    ownFlags_.clear();
    viewport()->update();
}

int TQCheckThumbGrid::GetSelectedFiles(QStringList& list) const {
    list.clear();
    // Files come in the index order ownFlags_ gives.
    for (int index : ownFlags_.indices())
        list << FileNameAt(index);
    return int(list.size());
}

void TQCheckThumbGrid::Reload(bool resetPosition, bool simulateClick, bool untickAll) {
    // Unticking happens only together with a position reset.
    if (resetPosition && untickAll)
        UntickAll();
    reloadItems(resetPosition, simulateClick);
}

// ------------------------------------------------------------------ mouse and keys

void TQCheckThumbGrid::press(bool real, QPoint position, Qt::MouseButton button,
                             Qt::KeyboardModifiers modifiers) {
    // Cleared on every press, so only a press that lands in a check zone sets it.
    checkClick_ = false;
    // Simulated presses skip the hit test and go straight to the base selection with -1.
    const int under = real ? itemAtPoint(position) : -1;
    if (real) {
        if (under < 0) {
            // A real press off every item is marked invalid so the release that follows is
            // ignored.
            selection_.setPressInvalid(true);
            return;
        }
        // Right presses never toggle. A toggle repaints only that cell and leaves selection and
        // current index untouched.
        if (button != Qt::RightButton && inCheckZone(ItemRect(under), ThumbCheckingType,
                                                     CheckBoxAlign, position.x(), position.y())) {
            ToggleCheck(under);
            viewport()->update(ItemRect(under));
            checkClick_ = true;
            selection_.setPressInvalid(false);
            Q_EMIT OnCheckMouseDown();
            return;
        }
    }
    pressItem(real, under, position, button, modifiers);
}

void TQCheckThumbGrid::release(bool real, QPoint position, Qt::MouseButton button,
                               Qt::KeyboardModifiers modifiers) {
    // A check-box press is answered by the real release that follows it;
    // keys and reloads start afresh.
    if (!real)
        checkClick_ = false;
    // Nothing happens for an invalid press or an empty grid.
    if (selection_.pressInvalid() || itemCount_ == 0)
        return;
    if (checkClick_) {
        // The item under the release point is reported, which may differ from the pressed one; off
        // the items only OnCheckMouseUp is sent.
        const int under = itemAtPoint(position);
        if (under >= 0)
            Q_EMIT OnCheckItem(FileNameAt(under), !isCheckedAt(under));
        Q_EMIT OnCheckMouseUp();
        return;
    }
    ThumbGridView::release(real, position, button, modifiers);
}

Qt::KeyboardModifiers TQCheckThumbGrid::keyReleaseModifiers(Qt::KeyboardModifiers held) const {
    // Shift held maps to Control; any other combination to no modifier.
    return (held & Qt::ShiftModifier) ? Qt::ControlModifier : Qt::NoModifier;
}

// ------------------------------------------------------------------ painting

void TQCheckThumbGrid::paintCell(QPainter& painter, int column, int row) {
    QRect cell;
    QString entry;
    // Cells beyond the last item return -1 and stay as beginCell left them.
    const int index = beginCell(painter, column, row, &cell, &entry);
    if (index < 0)
        return;
    const QString fileName = entryPath(entry);
    const bool checked = IsChecked(entry);
    const bool current = HighlightCurrentCell && index == CurrentIndex;
    // In single-select mode the selected cell is always the current one; with HighlightCurrentCell
    // off no cell is drawn current.
    const bool selected = MultipleSelect ? ownFlags_.isSelected(index) : index == CurrentIndex;
    const TThumbDisplayType type = ThumbDisplayType();

    // Only with ThumbnailAlwaysAddBorder: a dotted yellow outline reaching 1 pixel above and left
    // of the cell.
    if (current && ThumbnailAlwaysAddBorder) {
        painter.setPen(QPen(Qt::yellow, 1, Qt::DotLine));
        painter.setBrush(Qt::black);
        painter.drawRect(cell.adjusted(-1, -1, 0, 0));
    }
    painter.fillRect(cell, current ? ThumbnailColorSelected : ThumbnailColorUnselected);
    const QImage& background = current ? BGSelectBitmap : BGUnSelectBitmap;
    if (!background.isNull())
        painter.drawImage(cell, background);
    // Non-current cells get an edge when selected, in the icon-info type, or always with
    // ThumbnailAlwaysAddBorder.
    if (!current &&
        (selected || type == TThumbDisplayType::tdtIconInfo || ThumbnailAlwaysAddBorder))
        drawCellEdge(painter, cell, selected);

    painter.setFont(font());
    // From here on drawingFontPixels uses the widget font instead of the default.
    fontChosen_ = true;
    painter.setPen(TextColor);
    const QFontMetrics metrics = painter.fontMetrics();
    const int available = nameAvailableWidth(type, cell.width(), filenameTextWidth_);
    // The icon-info type draws no name here. The filename type sets its baseline at the cell's
    // top; the others sit the text 14 pixels above the cell bottom.
    if (type != TThumbDisplayType::tdtIconInfo) {
        const QString name =
            fitNameToWidth(metrics, available, gridDisplayName(fileName, HideFileExtensions));
        const int textWidth = metrics.horizontalAdvance(name);
        const int bottom = cell.top() + cell.height();
        if (type == TThumbDisplayType::tdtFilename) {
            painter.drawText(cell.left(), cell.top() + metrics.ascent(), name);
        } else {
            const int x = nameTextLeft(cell, CheckBoxAlign, CenterText, available, textWidth);
            painter.drawText(x, bottom - metrics.height() - 14 + metrics.ascent(), name);
        }
    }

    QRect picture;
    // The filename type has no thumbnail, so picture stays empty and the sent mark goes on the
    // whole cell.
    if (type != TThumbDisplayType::tdtFilename) {
        const QRect box = thumbnailBox(cell, type, ThumbnailWidth(), ThumbnailHeight());
        picture = drawThumbnail(painter, box, loader_.thumbnailFor(fileName), current,
                                ThumbnailColorSelected);
    }
    if (sentDateOf(fileName).isValid())
        drawSentMark(painter, picture.isEmpty() ? cell : picture);
    // The check box comes last so it lies over the thumbnail.
    drawCheckBox(painter, cell, checked, current);
}

void TQCheckThumbGrid::drawSentMark(QPainter& painter, const QRect& picture) {
    // In the picture's lower right corner, overlapping it a little.
    const int side = std::clamp(std::min(picture.width(), picture.height()) / 4, 12, 18);
    const QRect mark(picture.right() - side + side / 3, picture.bottom() - side + side / 3, side,
                     side);
    drawGlyph(painter, Glyph::Sent, mark);
}

QDateTime TQCheckThumbGrid::sentDateOf(const QString& fileName) const {
    // Without the callback the date is invalid, so no mark and no hint appear.
    return OnGetSentDate ? OnGetSentDate(fileName) : QDateTime();
}

void TQCheckThumbGrid::RepaintFile(const QString& fileName) {
    updateCellsOf(fileName);
}

bool TQCheckThumbGrid::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return ThumbGridView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString hint = hintAt(help->pos());
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), hint, viewport(), ItemRect(itemAtPoint(help->pos())));
    return true;
}

QString TQCheckThumbGrid::hintAt(QPoint position) const {
    const int index = itemAtPoint(position);
    const QDateTime sent = index >= 0 ? sentDateOf(FileNameAt(index)) : QDateTime();
    // Only sent items have a hint; every other point gets an empty string.
    return sent.isValid() ? QStringLiteral("Sent to the frame on %1").arg(sentDateText(sent))
                          : QString();
}

void TQCheckThumbGrid::drawCheckBox(QPainter& painter, const QRect& cell, bool checked,
                                    bool current) {
    const QRect square = checkBoxRect(cell, CheckBoxAlign);
    // The square is filled first in the cell's colour; the bitmap is drawn only when both bitmaps
    // for that state are loaded.
    painter.fillRect(square, current ? ThumbnailColorSelected : ThumbnailColorUnselected);
    const QImage& on = current ? Checked_SelBitmap : Checked_UnSelBitmap;
    const QImage& off = current ? UnChecked_SelBitmap : UnChecked_UnSelBitmap;
    if (!on.isNull() && !off.isNull())
        painter.drawImage(square.topLeft(), checked ? on : off);
}

} // namespace palvo
