/*
 * Prepares one picture for the receiver: it decodes and fits the source, frames it, and bisects
 * JPEG quality until an encoding is under the size cap. It then writes that encoding under a free
 * name or over an exact target. The anonymous helpers read and patch the JFIF APP0 density bytes
 * so the output keeps the source's resolution. They also report file errors in the system's own
 * words. CreatePalvoFile drives the whole path and turns every failure, thrown ones included, into
 * a PalvoFile with an empty path and an error text.
 */
#include "upload/PalvoFile.h"

#include "foundation/QFileRoutine.h"
#include "foundation/QRoutine.h"
#include "imaging/HistogramLibrary.h"
#include "imaging/IEFunctions.h"
#include "imaging/JpegCodec.h"
#include "upload/UploadList.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace palvo {

namespace {

// Only this much of the file is read for the JFIF search, so the source is not read in full a
// second time; an APP0 segment past this point is not found.
constexpr qint64 kHeadBytes = 64 * 1024;

int byteAt(const QByteArray& data, qsizetype i) {
    return static_cast<unsigned char>(data[i]);
}

// Big-endian 16-bit value, the byte order of JPEG segment lengths and JFIF densities.
int word(const QByteArray& data, qsizetype i) {
    return (byteAt(data, i) << 8) | byteAt(data, i + 1);
}

// Offset of the JFIF APP0 segment's marker in the JPEG data, or -1.
qsizetype jfifOffset(const QByteArray& data) {
    // The data must start with SOI (FF D8); the walk then steps from segment to segment using each
    // length, which counts its own two bytes.
    if (data.size() < 4 || byteAt(data, 0) != 0xFF || byteAt(data, 1) != 0xD8)
        return -1;
    qsizetype pos = 2;
    while (pos + 4 <= data.size() && byteAt(data, pos) == 0xFF) {
        const int marker = byteAt(data, pos + 1);
        // Start of scan or end of image: no header segments follow, so the search ends.
        if (marker == 0xDA || marker == 0xD9)
            return -1;
        const int length = word(data, pos + 2);
        // A length under 2 would not advance pos and is not a valid segment.
        if (length < 2)
            return -1;
        // pos + 18 covers the marker, length, identifier, version, unit and both densities
        // (offsets 11 to 15), so callers may index them without further checks.
        if (marker == 0xE0 && length >= 16 && pos + 18 <= data.size() &&
            std::memcmp(data.constData() + pos + 4, "JFIF\0", 5) == 0)
            return pos;
        pos += 2 + length;
    }
    return -1;
}

QByteArray readHead(const QString& path) {
    QFile file(path);
    // An unreadable file gives empty data, which jfifOffset treats as having no JFIF header.
    return file.open(QIODevice::ReadOnly) ? file.read(kHeadBytes) : QByteArray();
}

// Why a file operation failed, in the system's words: the error number the
// failing call left (Qt reports some write failures as "Unknown error"),
// else the file's own error text.
QString systemReason(const QFileDevice& file) {
    // errno is read first, before anything else can overwrite it; callers zero it just before the
    // operation, so a nonzero value belongs to that operation.
    const int number = errno;
    return number != 0 ? QString::fromLocal8Bit(std::strerror(number)) : file.errorString();
}

// Creates the file under the first free name of the clash rule (the name is
// taken by the exclusive create itself) and writes the data; a failed write
// removes what it made.
QString writeUnderFreeName(const QString& target, const QByteArray& data, QString& error) {
    QFile file;
    const QString name = UniqueFileName(target, QStringLiteral("_"), 0, [&](const QString& p) {
        // NewOnly makes the open fail when the name exists, so creating the file and claiming the
        // name happen in one step even across threads.
        file.setFileName(p);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        // Only a name in use is worth another try; a folder we can't write
        // to ends the search at once.
        return pathTaken(p);
    });
    if (!file.isOpen()) {
        error = QStringLiteral("Could not create %1: %2").arg(name, file.errorString());
        return {};
    }
    errno = 0;
    // A short write counts as failure, and so does a failed flush.
    const bool written = file.write(data) == data.size() && file.flush();
    const QString why = systemReason(file);
    file.close();
    // close can also fail while flushing, so the device error is checked after it as well.
    if (!written || file.error() != QFileDevice::NoError) {
        error = QStringLiteral("Could not write %1: %2").arg(name, why);
        QFile::remove(name);
        return {};
    }
    return name;
}

// Replaces the target with the data through a temporary file and a rename.
bool writeReplacing(const QString& target, const QByteArray& data, QString& error) {
    // QSaveFile writes to a temporary file, and commit renames it over the target; when any step
    // fails, commit is skipped and the target is left as it was.
    QSaveFile file(target);
    errno = 0;
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush() &&
        file.commit())
        return true;
    error = QStringLiteral("Could not write %1: %2").arg(target, systemReason(file));
    return false;
}

} // namespace

