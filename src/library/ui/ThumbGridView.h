#pragma once

#include "library/GridGeometry.h"
#include "library/GridSelection.h"
#include "library/ThumbnailLoader.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QPainter;

namespace palvo {

class TIEFunctions;

// What both thumbnail grids are made of: a scroll area of equal cells that
// shows the entries of an attached list, paints only the cells an update
// touches, scrolls by rows, moves with the keys, and gets its thumbnails from
// one ThumbnailLoader (caches, workers, pre-caching). The check-mark grid
// and the folder grid add their cells' look, their presses and their
// cell sizes.
class ThumbGridView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit ThumbGridView(QWidget* parent = nullptr);
    ~ThumbGridView() override;

    // --- thumbnails
    void setThumbnailWidth(int width);
    void setThumbnailHeight(int height);
    void setThumbDisplayType(TThumbDisplayType type);
    [[nodiscard]] int ThumbnailWidth() const { return loader_.look().width; }
    [[nodiscard]] int ThumbnailHeight() const { return loader_.look().height; }
    [[nodiscard]] TThumbDisplayType ThumbDisplayType() const { return loader_.look().displayType; }
    [[nodiscard]] bool Colours256() const { return loader_.look().colours256; }
    void setColours256(bool on);
    void setAttachedIEFunctions(TIEFunctions* functions) { loader_.setFunctions(functions); }
    QImage ThumbError;
    QColor GridColor{244, 244, 244};
    bool HideFileExtensions = false;

    // --- caches
    ThumbnailLoader& loader() { return loader_; }
    ThumbnailCache& cache() { return loader_.cache(); }
    void setDiskCacheDirectory(const QString& folder) { cache().setDiskCacheDirectory(folder); }
    void SuspendDiskCache() { cache().SuspendDiskCache(); }
    void ResumeDiskCache() { cache().ResumeDiskCache(); }
    void ClearDiskCache() { cache().ClearDiskCache(); }
    void InvalidateThumbnail(int mode, const QString& fileName);
    // One idle step of pre-caching the list into the disk cache.
    void PrecacheNext() { loader_.PrecacheNext(list_); }
    [[nodiscard]] bool precacheDue() const { return loader_.precacheDue(list_); }
    QString EnsureDiskCached(const QString& fileName) { return loader_.EnsureDiskCached(fileName); }
    [[nodiscard]] bool idle() const { return loader_.idle(); }
    [[nodiscard]] int maxWorkers() const { return loader_.maxWorkers(); }
    [[nodiscard]] QString UnreachableFolder() const { return loader_.unreachableFolder(); }

    // --- the list shown (not owned); nullptr detaches
    void setAttachedListBox(QStringList* list);
    [[nodiscard]] QStringList* AttachedListBox() const { return list_; }

    // --- items and cells
    [[nodiscard]] int ItemCount() const { return itemCount_; }
    [[nodiscard]] int ColCount() const { return colCount_; }
    [[nodiscard]] int RowCount() const { return rowCount_; }
    [[nodiscard]] int TopRow() const { return topRow_; }
    [[nodiscard]] int ColWidth() const { return colWidth_; }
    [[nodiscard]] int RowHeight() const { return rowHeight_; }
    [[nodiscard]] int VisibleRowCount() const;
    // The cell rectangle in viewport coordinates.
    [[nodiscard]] QRect CellRect(int column, int row) const;
    [[nodiscard]] QRect ItemRect(int index) const;
    // The columns share the pane's whole width (each at least the column
    // width), so no strip is left beside the cells.
    bool StretchColumns = false;
    bool DisableComponentKeyEventHandling = true;
    // Replaces the grid's own reaction to a change of its top row.
    std::function<void()> OnTopLeftChanged;
    bool ScrolledByUser = false;

