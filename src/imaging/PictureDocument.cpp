/*
 * Keeps one picture under edit: its file name, the decoded picture in io_, an EditState, an undo
 * history, and a pending-save file in the cache folder named after the picture's extension.
 * Opening, pasting and closing all pass through restart, which deletes the pending-save file,
 * empties the history and resets the state. Each edit records the picture shown in the history
 * before replacing it, then updates the state through imageChanged. rotate writes the turned
 * picture to the pending-save file and can mark the turn lossless; writeTo then copies that file
 * to a JPEG target instead of encoding, and undo of such a turn asks the caller to reload from the
 * file.
 */
#include "imaging/PictureDocument.h"

#include "foundation/QFileRoutine.h"
#include "imaging/ImageLimits.h"
#include "imaging/PictureEdits.h"

#include <QDir>
#include <QFile>

namespace palvo {

namespace {

// Space demanded on top of the file's own size before a turn. For example, a 5,000,000-byte file
// needs 6,048,576 free bytes.
constexpr std::int64_t kRotateSpareBytes = 1'048'576;

// An empty result stands for every failure: a file that will not open, one larger than
// kMaxPictureFileBytes, and an empty file alike.
QByteArray readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPictureFileBytes) {
        return {};
    }
    return file.readAll();
}

} // namespace

// Pure, working on a copy of the state. The order of the tests makes a false changed win over
// madeForReceiver: (false, true, x) still clears MadeForReceiver. (true, false, x) leaves an
// earlier MadeForReceiver set.
EditState imageChanged(EditState state, bool changed, bool madeForReceiver, bool resetLossless) {
    state.Changed = changed;
    if (resetLossless) {
        state.LosslessPending = false;
    }
    if (!changed) {
        state.MadeForReceiver = false;
    } else if (madeForReceiver) {
        state.MadeForReceiver = true;
    }
    return state;
}

// For example, a 2,000,000-byte file with 2,500,000 bytes free is refused, because it needs
// 3,048,576. A free space of -1 always passes.
bool roomToRotate(std::int64_t fileSize, std::int64_t freeBytes) {
    return freeBytes < 0 || freeBytes >= fileSize + kRotateSpareBytes;
}

// The trailing separator lets pendingSaveFile append a bare name. history_ is declared after
// cacheFolder_, so it receives the already-completed folder.
PictureDocument::PictureDocument(TIEFunctions& functions, QString cacheFolder,
                                 qint64 historyMemoryBudget)
    : functions_(functions), cacheFolder_(IncludeTrailingSeparator(cacheFolder)),
      history_(cacheFolder_, historyMemoryBudget) {}

PictureDocument::~PictureDocument() {
    QFile::remove(pendingSaveFile());
}

// --------------------------------------------------------------- the picture

void PictureDocument::restart(const QString& fileName, const TImageIO& io, bool untitled) {
    // The pending-save file belongs to the picture that was current.
    QFile::remove(pendingSaveFile());
    history_.clear();
    // fileName_ changes only after the removal above, because pendingSaveFile takes its extension
    // from the old name.
    fileName_ = fileName;
    io_ = io;
    // A fresh state also ends any pending lossless turn; the file that turn was held in has just
    // been removed.
    state_ = EditState();
    state_.Untitled = untitled;
}

void PictureDocument::open(const QString& fileName, const TImageIO& io) {
    restart(fileName, io, false);
}

bool PictureDocument::openFile(const QString& fileName) {
    // The file is loaded into a local TImageIO, so a failed load leaves the current picture,
    // history and state untouched.
    TImageIO io;
    QString error;
    if (!functions_.LoadIntoIO(io, fileName, false, error, 0)) {
        return false;
    }
    open(fileName, io);
    return true;
}

void PictureDocument::openUntitled(const QString& fileName, const QImage& picture) {
    TImageIO io;
    io.Bitmap = picture.convertToFormat(QImage::Format_RGB888);
    restart(fileName, io, true);
    // A pasted picture is in no file yet, so it starts out Changed, and a later save has to encode
    // it.
    SetImageChanged(true, false, true);
}

