/*
 * Builds the two modal dialogs used when a changed picture is saved: one asks what to do with the
 * changes, the other picks a JPEG quality. Each dialog ends through done() with a fixed code
 * chosen by its buttons or keys, and the caller reads quality() and alwaysUse() from the JPEG
 * dialog once it has closed. In the JPEG dialog the text box and the slider mirror each other, and
 * signal blockers keep each update from echoing back into the widget that started it.
 */
#include "imaging/ui/SaveDialogs.h"

#include "controls/ui/ButtonArt.h"
#include "imaging/SaveRules.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace palvo {

namespace {

// Side in pixels of the square label that shows the picture; setPicture scales into 4 pixels less
// so the picture fits inside the label's frame.
constexpr int kPictureSide = 96;

// A tool button with a 32×32 glyph above its text, at least 104 pixels wide so that the three
// answers line up at one width.
QToolButton* IconButton(QWidget* parent, const char* name, Glyph glyph, const QString& text,
                        const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(buttonIcon(glyph, 32));
    button->setIconSize(QSize(32, 32));
    button->setText(text);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setMinimumWidth(104);
    button->setAutoRaise(true);
    return button;
}

} // namespace

TdlgSavePrompt::TdlgSavePrompt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgSavePrompt"));
    setWindowTitle(QStringLiteral("Save picture changes"));
    setModal(true);

    imgPicture = new QLabel(this);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    imgPicture->setFixedSize(kPictureSide, kPictureSide);
    imgPicture->setAlignment(Qt::AlignCenter);
    imgPicture->setFrameShape(QFrame::StyledPanel);

    lblMain = new QLabel(QStringLiteral("Picture changed"), this);
    lblMain->setObjectName(QStringLiteral("lblMain"));
    lblMain->setWordWrap(true);
    QFont bold = lblMain->font();
    bold.setBold(true);
    lblMain->setFont(bold);
    lblMain->setMinimumWidth(300);

    btnUpload = IconButton(this, "btnUpload", Glyph::Upload, QStringLiteral("Save for Upload"),
                           QStringLiteral("Save a copy of the changed picture for uploading"));
    btnSave = IconButton(this, "btnSave", Glyph::Apply, QStringLiteral("Save"),
                         QStringLiteral("Save the changes over the picture's file"));
    btnNoSave = IconButton(this, "btnNoSave", Glyph::Cancel, QStringLiteral("Don't Save"),
                           QStringLiteral("Leave the picture's file as it was"));
    btnSaveAs = new QPushButton(QStringLiteral("Save as"), this);
    btnSaveAs->setObjectName(QStringLiteral("btnSaveAs"));
    // Kept hidden and out of every layout, so it is never clicked; Enter reaches the same
    // SaveAsNew result through keyPressEvent.
    btnSaveAs->hide();
    // Each button ends the dialog with its own result code, which exec() then returns to the
    // caller.
    connect(btnUpload, &QToolButton::clicked, this, [this] { done(SaveToUpload); });
    connect(btnSave, &QToolButton::clicked, this, [this] { done(SaveOver); });
    connect(btnNoSave, &QToolButton::clicked, this, [this] { done(SaveNot); });
    connect(btnSaveAs, &QPushButton::clicked, this, [this] { done(SaveAsNew); });

    auto* top = new QHBoxLayout;
    top->addWidget(imgPicture, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addWidget(lblMain, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnUpload);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnNoSave);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // Runs after every widget is in the layout, so the fixed size is the finished layout's
    // preferred size and the dialog cannot be resized.
    setFixedSize(sizeHint());
}

