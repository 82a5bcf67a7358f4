/*
 * Checks the draggable label's geometry helpers first, then the widget built on them. labelGripAt
 * decides whether a point lies on a corner grip or on the body. draggedLabelRect and
 * boundLabelRect turn a grip, a mouse delta, optional bounds and the parent size into the label's
 * new rectangle, never smaller than 20 x 20. The widget tests drive TDraggableLabel with synthetic
 * mouse events on a shown 400 x 300 parent and check its geometry, cursors, double-click signal
 * and painted pixels.
 */
#include "controls/ui/DraggableLabel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Lets gtest print a QRect as (left, top, width x height) in failure messages instead of raw
// bytes, so the geometry expectations below read as plain numbers.
void PrintTo(const QRect& r, std::ostream* os) {
    *os << '(' << r.left() << ", " << r.top() << ", " << r.width() << " x " << r.height() << ')';
}

using namespace palvo;

namespace {

// A white 400 x 300 parent holding one label at (50, 50), 200 x 100, shown so that mouse events,
// mapping and grabbing work on real geometry.
struct Board {
    QWidget parent;
    TDraggableLabel* label = nullptr;

    Board() {
        parent.resize(400, 300);
        // Filling the background white is what lets the transparent-label test see white through
        // the label.
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, Qt::white);
        parent.setPalette(palette);
        // The parent owns the label, so it is deleted together with the Board and needs no delete
        // here.
        label = new TDraggableLabel(&parent);
        label->setGeometry(50, 50, 200, 100);
        parent.show();
    }

    // Presses at a point of the label, moves to a point of the parent in a
    // few steps and lets go there.
    void drag(QPoint inLabel, QPoint toParent) {
        // The start point in parent coordinates; the path is computed there because the label
        // itself moves while it is dragged.
        const QPoint from = label->mapToParent(inLabel);
        QTest::mousePress(label, Qt::LeftButton, {}, inLabel);
        for (int step = 1; step <= 4; ++step) {
            // For example, from (150, 100) to (190, 120) the steps land at (160, 105), (170, 110),
            // (180, 115) and (190, 120).
            const QPoint at = from + (toParent - from) * step / 4;
            // Each step is mapped with the label's current geometry, which has already changed
            // after the previous step.
            QTest::mouseMove(label, label->mapFromParent(at));
        }
        QTest::mouseRelease(label, Qt::LeftButton, {}, label->mapFromParent(toParent));
    }
};

} // namespace

TEST(DragGeometry, GripUnderThePoint) {
    const QSize label(200, 100);
    struct Case {
        QPoint point;
        LabelGrip grip;
    };
    // The grips are 13-pixel squares in each corner: x or y 0 to 12 at the top and left, 187 to
    // 199 or 87 to 99 at the right and bottom of a 200 x 100 label, so (13, 5) and (3, 86) fall
    // just outside them.
    const std::vector<Case> cases = {
        {{0, 0}, LabelGrip::TopLeft},        {{12, 12}, LabelGrip::TopLeft},
        {{13, 5}, LabelGrip::Body},          {{3, 96}, LabelGrip::BottomLeft},
        {{3, 87}, LabelGrip::BottomLeft},    {{3, 86}, LabelGrip::Body},
        {{196, 3}, LabelGrip::TopRight},     {{187, 3}, LabelGrip::TopRight},
        {{199, 99}, LabelGrip::BottomRight}, {{100, 50}, LabelGrip::Body},
    };
    for (const auto& c : cases)
        EXPECT_EQ(labelGripAt(label, c.point), c.grip) << c.point.x() << "," << c.point.y();
    // A label so small that its grips overlap: the first in the order wins.
    EXPECT_EQ(labelGripAt({20, 20}, {10, 10}), LabelGrip::TopLeft);
    EXPECT_EQ(labelGripAt({20, 20}, {12, 12}), LabelGrip::TopLeft);
    // On a 20 x 20 label the bottom-right grip starts at 7, so (10, 10) and (12, 12) lie on both
    // grips and top-left wins, while (13, 13) has left the top-left square.
    EXPECT_EQ(labelGripAt({20, 20}, {13, 13}), LabelGrip::BottomRight);
}

