#pragma once

#include "library/ui/ThumbGridView.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>

namespace palvo {

// The folder thumbnail grid of the Get Pictures dialog. Built on the same
// view, loader and cell painter as the check-mark grid; what differs: four
// display types, padded cells and a zoom, folder items (">>>" + name) whose
// pictures the owner draws, a shadow under thumbnails, pictures for
// unsupported files, the folder grid's cache names, drawing blocked through
// a counter, and presses outside the padded areas reported to the owner.
class TlbxIEThumbGrid : public ThumbGridView {
    Q_OBJECT

public:
    explicit TlbxIEThumbGrid(QWidget* parent = nullptr);
    ~TlbxIEThumbGrid() override;

    // --- look
    void setCellPadding(int padding);
    [[nodiscard]] int CellPadding() const { return cells_.cellPadding; }
    void setZoom(int zoom);
    [[nodiscard]] int Zoom() const { return cells_.zoom; }
    void setFilenameColumnWidth(int width);
    void setIconInfoColumnWidth(int width);
    // The padding of the cells in the current display type.
    [[nodiscard]] int padding() const;
    bool HighlightCurrentCell = true;
    bool AddShadow = true;
    bool ThumbButtons = false;
    // false: picture cells are never drawn current or selected, only folder
    // tiles show their selection.
    bool ShowSelection = true;
    // No raised or sunken edges.
    bool PlainCells = false;
    QColor SelectionColor;
    bool& MultipleSelect = selection_.MultipleSelect;

    // --- files
    QString& SupportedFormats = loader_.SupportedFormats;
    QString VideoFormats, SoundFormats;
    QImage ThumbVideo, ThumbSound, ThumbOther;
    // The cache files: JPEG (else bitmaps), without a real extension.
    void setCacheFormat(bool jpegThumbnails, bool noThumbnailExt);

    // --- drawing blocked while the counter is above 0 (1 at creation)
    [[nodiscard]] int BlockDrawing() const { return blockDrawing_; }
    void BeginUpdate() { ++blockDrawing_; }
    // At 0 it repaints when asked, when onlyIfNeeded only if a paint was
    // skipped meanwhile.
    void EndUpdate(bool repaint, bool onlyIfNeeded);

    // --- folder tiles: the owner fills the bitmap (the thumbnail size) for
    // the entry and returns true; nothing is read from disk for them.
    std::function<bool(QImage& bitmap, const QString& entry, int index, bool selected)>
        OnLoadImageEx;

    // --- items
    // A new listing: the first item current, nothing selected.
    void Reload(bool resetPosition);
    // Columns and rows counted anew; the current cell brought into view and
    // the grid repainted when asked.
    void Relayout(bool repaint, bool showCurrent);
    [[nodiscard]] QString EntryAt(int index) const { return entryAt(index); }
    [[nodiscard]] bool IsFolderItem(int index) const;
    [[nodiscard]] bool IsSelected(int index) const { return ownFlags_.isSelected(index); }
    [[nodiscard]] int SelectedCount() const { return ownFlags_.count(); }
    // The item whose padded area holds the point, -1 for none.
    [[nodiscard]] int itemAtPaddedPoint(QPoint position) const;

Q_SIGNALS:
    // A press outside every cell's padded area, or on an empty list.
    void OnNonCellMouseDown(Qt::MouseButton button, QPoint position,
                            Qt::KeyboardModifiers modifiers);
    void cellDoubleClicked(int index);

protected:
    [[nodiscard]] QString fileOfEntry(const QString& entry) const override;
    [[nodiscard]] QSize cellSize() const override;
    [[nodiscard]] int rowsFor(int itemCount) const override;
    void columnsChanged(int columns) override;
    [[nodiscard]] bool drawingBlocked() const override;
    void paintCell(QPainter& painter, int column, int row) override;
    void press(bool real, QPoint position, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers) override;
    // Shift as it was held (not Ctrl).
    [[nodiscard]] Qt::KeyboardModifiers
    keyReleaseModifiers(Qt::KeyboardModifiers held) const override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // A folder tile from memory, else drawn by the owner; never the disk.
    ThumbnailLoader::Thumb folderTile(const QString& entry, int index, bool selected);
    // The picture of a file outside SupportedFormats, empty when none.
    [[nodiscard]] const QImage* standInPicture(const QString& fileName) const;

    PaddedCellParams cells_;
    int blockDrawing_ = 1;
    mutable bool paintSkipped_ = false;
};

} // namespace palvo
