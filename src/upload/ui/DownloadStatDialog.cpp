/*
 * Runs the "Download More Stationery and Cards" dialog. The constructor first reads the list of
 * categories already fetched from the data folder, then reads the catalogue from the program
 * folder. It lists one checkable row per catalogue category and disables the rows already fetched.
 * Rows are added in catalogue order and match categories_ by index. Each tick change recounts the
 * files shown in lblCount. OK runs downloadStationery over the ticked categories and then accepts.
 * The destructor writes downloaded_ back to the data folder.
 */
#include "upload/ui/DownloadStatDialog.h"

#include "controls/ui/Controls.h"
#include "foundation/Messages.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace palvo {

TdlgDownloadStat::TdlgDownloadStat(const QString& programFolder, const QString& dataFolder,
                                   StationeryFetcher fetcher, ProgressObserver& progress,
                                   QWidget* parent)
    : QDialog(parent), programFolder_(programFolder), dataFolder_(dataFolder),
      fetcher_(std::move(fetcher)), progress_(progress) {
    setObjectName(QStringLiteral("dlgDownloadStat"));
    setWindowTitle(QStringLiteral("Download More Stationery and Cards"));

    lblHeading = new QLabel(QStringLiteral("Please check the items that you wish to download\n"
                                           "(Items that are disabled have already been "
                                           "downloaded)"),
                            this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    chkCats = new QListWidget(this);
    chkCats->setObjectName(QStringLiteral("chkCats"));
    chkCats->setMinimumSize(360, 200);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QDialogButtonBox::Ok);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &TdlgDownloadStat::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(chkCats, 1);
    layout->addWidget(lblCount);
    layout->addWidget(buttons);

    // downloaded_ has to be read before the rows are built, because each row's enabled flag is
    // decided from it.
    downloaded_ = readDownloadedCategories(dataFolder_);
    categories_ = readStationeryCatalogue(programFolder_ + QStringLiteral("stationery.dat"));
    // An empty catalogue is reported, yet the dialog still opens, with no rows and a count of zero
    // files.
    if (categories_.isEmpty())
        qMessageDlg(QStringLiteral("An error was encountered downloading your stationery list"),
                    MsgType::Error, mbOK);
    for (const StationeryCategory& category : categories_) {
        auto* item = new QListWidgetItem(
            QStringLiteral("%1 (%2 files)").arg(category.name).arg(category.addresses.size()),
            chkCats);
        item->setCheckState(Qt::Unchecked);
        Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
        // Clearing ItemIsEnabled greys the row and also keeps it out of tickedCategories, which
        // tests this flag as well as the check state.
        if (isDownloadedCategory(downloaded_, category.name))
            flags &= ~Qt::ItemIsEnabled;
        item->setFlags(flags);
    }
    // Connected only after every row is built, so the setCheckState and setFlags calls above cause
    // no recount per row; the direct call then shows the starting count.
    connect(chkCats, &QListWidget::itemChanged, this, &TdlgDownloadStat::chkCatsClickCheck);
    chkCatsClickCheck();
}

// Runs on every close, Cancel included, so downloaded_ is saved whatever the dialog's result.
TdlgDownloadStat::~TdlgDownloadStat() {
    writeDownloadedCategories(dataFolder_, downloaded_);
}

QList<StationeryCategory> TdlgDownloadStat::tickedCategories() const {
    QList<StationeryCategory> ticked;
    for (int i = 0; i < chkCats->count(); ++i) {
        const QListWidgetItem* item = chkCats->item(i);
        // Row i maps to categories_[i] because the constructor added one row per category in
        // catalogue order. A checked but disabled row is never returned.
        if (item->checkState() == Qt::Checked && (item->flags() & Qt::ItemIsEnabled))
            ticked << categories_[i];
    }
    return ticked;
}

void TdlgDownloadStat::chkCatsClickCheck() {
    int files = 0;
    for (const StationeryCategory& category : tickedCategories())
        files += int(category.addresses.size());
    lblCount->setText(downloadCountText(files));
}

void TdlgDownloadStat::btnOKClick() {
    const QList<StationeryCategory> ticked = tickedCategories();
    int files = 0;
    for (const StationeryCategory& category : ticked)
        files += int(category.addresses.size());
    // Nothing ticked, or ticked categories listing no addresses, both give zero; the dialog then
    // stays open.
    if (files == 0) {
        qMessageDlg(QStringLiteral("You have not selected any files to download."),
                    MsgType::Information, mbOK);
        return;
    }
    {
        // The inner scope ends the wait cursor before accept(). The window stays disabled for the
        // whole run, so OK and the ticks can't be used again until it ends.
        WaitCursor wait;
        setEnabled(false);
        // The shared cancel flag is cleared before each run.
        CancelRequested = false;
        targetFolder_ =
            downloadStationery(ticked, programFolder_, downloaded_, fetcher_, progress_);
        setEnabled(true);
    }
    // accept() follows every download run, whatever it fetched. A caller can tell that nothing was
    // received by targetFolder() being empty.
    accept();
}

} // namespace palvo
