// The memory ring, the disk cache with its index, the cache file of one
// file made on demand and the two-column list.
#include "foundation/QFileRoutine.h"
#include "foundation/QRoutine.h"
#include "foundation/TextListFile.h"
#include "imaging/IEFunctions.h"
#include "library/ThumbnailCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// Builds a flat-coloured RGB888 image, so a test can check one pixel after a round trip to learn
// which entry it read back; the default size is 6 by 5 pixels.
QImage solid(QRgb colour, int w = 6, int h = 5) {
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

// Each test gets a fresh temporary folder holding a cache folder, which is not created here, and a
// pictures folder, which is. This keeps disk caches and index files from leaking between tests.
class CacheFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        cacheFolder = dir.filePath(QStringLiteral("cache/"));
        sources = dir.filePath(QStringLiteral("pictures/"));
        ASSERT_TRUE(QDir().mkpath(sources));
    }
    // A real file, so the cache names carry its modification time.
    QString source(int n) {
        // Zero-pads to four digits, so source(7) is img_0007.jpg and source(1000) is img_1000.jpg.
        // Each number maps to one fixed path.
        const QString path = sources + QStringLiteral("img_%1.jpg").arg(n, 4, 10, QLatin1Char('0'));
        // The one-byte file is written only when it is absent. Later calls for the same number
        // leave its modification time alone, so its cache name stays stable within a test.
        if (!QFileInfo::exists(path)) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        return path;
    }
    QTemporaryDir dir;
    QString cacheFolder;
    QString sources;
    // Passed by address to every cache the fixture builds, so it must outlive them; as a member it
    // does.
    TIEFunctions functions;
};

} // namespace

// Fills all 100 slots of the ring, reads slot 0, then adds a 101st entry. The read does not
// protect slot 0: the new entry still lands there and the write position moves on to 1.
TEST_F(CacheFixture, MemoryRingOverwritesOldestEvenWhenRecentlyRead) {
    ThumbnailCache cache(&functions);
    for (int i = 0; i < 100; ++i)
        cache.AddToMemoryCache(solid(qRgb(i, 0, 0)), source(i));
    QImage out;
    const int first = cache.FindInMemoryCache(source(0));
    // The first addition goes to slot 0, so here a slot number equals the addition order.
    ASSERT_EQ(first, 0);
    ASSERT_TRUE(cache.LoadFromMemoryCache(out, first));
    EXPECT_EQ(out.pixel(0, 0), qRgb(0, 0, 0));

    // A green picture, so a later read of slot 0 could be told apart from the red-channel
    // originals.
    cache.AddToMemoryCache(solid(qRgb(0, 200, 0)), source(100));
    EXPECT_EQ(cache.FindInMemoryCache(source(0)), -1);
    EXPECT_EQ(cache.FindInMemoryCache(source(100)), 0);
    EXPECT_EQ(cache.FindInMemoryCache(source(1)), 1);
    EXPECT_EQ(cache.memoryWritePosition(), 1);
}

TEST_F(CacheFixture, MemoryCountLimitsAndSwitchesOff) {
    ThumbnailCache cache(&functions);
    cache.setMemoryCacheMaxCacheCount(500);
    // A request of 500 is clamped to 100, the ring's full size.
    EXPECT_EQ(cache.MemoryCacheMaxCacheCount(), 100);
    cache.setMemoryCacheMaxCacheCount(3);
    for (int i = 0; i < 4; ++i)
        cache.AddToMemoryCache(solid(qRgb(i, 0, 0)), source(i));
    EXPECT_EQ(cache.FindInMemoryCache(source(3)), 0); // wrapped after three slots
    // A count of zero switches the memory cache off. The add below stores nothing, earlier entries
    // are no longer found, and loading slot 0 fails.
    cache.setMemoryCacheMaxCacheCount(0);
    cache.AddToMemoryCache(solid(qRgb(9, 9, 9)), source(9));
    EXPECT_EQ(cache.FindInMemoryCache(source(3)), -1);
    QImage out;
    EXPECT_FALSE(cache.LoadFromMemoryCache(out, 0));
}

