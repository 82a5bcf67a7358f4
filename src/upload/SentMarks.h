#pragma once

#include "library/ThumbnailMaker.h"
#include "upload/SentRecord.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <memory>

namespace palvo {

// The window's sent record and what its grid asks of it while it paints:
// when a file was sent, answered from memory.
//
// The record file is read on a worker thread (100,000 pictures take a few
// hundred milliseconds); until then no file is marked, and record() waits
// for the read. A file is looked up once (one stat for its size and time)
// and remembered until its size or time changes or the record does. Only a
// file whose path, size and time are not recorded but whose size is that of
// a recorded picture can be that picture renamed; its bytes are hashed on
// the worker, and fileChanged names it when the answer is known. Everything
// else runs on the owner's thread.
class SentMarks : public QObject {
    Q_OBJECT

public:
    // Starts reading the record file.
    explicit SentMarks(const QString& recordFile, QObject* parent = nullptr);
    ~SentMarks() override;

    // The record, read (waits for the read when it is still under way).
    [[nodiscard]] SentRecord& record();
    // When the file was sent, or an invalid time (not sent, or not known yet).
    [[nodiscard]] QDateTime sentAt(const QString& path);
    // Waits until the worker has nothing left to do (for tests and
    // measurements).
    void waitForWorker();

Q_SIGNALS:
    // The answer for this file is now known; an empty path: for every file
    // (the record has been read).
    void fileChanged(const QString& path);

private:
    struct Known {
        FileStamp stamp;
        QDateTime sentAt;
        bool hashing = false;
    };
    void adoptRecord();
    void forget();
    void hashed(const QString& path, std::uint64_t generation, const QByteArray& hash);

    SentRecord record_;
    std::unique_ptr<SentRecord> reading_; // the worker's until adopted
    bool read_ = false;
    QHash<QString, Known> known_;
    std::uint64_t generation_ = 0; // of the record the answers belong to
    QThreadPool worker_;
};

} // namespace palvo
