#include "upload/UploadRun.h"

#include "foundation/Messages.h"
#include "foundation/Progress.h"
#include "foundation/QFileRoutine.h"
#include "foundation/Version.h"
#include "upload/PalvoFile.h"
#include "upload/PreparePipeline.h"
#include "upload/RunFolder.h"
#include "upload/SentRecord.h"
#include "upload/UploadList.h"
#include "upload/Uploadiface.h"

#include <QFile>

#include <stdexcept>

namespace palvo {

namespace {

const QString kProgressCaption = QStringLiteral("Image Upload");
const QString kPreparing = QStringLiteral("Preparing file for upload: ");
const QString kSkipQuestion1 =
    QStringLiteral("An error was encountered creating an upload file for: ");
const QString kSkipQuestion2 =
    QStringLiteral("Do you want to skip this file and continue uploading of the remaining files?");
const QString kPrepareError =
    QStringLiteral("An error was encountered preparing your files for upload.");
const QString kListFolderQuestion =
    QStringLiteral("To upload all of the pictures in this folder, click OK, or click \"Cancel\" "
                   "and select individual pictures to upload.");

// The previous diagnostic log is dropped and the current one kept as the
// previous; every error is ignored.
void rotateLog(const QString& programFolder) {
    if (programFolder.isEmpty())
        return;
    QFile::remove(programFolder + QStringLiteral("Log.old"));
    QFile::rename(programFolder + QStringLiteral("Log.txt"),
                  programFolder + QStringLiteral("Log.old"));
}

// Puts the cursor and the progress display back on every way out of the
// run; the run folder, declared before it, then takes the prepared files.
class RunCleanUp {
public:
    explicit RunCleanUp(UploadRunHost& host) : host_(host) {}
    ~RunCleanUp() {
        try {
            host_.setBusyCursor(false);
            host_.hideProgress();
        } catch (...) {
        }
    }
    RunCleanUp(const RunCleanUp&) = delete;
    RunCleanUp& operator=(const RunCleanUp&) = delete;

private:
    UploadRunHost& host_;
};

// The question about pictures sent before. False when the run ends here
// (the outcome says how); skipped pictures have left the list either way.
bool settleSentPictures(UploadContext& context, UploadRunResult& result) {
    if (!context.sent)
        return true;
    QStringList pictures;
    for (const QString& entry : context.list.entries())
        pictures << entryPath(entry);
    context.host.setBusyCursor(true);
    const SentBefore before = findSentBefore(*context.sent, pictures);
    context.host.setBusyCursor(false);
    if (before.pictures.isEmpty())
        return true;
    const int sent = int(before.pictures.size());
    const QStringList buttons{QStringLiteral("Send Again"),
                              sent == 1 ? QStringLiteral("Skip It") : QStringLiteral("Skip Them"),
                              QStringLiteral("Cancel")};
    switch (qChoiceDlg(sentBeforeQuestion(sent, int(pictures.size()), before.last),
                       MsgType::Confirmation, buttons)) {
    case SendAgain:
        return true;
    case SkipSent:
        result.skipped = before.pictures;
        context.list.DropFromUploadList(before.pictures);
        if (context.list.isEmpty()) {
            context.host.uploadListEmptied();
            result.outcome = UploadOutcome::Skipped;
            return false;
        }
        context.host.uploadListChanged();
        return true;
    default:
        result.outcome = UploadOutcome::Cancelled;
        return false;
    }
}

// Adds the pictures the service accepted (stored, or it had them already)
// to the sent record, while their prepared files still exist.
void recordAccepted(UploadContext& context, const UploadRunResult& result) {
    if (!context.sent)
        return;
    const QList<SentEntry> accepted =
        acceptedEntries(result.sources, result.handed, result.outcomes,
                        uploadServiceAddress(context.folders.programFolder));
    if (accepted.isEmpty())
        return;
    context.host.setBusyCursor(true);
    context.sent->addAndSave(accepted);
    context.host.sentRecordChanged();
}

bool commandRunning = false;

// The upload command from its start to its end: a second command meanwhile
// does nothing, and the busy gate, once closed, opens only at the end.
class UploadCommandScope {
public:
    explicit UploadCommandScope(UploadRunHost& host) : host_(host) { commandRunning = true; }
    ~UploadCommandScope() {
        commandRunning = false;
        if (gateClosed_)
            host_.endKeypreparation();
    }
    void closeGate() {
        host_.Keypreparation();
        gateClosed_ = true;
    }
    UploadCommandScope(const UploadCommandScope&) = delete;
    UploadCommandScope& operator=(const UploadCommandScope&) = delete;

private:
    UploadRunHost& host_;
    bool gateClosed_ = false;
};

} // namespace

bool UploadCommandRunning() {
    return commandRunning;
}

UploadRunResult UploadSelectionList(UploadContext& context) {
    UploadRunHost& host = context.host;
    UploadRunResult result;
    QStringList prepared;
    QStringList sources;
    QStringList widths;
    QStringList heights;
    CancelRequested = false;

    rotateLog(context.folders.programFolder);
    if (!settleSentPictures(context, result))
        return result;
    RunFolder::RemoveDeadRunFolders();

    RunFolder folder;
    RunCleanUp finish(host);
    host.setBusyCursor(true);

    const QStringList entries = context.list.entries();
    const int n = int(entries.size());
    const bool canCancel = context.settings.ShowDlgProgress;
    try {
        if (!folder.isValid())
            throw std::runtime_error("no folder for the prepared files");
        PalvoFileOptions options = palvoFileOptions(context.settings, context.config);
        options.targetFolder = folder.path();
        PreparePipeline pipeline(entries, options, context.threads, context.threads + 1);
        for (int i = 0; i < n; ++i) {
            host.showProgress(i, n, kPreparing + fileNameOf(entryPath(entries.at(i))),
                              kProgressCaption, canCancel);
            host.processEvents();
            if (CancelRequested) {
                result.outcome = UploadOutcome::Cancelled;
                return result;
            }
            const PalvoFile file = pipeline.take([&host] { host.processEvents(); });
            // Window messages ran while the picture was prepared: a Cancel
            // confirmed meanwhile wins over the picture, whatever its end.
            if (CancelRequested) {
                result.outcome = UploadOutcome::Cancelled;
                return result;
            }
            if (file.ok()) {
                prepared << file.path;
                sources << entryPath(entries.at(i));
                widths << QString::number(file.width);
                heights << QString::number(file.height);
                continue;
            }
            const QString question =
                kSkipQuestion1 + entries.at(i) + QStringLiteral("\n\n") + kSkipQuestion2;
            if (qMessageDlg(question, MsgType::Error, mbYesNo) != mrYes) {
                result.outcome = UploadOutcome::Stopped;
                return result;
            }
        }
    } catch (...) {
        host.hideProgress();
        qMessageDlg(kPrepareError, MsgType::Error, mbOK);
        result.outcome = UploadOutcome::Error;
        return result;
    }

    host.hideProgress();

    result.handed = prepared;
    result.sources = sources;
    // The prepared files stay until the run folder goes at the end of this function.
    result.libraryResult = context.library.UploadImagesToServer(
        host.windowHandle(), context.settings.programName(), FileVersionText(),
        QStringLiteral("upload"), QStringLiteral("Upload Images to Palvo"), prepared, 0, 0, widths,
        heights, &result.outcomes);
    recordAccepted(context, result);
    if (result.libraryResult > 0) {
        context.list.clear();
        // Saved at once, so a later crash can't bring back what was sent.
        context.list.SaveUploadList();
        host.uploadListEmptied();
        result.outcome = UploadOutcome::Uploaded;
    } else {
        result.outcome = UploadOutcome::Failed;
    }
    return result;
}

UploadRunResult btnUploadClick(UploadContext& context) {
    if (commandRunning)
        return {};
    UploadRunHost& host = context.host;
    UploadCommandScope command(host);
    if (!host.settleCurrentPicture())
        return {};
    if (context.list.isEmpty()) {
        if (ShowCustomConfirmDialog(MessageCaption(MsgType::Confirmation), kListFolderQuestion) !=
            mrOK)
            return {};
        for (const QString& picture : host.currentFolderPictures())
            context.list.AddToUploadList(picture);
    }
    command.closeGate();
    return UploadSelectionList(context);
}

} // namespace palvo