void PictureDocument::close() {
    restart(QString(), TImageIO(), false);
}

// Name follows the current fileName_, so each place that changes fileName_ (restart, savedAs)
// removes the old file first.
QString PictureDocument::pendingSaveFile() const {
    return cacheFolder_ + QStringLiteral("~qsave") + extensionOf(fileName_);
}

// --------------------------------------------------------------------- edits

void PictureDocument::SetImageChanged(bool changed, bool madeForReceiver, bool resetLossless) {
    state_ = imageChanged(state_, changed, madeForReceiver, resetLossless);
}

void PictureDocument::RecordUndoStep(const QString& caption) {
    history_.record(caption, io_.Bitmap);
}

// The step is recorded before the bitmap is replaced, so undo brings back the picture as it was.
// resetLossless is true because the pending-save file no longer matches the edited picture.
void PictureDocument::applyEdit(const QString& caption, const QImage& result,
                                bool madeForReceiver) {
    RecordUndoStep(caption);
    io_.Bitmap = result;
    SetImageChanged(true, madeForReceiver, true);
}

void PictureDocument::quickFix() {
    // Qualified with palvo:: so the free edit function is called, not this member of the same
    // name.
    applyEdit(kCaptionQuickFix, palvo::quickFix(io_.Bitmap));
}

void PictureDocument::removeRedEye(const QRect& area) {
    applyEdit(kCaptionRedEye, palvo::removeRedEye(io_.Bitmap, RedEyeParams{area}));
}

RotateResult PictureDocument::rotate(bool clockwise) {
    if (!hasPicture()) {
        return RotateResult::Failed;
    }
    const QString pending = pendingSaveFile();
    // The cache folder is created before its drive's free space is read, since the turned file is
    // written there.
    QDir().mkpath(cacheFolder_);
    if (!roomToRotate(FileSize64(fileName_), DriveFreeSpace(pending))) {
        return RotateResult::NoRoom;
    }
    // The turn of a picture that is unchanged, or only turned, can be saved
    // without encoding it again.
    const bool wasClean = state_.LosslessPending || !state_.Changed;
    bool ok = true;
    // When LosslessPending is set, the pending-save file already holds the earlier turn, and the
    // new turn is applied to that file as it is.
    if (state_.Changed && !state_.LosslessPending) {
        // Edits that are in no file: the picture is written first.
        QFile::remove(pending);
        TImageIO out = io_;
        ok = functions_.SaveFromIO(out, pending, 100, false);
    }
    // While Changed, the source is the pending-save file: either just written, or holding the
    // earlier lossless turn. Otherwise the source is the original file.
    const QString source = state_.Changed ? pending : fileName_;
    TImageIO turned;
    QString error;
    // The && chain skips the turn when the save failed, and skips the load when the turn failed.
    // 90 is clockwise, 270 counter-clockwise.
    ok = ok &&
         functions_.TransformFile(source, pending, 99, true, clockwise ? 90 : 270, true, false,
                                  false, true, Qt::white) &&
         functions_.LoadIntoIO(turned, pending, false, error, 0);
    // io_ and the history are untouched, but the pending-save file may have been overwritten. That
    // is why the lossless state is dropped.
    if (!ok) {
        // The picture shown is still the truth: a save encodes it.
        state_.LosslessPending = false;
        return RotateResult::Failed;
    }
    RecordUndoStep(kCaptionRotate);
    // The whole TImageIO is replaced, not just the bitmap, so what the turned file loaded with
    // comes along.
    io_ = turned;
    // Example: an unchanged JPEG turned twice stays lossless, and a save copies the pending-save
    // file. A Quick Fix between the turns ends the lossless state, so the second turn first
    // encodes the picture.
    state_.LosslessPending = wasClean;
    SetImageChanged(true, false, false);
    return RotateResult::Rotated;
}

// ---------------------------------------------------------------------- undo

