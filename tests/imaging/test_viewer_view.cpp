/*
 * Exercises PictureView as a real, shown widget. Each test feeds it a picture built by the small
 * image helpers and drives it with synthetic mouse and wheel events sent straight to its viewport.
 * It then checks zoom, the mapping between view and picture positions, scroll offset, cursor
 * shape, emitted signals and grabbed pixels. Because the fixture fixes the view at 400 x 300
 * before any picture is set, every worked number below starts from that size. Settings such as
 * setAutoShrink are changed before setImage wherever they must shape the first zoom.
 */
#include "imaging/ui/PictureView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// One colour over the whole RGB888 image, for tests where only the size matters.
QImage solid(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

// Left half red, right half blue.
QImage halves(int width, int height) {
    // Columns from width / 2 onwards are overwritten, so 400 wide gives red in columns 0 to 199
    // and blue in 200 to 399.
    QImage image = solid(width, height, Qt::red);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            image.setPixelColor(x, y, Qt::blue);
    return image;
}

// Neighbouring pixels always differ because the colour follows the parity of x + y. A
// nearest-neighbour downscale therefore lands on pure 0 or 255, while an averaging filter gives
// mid grey.
QImage checkerboard(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, (x + y) % 2 ? Qt::white : Qt::black);
    return image;
}

