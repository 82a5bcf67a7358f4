#pragma once

#include <QRect>

namespace palvo {

// The geometry of the two thumbnail grids as plain arithmetic: the check-mark
// grid's cells, and the folder grid's padded cells with their zoom. A cell
// rectangle R is given as left, top, width and height; its right and bottom
// are left + width and top + height (one past the last pixel, as the grid's
// rule texts use them).

// The check-mark grid shows three of these; the folder grid all four.
enum class TThumbDisplayType { tdtLargeIcon, tdtSmallIcon, tdtIconInfo, tdtFilename };
enum class TThumbCheckingType { _Never, _OnCheck, _OnBottom, _Anywhere };
enum class TCheckBoxAlign { alLeft, alRight };

// Cell pixels of the main window's grid (118 x 118 at 90 x 75 thumbnails).
inline constexpr int kGridCellSize = 118;
// What a column needs beyond the cells: the control width minus this is
// shared out.
inline constexpr int kGridWidthAllowance = 20;

[[nodiscard]] int columnWidthFor(TThumbDisplayType type, int thumbnailWidth, int filenameTextWidth);
// fontPixels: the drawing font's height in pixels (F).
[[nodiscard]] int rowHeightFor(TThumbDisplayType type, int thumbnailHeight, int fontPixels);

// The point size of the font a drawing surface holds before any font has been
// chosen into it (before the grid's first paint).
inline constexpr int kSurfaceDefaultFontPoints = 8;
// F: a font of `points` points on a surface of `pixelsPerInch`, in pixels
// (rounded, halves to even).
[[nodiscard]] int fontPixelsFor(double points, int pixelsPerInch);
// The whole point size of a font given by its pixel height (rounded, halves
// to even), as a font set by pixels reports it.
[[nodiscard]] int fontPointsFor(int pixels, int pixelsPerInch);
// (control width - 20) div column width, at least 1.
[[nodiscard]] int columnCountFor(int controlWidth, int columnWidth);
// Rows for n items: n div cols, one more for a partial row when cols < n,
// never fewer than 1.
[[nodiscard]] int rowCountFor(int itemCount, int columnCount);
// The scroll bar's height + n x 118 + 10.
[[nodiscard]] int widthForColumns(int columns, int scrollBarHeight);

// Left edge of a column. With a pane width of at least columnCount x
// columnWidth the columns share the whole pane (column c starts at
// c x paneWidth div columnCount), so the cells leave no strip beside the
// last column; otherwise (and for paneWidth 0) every column is columnWidth
// wide. Column columnCount gives the right edge of the last one.
[[nodiscard]] int columnLeft(int column, int columnCount, int columnWidth, int paneWidth);
// The column that holds x (0 <= x), columnCount when x lies past the last.
[[nodiscard]] int columnAtX(int x, int columnCount, int columnWidth, int paneWidth);

// Item index of a cell, -1 when it holds no item.
[[nodiscard]] int itemAt(int column, int row, int columnCount, int itemCount);

// The box the thumbnail is fitted into: 14 pixels in from the cell's top
// and, for large icons, centred across the cell (14 in from its left at the
// column width); the small types sit 14 in from the left.
[[nodiscard]] QRect thumbnailBox(const QRect& cell, TThumbDisplayType type, int thumbnailWidth,
                                 int thumbnailHeight);
// The 15 x 15 check-box square.
[[nodiscard]] QRect checkBoxRect(const QRect& cell, TCheckBoxAlign align);
// Whether the point lies in the zone that toggles the tick (strict
// comparisons).
[[nodiscard]] bool inCheckZone(const QRect& cell, TThumbCheckingType checking, TCheckBoxAlign align,
                               int x, int y);
// The width the file name may take.
[[nodiscard]] int nameAvailableWidth(TThumbDisplayType type, int columnWidth,
                                     int filenameTextWidth);
// Left of the file name text of the given width; its top is
// cell bottom - text height - 14.
[[nodiscard]] int nameTextLeft(const QRect& cell, TCheckBoxAlign align, bool centerText,
                               int availableWidth, int textWidth);

// --- the folder grid's padded cells

struct PaddedCellParams {
    TThumbDisplayType type = TThumbDisplayType::tdtFilename;
    int thumbnailWidth = 90;
    int thumbnailHeight = 75;
    int cellPadding = 5;
    // Multiplies every cell size.
    int zoom = 1;
    int filenameColumnWidth = 118;
    int iconInfoColumnWidth = 158;
};

// P: CellPadding for large icons, 2 for small icons, 1 otherwise.
[[nodiscard]] int cellPaddingFor(TThumbDisplayType type, int cellPadding);
[[nodiscard]] int paddedColumnWidth(const PaddedCellParams& params);
// textHeight: T, the height of the grid's font (10 when it can't be measured).
[[nodiscard]] int paddedRowHeight(const PaddedCellParams& params, int textHeight);
// The cell shrunk by the padding on every side: what the cell draws in and
// what a press must hit.
[[nodiscard]] QRect paddedArea(const QRect& cell, int padding);
// Rows of the folder grid: enough for the items and never fewer than fit in
// the control, so the cells below the items stay empty.
[[nodiscard]] int fillingRowCount(int itemCount, int columnCount, int controlHeight, int rowHeight);
// Where a padded cell's thumbnail of the given size goes: large icons centred
// across the padded area 3 pixels below its top; small icons centred in it;
// icon-info cells at its left, centred down.
[[nodiscard]] QRect paddedThumbnailBox(const QRect& padded, TThumbDisplayType type, QSize size);

// Navigation keys of the grid.
enum class GridKey { PageUp, PageDown, Home, End, Left, Right, Up, Down, Other };

// The item a key moves to from `current`, or -1 when the move leaves the grid
// or lands on a cell without an item.
[[nodiscard]] int navigateTarget(GridKey key, int current, int itemCount, int columnCount,
                                 int visibleRows, int visibleColumns);

// The top row after one wheel step (+1 down, -1 up): down only while the top
// row is above the last full page, up only while it is above 0.
[[nodiscard]] int wheelTopRow(int topRow, int step, int rowCount, int visibleRows);

// The top row that brings `row` into view: unchanged when visible, the row
// itself when above, the row that shows it last when below.
[[nodiscard]] int topRowShowing(int row, int topRow, int visibleFullRows);

// The recent-folders pop-up stays open while the pointer is inside its
// rectangle widened by 5 pixels, 20 above it until the pointer has once been
// strictly inside.
[[nodiscard]] bool popupKeepsOpen(const QRect& popup, QPoint pointer, bool enteredOnce);

// A drag starts after 50 pixels in either direction.
[[nodiscard]] bool dragThresholdPassed(int dx, int dy);

} // namespace palvo
