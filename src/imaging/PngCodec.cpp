/*
 * Decodes PNG bytes held in memory through libpng, which reads from a Source cursor and reports
 * errors by a longjmp back to a setjmp point. readPngHeader reads only the header, giving the size
 * and a bits-per-pixel class. decodePngReduced expands every layout to 8-bit RGB or RGBA and
 * reserves its memory from the process decode budget. It then feeds rows a strip at a time into a
 * BoxReducer that shrinks by hintedReduction's factor, flattening RGBA strips to 24-bit first.
 * Everything that must outlive a jump lives in DecodeState, owned by the caller of readRows.
 */
#include "imaging/PngCodec.h"

#include "imaging/ImageFormats.h"
#include "imaging/ImageLimits.h"
#include "imaging/MemoryBudget.h"
#include "imaging/Resample.h"

#include <QLoggingCategory>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace palvo {

namespace {

Q_LOGGING_CATEGORY(lcPng, "palvo.png")

struct Source {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    // Filled by onError just before the jump; readRows turns it into the error text.
    char error[200] = {};
};

void readData(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // position never exceeds size, so the subtraction cannot wrap. A read past the end becomes a
    // libpng error, which jumps.
    if (length > source->size - source->position) {
        png_error(png, "The file ends early");
    }
    std::memcpy(out, source->data + source->position, length);
    source->position += length;
}

void onError(png_structp png, png_const_charp message) {
    auto* source = static_cast<Source*>(png_get_error_ptr(png));
    // snprintf truncates to the buffer. png_longjmp does not return, so the error handler never
    // returns to libpng.
    std::snprintf(source->error, sizeof source->error, "%s", message ? message : "PNG error");
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp message) {
    qCInfo(lcPng, "libpng warning: %s", message ? message : "");
}

// Owns libpng's structures for one read.
struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    explicit Reader(Source& source) {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onError, onWarning);
        // If the read struct cannot be made, info stays null; callers test info alone, which
        // covers both failures.
        if (png) {
            info = png_create_info_struct(png);
            png_set_read_fn(png, &source, readData);
        }
    }
    ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
};

bool isPng(const QByteArray& bytes) {
    // The PNG signature is 8 bytes.
    return bytes.size() >= 8 &&
           png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.constData()), 0, 8) == 0;
}

} // namespace

bool readPngHeader(const QByteArray& bytes, QSize& size, int& bitsPerPixel) {
    size = QSize();
    bitsPerPixel = 0;
    if (!isPng(bytes)) {
        return false;
    }
    Source source{reinterpret_cast<const unsigned char*>(bytes.constData()),
                  std::size_t(bytes.size())};
    Reader reader(source);
    if (!reader.info) {
        return false;
    }
    // A libpng error inside png_read_info lands here, with size and bitsPerPixel still cleared.
    if (setjmp(png_jmpbuf(reader.png))) {
        return false;
    }
    png_read_info(reader.png, reader.info);
    size = QSize(int(png_get_image_width(reader.png, reader.info)),
                 int(png_get_image_height(reader.png, reader.info)));
    const int depth = png_get_bit_depth(reader.png, reader.info);
    const int type = png_get_color_type(reader.png, reader.info);
    const bool transparentColour = png_get_valid(reader.png, reader.info, PNG_INFO_tRNS) != 0;
    // Grey at 2 or 4 bits counts as 8, and 16-bit grey as 32. Palettes are 1 or 8.
    if (type == PNG_COLOR_TYPE_GRAY) {
        bitsPerPixel = depth == 1 ? 1 : depth == 16 ? 32 : 8;
    } else if (type == PNG_COLOR_TYPE_PALETTE) {
        bitsPerPixel = depth == 1 ? 1 : 8;
    } else if (depth == 16 || (type & PNG_COLOR_MASK_ALPHA) != 0 || transparentColour) {
        bitsPerPixel = 32;
    } else {
        bitsPerPixel = 24;
    }
    // A header read with a zero width or height still reports false.
    return size.width() > 0 && size.height() > 0;
}

