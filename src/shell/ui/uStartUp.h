#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextBrowser;

namespace palvo {

struct Settings;

// The quick-start guide: four pages of the program folder, Back and Next
// between them, Finish on the last, the printable guide, and whether the
// guide opens at the next start (written into the settings at once).
class TdlgStartUp : public QDialog {
    Q_OBJECT
public:
    TdlgStartUp(Settings& settings, QString programFolder, QWidget* parent = nullptr);

    // Shows page n (clamped to 1..4); a page that can't be read shows "The
    // quick start guide could not be loaded".
    void ShowPage(int page);
    [[nodiscard]] int currentPage() const { return page_; }
    // Prints the printable guide on the default printer; false (after the
    // message) when there is none or printing failed.
    bool btnPrintClick();

    QLabel* lblHeading = nullptr;
    QLabel* lblSubHeading = nullptr;
    QTextBrowser* browser = nullptr;
    QPushButton* btnPrint = nullptr;
    QCheckBox* chkShowStartUp = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnFinish = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    Settings& settings_;
    QString programFolder_;
    int page_ = 1;
};

} // namespace palvo