PictureDocument::UndoOutcome PictureDocument::undo() {
    // The turned picture exists only in the pending-save file, so every step is dropped and the
    // caller shows the file again.
    if (state_.LosslessPending) {
        history_.clear();
        SetImageChanged(false, false, true);
        return UndoOutcome::ReloadFromFile;
    }
    const QImage restored = history_.undo(io_.Bitmap);
    // A null image from the history means there is nothing to undo. Changed is left as it was.
    if (restored.isNull()) {
        return UndoOutcome::Nothing;
    }
    io_.Bitmap = restored;
    return UndoOutcome::Restored;
}

bool PictureDocument::redo() {
    // While a lossless turn is pending, redo is refused, matching undo's reload rule above.
    if (state_.LosslessPending) {
        return false;
    }
    const QImage restored = history_.redo(io_.Bitmap);
    if (restored.isNull()) {
        return false;
    }
    io_.Bitmap = restored;
    return true;
}

void PictureDocument::undoAll() {
    // Only the history and state are reset here; the caller shows the file again (reloadFromFile).
    history_.clear();
    SetImageChanged(false, false, true);
}

bool PictureDocument::reloadFromFile() {
    // An untitled picture has no file to load. On success, openFile resets the history and state
    // through open.
    return !state_.Untitled && openFile(fileName_);
}

UndoState PictureDocument::undoState() const {
    return {history_.undoCount(), history_.undoCaption(), history_.redoCount(),
            history_.redoCaption(), state_.LosslessPending};
}

QString PictureDocument::undoCaption() const {
    // Each menu query builds EditMenuRules from a fresh undoState snapshot.
    return EditMenuRules({undoState()}).undoCaption;
}

QString PictureDocument::redoCaption() const {
    return EditMenuRules({undoState()}).redoCaption;
}

bool PictureDocument::canUndo() const {
    return EditMenuRules({undoState()}).undo;
}

bool PictureDocument::canRedo() const {
    return EditMenuRules({undoState()}).redo;
}

// -------------------------------------------------------------------- saving

bool PictureDocument::savesLosslessly(const QString& target) const {
    return state_.LosslessPending && TIEFunctions::IsJPEGFile(target);
}

SaveResult PictureDocument::writeTo(const QString& target, int quality) {
    if (!hasPicture()) {
        return SaveResult::WriteFailed;
    }
    if (savesLosslessly(target)) {
        // An unreadable or empty pending-save file gives CopyFailed, and nothing is written.
        const QByteArray turned = readWhole(pendingSaveFile());
        return !turned.isEmpty() && WriteFileAtomically(target, turned) ? SaveResult::Saved
                                                                        : SaveResult::CopyFailed;
    }
    TImageIO out = io_;
    // Non-JPEG targets get quality 0.
    const int jpegQuality = TIEFunctions::IsJPEGFile(target) ? quality : 0;
    return functions_.SaveFromIO(out, target, jpegQuality, false) ? SaveResult::Saved
                                                                   : SaveResult::WriteFailed;
}

SaveResult PictureDocument::save(int quality) {
    const SaveResult result = writeTo(fileName_, quality);
    if (result == SaveResult::Saved) {
        // The pending-save file is not removed here.
        SetImageChanged(false, false, true);
    }
    return result;
}

SaveResult PictureDocument::saveAs(const QString& target, int quality) {
    const SaveResult result = writeTo(target, quality);
    if (result == SaveResult::Saved)
        savedAs(target);
    return result;
}

void PictureDocument::savedAs(const QString& target) {
    // Removed before fileName_ changes, because the new target's extension can differ and the old
    // name would be lost.
    QFile::remove(pendingSaveFile());
    fileName_ = target;
    state_.Untitled = false;
    SetImageChanged(false, false, true);
}

RotateResult rotateFileInPlace(TIEFunctions& functions, const QString& fileName, bool clockwise) {
    // The turned file is written beside the file before it replaces it.
    if (!roomToRotate(FileSize64(fileName), DriveFreeSpace(fileName))) {
        return RotateResult::NoRoom;
    }
    return functions.TransformFile(fileName, fileName, 99, true, clockwise ? 90 : 270, true, false,
                                   false, true, Qt::white)
               ? RotateResult::Rotated
               : RotateResult::Failed;
}

} // namespace palvo
