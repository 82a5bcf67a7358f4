// The program folder's stationery and card folders, as the build paints them.
#include "imaging/ExifData.h"
#include "imaging/IEFunctions.h"
#include "imaging/ImageFormats.h"
#include "upload/StationeryDownload.h"

#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace palvo;

TEST(StationeryFolders, ReceiverSizedJpegBackgrounds) {
    TIEFunctions functions;
    for (const char* name : {"Stationery", "Holidays", "Occasions"}) {
        const QDir folder(QStringLiteral(PALVO_PROGRAM_DIR) + QLatin1Char('/') +
                          QString::fromLatin1(name));
        const QStringList pictures = folder.entryList({QStringLiteral("*.jpg")}, QDir::Files);
        EXPECT_FALSE(pictures.isEmpty()) << name;
        for (const QString& picture : pictures) {
            const QString path = folder.filePath(picture);
            EXPECT_TRUE(TIEFunctions::IsJPEGFile(path)) << path.toStdString();
            QImage bitmap;
            ASSERT_TRUE(functions.LoadBitmapFromFile(bitmap, path, 0, 0, false))
                << path.toStdString();
            EXPECT_EQ(bitmap.size(), QSize(640, 480)) << path.toStdString();
        }
    }
}

// The program folder's catalogue names the service's catalogue as the build
// painted it: every address a receiver-sized JPEG there, every local name
// allowed, every category going to one of the program's own folders.
TEST(StationeryFolders, TheCatalogueNamesTheServicesPictures) {
    const QList<StationeryCategory> categories =
        readStationeryCatalogue(QStringLiteral(PALVO_PROGRAM_DIR "/stationery.dat"));
    ASSERT_FALSE(categories.isEmpty());
    TIEFunctions functions;
    for (const StationeryCategory& category : categories) {
        EXPECT_TRUE(
            QStringList({"Stationery", "Holidays", "Occasions"}).contains(category.destination))
            << category.name.toStdString();
        EXPECT_FALSE(category.addresses.isEmpty()) << category.name.toStdString();
        for (const QString& address : category.addresses) {
            EXPECT_FALSE(downloadFileName(address).isEmpty()) << address.toStdString();
            const QString served = QUrl::fromPercentEncoding(
                address.mid(address.indexOf(QStringLiteral("/static/")) + 8).toUtf8());
            QImage bitmap;
            int scale = 1;
            ASSERT_TRUE(functions.LoadJPEGBitmap(
                bitmap, QStringLiteral(PALVO_CATALOGUE_DIR "/") + served, 0, 0, scale, false))
                << served.toStdString();
            EXPECT_EQ(bitmap.size(), QSize(640, 480)) << served.toStdString();
        }
    }
}

// The sample pictures carry the EXIF a camera writes, so the picture
// information has camera fields to show on a first run.
TEST(SamplePictures, CarryCameraFields) {
    const QDir folder(QStringLiteral(PALVO_PROGRAM_DIR "/Sample Pictures"));
    const QStringList pictures = folder.entryList({QStringLiteral("*.jpg")}, QDir::Files);
    ASSERT_EQ(pictures.size(), 6);
    for (const QString& picture : pictures) {
        QString error;
        const CameraTags tags = readCameraTags(readPictureFile(folder.filePath(picture), error));
        const QStringList lines = cameraFieldLines(tags);
        EXPECT_TRUE(lines.contains("Camera Model:  Palvo Sample Camera S1"))
            << picture.toStdString();
        EXPECT_GE(lines.size(), 20) << picture.toStdString();
    }
}
