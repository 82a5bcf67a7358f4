#pragma once

#include <QDialog>
#include <QImage>
#include <QPrinter>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace palvo {

class TIEFunctions;

// "Printing..": what is being printed, and Cancel, which asks first.
class TPrintinfodlg : public QDialog {
    Q_OBJECT
public:
    explicit TPrintinfodlg(QWidget* parent = nullptr);

    QLabel* lblMessage = nullptr;
    QPushButton* btnCancel = nullptr;

    // Set once the user confirmed Cancel.
    [[nodiscard]] bool cancelled() const { return cancelled_; }
    void reset() { cancelled_ = false; }
    // Asks; Yes sets the flag, hides the window and calls onCancel.
    void btnCancelClick();
    std::function<void()> onCancel;

protected:
    void reject() override;

private:
    bool cancelled_ = false;
};

// "Print Picture": the printer, copies, margins, centring and the file name
// and caption; OK prints one job per copy through PrintBitmap.
class TPrinterDlg : public QDialog {
    Q_OBJECT
public:
    // bitmap: the picture as the viewer shows it; caption: its footer text.
    TPrinterDlg(const QString& fileName, const QImage& bitmap, const QString& caption,
                TIEFunctions& ieFunctions, QWidget* parent = nullptr);
    ~TPrinterDlg() override;

    // The current printer: every copy's job is printed with its settings. A
    // printer that writes to a file puts copy n (from 2 on) into the file's
    // name with "-n" before its extension, so no copy replaces another.
    [[nodiscard]] QPrinter& printer() { return *printer_; }
    // How many jobs were printed by the last OK.
    [[nodiscard]] int jobsPrinted() const { return jobsPrinted_; }

    QComboBox* PrintersCombo = nullptr;
    QSpinBox* Copiesspn = nullptr;
    QSpinBox* spnHMargin = nullptr;
    QSpinBox* spnVMargin = nullptr;
    QCheckBox* chkcenterimage = nullptr;
    QCheckBox* chkPrintTitle = nullptr;
    QPushButton* btnSetup = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    TPrintinfodlg* Printinfodlg = nullptr;

    void PrintersComboChange();
    void btnSetupClick();
    void btnOKClick();

private:
    void setControlsEnabled(bool enabled);
    [[nodiscard]] std::unique_ptr<QPrinter> jobPrinter(int copy) const;

    QString fileName_;
    QImage bitmap_;
    QString caption_;
    TIEFunctions& ieFunctions_;
    std::unique_ptr<QPrinter> printer_;
    QPrinter* currentJob_ = nullptr;
    int jobsPrinted_ = 0;
};

} // namespace palvo
