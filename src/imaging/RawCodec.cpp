/*
 * Decodes camera raw files held in memory into upright RGB888 pictures through LibRaw. decodeRaw
 * opens the buffer, refuses pictures over the pixel budget, and for very small hints first tries
 * the embedded preview: embeddedPreview decodes a JPEG preview at a reduced scale or converts a
 * bitmap one, then turns it by LibRaw's flip code. Otherwise decodeRaw sets the processing
 * parameters, reserves decode memory and runs unpack and dcraw_process. fromProcessed copies
 * LibRaw's processed buffer into a QImage, and ProcessedPtr frees that buffer. Each failure, an
 * exception included, ends in a null image with an error text.
 */
#include "imaging/RawCodec.h"

#include "imaging/ImageFormats.h"
#include "imaging/ImageLimits.h"
#include "imaging/JpegCodec.h"
#include "imaging/MemoryBudget.h"
#include "imaging/Orientation.h"

#include <libraw/libraw.h>

#include <cstring>
#include <memory>

namespace palvo {

namespace {

// LibRaw's flip code: 3 half turn, 5 left, 6 right.
PictureTurn turnForFlip(int flip) {
    // Any other code, 0 among them, leaves the preview as it is.
    switch (flip) {
    case 3:
        return kTurnHalf;
    case 5:
        return kTurnLeft;
    case 6:
        return kTurnRight;
    default:
        return kTurnNone;
    }
}

QImage fromProcessed(const libraw_processed_image_t* p) {
    // Only 8-bit, three-colour bitmaps are taken, and the buffer must hold width x height x 3
    // bytes so the row copies below stay inside p->data; 4000 x 3000 needs 36,000,000 bytes. A
    // null p also gives a null image.
    if (!p || p->type != LIBRAW_IMAGE_BITMAP || p->colors != 3 || p->bits != 8 ||
        !withinPixelBudget(p->width, p->height) ||
        std::size_t(p->width) * p->height * 3 > p->data_size) {
        return {};
    }
    QImage image(p->width, p->height, QImage::Format_RGB888);
    if (image.isNull()) {
        return image;
    }
    // The copy goes row by row because QImage pads each scan line to four bytes, while LibRaw's
    // rows are packed: a 101-pixel row is 303 bytes in p->data and 304 in the image.
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(image.scanLine(y), p->data + std::size_t(y) * p->width * 3,
                    std::size_t(p->width) * 3);
    }
    return image;
}

struct ProcessedDeleter {
    // dcraw_clear_mem is LibRaw's release for the dcraw_make_mem_* buffers, so every return path
    // frees them through the unique_ptr.
    void operator()(libraw_processed_image_t* p) const { LibRaw::dcraw_clear_mem(p); }
};
using ProcessedPtr = std::unique_ptr<libraw_processed_image_t, ProcessedDeleter>;

QImage embeddedPreview(LibRaw& raw, const RawDecodeOptions& options) {
    // With no readable preview the result is null, and decodeRaw goes on to the full decode.
    if (raw.unpack_thumb() != LIBRAW_SUCCESS) {
        return {};
    }
    const libraw_thumbnail_t& thumb = raw.imgdata.thumbnail;
    QImage image;
    if (thumb.tformat == LIBRAW_THUMBNAIL_JPEG && thumb.thumb && thumb.tlength > 0) {
        const QByteArray jpeg(thumb.thumb, qsizetype(thumb.tlength));
        JpegHeader header;
        // The scale comes from the preview's own header size and the hints, so a large preview is
        // not decoded whole.
        if (readJpegHeader(jpeg, header)) {
            image = decodeJpeg(jpeg, chooseJpegScale(header.width, header.height, options.widthHint,
                                                     options.heightHint))
                        .image;
        }
    } else if (thumb.tformat == LIBRAW_THUMBNAIL_BITMAP) {
        int error = 0;
        // The error code is not read; a null buffer makes fromProcessed return a null image.
        ProcessedPtr p(raw.dcraw_make_mem_thumb(&error));
        image = fromProcessed(p.get());
    }
    // The preview is stored as the sensor saw it, so the camera's turn is applied here; the full
    // decode gets it from LibRaw instead.
    return applyTurn(image, turnForFlip(raw.imgdata.sizes.flip));
}

} // namespace