void TdlgSavePrompt::setPicture(const QImage& picture) {
    // A null picture leaves the label empty rather than showing a stale pixmap.
    if (picture.isNull()) {
        imgPicture->clear();
        return;
    }
    // A camera picture is brought near the size first, so the smooth step
    // is quick.
    const int side = kPictureSide - 4;
    // Example: side is 92, so the limit is 368; a 4000×3000 photo is first cut fast to 368×276,
    // then smoothed to 92×69. A picture within 368 goes straight to the smooth step, and one
    // smaller than 92 is enlarged to fit.
    const QImage near =
        picture.width() > 4 * side || picture.height() > 4 * side
            ? picture.scaled(4 * side, 4 * side, Qt::KeepAspectRatio, Qt::FastTransformation)
            : picture;
    imgPicture->setPixmap(
        QPixmap::fromImage(near.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Enter and Return give SaveAsNew, and Escape gives SaveNot instead of QDialog's reject, which
// would return 0.
void TdlgSavePrompt::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        done(SaveAsNew);
        return;
    case Qt::Key_Escape:
        done(SaveNot);
        return;
    // Other keys keep QDialog's handling.
    default:
        QDialog::keyPressEvent(event);
    }
}

TdlgJPEG::TdlgJPEG(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgJPEG"));
    setWindowTitle(QStringLiteral("JPEG Quality Setting"));
    setModal(true);

    auto* prompt = new QLabel(
        QStringLiteral("What quality setting would you like to use for this picture?"), this);
    prompt->setWordWrap(true);
    auto* qualityLabel = new QLabel(QStringLiteral("Picture quality:"), this);
    // The box and the slider both start at kQualityDialogStart, so they agree before any input.
    edtQuality = new QLineEdit(QString::number(kQualityDialogStart), this);
    edtQuality->setObjectName(QStringLiteral("edtQuality"));
    // Three characters are enough for 100; the box is as wide as four zeros plus a margin.
    edtQuality->setMaxLength(3);
    edtQuality->setFixedWidth(edtQuality->fontMetrics().horizontalAdvance(QStringLiteral("0000")) +
                              12);
    qualityLabel->setBuddy(edtQuality);
    auto* percent = new QLabel(QStringLiteral("% "), this);

    tbrQuality = new QSlider(Qt::Horizontal, this);
    tbrQuality->setObjectName(QStringLiteral("tbrQuality"));
    // The slider clamps values outside 1–100, so quality() stays in that range whatever text the
    // box holds.
    tbrQuality->setRange(1, 100);
    tbrQuality->setValue(kQualityDialogStart);
    tbrQuality->setTickInterval(10);
    tbrQuality->setTickPosition(QSlider::TicksBelow);
    tbrQuality->setMinimumWidth(260);
    auto* small = new QLabel(QStringLiteral("Small file/low quality"), this);
    auto* large = new QLabel(QStringLiteral("Larger file/high quality"), this);

    chkAlways = new QCheckBox(
        QStringLiteral("Do not prompt me.  Always use this setting when saving JPEGs"), this);
    chkAlways->setObjectName(QStringLiteral("chkAlways"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With neither button auto-default, Enter in the box only runs edtQualityReturn and does not
    // press OK.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    // OK's 1 equals QDialog::Accepted; Escape still goes through reject and returns 0, not
    // Cancel's 2.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });

    // The blocker silences the box's signals while its text is set, so no handler treats this
    // change as typing.
    connect(tbrQuality, &QSlider::valueChanged, this, [this](int value) {
        const QSignalBlocker quiet(edtQuality);
        edtQuality->setText(QString::number(value));
    });
    // Blocking the slider stops its valueChanged handler from writing the number back into the box
    // while the user is still typing.
    connect(edtQuality, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QSignalBlocker quiet(tbrQuality);
        tbrQuality->setValue(qualityFromText(text));
    });
    connect(edtQuality, &QLineEdit::returnPressed, this, &TdlgJPEG::edtQualityReturn);

    auto* box = new QHBoxLayout;
    box->addWidget(qualityLabel);
    box->addWidget(edtQuality);
    box->addWidget(percent);
    box->addStretch();
    auto* ends = new QHBoxLayout;
    ends->addWidget(small);
    ends->addStretch();
    ends->addWidget(large);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(prompt);
    layout->addSpacing(8);
    layout->addLayout(box);
    layout->addWidget(tbrQuality);
    layout->addLayout(ends);
    layout->addSpacing(8);
    layout->addWidget(chkAlways);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());
}

// Enter with a number in the box moves the slider to it; any other text, for example "abc", is
// replaced by the slider's current value.
void TdlgJPEG::edtQualityReturn() {
    bool number = false;
    (void)edtQuality->text().trimmed().toInt(&number);
    if (number) {
        const QSignalBlocker quiet(tbrQuality);
        tbrQuality->setValue(qualityFromText(edtQuality->text()));
    } else {
        edtQuality->setText(QString::number(tbrQuality->value()));
    }
}

// The slider holds the answer; the box only displays it.
int TdlgJPEG::quality() const {
    return tbrQuality->value();
}

bool TdlgJPEG::alwaysUse() const {
    return chkAlways->isChecked();
}

} // namespace palvo