TEST(DragGeometry, SizeAndBoundsAfterADrag) {
    const QRect start(50, 50, 200, 100); // right 250, bottom 150
    const QSize parent(400, 300);
    // Default bounds: only the parent's 400 x 300 area limits the label.
    const DragBounds none;
    // Read as left, top, right and bottom edges: a body pushed right stops with its right edge at
    // 380, and a top-left grip stops at (20, 30).
    const DragBounds bounds{20, 30, 380, 280};
    struct Case {
        const char* what;
        LabelGrip grip;
        QPoint delta;
        DragBounds bounds;
        QRect result;
    };
    // Worked example for the bottom-left case: the left edge would move to 350, past the kept
    // right edge of 250, so the width becomes the minimum 20 and x is 250 - 20 = 230; the bottom
    // would rise above the top, so the height becomes 20 from y 50.
    const std::vector<Case> cases = {
        {"bottom-right to 5 x 5: 20 x 20, top-left kept",
         LabelGrip::BottomRight,
         {-195, -95},
         none,
         QRect(50, 50, 20, 20)},
        {"top-left to 5 x 5: bottom-right kept",
         LabelGrip::TopLeft,
         {195, 95},
         none,
         QRect(230, 130, 20, 20)},
        {"bottom-left past the right edge: top-right kept",
         LabelGrip::BottomLeft,
         {300, -200},
         none,
         QRect(230, 50, 20, 20)},
        {"top-right to a sliver: bottom-left kept",
         LabelGrip::TopRight,
         {-190, 98},
         none,
         QRect(50, 130, 20, 20)},
        {"a grip stops at the bounds",
         LabelGrip::TopLeft,
         {-100, -100},
         bounds,
         QRect(20, 30, 230, 120)},
        {"a grip stops at the parent without far bounds",
         LabelGrip::BottomRight,
         {500, 500},
         none,
         QRect(50, 50, 350, 250)},
        {"the body pushed past the right is shifted back",
         LabelGrip::Body,
         {300, 0},
         bounds,
         QRect(180, 50, 200, 100)},
        {"the body pushed past the bottom of the parent",
         LabelGrip::Body,
         {0, 400},
         none,
         QRect(50, 200, 200, 100)},
        {"the body pushed past the top-left",
         LabelGrip::Body,
         {-100, -100},
         bounds,
         QRect(20, 30, 200, 100)},
    };
    // The case text goes into the failure message, so a failing row names itself.
    for (const auto& c : cases)
        EXPECT_EQ(draggedLabelRect(start, c.grip, c.delta, c.bounds, parent), c.result) << c.what;
    // A placement keeps its top-left corner when it grows to the minimum.
    EXPECT_EQ(boundLabelRect(QRect(10, 10, 5, 5), LabelGrip::Body, none, parent),
              QRect(10, 10, 20, 20));
}

TEST(DraggableLabel, GripDraggedSmallStaysTheMinimum) {
    Board board;
    // The press at (196, 96) takes the bottom-right grip; the drag to parent (55, 55) would make
    // the label 9 x 9, so it is held at the 20 x 20 minimum with its top-left corner kept.
    board.drag({196, 96}, {55, 55});
    EXPECT_EQ(board.label->geometry(), QRect(50, 50, 20, 20));
    EXPECT_FALSE(board.label->dragging());
}

TEST(DraggableLabel, MovesWithinItsBounds) {
    Board board;
    board.label->setDragBounds({20, 30, 380, 280});
    // The body keeps the grab point: moved by (40, 20).
    board.drag({100, 50}, {190, 120});
    EXPECT_EQ(board.label->geometry(), QRect(90, 70, 200, 100));
    // Pushed past the right bound: shifted back, not shrunk.
    board.drag({100, 50}, {390, 120});
    // The label starts at (90, 70) here; moving 200 to the right would put its right edge at 490,
    // so it is moved back until that edge is at 380, which gives x 180.
    EXPECT_EQ(board.label->geometry(), QRect(180, 70, 200, 100));
    // The top-left grip pulled beyond the bounds stops at them.
    board.drag({2, 2}, {0, 0});
    // The grab point (182, 72) moved to (0, 0) would put the top-left corner at (-2, -2); it is
    // held at (20, 30) while the right and bottom edges at 380 and 170 stay.
    EXPECT_EQ(board.label->geometry(), QRect(20, 30, 360, 140));
    // Placed at a spot that does not fit: held inside as after a move.
    board.label->place(QRect(300, 250, 200, 100));
    // The right edge 500 is moved back to 380 and the bottom edge 350 to 280, so the label lands
    // at (180, 180) with its size unchanged.
    EXPECT_EQ(board.label->geometry(), QRect(180, 180, 200, 100));
}

