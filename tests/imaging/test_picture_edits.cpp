// The edits of the picture being edited: Quick Fix and red-eye removal.
#include "ImagingTestUtil.h"

#include "imaging/HistogramLibrary.h"
#include "imaging/PictureEdits.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace palvo;
using namespace palvo::test;

namespace {

QRgb at(const QImage& image, int x, int y) {
    return image.pixel(x, y);
}

} // namespace

// --- Quick Fix

TEST(QuickFix, StretchesEveryChannelAndLeavesItsInputAlone) {
    // Red spread evenly over 20..230 (ten pixels of each value); green and
    // blue each a single value, so their two limits are equal.
    QImage picture(211, 10, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            setRgb(picture, x, y, 20 + x, 80, 200);
        }
    }
    const QImage before = picture.copy();
    const QImage fixed = quickFix(picture);
    EXPECT_EQ(picture, before);
    ASSERT_EQ(fixed.size(), picture.size());
    // Red: limits 20 and 230, factor 255 / 210 held in double precision.
    EXPECT_EQ(qRed(at(fixed, 95 - 20, 5)), 91);
    EXPECT_EQ(qRed(at(fixed, 125 - 20, 5)), 127);
    EXPECT_EQ(qRed(at(fixed, 0, 5)), 0);
    EXPECT_EQ(qRed(at(fixed, 210, 9)), 255);
    // The top-left pixel took its right-hand neighbour's colour first.
    EXPECT_EQ(qRed(at(fixed, 0, 0)), 1);
    // A channel with equal limits falls back to the factor 255: its one value
    // becomes 0 in every pixel, so the whole picture was corrected, not only
    // the first pixel visited.
    for (int y = 0; y < fixed.height(); ++y) {
        for (int x = 0; x < fixed.width(); ++x) {
            ASSERT_EQ(qGreen(at(fixed, x, y)), 0) << x << "," << y;
            ASSERT_EQ(qBlue(at(fixed, x, y)), 0) << x << "," << y;
        }
    }
    // The same correction as the upload preparation's.
    QImage upload = picture.copy();
    ASSERT_TRUE(AutoLevels(upload));
    EXPECT_EQ(fixed, upload);
}

TEST(QuickFix, UniformPictureBecomesBlackAndOtherFormatsStayAsTheyAre) {
    EXPECT_EQ(quickFix(solidImage(40, 30, qRgb(120, 80, 200))), solidImage(40, 30, qRgb(0, 0, 0)));
    QImage indexed(8, 8, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50)});
    indexed.fill(1);
    EXPECT_EQ(quickFix(indexed), indexed);
    EXPECT_TRUE(quickFix(QImage()).isNull());
}

// --- red-eye

TEST(RedEye, StrengthOverTheMaskAndTheRedness) {
    const QRect area(0, 0, 100, 100);
    struct Case {
        const char* what;
        int x, y, r, g, b;
        double expected;
    };
    const Case cases[] = {
        {"strong red at the centre", 49, 49, 200, 30, 40, 1.0},
        {"strong red 0.7 of the way out", 84, 49, 200, 30, 40, 1.0},
        {"strong red 0.85 of the way out", 92, 49, 200, 30, 40, 0.6},
        {"strong red in the corner", 0, 0, 200, 30, 40, 0.0},
        {"strong red just outside the ellipse", 95, 80, 200, 30, 40, 0.0},
        {"just red", 49, 49, 151, 100, 90, 1.0 / 66},
        {"exactly 1.5 times green", 49, 49, 150, 100, 90, 0.0},
        {"skin", 49, 49, 220, 170, 140, 0.0},
        {"white", 49, 49, 255, 255, 255, 0.0},
        {"pure red on black", 49, 49, 255, 0, 0, 1.0},
        {"dark red, ramp halfway", 49, 49, 43, 20, 0, 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(redEyeStrength(area, c.x, c.y, c.r, c.g, c.b), c.expected, 0.01) << c.what;
    }
}

TEST(RedEye, OnlyRedInsideTheAreaChangesAndGreenAndBlueNever) {
    // A pattern of red eyes, skin, borderline and grey pixels all over.
    const int kinds[][3] = {{200, 30, 40}, {220, 170, 140}, {150, 100, 90},
                            {151, 100, 90}, {90, 90, 90},   {255, 0, 0}};
    QImage picture(60, 50, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int* k = kinds[(x + 2 * y) % 6];
            setRgb(picture, x, y, k[0], k[1], k[2]);
        }
    }
    const QImage before = picture.copy();
    const QRect area(10, 12, 30, 24);
    const QImage fixed = removeRedEye(picture, {area});
    EXPECT_EQ(picture, before);
    ASSERT_EQ(fixed.size(), picture.size());
    int changed = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb was = at(before, x, y);
            const QRgb now = at(fixed, x, y);
            ASSERT_EQ(qGreen(now), qGreen(was));
            ASSERT_EQ(qBlue(now), qBlue(was));
            const bool red = qRed(was) > 1.5 * std::max(qGreen(was), qBlue(was));
            if (!area.contains(x, y) || !red) {
                ASSERT_EQ(now, was) << x << "," << y;
                continue;
            }
            // Red only comes down, never below the mean of green and blue.
            const int mean = (qGreen(was) + qBlue(was)) / 2;
            ASSERT_LE(qRed(now), qRed(was));
            ASSERT_GE(qRed(now), mean);
            changed += qRed(now) != qRed(was);
        }
    }
    EXPECT_GT(changed, 100);
    // In the middle a red eye loses its red entirely.
    const int cx = 24;
    const int cy = 24;
    ASSERT_EQ(qRed(at(before, cx, cy)), 200) << "the pattern put a red eye pixel there";
    EXPECT_EQ(at(fixed, cx, cy), qRgb(35, 30, 40));
    // Near the rim of the ellipse only part of the red goes.
    const int rimX = 38; // 0.9 of the way to the ellipse's right end
    ASSERT_EQ(qRed(at(before, rimX, 26)), 200);
    EXPECT_GT(qRed(at(fixed, rimX, 26)), 35);
    EXPECT_LT(qRed(at(fixed, rimX, 26)), 200);
}

