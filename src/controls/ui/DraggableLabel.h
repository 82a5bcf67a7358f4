#pragma once

#include "controls/DragGeometry.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

namespace palvo {

// A label the user moves by its body and resizes by four corner grips, kept
// at least 20 x 20 and within its drag bounds. Its caption is drawn
// word-wrapped with its alignment and centred vertically, over its colour
// when it is opaque; "&&" in the caption shows as one "&". The grips are
// drawn over the text.
class TDraggableLabel : public QWidget {
    Q_OBJECT
public:
    explicit TDraggableLabel(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    [[nodiscard]] const QString& caption() const { return caption_; }
    // taLeft, taRight or taCentre (TextDrawing.h).
    void setAlignment(int alignment);
    [[nodiscard]] int alignment() const { return alignment_; }
    // Transparent: only the text is drawn; opaque: the colour fills the label first.
    void setTransparent(bool transparent);
    [[nodiscard]] bool transparent() const { return transparent_; }
    void setColor(const QColor& colour);
    [[nodiscard]] const QColor& color() const { return colour_; }
    void setTextColor(const QColor& colour);
    [[nodiscard]] const QColor& textColor() const { return textColour_; }
    // The owner's number (the placed text keeps its nominal font size here).
    void setTag(int tag) { tag_ = tag; }
    [[nodiscard]] int tag() const { return tag_; }

    void setThumbGrips(bool on);
    [[nodiscard]] bool thumbGrips() const { return thumbGrips_; }
    void setGripColors(const QColor& outer, const QColor& inner);

    void setDragBounds(const DragBounds& bounds) { bounds_ = bounds; }
    [[nodiscard]] const DragBounds& dragBounds() const { return bounds_; }
    // Places the label (parent coordinates), held to the size and bounds as
    // after a move of its body.
    void place(const QRect& rect);
    // Gives the label the height of its wrapped caption at its width (at
    // least the minimum), keeping its top-left corner.
    void fitHeightToText();
    // The height the caption takes wrapped at a width.
    [[nodiscard]] int textHeightFor(int width) const;

    // The part of the label under a point of its own, and its cursor.
    [[nodiscard]] LabelGrip gripAt(QPoint point) const;
    [[nodiscard]] static Qt::CursorShape cursorFor(LabelGrip grip);
    [[nodiscard]] bool dragging() const { return dragging_; }

Q_SIGNALS:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] int textFlags() const;
    [[nodiscard]] QSize parentSize() const;

    QString caption_;
    int alignment_ = 2;
    bool transparent_ = true;
    QColor colour_ = Qt::black;
    QColor textColour_ = Qt::white;
    int tag_ = 0;
    bool thumbGrips_ = true;
    QColor gripOuter_ = Qt::black;
    QColor gripInner_ = Qt::red;
    DragBounds bounds_;
    bool dragging_ = false;
    LabelGrip grip_ = LabelGrip::Body;
    QPoint pressInParent_;
    QRect pressGeometry_;
};

} // namespace palvo
