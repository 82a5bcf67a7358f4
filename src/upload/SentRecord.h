#pragma once

#include "foundation/ProgramFolders.h"
#include "library/ThumbnailMaker.h"
#include "upload/Uploadiface.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace palvo {

// The record of the pictures the service accepted, in the data folder.
inline constexpr const char* kSentRecordFileName = "sent.dat";
// The most pictures it keeps; the oldest go first.
inline constexpr int kSentRecordLimit = 100000;

// One picture on the frame.
struct SentEntry {
    QString source;            // the picture's path when it was sent
    std::int64_t size = 0;     // its size in bytes then
    std::int64_t modified = 0; // its modification time then, ms since the epoch
    QByteArray sourceHash;     // ContentHash of the picture's bytes
    QByteArray jpegHash;       // ContentHash of the receiver-ready JPEG
    QString service;           // the service address it went to
    std::int64_t sentAt = 0;   // when, ms since the epoch (UTC)
    [[nodiscard]] QDateTime sentTime() const;
    friend bool operator==(const SentEntry&, const SentEntry&) = default;
};

// The hash the record keeps of a file's bytes: BLAKE2b with a 160-bit digest.
[[nodiscard]] QByteArray ContentHash(const QByteArray& bytes);
// The same of a file, read in pieces; empty when it can't be read.
[[nodiscard]] QByteArray FileContentHash(const QString& path);

// "13 December 2026": the date in the user's long date form without the
// day of the week.
[[nodiscard]] QString sentDateText(const QDateTime& when);

// The record in memory and its file. The file is a version header and one
// checked record after another (a service address once, then the pictures
// that went to it), so it is read as far as it is sound: a file cut short or
// damaged gives the pictures before the damage, a foreign file none. It is
// only ever replaced whole (WriteFileAtomically), so a crash during a save
// leaves the previous record.
class SentRecord {
public:
    explicit SentRecord(QString filePath, int limit = kSentRecordLimit);
    // "sent.dat" in the data folder.
    [[nodiscard]] static QString pathIn(const ProgramFolders& folders);

    [[nodiscard]] const QString& filePath() const { return path_; }
    // Replaces the record in memory with the file's (empty when there is
    // none); false when the file was missing, foreign or damaged.
    bool load();
    // Writes the record over the file atomically.
    bool save();
    // Adds the pictures and saves, reading the file again first when it has
    // changed since this record last read or wrote it: what another process
    // added meanwhile is kept.
    bool addAndSave(const QList<SentEntry>& sent);

    // Adds pictures, newest last. An earlier entry of the same path and
    // content goes (it was sent again); beyond the limit the oldest go.
    void add(const QList<SentEntry>& sent);

    [[nodiscard]] int count() const { return int(entries_.size()); }
    [[nodiscard]] const std::vector<SentEntry>& entries() const { return entries_; }
    // Grows with every change of the record.
    [[nodiscard]] std::uint64_t generation() const { return generation_; }

    // The newest entry of this path with this size and time (fileStampOf),
    // or null.
    [[nodiscard]] const SentEntry* findByStamp(const QString& path, const FileStamp& stamp) const;
    // The newest entry of this content, or null.
    [[nodiscard]] const SentEntry* findByHash(const QByteArray& hash) const;
    // Some picture of exactly this size was sent: only then can a renamed
    // file's content be worth hashing.
    [[nodiscard]] bool hasSize(std::int64_t size) const { return sizes_.contains(size); }
    // The picture at path, by its path, size and time, else (when a picture
    // of its size was sent) by its content. The hash, when it had to be
    // computed, goes to *hash.
    [[nodiscard]] std::optional<SentEntry> lookup(const QString& path,
                                                  QByteArray* hash = nullptr) const;

    // The file's bytes for these entries, and back. decode reads as far as
    // the bytes are sound and says whether they all were.
    [[nodiscard]] static QByteArray encode(const std::vector<SentEntry>& entries);
    static bool decode(const QByteArray& bytes, std::vector<SentEntry>* entries);

private:
    void reindex();

    QString path_;
    int limit_;
    std::vector<SentEntry> entries_;
    QHash<QString, int> byPath_;
    QHash<QByteArray, int> byHash_;
    QHash<std::int64_t, int> sizes_;
    std::uint64_t generation_ = 0;
    FileStamp fileStamp_; // of the file as last read or written
};

// The pictures of a list that were sent before (by SentRecord::lookup), in
// list order, with the newest date among them.
struct SentBefore {
    QStringList pictures;
    QList<SentEntry> entries; // parallel to pictures
    QDateTime last;
};
[[nodiscard]] SentBefore findSentBefore(const SentRecord& record, const QStringList& pictures);

// The address of the service the upload library sends to: [Service] SERVER
// of its configuration (QUPLOAD_CONFIG, else "QUpload.dat" in the program
// folder), with FRAME after "#" when one is named; empty when none is set.
[[nodiscard]] QString uploadServiceAddress(const QString& programFolder);

// The question asked before an upload when some of its pictures were sent
// before: how many of how many, and when last.
[[nodiscard]] QString sentBeforeQuestion(int sent, int total, const QDateTime& last);

// The entry to record for a picture the service accepted: its stamp and
// hash as it is now, the prepared JPEG's hash, the service and the time.
[[nodiscard]] SentEntry sentEntryFor(const QString& source, const QString& prepared,
                                     const QString& service, const QDateTime& when);

// The entries for the pictures of one upload that are on the frame now
// (Stored or AlreadyHad), sent now: sources, prepared files and outcomes
// are parallel.
[[nodiscard]] QList<SentEntry> acceptedEntries(const QStringList& sources,
                                               const QStringList& prepared,
                                               const std::vector<UploadFileOutcome>& outcomes,
                                               const QString& service);

} // namespace palvo
