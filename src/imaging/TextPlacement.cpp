/*
 * Moves the text tool's choices between the stored settings, the on-screen label and the picture.
 * The settings functions copy TextProperties in and out, the caption functions double and undouble
 * "&" for the label, and the geometry functions size the label's font, bound its dragging and turn
 * its corners into a picture rectangle. drawPlacedText then paints the text into a 24-bit copy
 * with the style built by textStyle.
 */
#include "imaging/TextPlacement.h"

#include "foundation/QRoutine.h"
#include "foundation/SettingsStore.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace palvo {

// solidBackground is not stored, so it keeps its default of false.
TextProperties textPropertiesFromSettings(const Settings& settings) {
    TextProperties text;
    text.text = settings.DefaultFontText;
    if (!settings.DefaultFontName.isEmpty())
        text.fontName = settings.DefaultFontName;
    text.fontSize = settings.DefaultFontSize;
    text.bold = settings.DefaultFontBold;
    text.italic = settings.DefaultFontItalic;
    text.textColour = ColourToQColor(settings.DefaultFontColor);
    text.backgroundColour = ColourToQColor(settings.DefaultFontBGColor);
    text.alignment = settings.DefaultFontAlign;
    return text;
}

void storeTextProperties(Settings& settings, const TextProperties& text, bool alignmentEnabled) {
    settings.DefaultFontText = text.text;
    settings.DefaultFontName = text.fontName;
    settings.DefaultFontSize = text.fontSize;
    settings.DefaultFontBold = text.bold;
    settings.DefaultFontItalic = text.italic;
    settings.DefaultFontColor = QColorToColour(text.textColour);
    settings.DefaultFontBGColor = QColorToColour(text.backgroundColour);
    if (alignmentEnabled)
        settings.DefaultFontAlign = text.alignment;
}

QString labelCaption(const QString& text) {
    QString caption = text;
    // "R&D" becomes "R&&D", and textFromLabelCaption turns it back into "R&D".
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString textFromLabelCaption(const QString& caption) {
    QString text = caption;
    return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

int shownFontSize(int nominalSize, double zoomPercent) {
    // The product first: nominal x zoom is exact for whole zooms, so a size
    // that comes out whole is not pushed up by a rounding error.
    return std::max(1, CeilInt(nominalSize * zoomPercent / 100.0));
}

DragBounds dragLabelBounds(QPoint pictureOffset, QSize client) {
    const int ox = pictureOffset.x();
    const int oy = pictureOffset.y();
    // An offset of (40, 0) in an 800 x 600 view gives left 40, top 0, right 760, and a bottom of 0
    // that leaves the view's height.
    return {std::max(0, ox), std::max(0, oy), ox > 0 ? client.width() - ox : 0,
            oy > 0 ? client.height() - oy : 0};
}

QRect placedTextRect(QPointF topLeft, QPointF bottomRight) {
    const int left = int(std::floor(topLeft.x()));
    const int top = int(std::floor(topLeft.y()));
    // Corners are floored; (10.7, 20.2) to (110.9, 60.8) gives a rectangle at (10, 20) of 105 x
    // 40.
    const int right = int(std::floor(bottomRight.x())) + 5;
    const int bottom = int(std::floor(bottomRight.y()));
    return {left, top, right - left, bottom - top};
}

TextStyle textStyle(const TextProperties& text) {
    TextStyle style;
    style.fontName = text.fontName;
    style.textColour = text.textColour;
    style.fontSize = text.fontSize;
    style.bold = text.bold;
    style.italic = text.italic;
    style.underline = false;
    style.shadowDepth = 0;
    style.alignment = text.alignment;
    // Without a solid background the text is drawn with kClearBackground, so the picture shows
    // through.
    style.backgroundColour = text.solidBackground ? text.backgroundColour.rgb() : kClearBackground;
    return style;
}

QImage drawPlacedText(const QImage& picture, const QRect& rect, const TextProperties& text) {
    // The text is painted into this converted copy, which leaves the caller's picture as it was.
    QImage result = picture.convertToFormat(QImage::Format_RGB888);
    if (result.isNull())
        return result;
    QPainter painter(&result);
    DrawTextInRect(painter, rect, true, text.text, true, textStyle(text), false);
    // Ending the painter finishes painting before the picture is returned.
    painter.end();
    return result;
}

} // namespace palvo