// Keys are compared case-sensitively, so "/p/A.jpg" and "/p/a.jpg" are two different entries.
TEST_F(CacheFixture, PathsDifferingInCaseAreDifferentEntries) {
    ThumbnailCache cache(&functions);
    cache.AddToMemoryCache(solid(qRgb(1, 2, 3)), QStringLiteral("/p/A.jpg"));
    EXPECT_EQ(cache.FindInMemoryCache(QStringLiteral("/p/a.jpg")), -1);
    EXPECT_EQ(cache.FindInMemoryCache(QStringLiteral("/p/A.jpg")), 0);
}

TEST_F(CacheFixture, InvalidateMemoryLeavesSlotUntilWritePositionReachesIt) {
    ThumbnailCache cache(&functions);
    for (int i = 0; i < 3; ++i)
        cache.AddToMemoryCache(solid(qRgb(i, 0, 0)), source(i));
    // Mode 0 acts on memory only. Invalidating a path that is not cached leaves all three slots
    // where they were.
    cache.InvalidateThumbnail(0, source(42)); // not cached: nothing happens
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cache.FindInMemoryCache(source(i)), i);
    // The slot keeps its place but its key becomes "nil". The next addition goes to slot 3, after
    // the last one written, not into the freed slot 1.
    cache.InvalidateThumbnail(0, source(1));
    EXPECT_EQ(cache.memoryKey(1), QStringLiteral("nil"));
    EXPECT_EQ(cache.FindInMemoryCache(source(1)), -1);
    cache.AddToMemoryCache(solid(qRgb(5, 5, 5)), source(5));
    EXPECT_EQ(cache.FindInMemoryCache(source(5)), 3);
    // An empty path empties the whole memory ring and puts the write position back to 0.
    cache.InvalidateThumbnail(0, QString());
    EXPECT_EQ(cache.FindInMemoryCache(source(5)), -1);
    EXPECT_EQ(cache.memoryWritePosition(), 0);
}

TEST_F(CacheFixture, CacheFileNameCarriesSizeDifferenceKeyAndFormat) {
    ThumbnailCache cache(&functions);
    const QString path = source(1);
    // The expected name is "~x15", then the key built from the path and its modification time,
    // then the format ending ".jpg".
    const QString expected = QStringLiteral("~x15") +
                             CacheKey(path, DelphiDateTime(FileDate(path, false))) +
                             QStringLiteral(".jpg");
    EXPECT_EQ(cache.cacheFileName(path), expected);
    EXPECT_TRUE(cache.cacheFileName(path).startsWith(QStringLiteral("~x15")));
    // A file that can't be examined leaves the date digits out.
    const QString missing = sources + QStringLiteral("gone.jpg");
    // A missing file is keyed with a time of 0.
    EXPECT_EQ(cache.cacheFileName(missing),
              QStringLiteral("~x15") + CacheKey(missing, 0) + QStringLiteral(".jpg"));
    // The prefix follows the thumbnail size: at 60 by 80 it becomes "~x20".
    cache.setThumbnailSize(60, 80);
    EXPECT_TRUE(cache.cacheFileName(path).startsWith(QStringLiteral("~x20")));
}

TEST_F(CacheFixture, DiskCacheWritesJpegAndReadsBack) {
    ThumbnailCache cache(&functions);
    cache.setDiskCacheDirectory(cacheFolder);
    EXPECT_EQ(cache.DiskCacheDirectory(), cacheFolder);
    ASSERT_TRUE(QFileInfo(cacheFolder).isDir());
    const QString path = source(1);
    cache.AddToDiskCache(solid(qRgb(200, 40, 40), 90, 68), path);
    ASSERT_EQ(cache.FindInDiskCache(path), 0);
    const QString file = cache.cacheFilePath(path);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // FF D8 is the JPEG start-of-image marker, which shows the file on disk really is a JPEG. The
    // pixel check below allows for lossy compression by a tolerance of 6.
    EXPECT_TRUE(f.read(2) == QByteArray("\xFF\xD8"));
    QImage out;
    ASSERT_TRUE(cache.LoadFromDiskCache(out, 0));
    EXPECT_EQ(out.size(), QSize(90, 68));
    EXPECT_NEAR(qRed(out.pixel(45, 34)), 200, 6);
}

