/*
 * Connects the main window's checkable thumbnail grid to the host window and to the folder
 * navigator folders_. The constructor gives the navigator hooks to reload, repaint and focus the
 * grid, and routes the grid's check and mouse signals here. A tick means the file is in the host's
 * upload list: in the upload view every item counts as ticked, elsewhere FindInUploadList decides.
 * A press is remembered, a move past the drag threshold starts a file drag, and the release shows
 * the newly current file. position_ is shared by storeposition and UpdateFileBoxAndPosition.
 */
#include "library/ui/LibraryController.h"

#include "foundation/Messages.h"
#include "library/GridGeometry.h"
#include "library/ListEntry.h"
#include "library/ThumbnailCache.h"
#include "library/ui/PopFolder.h"
#include "library/ui/QCheckThumbGrid.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>

#include <algorithm>

namespace palvo {

LibraryController::LibraryController(LibraryHost& host, TQCheckThumbGrid& grid, QObject* parent)
    : QObject(parent), host_(host), grid_(grid) {
    // The navigator's three flags reach Reload unchanged: reset the position, simulate a click,
    // untick everything.
    folders_.hooks.reloadGrid = [this](bool reset, bool click, bool untick) {
        grid_.Reload(reset, click, untick);
    };
    folders_.hooks.repaintGrid = [this] { grid_.viewport()->update(); };
    folders_.hooks.focusGrid = [this] {
        // When gridVisible is set it decides visibility in place of the widget's own; focus is
        // only taken while the grid counts as visible.
        if (gridVisible ? gridVisible() : grid_.isVisible())
            grid_.setFocus(Qt::OtherFocusReason);
    };
    folders_.hooks.selectionStatus = [this] { host_.doselectstatus(); };
    folders_.hooks.showFolderName = [this](const QString& name) {
        if (showFolderName)
            showFolderName(name);
    };
    // Each true pushes a wait cursor and each false pops one; Qt stacks override cursors, so the
    // navigator must pair its calls.
    folders_.hooks.busyCursor = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    // The main window never pulls the view back to the current cell.
    grid_.OnTopLeftChanged = [] {};
    // Once this callback is installed, IsChecked asks it instead of reading entry marks, and
    // UntickAll does nothing.
    grid_.OnGetCheckStatus = [this](const QString& fileName, bool& checked) {
        ThumbGridGetCheckStatus(fileName, checked);
    };
    connect(&grid_, &TQCheckThumbGrid::OnCheckItem, this, &LibraryController::ThumbGridCheckItem);
    connect(&grid_, &TQCheckThumbGrid::gridMouseDown, this, &LibraryController::fileboxMouseDown);
    connect(&grid_, &TQCheckThumbGrid::gridMouseMove, this, &LibraryController::fileboxMouseMove);
    connect(&grid_, &TQCheckThumbGrid::gridMouseUp, this, &LibraryController::editfileGridMouseUp);
}

// ------------------------------------------------------------------ folders

// There are no drive letters here: a one-character path is a folder name
// (or the root "/") and is used as it stands.
void LibraryController::Change2Directory(const QString& path) {
    // The current file is dropped before the listing is replaced.
    host_.clearcurrfile();
    folders_.Updatecurrentdirectory(path, false, true, false);
    host_.setWindowCaption(host_.programName() + QStringLiteral(" - ") +
                           folders_.GetCurrentFolder());
    // In full screen the remembered grid index restarts at the first item of the new folder.
    if (host_.fullScreen())
        host_.GridIndexBeforeFullScreen() = 0;
    if (!folders_.folderList.isEmpty())
        host_.DoShowImage();
    host_.doselectstatus();
}

bool LibraryController::LoadDirectory(const QString& path, int index) {
    if (host_.Changed())
        host_.PromptSaveChanges(false, false);
    host_.clearcurrfile();
    const bool result = folders_.Updatecurrentdirectory(path, false, true, false);
    grid_.ClearSelection();
    // An index of -1 leaves nothing selected; in full screen the index is only stored, otherwise
    // it is selected and made current.
    if (index >= 0) {
        if (host_.fullScreen())
            host_.GridIndexBeforeFullScreen() = index;
        else
            grid_.SelectIndex(index, true);
    }
    grid_.viewport()->update();
    if (grid_.ItemCount() > 0)
        host_.setReshowRequested();
    host_.doselectstatus();
    return result;
}

void LibraryController::lblfolderClick(QWidget* btnRecentFolder) {
    // If a pop-up is already open, this call closes it and returns.
    if (popup_) {
        popup_->reject();
        return;
    }
    // The pop-up is parented to the button; the QPointer turns null if it is deleted with its
    // parent during exec, and deleting null does nothing.
    QPointer<TpopFolder> popup = new TpopFolder(folders_.RecentFolders, btnRecentFolder);
    popup_ = popup;
    if (btnRecentFolder)
        popup->move(btnRecentFolder->mapToGlobal(QPoint(1, btnRecentFolder->height())));
    popup->loadDirectory = [this](const QString& folder) {
        LoadDirectory(folder, -1);
        host_.showOriginalsView();
    };
    popup->exec();
    // Cleared before the delete so a later click cannot reject a deleted dialog.
    popup_ = nullptr;
    delete popup.data();
}

void LibraryController::BtnOpenFolderClick() {
    // While a load runs, the request is recorded and no dialog is shown now.
    if (host_.Loading()) {
        host_.recordGetPicturesRequest();
        return;
    }
    // A second request during the step is ignored; once entered, endKeypreparation runs on every
    // path below.
    if (host_.inModalStep())
        return;
    host_.enterModalStep();
    grid_.SuspendDiskCache();
    QString folder;
    const bool chosen = host_.runGetPicturesDialog(&folder);
    // Resumed after a cancel too: the dialog's grid has finished with the
    // shared folder either way, and a suspended cache would stop storing
    // thumbnails for the rest of the run.
    grid_.ResumeDiskCache();
    if (chosen) {
        Change2Directory(folder);
        host_.showOriginalsView();
    }
    host_.endKeypreparation();
}

void LibraryController::applySettings(const Settings& settings) {
    grid_.HideFileExtensions = settings.HideFileExtensions;
    grid_.viewport()->update();
}

void LibraryController::setupCaches(const QString& cacheFolder) {
    const QString folder = GetDiskCacheDirectory(cacheFolder);
    grid_.setDiskCacheDirectory(folder);
    grid_.cache().DiskCacheMaxCacheCount = std::int16_t(GetDiskCacheMaxCount(folder));
}

void LibraryController::deletethumb(const QString& fileName, bool memoryOnly) {
    grid_.InvalidateThumbnail(memoryOnly ? 0 : 2, fileName);
}

// ------------------------------------------------------------------ grid

void LibraryController::ThumbGridGetCheckStatus(const QString& fileName, bool& isChecked) const {
    // Upload view: every item is ticked; elsewhere only files already in the upload list.
    isChecked = host_.inUploadView() || host_.FindInUploadList(fileName);
}

void LibraryController::ThumbGridCheckItem(const QString& fileName, bool) {
    // In the upload view an untick removes the file, so the grid is reloaded; if it was the
    // current file, the listing is refreshed at the old position and the new current item shown,
    // or the viewer cleared when the list is empty.
    if (host_.inUploadView()) {
        host_.RemoveFromUploadList(fileName);
        grid_.Reload(false, false, false);
        if (fileName == host_.CurrentFile()) {
            UpdateFileBoxAndPosition(QString(), true);
            host_.clearcurrfile();
            if (grid_.ItemCount() > 0)
                host_.DoShowImage();
            else
                host_.clearViewer();
        }
    } else if (!host_.FindInUploadList(fileName)) {
        const bool isCurrent = fileName == host_.CurrentFile();
        if (isCurrent)
            host_.ClearEditactions();
        // A current file with unsaved changes is not added; the save prompt runs instead and a
        // grid repaint is posted.
        if (!isCurrent || !host_.Changed()) {
            host_.AddToUploadList(fileName);
        } else {
            host_.PromptSaveChanges(true, true);
            host_.postRepaintGrid();
        }
    } else {
        host_.RemoveFromUploadList(fileName);
    }
    grid_.viewport()->update();
    host_.doselectstatus();
}

void LibraryController::fileboxMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPoint position) {
    host_.switchRedEyeOff();
    pressRemembered_ = true;
    pressPosition_ = position;
    if (host_.inModalStep())
        host_.endKeypreparation();
}

