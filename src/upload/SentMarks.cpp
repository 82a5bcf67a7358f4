#include "upload/SentMarks.h"

#include "upload/SentRecord.h"

namespace palvo {

SentMarks::SentMarks(const SentRecord& record, QObject* parent)
    : QObject(parent), record_(record) {
    worker_.setMaxThreadCount(1);
}

SentMarks::~SentMarks() {
    worker_.clear();
    worker_.waitForDone();
}

void SentMarks::forget() {
    known_.clear();
    worker_.clear();
}

void SentMarks::waitForWorker() {
    worker_.waitForDone();
}

QDateTime SentMarks::sentAt(const QString& path) {
    if (generation_ != record_.generation()) {
        forget();
        generation_ = record_.generation();
    }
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
        const std::uint64_t generation = generation_;
        // The destructor waits for the worker, so the marks outlive the
        // task; an answer arriving after them is dropped with them.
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
    if (it == known_.end() || !it->hashing)
        return;
    it->hashing = false;
    if (const SentEntry* e = record_.findByHash(hash))
        it->sentAt = e->sentTime();
    Q_EMIT fileChanged(path);
}

} // namespace palvo
