#pragma once

#include "controls/DragGeometry.h"
#include "imaging/TextDrawing.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

namespace palvo {

struct Settings;

// The undo caption of text drawn into the picture.
inline const QString kCaptionAddText = QStringLiteral("Add Text");

// What the text dialog chooses: the text as typed, its font at the nominal
// size (the size in picture pixels' points, at 100 percent zoom), its colours
// and alignment (taLeft, taRight, taCentre).
struct TextProperties {
    QString text;
    QString fontName = QStringLiteral("Arial");
    int fontSize = 24;
    bool bold = false;
    bool italic = false;
    QColor textColour = Qt::red;
    QColor backgroundColour = Qt::black;
    bool solidBackground = false;
    int alignment = taCentre;
    friend bool operator==(const TextProperties&, const TextProperties&) = default;
};

// The text settings as the dialog opens on them (no solid background); an
// empty font name is Arial.
[[nodiscard]] TextProperties textPropertiesFromSettings(const Settings& settings);
// Stores the dialog's choice back; the alignment only when the dialog let it
// be chosen.
void storeTextProperties(Settings& settings, const TextProperties& text, bool alignmentEnabled);

// A label shows "&&" as one "&": its caption holds the text with every "&"
// doubled, and the text drawn into the picture has them single again.
[[nodiscard]] QString labelCaption(const QString& text);
[[nodiscard]] QString textFromLabelCaption(const QString& caption);

// The font size the label shows at a zoom (percent): nominal x zoom / 100,
// rounded up, at least 1.
[[nodiscard]] int shownFontSize(int nominalSize, double zoomPercent);

// Where the placed text's label may go in the view: from the picture's offset
// inside the view (non-zero where a picture smaller than the view is centred)
// to the view's far side less that offset; 0 as a far limit (the picture
// fills the view that way) leaves the view's own size.
[[nodiscard]] DragBounds dragLabelBounds(QPoint pictureOffset, QSize client);

// The picture rectangle the text is drawn into: the label's corners turned
// into picture coordinates, with 5 more pixels at the right so the last
// letter of a line that filled the label is not cut.
[[nodiscard]] QRect placedTextRect(QPointF topLeft, QPointF bottomRight);

// The drawing style of the text: the nominal size, word wrap, no underline or
// shadow; a clear background unless the text has a solid one.
[[nodiscard]] TextStyle textStyle(const TextProperties& text);

// The picture with the text drawn into the rectangle (word-wrapped, centred
// vertically), as a 24-bit picture.
[[nodiscard]] QImage drawPlacedText(const QImage& picture, const QRect& rect,
                                    const TextProperties& text);

} // namespace palvo
