/*
 * Pure arithmetic for a thumbnail grid: cell widths and heights by display type, how many columns
 * and rows fit, where columns start and which item lies under a point, the boxes for thumbnails,
 * check boxes and names inside a cell, and keyboard, wheel and scroll movement. Two sizing schemes
 * stand side by side: a plain one (columnWidthFor, rowHeightFor, thumbnailBox) and a padded one
 * that adds padding and zoom (paddedColumnWidth, paddedRowHeight, paddedThumbnailBox). No function
 * keeps state; every input is passed in.
 */
#include "library/GridGeometry.h"

#include "foundation/QRoutine.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace palvo {

// Small icons and icon-info put a half-size thumbnail beside the name: thumbnail 160 and name 120
// give 80+120+8 = 208.
int columnWidthFor(TThumbDisplayType type, int thumbnailWidth, int filenameTextWidth) {
    switch (type) {
    case TThumbDisplayType::tdtLargeIcon:
        return thumbnailWidth + 28;
    case TThumbDisplayType::tdtSmallIcon:
    case TThumbDisplayType::tdtIconInfo:
        return thumbnailWidth / 2 + filenameTextWidth + 8;
    case TThumbDisplayType::tdtFilename:
        break;
    }
    return filenameTextWidth;
}

// Large icons stack the name under the thumbnail: font 13 and thumbnail 120 give 13+120+32 = 165.
int rowHeightFor(TThumbDisplayType type, int thumbnailHeight, int fontPixels) {
    switch (type) {
    case TThumbDisplayType::tdtLargeIcon:
        return fontPixels + thumbnailHeight + 32;
    case TThumbDisplayType::tdtSmallIcon:
    case TThumbDisplayType::tdtIconInfo:
        return thumbnailHeight / 2 + 28;
    case TThumbDisplayType::tdtFilename:
        break;
    }
    return fontPixels;
}

// A point is 1/72 inch: 9 pt at 96 dpi is 12 px, and 10 pt is 13.33, which rounds to 13.
int fontPixelsFor(double points, int pixelsPerInch) {
    return RoundHalfEven(points * pixelsPerInch / 72.0);
}

// A resolution of zero or less returns 0 instead of dividing by it; 12 px at 96 dpi is 9 pt.
int fontPointsFor(int pixels, int pixelsPerInch) {
    if (pixelsPerInch <= 0)
        return 0;
    return RoundHalfEven(double(pixels) * 72.0 / pixelsPerInch);
}

// At least one column, even when the control is narrower than one column plus kGridWidthAllowance.
int columnCountFor(int controlWidth, int columnWidth) {
    if (columnWidth <= 0)
        return 1;
    return std::max(1, (controlWidth - kGridWidthAllowance) / columnWidth);
}

// A partial last row adds one: 7 items in 3 columns are 3 rows. Zero items, or fewer items than
// columns, still give 1.
int rowCountFor(int itemCount, int columnCount) {
    if (columnCount <= 0)
        return 1;
    int rows = itemCount / columnCount;
    if (itemCount % columnCount != 0 && columnCount < itemCount)
        ++rows;
    return std::max(1, rows);
}

int widthForColumns(int columns, int scrollBarHeight) {
    return scrollBarHeight + columns * kGridCellSize + 10;
}

// When the pane is wide enough, columns spread evenly over it, using 64-bit products against
// overflow: 3 columns of 100 in a 330 pane start at 0, 110 and 220. Otherwise they sit at fixed
// steps of columnWidth.
int columnLeft(int column, int columnCount, int columnWidth, int paneWidth) {
    if (columnCount > 0 && paneWidth >= columnCount * columnWidth)
        return int(std::int64_t(column) * paneWidth / columnCount);
    return column * columnWidth;
}

// Moves right while x reaches the next column's left edge. With the spread above, x = 250 is
// column 2 and x = 400 gives 3, equal to columnCount, which itemAt then rejects.
int columnAtX(int x, int columnCount, int columnWidth, int paneWidth) {
    int column = 0;
    while (column < columnCount && x >= columnLeft(column + 1, columnCount, columnWidth, paneWidth))
        ++column;
    return column;
}

// Row-major numbering; a cell outside the grid or past the last item gives -1.
int itemAt(int column, int row, int columnCount, int itemCount) {
    if (column < 0 || row < 0 || column >= columnCount)
        return -1;
    const int item = column + row * columnCount;
    return item < itemCount ? item : -1;
}

