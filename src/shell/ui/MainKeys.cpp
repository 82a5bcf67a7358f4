// The main window's keys. The window sees every key of its own widgets
// before they do (an application event filter, active while the busy gate is
// open); key-down goes to the thumbnail grid, key-up runs the keyboard map
// (shell/KeyMap) and the commands it names.
#include "shell/ui/MainUnit.h"

#include "foundation/Messages.h"
#include "foundation/ServiceConfig.h"
#include "library/ui/QCheckThumbGrid.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace palvo {

namespace {

// A key's route to a button's command: only while the button is enabled.
void ClickIfEnabled(QAbstractButton* button) {
    if (button->isEnabled())
        button->click();
}

// The same physical key when it goes down and comes up: the key code of a
// symbol can change with Shift in between.
quint32 KeyIdentity(const QKeyEvent& event) {
    return event.nativeScanCode() != 0 ? event.nativeScanCode() : quint32(event.key());
}

} // namespace

void TfrmMain::installKeyPreview() {
    qApp->installEventFilter(this);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // The caption box takes typed keys as text: the keyboard map is off while
    // it has the focus. A window losing or gaining the activation is no move
    // of the focus.
    if (edtSubject && watched == static_cast<QObject*>(edtSubject) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (event->type() == QEvent::FocusIn)
                edtSubjectEnter();
            else
                edtSubjectExit();
        }
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return viewerDragFilter(watched, event) || QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!keyPreview_ || !widget || widget->window() != this)
        return false;
    // A key the focused widget leaves travels on to its parents, through this
    // filter each time: the map runs for the first receiver only.
    QWidget* focused = QApplication::focusWidget();
    if (widget != (focused && focused->window() == this ? focused : this))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyPress) {
        if (!key->isAutoRepeat())
            keysDown_.insert(KeyIdentity(*key), {key->key(), key->modifiers()});
        return FormKeyDown(*key);
    }
    // The map runs once, when the key is let go, with the key and the
    // modifiers as they were when it went down; a key that went down
    // elsewhere (in a dialog that has closed since) is not ours.
    if (key->isAutoRepeat())
        return false;
    const auto down = keysDown_.constFind(KeyIdentity(*key));
    if (down == keysDown_.cend())
        return false;
    const KeyDown pressed = *down;
    keysDown_.erase(down);
    return FormKeyUp(pressed.key, pressed.modifiers);
}

bool TfrmMain::FormKeyDown(const QKeyEvent& event) {
    if (!ThumbGrid->hasFocus() || !isNavigationKey(event.key()))
        return false;
    if (!(event.modifiers() & Qt::AltModifier))
        ThumbGrid->NavigateKey(event.key());
    return true;
}

KeyContext TfrmMain::keyContext() const {
    KeyContext c;
    c.fullScreen = fullScreen();
    c.gridFocused = ThumbGrid->hasFocus();
    c.pictureCurrent = !CurrentFile().isEmpty();
    c.gridSelectionIsCurrent = ThumbGrid->CurrentFileName() == CurrentFile();
    c.loading = Loading();
    c.cropActive = CropButtonDown();
    c.redEyeActive = redEyeActive();
    EditMenuInputs edit;
    edit.undo = undoState();
    const EditMenuEnabling undo = EditMenuRules(edit);
    c.undoAvailable = undo.undo;
    c.redoAvailable = undo.redo;
    return c;
}

bool TfrmMain::FormKeyUp(int key, Qt::KeyboardModifiers modifiers) {
    // The grid's own handling of a key coming up comes first.
    if (ThumbGrid->hasFocus() && !(modifiers & Qt::AltModifier) && !ThumbGrid->NoPressSinceReload)
        ThumbGrid->NavigateKeyRelease(key, modifiers);
    const KeyOutcome outcome = keyCommand(key, modifiers, keyContext());
    for (const KeyCommand& command : outcome.commands)
        runKeyCommand(command);
    return outcome.consumed;
}

void TfrmMain::runKeyCommand(const KeyCommand& key) {
    int& slide = GridIndexBeforeFullScreen();
    const int last = qMax(0, ThumbGrid->ItemCount() - 1);
    switch (key.command) {
    case Command::None:
        break;
    case Command::Close:
        close();
        break;
    case Command::Save:
        runMenuCommand(mkSave);
        break;
    case Command::SaveAs:
        runMenuCommand(mkSaveAs);
        break;
    case Command::OpenFileMenu:
        lblFileMenuMouseDown(lblFileMenu);
        break;
    case Command::OpenPictureMenu:
        lblFileMenuMouseDown(lblPictureMenu);
        break;
    case Command::OpenEditMenu:
        lblFileMenuMouseDown(lblEditMenu);
        break;
    case Command::OpenCreativeMenu:
        lblFileMenuMouseDown(lblCreativeMenu);
        break;
    case Command::OpenSiteMenu:
        lblFileMenuMouseDown(lblSiteMenu);
        break;
    case Command::OpenHelpMenu:
        lblFileMenuMouseDown(lblHelpMenu);
        break;
    case Command::RotateLeft:
        ClickIfEnabled(btnrotate270);
        break;
    case Command::RotateRight:
        ClickIfEnabled(btnrotate90);
        break;
    case Command::ToggleFullScreen:
        viewer_->dofullscreen(!fullScreen());
        break;
    case Command::SelectAll:
    case Command::DeselectAll:
        library_->btnSelectAllClick(key.command == Command::SelectAll);
        break;
    case Command::Copy:
        runMenuCommand(mkClipboard);
        break;
    case Command::Paste:
        runMenuCommand(mkPaste);
        break;
    case Command::Undo:
        runMenuCommand(mkUndo);
        break;
    case Command::Redo:
        runMenuCommand(mkRedo);
        break;
    case Command::QuickStart:
        runMenuCommand(mkQuickStart);
        break;
    case Command::PictureInfo:
        runMenuCommand(mkFileInfo);
        break;
    case Command::HelpContents:
        runMenuCommand(Contents1);
        break;
    case Command::UploadLoggingQuestion: {
        const bool yes =
            qMessageDlg(QStringLiteral("Do you want to enable logging during uploading?"),
                        MsgType::Confirmation, mbYesNo) == mrYes;
        WriteUploadLogging(folders_.programFolder, yes);
        break;
    }
    case Command::GetPictures:
        BtnOpenFolderClick();
        break;
    case Command::Print:
        runMenuCommand(mkPrint);
        break;
    case Command::Delete:
        DeletebtnClick(false);
        break;
    case Command::RenameFolder:
        mkRenameFolderClick();
        break;
    case Command::RenamePicture:
        ClickIfEnabled(btnRename);
        break;
    case Command::ZoomIn:
    case Command::ZoomOut:
        viewer_->zoom(key.command == Command::ZoomIn);
        break;
    case Command::StepPicture:
        StepPicture(key.delta);
        DoShowImage();
        break;
    case Command::SlideBy:
        slide = qBound(0, slide + key.delta, last);
        DoShowImage();
        break;
    case Command::SlideToFirst:
        slide = 0;
        DoShowImage();
        break;
    case Command::SlideToLast:
        slide = last;
        DoShowImage();
        break;
    case Command::ShowPicture:
        DoShowImage();
        break;
    case Command::EndCrop:
        endCrop(false);
        break;
    case Command::EndRedEye:
        cancelredeye();
        break;
    case Command::LeaveFullScreen:
        viewer_->dofullscreen(false);
        break;
    case Command::StopLoad:
        viewer_->setAbortRequested();
        break;
    case Command::ListFolderAgain:
        pgcModesChange();
        break;
    }
}

} // namespace palvo
