#pragma once

#include "library/ui/ThumbGridView.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

namespace palvo {

// The thumbnail grid with check boxes. It shows the entries of an attached
// list (full paths, ";" in front marks an unticked one when no tick handler
// is set), paints every cell itself and keeps the thumbnails in its memory
// and disk caches. Thumbnails that neither cache holds are made on worker
// threads (at most one per core) while the cell shows a placeholder; the
// caches and the list are only touched on the user-interface thread.
class TQCheckThumbGrid : public ThumbGridView {
    Q_OBJECT

public:
    explicit TQCheckThumbGrid(QWidget* parent = nullptr);
    ~TQCheckThumbGrid() override;

    // --- properties
    void setFilenameTextWidth(int width);
    [[nodiscard]] int FilenameTextWidth() const { return filenameTextWidth_; }

    TCheckBoxAlign CheckBoxAlign = TCheckBoxAlign::alLeft;
    TThumbCheckingType ThumbCheckingType = TThumbCheckingType::_OnCheck;
    bool HighlightCurrentCell = true;
    bool ThumbnailAlwaysAddBorder = true;
    bool CenterText = false;
    QColor ThumbnailColorSelected{0, 0, 128};
    QColor ThumbnailColorUnselected{244, 244, 244};
    QColor TextColor{Qt::black};
    QImage BGSelectBitmap, BGUnSelectBitmap;
    QImage Checked_SelBitmap, UnChecked_SelBitmap, Checked_UnSelBitmap, UnChecked_UnSelBitmap;
    bool BlockDrawing = false;
    bool& MultipleSelect = selection_.MultipleSelect;
    QString& SupportedFormats = loader_.SupportedFormats;
    QString& NonSupportedFormatThumb = loader_.NonSupportedFormatThumb;
    // The main window's look: the project's artwork, white cells, grey grid,
    // Tahoma bold 9 pixels, large icons, centred names, stretched columns.
    void applyMainWindowLook();

    // --- events
    // Asked for the tick state of an item (starts from true).
    std::function<void(const QString& fileName, bool& isChecked)> OnGetCheckStatus;
    // Asked, for each painted cell and for its hint, when the picture was
    // sent to the frame (an invalid time: not sent); it must answer from
    // memory. A sent picture carries the sent mark and says when in its hint.
    std::function<QDateTime(const QString& fileName)> OnGetSentDate;
    // Repaints the visible cells of the file (its sent mark changed).
    void RepaintFile(const QString& fileName);
    // The hint over a point of the viewport: when its picture was sent, or
    // nothing.
    [[nodiscard]] QString hintAt(QPoint position) const;

    // --- items, ticks, selection
    void Reload(bool resetPosition, bool simulateClick, bool untickAll);
    [[nodiscard]] bool IsChecked(const QString& entry) const;
    bool ToggleCheck(int index);
    void TickAll();
    void UntickAll();
    [[nodiscard]] int CheckedCount() const;
    void GetCheckedFiles(QStringList& list) const;
    [[nodiscard]] QString FileNameAt(int index) const;
    [[nodiscard]] QString CurrentFileName() const { return FileNameAt(CurrentIndex); }
    void SelectIndex(int index, bool makeCurrent);
    void ClearSelection();
    [[nodiscard]] int SelectedCount() const { return ownFlags_.count(); }
    int GetSelectedFiles(QStringList& list) const;
    [[nodiscard]] bool IsSelected(int index) const { return ownFlags_.isSelected(index); }
    [[nodiscard]] int WidthForColumns(int columns) const;

Q_SIGNALS:
    // A check box was clicked; isChecked is the state the click asks for.
    void OnCheckItem(const QString& fileName, bool isChecked);
    void OnCheckMouseDown();
    void OnCheckMouseUp();

protected:
    [[nodiscard]] QString fileOfEntry(const QString& entry) const override;
    [[nodiscard]] QSize cellSize() const override;
    [[nodiscard]] bool drawingBlocked() const override;
    void paintCell(QPainter& painter, int column, int row) override;
    void press(bool real, QPoint position, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers) override;
    void release(bool real, QPoint position, Qt::MouseButton button,
                 Qt::KeyboardModifiers modifiers) override;
    // Shift with the arrows adds cells to a multiple selection.
    [[nodiscard]] Qt::KeyboardModifiers
    keyReleaseModifiers(Qt::KeyboardModifiers held) const override;

private:
    // F: the height in pixels of the font the cells are drawn with; until the
    // first cell is painted that is the drawing surface's default font.
    [[nodiscard]] int drawingFontPixels() const;
    [[nodiscard]] bool isCheckedAt(int index) const;
    [[nodiscard]] QDateTime sentDateOf(const QString& fileName) const;
    bool viewportEvent(QEvent* event) override;
    void drawCheckBox(QPainter& painter, const QRect& cell, bool checked, bool current);
    static void drawSentMark(QPainter& painter, const QRect& picture);

    int filenameTextWidth_ = 70;
    bool fontChosen_ = false;
    bool checkClick_ = false;
};

} // namespace palvo
