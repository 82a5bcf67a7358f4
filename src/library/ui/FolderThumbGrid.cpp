#include "library/ui/FolderThumbGrid.h"

#include "foundation/QFileRoutine.h"
#include "library/ListEntry.h"
#include "library/TextRoutines.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace palvo {

namespace {
// The shortening mark passed to fitNameToWidth.
const QString kTwoDots = QStringLiteral("..");
} // namespace

TlbxIEThumbGrid::TlbxIEThumbGrid(QWidget* parent) : ThumbGridView(parent) {
    SelectionColor = palette().color(QPalette::Highlight);
    MultipleSelect = true;
    SupportedFormats = QStringLiteral("*.jpg;*.bmp;*.jpeg;");
    loader_.FolderItems = true;
    // setCacheFormat(true, true) gives the "e" ending: JPEG files with no real extension.
    cache().DiskCacheMaxCacheCount = 500;
    cache().NoLimitAt9999 = true;
    setCacheFormat(true, true);
    setThumbDisplayType(TThumbDisplayType::tdtFilename);
}

TlbxIEThumbGrid::~TlbxIEThumbGrid() = default;

// ------------------------------------------------------------------ look

void TlbxIEThumbGrid::setCellPadding(int cellPadding) {
    cells_.cellPadding = std::max(0, cellPadding);
    updateCellSize();
}

void TlbxIEThumbGrid::setZoom(int zoom) {
    // For example, 300 becomes 255 and 0 becomes 1.
    cells_.zoom = std::clamp(zoom, 1, 255);
    updateCellSize();
}

void TlbxIEThumbGrid::setFilenameColumnWidth(int width) {
    cells_.filenameColumnWidth = std::max(1, width);
    updateCellSize();
}

void TlbxIEThumbGrid::setIconInfoColumnWidth(int width) {
    cells_.iconInfoColumnWidth = std::max(1, width);
    updateCellSize();
}

int TlbxIEThumbGrid::padding() const {
    // The padding depends on the current display type.
    return cellPaddingFor(ThumbDisplayType(), cells_.cellPadding);
}

void TlbxIEThumbGrid::setCacheFormat(bool jpegThumbnails, bool noThumbnailExt) {
    cache().DiskCacheSaveFormat = cacheNameEnding(jpegThumbnails, noThumbnailExt);
}

QSize TlbxIEThumbGrid::cellSize() const {
    // A copy is completed with the type and thumbnail size, so cells_ keeps only the grid's own
    // settings.
    PaddedCellParams params = cells_;
    params.type = ThumbDisplayType();
    params.thumbnailWidth = ThumbnailWidth();
    params.thumbnailHeight = ThumbnailHeight();
    return {paddedColumnWidth(params), paddedRowHeight(params, fontMetrics().height())};
}

int TlbxIEThumbGrid::rowsFor(int itemCount) const {
    return fillingRowCount(itemCount, colCount_, height(), rowHeight_);
}

void TlbxIEThumbGrid::columnsChanged(int columns) {
    // The selection belongs to the items, so a new column count keeps it.
    colCount_ = columns;
    rowCount_ = rowsFor(itemCount_);
    updateScrollBar();
    viewport()->update();
}

void TlbxIEThumbGrid::EndUpdate(bool repaint, bool onlyIfNeeded) {
    // The counter never drops below zero, so an extra EndUpdate is harmless.
    if (blockDrawing_ > 0)
        --blockDrawing_;
    // With onlyIfNeeded the repaint happens only when a paint was refused while blocked.
    if (blockDrawing_ == 0 && repaint && (!onlyIfNeeded || paintSkipped_)) {
        paintSkipped_ = false;
        viewport()->update();
    }
}

bool TlbxIEThumbGrid::drawingBlocked() const {
    if (blockDrawing_ > 0) {
        // Noting the refused paint lets EndUpdate(true, true) repaint only when needed.
        paintSkipped_ = true;
        return true;
    }
    return ThumbGridView::drawingBlocked();
}

// ------------------------------------------------------------------ items

QString TlbxIEThumbGrid::fileOfEntry(const QString& entry) const {
    // Folder items have no file behind them.
    return isFolderItem(entry) ? QString() : entry;
}

bool TlbxIEThumbGrid::IsFolderItem(int index) const {
    return isFolderItem(entryAt(index));
}

void TlbxIEThumbGrid::Reload(bool resetPosition) {
    reloadItems(resetPosition, false);
    if (itemCount_ == 0)
        verticalScrollBar()->setValue(0);
}

