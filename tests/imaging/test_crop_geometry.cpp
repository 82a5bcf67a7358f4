/*
 * Checks the crop geometry rules against a 640 x 480 receiver: which pictures allow a Palvo crop,
 * how the edges changed by a drag pick a grip, how shapeCropRect bends a dragged rectangle to the
 * receiver's shape and the picture's edges, where a default selection goes, and how a selection is
 * trimmed and cut. Most tests are tables whose cases go through one function each, with the
 * PrintTo overloads making failed rectangles and sizes readable. The CropSession tests drive the
 * same rules through start, then press, changing and release in that order, and through a kind
 * switch.
 */
#include "imaging/CropGeometry.h"

#include <gtest/gtest.h>

#include <vector>

#include <optional>
#include <ostream>
#include <string>

// Readable rectangles and sizes in the failure messages.
void PrintTo(const QRect& r, std::ostream* os) {
    *os << '(' << r.left() << ", " << r.top() << ", " << r.width() << " x " << r.height() << ')';
}
// googletest uses these overloads when it prints a QRect or QSize, both in str() and when an
// EXPECT_EQ on them fails.
void PrintTo(const QSize& s, std::ostream* os) {
    *os << s.width() << " x " << s.height();
}

using namespace palvo;

namespace {

// Receiver size shared by every test. A Palvo crop is held to its 4:3 shape, and the expected
// rectangles treat 640 x 480, or 480 x 640 on its side, as the smallest allowed.
const QSize kReceiver(640, 480);

// Left, top, right, bottom (exclusive), as the rules are written.
QRect ltrb(int l, int t, int r, int b) {
    // Converts exclusive edges into QRect's position and size, so ltrb(100, 100, 500, 400) is
    // QRect(100, 100, 400, 300); QRect::right() of that rectangle reports 499, not 500.
    return {l, t, r - l, b - t};
}

template <typename T> std::string str(const T& value) {
    // Goes through googletest's printer and so through the PrintTo overloads above, giving a case
    // the same text in its message as in the failure itself.
    return ::testing::PrintToString(value);
}

} // namespace

TEST(CropRatio, ExtendedPrecisionProducts) {
    // The ratio is just below 4/3: 480 x ratio truncates to 639 and rounds to
    // 640; 646 / ratio lies just above 484.5 and rounds to 485 (in double it
    // would be 484.5 exactly and round to 484).
    const auto placed =
        defaultCropSelection(CropKind::Palvo, {1000, 800}, kReceiver, QRect(0, 0, 700, 480));
    // The next line dereferences the optional, so the test stops here if no placement came back.
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->size(), QSize(639, 480));
    // The right grip keeps the left edge, and the height follows from the 646-pixel width.
    const QRect shaped = shapeCropRect(
        {QRect(100, 100, 646, 480), {1000, 800}, kReceiver, CropKind::Palvo, gripRight, {}});
    EXPECT_EQ(shaped.height(), 485);
}

