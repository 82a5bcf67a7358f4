#pragma once

#include "imaging/IEFunctions.h"
#include "imaging/UndoHistory.h"
#include "shell/MenuRules.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>

namespace palvo {

// How the picture being edited stands against its file.
struct EditState {
    bool Changed = false;         // the picture differs from its file
    bool MadeForReceiver = false; // a receiver crop, text, postcard or caption since the last save
    bool LosslessPending = false; // the pending-save file holds the picture, turned losslessly
    bool Untitled = false;        // pasted: no file yet
    friend bool operator==(const EditState&, const EditState&) = default;
};

// Undo captions of the edits.
inline const QString kCaptionRotate = QStringLiteral("Rotate");
inline const QString kCaptionQuickFix = QStringLiteral("Quick Fix");
inline const QString kCaptionRedEye = QStringLiteral("Red Eye Removal");

enum class RotateResult {
    Rotated,
    NoRoom, // too little free space: refused before anything was written
    Failed,
};

enum class SaveResult {
    Saved,
    CopyFailed,  // the pending-save file could not be copied over the target
    WriteFailed, // the picture could not be encoded or written
};

// SetImageChanged's rule: Changed = changed; resetLossless ends the pending
// lossless state; an unchanged picture is no longer made for the receiver,
// and a change made for the receiver marks it so (later changes never clear
// that). Untitled is left alone.
[[nodiscard]] EditState imageChanged(EditState state, bool changed, bool madeForReceiver,
                                     bool resetLossless);

// Enough free space for a turn of a file of fileSize bytes: its size and one
// megabyte more. A free space that could not be read (negative) lets the turn
// go on.
[[nodiscard]] bool roomToRotate(std::int64_t fileSize, std::int64_t freeBytes);

// The picture being edited: the picture shown and its file, the edit state,
// the pending-save file and the undo history. Window-free; the window
// forwards its commands here and repaints. One thread at a time: long steps
// (turns, saves) may run on a worker while the window's busy gate holds.
class PictureDocument {
public:
    // cacheFolder holds the pending-save file and the history's spill files.
    PictureDocument(TIEFunctions& functions, QString cacheFolder,
                    qint64 historyMemoryBudget = UndoHistory::kDefaultMemoryBudget);
    ~PictureDocument();
    PictureDocument(const PictureDocument&) = delete;
    PictureDocument& operator=(const PictureDocument&) = delete;

    // --- the picture shown
    // Another picture becomes current (also the same file shown again): the
    // history is emptied and the state reset.
    void open(const QString& fileName, const TImageIO& io);
    // Loads the file and opens it; false (and nothing changed) when it does
    // not load.
    bool openFile(const QString& fileName);
    // A pasted picture under its new untitled name: Untitled and Changed set.
    void openUntitled(const QString& fileName, const QImage& picture);
    // No picture current.
    void close();

    [[nodiscard]] bool hasPicture() const { return !io_.Bitmap.isNull(); }
    [[nodiscard]] const QString& fileName() const { return fileName_; }
    [[nodiscard]] const QImage& picture() const { return io_.Bitmap; }
    [[nodiscard]] const TImageIO& imageIO() const { return io_; }
    [[nodiscard]] const EditState& state() const { return state_; }
    // "~qsave" + the picture's extension in the cache folder.
    [[nodiscard]] QString pendingSaveFile() const;

    // --- edits
    // Records a change (imageChanged).
    void SetImageChanged(bool changed, bool madeForReceiver, bool resetLossless);
    // Empties the redo side and pushes the picture shown with the caption;
    // every edit calls it just before changing the picture.
    void RecordUndoStep(const QString& caption);
    // An edit's result replaces the picture: the step is recorded, the
    // picture marked changed and a pending lossless turn ended (the tools of
    // crop, text, postcards and captions come this way too).
    void applyEdit(const QString& caption, const QImage& result, bool madeForReceiver = false);
    void quickFix();
    void removeRedEye(const QRect& area);
    // A quarter turn through the pending-save file: losslessly for a JPEG
    // whose picture is unchanged or only turned; after other edits the
    // picture is first written there at quality 100. The turned file is
    // loaded as the picture shown and the step "Rotate" recorded. A failure
    // leaves the picture and the history as they were, with no lossless
    // state pending.
    RotateResult rotate(bool clockwise);

    // --- undo
    enum class UndoOutcome {
        Nothing,
        Restored,
        ReloadFromFile, // every edit discarded: show the picture again from its file
    };
    UndoOutcome undo();
    bool redo();
    // Every edit discarded: show the picture again from its file.
    void undoAll();
    // Shows the file again (after ReloadFromFile, or undoAll, without a
    // viewer to do it); false when it no longer loads.
    bool reloadFromFile();

    // What the Edit menu shows (EditMenuRules in MenuRules.h).
    [[nodiscard]] UndoState undoState() const;
    [[nodiscard]] QString undoCaption() const;
    [[nodiscard]] QString redoCaption() const;
    [[nodiscard]] bool canUndo() const;
    [[nodiscard]] bool canRedo() const;
    [[nodiscard]] const UndoHistory& history() const { return history_; }

    // --- saving
    // A save to target copies the pending-save file instead of encoding the
    // picture (no quality to ask for).
    [[nodiscard]] bool savesLosslessly(const QString& target) const;
    // Writes the picture to target (quality for JPEG targets only) without
    // changing the state. Every write replaces the target whole when it is
    // complete, keeping its permissions; a failure leaves it as it was.
    SaveResult writeTo(const QString& target, int quality);
    // Over its own file; on success the picture is unchanged.
    SaveResult save(int quality);
    // Under a new name (an existing file there is replaced only by the
    // complete new one); on success it is the picture's file, no longer
    // untitled, and unchanged.
    SaveResult saveAs(const QString& target, int quality);
    // The picture has been written to target (by writeTo): target is its
    // file from now on, it is no longer untitled, and it is unchanged.
    void savedAs(const QString& target);

private:
    void restart(const QString& fileName, const TImageIO& io, bool untitled);

    TIEFunctions& functions_;
    QString cacheFolder_;
    QString fileName_;
    TImageIO io_;
    EditState state_;
    UndoHistory history_;
};

// Turns a file in place, outside the picture being edited (the message that
// asks for it leaves the view alone): losslessly for a JPEG, and always
// replacing the file whole. NoRoom when the file's drive lacks the space.
RotateResult rotateFileInPlace(TIEFunctions& functions, const QString& fileName, bool clockwise);

} // namespace palvo
