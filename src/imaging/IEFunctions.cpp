/*
 * Presents the picture routines behind TIEFunctions: loading files into a TImageIO or QImage,
 * saving, fitting, resampling, rotating and flipping, turning JPEGs losslessly, resetting EXIF
 * orientation and printing. Every load reads the whole file into memory and passes it through
 * readPicture, which picks the JPEG, camera raw or general decoder. A JPEG is decoded, turned
 * upright by its EXIF orientation and keeps its EXIF payload, which SaveFromIO later rewrites to
 * say the pixels are upright. Failures are reported through the OnErrorLog callback, whose
 * exceptions are swallowed. ProgressScope manages SuppressProgress and OnProgressEnd for one call,
 * and lastLoadDamaged_ records whether the last successful load was partial.
 */
#include "imaging/IEFunctions.h"

#include "foundation/Messages.h"
#include "foundation/QFileRoutine.h"
#include "imaging/ExifData.h"
#include "imaging/ImageFormats.h"
#include "imaging/ImageLimits.h"
#include "imaging/JpegCodec.h"
#include "imaging/JpegMarkers.h"
#include "imaging/LosslessJpeg.h"
#include "imaging/Orientation.h"
#include "imaging/PrintLayout.h"
#include "imaging/RawCodec.h"
#include "imaging/Resample.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QThread>
#include <QTransform>

#include <libraw/libraw.h>

#include <cmath>
#include <memory>

namespace palvo {

namespace {

// Semicolon-separated wildcard patterns for ExtensionInFilter; IsRawFile matches file names
// against them.
const QString kRawExtensions = QStringLiteral(
    "*.DNG;*.CRW;*.CR2;*.NEF;*.RAW;*.PEF;*.RAF;*.X3F;*.BAY;*.ORF;*.MRW;*.SRF;*.DCR;");

// nearbyint follows the current rounding mode, which by default sends halves to the even
// neighbour: 2.5 becomes 2 and 3.5 becomes 4.
double roundHalfEven(double v) {
    return std::nearbyint(v);
}

// Shows the hourglass while a routine runs (on the window thread of a
// program with a screen; nowhere else).
class WaitCursor {
public:
    // The override cursor is touched only when the application is a QGuiApplication and the
    // constructor runs on its main thread. The same flag decides the restore, so set and restore
    // always come in pairs.
    WaitCursor()
        : active_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
                  QThread::currentThread() == QCoreApplication::instance()->thread()) {
        if (active_) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        }
    }
    ~WaitCursor() {
        if (active_) {
            QGuiApplication::restoreOverrideCursor();
        }
    }
    // Copying is deleted so that the restore runs only once for each set.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool active_;
};

// The types SaveFromIO will write when it learns the type from a file's content instead of from
// its name.
bool isWritableType(int type) {
    return type == ioTIFF || type == ioGIF || type == ioJPEG || type == ioBMP || type == ioICO ||
           type == ioPNG || type == ioTGA || type == ioPXM;
}

// The types loadGeneral may decode after detecting them from the content.
bool isSniffReadableType(int type) {
    return type == ioTIFF || type == ioGIF || type == ioJPEG || type == ioPCX || type == ioBMP ||
           type == ioICO || type == ioCUR || type == ioPNG || type == ioTGA;
}

} // namespace