    // --- current item and selection
    void SetCurrentIndex(int index);
    void NavigateKey(int key);
    void NavigateKeyRelease(int key, Qt::KeyboardModifiers shift);
    GridSelection& selection() { return selection_; }

Q_SIGNALS:
    // Presses, releases and moves over items.
    void gridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void gridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void gridMouseMove(Qt::MouseButtons buttons, QPoint position);
    // Before and after each painted cell.
    void OnProcessing();
    void OnProcessingEnd();
    // A thumbnail has arrived from a worker (or failed).
    void thumbnailReady(const QString& fileName);

protected:
    // The entry's file (the thumbnail's key).
    [[nodiscard]] virtual QString fileOfEntry(const QString& entry) const = 0;
    // The cell size for the current look (column width, row height).
    [[nodiscard]] virtual QSize cellSize() const = 0;
    [[nodiscard]] virtual int rowsFor(int itemCount) const;
    // The number of columns changes: the grid lays its items out anew.
    virtual void columnsChanged(int columns);
    [[nodiscard]] virtual bool drawingBlocked() const { return updating_ || !list_; }
    virtual void paintCell(QPainter& painter, int column, int row) = 0;
    // A real press (pointer position) or a simulated one (-1, -1).
    virtual void press(bool real, QPoint position, Qt::MouseButton button,
                       Qt::KeyboardModifiers modifiers) = 0;
    virtual void release(bool real, QPoint position, Qt::MouseButton button,
                         Qt::KeyboardModifiers modifiers);
    // The selection's part of a press on the item (the current one for a
    // simulated press), then the repaint and a real press's gridMouseDown.
    void pressItem(bool real, int item, QPoint position, Qt::MouseButton button,
                   Qt::KeyboardModifiers modifiers);
    // The modifiers the key-release routine's simulated release carries.
    [[nodiscard]] virtual Qt::KeyboardModifiers
    keyReleaseModifiers(Qt::KeyboardModifiers held) const = 0;

    // Sizes the cells anew (after a change of look or font).
    void updateCellSize();
    void updateColumns();
    void updateScrollBar();
    // A listing: the state of the last one forgotten, the rows counted, the
    // target (0 or the current item) made current, a simulated release when
    // asked. Pre-caching restarts when resetPosition.
    void reloadItems(bool resetPosition, bool simulateClick);
    void scrollIntoView(int index);
    [[nodiscard]] int itemAtPoint(QPoint position) const;
    [[nodiscard]] QString entryAt(int index) const;
    // Items of the rows on show (and the one below), first and one past last.
    [[nodiscard]] std::pair<int, int> visibleItems() const;

    // --- the shared cell painter
    // Clears the cell to the grid's colour; its item's index and entry, or
    // -1 for a cell without an item.
    int beginCell(QPainter& painter, int column, int row, QRect* cell, QString* entry);
    // The raised (or, for selected cells, sunken) edge just around the rect.
    static void drawCellEdge(QPainter& painter, const QRect& rect, bool sunken);
    // The thumbnail fitted into the box, the error picture, or a quiet frame
    // where a thumbnail being made will appear; where the picture went.
    QRect drawThumbnail(QPainter& painter, const QRect& box, const ThumbnailLoader::Thumb& thumb,
                        bool current, const QColor& selectedColour);
    // The error picture fitted like a thumbnail; on the current cell its
    // white areas take the selection colour.
    [[nodiscard]] QImage fittedErrorPicture(bool current, const QColor& selectedColour) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    ThumbnailLoader loader_;
    SetSelectionFlags ownFlags_;
    GridSelection selection_{ownFlags_};
    QStringList* list_ = nullptr;
    int colWidth_ = 70;
    int rowHeight_ = 20;
    int colCount_ = 1;
    int rowCount_ = 1;
    int topRow_ = 0;
    int itemCount_ = 0;
    bool updating_ = false;

    // Schedules a repaint of the visible cells that show the file.
    void updateCellsOf(const QString& fileName);

private:
    void setTopRow(int row, bool byUser);
    void topLeftChanged();
    [[nodiscard]] bool visibleItem(const QString& fileName) const;

    bool programmaticScroll_ = false;
    int wheelRemainder_ = 0;

public:
    // The selection's current, previous and anchor items and its press flag,
    // under the names the grids' users know.
    int& CurrentIndex = selection_.CurrentIndex;
    int& PreviousIndex = selection_.PreviousIndex;
    int& AnchorIndex = selection_.AnchorIndex;
    bool& NoPressSinceReload = selection_.NoPressSinceReload;
};

} // namespace palvo
