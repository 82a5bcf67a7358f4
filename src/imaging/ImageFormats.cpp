/*
 * Reads picture files into memory, identifies their kind by leading bytes or by extension, decodes
 * them to upright 24-bit RGB and encodes pictures back into file bytes. PNG goes through its own
 * codec. The other kinds go through QImageReader, held to pixel and memory budgets, reduced by a
 * whole factor when size hints allow, then turned by any EXIF orientation found in a TIFF or PNG
 * container. prepareImageReaders must run before a Qt reader is used; readPictureHeader and
 * decodePicture call it, and its work happens once per process. GIF output goes through giflib
 * after a median-cut reduction to at most 256 colours, and the remaining writable kinds use
 * QImageWriter.
 */
#include "imaging/ImageFormats.h"

#include "imaging/ExifData.h"
#include "imaging/ImageLimits.h"
#include "imaging/MemoryBudget.h"
#include "imaging/Orientation.h"
#include "imaging/PngCodec.h"
#include "imaging/Resample.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QPainter>

#include <dlfcn.h>
#include <gif_lib.h>

#include <cstdarg>
#include <cstdio>

#include <cstring>
#include <mutex>
#include <vector>

namespace palvo {

namespace {

// Pixel cap for reduceTo256Colours; its four byte planes cost four bytes a pixel, so at this cap
// that is 256,000,000 bytes on top of the picture.
constexpr std::int64_t kMaxPaletteReductionPixels = 64'000'000;

// JPEG and PCX get nullptr here, so the Qt-based header read, decode and encode below refuse them.
const char* qtFormatName(int fileType) {
    switch (fileType) {
    case ioTIFF:
        return "tiff";
    case ioGIF:
        return "gif";
    case ioBMP:
        return "bmp";
    case ioICO:
        return "ico";
    case ioCUR:
        return "cur";
    case ioPNG:
        return "png";
    case ioTGA:
        return "tga";
    case ioPXM:
        return "ppm";
    default:
        return nullptr;
    }
}

// The length is passed in because several signatures contain zero bytes; a shorter array never
// matches.
bool startsWith(const QByteArray& bytes, const char* magic, qsizetype length) {
    return bytes.size() >= length && std::memcmp(bytes.constData(), magic, size_t(length)) == 0;
}

// TGA has no signature: judge the fixed header fields.
bool looksLikeTga(const QByteArray& bytes) {
    // 18 bytes is the fixed TGA header; the width and height are little-endian 16-bit fields at
    // offsets 12 and 14.
    if (bytes.size() < 18) {
        return false;
    }
    const auto* h = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int colorMapType = h[1];
    const int imageType = h[2];
    const int depth = h[16];
    const bool typeOk = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 ||
                        imageType == 10 || imageType == 11;
    const bool depthOk = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    const int width = h[12] | (h[13] << 8);
    const int height = h[14] | (h[15] << 8);
    return colorMapType <= 1 && typeOk && depthOk && width > 0 && height > 0;
}

// RGB32 and RGBX8888 count as 24 bits because their fourth byte carries no data; any format not
// listed counts as 32.
int bitsOfFormat(QImage::Format format) {
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return 8;
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
    case QImage::Format_RGB444:
        return 16;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGB32:
    case QImage::Format_RGBX8888:
        return 24;
    case QImage::Format_Invalid:
        return 0;
    default:
        return 32;
    }
}

} // namespace

namespace {

Q_LOGGING_CATEGORY(lcTiff, "palvo.tiff")

// libtiff's message handler type (module, printf format, arguments).
using TiffHandler = void (*)(const char*, const char*, va_list);

// Text longer than the 512-byte buffer is cut off; a null module is shown as "libtiff".
void tiffMessage(const char* module, const char* format, va_list arguments) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    qCInfo(lcTiff, "%s: %s", module ? module : "libtiff", text);
}

// Qt's TIFF reader leaves libtiff's handlers alone, and those print every
// remark about a file straight to standard error. The handlers are
// process-wide: set ours in the library the reader loads (when it is there).
void routeTiffMessages() {
    // RTLD_LOCAL keeps the symbols out of the global namespace; when the library is absent nothing
    // changes and libtiff keeps its default handlers.
    void* library = dlopen("libtiff.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        return;
    }
    using SetHandler = TiffHandler (*)(TiffHandler);
    // A missing setter is skipped, so one handler can be set without the other; the previous
    // handler each setter returns is dropped.
    for (const char* name : {"TIFFSetWarningHandler", "TIFFSetErrorHandler"}) {
        if (auto set = reinterpret_cast<SetHandler>(dlsym(library, name))) {
            (void)set(tiffMessage);
        }
    }
    // The library stays loaded: the reader plug-in uses it for the rest of
    // the run.
}

} // namespace

