// The main window's two views, the selection status and the picture on show;
// and the main window as host of the picture library and the upload run.
#include "shell/ui/MainUnit.h"

#include "acquire/ui/GetPix.h"
#include "controls/ui/ClickLabel.h"
#include "controls/ui/Controls.h"
#include "foundation/QFileRoutine.h"
#include "imaging/ui/PictureView.h"
#include "library/FolderNavigation.h"
#include "library/TextRoutines.h"
#include "library/ui/FolderThumbGrid.h"
#include "library/ui/QCheckThumbGrid.h"
#include "shell/HelpLinks.h"
#include "shell/ui/MainMessages.h"
#include "shell/ui/ProgressDisplay.h"
#include "upload/SentMarks.h"
#include "upload/UploadList.h"
#include "upload/Uploadiface.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

namespace palvo {

// Every control pointer used here must already be created: a connection from a null sender is not
// made, and the control would stay dead with no error beyond Qt's warning.
void TfrmMain::ConnectControls() {
    connect(btnUpload, &QToolButton::clicked, this, &TfrmMain::btnUploadClick);
    // The folder name opens the recent folders as the button beside it does.
    connect(btnRecentFolder, &QToolButton::clicked, this,
            [this] { library_->lblfolderClick(btnRecentFolder); });
    connect(lblfolder, &ClickLabel::clicked, this,
            [this] { library_->lblfolderClick(btnRecentFolder); });
    connect(BtnOpenFolder, &QToolButton::clicked, this, &TfrmMain::BtnOpenFolderClick);
    connect(btnSelectAll, &QToolButton::clicked, this,
            [this] { library_->btnSelectAllClick(true); });
    connect(btndeselectall, &QToolButton::clicked, this,
            [this] { library_->btnSelectAllClick(false); });
    connect(btnPrevious, &QToolButton::clicked, this, &TfrmMain::btnPreviousClick);
    // The mode follows the button pressed, whatever state the click toggled
    // it to; the viewer then sets both buttons.
    connect(btnPalvoOn, &QToolButton::clicked, this, [this] { viewer_->btnPalvoOffClick(true); });
    connect(btnPalvoOff, &QToolButton::clicked, this, [this] { viewer_->btnPalvoOffClick(false); });
    connect(fullscreenbtn, &QToolButton::clicked, this,
            [this] { viewer_->dofullscreen(!viewer_->fullScreen()); });
    // A finished load schedules an idle pass, so work held back while the picture loaded (a show
    // or delete request, a waiting camera) gets its turn without new input.
    connect(viewer_.get(), &PictureViewer::loadEnded, this, [this] { scheduleIdle(); });
    connect(btnNext, &QToolButton::clicked, this, &TfrmMain::btnNextClick);
    // Each tab strip has its own pair of labels, so both copies of a label must lead to the same
    // view.
    for (ClickLabel* label : {lblSelFolders1, lblSelFolders2})
        connect(label, &ClickLabel::clicked, this, [this] { lblSelUpload1Click(true); });
    for (ClickLabel* label : {lblSelUpload1, lblSelUpload2})
        connect(label, &ClickLabel::clicked, this, [this] { lblSelUpload1Click(false); });
    // Both tab pictures report the x of a release in their own coordinates; imgTabsFoldersMouseUp
    // turns it into a view by halves.
    for (TabPicture* tabs : {imgTabsFolders, imgTabsUpload})
        connect(tabs, &TabPicture::released, this, &TfrmMain::imgTabsFoldersMouseUp);
    // A click on a thumbnail is the library's (editfileGridMouseUp): it shows
    // the clicked picture, or remembers the show while one is loading.
    // The right button on the picture opens the picture context menu.
    connect(&viewer_->view(), &PictureView::pictureMouseReleased, this,
            [this](Qt::MouseButton button, QPointF) {
                // The menu opens at the cursor's global position when the release is handled; the
                // event's picture point is not used.
                if (button == Qt::RightButton)
                    popupFiles(QCursor::pos());
            });
}

// ------------------------------------------------------------------ views

bool TfrmMain::folderViewActive() const {
    // isHidden, unlike isVisible, tells which view was chosen even before the window or its
    // parents are shown.
    return !pnlTabsFolders->isHidden();
}

// Without force, a switch to the view already active does nothing; with force the grid is rebuilt
// even for the same view, and no edit mode is ended and no save is asked for.
void TfrmMain::SwitchView(bool foldersView, bool force) {
    if (!force && foldersView == folderViewActive())
        return;
    if (!force) {
        // Edit modes end and unsaved changes are settled before the grid's list is swapped out
        // from under the picture on show.
        ClearEditactions(nullptr);
        if (Changed())
            PromptSaveChanges(false, false);
    }
    pnlTabsFolders->setVisible(foldersView);
    pnlTabsUpload->setVisible(!foldersView);
    // The upload view shows the list itself; it is only ever changed through
    // the upload list's own operations.
    ThumbGrid->setAttachedListBox(foldersView ? &navigation().folderList
                                              : const_cast<QStringList*>(&uploadList_->entries()));
    // The old view's picture is forgotten before the reload; with no items the viewer is cleared,
    // else the new grid's picture is shown.
    viewer_->state.CurrentFile.clear();
    ThumbGrid->Reload(true, true, true);
    doselectstatus();
    if (ThumbGrid->ItemCount() == 0)
        clearViewer();
    else
        DoShowImage();
}

void TfrmMain::imgTabsFoldersMouseUp(int x) {
    auto* tabs = qobject_cast<QWidget*>(sender());
    const int half = (tabs ? tabs->width() : imgTabsFolders->width()) / 2;
    // The left half means originals: with a width of 200, x 99 gives the originals view and x 100
    // the upload view; a direct call with no sender measures imgTabsFolders.
    SwitchView(x < half, false);
}

void TfrmMain::lblSelUpload1Click(bool originals) {
    SwitchView(originals, false);
}

// After edits end and the load stops, the deletions left pending are retried: a file already gone
// drops off the list, one that still can't be removed stays for the next try; then the folder is
// listed again.
void TfrmMain::pgcModesChange() {
    ClearEditactions(nullptr);
    if (Changed())
        PromptSaveChanges(false, false);
    viewer_->setAbortRequested();
    QStringList kept;
    for (const QString& path : pendingDeletion_) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            kept << path;
    }
    pendingDeletion_ = kept;
    navigation().fbxsourceupdate();
    doselectstatus();
}

