/*
 * Builds the prompt, field, Finish and Cancel of a modal one-line input box. QInputDialog runs it
 * on the stack and copies the field back into the caller's text only when the dialog is accepted.
 */
#include "controls/ui/InputDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace palvo {

TdlgInput::TdlgInput(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgInput"));
    setModal(true);
    lblPrompt = new QLabel(this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    edtInput = new QLineEdit(this);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    // The field's minimum width also sets the dialog's smallest width through the layout.
    edtInput->setMinimumWidth(320);
    btnFinish = new QPushButton(QStringLiteral("Finish"), this);
    btnFinish->setObjectName(QStringLiteral("btnFinish"));
    // As the default button, Finish also takes Enter pressed while another control has the focus.
    btnFinish->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnFinish, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtInput, &QLineEdit::returnPressed, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnFinish);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(edtInput);
    layout->addSpacing(6);
    layout->addLayout(buttons);
}

bool QInputDialog(const QString& caption, const QString& prompt, QString& text, QWidget* parent) {
    TdlgInput dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.lblPrompt->setText(prompt);
    dialog.edtInput->setText(text);
    // Selecting the prefilled text lets the first keystroke replace it.
    dialog.edtInput->selectAll();
    dialog.edtInput->setFocus();
    // Rejection, including Escape or closing the window, leaves text as it was passed in.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.edtInput->text();
    return true;
}

} // namespace palvo