void LibraryController::fileboxMouseMove(Qt::MouseButtons buttons, QPoint position) {
    // Only a remembered press with the left or right button still held can start a drag.
    if (!pressRemembered_ || !(buttons & (Qt::LeftButton | Qt::RightButton)))
        return;
    const QPoint moved = position - pressPosition_;
    if (!dragThresholdPassed(moved.x(), moved.y()))
        return;
    // Cleared so one press starts at most one drag; a running load is asked to abort first.
    pressRemembered_ = false;
    if (host_.Loading())
        host_.setAbortRequested();
    storeposition();
    QStringList files;
    if (grid_.GetSelectedFiles(files) == 0)
        return;
    host_.startFileDrag(files);
    // After the drag, a single dragged file is reselected alone at the grid's PreviousIndex; with
    // several, the selection stays and only the current index moves back.
    if (files.size() == 1) {
        grid_.ClearSelection();
        grid_.SelectIndex(grid_.PreviousIndex, true);
    } else {
        grid_.SetCurrentIndex(grid_.PreviousIndex);
    }
}

void LibraryController::editfileGridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
    pressRemembered_ = false;
    host_.doselectstatus();
    // A different current file is shown now, or after the load when one is running.
    if (grid_.CurrentFileName() != host_.CurrentFile()) {
        if (host_.Loading())
            host_.setReshowRequested();
        else
            host_.DoShowImage();
    }
    if (button == Qt::RightButton && !host_.CurrentFile().isEmpty())
        host_.popupFiles(QCursor::pos());
}