PalvoFileOptions palvoFileOptions(const Settings& settings, const ServiceConfig& config) {
    PalvoFileOptions options;
    options.width = config.MaxWidth;
    options.height = config.MaxHeight;
    options.maxSize = config.MaxSize;
    options.background = ColourToQColor(settings.PalvoBackgroundColor);
    options.fill = settings.FrameFill;
    options.autoLevels = settings.QuickFixBeforeUpload;
    return options;
}

QString palvoTargetName(const QString& source, const QString& folder) {
    const QString name = fileNameOf(entryPath(source));
    const QString ext = extensionOf(name).toLower();
    // For example "trip.PNG" in "/tmp/" gives "/tmp/trip.jpg", while "a.JPEG" keeps its name and
    // case.
    const bool jpeg = ext == u".jpg" || ext == u".jpeg" || ext == u".jpe";
    return folder + (jpeg ? name : NameWithoutExtension(name) + QStringLiteral(".jpg"));
}

QualityChoice chooseJpegQuality(const std::function<QByteArray(int)>& encode,
                                std::int64_t maxSize) {
    QualityChoice choice;
    int lo = 0;
    int hi = 100;
    int q = 100;
    QByteArray best;
    // lo always holds a quality that fitted (or 0) and hi one that did not (or 100 untried). For
    // example: 100 too big, 50 fits, 75 too big, 62 fits, 68 too big, 65 fits, 66 too big gives
    // quality 65. If 100 fits first, the search ends after one trial.
    while (hi - lo > 1) {
        QByteArray data = encode(q);
        ++choice.trials;
        // An empty encoding counts as a failed trial, like an oversized one.
        if (!data.isEmpty() && data.size() < maxSize) {
            lo = q;
            // lo only rises, so best is always the encoding of the highest quality that fitted so
            // far.
            best = std::move(data);
        } else {
            hi = q;
        }
        q = lo + (hi - lo) / 2;
    }
    choice.quality = lo;
    if (lo > 0)
        choice.data = std::move(best);
    return choice;
}

PictureResolution sourceResolution(const QByteArray& fileHead, const QImage& decoded) {
    const qsizetype at = jfifOffset(fileHead);
    // A JFIF header with an unknown unit or a zero density yields the default rather than falling
    // back to the decoded picture.
    if (at >= 0) {
        PictureResolution r{byteAt(fileHead, at + 11), word(fileHead, at + 12),
                            word(fileHead, at + 14)};
        if (r.unit <= 2 && r.x > 0 && r.y > 0)
            return r;
        return {};
    }
    if (!decoded.isNull()) {
        // A fresh image's default density is the reference; equal values mean the file gave none.
        const QImage plain(1, 1, QImage::Format_RGB888);
        if (decoded.dotsPerMeterX() > 0 && decoded.dotsPerMeterY() > 0 &&
            (decoded.dotsPerMeterX() != plain.dotsPerMeterX() ||
             decoded.dotsPerMeterY() != plain.dotsPerMeterY())) {
            const auto dpi = [](int dpm) {
                // For example, 11811 dots per metre is 299.99 dpi, rounded to 300; the clamp keeps
                // the value in the two bytes the JFIF header has.
                return std::clamp(int(std::lround(dpm * 0.0254)), 1, 65535);
            };
            return {1, dpi(decoded.dotsPerMeterX()), dpi(decoded.dotsPerMeterY())};
        }
    }
    return {};
}

