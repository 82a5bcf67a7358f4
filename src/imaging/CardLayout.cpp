#include "imaging/CardLayout.h"

#include "imaging/Resample.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace palvo {

namespace {

// trunc(extent x percent / 100) with the factor a hair off its decimal value:
// above it changes nothing, below it takes one off a whole product.
int panelExtent(int extent, int percent, bool factorJustBelow) {
    const qint64 product = qint64(extent) * percent;
    qint64 panel = product / 100;
    if (factorJustBelow && product % 100 == 0 && product > 0)
        --panel;
    return int(panel);
}

// Along one axis: the part [first, last) of the scaled extent that is made,
// and the source pixels that make it. Up to four panels long that is all of
// it; beyond, only what shows in the panel (with a margin for the filter's
// reach), so a long strip of a picture never costs more than a few panels.
struct Span {
    int scaledFirst = 0;
    int scaledLast = 0;
    int sourceFirst = 0;
    int sourceLast = 0;
};

Span visibleSpan(int source, int scaled, int offset, int panel) {
    Span s;
    if (scaled <= 4 * qint64(panel)) { // the whole picture, scaled exactly as asked
        s.scaledLast = scaled;
        s.sourceLast = source;
        return s;
    }
    constexpr int kMargin = 4; // scaled pixels beyond each side of the panel
    s.scaledFirst = std::max(0, -offset - kMargin);
    s.scaledLast = std::min(scaled, panel - offset + kMargin);
    const double perScaled = double(source) / scaled;
    s.sourceFirst = std::clamp(int(std::floor(s.scaledFirst * perScaled)), 0, source - 1);
    s.sourceLast = std::clamp(int(std::ceil(s.scaledLast * perScaled)), s.sourceFirst + 1, source);
    return s;
}

} // namespace

QString cardUndoCaption(CardLayout layout) {
    return layout == CardLayout::PostcardLeft || layout == CardLayout::PostcardRight
               ? QStringLiteral("Create Postcard")
               : QStringLiteral("Add Caption");
}

CardPanels cardPanels(CardLayout layout, QSize receiver) {
    const int W = receiver.width();
    const int H = receiver.height();
    switch (layout) {
    case CardLayout::PostcardLeft: {
        const int pictureWidth = panelExtent(W, 48, false);
        return {QRect(W - pictureWidth, 0, pictureWidth, H),
                QRect(0, 0, panelExtent(W, 52, true), H)};
    }
    case CardLayout::PostcardRight: {
        const int pictureWidth = panelExtent(W, 48, false);
        return {QRect(0, 0, pictureWidth, H), QRect(pictureWidth, 0, panelExtent(W, 52, true), H)};
    }
    case CardLayout::CaptionTop: {
        const int pictureHeight = panelExtent(H, 92, false);
        return {QRect(0, H - pictureHeight, W, pictureHeight),
                QRect(0, 0, W, panelExtent(H, 8, true))};
    }
    case CardLayout::CaptionBottom: {
        const int pictureHeight = panelExtent(H, 92, false);
        return {QRect(0, 0, W, pictureHeight), QRect(0, pictureHeight, W, panelExtent(H, 8, true))};
    }
    }
    return {};
}

CoverPlacement coverPlacement(QSize picture, QSize panel) {
    if (picture.width() <= 0 || picture.height() <= 0 || panel.width() <= 0 || panel.height() <= 0)
        return {{0, 0}, {0, 0}};
    const double widthRatio = double(picture.width()) / panel.width();
    const double heightRatio = double(picture.height()) / panel.height();
    const double ratio = std::min(widthRatio, heightRatio);
    const QSize scaled(int(std::nearbyint(picture.width() / ratio)),
                       int(std::nearbyint(picture.height() / ratio)));
    // Integer division truncates toward zero, as the placement asks.
    return {scaled,
            QPoint((panel.width() - scaled.width()) / 2, (panel.height() - scaled.height()) / 2)};
}

QImage coverPanel(const QImage& picture, QSize panel) {
    QImage out(panel, QImage::Format_RGB888);
    if (out.isNull())
        return out;
    out.fill(Qt::white);
    const CoverPlacement cover = coverPlacement(picture.size(), panel);
    if (cover.scaled.isEmpty())
        return out;
    const Span x =
        visibleSpan(picture.width(), cover.scaled.width(), cover.offset.x(), panel.width());
    const Span y =
        visibleSpan(picture.height(), cover.scaled.height(), cover.offset.y(), panel.height());
    const QImage source =
        x.sourceFirst == 0 && x.sourceLast == picture.width() && y.sourceFirst == 0 &&
                y.sourceLast == picture.height()
            ? picture
            : picture.copy(x.sourceFirst, y.sourceFirst, x.sourceLast - x.sourceFirst,
                           y.sourceLast - y.sourceFirst);
    const QImage scaled = resampleImage(source, x.scaledLast - x.scaledFirst,
                                        y.scaledLast - y.scaledFirst, ResampleFilter::Lanczos3);
    if (scaled.isNull())
        return {};
    QPainter painter(&out);
    painter.drawImage(cover.offset + QPoint(x.scaledFirst, y.scaledFirst), scaled);
    return out;
}

QImage composeCard(const QImage& picture, CardLayout layout, QSize receiver,
                   const TextProperties& text) {
    const CardPanels panels = cardPanels(layout, receiver);
    QImage card(receiver, QImage::Format_RGB888);
    QImage textPanel(panels.text.size(), QImage::Format_RGB888);
    const QImage picturePanel = coverPanel(picture, panels.picture.size());
    if (card.isNull() || (textPanel.isNull() && !panels.text.isEmpty()) ||
        (picturePanel.isNull() && !panels.picture.isEmpty()))
        return {};
    textPanel.fill(text.backgroundColour);
    if (!textPanel.isNull()) {
        QPainter painter(&textPanel);
        TextProperties onPanel = text;
        onPanel.solidBackground = false; // the panel is filled already
        DrawTextInRect(painter, QRect(8, 1, panels.text.width() - 16, panels.text.height() - 2),
                       true, text.text, true, textStyle(onPanel), false);
    }
    card.fill(text.backgroundColour);
    QPainter painter(&card);
    painter.drawImage(panels.picture.topLeft(), picturePanel);
    painter.drawImage(panels.text.topLeft(), textPanel);
    return card;
}

} // namespace palvo
