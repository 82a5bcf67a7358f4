#pragma once

#include "foundation/ProgramFolders.h"
#include "foundation/ServiceConfig.h"
#include "foundation/SettingsStore.h"
#include "upload/Uploadiface.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace palvo {

class SentRecord;
class UploadList;

// What the upload run asks of the main window. TfrmMain implements it; the
// tests give a recording one.
class UploadRunHost {
public:
    virtual ~UploadRunHost() = default;
    // Settles unsaved changes of the shown picture (the save-changes flow)
    // and stores the caption being edited. False when the user cancelled:
    // the command ends.
    virtual bool settleCurrentPicture() = 0;
    // The pictures of the current folder, in the folder's order.
    [[nodiscard]] virtual QStringList currentFolderPictures() = 0;
    // The busy gate.
    virtual void Keypreparation() = 0;
    virtual void endKeypreparation() = 0;
    // The hourglass cursor on or off.
    virtual void setBusyCursor(bool busy) = 0;
    // The progress display: the status-bar gauge and, when the setting is on,
    // the progress window (with Cancel when canCancel).
    virtual void showProgress(int current, int total, const QString& message,
                              const QString& caption, bool canCancel) = 0;
    virtual void hideProgress() = 0;
    // Lets pending window messages run (how Cancel is seen).
    virtual void processEvents() = 0;
    // The window handle handed to the upload library (may be null).
    [[nodiscard]] virtual void* windowHandle() = 0;
    // After a successful upload emptied the list: in the originals view the
    // shown picture is deselected and the grid reloaded; the grid is
    // repainted and the selection status updated (doselectstatus).
    virtual void uploadListEmptied() = 0;
    // Pictures sent before were skipped and left the list (the rest stay).
    virtual void uploadListChanged() {}
    // Pictures were added to the sent record.
    virtual void sentRecordChanged() {}
};

// Everything one run works with; all owned by the main window.
struct UploadContext {
    UploadList& list;
    const Settings& settings;
    const ServiceConfig& config;
    const ProgramFolders& folders;
    Uploadiface& library;
    UploadRunHost& host;
    // Worker threads preparing ahead of the run (1 or more).
    int threads = 1;
    // The record of pictures sent before: asked about before preparation,
    // and told what the service accepted. None: no question, no record.
    SentRecord* sent = nullptr;
};

// How a run ended.
enum class UploadOutcome {
    NotStarted, // the user declined to list the folder's pictures
    Uploaded,   // the library reported success: the list was emptied
    Failed,     // the library reported failure or cancel: the list stays
    Cancelled,  // Cancel during preparation: nothing was uploaded
    Stopped,    // No to the skip question: nothing was uploaded
    Skipped,    // every listed picture was sent before and skipped: the list was emptied
    Error,      // an unexpected error during preparation: nothing was uploaded
};

struct UploadRunResult {
    UploadOutcome outcome = UploadOutcome::NotStarted;
    std::int16_t libraryResult = 0; // when the library was called
    QStringList handed;             // the prepared paths given to the library
    QStringList sources;            // the upload list's picture of each, parallel to handed
    // What became of each handed file, parallel to handed (all NotSent when
    // the library could not be loaded; empty, like handed, when it was not called).
    std::vector<UploadFileOutcome> outcomes;
    QStringList skipped; // pictures sent before that the user skipped
};

// The buttons of the question about pictures sent before, in order.
enum SentBeforeAnswer { SendAgain = 0, SkipSent = 1, CancelUpload = 2 };

// The run over the upload list: when some listed pictures were sent before
// (context.sent), asks once whether to send them again, skip them (they
// leave the list as if sent) or cancel; then prepares every entry into a private folder
// of its own (RunFolder; the folders of dead runs go first), asks whether to
// skip a picture that fails, hands the prepared files to the library,
// empties the list on success, and always deletes the prepared files. A
// Cancel confirmed at any time before the library is called stops the run
// with nothing uploaded and nothing more asked.
UploadRunResult UploadSelectionList(UploadContext& context);

// The upload command: settles the shown picture, offers to list the whole
// folder when the list is empty, and runs UploadSelectionList under the busy
// gate. While it runs (the progress window lets window messages through) a
// second upload command does nothing.
UploadRunResult btnUploadClick(UploadContext& context);

// True while the upload command runs; the busy gate stays closed until the
// command itself opens it.
[[nodiscard]] bool UploadCommandRunning();

} // namespace palvo