// std::call_once makes concurrent first callers wait, so no reader starts before the allocation
// limit and message routing are in place.
void prepareImageReaders() {
    static std::once_flag once;
    std::call_once(once, [] {
        QImageReader::setAllocationLimit(kQtAllocationLimitMB);
        routeTiffMessages();
    });
}

// Returns the whole file, or an empty array with error set: not a regular file or not openable,
// zero length, or over kMaxPictureFileBytes.
QByteArray readPictureFile(const QString& fileName, QString& error) {
    QFile file(fileName);
    const QFileInfo info(fileName);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot open the file");
        return {};
    }
    if (file.size() < 1) {
        error = QStringLiteral("The file is empty");
        return {};
    }
    if (file.size() > kMaxPictureFileBytes) {
        error = QStringLiteral("The file is too large");
        return {};
    }
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) {
        error = QStringLiteral("Cannot read the file");
    }
    return bytes;
}

// Checked in a fixed order, with TGA last because it has no signature and is judged only by header
// fields. Each kind also needs enough bytes for its header: 26 for BMP, 22 for ICO and CUR, 128
// for PCX. For example "P6\n" gives ioPXM, while "P7" matches nothing.
int detectFileType(const QByteArray& bytes) {
    if (startsWith(bytes, "\xFF\xD8\xFF", 3)) {
        return ioJPEG;
    }
    if (startsWith(bytes, "\x89PNG\r\n\x1A\n", 8)) {
        return ioPNG;
    }
    if (startsWith(bytes, "GIF87a", 6) || startsWith(bytes, "GIF89a", 6)) {
        return ioGIF;
    }
    if (startsWith(bytes, "II*\0", 4) || startsWith(bytes, "MM\0*", 4)) {
        return ioTIFF;
    }
    if (startsWith(bytes, "BM", 2) && bytes.size() >= 26) {
        return ioBMP;
    }
    if (startsWith(bytes, "\0\0\1\0", 4) && bytes.size() >= 22) {
        return ioICO;
    }
    if (startsWith(bytes, "\0\0\2\0", 4) && bytes.size() >= 22) {
        return ioCUR;
    }
    if (bytes.size() >= 128 && bytes[0] == '\x0A' && uchar(bytes[1]) <= 5 && bytes[2] == '\x01') {
        return ioPCX;
    }
    if (bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6' &&
        QByteArray(" \t\r\n").contains(bytes[2])) {
        return ioPXM;
    }
    if (looksLikeTga(bytes)) {
        return ioTGA;
    }
    return ioUnknown;
}

// Case-insensitive: "Photo.JPG" gives ioJPEG, and a missing or unknown extension gives ioUnknown.
int fileTypeForExtension(const QString& fileName) {
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == u"jpg" || ext == u"jpeg" || ext == u"jpe") {
        return ioJPEG;
    }
    if (ext == u"tif" || ext == u"tiff") {
        return ioTIFF;
    }
    if (ext == u"gif") {
        return ioGIF;
    }
    if (ext == u"bmp" || ext == u"dib") {
        return ioBMP;
    }
    if (ext == u"png") {
        return ioPNG;
    }
    if (ext == u"ico") {
        return ioICO;
    }
    if (ext == u"cur") {
        return ioCUR;
    }
    if (ext == u"pcx") {
        return ioPCX;
    }
    if (ext == u"tga") {
        return ioTGA;
    }
    if (ext == u"ppm" || ext == u"pgm" || ext == u"pbm" || ext == u"pnm") {
        return ioPXM;
    }
    return ioUnknown;
}

// Pictures with alpha are drawn over white, so transparent pixels come out white rather than as
// whatever colour they store; if the RGB888 picture can't be allocated, the null image is
// returned.
QImage toRgb24(const QImage& image) {
    if (image.isNull() || image.format() == QImage::Format_RGB888) {
        return image;
    }
    if (!image.hasAlphaChannel()) {
        return image.convertToFormat(QImage::Format_RGB888);
    }
    QImage result(image.size(), QImage::Format_RGB888);
    if (result.isNull()) {
        return result;
    }
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.drawImage(0, 0, image);
    painter.end();
    return result;
}

