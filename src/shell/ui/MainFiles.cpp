// The main window's file commands: delete, copy or move to a folder, rename
// a picture or the folder, and files dragged out of and into the window.
// Each keeps the upload list and the thumbnail caches in step with what
// happened on disk.
#include "shell/ui/MainUnit.h"

#include "controls/ui/InputDialog.h"
#include "files/FileRules.h"
#include "files/ui/FileDialogs.h"
#include "foundation/Messages.h"
#include "foundation/Progress.h"
#include "foundation/QFileRoutine.h"
#include "foundation/ShellRoutine.h"
#include "imaging/PictureDocument.h"
#include "imaging/ui/PictureView.h"
#include "library/GridGeometry.h"
#include "library/ui/QCheckThumbGrid.h"
#include "shell/ui/ProgressDisplay.h"
#include "upload/UploadList.h"

#include <QAction>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>

namespace palvo {

namespace {

// This is shown whenever a command finds no picture to act on.
const QString kSelectPicture = QStringLiteral("Please select a picture");

// The local files of a drop, in order.
QStringList localFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && FileExistsQuiet(url.toLocalFile()))
            files << url.toLocalFile();
    }
    return files;
}

// Asks for a new name until it passes the rules (true) or is cancelled.
bool askForName(QWidget* parent, const QString& caption, const QString& prompt,
                const QString& folder, QString& name) {
    for (;;) {
        if (!QInputDialog(caption, prompt, name, parent))
            return false;
        switch (checkNewName(folder, name)) {
        case NameCheck::Accepted:
            return true;
        case NameCheck::TooLong:
            qMessageDlg(tooLongNameMessage(), MsgType::Information, mbOK);
            break;
        case NameCheck::ForbiddenCharacter:
            HasInvalidFileNameChar(name, true);
            break;
        }
    }
}

} // namespace

// Every grid item is checked in grid order, so the result follows the grid and not the order of
// ticking.
QStringList TfrmMain::tickedPictures() const {
    QStringList ticked;
    for (int i = 0; i < ThumbGrid->ItemCount(); ++i) {
        const QString file = gridFileName(i);
        bool checked = false;
        library_->ThumbGridGetCheckStatus(file, checked);
        if (checked)
            ticked << file;
    }
    return ticked;
}

// ------------------------------------------------------------------ delete