TEST_F(CacheFixture, BmpFormatWritesBitmaps) {
    ThumbnailCache cache(&functions);
    // Setting the format to ".bmp" before choosing the folder makes the cache write bitmaps, whose
    // files start with "BM".
    cache.DiskCacheSaveFormat = QStringLiteral(".bmp");
    cache.setDiskCacheDirectory(cacheFolder);
    const QString path = source(1);
    cache.AddToDiskCache(solid(qRgb(10, 200, 30)), path);
    const QString file = cache.cacheFilePath(path);
    EXPECT_TRUE(file.endsWith(QStringLiteral(".bmp")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(2) == QByteArray("BM"));
    QImage out;
    ASSERT_TRUE(cache.LoadFromDiskCache(out, 0));
    // Unlike the JPEG test, the colour must come back exactly.
    EXPECT_EQ(out.pixel(0, 0), qRgb(10, 200, 30)); // lossless
}

// The four cases are the results of cacheNameEnding for each pair of (jpeg, noExtension). Each
// case writes to its own folder named by its ending, so their files and indexes never meet.
TEST_F(CacheFixture, FolderGridEndingsChooseNameAndFormat) {
    const struct {
        bool jpeg, noExtension;
        const char* ending;
        QByteArray magic;
    } cases[] = {{true, true, "e", "\xFF\xD8"},
                 {true, false, ".jpg", "\xFF\xD8"},
                 {false, true, "b", "BM"},
                 {false, false, ".bmp", "BM"}};
    for (const auto& c : cases) {
        EXPECT_EQ(cacheNameEnding(c.jpeg, c.noExtension), QLatin1String(c.ending));
        ThumbnailCache cache(&functions);
        cache.DiskCacheSaveFormat = cacheNameEnding(c.jpeg, c.noExtension);
        cache.setDiskCacheDirectory(cacheFolder + QLatin1String(c.ending));
        cache.AddToDiskCache(solid(qRgb(10, 200, 30)), source(1));
        const QString file = cache.cacheFilePath(source(1));
        EXPECT_TRUE(file.endsWith(QLatin1String(c.ending))) << file.toStdString();
        EXPECT_TRUE(cache.cacheFileName(source(1)).startsWith(QStringLiteral("~x15")))
            << file.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        EXPECT_EQ(f.read(2), c.magic) << c.ending;
        QImage out;
        EXPECT_TRUE(cache.LoadFromDiskCache(out, 0)) << c.ending;
    }
}

// Runs the same full index twice: once with NoLimitAt9999 off, once with it on.
TEST_F(CacheFixture, NineThousandNineHundredNinetyNineIsNoLimitForTheFolderGrid) {
    for (bool noLimit : {false, true}) {
        ThumbnailCache cache(&functions);
        cache.NoLimitAt9999 = noLimit;
        cache.DiskCacheMaxCacheCount = 9999;
        // A full index from earlier runs, then one more thumbnail.
        const QString folder = cacheFolder + (noLimit ? "a/" : "b/");
        ASSERT_TRUE(QDir().mkpath(folder));
        QStringList lines;
        // These 9999 paths are sources plus a bare number. They never equal source(0), which is
        // img_0000.jpg, so the addition below is always a new entry.
        for (int i = 0; i < 9999; ++i)
            lines << sources + QString::number(i);
        ASSERT_TRUE(WriteTextList(folder + QLatin1String(kCacheIndexFileName), lines));
        cache.setDiskCacheDirectory(folder);
        ASSERT_EQ(cache.diskIndex().size(), 9999);
        // With the flag off, 9999 is a real limit and the index stays at 9999 after an eviction.
        // With it on, the index grows to 10000.
        cache.AddToDiskCache(solid(qRgb(1, 2, 3)), source(0));
        EXPECT_EQ(cache.diskIndex().size(), noLimit ? 10000 : 9999);
    }
}

// Adds 1000 tiny thumbnails, reads entry 0 back, then adds one more. The index is kept in order of
// use.
TEST_F(CacheFixture, ThousandAndFirstEvictsLeastRecentlyUsedAndReadMovesToEnd) {
    ThumbnailCache cache(&functions);
    cache.DiskCacheMaxCacheCount = 1000;
    cache.setDiskCacheDirectory(cacheFolder);
    const QImage tiny = solid(qRgb(1, 1, 1), 2, 2);
    for (int i = 0; i < 1000; ++i)
        cache.AddToDiskCache(tiny, source(i));
    ASSERT_EQ(cache.diskIndex().size(), 1000);
    // Reading entry 0 back makes it the most recently used.
    QImage out;
    // Reading moves source(0) to the end of the index, so source(1) becomes the oldest entry.
    ASSERT_TRUE(cache.LoadFromDiskCache(out, cache.FindInDiskCache(source(0))));
    EXPECT_EQ(cache.diskIndex().last(), source(0));
    const QString victimFile = cache.cacheFilePath(source(1));
    ASSERT_TRUE(QFileInfo::exists(victimFile));

    // The 1001st addition evicts source(1). It drops that entry from the index and deletes its
    // file, while the index size stays at 1000.
    cache.AddToDiskCache(tiny, source(1000));
    EXPECT_EQ(cache.diskIndex().size(), 1000);
    EXPECT_EQ(cache.FindInDiskCache(source(1)), -1);
    EXPECT_FALSE(QFileInfo::exists(victimFile));
    EXPECT_GE(cache.FindInDiskCache(source(0)), 0);
    EXPECT_TRUE(QFileInfo::exists(cache.cacheFilePath(source(0))));
}

TEST_F(CacheFixture, ChangedFileGetsANewCacheName) {
    ThumbnailCache cache(&functions);
    cache.setDiskCacheDirectory(cacheFolder);
    const QString path = source(1);
    // The file's date is part of the cache name, so changing it below gives the same path a
    // different name.
    ASSERT_TRUE(SetFileDateTime(path, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 6))));
    cache.AddToDiskCache(solid(qRgb(9, 9, 9)), path);
    const QString before = cache.cacheFilePath(path);
    ASSERT_TRUE(QFileInfo::exists(before));
    ASSERT_TRUE(SetFileDateTime(path, QDateTime(QDate(2021, 5, 6), QTime(7, 8, 10))));
    const QString after = cache.cacheFilePath(path);
    EXPECT_NE(before, after);
    EXPECT_FALSE(QFileInfo::exists(after));
    // The stale entry no longer loads; the index stays untouched by the miss.
    QImage out;
    // The index still lists the path, but its file name now points nowhere, so loading fails. The
    // failed load does not drop the entry: the size stays at 1.
    EXPECT_FALSE(cache.LoadFromDiskCache(out, cache.FindInDiskCache(path)));
    EXPECT_EQ(cache.diskIndex().size(), 1);
    // Producing it again writes a file under the new name.
    int produced = 0;
    // The producer is called once, and the returned path is the file under the new name.
    const QString ensured = cache.EnsureDiskCached(path, [&](const QString&, QImage& t) {
        ++produced;
        t = solid(qRgb(7, 7, 7));
        return true;
    });
    EXPECT_EQ(ensured, after);
    EXPECT_EQ(produced, 1);
    EXPECT_TRUE(QFileInfo::exists(after));
}