// For presses and releases the triggering button is the left one, and for moves it is none;
// buttons gives the held state. sendEvent delivers synchronously, so checks right after the call
// already see the result.
void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The move to the midpoint makes the view see more than one move, so (250, 200) to (270, 230)
// passes (260, 215). The release carries no held button.
void drag(QWidget* target, QPoint from, QPoint to) {
    mouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(target, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    mouse(target, QEvent::MouseMove, to, Qt::LeftButton);
    mouse(target, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

class PictureViewTest : public ::testing::Test {
protected:
    // Grabs and cursor checks need a shown, exposed widget, so the test stops here if the window
    // never appears.
    void SetUp() override {
        view.resize(400, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // Only the viewport is grabbed, so every pixel position in the tests is a viewport position.
    QImage shot() {
        return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    PictureView view;
};

// 800 x 300 in 400 x 300 takes the smaller of 400/800 and 300/300, which is 50 %, drawn 400 x 150
// with nothing to scroll. At 200 x 150 it is 25 %. A 100 x 50 picture already fits, so it stays at
// 100 % rather than being enlarged.
TEST_F(PictureViewTest, AutomaticShrinkFitsLargePicturesAndShowsSmallOnesAtFullSize) {
    view.setImage(solid(800, 300, Qt::red));
    EXPECT_DOUBLE_EQ(view.zoom(), 50);
    EXPECT_EQ(view.drawnSize(), QSize(400, 150));
    EXPECT_EQ(view.pictureLayout().scrollRange(), QSize(0, 0));
    view.resize(200, 150);
    EXPECT_DOUBLE_EQ(view.zoom(), 25);
    view.setImage(solid(100, 50, Qt::red));
    EXPECT_DOUBLE_EQ(view.zoom(), 100);
    // Off: the zoom stays whatever the size.
    view.setAutoShrink(false);
    view.setImage(solid(800, 300, Qt::red));
    EXPECT_DOUBLE_EQ(view.zoom(), 100);
    // The picture is larger than the view, so it can be dragged and shows the open hand.
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(PictureViewTest, ConvertsViewAndPicturePositions) {
    // Worked through: viewToPicture(200, 150) gives x = 200 / 0.5 = 400 and y = (150 - 75) / 0.5 =
    // 150. pictureToView(800, 300) gives (400, 75 + 150).
    view.setImage(solid(800, 300, Qt::red)); // 50 %, drawn 400 x 150 from y 75
    EXPECT_EQ(view.viewToPicture({200, 150}), QPointF(400, 150));
    EXPECT_EQ(view.viewToPicture({0, 75}), QPointF(0, 0));
    EXPECT_EQ(view.pictureToView({800, 300}), QPointF(400, 225));
    // The whole picture is visible, so there is nothing to drag and the cursor is the arrow.
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(PictureViewTest, DraggingScrollsWithTheClosedHand) {
    view.setAutoShrink(false);
    view.setImage(solid(1000, 1000, Qt::red));
    const QSize range = view.pictureLayout().scrollRange();
    // The range must exceed the 40 x 30 step below so that this step is not clamped.
    ASSERT_GT(range.width(), 100);
    ASSERT_GT(range.height(), 100);
    QWidget* port = view.viewport();
    EXPECT_EQ(port->cursor().shape(), Qt::OpenHandCursor);
    mouse(port, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    EXPECT_EQ(port->cursor().shape(), Qt::ClosedHandCursor);
    // Moving the hand 40 left and 30 up scrolls by the same amounts, so the picture follows the
    // hand.
    mouse(port, QEvent::MouseMove, {60, 70}, Qt::LeftButton);
    EXPECT_EQ(view.scrollOffset(), QPoint(40, 30));
    mouse(port, QEvent::MouseMove, {-2000, -2000}, Qt::LeftButton);
    // A move far past the edge clamps the offset to the scroll range instead of overshooting.
    EXPECT_EQ(view.scrollOffset(), QPoint(range.width(), range.height())); // held at the end
    mouse(port, QEvent::MouseButtonRelease, {-2000, -2000}, Qt::NoButton);
    EXPECT_EQ(port->cursor().shape(), Qt::OpenHandCursor);
}

// A wheel turn over the picture, in notches (positive away from the user).
void wheel(PictureView& view, QPoint angle, Qt::KeyboardModifiers modifiers = {}) {
    // The angle delta is in eighths of a degree, so 120 is one notch. No pixel delta is given, and
    // the event sits at the viewport centre.
    const QPointF at = view.viewport()->rect().center();
    QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), angle, Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
}

TEST_F(PictureViewTest, TheWheelScrollsAndWithCtrlAsksForAZoomStep) {
    view.setAutoShrink(false);
    view.setImage(solid(1600, 1200, Qt::red));
    // The spy keeps the bool argument of each zoom step for the checks below.
    QSignalSpy steps(&view, &PictureView::wheelZoomStep);
    const struct {
        const char* what;
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        // Negative angles turn towards the user and scroll down or right; Shift turns a vertical
        // turn into a sideways scroll.
        bool down, right; // scrolled further down or right
    } turns[] = {
        {"down", {0, -120}, Qt::NoModifier, true, false},
        {"right with Shift", {0, -120}, Qt::ShiftModifier, false, true},
        {"right by a sideways wheel", {-120, 0}, Qt::NoModifier, false, true},
    };
    for (const auto& t : turns) {
        const QPoint before = view.scrollOffset();
        wheel(view, t.angle, t.modifiers);
        const QPoint after = view.scrollOffset();
        EXPECT_EQ(after.y() > before.y(), t.down) << t.what;
        EXPECT_EQ(after.x() > before.x(), t.right) << t.what;
    }
    // Back up to the top.
    for (int i = 0; i < 100 && view.scrollOffset().y() > 0; ++i)
        wheel(view, {0, 120});
    EXPECT_EQ(view.scrollOffset().y(), 0);
    // Plain and Shift turns never ask for a zoom step.
    EXPECT_EQ(steps.count(), 0);

    // Ctrl zooms one step a notch, in when turned away; the view itself
    // does not scroll or zoom.
    const QPoint scroll = view.scrollOffset();
    // +120 gives one step in (true) and -240 gives two steps out. The following +60 is held back
    // until a second +60 completes a notch, which is why there are four steps in all.
    wheel(view, {0, 120}, Qt::ControlModifier);
    wheel(view, {0, -240}, Qt::ControlModifier);
    wheel(view, {0, 60}, Qt::ControlModifier); // half a notch: nothing yet
    ASSERT_EQ(steps.count(), 3);
    EXPECT_EQ(steps[0][0].toBool(), true);
    EXPECT_EQ(steps[1][0].toBool(), false);
    EXPECT_EQ(steps[2][0].toBool(), false);
    wheel(view, {0, 60}, Qt::ControlModifier);
    ASSERT_EQ(steps.count(), 4);
    EXPECT_EQ(steps[3][0].toBool(), true);
    EXPECT_EQ(view.scrollOffset(), scroll);
    EXPECT_DOUBLE_EQ(view.zoom(), 100);
}

TEST_F(PictureViewTest, ZoomKeepsTheCentredPointInTheCentre) {
    view.setAutoShrink(false);
    // With no scroll bars the viewport is the full 400 x 300, so its centre is (200, 150).
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setImage(solid(1000, 1000, Qt::red));
    // At 100 % the offset (300, 350) plus the centre (200, 150) shows picture (500, 500).
    view.setScrollOffset({300, 350}); // centre shows picture (500, 500)
    QSignalSpy zoomed(&view, &PictureView::zoomChanged);
    view.setZoom(200);
    EXPECT_EQ(zoomed.count(), 1);
    EXPECT_EQ(view.viewToPicture({200, 150}), QPointF(500, 500));
    // At 200 % picture point 500 lies at 1000, so the offset becomes 1000 - 200 and 1000 - 150.
    EXPECT_EQ(view.scrollOffset(), QPoint(800, 850));
}

TEST_F(PictureViewTest, PaintsBackgroundAndPictureWithEachFilter) {
    // A 200 x 200 view shows the 400 x 200 picture at 200 x 100, from y 50. The sample points sit
    // well away from the colour boundary at x 100, so every filter gives pure colours, and y 10 is
    // background.
    view.setBackgroundColour(Qt::green);
    view.resize(200, 200);
    view.setImage(halves(400, 200)); // 50 %: 200 x 100 from y 50
    for (int quality : {0, 1, 2}) {
        view.setDisplayQuality(quality);
        const QImage image = shot();
        EXPECT_EQ(image.pixelColor(100, 10), QColor(Qt::green)) << quality;
        EXPECT_EQ(image.pixelColor(40, 100), QColor(Qt::red)) << quality;
        EXPECT_EQ(image.pixelColor(160, 100), QColor(Qt::blue)) << quality;
    }
}

TEST_F(PictureViewTest, LanczosFilterAveragesAndIsMadeOncePerSize) {
    view.resize(200, 200);
    view.setImage(checkerboard(400, 400)); // 50 %
    // Nearest-neighbour makes no scaled copy, so the key stays that of an empty image.
    view.setDisplayQuality(0);
    const int nearest = qGray(shot().pixel(100, 100));
    EXPECT_TRUE(nearest == 0 || nearest == 255) << nearest;
    EXPECT_EQ(view.scaledCacheKey(), QImage().cacheKey());

    view.setDisplayQuality(2);
    // The key changes once the Lanczos picture is ready. qWaitFor keeps processing events while it
    // polls.
    shot(); // drawn bilinear while the Lanczos picture is made elsewhere
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.scaledCacheKey() != 0; }));
    const int lanczos = qGray(shot().pixel(100, 100));
    // Averaging the checkerboard gives grey near 128.
    EXPECT_NEAR(lanczos, 128, 20);
    const qint64 first = view.scaledCacheKey();
    shot();
    EXPECT_EQ(view.scaledCacheKey(), first); // repaint reuses it
    view.setAutoShrink(false);
    // With auto shrink off, 40 % is a new drawn size, so the scaled copy is made again and gets a
    // new key.
    view.setZoom(40);
    shot();
    // Another size: made again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.scaledCacheKey() != first; }));
    const QImage smaller = shot();
    EXPECT_NEAR(qGray(smaller.pixel(100, 100)), 128, 20);
}

TEST_F(PictureViewTest, SelectionMovesResizesAndDarkensTheOutside) {
    view.setAutoShrink(false);
    // The 300 x 200 picture centred in 400 x 300 starts at ((400 - 300) / 2, (300 - 200) / 2).
    view.setImage(solid(300, 200, QColor(200, 200, 200))); // 100 %, origin (50, 50)
    view.setSelecting(true);
    view.setDarkenOutside(true);
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::CrossCursor);
    view.setSelection(QRect(100, 50, 100, 100)); // view (150, 100) to (250, 200)

    const QImage image = shot();
    EXPECT_EQ(image.pixelColor(200, 150), QColor(200, 200, 200)); // inside: untouched
    // (80, 80) lies on the picture but outside the selection, so its grey of 200 is darkened.
    EXPECT_LT(qGray(image.pixel(80, 80)), 150);                   // outside: darker
    // (249, 199) is the last pixel inside the bottom-right corner, where the grip is drawn.
    const QColor grip = image.pixelColor(249, 199);
    EXPECT_EQ(grip, QColor(0xF8, 0x98, 0x00));

    QSignalSpy changing(&view, &PictureView::selectionChanging);
    QSignalSpy released(&view, &PictureView::selectionReleased);
    // Moving the corner by (20, 30) makes 100 x 100 into 120 x 130. Changes are reported during
    // the moves, and one release reports the final rectangle.
    drag(view.viewport(), {250, 200}, {270, 230}); // bottom-right grip
    EXPECT_EQ(view.selection(), QRect(100, 50, 120, 130));
    EXPECT_GE(changing.count(), 1);
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.first().first().toRect(), QRect(100, 50, 120, 130));

    drag(view.viewport(), {200, 150}, {210, 140}); // inside: moves
    EXPECT_EQ(view.selection(), QRect(110, 40, 120, 130));
    // The move is clamped so the rectangle stays on the picture: x at most 300 - 120 = 180, y at
    // most 200 - 130 = 70.
    drag(view.viewport(), {200, 150}, {800, 800}); // moves only as far as the picture goes
    EXPECT_EQ(view.selection(), QRect(180, 70, 120, 130));
    // View (60, 60) to (80, 90) is picture (10, 10) to (30, 40).
    drag(view.viewport(), {60, 60}, {80, 90}); // outside: a new rectangle
    EXPECT_EQ(view.selection(), QRect(10, 10, 20, 30));
    drag(view.viewport(), {320, 220}, {5000, 5000}); // held inside the picture
    // The start is picture (270, 170) and the end is clamped to the corner (300, 200).
    EXPECT_EQ(view.selection(), QRect(270, 170, 30, 30));
}

} // namespace