// Silences progress for one operation called with its progress flag false
// and fires the progress end when it was shown.
class TIEFunctions::ProgressScope {
public:
    // Remembers the previous SuppressProgress and forces it on for a call made without progress.
    ProgressScope(TIEFunctions& owner, bool showProgress)
        : owner_(owner), wasSuppressed_(owner.SuppressProgress) {
        if (!showProgress) {
            owner_.SuppressProgress = true;
        }
    }
    ~ProgressScope() {
        // The check runs before the restore, so a call made with progress off fires no end event,
        // even inside an outer call that shows progress. Restoring the saved value keeps nested
        // scopes balanced.
        if (!owner_.SuppressProgress) {
            owner_.progressEnd();
        }
        owner_.SuppressProgress = wasSuppressed_;
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    TIEFunctions& owner_;
    bool wasSuppressed_;
};

TIEFunctions::TIEFunctions() {
    prepareImageReaders();
    LoadPlugins(QString());
}

void TIEFunctions::LoadPlugins(const QString&) {}

// Does nothing when no handler is set. A throwing handler is caught, so that reporting one failure
// cannot turn into an exception out of the routine that reported it.
void TIEFunctions::errorLog(const QString& text) const {
    if (!OnErrorLog) {
        return;
    }
    try {
        OnErrorLog(text);
    } catch (...) {
        // A failing handler is ignored.
    }
}

// Like errorLog: absent handlers are skipped and their exceptions are swallowed.
void TIEFunctions::progressEnd() const {
    if (!OnProgressEnd) {
        return;
    }
    try {
        OnProgressEnd();
    } catch (...) {
    }
}

bool TIEFunctions::IsJPEGFile(const QString& fileName) {
    return fileTypeForExtension(fileName) == ioJPEG;
}

bool TIEFunctions::IsRawFile(const QString& fileName) {
    return ExtensionInFilter(fileName, kRawExtensions);
}

bool TIEFunctions::IsValidIOImage(const QImage& image) {
    // Rejects null images, which have width 0, and the 1×1 placeholder that loadGeneral leaves
    // after a failure.
    return image.width() > 1 && image.height() > 1;
}

// ---------------------------------------------------------------- reading

bool TIEFunctions::readPicture(const QByteArray& bytes, int fileType, int widthHint, int heightHint,
                               TImageIO& io, int& scaleUsed, QString& error) {
    // The outputs are reset first, so a failed read does not keep the previous picture's EXIF or
    // damaged flag. io.Bitmap itself is not reset here.
    scaleUsed = 1;
    io.Damaged = false;
    io.Exif.clear();
    if (fileType == ioJPEG) {
        JpegHeader header;
        if (!readJpegHeader(bytes, header)) {
            error = QStringLiteral("Not a JPEG file");
            return false;
        }
        const QByteArray exif = jpegExifPayload(bytes);
        // With no EXIF payload the orientation is 1, and the resulting turn is used for both the
        // scale choice and the final pixels.
        const PictureTurn turn = turnForOrientation(exifOrientation(exif));
        // The hints describe the upright picture.
        const int scale = turn.transpose
                              ? chooseJpegScale(header.width, header.height, heightHint, widthHint)
                              : chooseJpegScale(header.width, header.height, widthHint, heightHint);
        // The decoder reports the scale it actually used; that value, not the one requested, is
        // passed back through scaleUsed.
        JpegDecoded decoded = decodeJpeg(bytes, scale);
        if (decoded.image.isNull()) {
            error = decoded.error;
            return false;
        }
        // The turn is applied after decoding so the bitmap is upright. Under a transposing turn, a
        // picture stored 4000 wide and 3000 high comes out 3000 wide and 4000 high.
        io.Bitmap = applyTurn(decoded.image, turn);
        io.Exif = exif;
        io.Damaged = decoded.damaged;
        io.JPEGQuality = header.quality;
        scaleUsed = decoded.scale;
        const bool t = turn.transpose;
        // Params carry the full header dimensions in upright order, whatever the decode scale was.
        // The bit depth is components times 8, so 3 components give 24.
        io.Params = makeImageProperties(ioJPEG, t ? header.height : header.width,
                                        t ? header.width : header.height, header.components * 8,
                                        decoded.scale);
        return true;
    }
    if (fileType == ioRAW) {
        RawDecodeOptions options;
        options.widthHint = widthHint;
        options.heightHint = heightHint;
        options.bestDisplay = AutoSetBestRawDisplay;
        // decodeRaw handles the hints itself. A raw picture gets no EXIF, and Damaged stays false.
        RawDecoded decoded = decodeRaw(bytes, options);
        if (decoded.image.isNull()) {
            error = decoded.error;
            return false;
        }
        io.Bitmap = decoded.image;
        io.Params =
            makeImageProperties(ioRAW, decoded.image.width(), decoded.image.height(), 24, 1);
        return true;
    }
    DecodedPicture decoded = decodePicture(bytes, fileType, widthHint, heightHint);
    if (decoded.image.isNull()) {
        error = decoded.error;
        return false;
    }
    io.Bitmap = decoded.image;
    io.Params = makeImageProperties(fileType, decoded.image.width(), decoded.image.height(),
                                    decoded.bitsPerPixel, 1);
    return true;
}

// Reads headers only, without decoding pixels. The type comes from the content first, then from
// the raw patterns, then from the plain extension.
bool TIEFunctions::GetImageProperties(const QString& fileName, TImageProperties& properties) {
    properties = TImageProperties();
    try {
        QString error;
        const QByteArray bytes = readPictureFile(fileName, error);
        if (bytes.isEmpty()) {
            return false;
        }
        int type = detectFileType(bytes);
        if (type == ioUnknown && IsRawFile(fileName)) {
            type = ioRAW;
        }
        if (type == ioUnknown) {
            type = fileTypeForExtension(fileName);
        }
        if (type == ioJPEG) {
            JpegHeader header;
            if (!readJpegHeader(bytes, header)) {
                return false;
            }
            const bool t = turnForOrientation(exifOrientation(jpegExifPayload(bytes))).transpose;
            properties =
                makeImageProperties(ioJPEG, t ? header.height : header.width,
                                    t ? header.width : header.height, header.components * 8, 1);
            return true;
        }
        if (type == ioRAW) {
            auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
            // open_buffer takes a non-const pointer, so LibRaw is given a private copy of the
            // bytes.
            QByteArray data = bytes;
            if (raw->open_buffer(data.data(), std::size_t(data.size())) != LIBRAW_SUCCESS) {
                return false;
            }
            const auto& s = raw->imgdata.sizes;
            // LibRaw's flip values 5 and 6 mean a quarter turn, so width and height are swapped to
            // give upright dimensions.
            const bool t = s.flip == 5 || s.flip == 6;
            properties =
                makeImageProperties(ioRAW, t ? s.height : s.width, t ? s.width : s.height, 24, 1);
            return true;
        }
        QSize size;
        int bits = 0;
        if (!readPictureHeader(bytes, type, size, bits)) {
            return false;
        }
        // The container orientation is consulted only for TIFF and PNG.
        if ((type == ioTIFF || type == ioPNG) &&
            turnForOrientation(containerExifOrientation(bytes)).transpose) {
            size.transpose();
        }
        properties = makeImageProperties(type, size.width(), size.height(), bits, 1);
        return true;
    } catch (...) {
        // Reset on exception, so the caller never gets a half-filled result.
        properties = TImageProperties();
        return false;
    }
}

void TIEFunctions::FillImageProperties(const TImageIO& io, TImageProperties& properties) const {
    // FileType 0 marks a TImageIO that holds no loaded picture.
    properties = io.Params.FileType == 0 ? TImageProperties() : io.Params;
}

bool TIEFunctions::LoadIntoIO(TImageIO& io, const QString& fileName, bool allowSniff,
                              QString& errorText, int /*pageIndex*/) {
    // The page index is ignored, and the load runs without size hints.
    return loadGeneral(io, fileName, allowSniff, errorText, -1, -1);
}

bool TIEFunctions::loadGeneral(TImageIO& io, const QString& fileName, bool allowSniff,
                               QString& errorText, int widthHint, int heightHint) {
    errorText.clear();
    lastLoadDamaged_ = false;
    try {
        io = TImageIO();
        // Placeholder so that an early throw still leaves a 1×1 black bitmap, which IsValidIOImage
        // rejects.
        io.Bitmap = QImage(1, 1, QImage::Format_RGB888); // a failed read stays recognisable
        io.Bitmap.fill(Qt::black);
        QString error;
        const QByteArray bytes = readPictureFile(fileName, error);
        int scale = 1;
        // Raw patterns are checked before the plain extension table.
        const int byExtension = IsRawFile(fileName) ? int(ioRAW) : fileTypeForExtension(fileName);
        // The general read decodes JPEG at full size; the hints only let the
        // other readers reduce while they read.
        const auto hintFor = [&](int type, int hint) { return type == ioJPEG ? -1 : hint; };
        // Short-circuits: empty bytes or an unknown extension skip decoding altogether.
        bool ok = !bytes.isEmpty() && byExtension != ioUnknown &&
                  readPicture(bytes, byExtension, hintFor(byExtension, widthHint),
                              hintFor(byExtension, heightHint), io, scale, error) &&
                  IsValidIOImage(io);
        if (!ok) {
            // Content sniffing runs only when it is allowed and the extension is listed in
            // FalseExtensionformats. Otherwise any failure, whatever its cause, is reported as
            // "Unknown Extension". A successful sniffed read leaves errorText empty, and the load
            // succeeds.
            if (allowSniff && ExtensionInFilter(fileName, FalseExtensionformats)) {
                const int detected = detectFileType(bytes);
                if (bytes.isEmpty()) {
                    errorText = QStringLiteral("Load Error");
                } else if (!isSniffReadableType(detected)) {
                    errorText = QStringLiteral("Unknown image type");
                } else if (!readPicture(bytes, detected, hintFor(detected, widthHint),
                                        hintFor(detected, heightHint), io, scale, error) ||
                           !IsValidIOImage(io)) {
                    errorText = QStringLiteral("Invalid Image");
                }
            } else {
                errorText = QStringLiteral("Unknown Extension");
            }
        }
    } catch (...) {
        errorText = QStringLiteral("Load Error");
    }
    // On any error the placeholder is restored, Params are cleared and one message is logged.
    if (!errorText.isEmpty()) {
        io.Bitmap = QImage(1, 1, QImage::Format_RGB888);
        io.Bitmap.fill(Qt::black);
        io.Params = TImageProperties();
        errorLog(errorText);
        return false;
    }
    // Set only on success; a failed load leaves it false from the reset above.
    lastLoadDamaged_ = io.Damaged;
    if (io.Damaged) {
        errorLog(QStringLiteral("Partial picture: ") + fileName);
    }
    return true;
}

// The JPEG-only path: hints are passed on, nothing is sniffed and no placeholder is made.
bool TIEFunctions::loadJpeg(TImageIO& io, const QString& fileName, int widthHint, int heightHint,
                            int& scaleUsed, QString& error) {
    lastLoadDamaged_ = false;
    const QByteArray bytes = readPictureFile(fileName, error);
    if (bytes.isEmpty()) {
        return false;
    }
    if (!readPicture(bytes, ioJPEG, widthHint, heightHint, io, scaleUsed, error)) {
        return false;
    }
    if (!IsValidIOImage(io)) {
        error = QStringLiteral("Invalid loaded image");
        return false;
    }
    lastLoadDamaged_ = io.Damaged;
    if (io.Damaged) {
        errorLog(QStringLiteral("Partial picture: ") + fileName);
    }
    return true;
}

bool TIEFunctions::LoadJPEGIntoIO(TImageIO& io, const QString& fileName, int widthHint,
                                  int heightHint) {
    try {
        int scale = 1;
        QString error;
        TImageIO loaded;
        // The load goes into a local, so the caller's io is replaced only when it succeeds.
        if (!loadJpeg(loaded, fileName, widthHint, heightHint, scale, error)) {
            errorLog(error);
            return false;
        }
        io = loaded;
        return true;
    } catch (...) {
        return false;
    }
}

bool TIEFunctions::LoadJPEGBitmap(QImage& bitmap, const QString& fileName, int widthHint,
                                  int heightHint, int& scaleUsed, bool showProgress) {
    ProgressScope scope(*this, showProgress);
    scaleUsed = 1;
    try {
        TImageIO io;
        QString error;
        if (!loadJpeg(io, fileName, widthHint, heightHint, scaleUsed, error)) {
            errorLog(error);
            return false;
        }
        bitmap = io.Bitmap;
        return true;
    } catch (...) {
        return false;
    }
}

bool TIEFunctions::LoadBitmapFromFile(QImage& bitmap, const QString& fileName, int widthHint,
                                      int heightHint, bool showProgress) {
    int scale = 1;
    // Overload that discards the scale the decoder used.
    return LoadBitmapFromFile(bitmap, fileName, widthHint, heightHint, scale, showProgress);
}

bool TIEFunctions::LoadBitmapFromFile(QImage& bitmap, const QString& fileName, int widthHint,
                                      int heightHint, int& scaleUsed, bool showProgress) {
    ProgressScope scope(*this, showProgress);
    scaleUsed = 1;
    try {
        // Both hints must exceed 1 to count. Only the hinted JPEG path sets scaleUsed; every other
        // path leaves it at 1.
        const bool hinted = widthHint > 1 && heightHint > 1;
        QString error;
        TImageIO io;
        // A hinted raw file goes straight to the raw decoder, with no extension fallback or
        // sniffing.
        if (hinted && IsRawFile(fileName)) {
            const QByteArray bytes = readPictureFile(fileName, error);
            int scale = 1;
            if (bytes.isEmpty() ||
                !readPicture(bytes, ioRAW, widthHint, heightHint, io, scale, error) ||
                !IsValidIOImage(io)) {
                errorLog(QStringLiteral("Error loading ") + fileName);
                return false;
            }
        } else if (hinted && IsJPEGFile(fileName)) {
            if (!loadJpeg(io, fileName, widthHint, heightHint, scaleUsed, error)) {
                errorLog(error);
                return false;
            }
        } else if (!loadGeneral(io, fileName, true, error, hinted ? widthHint : -1,
                                hinted ? heightHint : -1)) {
            errorLog(QStringLiteral("Error loading ") + fileName);
            return false;
        }
        bitmap = io.Bitmap;
        return true;
    } catch (...) {
        errorLog(QStringLiteral("Error loading ") + fileName);
        return false;
    }
}

// ---------------------------------------------------------------- writing

bool TIEFunctions::writeBytes(const QByteArray& bytes, const QString& fileName,
                              QString& error) const {
    // QSaveFile writes to a temporary file and renames it on commit. The direct-write fallback
    // lets it write in place where no temporary file can be created.
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool TIEFunctions::SaveFromIO(TImageIO& io, const QString& fileName, int quality, bool forceJPEG) {
    const bool jpegName = IsJPEGFile(fileName);
    try {
        // A positive quality overrides the one stored in io, and the override persists in io after
        // the call.
        if (quality > 0) {
            io.JPEGQuality = quality;
        }
        int type = ioUnknown;
        if (forceJPEG) {
            type = ioJPEG;
        } else if (ExtensionInFilter(fileName, FalseExtensionformats)) {
            QString ignored;
            // The type is detected from whatever is stored at fileName before it is overwritten.
            type = detectFileType(readPictureFile(fileName, ignored));
            if (!isWritableType(type)) {
                errorLog(QStringLiteral("Save Unknown Extension Error"));
                return false;
            }
        } else {
            type = fileTypeForExtension(fileName);
        }
        QByteArray bytes;
        int errorCode = 0;
        if (type == ioJPEG) {
            JpegEncodeOptions options;
            // Falls back to 80 when neither the argument nor io carries a quality.
            options.quality = io.JPEGQuality > 0 ? io.JPEGQuality : 80;
            QByteArray exif = io.Exif;
            // The pixels are upright: the written file must say so.
            if (!exif.isEmpty() && uprightExif(exif, io.Bitmap.width(), io.Bitmap.height())) {
                options.extraSegments = exifApp1Segment(exif);
            }
            bytes = encodeJpeg(io.Bitmap, options);
            // Error number 1 marks an encoder failure; a write failure, or an empty result from a
            // non-JPEG path, is reported as 2 for JPEG names.
            errorCode = bytes.isEmpty() ? 1 : 0;
        } else if (type != ioUnknown) {
            bytes = encodePicture(io.Bitmap, type);
        }
        QString error;
        if (bytes.isEmpty() || !writeBytes(bytes, fileName, error)) {
            if (jpegName) {
                errorLog(QString::asprintf("Error #%d saving to %s", errorCode ? errorCode : 2,
                                           qUtf8Printable(fileName)));
            } else {
                errorLog(QStringLiteral("Error saving to ") + fileName);
            }
            return false;
        }
        // A zero-length file after a reported success still counts as a failure.
        if (QFileInfo(fileName).size() < 1) {
            errorLog(QStringLiteral("Null file created when saving to ") + fileName);
            return false;
        }
        return true;
    } catch (...) {
        errorLog(QStringLiteral("Error saving to ") + fileName);
        return false;
    }
}

bool TIEFunctions::SaveBitmapToFile(const QImage& bitmap, const QString& fileName, int quality,
                                    bool reduceTo256, bool showProgress) {
    return saveBitmap(bitmap, fileName, quality, reduceTo256, showProgress, false);
}

bool TIEFunctions::SaveBitmapAsJPEG(const QImage& bitmap, const QString& fileName, int quality,
                                    bool reduceTo256, bool showProgress) {
    return saveBitmap(bitmap, fileName, quality, reduceTo256, showProgress, true);
}

bool TIEFunctions::saveBitmap(const QImage& bitmap, const QString& fileName, int quality,
                              bool reduceTo256, bool showProgress, bool forceJPEG) {
    ProgressScope scope(*this, showProgress);
    TImageIO io;
    // A failed colour reduction returns false without logging anything.
    io.Bitmap = reduceTo256 ? reduceTo256Colours(bitmap) : bitmap;
    if (io.Bitmap.isNull())
        return false;
    return SaveFromIO(io, fileName, quality, forceJPEG);
}

// ---------------------------------------------------------------- resizing

TRect TIEFunctions::FitRect(int srcWidth, int srcHeight, int boxWidth, int boxHeight, int left,
                            int top, bool allowEnlarge, bool allowShrink, bool centreHorizontally,
                            bool centreVertically, double overshootPercent) {
    // Any zero dimension gives an empty rectangle at left, top.
    if (srcWidth == 0 || srcHeight == 0 || boxWidth == 0 || boxHeight == 0) {
        return {left, top, 0, 0};
    }
    const double sw = srcWidth;
    const double sh = srcHeight;
    const double bw = boxWidth;
    const double bh = boxHeight;
    int newWidth = srcWidth;
    int newHeight = srcHeight;
    // The side whose ratio to the box is larger binds. For 4000×3000 in 1920×1080, 2.08 is less
    // than 2.78, so height binds: x = 0.36, giving 1440×1080.
    const bool widthBinds = sw / bw > sh / bh;
    const int binding = widthBinds ? srcWidth : srcHeight;
    const int bindingBox = widthBinds ? boxWidth : boxHeight;
    // The binding side shrinks when it is larger than the box and enlarges otherwise, each only if
    // allowed; when not allowed, the source size is kept.
    const bool scale = binding > bindingBox ? allowShrink : allowEnlarge;
    if (scale) {
        double x = widthBinds ? bw / sw : bh / sh;
        // The overshoot enlarges the factor, and only the non-binding side is capped back to the
        // box. In the example above, 10% gives x = 0.396 and 1584×1188, which is higher than the
        // box.
        if (overshootPercent > 0) {
            x = x * (1 + overshootPercent / 100);
            if (widthBinds && roundHalfEven(sh * x) > bh) {
                x = bh / sh;
            } else if (!widthBinds && roundHalfEven(sw * x) > bw) {
                x = bw / sw;
            }
        }
        newWidth = int(roundHalfEven(sw * x));
        newHeight = int(roundHalfEven(sh * x));
    }
    TRect r{left, top, 0, 0};
    if (centreHorizontally) {
        // The offset is truncated toward zero: a box 1920 wide holding a picture 1440 wide gives
        // 240.
        r.Left += int(std::trunc(bw / 2 - double(newWidth) / 2));
    }
    if (centreVertically) {
        r.Top += int(std::trunc(bh / 2 - double(newHeight) / 2));
    }
    // Right and Bottom are the left and top edges plus the size.
    r.Right = r.Left + newWidth;
    r.Bottom = r.Top + newHeight;
    return r;
}

QSize TIEFunctions::FitSize(int srcWidth, int srcHeight, int boxWidth, int boxHeight,
                            bool allowEnlarge) {
    // Shrinking is always allowed, and there is no overshoot and no centring.
    const TRect r = FitRect(srcWidth, srcHeight, boxWidth, boxHeight, 0, 0, allowEnlarge, true,
                            false, false, 0);
    return {r.width(), r.height()};
}

bool TIEFunctions::ResampleBitmap(QImage& bitmap, int newWidth, int newHeight, int filterKind,
                                  bool reduceTo256, bool promote1Bit, bool showProgress) {
    ProgressScope scope(*this, showProgress);
    try {
        // An unchanged size, a zero target or a null bitmap returns true and leaves the bitmap
        // untouched.
        if (bitmap.width() == newWidth && bitmap.height() == newHeight) {
            return true;
        }
        if (newWidth == 0 || newHeight == 0 || bitmap.isNull()) {
            return true;
        }
        // -1 keeps the proportions from the other side.
        if (newWidth == -1 && newHeight == -1) {
            return true;
        }
        // A -1 side follows the proportions: 4000×3000 with a height of 600 gives a width of 800.
        if (newWidth == -1) {
            newWidth = std::max(
                1, int(roundHalfEven(double(newHeight) * bitmap.width() / bitmap.height())));
        } else if (newHeight == -1) {
            newHeight = std::max(
                1, int(roundHalfEven(double(newWidth) * bitmap.height() / bitmap.width())));
        }
        // Negative sizes other than -1, and sizes over the pixel budget, fail.
        if (newWidth < 0 || newHeight < 0 ||
            !withinPixelBudget(std::int64_t(newWidth), std::int64_t(newHeight))) {
            return false;
        }
        (void)promote1Bit; // every resample works on 24-bit pixels
        ResampleFilter filter = ResampleFilter::None;
        // Targets of 4 pixels or fewer in either direction always use the None filter.
        if (newWidth > 4 && newHeight > 4) {
            filter = filterKind == rfLanczos3     ? ResampleFilter::Lanczos3
                     : filterKind == rfFastLinear ? ResampleFilter::FastLinear
                                                  : ResampleFilter::None;
        }
        QImage result = resampleImage(bitmap, newWidth, newHeight, filter);
        // A failed filtered resample is retried once with the None filter.
        if (result.isNull() && filter != ResampleFilter::None) {
            result = resampleImage(bitmap, newWidth, newHeight, ResampleFilter::None);
        }
        if (result.isNull()) {
            return false;
        }
        if (reduceTo256) {
            result = reduceTo256Colours(result);
            if (result.isNull()) {
                return false;
            }
        }
        bitmap = result;
        return true;
    } catch (...) {
        return false;
    }
}

bool TIEFunctions::FitBitmap(QImage& bitmap, int boxWidth, int boxHeight, bool allowEnlarge,
                             int filterKind, bool reduceTo256, bool promote1Bit,
                             bool showProgress) {
    // The fitted size is worked out with enlarging allowed. When enlarging is off and both sides
    // would grow, the bitmap stays as it is and the call returns true.
    const QSize fitted = FitSize(bitmap.width(), bitmap.height(), boxWidth, boxHeight, true);
    if (!allowEnlarge && bitmap.width() < fitted.width() && bitmap.height() < fitted.height()) {
        return true;
    }
    return ResampleBitmap(bitmap, fitted.width(), fitted.height(), filterKind, reduceTo256,
                          promote1Bit, showProgress);
}

// ---------------------------------------------------------------- transforms

bool TIEFunctions::RotateBitmap(QImage& bitmap, double angle, int qualityKind,
                                const QColor& background) {
    try {
        if (bitmap.isNull()) {
            return false;
        }
        const double turns = angle / 90.0;
        // Multiples of 90 degrees, within 1e-9, take an exact pixel turn on a 24-bit copy; any
        // other angle is painted.
        if (std::fabs(turns - std::round(turns)) < 1e-9) {
            bitmap = applyTurn(toRgb24(bitmap), turnForClockwiseAngle(int(std::lround(angle))));
            return !bitmap.isNull();
        }
        QTransform rotation;
        rotation.rotate(angle);
        // The canvas is the aligned bounding box of the rotated rectangle, filled with the
        // background. The painter rotates about the canvas centre.
        const QRect bounds = rotation.mapRect(QRectF(bitmap.rect())).toAlignedRect();
        if (!withinPixelBudget(bounds.width(), bounds.height())) {
            return false;
        }
        QImage result(bounds.size(), QImage::Format_RGB888);
        if (result.isNull()) {
            return false;
        }
        result.fill(background);
        QPainter painter(&result);
        // Any qualityKind above 0 turns on smoothing and antialiasing together.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, qualityKind > 0);
        painter.setRenderHint(QPainter::Antialiasing, qualityKind > 0);
        painter.translate(result.width() / 2.0, result.height() / 2.0);
        painter.rotate(angle);
        painter.drawImage(QPointF(-bitmap.width() / 2.0, -bitmap.height() / 2.0), bitmap);
        painter.end();
        bitmap = result;
        return true;
    } catch (...) {
        return false;
    }
}

bool TIEFunctions::TransformBitmap(QImage& bitmap, bool doRotate, double angle, bool smooth,
                                   bool flipHorizontal, bool flipVertical,
                                   const QColor& background) {
    bool ok = true;
    if (doRotate) {
        ok = RotateBitmap(bitmap, angle, smooth ? 2 : 0, background);
    }
    // Flips are applied after the rotation and only if it succeeded.
    if (ok && (flipHorizontal || flipVertical)) {
        bitmap = bitmap.mirrored(flipHorizontal, flipVertical);
    }
    // Called directly, not through ProgressScope, so SuppressProgress is not consulted.
    progressEnd();
    return ok && !bitmap.isNull();
}

bool TIEFunctions::TransformFile(const QString& sourceName, const QString& destName, int quality,
                                 bool doRotate, double angle, bool smooth, bool flipHorizontal,
                                 bool flipVertical, bool allowLossless, const QColor& background) {
    // fmod keeps the sign, so -90 gives -0.0, which compares equal to 0.0. An angle of 45 fails
    // the test and takes the decoding path.
    if (allowLossless && IsJPEGFile(sourceName) && doRotate && std::fmod(angle, 90.0) == 0.0) {
        return LosslessRotateJPEG(sourceName, destName, int(angle));
    }
    QImage bitmap;
    // The non-lossless path decodes, transforms and saves, with the format chosen from destName.
    if (!LoadBitmapFromFile(bitmap, sourceName, -1, -1, false)) {
        errorLog(QStringLiteral("Error loading ") + sourceName);
        return false;
    }
    if (!TransformBitmap(bitmap, doRotate, angle, smooth, flipHorizontal, flipVertical,
                         background)) {
        errorLog(QStringLiteral("Image Transform error"));
        return false;
    }
    if (!SaveBitmapToFile(bitmap, destName, quality, false, false)) {
        errorLog(QStringLiteral("Error saving ") + destName);
        return false;
    }
    return true;
}

QString losslessTempFileName() {
    // Builds a name in the system temporary directory, made unique by UniqueFileName.
    return UniqueFileName(QDir(QDir::tempPath()).filePath(QStringLiteral("~rot.jpg")));
}

bool TIEFunctions::LosslessRotateJPEG(const QString& sourceName, const QString& destName,
                                      int angle) {
    try {
        // A failure to clear the read-only flag only raises a warning; the routine carries on.
        if (IsReadOnly(destName) && !ClearReadOnly(destName)) {
            qMessageDlg(LoadStrFromRes(QStringLiteral("An error was encountered resetting the "
                                                      "read-only tag on the file, %s.  "),
                                       QFileInfo(destName).fileName()),
                        MsgType::Warning, mbOK);
        }
        // When writing over the source, the result goes to a temporary file first and is moved
        // back afterwards.
        const bool inPlace = sourceName == destName || isSameFile(sourceName, destName);
        const QString output = inPlace ? losslessTempFileName() : destName;
        WaitCursor hourglass;
        // -180 and 180 map to 180, and 270 and -90 map to 270; every other value, 90 and -270
        // among them, gives 90.
        const int turnAngle = (angle == 180 || angle == -180)  ? 180
                              : (angle == 270 || angle == -90) ? 270
                                                               : 90;
        QString error;
        const QByteArray bytes = readPictureFile(sourceName, error);
        if (bytes.isEmpty()) {
            return false;
        }
        const JpegTurnResult turned = turnJpeg(bytes, turnForClockwiseAngle(turnAngle));
        if (turned.data.isEmpty() || !writeBytes(turned.data, output, error)) {
            return false;
        }
        // A failed move back ("Move file error") is a failure; this routine
        // reports none of its errors through OnErrorLog.
        if (inPlace && !MoveFileByCopy(output, sourceName, false)) {
            // The temporary file is removed when the move back fails.
            QFile::remove(output);
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool TIEFunctions::ResetEXIFOrientation(const QString& fileName, int orientation) {
    // Only names with a JPEG extension are handled.
    if (!IsJPEGFile(fileName)) {
        return false;
    }
    try {
        QString error;
        const QByteArray bytes = readPictureFile(fileName, error);
        JpegHeader header;
        if (bytes.isEmpty() || !readJpegHeader(bytes, header)) {
            errorLog(QStringLiteral("Get Params Error"));
            return false;
        }
        // With no EXIF payload, setExifOrientation creates a new structure holding just the
        // orientation tag.
        QByteArray exif = jpegExifPayload(bytes);
        if (!setExifOrientation(exif, orientation)) {
            return false;
        }
        const QByteArray rewritten = jpegWithExifPayload(bytes, exif);
        // The rebuilt file replaces the original through writeBytes.
        return !rewritten.isEmpty() && writeBytes(rewritten, fileName, error);
    } catch (...) {
        return false;
    }
}

bool TIEFunctions::PrintBitmap(QPagedPaintDevice& device, const QImage& bitmap,
                               int horizontalMarginPercent, int verticalMarginPercent,
                               bool centreHorizontally, bool centreVertically,
                               const QString& headerText, const QString& footerText,
                               const QString& documentTitle) {
    try {
        // Only a QPdfWriter gets the document title.
        if (auto* pdf = dynamic_cast<QPdfWriter*>(&device)) {
            pdf->setTitle(documentTitle);
        }
        // The larger of the two resolutions is used for both axes when the page rectangles are
        // turned into pixels.
        const int resolution = std::max(device.logicalDpiX(), device.logicalDpiY());
        const QPageLayout page = device.pageLayout();
        PrintPageInput input;
        input.paperRect = page.fullRectPixels(resolution);
        input.printableRect = page.paintRectPixels(resolution);
        input.resolution = resolution;
        input.bitmapSize = bitmap.size();
        input.horizontalMarginPercent = horizontalMarginPercent;
        input.verticalMarginPercent = verticalMarginPercent;
        input.centreHorizontally = centreHorizontally;
        input.centreVertically = centreVertically;
        input.headerText = headerText;
        input.footerText = footerText;
        // The page layout itself is worked out in renderPrintPage.
        input.printerOutputDPI = PrinterOutputDPI;
        return renderPrintPage(device, bitmap, input);
    } catch (...) {
        return false;
    }
}

} // namespace palvo
