/*
 * Tests the text tool's helpers: font size scaled by zoom, ampersand escaping for label captions,
 * drag bounds and the placed rectangle, saving the dialog's choices in Settings, and drawing the
 * text into a copy of the picture. inkOf locates the drawn black pixels, so position and scale are
 * checked without comparing glyphs.
 */
#include "foundation/SettingsStore.h"
#include "imaging/TextPlacement.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

using namespace palvo;

namespace {

// The bounding box of the pixels of one colour.
QRect inkOf(const QImage& image, QColor ink) {
    // An empty QRect united with each matching 1x1 rectangle grows to their bounding box and stays
    // empty if nothing matches.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == ink)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(TextPlacement, ShownFontSizeIsTheNominalAtTheZoomRoundedUp) {
    struct Case {
        int nominal;
        double zoom;
        int shown;
    };
    // Rounding up, worked: 24 at 33 % is 7.92, shown as 8; 24 at 33.4 % is 8.016, shown as 9; 7 at
    // 30 % is 2.1, shown as 3; 1 at 5 % is 0.05, still shown as 1.
    const std::vector<Case> cases = {
        {24, 50, 12},  {24, 100, 24}, {24, 33, 8}, {24, 33.4, 9},    {10, 70, 7},
        {10, 110, 11}, {7, 30, 3},    {1, 5, 1},   {576, 500, 2880},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownFontSize(c.nominal, c.zoom), c.shown) << c.nominal << " at " << c.zoom;
}

TEST(TextPlacement, AmpersandsShownAndDrawnSingle) {
    // Doubling each ampersand makes a label show it literally; the loop checks the reverse
    // restores even runs of ampersands.
    EXPECT_EQ(labelCaption("Tom & Jerry"), "Tom && Jerry");
    EXPECT_EQ(labelCaption("&&"), "&&&&");
    for (const QString text : {"Tom & Jerry", "&", "&&", "a&&&b", "none"})
        EXPECT_EQ(textFromLabelCaption(labelCaption(text)), text);
}

// Positive offsets give the offset and the extent minus it (100 against 800 gives 100 and 700);
// zero or negative give zeros. For the placed rectangle, corners 10.6,20.2 and 110.9,70.0 truncate
// to 10,20 and 110,70, so it is 105 by 50 with the extra 5.
TEST(TextPlacement, LabelBoundsFromThePicturesOffset) {
    EXPECT_EQ(dragLabelBounds({0, 0}, {800, 600}), (DragBounds{0, 0, 0, 0}));
    EXPECT_EQ(dragLabelBounds({100, 0}, {800, 600}), (DragBounds{100, 0, 700, 0}));
    EXPECT_EQ(dragLabelBounds({0, 45}, {800, 600}), (DragBounds{0, 45, 0, 555}));
    EXPECT_EQ(dragLabelBounds({-30, -20}, {800, 600}), (DragBounds{0, 0, 0, 0}));
    // The label's corners in picture coordinates, 5 more at the right.
    EXPECT_EQ(placedTextRect({10.6, 20.2}, {110.9, 70.0}), QRect(10, 20, 105, 50));
}

TEST(TextPlacement, SettingsOpenTheDialogAndTakeItsChoice) {
    Settings settings;
    TextProperties text = textPropertiesFromSettings(settings);
    EXPECT_EQ(text.fontName, "Arial");
    EXPECT_EQ(text.fontSize, 24);
    EXPECT_EQ(text.textColour, QColor(Qt::red));
    EXPECT_EQ(text.backgroundColour, QColor(Qt::black));
    EXPECT_EQ(text.alignment, taCentre);
    EXPECT_FALSE(text.solidBackground);

    text.text = "Happy birthday";
    text.fontName = "DejaVu Serif";
    text.fontSize = 40;
    text.bold = true;
    text.italic = true;
    text.textColour = QColor(0x12, 0x34, 0x56);
    text.backgroundColour = QColor(0xFE, 0xDC, 0xBA);
    text.alignment = taRight;
    // With false the alignment is not written, so the stored one stays centre; the reread differs
    // only there, which is patched before comparing.
    storeTextProperties(settings, text, false);
    EXPECT_EQ(settings.DefaultFontAlign, taCentre); // the alignment box was not enabled
    TextProperties back = textPropertiesFromSettings(settings);
    back.alignment = taRight;
    EXPECT_EQ(back, text);
    storeTextProperties(settings, text, true);
    EXPECT_EQ(settings.DefaultFontAlign, taRight);
}

TEST(TextPlacement, DrawnAtTheNominalSizeIntoTheRectangle) {
    QImage picture(400, 300, QImage::Format_RGB888);
    picture.fill(Qt::white);
    TextProperties text;
    text.text = "Hello";
    text.textColour = Qt::black;
    text.backgroundColour = Qt::blue;
    text.alignment = taLeft;
    const QRect rect(50, 40, 300, 200);

    text.fontSize = 24;
    // Each call returns a new image of the picture's size and format.
    const QImage clear = drawPlacedText(picture, rect, text);
    ASSERT_EQ(clear.size(), picture.size());
    EXPECT_EQ(clear.format(), QImage::Format_RGB888);
    EXPECT_EQ(clear.pixelColor(51, 41), QColor(Qt::white)); // a clear background
    const QRect ink24 = inkOf(clear, Qt::black);
    ASSERT_FALSE(ink24.isEmpty());
    EXPECT_TRUE(rect.contains(ink24));
    // Centred vertically in the rectangle.
    EXPECT_NEAR(ink24.center().y(), rect.center().y(), 8);
    EXPECT_EQ(picture.pixelColor(60, 140), QColor(Qt::white)); // the original is untouched

    text.fontSize = 12;
    const QRect ink12 = inkOf(drawPlacedText(picture, rect, text), Qt::black);
    // Halving the nominal size about halves the ink width, so the text is drawn at the nominal
    // size.
    EXPECT_NEAR(double(ink24.width()) / ink12.width(), 2.0, 0.25);

    text.solidBackground = true;
    const QImage solid = drawPlacedText(picture, rect, text);
    // The solid fill covers the rectangle only: 51,41 is inside it, 49,41 just left of its edge at
    // x = 50.
    EXPECT_EQ(solid.pixelColor(51, 41), QColor(Qt::blue));
    EXPECT_EQ(solid.pixelColor(49, 41), QColor(Qt::white));
}
