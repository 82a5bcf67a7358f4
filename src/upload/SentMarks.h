#pragma once

#include "library/ThumbnailMaker.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <cstdint>

namespace palvo {

class SentRecord;

// What the grid asks of the sent record while it paints: when a file was
// sent, answered from memory. A file is looked up once (one stat for its
// size and time) and remembered until its size or time changes or the
// record does. Only a file whose path, size and time are not recorded but
// whose size is the size of a recorded picture can be that picture renamed;
// its bytes are hashed on a worker thread, and fileChanged names it when
// the answer is known. Everything else runs on the owner's thread.
class SentMarks : public QObject {
    Q_OBJECT

public:
    // The record must outlive the marks.
    explicit SentMarks(const SentRecord& record, QObject* parent = nullptr);
    ~SentMarks() override;

    // When the file was sent, or an invalid time (not sent, or not known yet).
    [[nodiscard]] QDateTime sentAt(const QString& path);
    // Forgets every answer (the record or the files changed).
    void forget();
    // Waits until the worker has no more files to hash (for tests and
    // measurements).
    void waitForWorker();

Q_SIGNALS:
    // The answer for this file is now known.
    void fileChanged(const QString& path);

private:
    struct Known {
        FileStamp stamp;
        QDateTime sentAt;
        bool hashing = false;
    };
    void hashed(const QString& path, std::uint64_t generation, const QByteArray& hash);

    const SentRecord& record_;
    QHash<QString, Known> known_;
    std::uint64_t generation_ = 0; // of the record the answers belong to
    QThreadPool worker_;
};

} // namespace palvo