// Large icons are full size, centred across the cell 14 pixels down; every other type is half size
// at 14, 14.
QRect thumbnailBox(const QRect& cell, TThumbDisplayType type, int thumbnailWidth,
                   int thumbnailHeight) {
    if (type == TThumbDisplayType::tdtLargeIcon)
        return {cell.left() + (cell.width() - thumbnailWidth) / 2, cell.top() + 14, thumbnailWidth,
                thumbnailHeight};
    return {cell.left() + 14, cell.top() + 14, thumbnailWidth / 2, thumbnailHeight / 2};
}

// A 15×15 box 28 pixels above the cell's bottom, 13 in from the left edge or 29 in from the right.
QRect checkBoxRect(const QRect& cell, TCheckBoxAlign align) {
    const int top = cell.top() + cell.height() - 28;
    if (align == TCheckBoxAlign::alLeft)
        return {cell.left() + 13, top, 15, 15};
    return {cell.left() + cell.width() - 29, top, 15, 15};
}

// The bounds are strict, so a click on the cell's border never ticks. _OnCheck takes a 29-pixel
// zone at the bottom-left or a 43-pixel zone at the bottom-right, and _OnBottom takes the bottom
// 43-pixel strip.
bool inCheckZone(const QRect& cell, TThumbCheckingType checking, TCheckBoxAlign align, int x,
                 int y) {
    const int left = cell.left();
    const int top = cell.top();
    const int right = cell.left() + cell.width();
    const int bottom = cell.top() + cell.height();
    const int rowHeight = cell.height();
    switch (checking) {
    case TThumbCheckingType::_Never:
        return false;
    case TThumbCheckingType::_OnCheck:
        if (align == TCheckBoxAlign::alLeft)
            return left < x && x < left + 29 && top + rowHeight - 29 < y && y < bottom;
        return right - 43 < x && x < right && top + rowHeight - 43 < y && y < bottom;
    case TThumbCheckingType::_OnBottom:
        return left < x && x < right && top + rowHeight - 43 < y && y < bottom;
    case TThumbCheckingType::_Anywhere:
        return left < x && x < right && top < y && y < bottom;
    }
    return false;
}

int nameAvailableWidth(TThumbDisplayType type, int columnWidth, int filenameTextWidth) {
    if (type == TThumbDisplayType::tdtIconInfo)
        return filenameTextWidth - 3;
    return columnWidth - 43 - 3;
}

// Centring adds half the spare width: available 100 with text 60 gives b = 20. With the check box
// on the left, the name ends 17+b pixels before the cell's right edge.
int nameTextLeft(const QRect& cell, TCheckBoxAlign align, bool centerText, int availableWidth,
                 int textWidth) {
    const int b = centerText ? (availableWidth - textWidth) / 2 : 0;
    if (align == TCheckBoxAlign::alLeft)
        return cell.left() + cell.width() - 17 - b - textWidth;
    return cell.left() + 14 + b;
}

// Only large icons use the configured padding; small icons use 2 and the other types 1.
int cellPaddingFor(TThumbDisplayType type, int cellPadding) {
    switch (type) {
    case TThumbDisplayType::tdtLargeIcon:
        return cellPadding;
    case TThumbDisplayType::tdtSmallIcon:
        return 2;
    case TThumbDisplayType::tdtIconInfo:
    case TThumbDisplayType::tdtFilename:
        break;
    }
    return 1;
}

// Example: large icons with padding 4 and thumbnail 120 give 8+7+120 = 135, doubled to 270 at zoom
// 2; a zoom below 1 counts as 1.
int paddedColumnWidth(const PaddedCellParams& params) {
    const int p = cellPaddingFor(params.type, params.cellPadding);
    int width = params.filenameColumnWidth;
    switch (params.type) {
    case TThumbDisplayType::tdtLargeIcon:
        width = 2 * p + 7 + params.thumbnailWidth;
        break;
    case TThumbDisplayType::tdtSmallIcon:
        width = 2 * p + 9 + params.thumbnailWidth / 2;
        break;
    case TThumbDisplayType::tdtIconInfo:
        width = params.iconInfoColumnWidth;
        break;
    case TThumbDisplayType::tdtFilename:
        break;
    }
    return width * std::max(1, params.zoom);
}

// A text height of zero or less counts as 10. Icon-info takes the taller of a half thumbnail and
// three text lines: padding 1, thumbnail 96 and text 14 give max(59, 56) = 59.
int paddedRowHeight(const PaddedCellParams& params, int textHeight) {
    const int p = cellPaddingFor(params.type, params.cellPadding);
    const int t = textHeight > 0 ? textHeight : 10;
    int height = t + 5;
    switch (params.type) {
    case TThumbDisplayType::tdtLargeIcon:
        height = 2 * p + 9 + params.thumbnailHeight + t;
        break;
    case TThumbDisplayType::tdtSmallIcon:
        height = 2 * p + 9 + params.thumbnailHeight / 2;
        break;
    case TThumbDisplayType::tdtIconInfo:
        height = std::max(2 * p + 9 + params.thumbnailHeight / 2, 2 * p + 12 + 3 * t);
        break;
    case TThumbDisplayType::tdtFilename:
        break;
    }
    return height * std::max(1, params.zoom);
}

