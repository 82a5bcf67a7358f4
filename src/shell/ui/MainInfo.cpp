// The main window's picture information, the caption of the picture on show,
// printing and the download of more stationery and cards.
#include "shell/ui/MainUnit.h"

#include "files/ui/FileInfoDialog.h"
#include "files/ui/PrinterDlg.h"
#include "foundation/Messages.h"
#include "imaging/IEFunctions.h"
#include "imaging/PictureDocument.h"
#include "imaging/ui/PictureView.h"
#include "library/ui/LibraryController.h"
#include "library/ui/QCheckThumbGrid.h"
#include "shell/ui/ProgressDisplay.h"
#include "upload/Uploadiface.h"
#include "upload/ui/DownloadStatDialog.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>

namespace palvo {

void TfrmMain::ConnectInfoCommands() {
    edtSubject = new QLineEdit(&viewer_->view());
    edtSubject->setObjectName(QStringLiteral("edtSubject"));
    edtSubject->setMaxLength(kCaptionMaxLength);
    edtSubject->hide();

    for (QAction* info : {mkFileInfo, mkFileDescription})
        connect(info, &QAction::triggered, this, &TfrmMain::mkFileInfoClick);
    connect(btnFileInfo, &QToolButton::clicked, this, &TfrmMain::mkFileInfoClick);
    for (QAction* print : {mkPrint, MenuItem14})
        connect(print, &QAction::triggered, this, &TfrmMain::mkPrintClick);
    connect(mkDownloadStat, &QAction::triggered, this, &TfrmMain::mkDownloadStatClick);
}

// ------------------------------------------------------------------ captions

QString TfrmMain::GetCaption(const QString&, int) const {
    return {};
}

void TfrmMain::SaveCaption() {}

void TfrmMain::loadDescription(const QString& fileName) {
    edtSubject->setText(GetCaption(fileName, 0));
}

// Focus entering the caption box turns keyPreview_ off, so eventFilter passes keys to the box as
// text, and the info and print commands do nothing until focus leaves again.
void TfrmMain::edtSubjectEnter() {
    keyPreview_ = false;
}

// Focus leaving the caption box turns the keyboard map and the info and print commands back on.
void TfrmMain::edtSubjectExit() {
    keyPreview_ = true;
}

// ------------------------------------------------------------------ information

void TfrmMain::mkFileInfoClick() {
    // Nothing happens while the caption box has the keys, when no picture is current, or when a
    // load is running or has failed.
    if (!keyPreview_ || CurrentFile().isEmpty() || Loading() || LoadFailed())
        return;
    // A picture that has no file (a pasted one) has nothing to show yet.
    if (document_->state().Untitled || !QFileInfo(CurrentFile()).isFile()) {
        // An untitled picture, or one whose path is no longer a file on disk, gets this message
        // instead of the dialog.
        qMessageDlg(QStringLiteral("This picture has not yet been saved.  You will need to save it "
                                   "before you can access its picture information."),
                    MsgType::Information, mbOK);
        return;
    }
    Keypreparation(false);
    // The caption already in the box is preferred; GetCaption is asked, with 1, only when the box
    // is empty.
    QString caption = edtSubject->text();
    if (caption.isEmpty())
        caption = GetCaption(CurrentFile(), 1);
    TdlgFileInfo dialog(CurrentFile(), caption, *ieFunctions_, this);
    dialog.exec();
    // The box takes the dialog's caption only when it was edited there, so closing the dialog
    // unchanged keeps typed text.
    if (dialog.captionEdited())
        edtSubject->setText(dialog.caption());
    endKeypreparation();
}

// ------------------------------------------------------------------ printing

void TfrmMain::mkPrintClick() {
    if (!keyPreview_ || Loading())
        return;
    const bool pictureShown = !CurrentFile().isEmpty() && !LoadFailed();
    // An empty grid with no picture shown means there is nothing to print.
    if (!pictureShown && ThumbGrid->ItemCount() == 0)
        return;
    // There is nothing to print until a picture is on show.
    if (!document_->hasPicture())
        return;
    // Unsaved changes are settled first.
    Keypreparation(true);
    TPrinterDlg dialog(CurrentFile(), document_->picture(), GetCaption(CurrentFile(), 0),
                       *ieFunctions_, this);
    dialog.exec();
    endKeypreparation();
}

// ------------------------------------------------------------------ stationery download

void TfrmMain::mkDownloadStatClick() {
    Keypreparation(false);
    StationeryFetcher fetcher;
    // Downloads go through the upload library, with this window as the parent of anything it
    // shows.
    fetcher.fetch = [this](const QString& address, const QString& target) {
        return uploadLibrary().DownloadInternetFile(this, address, target);
    };
    // A file counts as a JPEG when it loads as one at 30 by 30; the bitmap and the scale are
    // thrown away.
    fetcher.isJpeg = [this](const QString& path) {
        QImage bitmap;
        int scale = 1;
        return ieFunctions_->LoadJPEGBitmap(bitmap, path, 30, 30, scale, false);
    };
    TdlgDownloadStat dialog(folders_.programFolder, folders_.dataFolder, fetcher, progressDisplay(),
                            this);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // The progress display is hidden and key preparation ended whatever the dialog returned.
    hideProgress();
    endKeypreparation();
    // Only an accepted dialog that names a target folder moves the library there, shows the
    // folder's path in the directory box and switches the view.
    if (ok && !dialog.targetFolder().isEmpty()) {
        library_->Change2Directory(dialog.targetFolder());
        edtdirectory->setText(GetCurrentFolder());
        SwitchView(true, false);
    }
}

} // namespace palvo
