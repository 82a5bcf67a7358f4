#include "imaging/CardLayout.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

void PrintTo(const QRect& r, std::ostream* os) {
    *os << '(' << r.left() << ", " << r.top() << ", " << r.width() << " x " << r.height() << ')';
}

using namespace palvo;

namespace {

// A picture whose left part is red and right part blue, split at column split.
QImage halves(QSize size, int split) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(QRect(0, 0, split, size.height()), Qt::red);
    return image;
}

// The same, split across at row split: top red, bottom blue.
QImage layers(QSize size, int split) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(QRect(0, 0, size.width(), split), Qt::red);
    return image;
}

bool reddish(QColor c) {
    return c.red() > 200 && c.blue() < 60;
}
bool bluish(QColor c) {
    return c.blue() > 200 && c.red() < 60;
}

TextProperties cardText() {
    TextProperties text;
    text.text = QStringLiteral("Greetings from the coast");
    text.textColour = Qt::yellow;
    text.backgroundColour = QColor(0, 128, 0);
    text.fontSize = 24;
    return text;
}

} // namespace

TEST(CardLayout, PanelsOfTheReceiver) {
    struct Case {
        CardLayout layout;
        QSize receiver;
        QRect picture;
        QRect text;
    };
    const std::vector<Case> cases = {
        {CardLayout::PostcardLeft, {640, 480}, QRect(333, 0, 307, 480), QRect(0, 0, 332, 480)},
        {CardLayout::PostcardRight, {640, 480}, QRect(0, 0, 307, 480), QRect(307, 0, 332, 480)},
        {CardLayout::CaptionTop, {640, 480}, QRect(0, 39, 640, 441), QRect(0, 0, 640, 38)},
        {CardLayout::CaptionBottom, {640, 480}, QRect(0, 0, 640, 441), QRect(0, 441, 640, 38)},
        // 0.52 x 800 is whole and comes out one lower; 0.48 x 800 does not.
        {CardLayout::PostcardRight, {800, 600}, QRect(0, 0, 384, 600), QRect(384, 0, 415, 600)},
        // 0.08 x 600 = 48 likewise; 0.92 x 600 = 552 stays.
        {CardLayout::CaptionBottom, {800, 600}, QRect(0, 0, 800, 552), QRect(0, 552, 800, 47)},
    };
    for (const auto& c : cases) {
        const CardPanels panels = cardPanels(c.layout, c.receiver);
        EXPECT_EQ(panels.picture, c.picture) << int(c.layout) << " " << c.receiver.width();
        EXPECT_EQ(panels.text, c.text) << int(c.layout) << " " << c.receiver.width();
    }
    EXPECT_EQ(cardUndoCaption(CardLayout::PostcardLeft), "Create Postcard");
    EXPECT_EQ(cardUndoCaption(CardLayout::CaptionTop), "Add Caption");
}

TEST(CardLayout, PictureCoversItsPanel) {
    struct Case {
        QSize picture;
        QSize panel;
        CoverPlacement cover;
    };
    const std::vector<Case> cases = {
        // The height ratio 6.25 is the smaller: 640 x 480 at x = -166.
        {{4000, 3000}, {307, 480}, {{640, 480}, {-166, 0}}},
        // The width ratio 4.6875 is the smaller: 640 x 853 at y = -206.
        {{3000, 4000}, {640, 441}, {{640, 853}, {0, -206}}},
        // Equal ratios: the height's; a smaller picture is enlarged.
        {{320, 240}, {640, 480}, {{640, 480}, {0, 0}}},
        {{100, 50}, {307, 480}, {{960, 480}, {-326, 0}}},
        {{0, 50}, {307, 480}, {{0, 0}, {0, 0}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(coverPlacement(c.picture, c.panel), c.cover) << c.picture.width();
}

TEST(CardLayout, CardIsTheReceiversSizeWithBothPanels) {
    const QSize receiver(640, 480);
    const TextProperties text = cardText();
    // The middle of a 4000 x 3000 picture split at its centre column shows in
    // the 307-wide panel: the split lands at 320 - 166 = 154.
    const QImage picture = halves({4000, 3000}, 2000);

    const QImage right = composeCard(picture, CardLayout::PostcardRight, receiver, text);
    ASSERT_EQ(right.size(), receiver);
    EXPECT_EQ(right.format(), QImage::Format_RGB888);
    EXPECT_TRUE(reddish(right.pixelColor(150, 240)));
    EXPECT_TRUE(bluish(right.pixelColor(158, 240)));
    // The text panel spans 307 to 638 in the background colour; the last
    // column, left by the two truncated panels, shows the background too.
    EXPECT_EQ(right.pixelColor(310, 2), text.backgroundColour);
    EXPECT_EQ(right.pixelColor(639, 240), text.backgroundColour);
    int textPixels = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 307; x < 639; ++x)
            textPixels += right.pixelColor(x, y) == QColor(Qt::yellow);
    EXPECT_GT(textPixels, 50);

    const QImage left = composeCard(picture, CardLayout::PostcardLeft, receiver, text);
    ASSERT_EQ(left.size(), receiver);
    EXPECT_EQ(left.pixelColor(332, 240), text.backgroundColour); // the strip
    EXPECT_TRUE(reddish(left.pixelColor(333 + 150, 240)));
    EXPECT_TRUE(bluish(left.pixelColor(333 + 158, 240)));

    // A portrait picture in a caption: the split row 2000 of 4000 lands at
    // 853 / 2 - 206 = 220 of the 441-high panel.
    const QImage caption =
        composeCard(layers({3000, 4000}, 2000), CardLayout::CaptionBottom, receiver, text);
    ASSERT_EQ(caption.size(), receiver);
    EXPECT_TRUE(reddish(caption.pixelColor(320, 216)));
    EXPECT_TRUE(bluish(caption.pixelColor(320, 224)));
    EXPECT_EQ(caption.pixelColor(2, 442), text.backgroundColour);
    EXPECT_EQ(caption.pixelColor(2, 479), text.backgroundColour);
}

TEST(CardLayout, LongStripShowsItsMiddleWithoutScalingTheWhole) {
    // 20000 x 20 covers a 307 x 480 panel scaled 24 times: 480000 pixels wide
    // in full, of which the panel shows the middle; the split at the centre
    // lands at the panel's middle column 153.
    const QImage strip = halves({20000, 20}, 10000);
    const CoverPlacement cover = coverPlacement(strip.size(), {307, 480});
    EXPECT_EQ(cover.scaled, QSize(480000, 480));
    const QImage panel = coverPanel(strip, {307, 480});
    ASSERT_EQ(panel.size(), QSize(307, 480));
    EXPECT_TRUE(reddish(panel.pixelColor(140, 240)));
    EXPECT_TRUE(bluish(panel.pixelColor(166, 240)));
    EXPECT_TRUE(reddish(panel.pixelColor(0, 0)));
    EXPECT_TRUE(bluish(panel.pixelColor(306, 479)));
}

TEST(CardLayout, EmptyPictureLeavesAWhitePanel) {
    const QImage card = composeCard(QImage(), CardLayout::CaptionTop, {640, 480}, cardText());
    ASSERT_EQ(card.size(), QSize(640, 480));
    EXPECT_EQ(card.pixelColor(320, 300), QColor(Qt::white));
}
