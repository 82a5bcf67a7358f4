#pragma once

#include "library/GridGeometry.h"

#include <QDateTime>
#include <QImage>
#include <QString>

namespace palvo {

class TIEFunctions;

// How a grid draws its thumbnails.
struct ThumbnailLook {
    int width = 90;
    int height = 75;
    TThumbDisplayType displayType = TThumbDisplayType::tdtLargeIcon;
    bool colours256 = false;
    friend bool operator==(const ThumbnailLook&, const ThumbnailLook&) = default;
};

// Fits the picture into the thumbnail box of the look (enlarging and shrinking,
// centred) and resamples it with Lanczos to the fitted size, doubled in both
// directions for the small display types. A null image on failure.
[[nodiscard]] QImage fitThumbnail(TIEFunctions& functions, const QImage& picture,
                                  const ThumbnailLook& look);

// Loads the file with the box as size hint and fits it: the thumbnail exactly
// as the grid draws and caches it. False when the file can't be read. Safe to
// call on a worker thread with a TIEFunctions of that thread.
bool LoadThumbnailImage(TIEFunctions& functions, const QString& fileName, const ThumbnailLook& look,
                        QImage& thumbnail);

// Whether the file's extension is one the grid makes thumbnails of: every
// extension for no formats or "*.*", else the upper-cased extension (with its
// dot) occurs in the upper-cased list.
[[nodiscard]] bool formatSupported(const QString& fileName, const QString& supportedFormats);

// What painting a cell must do once both caches have missed.
struct ThumbnailPlan {
    bool error = false; // draw the error picture without reading anything
    QString loadFrom;   // the file to make the thumbnail from
};

// The file-level rules: an unsupported extension uses the stand-in picture
// (or fails), a missing file fails, a file in the recorded unreachable folder
// fails without any attempt to read it.
[[nodiscard]] ThumbnailPlan planThumbnail(const QString& fileName, const QString& supportedFormats,
                                          const QString& nonSupportedFormatThumb,
                                          const QString& unreachableFolder);

// After a failure: the folder to record as unreachable (the file's folder when
// none is recorded yet and it does not exist), else the record unchanged.
[[nodiscard]] QString unreachableFolderAfterError(const QString& fileName,
                                                  const QString& unreachableFolder);

// A file as it was when its thumbnail was tried: its size and last write,
// both unset when there was no file.
struct FileStamp {
    qint64 size = -1;
    QDateTime modified;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

[[nodiscard]] FileStamp fileStampOf(const QString& path);

// The stamp to remember with a failed thumbnail. A file in the recorded
// unreachable folder gets an empty one without any file-system call.
[[nodiscard]] FileStamp failureStamp(const QString& fileName, const QString& unreachableFolder);

// Whether a thumbnail that failed with the stamp is tried again: the file has
// changed since (a picture still being copied in), and it does not lie in the
// recorded unreachable folder.
[[nodiscard]] bool retryAfterFailure(const QString& fileName, const FileStamp& atFailure,
                                     const QString& unreachableFolder);

} // namespace palvo
