/*
 * Edits a TextProperties value in a dialog and moves that value between the settings, the dialog
 * and a draggable label. runTextDialog fills the dialog from the settings and, for placed text,
 * optionally from the text being edited. It then runs the dialog and writes the result back to the
 * settings whether the user pressed OK or Cancel. labelTextProperties and applyTextToLabel convert
 * between a label and the properties. The nominal font size stays in the label's tag, while the
 * font shown is derived from it and the zoom by shownFontSize. ResetDragLabelPositions and
 * placeNewTextLabel recompute the label's drag bounds from the picture's offset and the client
 * size.
 */
#include "imaging/ui/EditTextDialog.h"

#include "controls/ui/ColourBox.h"
#include "controls/ui/DraggableLabel.h"
#include "foundation/Messages.h"
#include "foundation/SettingsStore.h"

#include <QCheckBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace palvo {

namespace {

// Sets the Qt object name and hands back the same pointer, so each widget is created and named in
// one expression.
template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TdlgEditText::TdlgEditText(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgEditText"));
    setWindowTitle(QStringLiteral("Text Properties"));

    memText = named(new QPlainTextEdit(this), "memText");
    // Five lines of the memo's own font plus 12 pixels of margin, fixed so the memo does not
    // stretch with the dialog.
    memText->setFixedHeight(memText->fontMetrics().lineSpacing() * 5 + 12);
    cbTextColor = named(new ColourBox(this), "cbTextColor");
    cbTextColor->setToolTip(QStringLiteral("The color of the text"));
    cbFontName = named(new QFontComboBox(this), "cbFontName");
    cbFontName->setToolTip(QStringLiteral("The font of the text"));
    edtFontSize = named(new QSpinBox(this), "edtFontSize");
    // Sizes outside 1 to 576 that reach setProperties are clamped by the spin box.
    edtFontSize->setRange(1, 576);
    edtFontSize->setToolTip(QStringLiteral("The size of the font"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Text:"), memText);
    form->addRow(QStringLiteral("Text Color:"), cbTextColor);
    form->addRow(QStringLiteral("Font Name:"), cbFontName);
    form->addRow(QStringLiteral("Font Size:"), edtFontSize);

    auto* style = named(new QGroupBox(QStringLiteral("Font Style:"), this), "grpFontStyle");
    chkBold = named(new QCheckBox(QStringLiteral("Bold"), style), "chkBold");
    chkItalic = named(new QCheckBox(QStringLiteral("Italic"), style), "chkItalic");
    auto* styleLayout = new QHBoxLayout(style);
    styleLayout->addWidget(chkBold);
    styleLayout->addWidget(chkItalic);

    auto* background = named(new QGroupBox(QStringLiteral("Background:"), this), "grpBackground");
    chkSolidBackground =
        named(new QCheckBox(QStringLiteral("Text has a solid background color:"), background),
              "chkSolidBackground");
    cbBackgroundColor = named(new ColourBox(background), "cbBackgroundColor");
    cbBackgroundColor->setToolTip(QStringLiteral("Text background color"));
    auto* backgroundLayout = new QHBoxLayout(background);
    backgroundLayout->addWidget(chkSolidBackground);
    backgroundLayout->addWidget(cbBackgroundColor);
    // Picking a background colour implies a solid background, so the box is ticked, but only while
    // it is enabled; for a card it is disabled and already ticked.
    connect(cbBackgroundColor, &ColourBox::colourChosen, this, [this] {
        if (chkSolidBackground->isEnabled())
            chkSolidBackground->setChecked(true);
    });

    grpAlignment = named(new QGroupBox(QStringLiteral("Alignment:"), this), "grpAlignment");
    rbLeft = named(new QRadioButton(QStringLiteral("Left Justify"), grpAlignment), "rbLeft");
    rbRight = named(new QRadioButton(QStringLiteral("Right Justify"), grpAlignment), "rbRight");
    rbCenter = named(new QRadioButton(QStringLiteral("Center"), grpAlignment), "rbCenter");
    auto* alignmentLayout = new QHBoxLayout(grpAlignment);
    alignmentLayout->addWidget(rbLeft);
    alignmentLayout->addWidget(rbRight);
    alignmentLayout->addWidget(rbCenter);
    // Disabled by default; only runTextDialog for PlaceText enables it.
    grpAlignment->setEnabled(false);

    btnOK = named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    // OK goes through the overridden accept, so the checks there run before the dialog closes.
    connect(btnOK, &QPushButton::clicked, this, &TdlgEditText::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TdlgEditText::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(style);
    layout->addWidget(background);
    layout->addWidget(grpAlignment);
    layout->addLayout(buttons);

    // Starts every widget from a default-constructed TextProperties, so properties() never reads a
    // widget that was left unset.
    setProperties(TextProperties());
}

// Any alignment other than taLeft or taRight checks the Center button.
void TdlgEditText::setProperties(const TextProperties& text) {
    memText->setPlainText(text.text);
    cbTextColor->setColour(text.textColour);
    cbFontName->setCurrentFont(QFont(text.fontName));
    edtFontSize->setValue(text.fontSize);
    chkBold->setChecked(text.bold);
    chkItalic->setChecked(text.italic);
    chkSolidBackground->setChecked(text.solidBackground);
    cbBackgroundColor->setColour(text.backgroundColour);
    (text.alignment == taLeft    ? rbLeft
     : text.alignment == taRight ? rbRight
                                 : rbCenter)
        ->setChecked(true);
}

TextProperties TdlgEditText::properties() const {
    TextProperties text;
    text.text = memText->toPlainText();
    text.textColour = cbTextColor->colour();
    text.fontName = cbFontName->currentFont().family();
    text.fontSize = edtFontSize->value();
    text.bold = chkBold->isChecked();
    text.italic = chkItalic->isChecked();
    text.solidBackground = chkSolidBackground->isChecked();
    text.backgroundColour = cbBackgroundColor->colour();
    // With neither Left nor Right checked the result is taCentre, so a group with no checked
    // button reads as centred.
    text.alignment = rbLeft->isChecked() ? taLeft : rbRight->isChecked() ? taRight : taCentre;
    return text;
}

// For a card, runTextDialog passes (false, true): the box is greyed out but ticked, so
// properties() still reports a solid background.
void TdlgEditText::setSolidBackgroundChoice(bool enabled, bool ticked) {
    chkSolidBackground->setChecked(ticked);
    chkSolidBackground->setEnabled(enabled);
}

void TdlgEditText::setAlignmentEnabled(bool enabled) {
    grpAlignment->setEnabled(enabled);
}

// runTextDialog passes this flag to storeTextProperties together with the properties.
bool TdlgEditText::alignmentEnabled() const {
    return grpAlignment->isEnabled();
}

void TdlgEditText::accept() {
    // Returning without calling QDialog::accept keeps the dialog open after the message.
    if (memText->toPlainText().isEmpty()) {
        qMessageDlg(QStringLiteral("You have not specified any text."), MsgType::Information, mbOK);
        return;
    }
    // A disabled but ticked box still counts, so a card's panel in the text's own colour is also
    // refused; only a hidden box is exempt.
    if (chkSolidBackground->isChecked() && !chkSolidBackground->isHidden() &&
        cbTextColor->colour() == cbBackgroundColor->colour()) {
        qMessageDlg(QStringLiteral("You have specified the same text and background color."),
                    MsgType::Information, mbOK);
        return;
    }
    QDialog::accept();
}

void TdlgEditText::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs on every show, so the existing text is selected and typing replaces it.
    memText->setFocus();
    memText->selectAll();
}

std::optional<TextProperties> runTextDialog(QWidget* parent, Settings& settings, TextDialogUse use,
                                            const TextProperties* editing) {
    TdlgEditText dialog(parent);
    // The settings are loaded first; for PlaceText with a text being edited, setProperties then
    // overwrites every field with that text.
    dialog.setProperties(textPropertiesFromSettings(settings));
    if (use == TextDialogUse::Card) {
        dialog.setSolidBackgroundChoice(false, true);
    } else {
        dialog.setSolidBackgroundChoice(true, false);
        // editing is honoured only for PlaceText; a card always starts from the settings.
        if (editing)
            dialog.setProperties(*editing);
        dialog.setAlignmentEnabled(true);
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The dialog is still alive after exec, so the values shown at closing are stored even on
    // Cancel, and the next opening starts from them.
    storeTextProperties(settings, dialog.properties(), dialog.alignmentEnabled());
    if (!accepted)
        return std::nullopt;
    return dialog.properties();
}

// fontSize comes from the tag, not from the font, whose point size is scaled by the zoom.
TextProperties labelTextProperties(const TDraggableLabel& label) {
    TextProperties text;
    text.text = textFromLabelCaption(label.caption());
    text.fontName = label.font().family();
    text.fontSize = label.tag();
    text.bold = label.font().bold();
    text.italic = label.font().italic();
    text.textColour = label.textColor();
    text.backgroundColour = label.color();
    // The label stores transparency, the properties store the opposite flag.
    text.solidBackground = !label.transparent();
    text.alignment = label.alignment();
    return text;
}

void applyTextToLabel(TDraggableLabel& label, const TextProperties& text, double zoomPercent) {
    // The nominal size goes into the tag first; the point size of the font is only the shown size
    // for this zoom.
    label.setTag(text.fontSize);
    QFont font(text.fontName);
    font.setPointSize(shownFontSize(text.fontSize, zoomPercent));
    font.setBold(text.bold);
    font.setItalic(text.italic);
    // Underline is always cleared, whatever the previous font of the label had.
    font.setUnderline(false);
    label.setFont(font);
    label.setTextColor(text.textColour);
    label.setColor(text.backgroundColour);
    label.setTransparent(!text.solidBackground);
    label.setAlignment(text.alignment);
    label.setCaption(labelCaption(text.text));
}

// The font is rebuilt from the tag each time, so repeated zooms never compound the rounding of an
// earlier shown size.
void ResetDragLabelPositions(TDraggableLabel& label, QPoint pictureOffset, QSize client,
                             double zoomPercent, bool refit) {
    label.setDragBounds(dragLabelBounds(pictureOffset, client));
    QFont font = label.font();
    font.setPointSize(shownFontSize(label.tag(), zoomPercent));
    label.setFont(font);
    // With refit the label keeps its width, takes the height its text needs at that width and
    // moves to the top-left of the new bounds.
    if (refit) {
        const DragBounds& bounds = label.dragBounds();
        label.place(
            QRect(bounds.minX, bounds.minY, label.width(), label.textHeightFor(label.width())));
    }
}

void placeNewTextLabel(TDraggableLabel& label, QPoint pictureOffset, QSize client) {
    label.setDragBounds(dragLabelBounds(pictureOffset, client));
    const DragBounds& bounds = label.dragBounds();
    // With a client 800 pixels wide and bounds.minX of 50, the label is 800 - 2 * 50 = 700 pixels
    // wide.
    const int width = client.width() - 2 * bounds.minX;
    label.place(QRect(bounds.minX, bounds.minY, width, label.textHeightFor(width)));
}

bool GetTextForDraggableLayout(QWidget* parent, TDraggableLabel& label, Settings& settings,
                               bool editExisting, double zoomPercent) {
    // The label is read even when not editing, but it is passed to the dialog only with
    // editExisting; on Cancel the label is left untouched.
    const TextProperties existing = labelTextProperties(label);
    const auto chosen = runTextDialog(parent, settings, TextDialogUse::PlaceText,
                                      editExisting ? &existing : nullptr);
    if (!chosen)
        return false;
    applyTextToLabel(label, *chosen, zoomPercent);
    return true;
}

} // namespace palvo
