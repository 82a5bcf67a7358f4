/*
 * Draws a caption box that the left mouse button moves by its body or resizes by a corner grip. A
 * press records the grip, the pointer in parent coordinates and the geometry. Each move then hands
 * the offset from that press to draggedLabelRect, which returns the new geometry within the drag
 * bounds and parent size. Between drags, mouse tracking lets moves only refresh the cursor for the
 * grip under the pointer. Every setter schedules a repaint.
 */
#include "controls/ui/DraggableLabel.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <climits>

namespace palvo {

TDraggableLabel::TDraggableLabel(QWidget* parent) : QWidget(parent) {
    // Without tracking, moves with no button held would not arrive, and the hover cursor would
    // never change over the grips.
    setMouseTracking(true);
    setCursor(cursorFor(LabelGrip::Body));
}

void TDraggableLabel::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void TDraggableLabel::setAlignment(int alignment) {
    alignment_ = alignment;
    update();
}

void TDraggableLabel::setTransparent(bool transparent) {
    transparent_ = transparent;
    update();
}

void TDraggableLabel::setColor(const QColor& colour) {
    colour_ = colour;
    update();
}

void TDraggableLabel::setTextColor(const QColor& colour) {
    textColour_ = colour;
    update();
}

void TDraggableLabel::setThumbGrips(bool on) {
    thumbGrips_ = on;
    update();
}

void TDraggableLabel::setGripColors(const QColor& outer, const QColor& inner) {
    gripOuter_ = outer;
    gripInner_ = inner;
    update();
}

QSize TDraggableLabel::parentSize() const {
    // An unparented label passes an empty size to the bounding helpers.
    return parentWidget() ? parentWidget()->size() : QSize();
}

void TDraggableLabel::place(const QRect& rect) {
    setGeometry(boundLabelRect(rect, LabelGrip::Body, bounds_, parentSize()));
}

int TDraggableLabel::textFlags() const {
    // 1 is right, 2 is centre, and any other value is left.
    const int horizontal = alignment_ == 1   ? Qt::AlignRight
                           : alignment_ == 2 ? Qt::AlignHCenter
                                             : Qt::AlignLeft;
    return horizontal | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
}

int TDraggableLabel::textHeightFor(int width) const {
    const QFontMetrics metrics(font());
    // A very tall box lets the wrapping alone set the height; a width under 1 is raised to 1.
    return metrics.boundingRect(QRect(0, 0, std::max(1, width), INT_MAX / 2), textFlags(), caption_)
        .height();
}

void TDraggableLabel::fitHeightToText() {
    resize(width(), std::max(kLabelMinimumSize, textHeightFor(width())));
}

LabelGrip TDraggableLabel::gripAt(QPoint point) const {
    return thumbGrips_ ? labelGripAt(size(), point) : LabelGrip::Body;
}

Qt::CursorShape TDraggableLabel::cursorFor(LabelGrip grip) {
    switch (grip) {
    case LabelGrip::TopLeft:
    case LabelGrip::BottomRight:
        return Qt::SizeFDiagCursor;
    case LabelGrip::TopRight:
    case LabelGrip::BottomLeft:
        return Qt::SizeBDiagCursor;
    case LabelGrip::Body:
        break;
    }
    return Qt::SizeAllCursor;
}

void TDraggableLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!transparent_)
        painter.fillRect(rect(), colour_);
    painter.setFont(font());
    painter.setPen(textColour_);
    painter.drawText(rect(), textFlags(), caption_);
    if (thumbGrips_) {
        painter.setPen(gripOuter_);
        painter.setBrush(gripInner_);
        // Each grip covers kLabelGripSize pixels from its corner, because a 1-pixel pen outlines a
        // rectangle one pixel wider and taller than the size given.
        const int farX = width() - kLabelGripSize;
        const int farY = height() - kLabelGripSize;
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(farX, 0), QPoint(0, farY), QPoint(farX, farY)}) {
            painter.drawRect(QRect(corner, QSize(kLabelGripSize - 1, kLabelGripSize - 1)));
        }
    }
}

void TDraggableLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    grip_ = gripAt(event->position().toPoint());
    dragging_ = true;
    // Parent coordinates stay fixed while the label moves under the pointer, so the offset from
    // this point stays true through the whole drag.
    pressInParent_ = mapToParent(event->position().toPoint());
    pressGeometry_ = geometry();
    setCursor(cursorFor(grip_));
}

void TDraggableLabel::mouseMoveEvent(QMouseEvent* event) {
    const QPoint inParent = mapToParent(event->position().toPoint());
    if (!dragging_) {
        // Outside a drag the geometry is left alone; only the cursor follows the grip under the
        // pointer.
        setCursor(cursorFor(gripAt(event->position().toPoint())));
        return;
    }
    setGeometry(
        draggedLabelRect(pressGeometry_, grip_, inParent - pressInParent_, bounds_, parentSize()));
}

void TDraggableLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button ends a drag, the same button that starts one; the cursor keeps the
    // grip's shape until the next move.
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

void TDraggableLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click starts no drag.
    dragging_ = false;
    // Overriding this keeps QWidget's default, which handles the event as a press, from recording
    // a new grip and geometry.
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
}

} // namespace palvo
