/*
 * Lays out the entries of an attached string list as a grid of cells inside a scroll area, paints
 * the cells an update touches, and turns mouse and key input into changes of the selection object.
 * The scroll bar counts rows, and topRow_ always follows its value. The programmaticScroll_ flag
 * tells scrolls made by code from scrolls made by the user. The updating_ flag keeps column
 * recounts out while a reload or scroll is running. Thumbnails come from the loader, and its ready
 * signal repaints only the visible cells of that file.
 */
#include "library/ui/ThumbGridView.h"

#include "imaging/IEFunctions.h"
#include "library/GridArtwork.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace palvo {

namespace {

// Only these eight keys navigate. Every other key maps to Other, which keyPressEvent ignores so
// the key reaches the window, and which NavigateKeyRelease skips.
GridKey gridKeyOf(int key) {
    switch (key) {
    case Qt::Key_PageUp:
        return GridKey::PageUp;
    case Qt::Key_PageDown:
        return GridKey::PageDown;
    case Qt::Key_Home:
        return GridKey::Home;
    case Qt::Key_End:
        return GridKey::End;
    case Qt::Key_Left:
        return GridKey::Left;
    case Qt::Key_Right:
        return GridKey::Right;
    case Qt::Key_Up:
        return GridKey::Up;
    case Qt::Key_Down:
        return GridKey::Down;
    default:
        return GridKey::Other;
    }
}

// Where a picture of the given size is drawn inside the box.
QRect fittedIn(const QSize& size, const QRect& box) {
    // The result is a TRect; it is converted back from its Left and Top plus its width and height.
    const TRect r = TIEFunctions::FitRect(size.width(), size.height(), box.width(), box.height(),
                                          box.left(), box.top(), true, true, true, true, 0.0);
    return QRect(r.Left, r.Top, r.width(), r.height());
}

} // namespace

ThumbGridView::ThumbGridView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Columns adapt to the width, so only vertical scrolling exists.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // paintEvent fills the whole update rectangle with GridColor before anything else, so the
    // viewport needs no background erase.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    // The loader gets a check of whether a file is still among the visible items.
    loader_.stillWanted = [this](const QString& fileName) { return visibleItem(fileName); };
    // A finished thumbnail repaints only the visible cells showing that file, then is announced to
    // listeners.
    connect(&loader_, &ThumbnailLoader::thumbnailReady, this, [this](const QString& fileName) {
        updateCellsOf(fileName);
        Q_EMIT thumbnailReady(fileName);
    });
}

ThumbGridView::~ThumbGridView() = default;

// ------------------------------------------------------------------ look

void ThumbGridView::setThumbnailWidth(int width) {
    // Each look setter copies the loader's look, changes one field and writes it back. Sizes are
    // kept at least 1, and setColours256 leaves the cell size alone.
    ThumbnailLook look = loader_.look();
    look.width = std::max(1, width);
    loader_.setLook(look);
    updateCellSize();
}

void ThumbGridView::setThumbnailHeight(int height) {
    ThumbnailLook look = loader_.look();
    look.height = std::max(1, height);
    loader_.setLook(look);
    updateCellSize();
}

void ThumbGridView::setThumbDisplayType(TThumbDisplayType type) {
    ThumbnailLook look = loader_.look();
    look.displayType = type;
    loader_.setLook(look);
    updateCellSize();
}

void ThumbGridView::setColours256(bool on) {
    ThumbnailLook look = loader_.look();
    look.colours256 = on;
    loader_.setLook(look);
}

void ThumbGridView::setAttachedListBox(QStringList* list) {
    list_ = list;
    viewport()->update();
}

void ThumbGridView::InvalidateThumbnail(int mode, const QString& fileName) {
    loader_.InvalidateThumbnail(mode, fileName);
    viewport()->update();
}

void ThumbGridView::updateCellSize() {
    const QSize size = cellSize();
    // Both sizes stay at least 1 because VisibleRowCount, paintEvent and visibleItems divide by
    // rowHeight_.
    colWidth_ = std::max(1, size.width());
    rowHeight_ = std::max(1, size.height());
    updateColumns();
    rowCount_ = rowsFor(itemCount_);
    updateScrollBar();
    viewport()->update();
}

