/*
 * Makes thumbnails and holds the per-file rules around them. LoadThumbnailImage reads a file and
 * passes it to fitThumbnail, which sizes it into the look's box and resamples it to RGB888.
 * planThumbnail decides, after both caches missed, which file to read or whether to fail at once.
 * The unreachable-folder record and the size-and-time stamps let failures be remembered and
 * retried only when the file has changed.
 */
#include "library/ThumbnailMaker.h"

#include "foundation/QFileRoutine.h"
#include "imaging/IEFunctions.h"

#include <QFileInfo>

namespace palvo {

QImage fitThumbnail(TIEFunctions& functions, const QImage& picture, const ThumbnailLook& look) {
    if (picture.isNull())
        return QImage();
    // Only the box's width and height are used; its position is irrelevant here.
    const QRect box = thumbnailBox(QRect(0, 0, 0, 0), look.displayType, look.width, look.height);
    const TRect fitted = TIEFunctions::FitRect(picture.width(), picture.height(), box.width(),
                                               box.height(), 0, 0, true, true, true, true, 0.0);
    int width = fitted.width();
    int height = fitted.height();
    // For example, a fitted size of 45 x 34 becomes 90 x 68 for the small types.
    if (look.displayType != TThumbDisplayType::tdtLargeIcon) {
        width *= 2;
        height *= 2;
    }
    // A box or fit of zero size gives no thumbnail.
    if (width <= 0 || height <= 0)
        return QImage();
    // RGB888 drops any alpha, so every cached thumbnail has one format.
    QImage result = picture.convertToFormat(QImage::Format_RGB888);
    if (result.isNull())
        return QImage();
    if (!functions.ResampleBitmap(result, width, height, rfLanczos3, look.colours256, true, false))
        return QImage();
    // Converted again in case resampling returned another format.
    if (result.format() != QImage::Format_RGB888)
        result = result.convertToFormat(QImage::Format_RGB888);
    return result;
}

bool LoadThumbnailImage(TIEFunctions& functions, const QString& fileName, const ThumbnailLook& look,
                        QImage& thumbnail) {
    QImage picture;
    if (!functions.LoadBitmapFromFile(picture, fileName, look.width, look.height, false))
        return false;
    QImage fitted = fitThumbnail(functions, picture, look);
    if (fitted.isNull())
        return false;
    // The output is assigned only on success; on failure the caller's image is untouched.
    thumbnail = fitted;
    return true;
}

namespace {
bool acceptsEverything(const QString& formats) {
    return formats.isEmpty() || formats == QLatin1String("*.*") || formats == QLatin1String("*.*;");
}

bool inUnreachableFolder(const QString& fileName, const QString& unreachableFolder) {
    return !unreachableFolder.isEmpty() && folderOf(fileName) == unreachableFolder;
}
} // namespace

bool formatSupported(const QString& fileName, const QString& supportedFormats) {
    return acceptsEverything(supportedFormats) ||
           supportedFormats.toUpper().contains(extensionOf(fileName).toUpper());
}

ThumbnailPlan planThumbnail(const QString& fileName, const QString& supportedFormats,
                            const QString& nonSupportedFormatThumb,
                            const QString& unreachableFolder) {
    ThumbnailPlan plan;
    QString source = fileName;
    if (!formatSupported(fileName, supportedFormats)) {
        if (nonSupportedFormatThumb.isEmpty()) {
            plan.error = true;
            return plan;
        }
        source = nonSupportedFormatThumb;
    }
    // Checked before FileExistsQuiet, so a file in the recorded folder costs no file-system call.
    if (inUnreachableFolder(source, unreachableFolder)) {
        plan.error = true;
        return plan;
    }
    if (!FileExistsQuiet(source)) {
        plan.error = true;
        return plan;
    }
    plan.loadFrom = source;
    return plan;
}

QString unreachableFolderAfterError(const QString& fileName, const QString& unreachableFolder) {
    // Only the first unreachable folder is recorded; later failures keep it.
    if (!unreachableFolder.isEmpty())
        return unreachableFolder;
    const QString folder = folderOf(fileName);
    // A missing file in an existing folder records nothing.
    if (!folder.isEmpty() && !FolderExistsQuiet(folder))
        return folder;
    return QString();
}

FileStamp fileStampOf(const QString& path) {
    const QFileInfo info(path);
    // A missing file gives size -1 and a null time; two such stamps compare equal, so a file still
    // missing is not retried.
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified()};
}

FileStamp failureStamp(const QString& fileName, const QString& unreachableFolder) {
    if (inUnreachableFolder(fileName, unreachableFolder))
        return {};
    return fileStampOf(fileName);
}

bool retryAfterFailure(const QString& fileName, const FileStamp& atFailure,
                       const QString& unreachableFolder) {
    if (inUnreachableFolder(fileName, unreachableFolder))
        return false;
    // For example, a file of 0 bytes at failure that now has 2 MB is tried again.
    return !(fileStampOf(fileName) == atFailure);
}

} // namespace palvo
