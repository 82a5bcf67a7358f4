/*
 * Shows the Get Pictures dialog, in which the user browses folders, places and mounted drives and
 * picks a folder of pictures. navigate turns a folder into a GetPixListing, records it in the
 * history and passes it to refresh. refresh puts the entries into filebox, the list the thumbnail
 * grid is attached to, updates texts and buttons, and reloads the grid; the details tree is
 * rebuilt only when it is on show. The shared getPixFileDetailsMode flag selects the grid or the
 * tree, and selectedEntry reads whichever is shown. acceptFolder closes the dialog: Accepted for a
 * folder with pictures, or Rejected with cameraFolder_ set when the user chose to copy pictures
 * from a camera.
 */
#include "acquire/ui/GetPix.h"

#include "acquire/CameraDetection.h"
#include "controls/ui/ButtonArt.h"
#include "foundation/Messages.h"
#include "foundation/QFileRoutine.h"
#include "library/ListEntry.h"
#include "library/TextRoutines.h"
#include "library/ui/FolderThumbGrid.h"
#include "library/ui/QCheckThumbGrid.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace palvo {

namespace {

// The picture files a double click in the details list opens like a folder.
bool isJpegName(const QString& name) {
    // The extension is compared with its dot and in lower case, so "IMG_1.JPG" matches.
    const QString extension = extensionOf(name).toLower();
    return extension == QLatin1String(".jpg") || extension == QLatin1String(".jpeg") ||
           extension == QLatin1String(".jpe");
}

QString placeOr(QStandardPaths::StandardLocation location) {
    const QString path = QStandardPaths::writableLocation(location);
    // Falls back to the home folder when the location is unknown or is not an existing folder.
    return path.isEmpty() || !QFileInfo(path).isDir() ? QDir::homePath() : path;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QPushButton* pushButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    // Turning autoDefault off keeps Return, typed in the address field, from clicking one of these
    // buttons through the dialog's default-button handling.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TdlgGetPix::TdlgGetPix(QWidget* parent, TQCheckThumbGrid& mainGrid, TIEFunctions* functions,
                       const QString& startFolder)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dlgGetPix"));
    setWindowTitle(QStringLiteral("Get Pictures"));
    resize(780, 540);
    // Optical drives do not count here. acceptFolder calls this through the member and tests the
    // member first, so it can be left empty.
    isCameraFolder = [](const QString& folder) { return IsCameraDrive(folder, false); };
    // navigate reaches the mounted volumes through this pointer when it lists My Computer.
    mountRoots = &systemMountRoots;

    // --- the address row
    btnBack = toolButton(this, "btnBack", QStringLiteral("\u2190 Back"),
                         QStringLiteral("Go back to last folder"));
    btnUp =
        toolButton(this, "btnUp", QStringLiteral("\u2191 Up"), QStringLiteral("Go up one level"));
    PTShellCombo1 = new QLineEdit(this);
    PTShellCombo1->setObjectName(QStringLiteral("PTShellCombo1"));
    btnViewMode = toolButton(this, "btnViewMode", QStringLiteral("Views"),
                             QStringLiteral("Change how files are displayed"));
    mnuViewMode = new QMenu(btnViewMode);
    QAction* thumbnails = mnuViewMode->addAction(QStringLiteral("Thumbnails"));
    QAction* details = mnuViewMode->addAction(QStringLiteral("File Details"));
    thumbnails->setCheckable(true);
    details->setCheckable(true);
    btnViewMode->setMenu(mnuViewMode);
    btnViewMode->setPopupMode(QToolButton::InstantPopup);
    auto* address = new QHBoxLayout;
    address->addWidget(btnBack);
    address->addWidget(btnUp);
    address->addWidget(PTShellCombo1, 1);
    address->addWidget(btnViewMode);

    // --- the places
    btnMyPictures = toolButton(this, "btnMyPictures", QStringLiteral("My Pictures"),
                               QStringLiteral("My Pictures"));
    btnMyDocuments = toolButton(this, "btnMyDocuments", QStringLiteral("My Documents"),
                                QStringLiteral("My Documents"));
    btnDesktop =
        toolButton(this, "btnDesktop", QStringLiteral("Desktop"), QStringLiteral("Desktop"));
    btnMyComputer = toolButton(this, "btnMyComputer", QStringLiteral("My Computer"),
                               QStringLiteral("My Computer"));
    auto* places = new QVBoxLayout;
    for (QToolButton* place : {btnMyPictures, btnMyDocuments, btnDesktop, btnMyComputer}) {
        place->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        place->setMinimumHeight(34);
        places->addWidget(place);
    }
    places->addStretch(1);

