#pragma once

#include "library/ThumbnailCache.h"
#include "library/ThumbnailMaker.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace palvo {

class TIEFunctions;

// The thumbnail pipeline of a grid: its memory and disk caches, the worker
// threads that make what neither cache holds (at most one per core), the
// files being made, the files that failed, and the idle pre-caching of the
// grid's list into the disk cache. Everything but the decoding runs on the
// thread that owns the loader; results come back there.
class ThumbnailLoader : public QObject {
    Q_OBJECT

public:
    explicit ThumbnailLoader(QObject* parent = nullptr);
    // Drops the queued work and waits for the running decodes.
    ~ThumbnailLoader() override;

    ThumbnailCache& cache() { return *cache_; }
    [[nodiscard]] const ThumbnailCache& cache() const { return *cache_; }
    // The library that reads and writes the cache files and makes thumbnails
    // on this thread; nullptr goes back to the loader's own.
    void setFunctions(TIEFunctions* functions);
    [[nodiscard]] TIEFunctions& functions() const { return *functions_; }

    // The look thumbnails are made in. A change forgets the queue; results of
    // the old look that still arrive are not cached.
    void setLook(const ThumbnailLook& look);
    [[nodiscard]] const ThumbnailLook& look() const { return look_; }

    // The extensions made from the file itself, and the stand-in picture of
    // the others (none: they fail).
    QString SupportedFormats = QStringLiteral("*.jpg;*.jpeg;");
    QString NonSupportedFormatThumb;
    // The list holds folder items (">>>"): pre-caching passes them by.
    bool FolderItems = false;

    // A cell's thumbnail: from memory, from the disk cache (kept in memory
    // too), an error, or pending while a worker makes it.
    struct Thumb {
        enum Kind { Ready, Pending, Error } kind = Pending;
        QImage image;
    };
    Thumb thumbnailFor(const QString& fileName);

    // Whether a queued file is still worth making (its cell is on show); the
    // grid answers. Without an answer every queued file is made.
    std::function<bool(const QString& fileName)> stillWanted;
    // Hands queued files to free workers, soon (after the paint that queued
    // them).
    void queueDispatch();
    [[nodiscard]] bool hasQueued() const { return !wanted_.isEmpty(); }

    // A new listing: forgets the unreachable folder, the failures and the
    // queue; with restartPrecache the pre-caching starts again at the top.
    void reset(bool restartPrecache);
    // Both caches (mode 0 memory, 1 disk, 2 both) and the failure record
    // forget the file (everything for an empty name).
    void InvalidateThumbnail(int mode, const QString& fileName);
    [[nodiscard]] QString unreachableFolder() const { return unreachableFolder_; }

    // --- pre-caching, one file per idle pass
    // Whether PrecacheNext would hand out a file now: switched on, a disk
    // cache that takes files, entries left after the cursor and no thumbnail
    // being made.
    [[nodiscard]] bool precacheDue(const QStringList* entries) const;
    // The entry at the cursor (";" mark stripped) goes to a worker unless its
    // cache file exists (the cursor then moves on at once). A made thumbnail
    // goes into the disk cache only, and moves the cursor on; a failure parks
    // it past the end, which ends pre-caching for this listing.
    void PrecacheNext(const QStringList* entries);
    [[nodiscard]] int precacheCursor() const { return precacheCursor_; }
    // The cache file of the file, made now on this thread when missing;
    // empty when the thumbnail can't be made.
    QString EnsureDiskCached(const QString& fileName);

    // No thumbnail is being made or waiting.
    [[nodiscard]] bool idle() const { return inFlight_ == 0 && wanted_.isEmpty(); }
    // Most worker threads used at once.
    [[nodiscard]] int maxWorkers() const { return pool_.maxThreadCount(); }

Q_SIGNALS:
    // A thumbnail has arrived from a worker (or failed).
    void thumbnailReady(const QString& fileName);

private:
    struct Job {
        QString file;   // the item's file name, the cache key
        QString source; // the file read (a stand-in for unsupported formats)
        bool precache = false;
    };
    void dispatch();
    void startJob(const Job& job);
    void jobDone(const Job& job, const QImage& image, bool ok, const ThumbnailLook& look,
                 quint64 generation, const FileStamp& stamp);

    std::unique_ptr<TIEFunctions> ownFunctions_;
    TIEFunctions* functions_;
    std::unique_ptr<ThumbnailCache> cache_;
    ThumbnailLook look_;
    QString unreachableFolder_;
    QThreadPool pool_;
    int inFlight_ = 0;
    QSet<QString> pending_;
    // What the last paints asked for, in paint order.
    QList<Job> wanted_;
    // Thumbnails that failed, with their file as it was then; a changed file
    // is tried again at its next paint.
    QHash<QString, FileStamp> failed_;
    bool dispatchQueued_ = false;
    bool precacheInFlight_ = false;
    int precacheCursor_ = 0;
    quint64 generation_ = 0;
};

} // namespace palvo