RawDecoded decodeRaw(const QByteArray& bytes, const RawDecodeOptions& options) {
    RawDecoded result;
    try {
        auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
        QByteArray data = bytes; // LibRaw reads from the buffer for its whole life
        if (raw->open_buffer(data.data(), std::size_t(data.size())) != LIBRAW_SUCCESS) {
            result.error = QStringLiteral("Not a camera raw file");
            return result;
        }
        const auto& sizes = raw->imgdata.sizes;
        // Both the sensor size and the output size are checked before any pixels are unpacked.
        if (!withinPixelBudget(sizes.raw_width, sizes.raw_height) ||
            !withinPixelBudget(sizes.width, sizes.height)) {
            result.error = QStringLiteral("Picture too large");
            return result;
        }
        // Both hints must be positive and at most 150 x 100; 160 x 90 is not tiny because the
        // width is over 150.
        const bool tiny = options.widthHint > 0 && options.heightHint > 0 &&
                          options.widthHint <= 150 && options.heightHint <= 100;
        if (tiny) {
            result.image = embeddedPreview(*raw, options);
            // A preview of one pixel or less on a side counts as missing, and the full decode
            // below runs instead.
            if (result.image.width() > 1 && result.image.height() > 1) {
                return result;
            }
        }
        auto& params = raw->imgdata.params;
        if (options.bestDisplay) {
            // Display curve: exponent 0.6 with the usual linear toe, and the
            // levels as the camera recorded them (no automatic brightening).
            params.gamm[0] = 0.6;
            params.gamm[1] = 4.5;
            params.no_auto_bright = 1;
            params.bright = 1.0f;
            params.aber[0] = 1.0;
            params.aber[2] = 1.0;
            params.user_qual = 0; // linear interpolation: the quick one
            // The white balance is worked out from the picture, not taken from the camera's
            // record.
            params.use_auto_wb = 1;
            params.use_camera_wb = 0;
            params.four_color_rgb = 0;
        }
        // Eight bits per sample is what fromProcessed accepts; anything else would be refused
        // there.
        params.output_bps = 8;
        // Half size halves each side, so the working picture has a quarter of the pixels.
        params.half_size = options.widthHint > 0 && options.heightHint > 0 &&
                                   options.widthHint <= 1800 && options.heightHint <= 1400
                               ? 1
                               : 0;
        // The raw samples, LibRaw's four-channel working picture and the
        // 8-bit result count against the process's decode budget.
        const std::int64_t working =
            std::int64_t(sizes.width) * sizes.height / (params.half_size ? 4 : 1);
        // Raw samples take 2 bytes each, the working picture 8 per pixel and the result 3, plus 3
        // more. For a 6000 x 4000 sensor at half size: 48,000,000 + 6,000,000 x 14 = 132,000,000
        // bytes, held until the try block ends.
        const MemoryBudget::Reservation reservation = decodeMemoryBudget().reserve(
            std::int64_t(sizes.raw_width) * sizes.raw_height * 2 + working * (8 + 3 + 3));
        // unpack must come before dcraw_process, which works on the unpacked samples.
        if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS) {
            result.error = QStringLiteral("Cannot decode the camera raw file");
            return result;
        }
        int error = 0;
        ProcessedPtr p(raw->dcraw_make_mem_image(&error));
        result.image = fromProcessed(p.get()); // LibRaw has applied the camera's turn
        if (result.image.isNull()) {
            result.error = QStringLiteral("Cannot decode the camera raw file");
        }
    } catch (...) {
        // An exception may strike after the image was set, so it is cleared to keep the rule that
        // a failure has a null image.
        result.image = QImage();
        result.error = QStringLiteral("Cannot decode the camera raw file");
    }
    return result;
}

} // namespace palvo
