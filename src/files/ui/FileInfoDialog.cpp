/*
 * Fills the Picture Information dialog once, in the constructor. File name, folder, size and date
 * come from QFileInfo, type, pixel size and colours from ieFunctions, and camera fields from the
 * file's bytes. Only the caption field stays editable: edtSubjectChange marks any change and caps
 * the length at kCaptionMaxLength. reject is routed to accept, so the caller reads the caption
 * after any kind of close.
 */
#include "files/ui/FileInfoDialog.h"

#include "foundation/Messages.h"
#include "imaging/CameraFields.h"
#include "imaging/ExifData.h"
#include "imaging/IEFunctions.h"
#include "imaging/ImageFormats.h"
#include "library/TextRoutines.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace palvo {

namespace {

constexpr int kLocationWidth = 320;

// Value labels can be selected with the mouse, so their text can be copied.
QLabel* Value(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TdlgFileInfo::TdlgFileInfo(const QString& fileName, const QString& caption,
                           TIEFunctions& ieFunctions, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dlgFileInfo"));
    setWindowTitle(QStringLiteral("Picture Information"));
    const QFileInfo file(fileName);
    folder_ = file.absolutePath();

    lblImage = Value(this, "lblImage");
    lblLocation = Value(this, "lblLocation");
    lblFileSize = Value(this, "lblFileSize");
    lblFileDate = Value(this, "lblFileDate");
    lblType = Value(this, "lblType");
    lblDimensions = Value(this, "lblDimensions");
    lblColors = Value(this, "lblColors");
    edtSubject = new QLineEdit(this);
    edtSubject->setObjectName(QStringLiteral("edtSubject"));
    memFields = new QPlainTextEdit(this);
    memFields->setObjectName(QStringLiteral("memFields"));
    memFields->setReadOnly(true);
    memFields->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memFields->setLineWrapMode(QPlainTextEdit::NoWrap);
    memFields->setMinimumHeight(240);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Image:"), lblImage);
    form->addRow(QStringLiteral("Location: "), lblLocation);
    form->addRow(QStringLiteral("File Size:"), lblFileSize);
    form->addRow(QStringLiteral("File Date:"), lblFileDate);
    form->addRow(QStringLiteral("Type:"), lblType);
    form->addRow(QStringLiteral("Dimensions:"), lblDimensions);
    form->addRow(QStringLiteral("No. of Colors:"), lblColors);
    form->addRow(QStringLiteral("Picture caption:"), edtSubject);
    form->addRow(QStringLiteral("Camera fields:"), memFields);

    auto* buttons = new QDialogButtonBox(this);
    btnFinish = buttons->addButton(QStringLiteral("Finish"), QDialogButtonBox::AcceptRole);
    btnFinish->setObjectName(QStringLiteral("btnFinish"));
    btnFinish->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    lblImage->setText(file.fileName());
    lblLocation->setMinimumWidth(kLocationWidth);
    // The folder is shortened to fit kLocationWidth pixels in the label's font, and the full path
    // goes in the tooltip.
    lblLocation->setText(MinimizePathName(lblLocation->fontMetrics(), kLocationWidth, folder_));
    lblLocation->setToolTip(folder_);
    lblFileSize->setText(bytestostr(file.size(), false));
    lblFileDate->setText(QLocale().toString(file.lastModified(), QLocale::ShortFormat));
    TImageProperties properties;
    // When the properties cannot be read, type, dimensions and colours stay blank. A 640 by 480
    // picture shows "640 (w) x 480 (h) pixels".
    if (ieFunctions.GetImageProperties(fileName, properties)) {
        lblType->setText(properties.FileTypeName);
        lblDimensions->setText(
            QStringLiteral("%1 (w) x %2 (h) pixels").arg(properties.Width).arg(properties.Height));
        lblColors->setText(QStringLiteral("%1 (%2 bits/pixel)")
                               .arg(properties.ColorsText)
                               .arg(properties.BitsPerPixel));
    }
    QString error;
    // The read error is not shown; the camera field box gets one line per field from whatever
    // bytes came back.
    const QByteArray bytes = readPictureFile(fileName, error);
    memFields->setPlainText(cameraFieldLines(readCameraTags(bytes)).join(QLatin1Char('\n')));

    edtSubject->setText(caption);
    // The caption is set before the signal is connected, so the starting text does not count as an
    // edit.
    connect(edtSubject, &QLineEdit::textChanged, this, &TdlgFileInfo::edtSubjectChange);
    edited_ = false;
}

QString TdlgFileInfo::caption() const {
    return edtSubject->text();
}

void TdlgFileInfo::edtSubjectChange() {
    // Any change marks the caption as edited, even a change back to the starting text.
    edited_ = true;
    // The length cap is set only once the text passes 120. Setting it cuts the text to 120, which
    // emits textChanged again but now within the limit, so the message is not repeated.
    if (edtSubject->text().size() > kCaptionMaxLength) {
        edtSubject->setMaxLength(kCaptionMaxLength);
        qMessageDlg(QStringLiteral("The maximum length for the caption is 120 characters."),
                    MsgType::Information, mbOK);
    }
}

// Escape closes the dialog as Finish does.
void TdlgFileInfo::reject() {
    // exec() therefore returns Accepted however the dialog closes.
    accept();
}

} // namespace palvo
