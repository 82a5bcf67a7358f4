/*
 * A combo box of sixteen named colours, each storing its QColor as item data, followed by
 * "Custom..." which has none; that missing data is how chooseAt spots the custom entry. setColour
 * selects a matching entry or inserts a single extra one. lastIndex_ remembers the last real
 * colour so a cancelled dialog can go back to it.
 */
#include "controls/ui/ColourBox.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace palvo {

namespace {

struct NamedColour {
    const char* name;
    QRgb rgb;
};

const NamedColour kStandardColours[] = {
    {"Black", 0x000000},  {"Maroon", 0x800000},  {"Green", 0x008000}, {"Olive", 0x808000},
    {"Navy", 0x000080},   {"Purple", 0x800080},  {"Teal", 0x008080},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},     {"Lime", 0x00FF00},  {"Yellow", 0xFFFF00},
    {"Blue", 0x0000FF},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF},  {"White", 0xFFFFFF},
};

QPixmap swatch(const QColor& colour) {
    QPixmap pixmap(16, 12);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // width - 1 and height - 1 keep the one-pixel black border inside the 16 × 12 pixmap.
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return pixmap;
}

} // namespace

ColourBox::ColourBox(QWidget* parent) : QComboBox(parent) {
    for (const auto& c : kStandardColours)
        addColour(count(), QString::fromLatin1(c.name), QColor::fromRgb(c.rgb));
    addItem(tr("Custom..."));
    connect(this, &QComboBox::activated, this, &ColourBox::chooseAt);
}

void ColourBox::addColour(int at, const QString& name, const QColor& colour) {
    insertItem(at, QIcon(swatch(colour)), name, colour);
}

QColor ColourBox::colour() const {
    return currentData().value<QColor>();
}

void ColourBox::setColour(const QColor& colour) {
    const QColor opaque = colour.toRgb();
    int index = -1;
    for (int i = 0; i < count(); ++i) {
        const QVariant entry = itemData(i);
        // rgb() reports alpha as opaque, so colours differing only in alpha count as the same
        // entry.
        if (entry.isValid() && entry.value<QColor>().rgb() == opaque.rgb()) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        // One custom entry, just before "Custom...", replaced by the next one.
        const int standard = int(std::size(kStandardColours));
        // More than seventeen items means an extra colour already sits at index 16; removing it
        // keeps at most one.
        if (count() > standard + 1)
            removeItem(standard);
        index = standard;
        // Named by its upper-case hex code, such as #1A2B3C.
        addColour(index, opaque.name(QColor::HexRgb).toUpper(), opaque);
    }
    setCurrentIndex(index);
    lastIndex_ = index;
}

void ColourBox::chooseAt(int index) {
    // Any entry with data is a colour; only "Custom..." has none.
    if (itemData(index).isValid()) {
        lastIndex_ = index;
        Q_EMIT colourChosen(colour());
        return;
    }
    // "Custom...": the colour dialog, opened on the colour shown before.
    const QColor before = itemData(lastIndex_).value<QColor>();
    const QColor chosen = QColorDialog::getColor(before, this);
    if (!chosen.isValid()) {
        // The dialog returns an invalid colour on cancel; the box goes back to the colour it
        // showed before instead of staying on "Custom...".
        setCurrentIndex(lastIndex_);
        return;
    }
    setColour(chosen);
    Q_EMIT colourChosen(colour());
}

} // namespace palvo