TEST(DraggableLabel, CursorsShowWhatAPressWouldTake) {
    Board board;
    auto hover = [&](QPoint at) {
        // A move with no button held is a hover, so the label only updates its cursor and starts
        // no drag.
        QMouseEvent move(QEvent::MouseMove, at, board.label->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(board.label, &move);
        return board.label->cursor().shape();
    };
    EXPECT_EQ(hover({2, 2}), Qt::SizeFDiagCursor);
    EXPECT_EQ(hover({197, 97}), Qt::SizeFDiagCursor);
    EXPECT_EQ(hover({197, 2}), Qt::SizeBDiagCursor);
    EXPECT_EQ(hover({2, 97}), Qt::SizeBDiagCursor);
    EXPECT_EQ(hover({100, 50}), Qt::SizeAllCursor);
    // While a grip is dragged its cursor stays, wherever the mouse is.
    QTest::mousePress(board.label, Qt::LeftButton, {}, {197, 2});
    // (150, 40) lies on the body, yet the top-right grip's cursor must stay for as long as that
    // grip is being dragged.
    QTest::mouseMove(board.label, {150, 40});
    EXPECT_EQ(board.label->cursor().shape(), Qt::SizeBDiagCursor);
    QTest::mouseRelease(board.label, Qt::LeftButton, {}, {150, 40});
}

TEST(DraggableLabel, DoubleClickSignalsAndStartsNoDrag) {
    Board board;
    QSignalSpy doubled(board.label, &TDraggableLabel::doubleClicked);
    QTest::mouseClick(board.label, Qt::LeftButton, {}, {100, 50});
    QTest::mouseDClick(board.label, Qt::LeftButton, {}, {100, 50});
    EXPECT_EQ(doubled.count(), 1);
    EXPECT_FALSE(board.label->dragging());
    // The button is still down after the double click's press: moving does
    // not drag the label.
    QTest::mouseMove(board.label, {160, 90});
    // The geometry is unchanged from the Board's start, so the move after the double click's press
    // did not drag.
    EXPECT_EQ(board.label->geometry(), QRect(50, 50, 200, 100));
    QTest::mouseRelease(board.label, Qt::LeftButton, {}, {160, 90});
}

TEST(DraggableLabel, DrawsItsTextOpaqueOrTransparent) {
    Board board;
    TDraggableLabel& label = *board.label;
    // Grips off first, so that the pixel comparison below sees only the background and the text.
    label.setThumbGrips(false);
    label.setCaption("Tom && Jerry");
    label.setTextColor(Qt::black);
    QFont font("DejaVu Sans");
    font.setPixelSize(20);
    label.setFont(font);
    // An alignment of 0 is expected to draw as left-aligned, vertically centred and word-wrapped,
    // which is how the expected image is painted.
    label.setAlignment(0);

    label.setTransparent(true);
    label.setColor(Qt::blue);
    // Grabbing from the parent at the label's geometry includes whatever lies under the label,
    // which is the parent's white background when the label is transparent.
    QImage shown = board.parent.grab(label.geometry()).toImage();
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::white)); // the parent shows through

    label.setTransparent(false);
    // Converted to RGB32 so that both the pixel read and the whole-image comparison work on the
    // same format as the expected image.
    shown = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::blue));

    // "&&" shows as one "&": the same pixels as the text drawn literally.
    QImage expected(shown.size(), QImage::Format_RGB32);
    expected.fill(Qt::blue);
    {
        QPainter painter(&expected);
        painter.setFont(label.font());
        painter.setPen(Qt::black);
        // Drawn with the same font, pen and flags on a blue image of the same size; any difference
        // in how "&&" is shown changes the pixels.
        painter.drawText(expected.rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                         "Tom & Jerry");
    }
    EXPECT_EQ(shown, expected);

    // With grips, their red faces sit in the corners over the text.
    label.setThumbGrips(true);
    shown = label.grab().toImage();
    EXPECT_EQ(shown.pixelColor(3, 3), QColor(Qt::red));
    // The corner pixel itself is expected to be black while (3, 3) inside the same grip is red.
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::black));
    // (196, 96) lies inside the bottom-right grip square, 187 to 199 by 87 to 99.
    EXPECT_EQ(shown.pixelColor(196, 96), QColor(Qt::red));
}