void TfrmMain::DeletebtnClick(bool ticked) {
    const QString shown = CurrentFile();
    // Ticked deletion is refused in full screen or with nothing ticked. Single deletion needs a
    // shown file.
    if (ticked ? (tickedPictures().isEmpty() || fullScreen()) : shown.isEmpty()) {
        qMessageDlg(kSelectPicture, MsgType::Information, mbOK);
        return;
    }
    if (!ticked && document_->state().Untitled) {
        // A pasted picture has no file to delete.
        clearViewer();
        document_->SetImageChanged(false, false, true);
        return;
    }
    // During a load, the request is only recorded and nothing is deleted yet.
    if (Loading()) {
        recordDeleteRequest();
        return;
    }
    // The gate is closed for the whole deletion. Every return after this point reopens it.
    Keypreparation(false);
    const QStringList chosen = ticked ? tickedPictures() : QStringList{shown};
    if (settings_.ConfirmDeleteFile) {
        const QString question =
            chosen.size() > 1
                ? LoadStrFromRes(QStringLiteral("Are you sure you want to delete these %s files?"),
                                 QString::number(chosen.size()))
                : LoadStrFromRes(QStringLiteral("Are you sure you want to delete the file, %s?"),
                                 fileNameOf(chosen.front()));
        const QString lead =
            settings_.DeleteToRecycleBin
                ? QStringLiteral("Deleting pictures will move them to the trash.  ")
                : QStringLiteral(
                      "Deleting pictures will permanently remove them from your computer.  ");
        MessageHandler* handler = messageHandler();
        // A missing message handler counts as no, so nothing is deleted without an answer.
        if (!handler ||
            handler->showQuestion(QStringLiteral("Delete"),
                                  lead + QStringLiteral("\r\n\r\n") + question) != mrYes) {
            endKeypreparation();
            return;
        }
    }
    QStringList remaining;
    for (const QString& file : chosen) {
        // Read-only files are reported one at a time and skipped. The others are still deleted.
        if (IsReadOnly(file))
            qMessageDlg(LoadStrFromRes(QStringLiteral("The file, %s, is marked read-only.  It "
                                                      "cannot be deleted."),
                                       file),
                        MsgType::Information, mbOK);
        else
            remaining << file;
    }
    if (!remaining.isEmpty()) {
        library_->storeposition();
        clearViewer();
        // The cancel flag is cleared so that an earlier cancel does not stop this operation.
        CancelRequested = false;
        const bool done = ShellDelete(remaining, settings_.DeleteToRecycleBin, false, false, false,
                                      nullptr, &progressDisplay());
        progressDisplay().hideprogress();
        if (!done)
            qMessageDlg(QStringLiteral("An error was encountered deleting your files!"),
                        MsgType::Warning, mbOK);
        // The list and the caches follow what left the disk, all of it or
        // the part done before a failure.
        QStringList gone;
        for (const QString& file : remaining) {
            if (!pathTaken(file))
                gone << file;
        }
        for (const QString& file : gone) {
            uploadList_->UpdateUploadFile(file, QString());
            deletethumb(file, false);
        }
        QStringList& listed = navigation().folderList;
        const int index = gridIndexOf(shown);
        // When exactly the shown file went in folder view, its list entry is removed by index,
        // with no full rescan. Any other outcome rereads the folder list.
        if (!ticked && gone == QStringList{shown} && folderViewActive() && index >= 0) {
            listed.removeAt(index);
            ThumbGrid->Reload(false, false, false);
            library_->UpdateFileBoxAndPosition(QString(), false);
        } else {
            library_->UpdateFileBoxAndPosition(QString(), true);
            ThumbGrid->Reload(false, false, false);
        }
    }
    endKeypreparation();
    clearcurrfile();
    // The viewer moves to a remaining picture. Full screen with none left falls back to the normal
    // window.
    if (ThumbGrid->ItemCount() > 0) {
        setCurrentFile(QString());
        DoShowImage();
    } else if (fullScreen()) {
        qMessageDlg(QStringLiteral("There are no images remaining in this folder!  Switching to "
                                   "Normal mode."),
                    MsgType::Information, mbOK);
        viewer_->dofullscreen(false);
    }
    doselectstatus();
}

// ------------------------------------------------------------------ copy or move

void TfrmMain::btnMoveClick() {
    const QStringList files = tickedPictures();
    // Full screen or nothing ticked is refused, and a running load ends silently.
    if (files.isEmpty() || fullScreen()) {
        qMessageDlg(kSelectPicture, MsgType::Information, mbOK);
        return;
    }
    if (Loading())
        return;
    Keypreparation(true);
    if (document_->state().Untitled)
        clearViewer();
    QString start = settings_.LastMoveFolder;
    // With no remembered folder, the dialog starts at the folder that holds the current one.
    if (start.isEmpty())
        start = folderOf(ExcludeTrailingSeparator(GetCurrentFolder()));
    // The dialog opens with the last copy-or-move choice. The name shown is the current file for a
    // single pick and the first ticked file otherwise.
    TdlgMove dialog(lastMoveWasMove_, int(files.size()),
                    fileNameOf(files.size() < 2 ? CurrentFile() : files.front()), start, this);
    if (dialog.exec() != QDialog::Accepted) {
        endKeypreparation();
        return;
    }
    const bool move = dialog.moveChosen();
    lastMoveWasMove_ = move;
    settings_.LastMoveFolder = dialog.edtFolder->text().trimmed();
    const QString folder = dialog.targetFolder();
    // A move lets go of the viewer's file first, and every source's thumbnail is dropped from
    // memory before the files are touched.
    if (move)
        clearViewer();
    for (const QString& file : files)
        deletethumb(file, true);

    FileOperationOptions options;
    options.move = move;
    // Errors are not shown per file. Only an overall failure gets the message below.
    options.showErrors = false;
    WindowFilePrompts prompts(this);
    CancelRequested = false;
    const int result = ShellCopyOrMove(files, {folder}, options, &prompts, &progressDisplay());
    progressDisplay().hideprogress();
    if (result == kShellFailed)
        qMessageDlg(LoadStrFromRes(QStringLiteral("An error was encountered while %s your files.  "
                                                  "Please ensure the destination drive is not "
                                                  "full or that you are not writing to a "
                                                  "read-only folder or drive."),
                                   move ? QStringLiteral("moving") : QStringLiteral("copying")),
                    MsgType::Warning, mbOK);
    // A replaced file there must not keep its old thumbnail.
    for (const QString& file : files)
        deletethumb(folder + fileNameOf(file), false);
    if (move) {
        // Whatever ended the move, the files that went are followed.
        for (const MovedFile& moved : filesMovedInto(files, folder)) {
            uploadList_->UpdateUploadFile(moved.source, moved.target);
            deletethumb(moved.source, false);
        }
        // The grid is reloaded because moved files left this folder. A copy leaves the grid as it
        // was.
        library_->storeposition();
        library_->UpdateFileBoxAndPosition(QString(), true);
        ThumbGrid->Reload(false, false, false);
        clearcurrfile();
        if (ThumbGrid->ItemCount() > 0) {
            setCurrentFile(QString());
            DoShowImage();
        }
    }
    document_->SetImageChanged(false, false, true);
    endKeypreparation();
    doselectstatus();
}

