// The program folder's stationery and card folders, as the build paints them.
#include "imaging/IEFunctions.h"

#include <QDir>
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
