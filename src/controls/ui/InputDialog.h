#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace palvo {

// The one-line input dialog: the caption, the prompt as a label, a field
// prefilled with the text, Finish and Cancel. Enter in the field finishes,
// Escape cancels.
class TdlgInput : public QDialog {
    Q_OBJECT
public:
    explicit TdlgInput(QWidget* parent = nullptr);

    QLabel* lblPrompt = nullptr;
    QLineEdit* edtInput = nullptr;
    QPushButton* btnFinish = nullptr;
    QPushButton* btnCancel = nullptr;
};

// Asks for one line: true on Finish, with the field's text in text; false on
// Cancel, text unchanged.
bool QInputDialog(const QString& caption, const QString& prompt, QString& text,
                  QWidget* parent = nullptr);

} // namespace palvo