int ThumbGridView::rowsFor(int itemCount) const {
    return rowCountFor(itemCount, colCount_);
}

void ThumbGridView::updateColumns() {
    // Nothing happens during a reload or scroll, or while the widget is under 3 pixels wide.
    if (updating_ || width() < 3)
        return;
    const int columns = columnCountFor(width(), colWidth_);
    if (columns == colCount_)
        return;
    // Without a list only the counts change; with one, columnsChanged rebuilds the items.
    if (!list_) {
        colCount_ = columns;
        rowCount_ = rowsFor(itemCount_);
        return;
    }
    columnsChanged(columns);
}

// reloadItems resets the selection, so the selected indices and the current index are saved first
// and restored afterwards. Example: selected {2, 9} with 5 items left gives back only 2.
void ThumbGridView::columnsChanged(int columns) {
    const QList<int> selected = ownFlags_.indices();
    const int current = CurrentIndex;
    colCount_ = columns;
    reloadItems(false, false);
    for (int index : selected) {
        if (index < itemCount_)
            ownFlags_.setSelected(index, true);
    }
    SetCurrentIndex(current);
}

int ThumbGridView::VisibleRowCount() const {
    // A viewport shorter than one row still counts as one row, e.g. height 50 with rows of 120
    // gives 1.
    return std::max(1, viewport()->height() / rowHeight_);
}

void ThumbGridView::updateScrollBar() {
    const int visible = VisibleRowCount();
    QScrollBar* bar = verticalScrollBar();
    const bool was = programmaticScroll_;
    // Changing the range can move the value; the flag keeps that from counting as a user scroll,
    // and the old value is restored for nested calls.
    programmaticScroll_ = true;
    // The range is in rows: 10 rows with 4 visible gives 0..6.
    bar->setRange(0, std::max(0, rowCount_ - visible));
    // With nothing to scroll the handle fills the groove: shown quiet then.
    bar->setEnabled(bar->maximum() > 0);
    bar->setPageStep(visible);
    bar->setSingleStep(1);
    programmaticScroll_ = was;
    // Read back because setRange may have clamped the value.
    topRow_ = bar->value();
}

QRect ThumbGridView::CellRect(int column, int row) const {
    // With StretchColumns the pane width is passed so columns spread over the viewport; otherwise
    // it is 0.
    const int pane = StretchColumns ? viewport()->width() : 0;
    const int left = columnLeft(column, colCount_, colWidth_, pane);
    // The width is the distance to the next column's left edge, so stretched columns tile without
    // gaps. The y coordinate is relative to topRow_, so rows above it are negative.
    return {left, (row - topRow_) * rowHeight_,
            columnLeft(column + 1, colCount_, colWidth_, pane) - left, rowHeight_};
}

QRect ThumbGridView::ItemRect(int index) const {
    if (index < 0 || colCount_ <= 0)
        return {};
    // Indices run row by row: index 7 with 3 columns is column 1, row 2.
    return CellRect(index % colCount_, index / colCount_);
}

QString ThumbGridView::entryAt(int index) const {
    if (!list_ || index < 0 || index >= list_->size())
        return QString();
    return list_->at(index);
}

// ------------------------------------------------------------------ items

void ThumbGridView::reloadItems(bool resetPosition, bool simulateClick) {
    // updating_ keeps updateColumns from starting a second reload while this one runs.
    updating_ = true;
    loader_.reset(resetPosition);
    const int target = resetPosition ? 0 : CurrentIndex;
    selection_.reset();
    itemCount_ = 0;
    const int n = list_ ? int(list_->size()) : 0;
    itemCount_ = n;
    rowCount_ = rowsFor(n);
    updateScrollBar();
    if (n > 0) {
        // The current index is kept but clamped to the last item: 12 with 5 items becomes 4.
        CurrentIndex = std::min(target, n - 1);
        NoPressSinceReload = false;
        if (simulateClick && CurrentIndex >= 0) {
            selection_.setPressInvalid(false);
            // The release path runs as not real, so selection handles the current item without
            // gridMouseUp being emitted.
            release(false, QPoint(-1, -1), Qt::NoButton, Qt::NoModifier);
        }
    }
    updating_ = false;
    // Left true at the end, so keyReleaseEvent ignores key releases until the flag is cleared
    // again.
    NoPressSinceReload = true;
    viewport()->update();
}