// ------------------------------------------------------------------ rename

void TfrmMain::mkRenamePhotoClick() {
    const QString current = CurrentFile();
    if (current.isEmpty() || Loading())
        return;
    if (document_->state().Untitled) {
        // A pasted picture has no file yet: Save As gives it its name.
        (void)DoSaveAs();
        return;
    }
    if (IsReadOnly(current)) {
        qMessageDlg(QStringLiteral("This file is marked read-only and cannot be renamed."),
                    MsgType::Information, mbOK);
        (void)DoSaveAs();
        return;
    }
    // The box starts with the name without its extension.
    QString name = NameWithoutExtension(current);
    if (!askForName(this, QStringLiteral("Rename Picture"),
                    QStringLiteral("Enter the new name for this picture"), folderOf(current), name))
        return;
    RenameCurrentFile(name);
}

// An empty name, an unchanged name or an unchanged path returns false with no message and leaves
// the gate untouched. Every other return reopens the gate.
bool TfrmMain::RenameCurrentFile(const QString& newName) {
    const QString current = CurrentFile();
    const QString target = renamedPicturePath(current, newName);
    if (newName.isEmpty() || newName == NameWithoutExtension(current) || target == current)
        return false;
    Keypreparation(true);
    const auto failed = [&] {
        qMessageDlg(LoadStrFromRes(
                        QStringLiteral("An error was encountered renaming the file, %s!"), current),
                    MsgType::Warning, mbOK);
        endKeypreparation();
        return false;
    };
    RenameResult result = renamePath(current, target, false);
    if (result == RenameResult::TargetExists) {
        if (qMessageDlg(LoadStrFromRes(QStringLiteral("A file exists by the name, %s.  Are you "
                                                      "sure you want to overwrite it?"),
                                       target),
                        MsgType::Confirmation, mbOKCancel) != mrOK) {
            endKeypreparation();
            return false;
        }
        // One rename over the old file: it stays as it was if this fails.
        result = renamePath(current, target, true);
        // The file that was written over loses its thumbnail and its upload entry, since the
        // renamed file takes its place.
        if (result == RenameResult::Done) {
            deletethumb(target, false);
            uploadList_->UpdateUploadFile(target, QString());
        }
    }
    if (result != RenameResult::Done)
        return failed();
    // The upload entry follows the file to its new name, and the old thumbnail goes. The position
    // is updated before and after the reload so that the grid lands on the renamed file.
    uploadList_->UpdateUploadFile(current, target);
    deletethumb(current, false);
    clearViewer();
    library_->UpdateFileBoxAndPosition(target, true);
    ThumbGrid->Reload(false, false, false);
    library_->UpdateFileBoxAndPosition(target, false);
    setCurrentFile(target);
    endKeypreparation();
    DoShowImage();
    doselectstatus();
    return true;
}