void LibraryController::storeposition() {
    // In full screen the grid's own index is not used, so the stored one is taken.
    position_ = host_.fullScreen() ? host_.GridIndexBeforeFullScreen() : grid_.CurrentIndex;
}

void LibraryController::UpdateFileBoxAndPosition(const QString& fileName, bool relist) {
    // Drawing stays blocked while relisting and selecting; the catch-all swallows any exception so
    // the flag is always reset and the grid repainted.
    grid_.BlockDrawing = true;
    try {
        if (relist)
            folders_.fbxsourceupdate();
        if (!fileName.isEmpty()) {
            // The plain entry is looked up first, then its marked form; a fileName found in
            // neither leaves position_ at -1.
            position_ = int(folders_.folderList.indexOf(fileName));
            if (position_ < 0)
                position_ = int(folders_.folderList.indexOf(markedEntry(fileName)));
        }
        if (grid_.ItemCount() > 0) {
            // For example 7 with five items becomes 4, and -1 becomes 0.
            position_ = std::clamp(position_, 0, grid_.ItemCount() - 1);
            if (host_.fullScreen())
                host_.GridIndexBeforeFullScreen() = position_;
            else
                grid_.SelectIndex(position_, true);
        }
    } catch (...) {
    }
    grid_.BlockDrawing = false;
    if (!host_.fullScreen())
        grid_.viewport()->update();
}

void LibraryController::btnSelectAllClick(bool select) {
    // Outside the upload view, select-all adds every listed file and select-none removes each;
    // entryPath strips any mark.
    if (!host_.inUploadView()) {
        for (const QString& entry : folders_.folderList) {
            const QString file = entryPath(entry);
            if (select)
                host_.AddToUploadList(file);
            else
                host_.RemoveFromUploadList(file);
        }
        grid_.viewport()->update();
        host_.doselectstatus();
        return;
    }
    // In the upload view select-all does nothing, and clearing needs confirmation, then empties
    // the list and reloads from the top.
    if (select)
        return;
    if (qMessageDlg(QStringLiteral(
                        "Are you sure you want to clear all the pictures in your upload folder?"),
                    MsgType::Confirmation, mbOKCancel) == mrCancel)
        return;
    host_.clearUploadList();
    host_.setCurrentFile(QString());
    grid_.Reload(true, false, false);
    host_.doselectstatus();
}

void LibraryController::DoButtonStatus() {
    host_.setPictureToolsEnabled(!host_.CurrentFile().isEmpty() && !host_.LoadFailed());
}

bool LibraryController::checkifhasitems(bool selectedOnly) const {
    return selectedOnly ? grid_.SelectedCount() > 0 : grid_.ItemCount() > 0;
}

} // namespace palvo