// Writing 31 additions shows when the index file is first saved. Leaving the scope shows that the
// destructor writes it again.
TEST_F(CacheFixture, IndexIsWrittenAfterThirtyOneAdditionsAndAtDestruction) {
    const QString indexFile = cacheFolder + QLatin1String(kCacheIndexFileName);
    {
        ThumbnailCache cache(&functions);
        cache.setDiskCacheDirectory(cacheFolder);
        for (int i = 0; i < 30; ++i)
            cache.AddToDiskCache(solid(qRgb(1, 1, 1), 2, 2), source(i));
        // The counter rises by one per addition; 30 is not yet enough for a save.
        EXPECT_EQ(cache.saveCounter(), 30);
        EXPECT_FALSE(QFileInfo::exists(indexFile));
        // The 31st addition saves the index and resets the counter to 0.
        cache.AddToDiskCache(solid(qRgb(1, 1, 1), 2, 2), source(30));
        EXPECT_EQ(cache.saveCounter(), 0);
        ASSERT_TRUE(QFileInfo::exists(indexFile));
        cache.AddToDiskCache(solid(qRgb(1, 1, 1), 2, 2), source(31));
    }
    QFile f(indexFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Each of the 32 paths ends in CRLF, oldest first, so source(0) comes first in the file.
    EXPECT_EQ(bytes.count("\r\n"), 32);
    EXPECT_TRUE(bytes.startsWith(source(0).toUtf8() + "\r\n"));

    ThumbnailCache again(&functions);
    again.setDiskCacheDirectory(cacheFolder);
    EXPECT_EQ(again.diskIndex().size(), 32);
    again.ClearDiskCache();
    EXPECT_TRUE(again.diskIndex().isEmpty());
    again.SaveDiskCacheIndex();
    // Clearing empties the index and deletes the cached "~x*" files. Saving an empty index then
    // deletes the index file instead of writing an empty one.
    EXPECT_FALSE(QFileInfo::exists(indexFile)); // an empty index deletes the file
    EXPECT_TRUE(
        QDir(cacheFolder).entryList(QStringList{QStringLiteral("~x*")}, QDir::Files).isEmpty());
}

// Two caches share one folder. Suspending one lets the other write the shared index; resuming
// reads it back.
TEST_F(CacheFixture, SuspendedCacheAddsNothingAndResumeReadsTheSharedIndex) {
    ThumbnailCache grid(&functions);
    grid.setDiskCacheDirectory(cacheFolder);
    grid.AddToDiskCache(solid(qRgb(1, 1, 1)), source(0));
    // Suspending saves the index at once. After that, additions are ignored but loads still work.
    grid.SuspendDiskCache();
    EXPECT_TRUE(QFileInfo::exists(cacheFolder + QLatin1String(kCacheIndexFileName)));
    grid.AddToDiskCache(solid(qRgb(1, 1, 1)), source(1));
    EXPECT_EQ(grid.FindInDiskCache(source(1)), -1);
    QImage out;
    EXPECT_TRUE(grid.LoadFromDiskCache(out, 0)); // reads still work
    {
        // Another grid on the same folder, as the Get Pictures dialog has.
        ThumbnailCache dialog(&functions);
        dialog.setDiskCacheDirectory(cacheFolder);
        dialog.AddToDiskCache(solid(qRgb(2, 2, 2)), source(2));
    }
    // Resuming rereads the index the dialog wrote when it was destroyed. The grid then finds both
    // the dialog's entry source(2) and its own source(0).
    grid.ResumeDiskCache();
    EXPECT_GE(grid.FindInDiskCache(source(2)), 0);
    EXPECT_GE(grid.FindInDiskCache(source(0)), 0);
}

// Mode 1 acts on disk only; mode 2 acts on disk and memory. In both, an empty path clears every
// entry.
TEST_F(CacheFixture, InvalidateDiskEvictsOneOrAll) {
    ThumbnailCache cache(&functions);
    cache.setDiskCacheDirectory(cacheFolder);
    for (int i = 0; i < 3; ++i) {
        cache.AddToDiskCache(solid(qRgb(1, 1, 1)), source(i));
        cache.AddToMemoryCache(solid(qRgb(1, 1, 1)), source(i));
    }
    cache.InvalidateThumbnail(1, source(7)); // not cached
    EXPECT_EQ(cache.diskIndex().size(), 3);
    const QString file1 = cache.cacheFilePath(source(1));
    cache.InvalidateThumbnail(1, source(1));
    EXPECT_EQ(cache.FindInDiskCache(source(1)), -1);
    EXPECT_FALSE(QFileInfo::exists(file1));
    // The memory entry of source(1) is still in slot 1.
    EXPECT_EQ(cache.FindInMemoryCache(source(1)), 1); // memory untouched in mode 1
    cache.InvalidateThumbnail(2, source(2));
    EXPECT_EQ(cache.FindInDiskCache(source(2)), -1);
    EXPECT_EQ(cache.FindInMemoryCache(source(2)), -1);
    cache.InvalidateThumbnail(2, QString());
    EXPECT_TRUE(cache.diskIndex().isEmpty());
    EXPECT_EQ(cache.FindInMemoryCache(source(0)), -1);
}

// A plain file named "file" blocks the creation of "file/cache".
TEST_F(CacheFixture, FolderThatCannotBeCreatedSwitchesTheDiskCacheOff) {
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ThumbnailCache cache(&functions);
    // Because the folder cannot be made, the directory stays empty and the disk cache is off. The
    // addition below then stores nothing.
    cache.setDiskCacheDirectory(dir.filePath(QStringLiteral("file/cache")));
    EXPECT_TRUE(cache.DiskCacheDirectory().isEmpty());
    cache.AddToDiskCache(solid(qRgb(1, 1, 1)), source(0));
    EXPECT_EQ(cache.FindInDiskCache(source(0)), -1);
    // GetDiskCacheDirectory returns an empty string for a folder it cannot create, and for one it
    // can, the path as given with its trailing slash.
    EXPECT_TRUE(GetDiskCacheDirectory(dir.filePath(QStringLiteral("file/cache"))).isEmpty());
    EXPECT_EQ(GetDiskCacheDirectory(cacheFolder), cacheFolder);
}

// Making a folder where the index file should be leaves nothing to read, so the cache starts with
// an empty index.
TEST_F(CacheFixture, UnreadableIndexStartsEmpty) {
    ASSERT_TRUE(QDir().mkpath(cacheFolder + QLatin1String(kCacheIndexFileName)));
    ThumbnailCache cache(&functions);
    cache.setDiskCacheDirectory(cacheFolder);
    EXPECT_TRUE(cache.diskIndex().isEmpty());
}

TEST_F(CacheFixture, EnsureDiskCachedWhileSuspendedProducesButStoresNothing) {
    ThumbnailCache cache(&functions);
    cache.setDiskCacheDirectory(cacheFolder);
    cache.SuspendDiskCache();
    int produced = 0;
    const QString path = cache.EnsureDiskCached(source(0), [&](const QString&, QImage& t) {
        ++produced;
        t = solid(qRgb(3, 3, 3));
        return true;
    });
    EXPECT_EQ(produced, 1);
    EXPECT_FALSE(path.isEmpty());
    // Suspended, the cache still runs the producer and returns a path, but it writes no file and
    // adds no index entry.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(cache.diskIndex().isEmpty());
}

// Free bytes map to an entry count: up to 104,857,600 (100 × 1024 × 1024) gives 1000, up to
// 262,144,000 (250 × 1024 × 1024) gives 5000, and anything above gives 15000. A negative figure
// falls in the lowest band.
TEST(CacheSize, FreeSpaceThresholds) {
    const struct {
        std::int64_t free;
        int count;
    } cases[] = {
        {-1, 1000},
        {0, 1000},
        {104'857'600, 1000},
        {104'857'601, 5000},
        {262'144'000, 5000},
        {262'144'001, 15000},
        {std::int64_t(1) << 40, 15000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(diskCacheCountForFreeSpace(c.free), c.count) << c.free;
    // An empty folder gives the smallest count, 1000. A real folder gives at least that.
    EXPECT_EQ(GetDiskCacheMaxCount(QString()), 1000);
    EXPECT_GE(GetDiskCacheMaxCount(QDir::tempPath()), 1000);
}

// Keys and values are stored in pairs, and when MemoryCacheCount is exceeded the oldest pair goes
// first.
TEST(CachedDoubleStringList, KeepsPairsInStepAndClearDeletesItsFile) {
    QTemporaryDir dir;
    TCachedDoubleStringList list;
    EXPECT_EQ(list.CacheFilename, QStringLiteral("~ImgeDim.che"));
    EXPECT_EQ(list.MemoryCacheCount, 0);
    list.Add(QStringLiteral("a.jpg"), QStringLiteral("640x480"));
    // Without a folder, Clear empties the list but has no file to delete.
    list.Clear(); // no folder: no file is touched
    EXPECT_EQ(list.Count(), 0);

    list.setCacheDirectory(dir.path());
    EXPECT_EQ(list.CacheDirectory(), dir.path() + QLatin1Char('/'));
    // With a limit of two, adding "c.jpg" drops the oldest pair, "a.jpg", so a lookup for it
    // returns an empty string.
    list.MemoryCacheCount = 2;
    list.Add(QStringLiteral("a.jpg"), QStringLiteral("1"));
    list.Add(QStringLiteral("b.jpg"), QStringLiteral("2"));
    list.Add(QStringLiteral("c.jpg"), QStringLiteral("3"));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Find(QStringLiteral("a.jpg")), QString());
    EXPECT_EQ(list.Find(QStringLiteral("c.jpg")), QStringLiteral("3"));
    ASSERT_TRUE(list.SaveToFile());
    TCachedDoubleStringList other;
    other.setCacheDirectory(dir.path());
    ASSERT_TRUE(other.LoadFromFile());
    EXPECT_EQ(other.Find(QStringLiteral("b.jpg")), QStringLiteral("2"));
    // The file path is the folder, which setCacheDirectory ends with '/', joined to CacheFilename.
    // Once a folder is set, Clear deletes this file.
    const QString file = list.CacheDirectory() + list.CacheFilename;
    ASSERT_TRUE(QFileInfo::exists(file));
    list.Clear();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(list.Count(), 0);
}
