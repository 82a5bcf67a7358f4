/*
 * Caches thumbnails at two levels. The memory level is a fixed array of slots overwritten in turn.
 * The disk level is an index list ordered from least to most recently used, paired with a per-name
 * count map for quick membership checks. setDiskCacheDirectory loads the index file. The index is
 * saved after a number of disk additions, on destruction and on suspend. SuspendDiskCache must
 * precede ResumeDiskCache, because saving and adding both stop while the cache is disabled.
 * TCachedDoubleStringList keeps bounded pairs of strings and saves them as tab-separated lines.
 */
#include "library/ThumbnailCache.h"

#include "foundation/QFileRoutine.h"
#include "foundation/QRoutine.h"
#include "foundation/TextListFile.h"
#include "imaging/IEFunctions.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <cstdlib>

namespace palvo {

namespace {
const QString kNil = QStringLiteral("nil");
} // namespace

QString thumbnailCacheFileName(const QString& sourcePath, int thumbnailWidth, int thumbnailHeight,
                               const QString& saveFormat) {
    // With 90 × 75 thumbnails the name starts "~x15", followed by the cache key of the path and
    // modification time, then the save format.
    const double modified = DelphiDateTime(FileDate(sourcePath, false));
    return QStringLiteral("~x") + QString::number(std::abs(thumbnailWidth - thumbnailHeight)) +
           CacheKey(sourcePath, modified) + saveFormat;
}

// The one-letter endings "e" and "b" stand in for real extensions; jpegFormat() also accepts "e".
QString cacheNameEnding(bool jpegFiles, bool noRealExtension) {
    if (jpegFiles)
        return noRealExtension ? QStringLiteral("e") : QStringLiteral(".jpg");
    return noRealExtension ? QStringLiteral("b") : QStringLiteral(".bmp");
}

// 262,144,000 bytes is 250 × 1,048,576 and 104,857,600 is 100 × 1,048,576. Anything at or below
// the lower figure, including the -1 passed for an empty folder name, gives 1000.
int diskCacheCountForFreeSpace(std::int64_t freeBytes) {
    if (freeBytes > 262'144'000)
        return 15000;
    if (freeBytes > 104'857'600)
        return 5000;
    return 1000;
}

QString GetDiskCacheDirectory(const QString& cacheFolder) {
    // Returns an empty string when no folder is given or EnsureFolder fails.
    if (cacheFolder.isEmpty() || !EnsureFolder(cacheFolder, false))
        return QString();
    return IncludeTrailingSeparator(cacheFolder);
}

int GetDiskCacheMaxCount(const QString& cacheFolder) {
    return diskCacheCountForFreeSpace(cacheFolder.isEmpty() ? -1 : DriveFreeSpace(cacheFolder));
}

// ------------------------------------------------------------------ ThumbnailCache

ThumbnailCache::ThumbnailCache(TIEFunctions* functions)
    : functions_(functions), slots_(kMemoryCacheSlots) {}

ThumbnailCache::~ThumbnailCache() {
    SaveDiskCacheIndex();
}

void ThumbnailCache::setThumbnailSize(int width, int height) {
    thumbnailWidth_ = width;
    thumbnailHeight_ = height;
}

void ThumbnailCache::setMemoryCacheMaxCacheCount(int count) {
    // A count of 0 disables the memory cache: every memory operation below returns at once.
    memoryCount_ = std::clamp(count, 0, kMemoryCacheSlots);
}

int ThumbnailCache::FindInMemoryCache(const QString& fileName) const {
    if (memoryCount_ == 0 || fileName.isEmpty())
        return -1;
    // Only the first memoryCount_ slots are searched, as only those are ever written.
    for (int slot = 0; slot < memoryCount_; ++slot) {
        if (samePath(slots_[size_t(slot)].key, fileName))
            return slot;
    }
    return -1;
}

bool ThumbnailCache::LoadFromMemoryCache(QImage& bitmap, int slot) const {
    if (memoryCount_ == 0 || slot < 0 || slot >= memoryCount_)
        return false;
    const Slot& s = slots_[size_t(slot)];
    // kNil marks a slot that has been emptied.
    if (s.key == kNil || s.bitmap.isNull())
        return false;
    bitmap = s.bitmap;
    return true;
}

void ThumbnailCache::AddToMemoryCache(const QImage& bitmap, const QString& fileName) {
    if (memoryCount_ == 0)
        return;
    // The write position wraps to the start, so the oldest slot is overwritten next. The wrap also
    // covers a count that was lowered after slots were filled.
    if (writePosition_ >= memoryCount_)
        writePosition_ = 0;
    Slot& s = slots_[size_t(writePosition_)];
    // A null image or an empty name empties the slot at the write position without advancing, so
    // the next add reuses that slot.
    if (bitmap.isNull() || fileName.isEmpty()) {
        s.key = kNil;
        s.bitmap = QImage();
        return;
    }
    s.bitmap = bitmap;
    s.key = fileName;
    ++writePosition_;
}

void ThumbnailCache::ClearMemoryCache() {
    for (Slot& s : slots_) {
        s.key = kNil;
        s.bitmap = QImage();
    }
    writePosition_ = 0;
}

QString ThumbnailCache::memoryKey(int slot) const {
    // Bounds are checked against all slots, not just the active count.
    if (slot < 0 || slot >= kMemoryCacheSlots)
        return kNil;
    return slots_[size_t(slot)].key;
}

void ThumbnailCache::setDiskCacheDirectory(const QString& folder) {
    QString value = folder.trimmed();
    if (!value.isEmpty() && !EnsureFolder(value, false))
        value.clear();
    value = IncludeTrailingSeparator(value);
    // The index is reloaded only when the folder changes. It is replaced only if the new folder
    // holds an index file.
    if (!samePath(value, diskFolder_)) {
        diskFolder_ = value;
        LoadDiskCacheIndex();
    }
}

bool ThumbnailCache::jpegFormat() const {
    return DiskCacheSaveFormat.compare(QLatin1String(".JPG"), Qt::CaseInsensitive) == 0 ||
           DiskCacheSaveFormat == QLatin1String("e");
}

QString ThumbnailCache::cacheFileName(const QString& fileName) const {
    return thumbnailCacheFileName(fileName, thumbnailWidth_, thumbnailHeight_, DiskCacheSaveFormat);
}

QString ThumbnailCache::cacheFilePath(const QString& fileName) const {
    return diskFolder_ + cacheFileName(fileName);
}

int ThumbnailCache::FindInDiskCache(const QString& fileName) const {
    // The count map lets a miss return without scanning the list; a hit returns the first, least
    // recently used, position.
    if (!diskActive() || !indexCount_.contains(fileName))
        return -1;
    for (int i = 0; i < index_.size(); ++i) {
        if (samePath(index_[i], fileName))
            return i;
    }
    return -1;
}

bool ThumbnailCache::LoadFromDiskCache(QImage& bitmap, int position) {
    if (!diskActive() || position < 0 || position >= index_.size())
        return false;
    const QString path = cacheFilePath(index_[position]);
    QImage loaded;
    bool ok = false;
    if (jpegFormat()) {
        if (functions_) {
            int scale = 1;
            ok = functions_->LoadJPEGBitmap(loaded, path, 0, 0, scale, false);
        } else {
            ok = loaded.load(path, "JPG");
        }
    } else {
        ok = loaded.load(path, "BMP");
    }
    if (!ok || loaded.isNull())
        return false;
    bitmap = loaded;
    // Moving the entry to the end marks it as most recently used, so eviction at position 0
    // removes the least recently used entry.
    index_.move(position, index_.size() - 1);
    return true;
}

void ThumbnailCache::AddToDiskCache(const QImage& bitmap, const QString& fileName) {
    if (!diskActive() || !enabled_ || bitmap.isNull() || fileName.isEmpty())
        return;
    const QString path = cacheFilePath(fileName);
    bool ok = false;
    if (jpegFormat()) {
        ok = functions_ ? functions_->SaveBitmapAsJPEG(bitmap, path, 90, false, false)
                        : bitmap.save(path, "JPG", 90);
    } else {
        // Written beside the target and renamed, so a reader never sees half
        // a file.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ok = buffer.open(QIODevice::WriteOnly) &&
             bitmap.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP") &&
             WriteFileAtomically(path, bytes);
    }
    if (!ok)
        return;
    // Adding the same file twice adds a second index entry. The count map holds both, so the name
    // stays known until its last entry is evicted.
    index_.push_back(fileName);
    ++indexCount_[fileName];
    // With NoLimitAt9999, a maximum of exactly 9999 means no limit. Otherwise each add evicts at
    // most one entry, the oldest.
    const bool unlimited = NoLimitAt9999 && DiskCacheMaxCacheCount == 9999;
    if (!unlimited && index_.size() > DiskCacheMaxCacheCount)
        EvictDiskEntry(0);
    // SaveDiskCacheIndex resets the counter, so the index is written once more than
    // kIndexSaveInterval additions have passed.
    if (++saveCounter_ > kIndexSaveInterval)
        SaveDiskCacheIndex();
}

void ThumbnailCache::EvictDiskEntry(int position) {
    if (position < 0 || position >= index_.size())
        return;
    if (!diskFolder_.isEmpty())
        QFile::remove(cacheFilePath(index_[position]));
    const auto count = indexCount_.find(index_[position]);
    // The map entry is dropped when its count reaches zero, which keeps it in step with the list.
    if (count != indexCount_.end() && --count.value() <= 0)
        indexCount_.erase(count);
    index_.removeAt(position);
}

void ThumbnailCache::ClearDiskCache() {
    // Walking from the back means removeAt never shifts a position that has not yet been visited.
    for (int i = int(index_.size()) - 1; i >= 0; --i)
        EvictDiskEntry(i);
}

void ThumbnailCache::InvalidateThumbnail(int mode, const QString& fileName) {
    // Mode 1 affects the disk cache, mode 0 the memory cache, and mode 2 both; an empty name
    // clears the whole level. An unknown name gives -1, which EvictDiskEntry ignores.
    if ((mode == 1 || mode == 2) && DiskCacheMaxCacheCount > 0) {
        if (fileName.isEmpty())
            ClearDiskCache();
        else
            EvictDiskEntry(FindInDiskCache(fileName));
    }
    if ((mode == 0 || mode == 2) && memoryCount_ > 0) {
        if (fileName.isEmpty()) {
            ClearMemoryCache();
        } else {
            const int slot = FindInMemoryCache(fileName);
            if (slot >= 0) {
                // The slot is emptied in place and the write position does not move.
                slots_[size_t(slot)].key = kNil;
                slots_[size_t(slot)].bitmap = QImage();
            }
        }
    }
}

void ThumbnailCache::LoadDiskCacheIndex() {
    if (diskFolder_.isEmpty())
        return;
    const QString path = diskFolder_ + QLatin1String(kCacheIndexFileName);
    if (!QFile::exists(path))
        return;
    QStringList lines;
    // A failed read leaves an empty index; the counts are then rebuilt from whatever list is
    // loaded.
    if (ReadTextList(path, &lines))
        index_ = lines;
    else
        index_.clear();
    indexCount_.clear();
    for (const QString& entry : index_)
        ++indexCount_[entry];
}

void ThumbnailCache::SaveDiskCacheIndex() {
    // While the cache is disabled nothing is saved and the counter is not reset.
    if (!enabled_)
        return;
    saveCounter_ = 0;
    if (diskFolder_.isEmpty())
        return;
    const QString path = diskFolder_ + QLatin1String(kCacheIndexFileName);
    // An empty index deletes the index file instead of writing an empty one.
    if (index_.isEmpty())
        QFile::remove(path);
    else
        (void)WriteTextList(path, index_);
}

void ThumbnailCache::SuspendDiskCache() {
    // Saving must come first, because SaveDiskCacheIndex does nothing once the cache is disabled.
    SaveDiskCacheIndex();
    enabled_ = false;
}

void ThumbnailCache::ResumeDiskCache() {
    // Enabling comes before loading so that later adds and saves work on the reloaded index.
    enabled_ = true;
    LoadDiskCacheIndex();
}

QString ThumbnailCache::EnsureDiskCached(const QString& fileName,
                                         const ThumbnailProducer& produce) {
    const QString path = cacheFilePath(fileName);
    // The check looks at the file on disk, not the index; an existing file returns its path
    // without updating the index.
    if (FileExistsQuiet(path))
        return path;
    QImage thumbnail;
    // A missing or failing producer, or a null result, gives an empty string.
    if (!produce || !produce(fileName, thumbnail) || thumbnail.isNull())
        return QString();
    AddToDiskCache(thumbnail, fileName);
    return path;
}

// ------------------------------------------------------------------ TCachedDoubleStringList

void TCachedDoubleStringList::setCacheDirectory(const QString& folder) {
    cacheDirectory_ = IncludeTrailingSeparator(folder);
}

void TCachedDoubleStringList::Add(const QString& first, const QString& second) {
    first_.push_back(first);
    second_.push_back(second);
    // A MemoryCacheCount of 0 or less means no limit; otherwise the oldest pairs are dropped
    // first.
    while (MemoryCacheCount > 0 && first_.size() > MemoryCacheCount) {
        first_.removeFirst();
        second_.removeFirst();
    }
}

QString TCachedDoubleStringList::Find(const QString& first) const {
    // The match is exact and takes the first occurrence, so the oldest pair wins for a repeated
    // key.
    const qsizetype at = first_.indexOf(first);
    return at < 0 ? QString() : second_[at];
}

void TCachedDoubleStringList::Clear() {
    first_.clear();
    second_.clear();
    if (!cacheDirectory_.isEmpty()) {
        const QString path = cacheDirectory_ + CacheFilename;
        if (QFile::exists(path))
            QFile::remove(path);
    }
}

bool TCachedDoubleStringList::SaveToFile() const {
    if (cacheDirectory_.isEmpty())
        return false;
    QStringList lines;
    // Each pair is stored as "first<tab>second" on one line, so strings containing tabs or line
    // breaks would split the line; such pairs, and pairs with an empty first string, are skipped.
    const auto storable = [](const QString& s) {
        return !s.contains(QLatin1Char('\t')) && !s.contains(QLatin1Char('\n')) &&
               !s.contains(QLatin1Char('\r'));
    };
    for (qsizetype i = 0; i < first_.size(); ++i) {
        if (!first_[i].isEmpty() && storable(first_[i]) && storable(second_[i]))
            lines << first_[i] + QLatin1Char('\t') + second_[i];
    }
    return WriteTextList(cacheDirectory_ + CacheFilename, lines);
}

bool TCachedDoubleStringList::LoadFromFile() {
    if (cacheDirectory_.isEmpty())
        return false;
    QStringList lines;
    if (!ReadTextList(cacheDirectory_ + CacheFilename, &lines))
        return false;
    first_.clear();
    second_.clear();
    for (const QString& line : lines) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Requiring the tab after position 0 skips lines with an empty first string. Going through
        // Add applies the MemoryCacheCount limit, so the last pairs in the file are kept.
        if (tab > 0)
            Add(line.left(tab), line.mid(tab + 1));
    }
    return true;
}

} // namespace palvo
