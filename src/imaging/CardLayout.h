#pragma once

#include "imaging/TextPlacement.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace palvo {

// Postcards and captioned pictures, made at exactly the receiver's size: the
// picture in one panel, the text in the other.
enum class CardLayout { PostcardLeft, PostcardRight, CaptionTop, CaptionBottom };

// "Create Postcard" for the postcards, "Add Caption" for the captions.
[[nodiscard]] QString cardUndoCaption(CardLayout layout);

// The two panels on a canvas of the receiver's size. A postcard gives the
// picture 0.48 of the width and the text 0.52, a caption the picture 0.92 of
// the height and the text 0.08, each truncated. The factors sit a hair above
// (0.48, 0.92) or below (0.52, 0.08) their decimal values, so a product that
// would be whole comes out one lower for the latter: W = 800 gives 384 and
// 415. The strip the two panels may leave shows the background.
struct CardPanels {
    QRect picture;
    QRect text;
    friend bool operator==(const CardPanels&, const CardPanels&) = default;
};
[[nodiscard]] CardPanels cardPanels(CardLayout layout, QSize receiver);

// How a picture covers a panel keeping its shape: both sides divided by the
// smaller of the two ratios picture / panel (the height's when they are
// equal) and rounded (halves to even), so one side equals the panel's and the
// other is at least the panel's; drawn at (panel - scaled) / 2, truncated, so
// the panel shows the middle. A picture with a side of 0 gives 0 x 0.
struct CoverPlacement {
    QSize scaled;
    QPoint offset;
    friend bool operator==(const CoverPlacement&, const CoverPlacement&) = default;
};
[[nodiscard]] CoverPlacement coverPlacement(QSize picture, QSize panel);

// The picture as it fills a panel: Lanczos-scaled by coverPlacement onto a
// white panel. Of a picture far from the panel's shape (scaled to more than
// four panels) only the part that shows is scaled, so it costs no more than a
// few panels.
[[nodiscard]] QImage coverPanel(const QImage& picture, QSize panel);

// The card: the canvas and the text panel in the text's background colour,
// the picture covering its panel, the text word-wrapped and centred
// vertically in the text panel 8 pixels in from its sides and 1 from its top
// and bottom, at the size chosen (the canvas is the receiver's). A 24-bit
// picture of exactly the receiver's size; null when memory is short.
[[nodiscard]] QImage composeCard(const QImage& picture, CardLayout layout, QSize receiver,
                                 const TextProperties& text);

} // namespace palvo