    // --- the folder: thumbnails or details
    DirThumbGrid = new TlbxIEThumbGrid(this);
    DirThumbGrid->setObjectName(QStringLiteral("DirThumbGrid"));
    DirThumbGrid->setThumbDisplayType(TThumbDisplayType::tdtLargeIcon);
    DirThumbGrid->MultipleSelect = false;
    DirThumbGrid->GridColor = Qt::white;
    // These settings are copied from the main grid, so both grids read the same formats and the
    // same disk cache.
    DirThumbGrid->SupportedFormats = mainGrid.SupportedFormats;
    DirThumbGrid->ThumbError = mainGrid.ThumbError;
    DirThumbGrid->setAttachedIEFunctions(functions);
    DirThumbGrid->setCacheFormat(true, false);
    DirThumbGrid->cache().DiskCacheMaxCacheCount = mainGrid.cache().DiskCacheMaxCacheCount;
    DirThumbGrid->setDiskCacheDirectory(mainGrid.cache().DiskCacheDirectory());
    DirThumbGrid->setColours256(mainGrid.Colours256());
    DirThumbGrid->HideFileExtensions = mainGrid.HideFileExtensions;
    DirThumbGrid->AddShadow = false;
    DirThumbGrid->SelectionColor = QColor(165, 154, 222);
    DirThumbGrid->ShowSelection = false;
    DirThumbGrid->PlainCells = true;
    DirThumbGrid->DisableComponentKeyEventHandling = false;
    // The grid draws the entries held in filebox, so refresh must replace filebox before it
    // reloads the grid.
    DirThumbGrid->setAttachedListBox(&filebox);
    // The tiles the grid asks this callback for are painted by drawFolderTile; the file name and
    // index are ignored.
    DirThumbGrid->OnLoadImageEx = [this](QImage& bitmap, const QString&, int, bool selected) {
        return drawFolderTile(bitmap, selected);
    };
    PTShellList1 = new QTreeWidget(this);
    PTShellList1->setObjectName(QStringLiteral("PTShellList1"));
    PTShellList1->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"),
                                   QStringLiteral("Type"), QStringLiteral("Date Modified")});
    PTShellList1->setRootIsDecorated(false);
    PTShellList1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Only one view is shown at a time; setFileDetails switches between them, and selectedEntry
    // reads the one on show.
    views_ = new QStackedWidget(this);
    views_->addWidget(DirThumbGrid);
    views_->addWidget(PTShellList1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(places);
    middle->addWidget(views_, 1);

    // --- texts and buttons
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    QFont bold = lblStatus->font();
    bold.setBold(true);
    lblStatus->setFont(bold);
    lblHelp = new QLabel(this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    btnHelp = pushButton(this, "btnHelp", QStringLiteral("Help"), QString());
    btnOpenFolder = pushButton(this, "btnOpenFolder", QStringLiteral("Open"),
                               QStringLiteral("Open the selected folder"));
    btnOK = pushButton(this, "btnOK", QStringLiteral("Get Pictures"),
                       QStringLiteral("Display this folder of images"));
    btnCancel = pushButton(this, "btnCancel", QStringLiteral("Cancel"), QString());
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOpenFolder);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(address);
    layout->addLayout(middle, 1);
    layout->addWidget(lblStatus);
    layout->addWidget(lblHelp);
    layout->addLayout(buttons);

    // --- actions
    connect(btnOK, &QPushButton::clicked, this, &TdlgGetPix::btnOKClick);
    connect(btnOpenFolder, &QPushButton::clicked, this, &TdlgGetPix::btnOpenFolderClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (OnHelp)
            OnHelp();
    });
    connect(btnBack, &QToolButton::clicked, this, &TdlgGetPix::btnBackClick);
    connect(btnUp, &QToolButton::clicked, this, &TdlgGetPix::btnUpClick);
    connect(btnMyPictures, &QToolButton::clicked, this,
            [this] { navigate(placeOr(QStandardPaths::PicturesLocation)); });
    connect(btnMyDocuments, &QToolButton::clicked, this,
            [this] { navigate(placeOr(QStandardPaths::DocumentsLocation)); });
    connect(btnDesktop, &QToolButton::clicked, this,
            [this] { navigate(placeOr(QStandardPaths::DesktopLocation)); });
    connect(btnMyComputer, &QToolButton::clicked, this, [this] { navigate(QString()); });
    connect(thumbnails, &QAction::triggered, this, [this] { setFileDetails(false); });
    connect(details, &QAction::triggered, this, [this] { setFileDetails(true); });
    // The checks are set from the shared flag each time the menu opens, so they match the mode
    // even though the flag outlives this dialog.
    connect(mnuViewMode, &QMenu::aboutToShow, this, [thumbnails, details] {
        thumbnails->setChecked(!getPixFileDetailsMode());
        details->setChecked(getPixFileDetailsMode());
    });
    connect(PTShellCombo1, &QLineEdit::returnPressed, this, [this] {
        const QString typed = PTShellCombo1->text().trimmed();
        // Text that is not an existing folder only beeps. navigate can still beep for a folder it
        // cannot read.
        if (QFileInfo(typed).isDir())
            navigate(typed);
        else
            QApplication::beep();
    });
    connect(DirThumbGrid, &ThumbGridView::gridMouseDown, this,
            [this] { updateOpenButton(selectedEntry()); });
    connect(DirThumbGrid, &TlbxIEThumbGrid::cellDoubleClicked, this,
            [this] { btnOpenFolderClick(); });
    connect(PTShellList1, &QTreeWidget::currentItemChanged, this,
            [this] { updateOpenButton(selectedEntry()); });
    // Each row keeps its listing entry under Qt::UserRole. A folder row opens the folder, a JPEG
    // row goes through btnOpenFolderClick, and other rows do nothing.
    connect(PTShellList1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString entry = item->data(0, Qt::UserRole).toString();
        if (isFolderItem(entry))
            navigate(folderOfTile(currentFolder_, entry));
        else if (isJpegName(entry))
            btnOpenFolderClick();
    });
    auto* f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(f4, &QShortcut::activated, this, &QDialog::reject);

    // navigate must run first, so that filebox is filled before setFileDetails may build the
    // details tree from it.
    navigate(startFolder.isEmpty() ? placeOr(QStandardPaths::PicturesLocation) : startFolder);
    setFileDetails(getPixFileDetailsMode());
    // The grid paints from now on.
    DirThumbGrid->EndUpdate(true, false);
}