bool setJfifResolution(QByteArray& jpeg, const PictureResolution& r) {
    const qsizetype at = jfifOffset(jpeg);
    if (at < 0)
        return false;
    char* d = jpeg.data() + at;
    d[11] = char(r.unit);
    d[12] = char((r.x >> 8) & 0xFF);
    d[13] = char(r.x & 0xFF);
    d[14] = char((r.y >> 8) & 0xFF);
    d[15] = char(r.y & 0xFF);
    return true;
}

PalvoFile CreatePalvoFile(TIEFunctions& functions, const QString& source,
                          const PalvoFileOptions& options, const QString& exactTarget) {
    PalvoFile result;
    try {
        const QString path = entryPath(source);
        const QString folder = options.targetFolder.isEmpty()
                                   ? TempFolder()
                                   : IncludeTrailingSeparator(options.targetFolder);
        // Refused before any decoding, because the replacing write would destroy the source.
        if (!exactTarget.isEmpty() && isSameFile(exactTarget, path)) {
            result.error = QStringLiteral("The prepared file would replace its own source");
            return result;
        }
        const int w = options.width;
        const int h = options.height;
        if (w <= 0 || h <= 0 || options.maxSize <= 0) {
            result.error = QStringLiteral("No usable receiver frame or size");
            return result;
        }
        QString loadError;
        const auto previousLog = functions.OnErrorLog;
        // The loader's error callback is swapped for one that keeps the message, so the failure
        // reason can be returned; the previous callback is restored right after loading.
        functions.OnErrorLog = [&](const QString& text) { loadError = text; };
        QImage picture;
        const bool loaded = functions.LoadBitmapFromFile(picture, path, 2 * w, 2 * h, false);
        const bool damaged = functions.LastLoadDamaged();
        functions.OnErrorLog = previousLog;
        if (!loaded || picture.isNull()) {
            result.error =
                loadError.isEmpty() ? QStringLiteral("Could not read the picture") : loadError;
            return result;
        }
        if (damaged) {
            result.error = QStringLiteral("The picture file is truncated or damaged");
            return result;
        }
        // Taken from the decoded picture before it is scaled and replaced below.
        const PictureResolution resolution = sourceResolution(readHead(path), picture);

        if (!functions.FitBitmap(picture, w, h, false, rfLanczos3, false, false, false)) {
            result.error = QStringLiteral("Could not scale the picture");
            return result;
        }
        if (options.autoLevels)
            (void)AutoLevels(picture);
        const QImage placed = composeFrame(picture, w, h, options.background, options.fill);
        // Releases the decoded picture before the encoding trials, so only the framed copy stays
        // in memory.
        picture = QImage();
        if (placed.isNull()) {
            result.error = QStringLiteral("Out of memory");
            return result;
        }

        JpegEncodeOptions coding;
        QualityChoice choice = chooseJpegQuality(
            [&](int quality) {
                // Each trial reuses the same encoding options and changes only the quality.
                coding.quality = quality;
                return encodeJpeg(placed, coding);
            },
            options.maxSize);
        result.trials = choice.trials;
        if (choice.quality == 0) {
            result.error =
                QStringLiteral("The picture can't be brought under %1 bytes").arg(options.maxSize);
            return result;
        }
        // The chosen trial is the file: the resolution takes the same bytes in
        // the JFIF header, so the size stays under the cap.
        (void)setJfifResolution(choice.data, resolution);
        QString writeError;
        const QString written =
            exactTarget.isEmpty()
                ? writeUnderFreeName(palvoTargetName(path, folder), choice.data, writeError)
                : (writeReplacing(exactTarget, choice.data, writeError) ? exactTarget : QString());
        if (written.isEmpty()) {
            result.error = writeError;
            return result;
        }
        result.path = written;
        result.width = placed.width();
        result.height = placed.height();
        result.quality = choice.quality;
        result.bytes = choice.data.size();
        return result;
    } catch (...) {
        // A fresh result, so no fields filled in before the throw are returned.
        PalvoFile failed;
        failed.error = QStringLiteral("Unexpected error");
        return failed;
    }
}

} // namespace palvo