TEST(CropStart, PictureLargeEnoughForAPalvoCrop) {
    struct Case {
        QSize picture;
        bool allowed;
    };
    // A picture passes when it exceeds the receiver by at least two pixels on both sides in either
    // orientation: 642 x 482 and 482 x 642 pass, one pixel less on either side fails, 641 x 641 is
    // too small both ways, and 700 x 700 and 643 x 642 pass lying down.
    const std::vector<Case> cases = {
        {{641, 481}, false}, {{642, 482}, true}, {{642, 481}, false}, {{4000, 3000}, true},
        {{481, 700}, false}, {{482, 642}, true}, {{482, 641}, false}, {{700, 700}, true},
        {{641, 641}, false}, {{643, 642}, true}, {{0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pictureAllowsPalvoCrop(c.picture, kReceiver), c.allowed) << str(c.picture);
    // With false as the third argument the Palvo minimum is the receiver on its side, 480 x 640; a
    // free crop's minimum is 10 x 10 whatever the receiver.
    EXPECT_EQ(minimumCropSize(CropKind::Palvo, kReceiver, false), QSize(480, 640));
    EXPECT_EQ(minimumCropSize(CropKind::Free, kReceiver, true), QSize(10, 10));
}

TEST(CropDrag, GripFromTheEdgesThatChanged) {
    const QRect down = ltrb(100, 100, 500, 400);
    struct Case {
        QRect now;
        int grip;
    };
    // Each case shifts some of the four edges of down by 10. All four changed, or none, counts as
    // a move; otherwise a changed top pairs with a changed left before a changed right and then
    // stands alone, the bottom follows the same order, and a lone left comes before a lone right.
    const std::vector<Case> cases = {
        {ltrb(110, 90, 510, 410), gripMove},
        {ltrb(90, 90, 500, 400), gripTopLeft},
        {ltrb(100, 90, 510, 400), gripTopRight},
        {ltrb(100, 90, 500, 400), gripTop},
        {ltrb(90, 100, 500, 410), gripBottomLeft},
        {ltrb(100, 100, 510, 410), gripBottomRight},
        {ltrb(100, 100, 500, 410), gripBottom},
        {ltrb(90, 100, 500, 400), gripLeft},
        {ltrb(100, 100, 510, 400), gripRight},
        {down, gripMove},
        // The first rule that applies wins.
        {ltrb(90, 90, 510, 400), gripTopLeft},
        {ltrb(100, 90, 500, 410), gripTop},
        {ltrb(90, 100, 510, 400), gripLeft},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyCropDrag(down, c.now), c.grip) << str(c.now);
}

TEST(CropShape, EachGripKeepsTheOppositeSide) {
    // An 800 x 600 rectangle at (400, 300) of a 1600 x 1200 picture, each grip
    // pulled by 60 pixels of height or 80 of width.
    const QSize picture(1600, 1200);
    struct Case {
        int grip;
        QRect selection;
        QRect shaped;
    };
    // Pulled to 900 x 660, a corner comes out 880 x 660: the result follows the height and keeps
    // the opposite corner fixed. An edge grip keeps the opposite edge and centres the other axis
    // on the old centre, 800 across or 600 down, so 880 wide runs from 360 to 1240. A move keeps
    // the size when it already has the shape.
    const std::vector<Case> cases = {
        {gripBottomRight, ltrb(400, 300, 1300, 960), ltrb(400, 300, 1280, 960)},
        {gripTopRight, ltrb(400, 240, 1300, 900), ltrb(400, 240, 1280, 900)},
        {gripBottomLeft, ltrb(300, 300, 1200, 960), ltrb(320, 300, 1200, 960)},
        {gripTopLeft, ltrb(300, 240, 1200, 900), ltrb(320, 240, 1200, 900)},
        {gripBottom, ltrb(400, 300, 1200, 960), ltrb(360, 300, 1240, 960)},
        {gripTop, ltrb(400, 240, 1200, 900), ltrb(360, 240, 1240, 900)},
        {gripRight, ltrb(400, 300, 1280, 900), ltrb(400, 270, 1280, 930)},
        {gripLeft, ltrb(320, 300, 1200, 900), ltrb(320, 270, 1200, 930)},
        {gripMove, ltrb(500, 400, 1300, 1000), ltrb(500, 400, 1300, 1000)},
        // A portrait rectangle moved: the width follows the height, centred.
        {gripMove, ltrb(500, 400, 1100, 1200), ltrb(267, 400, 1334, 1200)},
        {gripPressed, ltrb(500, 400, 1100, 1200), ltrb(267, 400, 1334, 1200)},
        // A corner pulled past the picture's right edge: the width stops there
        // and the height follows (600 x 450), then grows to the minimum and
        // moves back inside.
        {gripBottomRight, ltrb(1000, 300, 1500, 900), ltrb(960, 300, 1600, 780)},
    };
    for (const auto& c : cases) {
        const QRect shaped =
            shapeCropRect({c.selection, picture, kReceiver, CropKind::Palvo, c.grip, {}});
        EXPECT_EQ(shaped, c.shaped) << "grip " << c.grip << " " << str(c.selection);
    }
}

TEST(CropShape, PictureEdgesAndTheLastGoodRectangle) {
    // Exactly the receiver's size at (100, 100), offered as the rectangle to fall back to in most
    // cases.
    const QRect good = ltrb(100, 100, 740, 580);
    struct Case {
        const char* what;
        QSize picture;
        int grip;
        QRect selection;
        std::optional<QRect> lastGood;
        CropKind kind;
        QRect shaped;
    };
    // Worked numbers: a 900-wide right pull on a 600-high picture needs 675 rows, so the height
    // stops at 600 and the width becomes 800; a 900-high bottom pull needs 1200 columns of a
    // 1000-wide picture, so the width stops at 1000 and the height becomes 750. A free crop of 5 x
    // 3 grows to 10 x 10, and since 995 plus 10 passes 1000 it moves left to 990.
    const std::vector<Case> cases = {
        {"bottom to 660 on a 1000-wide picture: 880 wide, centred",
         {1000, 800},
         gripBottom,
         ltrb(100, 100, 900, 760),
         good,
         CropKind::Palvo,
         ltrb(60, 100, 940, 760)},
        {"right edge past the height-limited size: height capped, width again",
         {1000, 600},
         gripRight,
         ltrb(0, 0, 900, 480),
         good,
         CropKind::Palvo,
         ltrb(0, 0, 800, 600)},
        {"shrunk below the receiver: back to the last good",
         {1000, 800},
         gripBottomRight,
         ltrb(100, 100, 700, 550),
         good,
         CropKind::Palvo,
         good},
        {"no last good: grown to the receiver",
         {1000, 800},
         gripBottomRight,
         ltrb(100, 100, 700, 550),
         std::nullopt,
         CropKind::Palvo,
         ltrb(100, 100, 740, 580)},
        {"bottom pulled until the width would pass the picture's",
         {1000, 1000},
         gripBottom,
         ltrb(100, 100, 900, 1000),
         std::nullopt,
         CropKind::Palvo,
         ltrb(0, 100, 1000, 850)},
        {"a selection starting outside keeps its size and moves inside",
         {1000, 800},
         gripMove,
         ltrb(-40, -30, 760, 570),
         good,
         CropKind::Palvo,
         ltrb(0, 0, 800, 600)},
        {"free crop: cut to the picture only",
         {1000, 800},
         gripBottomRight,
         ltrb(900, 700, 1100, 900),
         good,
         CropKind::Free,
         ltrb(900, 700, 1000, 800)},
        {"free crop: grown to 10 x 10 and moved inside",
         {1000, 800},
         gripTopLeft,
         ltrb(995, 2, 1000, 5),
         std::nullopt,
         CropKind::Free,
         ltrb(990, 2, 1000, 12)},
        {"free crop larger than the picture: the last good one",
         {6, 6},
         gripMove,
         ltrb(0, 0, 6, 6),
         ltrb(1, 1, 5, 5),
         CropKind::Free,
         ltrb(1, 1, 5, 5)},
        {"free crop larger than the picture, none good yet: kept within it",
         {6, 6},
         gripMove,
         ltrb(0, 0, 6, 6),
         std::nullopt,
         CropKind::Free,
         ltrb(0, 0, 6, 6)},
        {"portrait picture narrower than the receiver: kept within it",
         {482, 642},
         gripMove,
         ltrb(-150, -125, 850, 625),
         std::nullopt,
         CropKind::Palvo,
         ltrb(0, 140, 482, 620)},
    };
    // lastGood may be empty; then a rectangle that is too small grows to the minimum instead of
    // being replaced.
    for (const auto& c : cases) {
        const QRect shaped =
            shapeCropRect({c.selection, c.picture, kReceiver, c.kind, c.grip, c.lastGood});
        EXPECT_EQ(shaped, c.shaped) << c.what;
    }
}

TEST(CropPlacement, DefaultSelection) {
    struct Case {
        const char* what;
        CropKind kind;
        QSize picture;
        QRect wished;
        bool keepVisible;
        QPoint scroll;
        std::optional<QRect> placed;
    };
    // Worked numbers: the first free crop is a 480-pixel square placed at (1000 - 480) / 2 = 260
    // and (800 - 480) / 2 = 160; a 200 x 100 start at (950, 750) runs past the picture and becomes
    // a 100 x 100 square at (450, 350); with keepVisible and a scroll of (1500, 1000) the square
    // lands 10 pixels inside the scrolled corner. A 600 x 450 picture cannot hold a Palvo crop, so
    // nothing comes back.
    const std::vector<Case> cases = {
        {"kind switch of a 700 x 480 free crop",
         CropKind::Palvo,
         {1000, 800},
         QRect(100, 100, 700, 480),
         false,
         {},
         QRect(100, 100, 639, 480)},
        {"first free crop: a centred square of the smaller side",
         CropKind::Free,
         {1000, 800},
         QRect(-1, -1, 600, 480),
         true,
         {},
         QRect(260, 160, 480, 480)},
        {"a portrait wish: the width raised to the portrait minimum",
         CropKind::Palvo,
         {1000, 800},
         QRect(10, 10, 300, 400),
         false,
         {},
         QRect(10, 10, 480, 639)},
        {"a start that does not fit is centred",
         CropKind::Free,
         {1000, 800},
         QRect(950, 750, 200, 100),
         false,
         {},
         QRect(450, 350, 100, 100)},
        {"keep visible: a start before the scroll offset moves past it",
         CropKind::Free,
         {3000, 2000},
         QRect(-1, -1, 300, 200),
         true,
         QPoint(1500, 1000),
         QRect(1510, 1010, 200, 200)},
        {"the picture is smaller than the rectangle",
         CropKind::Palvo,
         {600, 450},
         QRect(0, 0, 300, 200),
         false,
         {},
         std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            defaultCropSelection(c.kind, c.picture, kReceiver, c.wished, c.keepVisible, c.scroll),
            c.placed)
            << c.what;
    }
    // 60 percent of a fully visible 1000 x 800 picture asks for 600 x 480.
    EXPECT_EQ(freeCropStartSize({1000, 800}, {1000, 800}, {1200, 900}, 60), QSize(600, 480));
    // A picture wider than the view: its drawn width counts.
    EXPECT_EQ(freeCropStartSize({4000, 800}, {1000, 200}, {1200, 900}, 60), QSize(600, 480));
    // The receiver's shape fitted into the view, centred.
    EXPECT_EQ(receiverCropInView({1000, 800}, kReceiver), QRect(0, 25, 1000, 750));
}

TEST(CropCut, TrimToTheReceiver) {
    const QSize picture(1000, 800);
    struct Case {
        QRect selection;
        CropKind kind;
        QRect cut;
    };
    // Palvo selections are trimmed to exactly 640 x 480 only when both sides exceed the receiver
    // by less than ten pixels, as 645 x 483 and 649 x 489 do; 650 wide, or exactly 480 high, keeps
    // the selection. A free selection is only cut to the picture, so 200 x 200 at (900, 700) keeps
    // 100 x 100.
    const std::vector<Case> cases = {
        {QRect(10, 10, 645, 483), CropKind::Palvo, QRect(10, 10, 640, 480)},
        {QRect(10, 10, 649, 489), CropKind::Palvo, QRect(10, 10, 640, 480)},
        {QRect(10, 10, 650, 483), CropKind::Palvo, QRect(10, 10, 650, 483)},
        {QRect(10, 10, 645, 480), CropKind::Palvo, QRect(10, 10, 645, 480)},
        {QRect(10, 10, 645, 483), CropKind::Free, QRect(10, 10, 645, 483)},
        {QRect(900, 700, 200, 200), CropKind::Free, QRect(900, 700, 100, 100)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cropCutRect(c.selection, picture, kReceiver, c.kind), c.cut) << str(c.selection);

    QImage image(1000, 800, QImage::Format_RGB888);
    image.fill(Qt::blue);
    // A single red marker at the cut's top-left corner shows that cropping keeps the selection's
    // origin: it must reach (0, 0) of the result.
    image.setPixelColor(10, 10, Qt::red);
    const QImage cut = cropPicture(
        image, cropCutRect(QRect(10, 10, 645, 483), picture, kReceiver, CropKind::Palvo));
    EXPECT_EQ(cut.size(), QSize(640, 480));
    EXPECT_EQ(cut.pixelColor(0, 0), QColor(Qt::red));
    // A rectangle entirely outside the picture yields a null image.
    EXPECT_TRUE(cropPicture(image, QRect(2000, 0, 10, 10)).isNull());
}

TEST(CropSession, DragsShapedOnRelease) {
    const QSize picture(1000, 800);
    CropSession session(CropKind::Palvo, picture, kReceiver);
    QRect shown = session.start(ltrb(100, 100, 900, 700));
    EXPECT_EQ(shown, ltrb(100, 100, 900, 700));

    // The bottom edge dragged to a height of 660: the width follows, centred.
    session.press(shown);
    // Four reports of the moving bottom edge are enough for the session to settle on a grip.
    for (int bottom : {710, 720, 740, 760})
        session.changing(ltrb(100, 100, 900, bottom));
    EXPECT_EQ(session.grip(), gripBottom);
    shown = session.release(ltrb(100, 100, 900, 760));
    EXPECT_EQ(shown, ltrb(60, 100, 940, 760));

    // Shrunk by the corner below the receiver's size: it snaps back to the
    // last rectangle that was large enough.
    session.press(shown);
    // The last report still at least 640 x 480 is 700 x 500; shaped by its height it becomes 667 x
    // 500 (500 x 4 / 3 = 666.7, rounded), and the release returns that instead of the 540 x 400
    // final report.
    const std::vector<QRect> drag = {ltrb(60, 100, 900, 720), ltrb(60, 100, 850, 680),
                                     ltrb(60, 100, 760, 600), ltrb(60, 100, 600, 500)};
    for (const QRect& r : drag)
        session.changing(r);
    EXPECT_EQ(session.grip(), gripBottomRight);
    shown = session.release(drag.back());
    EXPECT_EQ(shown, ltrb(60, 100, 727, 600));
    EXPECT_EQ(session.lastGood(), shown);

    // Two reports after a press are not yet a drag: a release then moves.
    session.press(shown);
    session.changing(ltrb(60, 100, 700, 600));
    session.changing(ltrb(60, 100, 700, 610));
    EXPECT_EQ(session.grip(), gripPressed);
    // Reports after the release are ignored.
    (void)session.release(shown);
    session.changing(ltrb(0, 0, 100, 100));
    EXPECT_EQ(session.lastGood(), shown);
}

TEST(CropSession, KindSwitch) {
    // A 700 x 480 free crop turned into a Palvo crop: placed 639 x 480, then
    // widened to the receiver's 640 x 480.
    CropSession session(CropKind::Free, {1000, 800}, kReceiver);
    // start hands back a rectangle that already fits the rules unchanged.
    const QRect free = session.start(QRect(100, 100, 700, 480));
    EXPECT_EQ(free, QRect(100, 100, 700, 480));
    const auto palvo = session.switchKind(CropKind::Palvo, free);
    ASSERT_TRUE(palvo);
    EXPECT_EQ(palvo->size(), QSize(640, 480));
    EXPECT_EQ(session.kind(), CropKind::Palvo);

    // Too small a picture for the new kind: refused, the kind stays.
    CropSession small(CropKind::Free, {600, 450}, kReceiver);
    const QRect rect = small.start(QRect(10, 10, 300, 200));
    EXPECT_FALSE(small.switchKind(CropKind::Palvo, rect));
    EXPECT_EQ(small.kind(), CropKind::Free);
}
