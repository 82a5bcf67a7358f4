// Per-channel automatic levels.
#include "imaging/HistogramLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace palvo;

namespace {

QImage filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

void setPixel(QImage& image, int x, int y, int r, int g, int b) {
    uchar* p = image.scanLine(y) + x * 3;
    p[0] = uchar(r);
    p[1] = uchar(g);
    p[2] = uchar(b);
}

int redAt(const QImage& image, int x, int y) {
    return image.constScanLine(y)[x * 3];
}

// The stretch worked out in integers: the double factor 255 / (hi - lo) is
// m x 2^e with an integer m, so its exact product with (c - lo) is
// m x (c - lo) x 2^e, rounded to the nearest integer with halves to even.
int exactStretch(int c, int lo, int hi) {
    // Equal limits use the factor 255, so with lo = hi = 90 the value 91 gives 1 x 255 = 255 and
    // the value 89 gives a negative product and so 0.
    const double factor = hi == lo ? 255.0 : 255.0 / double(hi - lo);
    int e = 0;
    const double fraction = std::frexp(factor, &e); // factor = fraction x 2^e
    // frexp returns a fraction in [0.5, 1), so shifting it up 53 bits gives the double's whole
    // mantissa as an exact integer m. Lowering e by 53 keeps factor = m x 2^e exactly.
    const auto m = std::int64_t(std::ldexp(fraction, 53));
    e -= 53;
    // m is below 2^53 and c - lo is at most 255, so the product stays below 2^61 and cannot
    // overflow int64.
    const std::int64_t product = m * std::int64_t(c - lo);
    // A value at or below lo stretches to 0.
    if (product <= 0) {
        return 0;
    }
    std::int64_t whole = product;
    if (e < 0) {
        // unit is 2^-e. Shifting right gives the whole part and masking gives the dropped bits.
        // rest is compared with half unit, and an exact half rounds up only when the whole part is
        // odd.
        const std::int64_t unit = std::int64_t(1) << -e;
        whole = product >> -e;
        const std::int64_t rest = product & (unit - 1);
        const std::int64_t half = unit >> 1;
        if (rest > half || (rest == half && (whole & 1) != 0)) {
            ++whole;
        }
    } else {
        whole = product << e;
    }
    // Values above hi give products past 255 and are clamped.
    return whole > 255 ? 255 : int(whole);
}

} // namespace

// Checks all 256 x 256 x 256 triples with lo <= hi. The loop stops at the first mismatch so that
// one fault does not flood the output.
TEST(AutoLevels, StretchRoundsTheExactProductOfTheFactor) {
    // Every pair of limits and every value, against the integer reference.
    for (int lo = 0; lo < 256; ++lo) {
        for (int hi = lo; hi < 256; ++hi) {
            for (int c = 0; c < 256; ++c) {
                const int expected = exactStretch(c, lo, hi);
                if (stretchValue(c, lo, hi) != expected) {
                    ADD_FAILURE() << "lo " << lo << " hi " << hi << " c " << c << ": "
                                  << stretchValue(c, lo, hi) << ", expected " << expected;
                    return;
                }
            }
        }
    }
    // Products that fall just below a half once the factor is held in double
    // precision: 255 / 50 and 255 / 18 are a little below 5.1 and 14.1666...
    EXPECT_EQ(stretchValue(5, 0, 50), 25);
    EXPECT_EQ(stretchValue(9, 0, 18), 127);
}

TEST(AutoLevels, RedSpreadEvenlyOver20To230) {
    // 211 columns, one per red level 20..230, ten rows.
    QImage image(211, 10, QImage::Format_RGB888);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 211; ++x) {
            setPixel(image, x, y, 20 + x, 128, 128);
        }
    }
    const auto h = GetHistogram(image, image.rect());
    ASSERT_TRUE(h);
    EXPECT_EQ(LowClipLevel(h->red, kDarkClipFraction), 20);
    EXPECT_EQ(HighClipLevel(h->red, kBrightClipFraction), 230);
    EXPECT_EQ(stretchValue(95, 20, 230), 91);   // 75 x 255 / 210 = 91.07
    EXPECT_EQ(stretchValue(125, 20, 230), 127); // just below 127.5 in double precision
    ASSERT_TRUE(AutoLevels(image));
    // Column 75 holds red 95, and column 105 holds red 125.
    EXPECT_EQ(redAt(image, 95 - 20, 5), 91);
    EXPECT_EQ(redAt(image, 125 - 20, 5), 127);
    // Column 0 holds the low limit 20, which maps to 0. Column 210 holds the high limit 230, which
    // maps to 255.
    EXPECT_EQ(redAt(image, 0, 5), 0);
    EXPECT_EQ(redAt(image, 210, 5), 255);
}

