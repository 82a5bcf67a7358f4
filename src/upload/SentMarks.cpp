/*
 * Answers, on the owner's thread, when a file was sent, from a SentRecord that the constructor
 * reads on a one-thread pool into reading_. The queued answer of that read, or an earlier record()
 * call, moves it into record_ and sets read_. sentAt caches one Known per path, valid while the
 * file's stamp and the record's generation stay the same. A path whose stamp is not recorded but
 * whose size is gets its bytes hashed on the pool, and hashed() fills in the answer and emits
 * fileChanged.
 */
#include "upload/SentMarks.h"

namespace palvo {

SentMarks::SentMarks(const QString& recordFile, QObject* parent)
    : QObject(parent), record_(recordFile), reading_(std::make_unique<SentRecord>(recordFile)) {
    // One thread runs the tasks one at a time in queue order, so only one task at a time touches
    // reading_ or hashes a file.
    worker_.setMaxThreadCount(1);
    // The destructor waits for the worker, so the marks outlive its tasks;
    // an answer posted after them is dropped with them.
    worker_.start([this] {
        reading_->load();
        QMetaObject::invokeMethod(
            this, [this] { adoptRecord(); }, Qt::QueuedConnection);
    });
}

SentMarks::~SentMarks() {
    // Queued hash tasks that have not started are dropped, so the wait covers only the task
    // already running.
    worker_.clear();
    worker_.waitForDone();
}

// Reached from the read's queued answer and from record(); whichever comes second returns at
// read_.
void SentMarks::adoptRecord() {
    if (read_)
        return;
    // When record() comes first, this blocks until load() has finished, so reading_ is never moved
    // while the worker still fills it.
    worker_.waitForDone();
    record_ = std::move(*reading_);
    reading_.reset();
    read_ = true;
    forget();
    // An empty path tells listeners that every file's answer may have changed.
    Q_EMIT fileChanged(QString());
}

SentRecord& SentMarks::record() {
    adoptRecord();
    return record_;
}

void SentMarks::forget() {
    known_.clear();
    generation_ = record_.generation();
}

void SentMarks::waitForWorker() {
    worker_.waitForDone();
}

QDateTime SentMarks::sentAt(const QString& path) {
    // Before the read nothing is cached and no hashing starts, so every answer is an invalid time.
    if (!read_)
        return {};
    // The record changed (for example through record().add), so every cached answer may be stale.
    if (generation_ != record_.generation())
        forget();
    const FileStamp stamp = fileStampOf(path);
    const auto it = known_.constFind(path);
    if (it != known_.constEnd() && it->stamp == stamp)
        return it->sentAt;
    Known known;
    known.stamp = stamp;
    if (const SentEntry* e = record_.findByStamp(path, stamp)) {
        known.sentAt = e->sentTime();
    } else if (stamp.size >= 0 && record_.hasSize(stamp.size)) {
        known.hashing = true;
        // The generation goes with the task, so hashed() drops an answer that belongs to an older
        // record.
        const std::uint64_t generation = generation_;
        worker_.start([this, path, generation] {
            const QByteArray hash = FileContentHash(path);
            QMetaObject::invokeMethod(
                this, [this, path, generation, hash] { hashed(path, generation, hash); },
                Qt::QueuedConnection);
        });
    }
    known_.insert(path, known);
    return known.sentAt;
}

void SentMarks::hashed(const QString& path, std::uint64_t generation, const QByteArray& hash) {
    if (generation != generation_ || generation_ != record_.generation())
        return;
    const auto it = known_.find(path);
    // The path was forgotten, or a newer lookup already settled it without a hash.
    if (it == known_.end() || !it->hashing)
        return;
    it->hashing = false;
    if (const SentEntry* e = record_.findByHash(hash))
        it->sentAt = e->sentTime();
    // Emitted whether or not the hash matched, because the answer is now final either way.
    Q_EMIT fileChanged(path);
}

} // namespace palvo
