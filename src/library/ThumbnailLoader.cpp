/*
 * Painting asks thumbnailFor for a cell's picture, which tries the memory ring, then the disk
 * cache, then the failure record and planThumbnail, and queues anything left in wanted_.
 * queueDispatch posts one dispatch to the event loop, which hands queued jobs to the thread pool
 * up to its thread count. Each worker decodes with a TIEFunctions of its own thread and posts
 * jobDone back to the loader's thread. jobDone stores the result, records failures, moves the
 * pre-cache cursor, emits thumbnailReady and dispatches again. generation_ and the look captured
 * at start let results that outlived a reset or a look change be told apart.
 */
#include "library/ThumbnailLoader.h"

#include "foundation/QFileRoutine.h"
#include "imaging/IEFunctions.h"
#include "library/ListEntry.h"

#include <QThread>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

namespace palvo {

namespace {

// Decoding runs a little below the window's own thread, so on a busy
// machine the window is scheduled first and stays responsive.
bool lowerWorkerPriority() {
    // On Linux a thread id passed with PRIO_PROCESS sets the niceness of that one thread; 5 is
    // above the default 0, so the scheduler favours the window's thread.
    return setpriority(PRIO_PROCESS, id_t(gettid()), 5) == 0;
}

} // namespace

// Members are built in declaration order, so ownFunctions_ exists before functions_ takes its
// pointer and before the cache is handed it.
ThumbnailLoader::ThumbnailLoader(QObject* parent)
    : QObject(parent), ownFunctions_(std::make_unique<TIEFunctions>()),
      functions_(ownFunctions_.get()), cache_(std::make_unique<ThumbnailCache>(functions_)) {
    // At least one thread, so dispatch's loop can always start a job.
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

ThumbnailLoader::~ThumbnailLoader() {
    // Queued runnables that have not started are dropped, and the destructor waits for the running
    // ones, which capture this, before any member goes away.
    pool_.clear();
    pool_.waitForDone();
}

void ThumbnailLoader::setFunctions(TIEFunctions* functions) {
    functions_ = functions ? functions : ownFunctions_.get();
    cache_->setFunctions(functions_);
}

void ThumbnailLoader::setLook(const ThumbnailLook& look) {
    look_ = look;
    cache_->setThumbnailSize(look.width, look.height);
    // A new generation keeps a pre-cache result still in flight from moving the cursor; the queue
    // is emptied so the next paints queue their cells again.
    ++generation_;
    wanted_.clear();
}

ThumbnailLoader::Thumb ThumbnailLoader::thumbnailFor(const QString& fileName) {
    Thumb thumb;
    const int slot = cache_->FindInMemoryCache(fileName);
    // A found slot whose load fails falls through to the disk cache.
    if (slot >= 0 && cache_->LoadFromMemoryCache(thumb.image, slot)) {
        thumb.kind = Thumb::Ready;
        return thumb;
    }
    const int position = cache_->FindInDiskCache(fileName);
    if (position >= 0 && cache_->LoadFromDiskCache(thumb.image, position)) {
        // Kept in memory too, so repainting the cell reads no file.
        cache_->AddToMemoryCache(thumb.image, fileName);
        thumb.kind = Thumb::Ready;
        return thumb;
    }
    // A failed file stays an error until its stamp differs from the one recorded; once erased, it
    // goes through planning again.
    if (const auto failed = failed_.constFind(fileName); failed != failed_.cend()) {
        if (!retryAfterFailure(fileName, *failed, unreachableFolder_)) {
            thumb.kind = Thumb::Error;
            return thumb;
        }
        failed_.erase(failed);
    }
    // Already being decoded: Pending, and the thumbnailReady that follows brings the repaint.
    if (pending_.contains(fileName))
        return thumb;
    const ThumbnailPlan plan =
        planThumbnail(fileName, SupportedFormats, NonSupportedFormatThumb, unreachableFolder_);
    if (plan.error) {
        // The stamp taken now keeps an unchanged file from being planned again at every paint.
        failed_.insert(fileName, failureStamp(fileName, unreachableFolder_));
        unreachableFolder_ = unreachableFolderAfterError(fileName, unreachableFolder_);
        thumb.kind = Thumb::Error;
        return thumb;
    }
    // A cell painted twice before dispatch is queued once.
    for (const Job& job : wanted_) {
        if (job.file == fileName)
            return thumb;
    }
    wanted_.push_back({fileName, plan.loadFrom, false});
    return thumb;
}

void ThumbnailLoader::queueDispatch() {
    // Many calls during one paint give a single queued dispatch.
    if (dispatchQueued_ || wanted_.isEmpty())
        return;
    dispatchQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { dispatch(); }, Qt::QueuedConnection);
}

void ThumbnailLoader::dispatch() {
    dispatchQueued_ = false;
    // inFlight_ counts pre-cache jobs too, so a pre-cache decode occupies one of the worker slots.
    while (inFlight_ < pool_.maxThreadCount() && !wanted_.isEmpty()) {
        const Job job = wanted_.takeFirst();
        // Skipped jobs are dropped, not put back: a cell that scrolls back into view queues its
        // file again when painted.
        if (pending_.contains(job.file) || (stillWanted && !stillWanted(job.file)))
            continue;
        startJob(job);
    }
}

void ThumbnailLoader::startJob(const Job& job) {
    pending_.insert(job.file);
    ++inFlight_;
    // Copies are captured so the worker never reads the loader's members from its own thread.
    const ThumbnailLook look = look_;
    const quint64 generation = generation_;
    pool_.start([this, job, look, generation] {
        // One library object per worker thread: it keeps per-load state.
        thread_local TIEFunctions functions;
        thread_local const bool lowered = lowerWorkerPriority();
        (void)lowered;
        // Taken before the read, so a file that grows during it is tried again.
        const FileStamp stamp = fileStampOf(job.file);
        QImage image;
        const bool ok = LoadThumbnailImage(functions, job.source, look, image);
        // The result is posted to the loader's thread, where every member is touched.
        QMetaObject::invokeMethod(
            this,
            [this, job, image, ok, look, generation, stamp] {
                jobDone(job, image, ok, look, generation, stamp);
            },
            Qt::QueuedConnection);
    });
}

void ThumbnailLoader::jobDone(const Job& job, const QImage& image, bool ok,
                              const ThumbnailLook& look, quint64 generation,
                              const FileStamp& stamp) {
    --inFlight_;
    pending_.remove(job.file);
    // Results made in an old look are neither cached nor recorded as failures; their signal is
    // still emitted.
    if (look == look_) {
        if (ok) {
            // Pre-cache results go to the disk cache only, leaving the ring to painted cells.
            if (!job.precache)
                cache_->AddToMemoryCache(image, job.file);
            if (job.source == job.file && cache_->DiskCacheMaxCacheCount > 0)
                cache_->AddToDiskCache(image, job.file);
        } else if (!job.precache) {
            failed_.insert(job.file, stamp);
            unreachableFolder_ = unreachableFolderAfterError(job.file, unreachableFolder_);
        }
    }
    if (job.precache) {
        precacheInFlight_ = false;
        // After a reset or look change the cursor is left as set there; reset(true) may have put
        // it back to 0.
        if (generation == generation_)
            precacheCursor_ = ok ? precacheCursor_ + 1 : kPrecacheParked + 1;
    }
    Q_EMIT thumbnailReady(job.file);
    // The finished job freed a worker slot, so the next queued job can start.
    dispatch();
}

void ThumbnailLoader::reset(bool restartPrecache) {
    unreachableFolder_.clear();
    failed_.clear();
    wanted_.clear();
    // In-flight pre-cache results then leave the cursor where it is.
    ++generation_;
    if (restartPrecache)
        precacheCursor_ = 0;
}

void ThumbnailLoader::InvalidateThumbnail(int mode, const QString& fileName) {
    cache_->InvalidateThumbnail(mode, fileName);
    if (fileName.isEmpty())
        failed_.clear();
    else
        failed_.remove(fileName);
}

bool ThumbnailLoader::precacheDue(const QStringList* entries) const {
    // Without a folder to fill (none set, or suspended) a pass would decode
    // pictures only to throw the thumbnails away.
    return idle() && !precacheInFlight_ && cache_->PreCacheThumbnails &&
           cache_->DiskCacheMaxCacheCount != 0 && !cache_->DiskCacheDirectory().isEmpty() &&
           cache_->diskCacheEnabled() && entries && precacheCursor_ < entries->size();
}

void ThumbnailLoader::PrecacheNext(const QStringList* entries) {
    if (!precacheDue(entries))
        return;
    const QString entry = entries->at(precacheCursor_);
    const QString name = entryPath(entry);
    if (pending_.contains(name))
        return;
    // Folder items and files already on disk move the cursor on by one per call, without a decode.
    if ((FolderItems && isFolderItem(entry)) || FileExistsQuiet(cache_->cacheFilePath(name))) {
        ++precacheCursor_;
        return;
    }
    // Blocks precacheDue until jobDone clears it, so one pre-cache file is made at a time.
    precacheInFlight_ = true;
    // Source and file are the same name, so jobDone's disk-cache condition holds for it.
    startJob({name, name, true});
}

QString ThumbnailLoader::EnsureDiskCached(const QString& fileName) {
    // Runs synchronously on the calling thread with functions_, not a worker's library object.
    return cache_->EnsureDiskCached(fileName, [this](const QString& name, QImage& thumbnail) {
        return LoadThumbnailImage(*functions_, name, look_, thumbnail);
    });
}

} // namespace palvo