namespace {

// What one decode builds; kept outside the function that holds the jump
// point, so a jump leaves every part of it in a defined state.
struct DecodeState {
    std::optional<BoxReducer> reducer;
    std::vector<png_byte> rows; // one row, or every row of an interlaced file
    std::vector<png_bytep> rowPointers;
    // Released when DecodeState is destroyed in decodePngReduced, after the result has been taken.
    MemoryBudget::Reservation reservation;
    QString error;
};

// Reads the rows into state.reducer; false with state.error on failure.
bool readRows(Reader& reader, Source& source, DecodeState& state, int widthHint, int heightHint) {
    png_structp png = reader.png;
    png_infop info = reader.info;
    // Every libpng call below may jump back here, carrying the message onError stored.
    if (setjmp(png_jmpbuf(png))) {
        state.error = QString::fromUtf8(source.error);
        return false;
    }
    png_read_info(png, info);
    const int width = int(png_get_image_width(png, info));
    const int height = int(png_get_image_height(png, info));
    // Checked before anything is reserved or allocated.
    if (!withinPixelBudget(width, height)) {
        state.error = QStringLiteral("Picture too large");
        return false;
    }
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (interlaced) {
        (void)png_set_interlace_handling(png);
    }
    // After these transforms, valid input is 8-bit with 3 or 4 channels; the test below rejects
    // anything else.
    png_set_expand(png); // palette to RGB, small grey to 8 bits, transparent colour to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    if ((channels != 3 && channels != 4) || png_get_bit_depth(png, info) != 8) {
        state.error = QStringLiteral("Unsupported PNG layout");
        return false;
    }
    const int factor = hintedReduction(width, height, widthHint, heightHint);
    // Example: 1000×750 with factor 4 gives 250×188 = 47,000 output pixels.
    const std::int64_t outPixels =
        std::int64_t((width + factor - 1) / factor) * std::int64_t((height + factor - 1) / factor);
    // Rows are read and converted a strip at a time; an interlaced file can
    // only be read whole.
    constexpr int kStrip = 64;
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    const std::size_t rowsKept = std::size_t(interlaced ? height : std::min(height, kStrip));
    // Covers the RGB output, the rows kept, and one 24-bit strip for the RGBA conversion. Example:
    // a non-interlaced 1000-wide RGBA file at factor 4 (with 750 rows) reserves
    // 141,000+256,000+192,000 bytes. The reservation is taken before anything is allocated, and it
    // blocks until the budget has room.
    state.reservation = decodeMemoryBudget().reserve(
        outPixels * 3 + std::int64_t(rowBytes * rowsKept) + std::int64_t(width) * kStrip * 3);
    state.reducer.emplace(width, height, factor);
    try {
        state.rows.resize(rowBytes * rowsKept);
        state.rowPointers.resize(rowsKept);
    } catch (const std::bad_alloc&) {
        state.error = QStringLiteral("Not enough memory for the picture");
        return false;
    }
    if (state.reducer->result().isNull()) {
        state.error = QStringLiteral("Not enough memory for the picture");
        return false;
    }
    for (std::size_t i = 0; i < rowsKept; ++i) {
        // rows is never resized after this, so these pointers stay valid for the whole decode.
        state.rowPointers[i] = state.rows.data() + i * rowBytes;
    }
    if (interlaced) {
        png_read_image(png, state.rowPointers.data()); // may jump
    }
    for (int y = 0; y < height; y += kStrip) {
        const int count = std::min(kStrip, height - y);
        // An interlaced file keeps every row, so a strip starts at row y. A plain file reuses the
        // buffer from its first row.
        const std::size_t first = interlaced ? std::size_t(y) : 0;
        if (!interlaced) {
            // May jump: nothing with a destructor is alive at this point.
            for (int i = 0; i < count; ++i) {
                png_read_row(png, state.rowPointers[std::size_t(i)], nullptr);
            }
        }
        if (channels == 3) {
            for (int i = 0; i < count; ++i) {
                state.reducer->addRow(state.rowPointers[first + std::size_t(i)]);
            }
            continue;
        }
        // Transparency over white, by the same rule as every other reader.
        const QImage rgb = toRgb24(QImage(state.rowPointers[first], width, count,
                                          qsizetype(rowBytes), QImage::Format_RGBA8888));
        if (rgb.isNull()) {
            state.error = QStringLiteral("Not enough memory for the picture");
            return false;
        }
        for (int i = 0; i < count; ++i) {
            state.reducer->addRow(rgb.constScanLine(i));
        }
    }
    png_uint_32 xPerMetre = 0;
    png_uint_32 yPerMetre = 0;
    int unit = 0;
    // Only resolutions in metres are used. The 0x7FFFFFFF limit keeps the int cast exact.
    if (png_get_pHYs(png, info, &xPerMetre, &yPerMetre, &unit) && unit == PNG_RESOLUTION_METER &&
        xPerMetre > 0 && yPerMetre > 0 && xPerMetre <= 0x7FFFFFFF && yPerMetre <= 0x7FFFFFFF) {
        state.reducer->result().setDotsPerMeterX(int(xPerMetre));
        state.reducer->result().setDotsPerMeterY(int(yPerMetre));
    }
    return true;
}

} // namespace

PngDecoded decodePngReduced(const QByteArray& bytes, int widthHint, int heightHint) {
    PngDecoded result;
    if (!isPng(bytes)) {
        result.error = QStringLiteral("Not a PNG file");
        return result;
    }
    Source source{reinterpret_cast<const unsigned char*>(bytes.constData()),
                  std::size_t(bytes.size())};
    Reader reader(source);
    if (!reader.info) {
        result.error = QStringLiteral("Not enough memory for the picture");
        return result;
    }
    // Declared outside readRows' jump point, so its members are destroyed normally even after a
    // jump.
    DecodeState state;
    if (!readRows(reader, source, state, widthHint, heightHint)) {
        result.error = state.error;
        return result;
    }
    // readRows only returns true after emplacing the reducer, so it holds a value here.
    result.image = state.reducer->result();
    return result;
}

} // namespace palvo