// Autodetection is off so the reader parses only as the given kind.
bool readPictureHeader(const QByteArray& bytes, int fileType, QSize& size, int& bitsPerPixel) {
    if (fileType == ioPNG) {
        return readPngHeader(bytes, size, bitsPerPixel);
    }
    prepareImageReaders();
    const char* format = qtFormatName(fileType);
    if (!format) {
        return false;
    }
    QByteArray copy = bytes; // QBuffer needs a non-const array; shares the data
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    if (!reader.canRead()) {
        return false;
    }
    size = reader.size();
    bitsPerPixel = bitsOfFormat(reader.imageFormat());
    if (fileType == ioGIF && bytes.size() > 10) {
        // The global colour table size: 2^(n + 1) colours.
        bitsPerPixel = (uchar(bytes[10]) & 0x80) ? (uchar(bytes[10]) & 7) + 1 : 8;
    }
    return size.isValid();
}

namespace {

// Bytes a whole decode through Qt holds at its peak: the reader's picture and
// its 24-bit copy.
std::int64_t qtDecodeBytes(const QSize& size, int bitsPerPixel) {
    // Per pixel: 4 (or 8) bytes for the reader's picture plus 3 for the 24-bit copy; 4000 x 3000
    // at 24 bits reserves 12,000,000 x 7 = 84,000,000 bytes.
    const std::int64_t pixels = std::int64_t(size.width()) * size.height();
    return pixels * ((bitsPerPixel > 32 ? 8 : 4) + 3);
}

// The picture as 24-bit RGB reduced by a whole factor, converted a strip of
// rows at a time so no full-size copy is made.
QImage reducedRgb24(const QImage& image, int factor) {
    if (factor <= 1) {
        return toRgb24(image);
    }
    BoxReducer reducer(image.width(), image.height(), factor);
    constexpr int kStrip = 64;
    // Each pass copies and converts at most 64 rows; the loop stops once reducer.result() is null,
    // and that null result is what gets returned.
    for (int y = 0; y < image.height() && !reducer.result().isNull(); y += kStrip) {
        const QImage strip =
            toRgb24(image.copy(0, y, image.width(), std::min(kStrip, image.height() - y)));
        if (strip.isNull()) {
            return {};
        }
        for (int i = 0; i < strip.height(); ++i) {
            reducer.addRow(strip.constScanLine(i));
        }
    }
    QImage result = reducer.result();
    result.setDotsPerMeterX(image.dotsPerMeterX());
    result.setDotsPerMeterY(image.dotsPerMeterY());
    return result;
}

} // namespace

DecodedPicture decodePicture(const QByteArray& bytes, int fileType, int widthHint, int heightHint) {
    DecodedPicture result;
    result.fileType = fileType;
    const char* format = qtFormatName(fileType);
    if (!format) {
        result.error = QStringLiteral("Unsupported picture format");
        return result;
    }
    // Only TIFF and PNG containers are searched for an EXIF orientation; other kinds keep the
    // stored orientation through an empty PictureTurn.
    const bool turnable = fileType == ioTIFF || fileType == ioPNG;
    const PictureTurn turn =
        turnable ? turnForOrientation(containerExifOrientation(bytes)) : PictureTurn{};
    // The hints describe the upright picture; the reduction works on the
    // stored one.
    if (turn.transpose) {
        // With a quarter turn, an 800 x 600 upright hint becomes 600 x 800 against the stored
        // rows.
        std::swap(widthHint, heightHint);
    }
    if (fileType == ioPNG) {
        PngDecoded png = decodePngReduced(bytes, widthHint, heightHint);
        if (png.image.isNull()) {
            result.error = png.error;
            return result;
        }
        QSize size;
        int bits = 24;
        (void)readPngHeader(bytes, size, bits);
        result.bitsPerPixel = bits;
        result.image = applyTurn(png.image, turn);
        return result;
    }
    prepareImageReaders();
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    // Orientation is applied once, by applyTurn; letting Qt turn the picture too would turn it
    // twice.
    reader.setAutoTransform(false);
    if (!reader.canRead()) {
        result.error = QStringLiteral("Not a picture of this kind");
        return result;
    }
    const QSize size = reader.size();
    // A known size is refused before any pixel is decoded.
    if (size.isValid() && !withinPixelBudget(size.width(), size.height())) {
        result.error = QStringLiteral("Picture too large");
        return result;
    }
    // A reader that can't tell its size up front is held to the pixel budget.
    const MemoryBudget::Reservation reservation = decodeMemoryBudget().reserve(
        size.isValid() ? qtDecodeBytes(size, bitsOfFormat(reader.imageFormat()))
                       : kMaxPicturePixels * 7);
    // The reservation lasts until return, covering the read and the reduction; with no size known
    // it takes 7 bytes a pixel for the largest allowed picture.
    QImage image = reader.read();
    if (image.isNull()) {
        result.error = reader.errorString();
        return result;
    }
    // Checked again because the header may give no size, or one that differs from the decoded
    // picture.
    if (!withinPixelBudget(image.width(), image.height())) {
        result.error = QStringLiteral("Picture too large");
        return result;
    }
    result.bitsPerPixel = bitsOfFormat(image.format());
    result.image =
        reducedRgb24(image, hintedReduction(image.width(), image.height(), widthHint, heightHint));
    // The full-size decode is released before turning, so it never sits beside applyTurn's copy.
    image = QImage();
    if (result.image.isNull()) {
        result.error = QStringLiteral("Not enough memory for the picture");
        return result;
    }
    result.image = applyTurn(result.image, turn);
    return result;
}