void ThumbGridView::SetCurrentIndex(int index) {
    // Out-of-range indices are ignored.
    if (index < 0 || index >= itemCount_)
        return;
    selection_.makeCurrent(index);
    const bool was = updating_;
    // Held during the scroll so updateColumns stays out; the previous value is restored for nested
    // calls.
    updating_ = true;
    scrollIntoView(index);
    updating_ = was;
    viewport()->update();
}

// ------------------------------------------------------------------ scrolling

void ThumbGridView::setTopRow(int row, bool byUser) {
    QScrollBar* bar = verticalScrollBar();
    // Rows are clamped to the bar's range. A scroll by the user also marks ScrolledByUser. A
    // changed value reaches scrollContentsBy, which reads the flags.
    row = std::clamp(row, bar->minimum(), bar->maximum());
    if (byUser)
        ScrolledByUser = true;
    const bool was = programmaticScroll_;
    programmaticScroll_ = !byUser;
    bar->setValue(row);
    programmaticScroll_ = was;
}

void ThumbGridView::scrollContentsBy(int, int) {
    // Pixel deltas are ignored; the top row is always the bar's value.
    topRow_ = verticalScrollBar()->value();
    if (!programmaticScroll_)
        ScrolledByUser = true;
    topLeftChanged();
    viewport()->update();
}

void ThumbGridView::topLeftChanged() {
    // A set handler replaces the default behaviour completely.
    if (OnTopLeftChanged) {
        OnTopLeftChanged();
        return;
    }
    // A user scroll is consumed once and may leave the current item off screen. A scroll made by
    // code pulls the current item's row back into view.
    if (ScrolledByUser) {
        ScrolledByUser = false;
        return;
    }
    if (CurrentIndex >= 0 && colCount_ > 0) {
        const int row = CurrentIndex / colCount_;
        const int top = topRowShowing(row, topRow_, VisibleRowCount());
        if (top != topRow_)
            setTopRow(top, false);
    }
}

void ThumbGridView::scrollIntoView(int index) {
    if (index < 0 || colCount_ <= 0)
        return;
    const int row = index / colCount_;
    setTopRow(topRowShowing(row, topRow_, VisibleRowCount()), false);
}

void ThumbGridView::wheelEvent(QWheelEvent* event) {
    // Deltas add up in units of 120 per step, so three events of 40 make one step. A positive
    // delta moves the view up one row.
    wheelRemainder_ += event->angleDelta().y();
    while (std::abs(wheelRemainder_) >= 120) {
        const int step = wheelRemainder_ > 0 ? -1 : 1;
        wheelRemainder_ += step * 120;
        setTopRow(wheelTopRow(topRow_, step, rowCount_, VisibleRowCount()), true);
    }
    event->accept();
}

void ThumbGridView::resizeEvent(QResizeEvent* event) {
    // Width changes can change the column count, and both width and height change the scroll
    // range.
    QAbstractScrollArea::resizeEvent(event);
    updateColumns();
    rowCount_ = rowsFor(itemCount_);
    updateScrollBar();
    if (StretchColumns)
        viewport()->update();
}

// ------------------------------------------------------------------ mouse and keys

int ThumbGridView::itemAtPoint(QPoint position) const {
    // Negative points and cells of zero size give no item.
    if (position.x() < 0 || position.y() < 0 || colWidth_ <= 0 || rowHeight_ <= 0)
        return -1;
    const int column =
        columnAtX(position.x(), colCount_, colWidth_, StretchColumns ? viewport()->width() : 0);
    const int row = position.y() / rowHeight_ + topRow_;
    return itemAt(column, row, colCount_, itemCount_);
}

