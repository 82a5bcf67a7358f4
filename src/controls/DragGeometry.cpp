/*
 * Turns a press point and a mouse movement into a label rectangle. labelGripAt sorts the press
 * into one of the four corner grips or the body. draggedLabelRect moves the edges that grip owns
 * by the delta since the press, and boundLabelRect handles placements with no drag. Both rectangle
 * functions work on exclusive edges and finish in boundEdges, which first enforces the minimum
 * size and then the bounds. Each move is computed afresh from the rectangle at press time, so
 * deltas never build up.
 */
#include "controls/DragGeometry.h"

#include <algorithm>

namespace palvo {

namespace {

// Left, top, right and bottom, right and bottom exclusive; not normalised, so
// a corner dragged past the opposite one gives a negative width.
struct Edges {
    int l = 0;
    int t = 0;
    int r = 0;
    int b = 0;
};

// True when value falls in the grip square starting at gripStart, widened by kLabelGripReach on
// each side: with size 8 and reach 5, a grip at 0 takes -5 through 12.
bool near(int value, int gripStart) {
    return value >= gripStart - kLabelGripReach &&
           value < gripStart + kLabelGripSize + kLabelGripReach;
}

} // namespace

// On a small label the near and far grips overlap; a 20-wide label has farX 12, so x from 7 to 12
// is both left and right, and the order of the tests below then gives the left or top grip.
LabelGrip labelGripAt(QSize label, QPoint point) {
    const int farX = label.width() - kLabelGripSize;
    const int farY = label.height() - kLabelGripSize;
    const bool left = near(point.x(), 0);
    const bool top = near(point.y(), 0);
    const bool right = near(point.x(), farX);
    const bool bottom = near(point.y(), farY);
    if (left && top)
        return LabelGrip::TopLeft;
    if (left && bottom)
        return LabelGrip::BottomLeft;
    if (right && top)
        return LabelGrip::TopRight;
    if (right && bottom)
        return LabelGrip::BottomRight;
    return LabelGrip::Body;
}

namespace {

// The size is fixed before the bounds, so a shifted body keeps the enlarged size while a grip's
// edge is simply cut at the bound.
QRect boundEdges(Edges e, LabelGrip grip, const DragBounds& bounds, QSize parent) {
    // The minimum size, keeping the corner opposite the grip.
    const bool keepRight = grip == LabelGrip::TopLeft || grip == LabelGrip::BottomLeft;
    const bool keepBottom = grip == LabelGrip::TopLeft || grip == LabelGrip::TopRight;
    if (e.r - e.l < kLabelMinimumSize) {
        if (keepRight)
            e.l = e.r - kLabelMinimumSize;
        else
            e.r = e.l + kLabelMinimumSize;
    }
    if (e.b - e.t < kLabelMinimumSize) {
        if (keepBottom)
            e.t = e.b - kLabelMinimumSize;
        else
            e.b = e.t + kLabelMinimumSize;
    }
    // A maximum below 1 stands for the parent's size, so a zero DragBounds holds the label within
    // 0 to the parent's width and height.
    const int maxX = bounds.maxX < 1 ? parent.width() : bounds.maxX;
    const int maxY = bounds.maxY < 1 ? parent.height() : bounds.maxY;
    if (grip == LabelGrip::Body) {
        // Moves the span without changing its length: back from the high side first, then forward
        // from the low side. Low 0, high 100 turns 90..130 into 60..100. A span longer than
        // low..high ends at low and sticks out past high.
        auto shiftInside = [](int& first, int& last, int low, int high) {
            if (last > high) {
                first -= last - high;
                last = high;
            }
            if (first < low) {
                last += low - first;
                first = low;
            }
        };
        shiftInside(e.l, e.r, bounds.minX, maxX);
        shiftInside(e.t, e.b, bounds.minY, maxY);
    } else {
        // All four edges are clamped, not only the ones the grip moved, so a rectangle already
        // outside the bounds is cut on every side.
        e.l = std::max(e.l, bounds.minX);
        e.t = std::max(e.t, bounds.minY);
        e.r = std::min(e.r, maxX);
        e.b = std::min(e.b, maxY);
    }
    return {e.l, e.t, e.r - e.l, e.b - e.t};
}

} // namespace

// Uses left plus width rather than right(), which in QRect is inclusive and one less.
QRect boundLabelRect(const QRect& rect, LabelGrip grip, const DragBounds& bounds, QSize parent) {
    return boundEdges(
        {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()}, grip,
        bounds, parent);
}

QRect draggedLabelRect(const QRect& atPress, LabelGrip grip, QPoint delta, const DragBounds& bounds,
                       QSize parent) {
    Edges e{atPress.left(), atPress.top(), atPress.left() + atPress.width(),
            atPress.top() + atPress.height()};
    const int dx = delta.x();
    const int dy = delta.y();
    switch (grip) {
    case LabelGrip::Body:
        // The body moves all four edges, while each corner grip moves only its own two.
        e = {e.l + dx, e.t + dy, e.r + dx, e.b + dy};
        break;
    case LabelGrip::TopLeft:
        e.l += dx;
        e.t += dy;
        break;
    case LabelGrip::BottomLeft:
        e.l += dx;
        e.b += dy;
        break;
    case LabelGrip::TopRight:
        e.r += dx;
        e.t += dy;
        break;
    case LabelGrip::BottomRight:
        e.r += dx;
        e.b += dy;
        break;
    }
    return boundEdges(e, grip, bounds, parent);
}

} // namespace palvo