QImage reduceTo256Colours(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    // A palette picture with at most 256 entries is returned untouched; other pictures go through
    // RGB planes and GifQuantizeBuffer.
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() <= 256) {
        return image;
    }
    // The median cut works on separate planes: four bytes a pixel on top of
    // the picture. Palette pictures this large make no sense anyway.
    if (std::int64_t(image.width()) * image.height() > kMaxPaletteReductionPixels) {
        return {};
    }
    const QImage rgb = toRgb24(image);
    const int w = rgb.width();
    const int h = rgb.height();
    const std::size_t n = std::size_t(w) * std::size_t(h);
    std::vector<GifByteType> r(n), g(n), b(n), indices(n);
    for (int y = 0; y < h; ++y) {
        const uchar* p = rgb.constScanLine(y);
        for (int x = 0; x < w; ++x, p += 3) {
            const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
            r[i] = p[0];
            g[i] = p[1];
            b[i] = p[2];
        }
    }
    // Goes in as the largest palette allowed and is read back as the number of entries to put in
    // the colour table.
    int colours = 256;
    GifColorType palette[256];
    if (GifQuantizeBuffer(unsigned(w), unsigned(h), &colours, r.data(), g.data(), b.data(),
                          indices.data(), palette) != GIF_OK) {
        return {};
    }
    QImage result(w, h, QImage::Format_Indexed8);
    if (result.isNull()) {
        return result;
    }
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i) {
        table.append(qRgb(palette[i].Red, palette[i].Green, palette[i].Blue));
    }
    result.setColorTable(table);
    // Rows are copied one at a time because QImage pads each scan line to four bytes: width 3 has
    // a stride of 4.
    for (int y = 0; y < h; ++y) {
        std::memcpy(result.scanLine(y), indices.data() + std::size_t(y) * std::size_t(w),
                    std::size_t(w));
    }
    return result;
}

namespace {

// giflib output callback: appends to the QByteArray held in UserData and reports every byte as
// written.
int writeToArray(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

QByteArray encodeGif(const QImage& image) {
    QImage indexed = reduceTo256Colours(image);
    // GIF stores width and height in 16-bit fields, hence the 65535 limit.
    if (indexed.isNull() || indexed.width() > 65535 || indexed.height() > 65535) {
        return {};
    }
    // A GIF palette has a power-of-two size of at least 2.
    int mapSize = 2;
    // 200 colours give a 256-entry map, 3 give 4 and 1 gives 2; entries beyond the palette are
    // filled with black.
    while (mapSize < indexed.colorCount()) {
        mapSize *= 2;
    }
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writeToArray, &error);
    if (!gif) {
        return {};
    }
    ColorMapObject* map = GifMakeMapObject(mapSize, nullptr);
    bool ok = map != nullptr;
    if (ok) {
        for (int i = 0; i < mapSize; ++i) {
            const QRgb c = i < indexed.colorCount() ? indexed.color(i) : qRgb(0, 0, 0);
            map->Colors[i] = {GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
        }
        // Colour resolution 8, background index 0 and the global map; the single frame is not
        // interlaced and has no local map.
        ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) ==
                 GIF_OK;
        for (int y = 0; ok && y < indexed.height(); ++y) {
            ok = EGifPutLine(gif, indexed.scanLine(y), indexed.width()) == GIF_OK;
        }
    }
    // The file is closed even after a failed step, and a failed close fails the whole encode.
    if (EGifCloseFile(gif, &error) != GIF_OK) {
        ok = false;
    }
    GifFreeMapObject(map);
    return ok ? out : QByteArray();
}

} // namespace

// Null pictures, CUR, and kinds without a Qt name give an empty array; GIF goes through giflib,
// and the rest are written into memory by QImageWriter.
QByteArray encodePicture(const QImage& image, int fileType) {
    if (image.isNull()) {
        return {};
    }
    if (fileType == ioGIF) {
        return encodeGif(image);
    }
    const char* format = qtFormatName(fileType);
    if (!format || fileType == ioCUR) {
        return {};
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.canWrite() || !writer.write(image)) {
        return {};
    }
    return out;
}

} // namespace palvo
