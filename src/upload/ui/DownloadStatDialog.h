#pragma once

#include "upload/StationeryDownload.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace palvo {

// "Download More Stationery and Cards": the catalogue's categories to tick
// (those already fetched disabled), the count of files ticked, and the
// download of the ticked ones when OK is pressed.
class TdlgDownloadStat : public QDialog {
    Q_OBJECT
public:
    // The catalogue is the program folder's "stationery.dat"; dataFolder holds
    // "downstat.dat"; progress shows the run and carries its Cancel (its
    // owner hides it once the dialog has closed).
    TdlgDownloadStat(const QString& programFolder, const QString& dataFolder,
                     StationeryFetcher fetcher, ProgressObserver& progress,
                     QWidget* parent = nullptr);
    ~TdlgDownloadStat() override;

    // The folder that received the last category ("" when none).
    [[nodiscard]] QString targetFolder() const { return targetFolder_; }

    QLabel* lblHeading = nullptr;
    QListWidget* chkCats = nullptr;
    QLabel* lblCount = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnOKClick();

private:
    void chkCatsClickCheck();
    [[nodiscard]] QList<StationeryCategory> tickedCategories() const;

    QString programFolder_;
    QString dataFolder_;
    StationeryFetcher fetcher_;
    ProgressObserver& progress_;
    QList<StationeryCategory> categories_;
    QStringList downloaded_;
    QString targetFolder_;
};

} // namespace palvo
