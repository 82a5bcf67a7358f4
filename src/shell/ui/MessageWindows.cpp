/*
 * Builds the program's fixed-size message dialog and sends the program's messages, confirmations,
 * questions and choices through it. TdlgCustomMsg starts with only the finish button showing, and
 * setConfirmation, setYesNo or setChoices swap in other buttons before exec runs.
 * WidgetMessageHandler installs itself as the message handler when constructed and puts the
 * previous one back when destroyed. Each of its show calls builds a fresh dialog on the stack,
 * parented to the active window, runs it modally and turns the dialog's result code into a return
 * value.
 */
#include "shell/ui/MessageWindows.h"

#include "controls/ui/Controls.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace palvo {

TdlgCustomMsg::TdlgCustomMsg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgCustomMsg"));
    setWindowTitle(QStringLiteral("Information"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(364, 123);
    PaintWhite(this);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setGeometry(9, 10, 345, 61);
    lblMessage->setAlignment(Qt::AlignCenter);
    lblMessage->setWordWrap(true);
    lblMessage->setTextFormat(Qt::PlainText);

    btnFinish = new QPushButton(QStringLiteral("OK"), this);
    btnFinish->setObjectName(QStringLiteral("btnFinish"));
    // Centred on the 364-wide dialog: (364 - 75) / 2 = 144. OK at 100 and Cancel at 189 are also
    // centred as a pair, since their span 100..264 has its midpoint at 182.
    btnFinish->setGeometry(144, 82, 75, 27);
    btnFinish->setDefault(true);
    connect(btnFinish, &QPushButton::clicked, this, &QDialog::accept);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(100, 82, 75, 27);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(189, 82, 75, 27);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // All three buttons share the row at y = 82, so only one of the two button sets may be visible
    // at a time.
    setConfirmation(false);
    CentreOnScreen(this);
}

void TdlgCustomMsg::setYesNo() {
    setConfirmation(true);
    btnOK->setText(QStringLiteral("Yes"));
    btnCancel->setText(QStringLiteral("No"));
}

void TdlgCustomMsg::setChoices(const QStringList& buttons) {
    btnFinish->hide();
    btnOK->hide();
    btnCancel->hide();
    const int n = int(buttons.size());
    constexpr int kWidth = 95, kGap = 10;
    // Centres the row of buttons. For three buttons: 3 * 95 + 2 * 10 = 305, so left = (364 - 305)
    // / 2 = 29.
    int left = (width() - (n * kWidth + (n - 1) * kGap)) / 2;
    for (int i = 0; i < n; ++i) {
        auto* button = new QPushButton(buttons.at(i), this);
        button->setObjectName(QStringLiteral("btnChoice%1").arg(i));
        button->setGeometry(left, 82, kWidth, 27);
        // Only the first choice is the default, so Enter picks index 0.
        button->setDefault(i == 0);
        // 0 is what Escape and the close button give.
        connect(button, &QPushButton::clicked, this, [this, i] { done(i + 1); });
        left += kWidth + kGap;
    }
}

void TdlgCustomMsg::setMessage(const QString& message) {
    lblMessage->setText(message);
}

void TdlgCustomMsg::setConfirmation(bool confirmation) {
    btnFinish->setVisible(!confirmation);
    btnOK->setVisible(confirmation);
    btnCancel->setVisible(confirmation);
    btnOK->setDefault(confirmation);
    btnFinish->setDefault(!confirmation);
}

WidgetMessageHandler::WidgetMessageHandler() {
    // Keeps whatever handler was installed before, so the destructor can restore it. Handlers
    // therefore nest, and each one restores the handler that was current when it was created.
    previous_ = setMessageHandler(this);
}

WidgetMessageHandler::~WidgetMessageHandler() {
    setMessageHandler(previous_);
}

void WidgetMessageHandler::showMessage(const QString& message) {
    // The dialog is parented to the window that is active at the moment, and exec blocks until the
    // dialog closes.
    TdlgCustomMsg dialog(QApplication::activeWindow());
    dialog.setMessage(message);
    dialog.exec();
}

int WidgetMessageHandler::showConfirm(const QString& caption, const QString& message) {
    TdlgCustomMsg dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setMessage(message);
    dialog.setConfirmation(true);
    // Escape and the close button give Rejected, so they count as Cancel.
    return dialog.exec() == QDialog::Accepted ? mrOK : mrCancel;
}

int WidgetMessageHandler::showQuestion(const QString& caption, const QString& message) {
    TdlgCustomMsg dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setMessage(message);
    dialog.setYesNo();
    // As with showConfirm, closing the window counts as No.
    return dialog.exec() == QDialog::Accepted ? mrYes : mrNo;
}

int WidgetMessageHandler::showChoice(const QString& caption, const QString& message,
                                     const QStringList& buttons) {
    TdlgCustomMsg dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setMessage(message);
    dialog.setChoices(buttons);
    // The dialog ends with 1 + the index pressed. With {Save, Discard, Cancel}, pressing Discard
    // gives 2, so chosen is 1. Closing the window gives 0, so chosen is -1, and the call returns
    // 2, the last button.
    const int chosen = dialog.exec() - 1;
    return chosen >= 0 && chosen < buttons.size() ? chosen : int(buttons.size()) - 1;
}

} // namespace palvo