void TfrmMain::doselectstatus() {
    int position = 0;
    int selected = 0;
    const int total = ThumbGrid->ItemCount();
    // A reference, so the clamp below writes back: a slide index of -1 becomes 0 in the viewer's
    // state.
    int& slide = GridIndexBeforeFullScreen();
    if (fullScreen()) {
        if (slide < 0)
            slide = 0;
        position = slide + 1;
        selected = 1;
    } else {
        // Position is 1-based; with no current item (index -1) it is 0, so Previous is off and
        // Next is on while the grid has items.
        position = ThumbGrid->CurrentIndex + 1;
        selected = ThumbGrid->SelectedCount();
        // A picture on show counts as one selected even when nothing in the grid is ticked.
        if (selected == 0 && !CurrentFile().isEmpty())
            selected = 1;
    }
    btnUpload->setEnabled(!uploadList_->isEmpty());
    btnPrevious->setEnabled(total > 0 && position > 1);
    // With 5 items and the last one current, position 5 leaves Next off and Previous on.
    btnNext->setEnabled(total > 0 && position < total);
    btnPalvoOn->setEnabled(total > 0);
    btnPalvoOff->setEnabled(total > 0);
    imgPalvoEn->setVisible(total > 0);
    imgPalvoDis->setVisible(total == 0);
    fullscreenbtn->setEnabled(total > 0);
    library_->DoButtonStatus();
    // No selection or an empty grid: the title falls back to the current folder; otherwise
    // docurrfileinfo owns the title and label.
    if (qMin(selected, total) < 1) {
        lblFilename->clear();
        setWindowTitle(settings_.programName() +
                       QStringLiteral(" - Folder: %1").arg(GetCurrentFolder()));
    }
    const QString originals = QStringLiteral("originals (%1)").arg(navigation().folderList.size());
    const QString toUpload = QStringLiteral("to upload (%1)").arg(uploadList_->count());
    lblSelFolders1->setText(originals);
    lblSelFolders2->setText(originals);
    lblSelUpload1->setText(toUpload);
    lblSelUpload2->setText(toUpload);
    btndeselectall->setEnabled(!uploadList_->isEmpty());
    btnSelectAll->setEnabled(folderViewActive());
}

