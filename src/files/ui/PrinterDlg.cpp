/*
 * Builds the print dialog for one picture and a small progress window that can cancel printing.
 * The constructor lists the installed printers plus a PDF entry and selects the system default.
 * The shared printer_ collects the chosen printer, the output file and the page layout from the
 * combo and from the page setup dialog. On OK, jobPrinter builds a fresh printer from printer_ for
 * each copy and hands it to PrintBitmap, with events processed between copies so the progress
 * window's Cancel can set its flag and, through currentJob_, abort a running job.
 */
#include "files/ui/PrinterDlg.h"

#include "controls/ui/Controls.h"
#include "foundation/DebugLog.h"
#include "foundation/Messages.h"
#include "imaging/IEFunctions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace palvo {

namespace {

// Source tag for the Start and End lines this dialog writes to the debug log.
const QString kLogSource = QStringLiteral("PrintImage");

// The combo's entry for printing into a PDF file: it carries no printer name.
const QString kPrintToFile = QStringLiteral("Print to File (PDF)");

// The range is set before the value, so a value above QSpinBox's default maximum of 99 is not
// clamped first.
QSpinBox* Spin(QWidget* parent, const char* name, int low, int high, int value) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(low, high);
    spin->setValue(value);
    return spin;
}

// Every check box made here starts checked, so centring and the title line are on by default.
QCheckBox* Check(QWidget* parent, const char* name, const QString& text) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(true);
    return box;
}

// "name.pdf" for the first copy, "name-2.pdf" for the second, ...
QString numberedFile(const QString& path, int copy) {
    // Copy 1, or any number below it, keeps the chosen name unchanged.
    if (copy <= 1)
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // completeBaseName drops only the last suffix, so "/pics/a.b.pdf" for copy 3 becomes
    // "/pics/a.b-3.pdf", and "/pics/scan" becomes "/pics/scan-3".
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    return base + QStringLiteral("-%1").arg(copy) +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

} // namespace

// ------------------------------------------------------------------ Printing..

TPrintinfodlg::TPrintinfodlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Printinfodlg"));
    setWindowTitle(QStringLiteral("Printing.."));
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setMinimumWidth(320);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Routed through btnCancelClick, so the button asks before it cancels.
    connect(btnCancel, &QPushButton::clicked, this, &TPrintinfodlg::btnCancelClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addWidget(btnCancel, 0, Qt::AlignHCenter);
}

void TPrintinfodlg::btnCancelClick() {
    // Only a Yes answer cancels. Without a message handler, qMessageDlg answers No, so nothing is
    // cancelled.
    if (qMessageDlg(QStringLiteral("Cancel printing of the current picture?"),
                    MsgType::Confirmation, mbYesNo) != mrYes)
        return;
    // The flag is set before onCancel runs, so the print loop stops at its next check even when no
    // job is active to abort.
    cancelled_ = true;
    if (onCancel)
        onCancel();
    hide();
}

// Closing the window is the Cancel button.
void TPrintinfodlg::reject() {
    // Closing the window or pressing Escape asks the same question. On Yes the window is hidden
    // rather than rejected.
    btnCancelClick();
}

// ------------------------------------------------------------------ Print Picture

TPrinterDlg::TPrinterDlg(const QString& fileName, const QImage& bitmap, const QString& caption,
                         TIEFunctions& ieFunctions, QWidget* parent)
    : QDialog(parent), fileName_(fileName), bitmap_(bitmap), caption_(caption),
      ieFunctions_(ieFunctions), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("PrinterDlg"));
    setWindowTitle(QStringLiteral("Print Picture"));

    PrintersCombo = new QComboBox(this);
    PrintersCombo->setObjectName(QStringLiteral("PrintersCombo"));
    // The PDF entry is always the last item, after the installed printers.
    PrintersCombo->addItems(QPrinterInfo::availablePrinterNames());
    PrintersCombo->addItem(kPrintToFile);
    const QString current = QPrinterInfo::defaultPrinterName();
    // With no default printer, nothing is selected and printer_ keeps the printer QPrinter chose
    // itself.
    if (!current.isEmpty()) {
        printer_->setPrinterName(current);
        PrintersCombo->setCurrentText(current);
    } else {
        PrintersCombo->setCurrentIndex(-1);
    }
    btnSetup = new QPushButton(QStringLiteral("Printer Setup..."), this);
    btnSetup->setObjectName(QStringLiteral("btnSetup"));
    // Copies range from 1 to 999, starting at 1. Both margins range from 0 to 30 percent, starting
    // at 3.
    Copiesspn = Spin(this, "Copiesspn", 1, 999, 1);
    spnHMargin = Spin(this, "spnHMargin", 0, 30, 3);
    spnVMargin = Spin(this, "spnVMargin", 0, 30, 3);
    chkcenterimage =
        Check(this, "chkcenterimage", QStringLiteral("Center picture on printed page"));
    chkPrintTitle =
        Check(this, "chkPrintTitle", QStringLiteral("Print picture filename and caption"));

    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(PrintersCombo, 1);
    printerRow->addWidget(btnSetup);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Printer:"), printerRow);
    form->addRow(QStringLiteral("Number of copies:"), Copiesspn);
    form->addRow(QStringLiteral("Horizontal margin (%):"), spnHMargin);
    form->addRow(QStringLiteral("Vertical margin (%):"), spnVMargin);
    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QDialogButtonBox::Ok);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(chkcenterimage);
    layout->addWidget(chkPrintTitle);
    layout->addWidget(buttons);

    Printinfodlg = new TPrintinfodlg(this);
    // currentJob_ is non-null only around the PrintBitmap call. At any other time only the
    // cancelled flag stops the loop.
    Printinfodlg->onCancel = [this] {
        if (currentJob_ && currentJob_->printerState() == QPrinter::Active)
            currentJob_->abort();
    };

    // activated fires only on the user's choice, so the setCurrentText call above and the
    // setCurrentIndex call in PrintersComboChange do not run this handler again.
    connect(PrintersCombo, &QComboBox::activated, this, &TPrinterDlg::PrintersComboChange);
    connect(btnSetup, &QPushButton::clicked, this, &TPrinterDlg::btnSetupClick);
    connect(btnOK, &QPushButton::clicked, this, &TPrinterDlg::btnOKClick);
    // This Cancel closes the dialog at once, with no question.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TPrinterDlg::~TPrinterDlg() = default;