TEST(AutoLevels, ClipCountsOfAThousandPixelPicture) {
    // Dark clip count 2, bright clip count 4.
    struct Case {
        int strayBlack, strayWhite, low, high;
    };
    // Two stray blacks in 1000 pixels leave the low limit at 50 and three move it to 0. Four stray
    // whites leave the high limit at 50 and five move it to 255.
    const Case cases[] = {{2, 0, 50, 50}, {3, 0, 0, 50}, {0, 4, 50, 50}, {0, 5, 50, 255}};
    for (const Case& c : cases) {
        QImage image = filled(100, 10, qRgb(50, 50, 50));
        for (int i = 0; i < c.strayBlack; ++i) {
            setPixel(image, 10 + i, 5, 0, 0, 0);
        }
        for (int i = 0; i < c.strayWhite; ++i) {
            setPixel(image, 30 + i, 5, 255, 255, 255);
        }
        const auto h = GetHistogram(image, image.rect());
        ASSERT_TRUE(h);
        // 100 x 10 pixels.
        EXPECT_EQ(h->red.total(), 1000);
        EXPECT_EQ(LowClipLevel(h->red, kDarkClipFraction), c.low) << c.strayBlack;
        EXPECT_EQ(HighClipLevel(h->red, kBrightClipFraction), c.high) << c.strayWhite;
    }
}

TEST(AutoLevels, ClipLevelsOfEmptyAndSingleLevelHistograms) {
    TefgHistogram empty;
    // With no counts the limits come out crossed: low 255, high 0.
    EXPECT_EQ(LowClipLevel(empty, 0.002), 255);
    EXPECT_EQ(HighClipLevel(empty, 0.004), 0);
    TefgHistogram one;
    one.counts[77] = 1;
    EXPECT_EQ(LowClipLevel(one, 0.002), 77);
    EXPECT_EQ(HighClipLevel(one, 0.004), 77);
}

TEST(AutoLevels, UniformPictureBecomesBlack) {
    // Each channel has one level, so lo = hi for each, and stretchValue(v, v, v) = 0 turns every
    // channel black.
    QImage image = filled(40, 30, qRgb(90, 160, 220));
    ASSERT_TRUE(AutoLevels(image));
    EXPECT_EQ(image, filled(40, 30, qRgb(0, 0, 0)));
    // With equal limits the level itself goes to 0, everything above to 255.
    EXPECT_EQ(stretchValue(90, 90, 90), 0);
    EXPECT_EQ(stretchValue(91, 90, 90), 255);
    EXPECT_EQ(stretchValue(89, 90, 90), 0);
}

TEST(AutoLevels, TopLeftPixelCarriesTheCorrectedColourOfItsRightNeighbour) {
    QImage image(50, 40, QImage::Format_RGB888);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 50; ++x) {
            setPixel(image, x, y, (x * 5) % 256, (y * 6) % 256, (x + y) % 256);
        }
    }
    // The corner gets an extreme colour. Its right neighbour starts as (5, 0, 1), and after
    // correction both must hold the same value.
    setPixel(image, 0, 0, 255, 0, 255);
    ASSERT_TRUE(AutoLevels(image));
    EXPECT_EQ(image.pixel(0, 0), image.pixel(1, 0));
}

TEST(AutoLevels, OnlyTwentyFourBitPicturesAreCorrected) {
    for (QImage::Format format : {QImage::Format_Indexed8, QImage::Format_RGB32,
                                  QImage::Format_Grayscale8, QImage::Format_ARGB32}) {
        // Each non-24-bit copy is kept beside an unchanged original, so the test can check that
        // AutoLevels leaves it untouched.
        QImage image = filled(20, 20, qRgb(90, 90, 90)).convertToFormat(format);
        const QImage before = image;
        EXPECT_FALSE(AutoLevels(image)) << int(format);
        EXPECT_EQ(image, before);
        EXPECT_FALSE(GetHistogram(image, image.rect()));
        try {
            StretchLevels(image, 0, 10, 0, 10, 0, 10);
            ADD_FAILURE() << "no error for format " << int(format);
        } catch (const EHistogramError& e) {
            // StretchLevels fails with the message GetHistogram gives.
            EXPECT_STREQ(e.what(), "GetHistogram:  Bitmap must be 24-bit.");
        }
    }
    QImage null;
    EXPECT_FALSE(AutoLevels(null));
}

TEST(AutoLevels, HistogramOfARectangleCountsOnlyThatArea) {
    QImage image = filled(10, 10, qRgb(10, 20, 30));
    setPixel(image, 5, 5, 200, 100, 50);
    // The rectangle covers columns and rows 4 to 6: nine pixels, including the changed one at (5,
    // 5).
    const auto h = GetHistogram(image, QRect(4, 4, 3, 3));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->red.total(), 9);
    EXPECT_EQ(h->red.counts[200], 1);
    // Intensity is the integer mean of the three channels: (200 + 100 + 50) / 3 = 116, and the
    // other eight pixels give (10 + 20 + 30) / 3 = 20.
    EXPECT_EQ(h->intensity.counts[(200 + 100 + 50) / 3], 1);
    EXPECT_EQ(h->intensity.counts[20], 8);
}
