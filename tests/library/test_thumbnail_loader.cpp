// The thumbnail pipeline without a window: thumbnails made on workers into
// both caches, failures remembered, and the idle pre-caching the program runs.
#include "imaging/IEFunctions.h"
#include "library/ThumbnailLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

class LoaderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        cacheFolder = dir.filePath(QStringLiteral("cache/"));
        sources = dir.filePath(QStringLiteral("pictures/"));
        ASSERT_TRUE(QDir().mkpath(sources));
        loader.SupportedFormats = QStringLiteral("*.jpg;");
    }
    QString picture(const QString& name) {
        const QString path = sources + name;
        QImage image(120, 90, QImage::Format_RGB888);
        image.fill(qRgb(40, 160, 90));
        EXPECT_TRUE(functions.SaveBitmapAsJPEG(image, path, 90, false, false));
        return path;
    }
    QString broken(const QString& name) {
        const QString path = sources + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        return path;
    }
    // Runs idle passes as the main window does until the loader has nothing
    // left to do for the list.
    bool precacheAll(const QStringList& entries) {
        return QTest::qWaitFor(
            [&] {
                QCoreApplication::processEvents();
                if (loader.precacheDue(&entries))
                    loader.PrecacheNext(&entries);
                return loader.idle() && !loader.precacheDue(&entries);
            },
            20000);
    }
    QTemporaryDir dir;
    QString cacheFolder;
    QString sources;
    TIEFunctions functions;
    ThumbnailLoader loader;
};

} // namespace

TEST_F(LoaderFixture, APaintedFileArrivesFromAWorkerIntoBothCaches) {
    loader.cache().setDiskCacheDirectory(cacheFolder);
    const QString file = picture(QStringLiteral("a.jpg"));
    QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
    EXPECT_EQ(loader.thumbnailFor(file).kind, ThumbnailLoader::Thumb::Pending);
    loader.queueDispatch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 1; }, 20000));
    const ThumbnailLoader::Thumb thumb = loader.thumbnailFor(file);
    EXPECT_EQ(thumb.kind, ThumbnailLoader::Thumb::Ready);
    EXPECT_EQ(thumb.image.width(), 90);
    EXPECT_EQ(loader.cache().diskIndex(), QStringList{file});

    // A file that can't be read is an error until it changes.
    const QString bad = broken(QStringLiteral("b.jpg"));
    (void)loader.thumbnailFor(bad);
    loader.queueDispatch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 2; }, 20000));
    EXPECT_EQ(loader.thumbnailFor(bad).kind, ThumbnailLoader::Thumb::Error);
    EXPECT_TRUE(loader.idle());
}

TEST_F(LoaderFixture, PrecacheWalksTheListAndParksAtTheFirstFailure) {
    loader.cache().setDiskCacheDirectory(cacheFolder);
    const QStringList entries{
        QLatin1Char(';') + picture(QStringLiteral("0.jpg")), picture(QStringLiteral("1.jpg")),
        QLatin1Char(';') + broken(QStringLiteral("2.jpg")), picture(QStringLiteral("3.jpg"))};
    ASSERT_TRUE(precacheAll(entries));
    EXPECT_EQ(loader.precacheCursor(), kPrecacheParked + 1);
    EXPECT_EQ(loader.cache().diskIndex(), (QStringList{entries[0].mid(1), entries[1]}));
    // Pre-cached thumbnails go to the disk only.
    EXPECT_EQ(loader.cache().FindInMemoryCache(entries[1]), -1);

    // A listing starts again; what is cached is passed over without a worker,
    // and a list without failures is walked to its end.
    const QStringList good{entries[0], entries[1], entries[3]};
    loader.reset(true);
    ASSERT_TRUE(loader.precacheDue(&good));
    loader.PrecacheNext(&good);
    EXPECT_EQ(loader.precacheCursor(), 1);
    EXPECT_TRUE(loader.idle());
    ASSERT_TRUE(precacheAll(good));
    EXPECT_EQ(loader.precacheCursor(), 3);
    EXPECT_EQ(loader.cache().diskIndex().size(), 3);
}

TEST_F(LoaderFixture, PrecacheWaitsForAFolderThatTakesFilesAndPassesFolderItems) {
    const QStringList entries{picture(QStringLiteral("0.jpg"))};
    EXPECT_FALSE(loader.precacheDue(&entries)); // no folder: nothing to fill
    loader.cache().setDiskCacheDirectory(cacheFolder);
    loader.cache().SuspendDiskCache(); // nothing would be stored
    EXPECT_FALSE(loader.precacheDue(&entries));
    loader.cache().ResumeDiskCache();
    loader.cache().PreCacheThumbnails = false;
    EXPECT_FALSE(loader.precacheDue(&entries));
    loader.cache().PreCacheThumbnails = true;
    EXPECT_TRUE(loader.precacheDue(&entries));

    // Folder items of the folder grid are never read, whatever they end in.
    const QString folder = sources + QStringLiteral("Trip.jpg");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList withFolders{QStringLiteral(">>>Trip.jpg"), entries[0]};
    loader.FolderItems = true;
    loader.PrecacheNext(&withFolders);
    EXPECT_EQ(loader.precacheCursor(), 1);
    EXPECT_TRUE(loader.idle());
    ASSERT_TRUE(precacheAll(withFolders));
    EXPECT_EQ(loader.cache().diskIndex(), QStringList{entries[0]});
}
