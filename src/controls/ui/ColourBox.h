#pragma once

#include <QColor>
#include <QComboBox>

namespace palvo {

// A colour box: the sixteen standard colours by name, the colour last chosen
// when it is none of them, and "Custom..." which opens the colour dialog.
class ColourBox : public QComboBox {
    Q_OBJECT
public:
    explicit ColourBox(QWidget* parent = nullptr);

    void setColour(const QColor& colour);
    [[nodiscard]] QColor colour() const;

Q_SIGNALS:
    // The user chose a colour (from the list or the dialog).
    void colourChosen(const QColor& colour);

private:
    void chooseAt(int index);
    void addColour(int at, const QString& name, const QColor& colour);

    int lastIndex_ = 0;
};

} // namespace palvo
