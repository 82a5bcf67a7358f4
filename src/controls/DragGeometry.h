#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace palvo {

// The arithmetic of a label the user moves and resizes by its corners
// (TDraggableLabel): which part a press grabs, and where the label may go.

// The four corner grips are squares of this size, and a press this close to
// one still takes it.
inline constexpr int kLabelGripSize = 8;
inline constexpr int kLabelGripReach = 5;
// A label is never smaller than this either way.
inline constexpr int kLabelMinimumSize = 20;

enum class LabelGrip { Body, TopLeft, BottomLeft, TopRight, BottomRight };

// The part of a label of this size under a point in its own coordinates: a
// corner grip (top-left, bottom-left, top-right, bottom-right tried in that
// order), else the body.
[[nodiscard]] LabelGrip labelGripAt(QSize label, QPoint point);

// Where a label may go in its parent: its left and top not below the
// minimums, its right and bottom not beyond the maximums; a maximum below 1
// means the parent's own width or height.
struct DragBounds {
    int minX = 0;
    int minY = 0;
    int maxX = 0;
    int maxY = 0;
    friend bool operator==(const DragBounds&, const DragBounds&) = default;
};

// Holds a label rectangle (parent coordinates) to the rules after a drag of
// the grip, or after a placement (Body): at least 20 x 20, enlarged so the
// corner opposite the grip stays (the top-left for the body); then within the
// bounds: a grip's edge is stopped at them, the body is shifted back inside.
[[nodiscard]] QRect boundLabelRect(const QRect& rect, LabelGrip grip, const DragBounds& bounds,
                                   QSize parent);

// The label's rectangle when the mouse has moved by delta since the press on
// the grip: the body moves whole, a grip moves its corner; then bounded.
[[nodiscard]] QRect draggedLabelRect(const QRect& atPress, LabelGrip grip, QPoint delta,
                                     const DragBounds& bounds, QSize parent);

} // namespace palvo
