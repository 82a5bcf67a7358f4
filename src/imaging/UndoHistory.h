#pragma once

#include <QImage>
#include <QString>

#include <deque>
#include <memory>

namespace palvo {

// The undo and redo stacks of the picture being edited: whole-picture
// snapshots with captions, at most kUndoLimit undo steps (the oldest is
// dropped). Memory is bounded: the snapshots nearest to the picture shown
// stay in memory up to a byte budget, the others are kept as raw pixel files
// ("spill files") in a folder of their own in the cache folder, written once
// per snapshot and read back when a step reaches them. The folder goes when
// the history is emptied and when the history is destroyed; a folder left by
// a run that crashed is removed by removeLeftovers at the next start.
//
// A snapshot that cannot be spilled (a full disk) is dropped together with
// the steps beyond it, so memory never grows past the budget: losing old
// undo steps never loses a picture.
class UndoHistory {
public:
    static constexpr int kUndoLimit = 20;
    // Two 24-megapixel pictures, five of 12 megapixels, the whole history of
    // an ordinary 3-megapixel one.
    static constexpr qint64 kDefaultMemoryBudget = 192LL * 1024 * 1024;

    explicit UndoHistory(QString cacheFolder, qint64 memoryBudget = kDefaultMemoryBudget,
                         int limit = kUndoLimit);
    ~UndoHistory();
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    // A new step: the redo side is emptied and the picture as it was before
    // the edit is pushed with its caption.
    void record(const QString& caption, const QImage& before);
    // The newest undo snapshot, which becomes the picture shown; current goes
    // onto the redo side with that snapshot's caption. A null image when
    // there is nothing to undo or the snapshot could not be read back (then
    // that step and the older ones are gone and current stays shown).
    [[nodiscard]] QImage undo(const QImage& current);
    // The mirror image of undo.
    [[nodiscard]] QImage redo(const QImage& current);
    // Both sides emptied, the spill files removed.
    void clear();

    [[nodiscard]] int undoCount() const { return int(undo_.size()); }
    [[nodiscard]] int redoCount() const { return int(redo_.size()); }
    // The caption of the newest entry of each side; empty when none.
    [[nodiscard]] QString undoCaption() const;
    [[nodiscard]] QString redoCaption() const;

    // What the history holds in memory, and its spill folder (empty while
    // nothing is spilled).
    [[nodiscard]] qint64 bytesInMemory() const;
    [[nodiscard]] QString spillFolder() const;

    // Removes the spill folders in the cache folder whose history is not
    // alive any more (left by a run that ended without clearing up). Called
    // at start-up.
    static void removeLeftovers(const QString& cacheFolder);

private:
    struct Entry {
        QString caption;
        QImage image; // null while only in its file
        QString file; // empty until spilled
        qint64 bytes = 0;
    };
    // The file of the snapshot restored last, while that picture is shown
    // unchanged: pushed again, it needs no second write.
    struct Restored {
        qint64 cacheKey = 0;
        QString file;
    };
    class SpillFolder;

    [[nodiscard]] QImage step(std::deque<Entry>& from, std::deque<Entry>& to,
                              const QImage& current);
    [[nodiscard]] Entry entryFor(const QString& caption, const QImage& picture);
    void forgetRestored();
    void dropOldest(std::deque<Entry>& side, std::size_t count);
    void fitBudget();
    bool spill(Entry& entry);
    [[nodiscard]] QImage readBack(const Entry& entry) const;
    void removeFile(const QString& file);

    QString cacheFolder_;
    qint64 budget_;
    int limit_;
    std::deque<Entry> undo_; // newest at the back
    std::deque<Entry> redo_; // newest at the back
    Restored restored_;
    std::unique_ptr<SpillFolder> folder_;
    int serial_ = 0;
};

} // namespace palvo