void ThumbGridView::pressItem(bool real, int item, QPoint position, Qt::MouseButton button,
                              Qt::KeyboardModifiers modifiers) {
    // Selection decides whether the press changed anything; only then is the viewport repainted,
    // and only real presses are announced.
    if (!selection_.press(real, item, itemCount_, modifiers))
        return;
    viewport()->update();
    if (real)
        Q_EMIT gridMouseDown(button, modifiers, position);
}

void ThumbGridView::release(bool real, QPoint position, Qt::MouseButton button,
                            Qt::KeyboardModifiers modifiers) {
    if (!selection_.release(real, itemCount_, modifiers))
        return;
    // After a release the current item is scrolled into view.
    scrollIntoView(CurrentIndex);
    viewport()->update();
    if (real)
        Q_EMIT gridMouseUp(button, modifiers, position);
}

void ThumbGridView::mousePressEvent(QMouseEvent* event) {
    // Taking focus lets the arrow keys work right after a click.
    setFocus(Qt::MouseFocusReason);
    press(true, event->position().toPoint(), event->button(), event->modifiers());
}

void ThumbGridView::mouseReleaseEvent(QMouseEvent* event) {
    release(true, event->position().toPoint(), event->button(), event->modifiers());
}

void ThumbGridView::mouseMoveEvent(QMouseEvent* event) {
    Q_EMIT gridMouseMove(event->buttons(), event->position().toPoint());
}

void ThumbGridView::NavigateKey(int key) {
    if (itemCount_ == 0 || CurrentIndex < 0)
        return;
    const int target = navigateTarget(gridKeyOf(key), CurrentIndex, itemCount_, colCount_,
                                      VisibleRowCount(), colCount_);
    if (target < 0)
        return;
    // The target becomes current and visible, then a press that is not real lets the selection
    // react as it does to a click. A target below 0 means no move.
    selection_.makeCurrent(target);
    scrollIntoView(target);
    press(false, QPoint(-1, -1), Qt::NoButton, Qt::NoModifier);
}

void ThumbGridView::NavigateKeyRelease(int key, Qt::KeyboardModifiers shift) {
    if (gridKeyOf(key) == GridKey::Other)
        return;
    // The subclass decides which modifiers the release carries, for example Shift for extending a
    // selection.
    release(false, QPoint(-1, -1), Qt::NoButton, keyReleaseModifiers(shift));
}

void ThumbGridView::keyPressEvent(QKeyEvent* event) {
    if (DisableComponentKeyEventHandling) {
        event->ignore();
        return;
    }
    // Other keys (Escape, Enter, F4) belong to the window.
    if (gridKeyOf(event->key()) == GridKey::Other) {
        event->ignore();
        return;
    }
    NavigateKey(event->key());
    event->accept();
}

void ThumbGridView::keyReleaseEvent(QKeyEvent* event) {
    if (DisableComponentKeyEventHandling) {
        event->ignore();
        return;
    }
    // Releases are accepted even when NoPressSinceReload keeps them from navigating.
    if (!NoPressSinceReload)
        NavigateKeyRelease(event->key(), event->modifiers());
    event->accept();
}

// ------------------------------------------------------------------ painting

void ThumbGridView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // The update area is filled before the blocked check, so a blocked grid shows plain grid
    // colour.
    painter.fillRect(event->rect(), GridColor);
    if (drawingBlocked())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Only the cells the update touches: an arriving thumbnail repaints its
    // own cell, not the whole pane.
    const QRegion region = event->region();
    // Two extra rows cover a partly shown row at the bottom.
    const int rows = viewport()->height() / rowHeight_ + 2;
    for (int row = topRow_; row < std::min(rowCount_, topRow_ + rows); ++row) {
        for (int column = 0; column < colCount_; ++column) {
            // Cells are widened by one pixel because drawCellEdge draws outside the cell's top and
            // left.
            if (!region.intersects(CellRect(column, row).adjusted(-1, -1, 1, 1)))
                continue;
            Q_EMIT OnProcessing();
            paintCell(painter, column, row);
            Q_EMIT OnProcessingEnd();
        }
    }
    // Once the touched cells have been painted, the loader is told to dispatch its queue.
    loader_.queueDispatch();
}

