// The main window's edit commands: undo and redo, saving (over the file,
// under another name, as a copy for upload) and the save-changes decision,
// the clipboard, turns, Quick Fix and red-eye, and the apply and cancel
// buttons every edit tool shares. The picture and its history
// are the document's (PictureDocument); these handlers ask, forward and
// repaint. Long steps run on a thread of their own behind the busy gate.
#include "shell/ui/MainUnit.h"

#include "controls/ui/Controls.h"
#include "foundation/DebugLog.h"
#include "foundation/Messages.h"
#include "foundation/QFileRoutine.h"
#include "foundation/ShellRoutine.h"
#include "imaging/PictureDocument.h"
#include "imaging/PictureEdits.h"
#include "imaging/SaveRules.h"
#include "imaging/ui/PictureView.h"
#include "imaging/ui/SaveDialogs.h"
#include "library/ui/QCheckThumbGrid.h"
#include "shell/ui/MainMessages.h"
#include "upload/UploadList.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include <thread>

namespace palvo {

namespace {

// Each filter entry pairs a description with one extension, and entries are separated by ";;".
// Dialogs that are not native list them in this order, so JPEG with the .jpg extension comes
// first.
const QString kSaveAsFilter = QStringLiteral(
    "JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;TIFF Image File (*.tif);;TIFF Image File "
    "(*.tiff);;GIF Image File (*.gif);;Windows Bitmap (*.bmp);;PNG Image File (*.png)");

// The edit flag of the viewer for the life of a scope: no load starts
// meanwhile.
class EditBusyScope {
public:
    // The earlier value is kept so that scopes can nest. For example, an outer scope sets the flag
    // true; an inner scope saves that true and restores true when it ends. The flag only drops
    // back when the outermost scope ends.
    explicit EditBusyScope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~EditBusyScope() { flag_ = was_; }
    EditBusyScope(const EditBusyScope&) = delete;
    EditBusyScope& operator=(const EditBusyScope&) = delete;

private:
    // This is a reference to the viewer's flag, so the flag must outlive the scope. Copying is
    // deleted so that only one object restores it.
    bool& flag_;
    bool was_;
};

} // namespace

// ------------------------------------------------------------------ wiring

void TfrmMain::ConnectEditing() {
    // Toolbar buttons, menu items and popup items for the same command all lead to one handler.
    // The lambdas below only choose a direction: true means clockwise and false means
    // counterclockwise.
    connect(mkSave, &QAction::triggered, this, &TfrmMain::mksaveimageClick);
    connect(mkSaveAs, &QAction::triggered, this, &TfrmMain::mksaveasClick);
    connect(mksavetoupload, &QAction::triggered, this, &TfrmMain::mksavetouploadClick);
    connect(mkUndo, &QAction::triggered, this, &TfrmMain::mkUndoClick);
    connect(mkRedo, &QAction::triggered, this, &TfrmMain::mkRedoClick);
    connect(mkClipboard, &QAction::triggered, this, &TfrmMain::mkClipboardClick);
    connect(mkPaste, &QAction::triggered, this, &TfrmMain::btnPasteFromCLipboardClick);
    // The rotate buttons act when the mouse button is released over them.
    connect(btnrotate90, &QToolButton::clicked, this, [this] { btnrotateImageClick(true); });
    // The counterclockwise button passes false. It is also released-over-button, because it is
    // connected to clicked.
    connect(btnrotate270, &QToolButton::clicked, this, [this] { btnrotateImageClick(false); });
    // The main menu item and the popup item for a right turn share the same lambda.
    for (QAction* right : {mkRotateRight, pukrotate90})
        connect(right, &QAction::triggered, this, [this] { btnrotateImageClick(true); });
    for (QAction* left : {mkRotateLeft, Rotateleft1})
        connect(left, &QAction::triggered, this, [this] { btnrotateImageClick(false); });
    connect(btnQuickFix, &QToolButton::clicked, this, &TfrmMain::btnQuickFix222Click);
    for (QAction* fix : {mkQuickFix, Quickfix1})
        connect(fix, &QAction::triggered, this, &TfrmMain::btnQuickFix222Click);
    // The menu items toggle the button.
    connect(btnredeye, &QToolButton::clicked, this, &TfrmMain::btnredeyeClick);
    // The menu items have no checked state of their own. Each one flips the button first and then
    // passes its new state, so the button and the red-eye mode stay in step.
    for (QAction* redEye : {mkRedEye, pukredeye})
        connect(redEye, &QAction::triggered, this, [this] {
            btnredeye->setChecked(!btnredeye->isChecked());
            btnredeyeClick(btnredeye->isChecked());
        });
    connect(btndocrop, &QToolButton::clicked, this, &TfrmMain::btndocropClick);
    connect(btnCancelCrop, &QToolButton::clicked, this, &TfrmMain::btnCancelCropClick);
    // Every release of the red-eye square moves it back inside the picture.
    PictureView& view = viewer_->view();
    // The view is captured by reference. The handler ignores releases when red-eye is off, and
    // ignores empty squares. The selection is set again only when the clamp actually moved the
    // square, so a square already inside is left alone.
    connect(&view, &PictureView::selectionReleased, this, [this, &view](const QRect& square) {
        if (!redEyeActive() || square.isEmpty())
            return;
        const QRect inside = keepInsidePicture(square, view.image().size());
        if (inside != square)
            view.setSelection(inside);
    });
    ConnectCreativeTools();
}

// This reads the document's change flag. The dialogs and the save paths use it to decide whether
// there is anything to save.
bool TfrmMain::Changed() const {
    return document_->state().Changed;
}

UndoState TfrmMain::undoState() const {
    return document_->undoState();
}

void TfrmMain::resetChangeState() {
    // Another picture is about to become current: its edits and history go.
    document_->close();
}

// This ends any edit mode, then asks about unsaved changes. It asks with the dialog, does not
// queue for upload and does not show the file again. Then it stores the description. It returns
// true whatever the user answers in the prompt.
bool TfrmMain::settleCurrentPicture() {
    ClearEditactions(nullptr);
    if (Changed())
        PromptSaveChanges(editedFile(), true, false, false);
    storeDescription();
    return true;
}

// This is re-entrant. While one long step is running, a nested request runs inline on the calling
// thread, with no second thread, cursor or busy gate. The gate and the flag belong only to the
// outermost call.
void TfrmMain::runLongWork(const std::function<void()>& work) {
    if (longWork_) {
        work();
        return;
    }
    longWork_ = true;
    const WaitCursor hourglass;
    // No load starts meanwhile.
    const EditBusyScope busy(viewer_->state.EditBusy);
    // The worker posts quit to this loop through a queued call, which runs on this thread. If the
    // work ends before exec starts, the posted quit is still delivered once exec runs, so the loop
    // cannot wait forever.
    QEventLoop loop;
    // Only the worker writes failure, and it is read only after join. So no lock is needed.
    QString failure;
    // A thread of its own (not a pool's): it starts with this thread's
    // rights, and nothing else waits behind it.
    std::thread worker([&] {
        try {
            work();
        } catch (const std::exception& e) {
            // An exception must not leave the thread function, because std::thread would then call
            // std::terminate. It is turned into text here instead.
            failure = QString::fromLocal8Bit(e.what());
        } catch (...) {
            failure = QStringLiteral("unknown error");
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Painting, timers and messages go on; the user's input waits until the
    // work is done.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // By the time the loop returns, the worker has posted its quit. Join only waits for the thread
    // itself to end.
    worker.join();
    // The flag is reset only after join, so a request made during the nested event loop still runs
    // inline rather than starting a second worker.
    longWork_ = false;
    // The step's own result (left at its failure value) tells the command.
    if (!failure.isEmpty())
        DebugLog::write(QStringLiteral("runLongWork"), QStringLiteral("Error: ") + failure);
}

// Undo, redo and turns pass false. Quick Fix and red-eye pass true, so the view keeps its scroll
// position over a picture whose size does not change. The selection status is refreshed after each
// repaint.
void TfrmMain::editShown(bool keepScroll) {
    viewer_->showEdited(keepScroll);
    doselectstatus();
}

// The document's own name wins. The viewer's current file is used only when the document has no
// name yet.
QString TfrmMain::editedFile() const {
    return document_->fileName().isEmpty() ? CurrentFile() : document_->fileName();
}

// The viewer is pointed at the edited file and the picture is read from disk again. This is used
// when the history goes back to the file's own state, or when edits are thrown away.
void TfrmMain::showFileAgain() {
    viewer_->state.CurrentFile = editedFile();
    viewer_->state.FileGivenExplicitly = true;
    DoShowImage();
}

// ------------------------------------------------------------------ edit modes

void TfrmMain::ClearEditactions(const QObject* except) {
    if (clearingEditModes_)
        return;
    clearingEditModes_ = true;
    if (addingText() && except != btnAddText) {
        CancelAddText(true);
    } else if (CropButtonDown() && except != btnFreeCrop && except != btnPalvoCrop) {
        CancelCrop(true);
    } else if (redEyeActive() && except != btnredeye) {
        cancelredeye();
    } else if (!CropButtonDown() && !redEyeActive() && !addingText()) {
        btndocrop->hide();
        btnCancelCrop->hide();
    }
    clearingEditModes_ = false;
}

// ------------------------------------------------------------------ undo

void TfrmMain::mkUndoClick() {
    // Edit modes end first so that a half-made selection is not left over an older picture.
    // Nothing happens while a picture loads. The outcome starts at Nothing, so a step that throws
    // shows nothing.
    ClearEditactions(mkUndo);
    if (Loading())
        return;
    PictureDocument::UndoOutcome outcome = PictureDocument::UndoOutcome::Nothing;
    runLongWork([&] { outcome = document_->undo(); });
    switch (outcome) {
    case PictureDocument::UndoOutcome::Nothing:
        break;
    case PictureDocument::UndoOutcome::Restored:
        editShown(false);
        break;
    // This history step leads back to the file's own state, so the picture is read from disk
    // rather than from memory.
    case PictureDocument::UndoOutcome::ReloadFromFile:
        showFileAgain();
        break;
    }
}

void TfrmMain::mkRedoClick() {
    ClearEditactions(mkRedo);
    if (Loading())
        return;
    // It stays false if the step throws or there is nothing to redo, so nothing is repainted.
    bool redone = false;
    runLongWork([&] { redone = document_->redo(); });
    if (redone)
        editShown(false);
}

// This throws away every edit and shows the file as it is on disk. Cancel falls back to this when
// no edit mode is on.
void TfrmMain::mkUndoAllClick() {
    // A pasted picture has no file to show again.
    if (Loading() || !document_->hasPicture() || document_->state().Untitled)
        return;
    document_->undoAll();
    showFileAgain();
}

// ------------------------------------------------------------------ the save-changes decision

bool TfrmMain::CanSaveCurrentImage(const QString& fileName) const {
    // The decision is left to the shared save rules. They get the save setting, the document's
    // MadeForReceiver flag, the file name and three folders from GetFolder.
    return palvo::CanSaveCurrentImage(settings_.PalvoSave, document_->state().MadeForReceiver,
                                      fileName, {GetFolder(20), GetFolder(21), GetFolder(22)});
}

// The dialog's exec result is returned unchanged. PromptSaveChanges compares it with SaveToUpload,
// SaveAsNew and SaveOver. The Save button is off when the rules forbid writing over this file.
int TfrmMain::ShowSaveChangesDialog(const QString& fileName) {
    TdlgSavePrompt dialog(this);
    dialog.lblMain->setText(saveChangesMessage(fileName));
    dialog.btnSave->setEnabled(CanSaveCurrentImage(fileName));
    dialog.setPicture(document_->picture());
    return dialog.exec();
}

// When ask is false, the dialog is skipped and the answer is taken as SaveOver. When
// queueForUpload is set, the file is added to the upload list in the SaveAsNew, SaveOver and
// do-not-save branches. When reshow is set, the file is shown again after a declined save, and
// after an upload save in folder view. The result is the saved flag of the branch taken.
bool TfrmMain::PromptSaveChanges(const QString& fileName, bool ask, bool queueForUpload,
                                 bool reshow) {
    // A show asked for while the question is open does not ask it again.
    if (savePromptOpen_)
        return false;
    // Every branch below reaches the reset at the end, because none of them returns early. The
    // busy scope keeps loads from starting while dialogs are open.
    savePromptOpen_ = true;
    const EditBusyScope busy(viewer_->state.EditBusy);
    const auto tick = [&](const QString& file) {
        if (queueForUpload) {
            AddToUploadList(file);
            ThumbGrid->viewport()->update();
        }
    };
    const auto showAgain = [&] {
        if (reshow)
            showFileAgain();
    };
    bool saved = true;
    if (!isUntitledPath(fileName)) {
        const int answer = ask ? ShowSaveChangesDialog(fileName) : SaveOver;
        switch (answer) {
        case SaveToUpload:
            // SaveToUploadFolder writes the copy and clears the change flag itself. Here saved
            // stays at its starting value.
            SaveToUploadFolder(fileName);
            if (folderViewActive())
                showAgain();
            break;
        case SaveAsNew:
            // ForceSave keeps offering Save As until the user finishes or cancels. The change flag
            // is cleared afterwards in either case.
            saved = ForceSave();
            document_->SetImageChanged(false, false, false);
            tick(fileName);
            break;
        case SaveOver: {
            const bool wasChanged = Changed();
            // This first tries to write over the file. Only if that fails or is declined does
            // ForceSave open Save As. Short-circuit evaluation skips ForceSave after a good write.
            saved = displayconvertdlg(fileName) || ForceSave();
            tick(fileName);
            // Changes that reached no file stay marked, so the user can try
            // again.
            if (saved) {
                document_->SetImageChanged(false, false, false);
                // The cached thumbnail is dropped only if the picture had changes that were really
                // written. An unchanged save leaves it in place.
                if (wasChanged) {
                    deletethumb(fileName, false);
                    ThumbGrid->viewport()->update();
                }
            }
            break;
        }
        // This covers every other dialog result, including closing the dialog. The edits are given
        // up and the file may be shown again from disk.
        default: // do not save
            document_->SetImageChanged(false, false, true);
            tick(fileName);
            showAgain();
            saved = false;
            break;
        }
    } else {
        // A pasted picture has no file to write over, so a plain yes or no question replaces the
        // three-way dialog.
        if (qMessageDlg(QStringLiteral("Do you want to save your new image?"),
                        MsgType::Confirmation, mbYesNo) == mrYes)
            saved = ForceSave();
        else
            saved = false;
        // This is marked whether or not it was saved, so the same pasted picture does not prompt a
        // second time.
        document_->SetImageChanged(false, false, true);
    }
    savePromptOpen_ = false;
    return saved;
}

// ------------------------------------------------------------------ writing

int TfrmMain::displayJPEGcompression() {
    // A nonzero stored setting is used without asking. For example, a stored 85 returns 85 and
    // shows no dialog. Zero means ask every time.
    if (settings_.AlwaysUseJPEGComp != 0)
        return settings_.AlwaysUseJPEGComp;
    TdlgJPEG dialog(this);
    // Anything other than 1 is a cancelled dialog, reported as -1.
    if (dialog.exec() != 1)
        return -1;
    if (dialog.alwaysUse())
        settings_.AlwaysUseJPEGComp = std::uint8_t(dialog.quality());
    return dialog.quality();
}

// Only JPEG targets get a quality. Upload copies always use 100, and other formats pass 0. A
// negative quality means the dialog was cancelled, and nothing is written.
bool TfrmMain::saveimageenioimage(const QString& fileName, int qualityMode) {
    int quality = 0;
    if (TIEFunctions::IsJPEGFile(fileName)) {
        quality = qualityMode == kQualityModeUploadCopy ? 100 : displayJPEGcompression();
        if (quality < 0)
            return false; // cancelled: no message
    }
    // It starts at the failure value, so a step that throws still shows the write error.
    SaveResult result = SaveResult::WriteFailed;
    runLongWork([&] { result = document_->writeTo(fileName, quality); });
    if (result != SaveResult::Saved) {
        qMessageDlg(LoadStrFromRes(QStringLiteral("Error encountered saving the file, %s!  Cannot "
                                                  "write to this drive.  Please select another "
                                                  "location."),
                                   fileName),
                    MsgType::Warning, mbOK);
        return false;
    }
    return true;
}

// The checks run in a fixed order: no picture returns false; an existing read-only file needs a
// yes and a cleared attribute; a file that can be written losslessly is written with quality 0 and
// no dialog; anything else goes through the encoding path. A false result makes Save As open again
// in ForceSave.
bool TfrmMain::displayconvertdlg(const QString& fileName, int qualityMode) {
    if (!document_->hasPicture())
        return false;
    if (QFileInfo::exists(fileName) && IsReadOnly(fileName)) {
        if (qMessageDlg(LoadStrFromRes(QStringLiteral("A file already exists by the name of %s.  "
                                                      "The file is marked Read-Only.  Are you "
                                                      "sure you want to overwrite it?"),
                                       fileName),
                        MsgType::Confirmation, mbYesNo) != mrYes)
            return false;
        if (!ClearReadOnly(fileName)) {
            qMessageDlg(
                LoadStrFromRes(QStringLiteral("Unable to clear the Read Only attribute of %s."),
                               fileName),
                MsgType::Warning, mbOK);
            return false;
        }
    }
    if (document_->savesLosslessly(fileName)) {
        // This is the failure value for the lossless write, kept if the step throws.
        SaveResult result = SaveResult::CopyFailed;
        runLongWork([&] { result = document_->writeTo(fileName, 0); });
        if (result != SaveResult::Saved) {
            qMessageDlg(
                LoadStrFromRes(QStringLiteral("An error was encountered saving the file, %s."),
                               fileName),
                MsgType::Warning, mbOK);
            return false;
        }
        return true;
    }
    const bool ok = saveimageenioimage(fileName, qualityMode);
    // The load gauge is hidden only after an encoded write; the lossless path returns before this.
    showLoadGauge(false);
    return ok;
}

// DoSaveAs returns true to mean "stop asking". That covers a cancel, a declined overwrite, nothing
// to save, or a finished save. A false result, such as a failed write, opens the dialog again. The
// result is read from the change flag, so a cancel with changes still pending gives false.
bool TfrmMain::ForceSave() {
    while (!DoSaveAs()) {
    }
    return !Changed();
}

// With no picture, during a load or after a failed load, this returns true at once, so ForceSave's
// loop ends. The dialog opens on the document's current file name.
bool TfrmMain::DoSaveAs() {
    if (Loading() || LoadFailed() || !document_->hasPicture())
        return true;
    ClearEditactions(nullptr);
    const QString current = document_->fileName();
    QFileDialog dialog(this, QStringLiteral("Please choose a filename"), current, kSaveAsFilter);
    dialog.setObjectName(QStringLiteral("dlgSaveAs"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Our own questions ask about an existing file.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    // The key gate is closed for the modal dialog. endKeypreparation runs only if keyPreview_ was
    // set before, so a gate that was already closed stays as it was.
    const bool gateWasOpen = keyPreview_;
    Keypreparation(false);
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (gateWasOpen)
        endKeypreparation();
    if (!chosen) {
        // Pending events are processed before returning after a cancel.
        QCoreApplication::processEvents();
        return true;
    }
    QString path = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    // A new path, or any pasted picture, takes the full Save As route. Choosing the same path for
    // a titled picture just writes over it, further below.
    if (path != current || document_->state().Untitled) {
        path = withSaveExtension(path);
        // Because overwrite confirmation is turned off in the dialog, this question is the only
        // one before an existing file is replaced.
        if (QFileInfo::exists(path)) {
            if (qMessageDlg(LoadStrFromRes(QStringLiteral("A file exists by the name, %s.  Are "
                                                          "you sure you want to overwrite it?"),
                                           path),
                            MsgType::Confirmation, mbYesNo) != mrYes)
                return true;
            // The old file is replaced only by the complete new one.
            if (!overwriteAllowed(path, fileNameOf(current)))
                return false;
        }
        // A failed write returns false, so ForceSave offers the dialog again.
        if (!displayconvertdlg(path))
            return false;
        document_->savedAs(path);
        deletethumb(path, false);
        // The viewer and grid move to the new file only when it lies in the folder on show. Both
        // sides get trailing separators, so "a/b" and "a/b/" compare equal.
        if (IncludeTrailingSeparator(QFileInfo(path).absolutePath()) ==
            IncludeTrailingSeparator(GetCurrentFolder())) {
            viewer_->state.CurrentFile = path;
            viewer_->state.LoadFailed = false;
            QStringList& pictures = navigation().folderList;
            // The path is appended only in folder view, and only if the grid does not list it yet,
            // so a file saved over an existing one is not listed twice.
            if (gridIndexOf(path) < 0 && folderViewActive())
                pictures.append(path);
            ThumbGrid->Reload(false, false, false);
            const int index = gridIndexOf(path);
            if (index >= 0) {
                ThumbGrid->SelectIndex(index, true);
                // In full screen, the remembered grid index is moved to the new file, so leaving
                // full screen returns to it.
                if (fullScreen())
                    GridIndexBeforeFullScreen() = index;
            }
        }
        doselectstatus();
        docurrfileinfo();
        return true;
    }
    // The same name was chosen, so this writes over the current file. On success the change flag
    // is cleared and the old thumbnail dropped.
    const bool ok = displayconvertdlg(current);
    if (ok) {
        document_->SetImageChanged(false, false, true);
        deletethumb(current, false);
    }
    // The grid is repainted whether or not the write succeeded.
    ThumbGrid->viewport()->update();
    return ok;
}

void TfrmMain::mksaveimageClick() {
    // Nothing happens while the key gate is closed.
    if (!keyPreview_)
        return;
    ClearEditactions(mkSave);
    if (LoadFailed() || !document_->hasPicture()) {
        QApplication::beep();
        return;
    }
    const QString file = document_->fileName();
    // A titled file that exists and is writable is written over without a dialog (ask is false).
    // Anything else goes to Save As.
    if (!document_->state().Untitled && QFileInfo::exists(file) && !IsReadOnly(file))
        PromptSaveChanges(file, false, false, false);
    else
        DoSaveAs();
    storeDescription();
}

// There are three cases. Something that cannot be written over goes to Save As. A changed picture
// is written as an upload copy. An unchanged file is only queued.
void TfrmMain::mksavetouploadClick() {
    if (!keyPreview_)
        return;
    ClearEditactions(nullptr);
    if (!document_->hasPicture() || LoadFailed()) {
        QApplication::beep();
        return;
    }
    const QString file = document_->fileName();
    if (file.isEmpty() || isUntitledPath(file) || IsReadOnly(file)) {
        DoSaveAs();
    } else if (Changed()) {
        SaveToUploadFolder(file);
    } else {
        AddToUploadList(file);
        ThumbGrid->viewport()->update();
    }
    doselectstatus();
}

// A file already in the work folder is written over in place. For any other file, the upload list
// gives up the original and the edited picture goes to a copy path in the work folder. If the
// write fails, the list, the copy and the change flag are left as they were.
void TfrmMain::SaveToUploadFolder(const QString& path) {
    QString target = path;
    if (!uploadList_->InWorkFolder(path)) {
        // The unedited file leaves the list; the file itself stays.
        if (uploadList_->FindInUploadList(path) >= 0)
            uploadList_->RemoveFromUploadList(path);
        target = uploadCopyPath(uploadList_->GetWorkDirectory(), path);
    }
    if (!displayconvertdlg(target, kQualityModeUploadCopy))
        return;
    uploadList_->NoteWorkCopy(target);
    AddToUploadList(target);
    ThumbGrid->viewport()->update();
    document_->SetImageChanged(false, false, false);
    doselectstatus();
}

// ------------------------------------------------------------------ files

bool TfrmMain::overwriteAllowed(const QString& path, const QString& incomingName) {
    if (!IsReadOnly(path))
        return true;
    if (qMessageDlg(LoadStrFromRes(QStringLiteral("A file exists by the name, %s.  Are you sure "
                                                  "you want to overwrite it?"),
                                   incomingName),
                    MsgType::Confirmation, mbYesNo) != mrYes)
        return false;
    if (!ClearReadOnly(path)) {
        qMessageDlg(LoadStrFromRes(QStringLiteral("Error encountered resetting the read-only tag "
                                                  "on the file, %s."),
                                   path),
                    MsgType::Warning, mbOK);
        return false;
    }
    return true;
}

// The viewer lets go of the file before it is moved. A path that is no longer taken counts as
// done, and its thumbnail is still dropped.
bool TfrmMain::dodeletefile(const QString& path, const QString& incomingName) {
    if (!overwriteAllowed(path, incomingName))
        return false;
    if (path == CurrentFile() || path == editedFile())
        clearViewer();
    // The old picture goes to the trash, never deleted outright.
    if (pathTaken(path) && !moveFileToTrash(path)) {
        qMessageDlg(
            LoadStrFromRes(
                QStringLiteral("An error was encountered while overwriting the file, %s."), path),
            MsgType::Warning, mbOK);
        return false;
    }
    deletethumb(path, false);
    return true;
}

void TfrmMain::deletethumb(const QString& path, bool memoryOnly) {
    library_->deletethumb(path, memoryOnly);
}

// ------------------------------------------------------------------ clipboard

void TfrmMain::btnPasteFromCLipboardClick() {
    const QImage pasted = QGuiApplication::clipboard()->image();
    if (pasted.isNull()) {
        QApplication::beep();
        qMessageDlg(QStringLiteral("There is no image on the clipboard to paste."),
                    MsgType::Information, mbOK);
        return;
    }
    ClearEditactions(mkPaste);
    if (Changed())
        PromptSaveChanges(editedFile(), true, false, false);
    storeDescription();
    viewer_->clearViewer();
    const QString name = getnewfilename(GetCurrentFolder());
    document_->openUntitled(name, pasted);
    viewer_->state.UserZoomed = false;
    viewer_->state.CurrentFile = name;
    viewer_->state.LoadFailed = false;
    ThumbGrid->viewport()->update();
    editShown(false);
    docurrfileinfo();
}

void TfrmMain::mkClipboardClick() {
    // A running crop blocks the copy. A thrown error is logged and shown, and does not leave the
    // handler.
    DebugLog::write(QStringLiteral("mkClipboardClick"), QStringLiteral("Copy to clipboard"));
    if (CropButtonDown()) {
        qMessageDlg(
            QStringLiteral("Please complete your crop before copying the image to the clipboard."),
            MsgType::Information, mbOK);
        return;
    }
    try {
        QGuiApplication::clipboard()->setImage(document_->picture());
    } catch (const std::exception& e) {
        const QString message = QString::fromLocal8Bit(e.what());
        DebugLog::write(QStringLiteral("mkClipboardClick"), QStringLiteral("Error: ") + message);
        qMessageDlg(QStringLiteral("Copy Error: ") + message, MsgType::Warning, mbOK);
    }
}

// ------------------------------------------------------------------ turns

void TfrmMain::btnrotateImageClick(bool clockwise) {
    // A held lock or a running load beeps. A lock that cannot be taken ends silently.
    if (rotationLocked() || Loading()) {
        QApplication::beep();
        return;
    }
    if (!takeRotationLock())
        return;
    // Disabled for the turn, the grid gets its keyboard focus back after it.
    const bool gridFocused = ThumbGrid->hasFocus();
    // The grid is disabled so that no other picture is chosen mid-turn. It is re-enabled and given
    // focus back whatever happened.
    ThumbGrid->setEnabled(false);
    // The turn needs a current file, a successful load and a picture. Without them, only the lock
    // is released.
    if (!CurrentFile().isEmpty() && !LoadFailed() && document_->hasPicture())
        LosslessRotateCrop(clockwise, false, CurrentFile());
    releaseRotationLockAtIdle();
    ThumbGrid->setEnabled(true);
    if (gridFocused)
        SafeFocus(ThumbGrid);
}

// When inPlace is set, the file on disk is turned without touching the document. Otherwise the
// document is turned. Errors name read-only when the destination is read-only. For the document,
// the destination is its pending save file.
bool TfrmMain::LosslessRotateCrop(bool clockwise, bool inPlace, const QString& fileName) {
    ClearEditactions(clockwise ? btnrotate90 : btnrotate270);
    RotateResult result = RotateResult::Failed;
    if (inPlace) {
        // Image functions of its own: the file is not the document's.
        auto functions = std::make_unique<TIEFunctions>();
        // The functions object outlives the step, because runLongWork joins the worker before
        // returning.
        runLongWork([&] { result = rotateFileInPlace(*functions, fileName, clockwise); });
    } else {
        runLongWork([&] { result = document_->rotate(clockwise); });
    }
    switch (result) {
    case RotateResult::Rotated:
        // An in-place turn leaves the document as it was, so there is nothing to repaint.
        if (!inPlace)
            editShown(false);
        return true;
    case RotateResult::NoRoom:
        qMessageDlg(QStringLiteral("There is insufficient disk space on your system drive to "
                                   "perform this operation."),
                    MsgType::Information, mbOK);
        return false;
    case RotateResult::Failed:
        break;
    }
    const QString destination = inPlace ? fileName : document_->pendingSaveFile();
    qMessageDlg(IsReadOnly(destination)
                    ? QStringLiteral("Your picture could not be rotated because it is marked "
                                     "read-only.")
                    : QStringLiteral("Error encountered rotating your picture."),
                MsgType::Warning, mbOK);
    return false;
}

// ------------------------------------------------------------------ Quick Fix and red-eye

void TfrmMain::btnQuickFix222Click() {
    // Only a running load beeps. Having no key gate, no picture or a failed load ends silently.
    if (Loading()) {
        QApplication::beep();
        return;
    }
    if (!keyPreview_ || !document_->hasPicture() || LoadFailed())
        return;
    ClearEditactions(btnQuickFix);
    runLongWork([this] { document_->quickFix(); });
    editShown(true);
}

void TfrmMain::btnredeyeClick(bool down) {
    // When a load is running, or the mode is turned on with no picture, the button is unchecked
    // again. Only the load case beeps.
    if (Loading() || (down && !document_->hasPicture())) {
        if (Loading())
            QApplication::beep();
        btnredeye->setChecked(false);
        return;
    }
    ClearEditactions(btnredeye);
    if (!down) {
        cancelredeye();
        return;
    }
    btnredeye->setChecked(true);
    pnlRedEye->show();
    PictureView& view = viewer_->view();
    // The first square is placed within the part of the picture that is actually drawn. That is
    // the drawn size clipped to the view's size, at the current zoom and scroll, and then clamped
    // inside the picture.
    const QSize visible = view.drawnSize().boundedTo(view.viewSize());
    view.setSelecting(true);
    view.setCrossCursor(true);
    view.setSelection(keepInsidePicture(
        redEyeFirstSquare(visible, view.zoom(), view.scrollOffset()), view.image().size()));
    // Red-eye shares the apply and cancel buttons with crop and text.
    btndocrop->show();
    btnCancelCrop->show();
}

void TfrmMain::DoRedEyeRemoval() {
    // An empty selection or a missing picture does nothing, and the view is not repainted.
    const QRect area = viewer_->view().selection();
    if (area.isEmpty() || !document_->hasPicture())
        return;
    runLongWork([&] { document_->removeRedEye(area); });
    editShown(true);
}

// The shared apply button serves the first active mode, in the order text, crop, red-eye. With
// none active, it only hides itself and its cancel partner and updates the image size.
void TfrmMain::btndocropClick() {
    if (addingText()) {
        DoAddText();
        EndAddText();
    } else if (CropButtonDown()) {
        SaveCrop();
    } else if (redEyeActive()) {
        DoRedEyeRemoval();
        btnredeye->setChecked(false);
        endCrop(true);
    } else {
        btndocrop->hide();
        btnCancelCrop->hide();
        viewer_->updateimagesize(true);
    }
}

// The same order as apply is used. With no mode on, cancel throws away every edit.
void TfrmMain::btnCancelCropClick() {
    if (addingText())
        CancelAddText(false);
    else if (CropButtonDown())
        CancelCrop(false);
    else if (redEyeActive())
        cancelredeye();
    else
        mkUndoAllClick();
}

} // namespace palvo