void TPrinterDlg::PrintersComboChange() {
    const QString chosen = PrintersCombo->currentText();
    if (chosen != kPrintToFile) {
        // Clearing the output file makes jobPrinter send the job to the named printer instead of a
        // PDF.
        printer_->setOutputFileName(QString());
        printer_->setPrinterName(chosen);
        return;
    }
    // The proposed file is the picture's name with ".pdf" in its folder: "/pics/cat.jpg" gives
    // "/pics/cat.pdf".
    const QString file = QFileDialog::getSaveFileName(
        this, kPrintToFile,
        QFileInfo(fileName_).path() + QLatin1Char('/') + QFileInfo(fileName_).completeBaseName() +
            QStringLiteral(".pdf"),
        QStringLiteral("PDF (*.pdf)"));
    // If the save dialog is cancelled, a file chosen earlier stays. With no earlier file, the
    // combo goes back to printer_'s printer name; findText gives -1 when that name is not listed,
    // which leaves no selection.
    if (!file.isEmpty())
        printer_->setOutputFileName(file);
    else if (printer_->outputFileName().isEmpty())
        PrintersCombo->setCurrentIndex(PrintersCombo->findText(printer_->printerName()));
}

void TPrinterDlg::btnSetupClick() {
    // The page setup edits printer_ in place, and jobPrinter copies its page layout into each job.
    // The dialog's result is not used.
    QPageSetupDialog setup(printer_.get(), this);
    setup.exec();
}

// The dialog's own controls; the progress window, a child window of the
// dialog, stays usable.
void TPrinterDlg::setControlsEnabled(bool enabled) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{PrintersCombo, btnSetup, Copiesspn, spnHMargin, spnVMargin,
                                         chkcenterimage, chkPrintTitle, btnOK, btnCancel})
        control->setEnabled(enabled);
}

// A new printer for each copy makes each copy a job of its own, so its copy count is 1. An empty
// output file name means the named printer; otherwise the job writes a PDF under the copy's
// numbered name.
std::unique_ptr<QPrinter> TPrinterDlg::jobPrinter(int copy) const {
    auto job = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (printer_->outputFileName().isEmpty()) {
        job->setPrinterName(printer_->printerName());
    } else {
        job->setOutputFormat(QPrinter::PdfFormat);
        job->setOutputFileName(numberedFile(printer_->outputFileName(), copy));
    }
    job->setPageLayout(printer_->pageLayout());
    // The job's document name is the picture's file name without its folder.
    job->setDocName(QFileInfo(fileName_).fileName());
    job->setCopyCount(1);
    return job;
}

void TPrinterDlg::btnOKClick() {
    DebugLog::write(kLogSource, QStringLiteral("Start"));
    // The loop reads the copy count and margins on every pass and processes events, so the
    // controls stay disabled to keep those values fixed.
    setControlsEnabled(false);
    // Clears a cancel left over from an earlier OK.
    Printinfodlg->reset();
    Printinfodlg->lblMessage->setText(
        LoadStrFromRes(QStringLiteral("Please wait while %s is printed."), fileName_));
    Printinfodlg->show();
    jobsPrinted_ = 0;
    const QString name = QFileInfo(fileName_).fileName();
    const bool titled = chkPrintTitle->isChecked();
    // One check box sets both horizontal and vertical centring.
    const bool centred = chkcenterimage->isChecked();
    {
        WaitCursor wait;
        // Each copy is a job of its own; the Cancel button is heard between them.
        for (int copy = 1; copy <= Copiesspn->value() && !Printinfodlg->cancelled(); ++copy) {
            const std::unique_ptr<QPrinter> job = jobPrinter(copy);
            currentJob_ = job.get();
            const bool printed = ieFunctions_.PrintBitmap(
                *job, bitmap_, spnHMargin->value(), spnVMargin->value(), centred, centred,
                titled ? name : QString(), titled ? caption_ : QString(), name);
            // Cleared before the job is destroyed at the end of the pass, so onCancel never
            // reaches a freed printer.
            currentJob_ = nullptr;
            // A failed copy ends printing, and later copies are not tried. jobsPrinted_ counts
            // only successful copies.
            if (!printed)
                break;
            ++jobsPrinted_;
            // Lets a Cancel click on the progress window be handled between copies; a confirmed
            // cancel stops the loop at its next check.
            QCoreApplication::processEvents();
        }
    }
    Printinfodlg->hide();
    setControlsEnabled(true);
    // The dialog is accepted even after a cancel or a failure. jobsPrinted() tells the caller how
    // many copies printed.
    accept();
    DebugLog::write(kLogSource, QStringLiteral("End"));
}

} // namespace palvo