// Fills the cell background, then returns the item index, or -1 when the cell has no entry.
int ThumbGridView::beginCell(QPainter& painter, int column, int row, QRect* cell, QString* entry) {
    *cell = CellRect(column, row);
    painter.fillRect(*cell, GridColor);
    const int index = itemAt(column, row, colCount_, itemCount_);
    *entry = entryAt(index);
    return entry->isEmpty() ? -1 : index;
}

void ThumbGridView::drawCellEdge(QPainter& painter, const QRect& rect, bool sunken) {
    const QColor topLeft = sunken ? QColor(Qt::black) : QColor(239, 239, 239);
    const QColor bottomRight = sunken ? QColor(222, 222, 222) : QColor(153, 153, 153);
    // Left and top lines sit one pixel outside the rectangle; right and bottom lines sit on its
    // last pixel. A sunken edge is dark at the top left, a raised one light.
    const int l = rect.left() - 1, t = rect.top() - 1;
    const int r = rect.left() + rect.width() - 1, b = rect.top() + rect.height() - 1;
    painter.setPen(topLeft);
    painter.drawLine(l, b, l, t);
    painter.drawLine(l, t, r, t);
    painter.setPen(bottomRight);
    painter.drawLine(r, t, r, b);
    painter.drawLine(r, b, l, b);
}

// Returns where the picture was drawn, or an empty rectangle when nothing was drawn.
QRect ThumbGridView::drawThumbnail(QPainter& painter, const QRect& box,
                                   const ThumbnailLoader::Thumb& thumb, bool current,
                                   const QColor& selectedColour) {
    if (thumb.kind == ThumbnailLoader::Thumb::Ready) {
        const QRect r = fittedIn(thumb.image.size(), box);
        painter.drawImage(r, thumb.image);
        return r;
    }
    if (thumb.kind == ThumbnailLoader::Thumb::Error) {
        const QImage error = fittedErrorPicture(current, selectedColour);
        if (error.isNull())
            return {};
        const QRect r = fittedIn(error.size(), box);
        painter.drawImage(r, error);
        return r;
    }
    // Still being made: a quiet frame where it will appear.
    painter.setPen(QColor(200, 200, 200));
    painter.setBrush(QColor(232, 232, 232));
    // The placeholder is a 4:3 frame inset by 8 pixels. The outline is shrunk by one pixel because
    // drawRect with a pen covers one extra pixel.
    const QRect r = fittedIn(QSize(4, 3), box).adjusted(8, 8, -8, -8);
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    return r;
}

// Without an error picture nothing is drawn. Otherwise it is fitted to the loader's look on every
// call, and recoloured with the selected colour for the current cell.
QImage ThumbGridView::fittedErrorPicture(bool current, const QColor& selectedColour) const {
    if (ThumbError.isNull())
        return QImage();
    QImage fitted = fitThumbnail(loader_.functions(), ThumbError, loader_.look());
    if (current && !fitted.isNull())
        recolourErrorPicture(fitted, selectedColour);
    return fitted;
}

// ------------------------------------------------------------------ thumbnails

std::pair<int, int> ThumbGridView::visibleItems() const {
    if (!list_ || colCount_ <= 0)
        return {0, 0};
    const int first = topRow_ * colCount_;
    const int last = std::min<int>(int(list_->size()),
                                   (topRow_ + viewport()->height() / rowHeight_ + 2) * colCount_);
    return {std::max(0, first), last};
}

bool ThumbGridView::visibleItem(const QString& fileName) const {
    const auto [first, last] = visibleItems();
    for (int i = first; i < last; ++i) {
        // Files are compared through fileOfEntry, so marks in an entry do not prevent a match.
        if (fileOfEntry(list_->at(i)) == fileName)
            return true;
    }
    return false;
}

// Every visible cell showing the file is repainted, since a file can appear more than once.
void ThumbGridView::updateCellsOf(const QString& fileName) {
    const auto [first, last] = visibleItems();
    for (int i = first; i < last; ++i) {
        if (fileOfEntry(list_->at(i)) == fileName)
            viewport()->update(ItemRect(i).adjusted(-1, -1, 1, 1));
    }
}

} // namespace palvo