QString TfrmMain::ExtractJustName(const QString& path) {
    QString name = QFileInfo(path).fileName();
    // Only the last dot ends the name: "archive.tar.gz" gives "archive.tar", "photo" stays as is,
    // and ".hidden" becomes empty since its dot is at 0.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

void TfrmMain::setCurrentFile(const QString& fileName) {
    QString& current = viewer_->state.CurrentFile;
    // An empty name means the grid's own picture: the slide index in full-screen mode, else the
    // grid's current index.
    if (!fileName.isEmpty())
        current = fileName;
    else
        current = ThumbGrid->FileNameAt(fullScreen() ? GridIndexBeforeFullScreen()
                                                     : ThumbGrid->CurrentIndex);
    docurrfileinfo();
}

void TfrmMain::docurrfileinfo() {
    const QString& current = CurrentFile();
    // With no current file the title and label keep what they showed.
    if (current.isEmpty())
        return;
    setWindowTitle(settings_.programName() + QStringLiteral(" - ") + QFileInfo(current).fileName());
    // The name without extension is shortened to fit the label's present width, so a later resize
    // does not refit it.
    lblFilename->setText(
        MinimizeString(lblFilename->fontMetrics(), lblFilename->width(), ExtractJustName(current)));
}

void TfrmMain::clearcurrfile() {
    viewer_->state.CurrentFile.clear();
    lblFilename->clear();
    // The viewer is left marked as having no loaded picture before it is cleared.
    viewer_->state.LoadFailed = true;
    viewer_->clearViewer();
    doselectstatus();
}

void TfrmMain::clearViewer() {
    viewer_->clearViewer();
}

bool TfrmMain::StepPicture(int delta) {
    const int count = ThumbGrid->ItemCount();
    // An empty grid moves nothing and reports no end reached.
    if (count == 0)
        return false;
    const int base = fullScreen() ? qMax(0, GridIndexBeforeFullScreen()) : ThumbGrid->CurrentIndex;
    int target = base + delta;
    bool hitEnd = false;
    // The target is clamped: with 5 items, base 4 and delta +1, the target 5 becomes 4 and hitEnd
    // is true.
    if (target < 0) {
        target = 0;
        hitEnd = true;
    } else if (target > count - 1) {
        target = count - 1;
        hitEnd = true;
    }
    // In full-screen mode only the slide index moves; the grid's selection stays where it was.
    if (fullScreen())
        GridIndexBeforeFullScreen() = target;
    else
        ThumbGrid->SelectIndex(target, true);
    return hitEnd;
}

void TfrmMain::btnPreviousClick() {
    StepPicture(-1);
    // The picture is shown again even when the step hit an end and nothing moved.
    DoShowImage();
}

void TfrmMain::btnNextClick() {
    StepPicture(+1);
    DoShowImage();
}

// ------------------------------------------------------------------ commands

void TfrmMain::setPictureToolsEnabled(bool enabled) {
    for (QToolButton* tool :
         {btnrotate90, btnQuickFix, btnrotate270, btnredeye, btnFreeCrop, btnPalvoCrop, btnZoomOut,
          btnZoomIn2, btnAddText, btnRename, btnFileInfo})
        tool->setEnabled(enabled);
    imgButtonTextEnabled->setVisible(enabled);
    imgButtonTextDisabled->setVisible(!enabled);
    lblZoom->setVisible(enabled);
}

// The order matters: the caption is stored and edit modes end before the gate closes and the load
// stops, and only then are unsaved changes settled.
void TfrmMain::Keypreparation(bool resolveChanges) {
    SaveCaption();
    ClearEditactions(nullptr);
    keyPreview_ = false;
    // A load under way stops; its show is replayed once the gate opens.
    viewer_->setAbortRequested();
    if (resolveChanges && Changed())
        PromptSaveChanges(false, false);
}

void TfrmMain::endKeypreparation() {
    // The upload command lets window messages through while it runs: what
    // runs meanwhile (a press on the grid, a command) can't open its gate.
    if (UploadCommandRunning())
        return;
    keyPreview_ = true;
    // Deferred work held back by the gate may go on.
    scheduleIdle();
}

void TfrmMain::BtnOpenFolderClick() {
    library_->BtnOpenFolderClick();
    edtdirectory->setText(GetCurrentFolder());
}

void TfrmMain::recordGetPicturesRequest() {
    getPicturesRequest_ = true;
    scheduleIdle();
}

bool TfrmMain::runGetPicturesDialog(QString* folder) {
    // getPix_ points at the dialog only while exec runs, so idle passes can pre-cache its grid and
    // never touch it after it is gone.
    TdlgGetPix dialog(this, *ThumbGrid, ieFunctions_.get(), GetCurrentFolder());
    getPix_ = &dialog;
    dialog.OnHelp = [this, &dialog] { DisplayHelp(&dialog, QLatin1String(kHelpGettingStarted)); };
    // Each thumbnail the dialog's grid finishes asks for the next idle pass,
    // which pre-caches one more.
    connect(dialog.DirThumbGrid, &ThumbGridView::thumbnailReady, this, &TfrmMain::scheduleIdle);
    // The first idle pass is asked for before exec so pre-caching starts as the dialog opens.
    scheduleIdle();
    const bool chosen = dialog.exec() == QDialog::Accepted;
    getPix_ = nullptr;
    // A camera folder picked in the dialog waits for an idle launch even when the dialog was
    // cancelled.
    if (!dialog.cameraFolder().isEmpty()) {
        pendingCamera_ = {dialog.cameraFolder(), false};
        scheduleIdle();
    }
    // The folder is written only on acceptance; on cancel the caller's string is left unchanged.
    if (chosen)
        *folder = dialog.currentFolder();
    return chosen;
}

void TfrmMain::btnUploadClick() {
    // The caption box is stored first so the upload sees the caption as typed.
    SaveCaption();
    UploadContext context{*uploadList_,
                          settings_,
                          serviceConfig_,
                          folders_,
                          uploadLibrary(),
                          *this,
                          QThread::idealThreadCount(),
                          &sentRecord()};
    // The outcome is kept and emitted for every ending, including a run that never started.
    lastUploadOutcome_ = palvo::btnUploadClick(context).outcome;
    Q_EMIT uploadCommandEnded(lastUploadOutcome_);
}

// ------------------------------------------------------------------ hosts

bool TfrmMain::FindInUploadList(const QString& fileName) const {
    // The list's lookup gives an index, negative when the file is absent.
    return uploadList_->FindInUploadList(fileName) >= 0;
}

void TfrmMain::AddToUploadList(const QString& fileName) {
    uploadList_->AddToUploadList(fileName);
}

void TfrmMain::RemoveFromUploadList(const QString& fileName) {
    uploadList_->RemoveFromUploadList(fileName);
}

void TfrmMain::clearUploadList() {
    uploadList_->clear();
}

void TfrmMain::setReshowRequested() {
    viewer_->setReshowRequested();
    scheduleIdle();
}

void TfrmMain::postRepaintGrid() {
    postMessage(WM_REPAINT_GRID);
}

QStringList TfrmMain::currentFolderPictures() {
    QStringList pictures;
    for (const QString& entry : navigation().folderList)
        pictures << entryPath(entry);
    return pictures;
}

void TfrmMain::setBusyCursor(bool busy) {
    // Qt's override cursors stack, so each busy call must be matched by one not-busy call or the
    // wait cursor stays.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TfrmMain::showProgress(int current, int total, const QString& message, const QString& caption,
                            bool canCancel) {
    progressDisplay().showprogress(true, true, current, total, message, caption, canCancel);
}

void TfrmMain::hideProgress() {
    progressDisplay().hideprogress();
}

void TfrmMain::processEvents() {
    QCoreApplication::processEvents();
}

void TfrmMain::uploadListEmptied() {
    // In the originals view the ticks mirror the upload list, so they are cleared and the grid
    // reloaded; in the upload view only a repaint is done.
    if (folderViewActive()) {
        ThumbGrid->ClearSelection();
        ThumbGrid->Reload(false, false, false);
    }
    ThumbGrid->viewport()->update();
    doselectstatus();
}

void TfrmMain::uploadListChanged() {
    // The upload view shows the list itself: its items changed.
    if (!folderViewActive())
        ThumbGrid->Reload(false, false, false);
    ThumbGrid->viewport()->update();
    doselectstatus();
}

SentRecord& TfrmMain::sentRecord() {
    return sentMarks_->record();
}

void TfrmMain::sentRecordChanged() {
    ThumbGrid->viewport()->update();
}

// ------------------------------------------------------------------ viewer host

int TfrmMain::gridItemCount() const {
    return ThumbGrid->ItemCount();
}

int TfrmMain::gridCurrentIndex() const {
    return ThumbGrid->CurrentIndex;
}

QString TfrmMain::gridFileName(int index) const {
    // The grid's entry is turned into a plain path, as in currentFolderPictures.
    return entryPath(ThumbGrid->FileNameAt(index));
}

int TfrmMain::gridIndexOf(const QString& fileName) const {
    const QStringList& list =
        folderViewActive() ? library_->folders().folderList : uploadList_->entries();
    const qsizetype plain = list.indexOf(fileName);
    // The plain name is tried first, then its marked form; -1 when neither is listed.
    return int(plain >= 0 ? plain : list.indexOf(markedEntry(fileName)));
}

void TfrmMain::selectGridIndex(int index) {
    ThumbGrid->SelectIndex(index, true);
}

void TfrmMain::refreshGrid() {
    ThumbGrid->Reload(false, false, false);
    ThumbGrid->viewport()->update();
    // A refresh also hands the keyboard focus back to the grid.
    focusGrid();
}

void TfrmMain::focusGrid() {
    SafeFocus(ThumbGrid);
}

// The loading flag itself is not kept here; only the library's button states are refreshed.
void TfrmMain::setloading(bool) {
    library_->DoButtonStatus();
}

void TfrmMain::clearFileNameLabel() {
    lblFilename->clear();
}

void TfrmMain::setZoomLabel(const QString& text) {
    lblZoom->setText(text);
}

void TfrmMain::showLoadGauge(bool visible) {
    // A range of 0 to 0 makes the bar a busy indicator while a load runs; the range goes back to 0
    // to 100 when it is hidden.
    pbrLoad->setRange(0, visible ? 0 : 100);
    pbrLoad->setVisible(visible);
}

void TfrmMain::setModeButtons(bool receiverView) {
    btnPalvoOn->setChecked(receiverView);
    btnPalvoOff->setChecked(!receiverView);
}

void TfrmMain::setFullScreenButton(bool down) {
    fullscreenbtn->setChecked(down);
}

QString TfrmMain::Updatecurrentdirectory(const QString& folder) {
    // The folder box and the return value are read back from the navigation after the update, not
    // taken from the folder passed in.
    navigation().Updatecurrentdirectory(folder, true, true, false);
    edtdirectory->setText(GetCurrentFolder());
    return GetCurrentFolder();
}

} // namespace palvo