void TlbxIEThumbGrid::Relayout(bool repaint, bool showCurrent) {
    // Below 3 pixels of width the previous column count is kept.
    if (width() >= 3)
        colCount_ = columnCountFor(width(), colWidth_);
    rowCount_ = rowsFor(itemCount_);
    updateScrollBar();
    // The scroll range is updated before scrolling, so the current cell's row is within it.
    if (showCurrent)
        scrollIntoView(CurrentIndex);
    if (repaint)
        viewport()->update();
}

int TlbxIEThumbGrid::itemAtPaddedPoint(QPoint position) const {
    const int under = itemAtPoint(position);
    // A point on a cell's padding counts as outside every cell.
    if (under < 0 || !paddedArea(ItemRect(under), padding()).contains(position))
        return -1;
    return under;
}

// ------------------------------------------------------------------ mouse and keys

void TlbxIEThumbGrid::press(bool real, QPoint position, Qt::MouseButton button,
                            Qt::KeyboardModifiers modifiers) {
    // Only real presses are hit-tested; others reach pressItem with -1.
    const int under = real ? itemAtPaddedPoint(position) : -1;
    if (real && (under < 0 || itemCount_ == 0)) {
        selection_.setPressInvalid(true);
        Q_EMIT OnNonCellMouseDown(button, position, modifiers);
        return;
    }
    pressItem(real, under, position, button, modifiers);
}

Qt::KeyboardModifiers TlbxIEThumbGrid::keyReleaseModifiers(Qt::KeyboardModifiers held) const {
    // Only Shift is passed on from the held modifiers.
    return held & Qt::ShiftModifier;
}

void TlbxIEThumbGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const int index = itemAtPaddedPoint(event->position().toPoint());
    if (index >= 0)
        Q_EMIT cellDoubleClicked(index);
}

// ------------------------------------------------------------------ painting

ThumbnailLoader::Thumb TlbxIEThumbGrid::folderTile(const QString& entry, int index, bool selected) {
    // Cached once per look, never on disk.
    const QString key = entry + (selected ? QStringLiteral("_Select") : QStringLiteral("_NonSel"));
    // Selected and unselected tiles have separate keys in the same ring as file thumbnails, so a
    // change of selection shows the matching tile.
    ThumbnailLoader::Thumb tile;
    ThumbnailCache& caches = cache();
    const int slot = caches.FindInMemoryCache(key);
    if (slot >= 0 && caches.LoadFromMemoryCache(tile.image, slot)) {
        tile.kind = ThumbnailLoader::Thumb::Ready;
        return tile;
    }
    // The handler draws on a tile prefilled with GridColor; without a handler, or when it returns
    // false, the cell is an error and nothing is cached, so the next paint asks again.
    QImage bitmap(ThumbnailWidth(), ThumbnailHeight(), QImage::Format_RGB888);
    bitmap.fill(GridColor);
    if (!OnLoadImageEx || !OnLoadImageEx(bitmap, entry, index, selected)) {
        tile.kind = ThumbnailLoader::Thumb::Error;
        return tile;
    }
    tile.image = fitThumbnail(loader_.functions(), bitmap, loader_.look());
    tile.kind = tile.image.isNull() ? ThumbnailLoader::Thumb::Error : ThumbnailLoader::Thumb::Ready;
    if (tile.kind == ThumbnailLoader::Thumb::Ready)
        caches.AddToMemoryCache(tile.image, key);
    return tile;
}

const QImage* TlbxIEThumbGrid::standInPicture(const QString& fileName) const {
    // Video is checked before sound, so a file whose extension is in both lists gets the video
    // picture.
    if (!VideoFormats.isEmpty() && formatSupported(fileName, VideoFormats))
        return &ThumbVideo;
    if (!SoundFormats.isEmpty() && formatSupported(fileName, SoundFormats))
        return &ThumbSound;
    return &ThumbOther;
}