TdlgGetPix::~TdlgGetPix() = default;

void TdlgGetPix::navigate(const QString& folder) {
    // cleanPath folds "..", "." and doubled separators, so "/home/a/../b" becomes "/home/b/". An
    // empty folder means My Computer.
    const QString path =
        folder.isEmpty() ? QString() : IncludeTrailingSeparator(QDir::cleanPath(folder));
    const GetPixListing listing =
        path.isEmpty() ? listComputer(mountRoots()) : listGetPixFolder(path);
    // On failure nothing changes, neither the folder, the history nor the views.
    if (!listing.readable) {
        // A folder that can't be read: the dialog stays where it was.
        QApplication::beep();
        return;
    }
    currentFolder_ = path;
    // Every successful change appends, even to the same folder, and FolderHistory::back relies on
    // the current folder being last.
    history_.visited(path);
    PTShellCombo1->setText(path.isEmpty() ? QStringLiteral("My Computer") : path);
    refresh(listing);
}

void TdlgGetPix::refresh(const GetPixListing& listing) {
    filebox = listing.entries;
    pictureCount_ = listing.pictureCount;
    const QString name = getPixDisplayName(currentFolder_, isMountRoot(currentFolder_));
    lblStatus->setText(getPixStatusLine(currentFolder_, name, pictureCount_));
    lblHelp->setText(getPixHelpLine(currentFolder_, pictureCount_));
    // Get Pictures is offered only when the folder holds pictures; My Computer holds none, so it
    // is disabled there.
    btnOK->setEnabled(pictureCount_ > 0);
    btnBack->setEnabled(history_.canGoBack(currentFolder_));
    btnUp->setEnabled(!currentFolder_.isEmpty());
    // The previous selection belonged to the old listing, so Open waits for a new selection.
    btnOpenFolder->setEnabled(false);
    DirThumbGrid->Reload(true);
    DirThumbGrid->Relayout(true, true);
    // The details list is filled when it is on show: a folder of pictures
    // costs its thumbnails nothing more.
    detailsStale_ = true;
    if (getPixFileDetailsMode())
        fillDetails();
}