QRect paddedArea(const QRect& cell, int padding) {
    return cell.adjusted(padding, padding, -padding, -padding);
}

int fillingRowCount(int itemCount, int columnCount, int controlHeight, int rowHeight) {
    if (columnCount <= 0)
        return 1;
    // The partial last row counts with the items, before the rows that fit:
    // 3 items in room for 4 rows of 2 are 4 rows, not 5.
    const int fitting = rowHeight > 0 ? (controlHeight - kGridWidthAllowance) / rowHeight : 0;
    // A row height of zero or less counts as no fitting rows, so only the item rows remain.
    return std::max(rowCountFor(itemCount, columnCount), fitting);
}

// The thumbnail is placed at its given size; the filename type gets an empty rect.
QRect paddedThumbnailBox(const QRect& padded, TThumbDisplayType type, QSize size) {
    const int w = size.width();
    const int h = size.height();
    switch (type) {
    case TThumbDisplayType::tdtLargeIcon:
        return {padded.left() + (padded.width() - w) / 2, padded.top() + 3, w, h};
    case TThumbDisplayType::tdtSmallIcon:
        return {padded.left() + (padded.width() - w) / 2, padded.top() + (padded.height() - h) / 2,
                w, h};
    case TThumbDisplayType::tdtIconInfo:
        return {padded.left() + 3, padded.top() + (padded.height() - h) / 2, w, h};
    case TThumbDisplayType::tdtFilename:
        break;
    }
    return {};
}

// Returns -1 when the cursor should stay. A page is one row short of the visible rows, so one row
// stays in view. Left and Right wrap across row ends. With 7 items in 3 columns, Right from item 5
// goes to 6, while Right from 6 and Down from 5 land past the end and give -1.
int navigateTarget(GridKey key, int current, int itemCount, int columnCount, int visibleRows,
                   int visibleColumns) {
    if (itemCount <= 0 || columnCount <= 0 || current < 0)
        return -1;
    int column = current % columnCount;
    int row = current / columnCount;
    const int rowCount = rowCountFor(itemCount, columnCount);
    const int page = std::max(0, visibleRows - 1) * std::max(1, visibleColumns);
    switch (key) {
    case GridKey::PageUp:
        return std::max(0, current - page);
    case GridKey::PageDown:
        return std::min(itemCount - 1, current + page);
    case GridKey::Home:
        return 0;
    case GridKey::End:
        return itemCount - 1;
    case GridKey::Left:
        if (column > 0) {
            --column;
        } else {
            column = columnCount - 1;
            --row;
        }
        break;
    case GridKey::Right:
        if (column < columnCount - 1) {
            ++column;
        } else {
            column = 0;
            ++row;
        }
        break;
    case GridKey::Up:
        if (row == 0)
            return -1;
        --row;
        break;
    case GridKey::Down:
        if (row >= rowCount - 1)
            return -1;
        ++row;
        break;
    case GridKey::Other:
        return -1;
    }
    if (row < 0 || row >= rowCount)
        return -1;
    return itemAt(column, row, columnCount, itemCount);
}

// One row per wheel notch whatever the step; with 10 rows and 4 visible, the top row stops at 6.
int wheelTopRow(int topRow, int step, int rowCount, int visibleRows) {
    const int lastTop = std::max(0, rowCount - std::max(1, visibleRows));
    if (step > 0 && topRow < lastTop)
        return topRow + 1;
    if (step < 0 && topRow > 0)
        return topRow - 1;
    return topRow;
}

// Scrolls as little as possible: with top 0 and 4 full rows, row 6 needs top 3.
int topRowShowing(int row, int topRow, int visibleFullRows) {
    const int rows = std::max(1, visibleFullRows);
    if (row < topRow)
        return row;
    if (row >= topRow + rows)
        return row - rows + 1;
    return topRow;
}

// The pointer may stray 5 pixels from the popup, or 20 above it until it has entered once.
bool popupKeepsOpen(const QRect& popup, QPoint pointer, bool enteredOnce) {
    const QRect allowed = popup.adjusted(-5, enteredOnce ? -5 : -20, 5, 5);
    return allowed.contains(pointer);
}

// A drag starts after 50 pixels of movement along either axis.
bool dragThresholdPassed(int dx, int dy) {
    return std::abs(dx) >= 50 || std::abs(dy) >= 50;
}

} // namespace palvo