void TlbxIEThumbGrid::paintCell(QPainter& painter, int column, int row) {
    QRect cell;
    QString entry;
    // A negative index is a cell with no item.
    const int index = beginCell(painter, column, row, &cell, &entry);
    if (index < 0)
        return;
    const TThumbDisplayType type = ThumbDisplayType();
    const QRect padded = paddedArea(cell, padding());
    const bool folder = isFolderItem(entry);
    const bool current = ShowSelection && HighlightCurrentCell && index == CurrentIndex;
    // Folder items show their selection even when ShowSelection is off.
    const bool selected = ownFlags_.isSelected(index) && (ShowSelection || folder);
    // Icon-info cells always look like buttons; the other types do when ThumbButtons is set,
    // except filename cells.
    const bool buttonLook = type == TThumbDisplayType::tdtIconInfo ||
                            (ThumbButtons && type != TThumbDisplayType::tdtFilename);
    QColor fill = selected ? SelectionColor : GridColor;
    if (buttonLook)
        fill = palette().color(selected ? QPalette::Dark : QPalette::Button);
    painter.fillRect(padded, fill);
    if (current) {
        painter.setPen(palette().color(QPalette::Shadow));
        painter.setBrush(Qt::NoBrush);
        // The frame is widened by one pixel up and to the left.
        painter.drawRect(padded.adjusted(-1, -1, 0, 0));
    } else if (!PlainCells && (selected || buttonLook)) {
        drawCellEdge(painter, padded, selected);
    }

    // The name.
    painter.setFont(font());
    painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::WindowText));
    const QFontMetrics metrics = painter.fontMetrics();
    const QString name =
        folder ? folderItemName(entry) : gridDisplayName(entry, HideFileExtensions);
    const int halfWidth = ThumbnailWidth() / 2;
    switch (type) {
    case TThumbDisplayType::tdtLargeIcon: {
        // Centred with 3 pixels of margin on each side, never starting left of the margin.
        const QString shown = fitNameToWidth(metrics, padded.width() - 6, name, kTwoDots);
        const int x =
            std::max(padded.left() + 3,
                     padded.left() + (padded.width() - metrics.horizontalAdvance(shown)) / 2);
        const int top = padded.top() + padded.height() - 3 - metrics.height();
        painter.drawText(x, top + metrics.ascent(), shown);
        break;
    }
    case TThumbDisplayType::tdtIconInfo: {
        // The text leaves half a thumbnail's width for the picture plus 9 pixels of margin.
        const int available = padded.width() - halfWidth - 9;
        const int right = padded.left() + padded.width() - 3;
        // An empty second line leaves a gap; files add their size as a third line.
        QStringList lines{fitNameToWidth(metrics, available, name, kTwoDots), QString()};
        if (!folder)
            lines << bytestostr(QFileInfo(entry).size(), true);
        int top = padded.top() + 3;
        for (const QString& line : lines) {
            // Each line is aligned to the right edge, but not past the left margin.
            const int x = std::max(padded.left() + 3, right - metrics.horizontalAdvance(line));
            painter.drawText(x, top + metrics.ascent(), line);
            top += metrics.height() + 3;
        }
        break;
    }
    case TThumbDisplayType::tdtFilename:
        painter.drawText(padded.left() + 2, padded.top() + 2 + metrics.ascent(),
                         fitNameToWidth(metrics, padded.width() - 4, name, kTwoDots));
        // Filename cells show only the name, no picture.
        return;
    // Small icons draw no name, only the picture below.
    case TThumbDisplayType::tdtSmallIcon:
        break;
    }

    // The picture: 1:1 for large icons, half size for the others.
    const QSize size = type == TThumbDisplayType::tdtLargeIcon
                           ? QSize(ThumbnailWidth(), ThumbnailHeight())
                           : QSize(halfWidth, ThumbnailHeight() / 2);
    // For example, a 90 x 75 thumbnail is drawn in a 45 x 37 box for the small types.
    const QRect box = paddedThumbnailBox(padded, type, size);
    ThumbnailLoader::Thumb thumb;
    if (folder) {
        thumb = folderTile(entry, index, selected);
    } else if (!formatSupported(entry, SupportedFormats)) {
        thumb.image = *standInPicture(entry);
        thumb.kind =
            thumb.image.isNull() ? ThumbnailLoader::Thumb::Error : ThumbnailLoader::Thumb::Ready;
    } else {
        // May be Pending; the loader's thumbnailReady follows once a worker has made it.
        thumb = loader_.thumbnailFor(entry);
    }
    const QRect drawn = drawThumbnail(painter, box, thumb, current, SelectionColor);
    // The shadow is 2 grey pixels to the right of and below the drawn picture, for ready file
    // thumbnails only.
    if (AddShadow && !folder && thumb.kind == ThumbnailLoader::Thumb::Ready && !drawn.isEmpty()) {
        const QColor grey(128, 128, 128);
        painter.fillRect(drawn.left() + drawn.width(), drawn.top() + 2, 2, drawn.height(), grey);
        painter.fillRect(drawn.left() + 2, drawn.top() + drawn.height(), drawn.width(), 2, grey);
    }
}

} // namespace palvo