void TdlgGetPix::fillDetails() {
    detailsStale_ = false;
    PTShellList1->clear();
    for (const QString& entry : filebox) {
        auto* item = new QTreeWidgetItem(PTShellList1);
        item->setData(0, Qt::UserRole, entry);
        const bool folder = isFolderItem(entry);
        // A folder item has only a name, so its path is rebuilt against the current folder; a
        // picture entry is already a full path.
        const QFileInfo info(folder ? folderOfTile(currentFolder_, entry) : entry);
        item->setText(0, folder ? folderItemName(entry) : info.fileName());
        item->setText(1, folder ? QString() : bytestostr(info.size(), true));
        item->setText(2, folder ? QStringLiteral("Folder")
                                : info.suffix().toUpper() + QStringLiteral(" File"));
        // The date is read for folders too, through the rebuilt folder path.
        item->setText(3, QLocale().toString(info.lastModified(), QLocale::ShortFormat));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TdlgGetPix::setFileDetails(bool fileDetails) {
    getPixFileDetailsMode() = fileDetails;
    // The tree is rebuilt only when it is stale, so switching back and forth between views does
    // not refill it.
    if (fileDetails && detailsStale_)
        fillDetails();
    views_->setCurrentWidget(fileDetails ? static_cast<QWidget*>(PTShellList1) : DirThumbGrid);
    // The Open button depends on the selection in the view now shown, so it is worked out again
    // here.
    updateOpenButton(selectedEntry());
}

QString TdlgGetPix::selectedEntry() const {
    if (getPixFileDetailsMode()) {
        const QTreeWidgetItem* item = PTShellList1->currentItem();
        return item ? item->data(0, Qt::UserRole).toString() : QString();
    }
    const int current = DirThumbGrid->CurrentIndex;
    // The grid's current cell counts only while it is selected; otherwise there is no selection
    // and the result is empty.
    return DirThumbGrid->IsSelected(current) ? DirThumbGrid->EntryAt(current) : QString();
}

void TdlgGetPix::updateOpenButton(const QString& entry) {
    // In the details tree any selected row except a JPEG enables Open; in the grid only a folder
    // tile does.
    if (getPixFileDetailsMode())
        btnOpenFolder->setEnabled(!entry.isEmpty() && !isJpegName(entry));
    else
        btnOpenFolder->setEnabled(isFolderItem(entry));
}

bool TdlgGetPix::drawFolderTile(QImage& bitmap, bool selected) const {
    bitmap.fill(selected ? DirThumbGrid->SelectionColor : DirThumbGrid->GridColor);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(176, 176, 176));
    // The rectangle is shrunk by one pixel so that its right and bottom edges fall inside the
    // image.
    painter.drawRect(bitmap.rect().adjusted(0, 0, -1, -1));
    // Example: a 120×90 tile gives side 60 and an icon rectangle at (30, 15) of 60×60.
    const int side = std::min(bitmap.width(), bitmap.height()) * 2 / 3;
    const QRect icon((bitmap.width() - side) / 2, (bitmap.height() - side) / 2, side, side);
    const QIcon theme = QIcon::fromTheme(QStringLiteral("folder"));
    // The desktop theme's folder icon is used when there is one; otherwise a built-in glyph is
    // drawn.
    if (!theme.isNull())
        theme.paint(&painter, icon);
    else
        drawGlyph(painter, Glyph::Folder, icon);
    return true;
}

// ------------------------------------------------------------------ accepting

void TdlgGetPix::btnOKClick() {
    acceptFolder(Accept::Ok);
}

void TdlgGetPix::btnOpenFolderClick() {
    acceptFolder(Accept::OpenFolder);
}

void TdlgGetPix::acceptFolder(Accept action) {
    const QString entry = selectedEntry();
    // Open on a folder entry goes into that folder instead of closing. Get Pictures always tries
    // to accept the current folder, whatever is selected.
    if (action != Accept::Ok && isFolderItem(entry)) {
        navigate(folderOfTile(currentFolder_, entry));
        return;
    }
    // My Computer is not a folder that can be accepted.
    if (currentFolder_.isEmpty()) {
        qMessageDlg(QLatin1String(kSelectAFolder), MsgType::Information, mbOK);
        return;
    }
    // The camera test comes before the picture count, so a camera folder asks the question even
    // when it holds pictures. "No" carries on to the normal checks.
    if (isCameraFolder && isCameraFolder(currentFolder_)) {
        if (qMessageDlg(LoadStrFromRes(QLatin1String(kCameraQuestion), currentFolder_),
                        MsgType::Information, mbYesNo) == mrYes) {
            // The dialog closes as Rejected, with cameraFolder_ set, which is how a copy request
            // differs from a plain Cancel.
            cameraFolder_ = currentFolder_;
            done(QDialog::Rejected);
            return;
        }
    }
    if (pictureCount_ > 0) {
        done(QDialog::Accepted);
        return;
    }
    // Open on a picture in a folder without pictures closes nothing and shows nothing; only Get
    // Pictures shows the message.
    if (action != Accept::OpenFolder)
        qMessageDlg(QLatin1String(kNoPicturesHere), MsgType::Information, mbOK);
}

void TdlgGetPix::btnBackClick() {
    // An empty target means there is nowhere to go back to, so the dialog stays in the current
    // folder.
    const QString target = history_.back(currentFolder_);
    if (!target.isEmpty())
        navigate(target);
    // The button is worked out again even when nothing was opened, because back may have shortened
    // the history.
    btnBack->setEnabled(history_.canGoBack(currentFolder_));
}

void TdlgGetPix::btnUpClick() {
    // In My Computer Up does nothing. From "/" parentFolder returns empty, which leads to My
    // Computer.
    if (!currentFolder_.isEmpty())
        navigate(parentFolder(currentFolder_));
}

} // namespace palvo