TEST(RedEye, AreaBeyondThePictureIsClippedAndAnEmptyAreaChangesNothing) {
    const QImage picture = solidImage(20, 20, qRgb(200, 30, 40));
    const QImage corner = removeRedEye(picture, {QRect(10, 10, 20, 20)});
    // The ellipse of the whole area asked for: its centre is the picture's
    // corner (19, 19), which loses its red; the opposite corner of the
    // clipped part lies outside the ellipse.
    EXPECT_EQ(at(corner, 19, 19), qRgb(35, 30, 40));
    EXPECT_EQ(at(corner, 10, 10), qRgb(200, 30, 40));
    EXPECT_EQ(at(corner, 5, 5), qRgb(200, 30, 40));
    EXPECT_EQ(removeRedEye(picture, {QRect(30, 30, 10, 10)}), picture);
    EXPECT_EQ(removeRedEye(picture, {QRect()}), picture);
    EXPECT_EQ(removeRedEye(picture, {QRect(-50, -50, 10, 10)}), picture);
}

TEST(RedEye, FirstSquareFromTheVisiblePartOfThePicture) {
    const struct {
        QSize drawn;
        double zoom;
        QPoint scroll;
        QRect square;
    } cases[] = {
        // 800 x 600 shown whole at 100 %: a tenth of 600, at 30 % and 40 %.
        {{800, 600}, 100, {0, 0}, {240, 240, 60, 60}},
        // Half size: the visible picture pixels count, not the view's.
        {{400, 300}, 50, {0, 0}, {240, 240, 60, 60}},
        // A zoom of 66.7 % counts as 66 %: 500 x 400 drawn is 757 x 606.
        {{500, 400}, 66.7, {0, 0}, {227, 242, 61, 61}},
        // Scrolled 100 x 50 view pixels at 200 %: 50 x 25 picture pixels on.
        {{600, 400}, 200, {100, 50}, {140, 105, 20, 20}},
        // Never smaller than 10; 0.1 x 75 = 7.5 would be 8.
        {{75, 90}, 100, {0, 0}, {22, 36, 10, 10}},
        // 125 x 0.1 = 12.5 rounds to the even 12.
        {{125, 200}, 100, {0, 0}, {37, 80, 12, 12}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redEyeFirstSquare(c.drawn, c.zoom, c.scroll), c.square)
            << c.drawn.width() << "x" << c.drawn.height() << " at " << c.zoom;
}

TEST(RedEye, ASquareLetGoOutsideMovesBackInKeepingItsSize) {
    const QSize picture(100, 80);
    const struct {
        QRect released;
        QRect kept;
    } cases[] = {
        {{10, 10, 20, 20}, {10, 10, 20, 20}}, // inside: unchanged
        {{90, 10, 20, 20}, {80, 10, 20, 20}}, // beyond the right edge
        {{-5, 70, 20, 20}, {0, 60, 20, 20}},  // before the left, below the bottom
        {{10, -8, 20, 20}, {10, 0, 20, 20}},  // above the top
        {{0, 0, 120, 20}, {0, 0, 120, 20}},   // wider than the picture: starts at 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(keepInsidePicture(c.released, picture), c.kept) << c.released.x();
}
