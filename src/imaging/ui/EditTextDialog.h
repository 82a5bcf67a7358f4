#pragma once

#include "imaging/TextPlacement.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QFontComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace palvo {

class ColourBox;
class TDraggableLabel;
struct Settings;

// "Text Properties": the text, its font, colours and alignment for text
// placed on a picture and for the text panel of a postcard or caption. OK is
// refused while the text is empty, and while a solid background in the
// text's own colour is ticked.
class TdlgEditText : public QDialog {
    Q_OBJECT
public:
    explicit TdlgEditText(QWidget* parent = nullptr);

    void setProperties(const TextProperties& text);
    [[nodiscard]] TextProperties properties() const;
    // The solid-background box: whether the user may change it, and its tick.
    void setSolidBackgroundChoice(bool enabled, bool ticked);
    void setAlignmentEnabled(bool enabled);
    [[nodiscard]] bool alignmentEnabled() const;

    void accept() override;

    QPlainTextEdit* memText = nullptr;
    ColourBox* cbTextColor = nullptr;
    QFontComboBox* cbFontName = nullptr;
    QSpinBox* edtFontSize = nullptr;
    QCheckBox* chkBold = nullptr;
    QCheckBox* chkItalic = nullptr;
    QCheckBox* chkSolidBackground = nullptr;
    ColourBox* cbBackgroundColor = nullptr;
    QGroupBox* grpAlignment = nullptr;
    QRadioButton* rbLeft = nullptr;
    QRadioButton* rbRight = nullptr;
    QRadioButton* rbCenter = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// What the dialog is opened for: text to place on the picture (the solid
// background may be chosen, the alignment too), or a card's text panel (the
// panel is always solid; the alignment is the stored one).
enum class TextDialogUse { PlaceText, Card };

// Opens the dialog on the text settings (and, when given, on the text being
// edited), stores the settings back when it closes, OK or Cancel, and returns
// the choice on OK.
std::optional<TextProperties> runTextDialog(QWidget* parent, Settings& settings, TextDialogUse use,
                                            const TextProperties* editing = nullptr);

// The placed text a label holds: its caption with "&&" single again, its font
// with the nominal size from its tag, its colours and alignment.
[[nodiscard]] TextProperties labelTextProperties(const TDraggableLabel& label);
// Puts the text on the label: the caption with "&" doubled, the nominal size
// in the tag and the font shown at the zoom (percent).
void applyTextToLabel(TDraggableLabel& label, const TextProperties& text, double zoomPercent);

// The label over the picture after a zoom, a change of view or a resize:
// its bounds from the picture's offset in the view's client area, its font
// shown at the zoom from the nominal size in its tag. With refit its height
// follows its text at its width and it goes to the top-left corner of the
// bounds (held within them as after a move).
void ResetDragLabelPositions(TDraggableLabel& label, QPoint pictureOffset, QSize client,
                             double zoomPercent, bool refit);
// Where new text starts: as wide as the shown picture (the client area less
// the picture's offset on both sides), as high as its text, at the top-left
// corner of the bounds.
void placeNewTextLabel(TDraggableLabel& label, QPoint pictureOffset, QSize client);

// Runs the dialog for the label (on the label's own text when editing it);
// on OK the label takes the text. False on Cancel.
bool GetTextForDraggableLayout(QWidget* parent, TDraggableLabel& label, Settings& settings,
                               bool editExisting, double zoomPercent);

} // namespace palvo