void TfrmMain::mkRenameFolderClick() {
    const QString folder = ExcludeTrailingSeparator(GetCurrentFolder());
    const QString parent = folderOf(folder);
    // A folder with no parent cannot be renamed, and nothing is done during a load.
    if (folder.isEmpty() || parent.isEmpty() || Loading())
        return;
    QString name = LastPathComponent(folder);
    if (!askForName(this, QStringLiteral("Rename Folder"),
                    QStringLiteral("Enter the new name for this Folder"), parent, name) ||
        name.isEmpty() || name == LastPathComponent(folder))
        return;
    Keypreparation(true);
    clearViewer();
    clearcurrfile();
    const QString renamed = parent + name;
    // The process's working folder must not hold the folder.
    if (QDir::currentPath() == folder || QDir::currentPath().startsWith(folder + QLatin1Char('/')))
        QDir::setCurrent(parent);
    // On failure the viewer is shown again from the start of the folder, since it was cleared
    // above.
    if (renamePath(folder, renamed, false) != RenameResult::Done) {
        qMessageDlg(LoadStrFromRes(QStringLiteral("The folder, %s, could not be renamed.  It may "
                                                  "be in use, read-only or a system folder."),
                                   GetCurrentFolder()),
                    MsgType::Warning, mbOK);
        endKeypreparation();
        setCurrentFile(QString());
        DoShowImage();
        return;
    }
    // Listed pictures inside it follow, as do the recent folders.
    const QString oldPrefix = folder + QLatin1Char('/');
    const QStringList entries = uploadList_->entries();
    for (const QString& entry : entries) {
        const QString path = entryPath(entry);
        if (path.startsWith(oldPrefix))
            uploadList_->UpdateUploadFile(path,
                                          renamed + QLatin1Char('/') + path.mid(oldPrefix.size()));
    }
    QStringList& recent = navigation().RecentFolders;
    // Recent folders are compared with trailing separators, so either spelling of the old folder
    // is replaced.
    for (QString& entry : recent) {
        if (IncludeTrailingSeparator(entry) == oldPrefix)
            entry = IncludeTrailingSeparator(renamed);
    }
    Updatecurrentdirectory(IncludeTrailingSeparator(renamed));
    endKeypreparation();
    setCurrentFile(QString());
    if (ThumbGrid->ItemCount() > 0)
        DoShowImage();
    doselectstatus();
}

// ------------------------------------------------------------------ drag and drop

void TfrmMain::startFileDrag(const QStringList& files) {
    // ownDrag_ is set while exec runs, so this window's drop handlers refuse its own files. Copy
    // is the default action, and the gate is closed for the drag.
    if (files.isEmpty())
        return;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    Keypreparation(false);
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    ownDrag_ = true;
    Q_EMIT fileDragStarted(urls);
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    ownDrag_ = false;
    drag->deleteLater();
    endKeypreparation();
}

// This is an event filter on the view's viewport. The press point is kept only for a left press on
// a picture that fits with no scrolling and no selection tool on. Returning true eats the move
// that starts the drag.
bool TfrmMain::viewerDragFilter(QObject* watched, QEvent* event) {
    PictureView& view = viewer_->view();
    if (watched != view.viewport())
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A drag scrolls a picture larger than the view and shapes an edit
        // tool's selection: only a still picture is dragged out.
        viewerPress_.reset();
        if (mouse->button() == Qt::LeftButton && !view.isEmpty() && !view.selecting() &&
            view.horizontalScrollBar()->maximum() == 0 && view.verticalScrollBar()->maximum() == 0)
            viewerPress_ = mouse->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        viewerPress_.reset();
    } else if (event->type() == QEvent::MouseMove && viewerPress_) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint moved = mouse->position().toPoint() - *viewerPress_;
        if ((mouse->buttons() & Qt::LeftButton) && dragThresholdPassed(moved.x(), moved.y())) {
            viewerPress_.reset();
            // A pasted picture or a vanished file starts no drag, but the move is still eaten.
            if (!document_->state().Untitled && FileExistsQuiet(CurrentFile()))
                startFileDrag({CurrentFile()});
            return true;
        }
    }
    return false;
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
    // Only a drag from outside that carries existing local files and allows copying is accepted,
    // and then always as a copy.
    if (!ownDrag_ && !localFiles(event->mimeData()).isEmpty() &&
        (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void TfrmMain::dragMoveEvent(QDragMoveEvent* event) {
    // The enter step already refused unsuitable drags, so every move of a drag from outside is
    // accepted as a copy.
    if (ownDrag_) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TfrmMain::dropEvent(QDropEvent* event) {
    // Only the first dropped file is shown, and its own drags are ignored.
    const QStringList files = ownDrag_ ? QStringList() : localFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    directshow(files.front());
}

} // namespace palvo
