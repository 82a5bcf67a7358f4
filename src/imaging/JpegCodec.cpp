/*
 * Decodes and encodes JPEG data in memory through libjpeg, and reads JPEG headers. Every entry
 * point installs ErrorManager and calls setjmp before any libjpeg call that can fail. A libjpeg
 * fatal error, or one of this file's own refusals, then longjmps back to a cleanup branch that
 * destroys the libjpeg object and reports failure. After the header is read, decodeJpeg checks the
 * pixel count, the coefficient memory and a decompression-bomb heuristic. It then reserves the
 * bytes from decodeMemoryBudget before allocating the output, and DecodeState holds that
 * reservation until the function returns.
 */
#include "imaging/JpegCodec.h"

#include "imaging/ImageLimits.h"
#include "imaging/JpegMarkers.h"
#include "imaging/MemoryBudget.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace palvo {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the setjmp of the running call. Only plain data lives
// between the setjmp and a jump; C++ objects are declared before it and are
// reached through pointers.
struct ErrorManager {
    // Must stay the first member, because libjpeg keeps only a pointer to it and the callbacks
    // cast that pointer back to ErrorManager.
    jpeg_error_mgr pub;
    // Target of every longjmp, set by the setjmp in readJpegHeader, decodeJpeg or encodeJpeg.
    std::jmp_buf jump;
    // Text of the last fatal error, filled by errorExit or by snprintf before a manual longjmp;
    // decodeJpeg reports it only when no row was decoded.
    char message[JMSG_LENGTH_MAX];
    // decodeJpeg marks a fully decoded picture damaged when this is above zero.
    int warnings;
};

// Formats the message first, because the cleanup branch destroys cinfo before the message is read.
[[noreturn]] void errorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Negative levels are warnings and are counted; non-negative trace levels are ignored, and nothing
// is printed.
void emitMessage(j_common_ptr cinfo, int level) {
    if (level < 0) {
        ++reinterpret_cast<ErrorManager*>(cinfo->err)->warnings;
    }
}

// Empty so that libjpeg writes nothing to standard error.
void outputMessage(j_common_ptr) {}

// jpeg_std_error fills in the default handlers, so the overrides must come after it or the
// defaults would print and exit on error.
void installErrorManager(jpeg_common_struct* cinfo, ErrorManager& err) {
    cinfo->err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.emit_message = emitMessage;
    err.pub.output_message = outputMessage;
    err.message[0] = '\0';
    err.warnings = 0;
}

// Stops files with a hostile number of scans (each costs a pass over the
// whole coefficient buffer).
void limitScans(j_common_ptr cinfo) {
    // libjpeg calls this progress monitor periodically while it decodes; input_scan_number counts
    // the scans consumed so far.
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "Too many scans in the JPEG file");
        std::longjmp(err->jump, 1);
    }
}

// The memory of the whole-picture coefficient buffer that progressive and
// multi-scan files need, in bytes.
std::int64_t coefficientBufferBytes(const jpeg_decompress_struct& cinfo) {
    std::int64_t total = 0;
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
        const jpeg_component_info& comp = cinfo.comp_info[ci];
        // Block counts are rounded up to whole sampling units: 5 blocks across with h_samp_factor
        // 2 give (5+1)/2*2 = 6.
        const std::int64_t hBlocks = (std::int64_t(comp.width_in_blocks) + comp.h_samp_factor - 1) /
                                     comp.h_samp_factor * comp.h_samp_factor;
        const std::int64_t vBlocks =
            (std::int64_t(comp.height_in_blocks) + comp.v_samp_factor - 1) / comp.v_samp_factor *
            comp.v_samp_factor;
        total += hBlocks * vBlocks * std::int64_t(sizeof(JBLOCK));
    }
    return total;
}

// Reference table that estimateJpegQuality scales for each quality and compares with a file's
// table 0.
const unsigned short kStdLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// Multiplies each colour channel by the key channel. Without an Adobe marker the samples are
// inverted first, so that for both kinds of file 255 means no ink.
void cmykRowToRgb(const JSAMPLE* cmyk, unsigned char* rgb, int width, bool inverted) {
    for (int x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Example: c = 255 and k = 128 give 255 * 128 / 255 = 128 for red.
        rgb[0] = static_cast<unsigned char>(c * k / 255);
        rgb[1] = static_cast<unsigned char>(m * k / 255);
        rgb[2] = static_cast<unsigned char>(y * k / 255);
    }
}

// Declared before the setjmp and reached only through a pointer, so its C++ members survive a
// longjmp. The reservation and image are released when decodeJpeg returns, after the image has
// been copied into the result.
struct DecodeState {
    MemoryBudget::Reservation reservation; // given back after the image is handed on
    QImage image;
    std::vector<JSAMPLE> cmykRow;
    int rowsDone = 0;
    int scale = 1;
};

} // namespace

// Scales the reference table for each quality from 1 to 100 and returns the quality whose table
// has the smallest summed absolute difference from the file's table.
int estimateJpegQuality(const unsigned short* lumaTable64) {
    int best = 75;
    long bestDistance = -1;
    for (int q = 1; q <= 100; ++q) {
        // Example: q = 75 gives scale 50, so entry 16 becomes (16 * 50 + 50) / 100 = 8; q = 25
        // gives scale 200.
        const long scale = q < 50 ? 5000 / q : 200 - 2 * q;
        long distance = 0;
        for (int i = 0; i < 64; ++i) {
            const long expected = std::clamp((kStdLuminance[i] * scale + 50) / 100, 1L, 255L);
            distance += std::labs(expected - long(lumaTable64[i]));
        }
        // q = 1 always sets the first best, so the initial 75 is never returned; on a tie the
        // lowest quality is kept.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = q;
        }
    }
    return best;
}

// Returns the largest of 8, 4 and 2 whose rounded-up size still covers both hints, or 1 when none
// does or any size or hint is at most zero.
int chooseJpegScale(int width, int height, int widthHint, int heightHint) {
    if (widthHint <= 0 || heightHint <= 0 || width <= 0 || height <= 0) {
        return 1;
    }
    // Example: 4000 x 3000 with hints 600 x 400; scale 8 gives 500 x 375, which is too narrow,
    // while scale 4 gives 1000 x 750, so 4 is returned.
    for (int scale : {8, 4, 2}) {
        // libjpeg rounds scaled sizes up.
        if ((width + scale - 1) / scale >= widthHint &&
            (height + scale - 1) / scale >= heightHint) {
            return scale;
        }
    }
    return 1;
}

bool readJpegHeader(const QByteArray& data, JpegHeader& header) {
    header = JpegHeader();
    if (data.size() < 4) {
        return false;
    }
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    installErrorManager(reinterpret_cast<jpeg_common_struct*>(&cinfo), err);
    // Written through a pointer declared before setjmp, so the cleanup branch can reset the header
    // after a longjmp.
    JpegHeader* out = &header;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        *out = JpegHeader();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    out->width = int(cinfo.image_width);
    out->height = int(cinfo.image_height);
    out->components = cinfo.num_components;
    out->progressive = cinfo.progressive_mode != 0;
    out->mcuWidth = cinfo.max_h_samp_factor * DCTSIZE;
    out->mcuHeight = cinfo.max_v_samp_factor * DCTSIZE;
    // Quality is estimated from quantisation table 0; a file without that table reports 75.
    out->quality =
        cinfo.quant_tbl_ptrs[0] ? estimateJpegQuality(cinfo.quant_tbl_ptrs[0]->quantval) : 75;
    jpeg_destroy_decompress(&cinfo);
    return true;
}

JpegDecoded decodeJpeg(const QByteArray& data, int scale) {
    JpegDecoded result;
    if (data.size() < 4) {
        result.error = QStringLiteral("Not a JPEG file");
        return result;
    }
    result.exif = jpegExifPayload(data);
    DecodeState stateStorage;
    DecodeState* state = &stateStorage;
    // Any other value decodes at full size.
    state->scale = (scale == 2 || scale == 4 || scale == 8) ? scale : 1;
    JpegDecoded* out = &result;
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    installErrorManager(reinterpret_cast<jpeg_common_struct*>(&cinfo), err);
    // One cleanup branch serves libjpeg's errors, limitScans and every refusal below.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        if (state->rowsDone > 0) {
            // A fault in the middle of the data: keep what was decoded.
            out->image = state->image;
            out->damaged = true;
        } else {
            out->error = QString::fromLatin1(err.message);
        }
        return result;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = static_cast<long>(kMaxJpegDecoderBytes);
    progress.progress_monitor = limitScans;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(err.message, sizeof err.message, "No picture in the JPEG file");
        std::longjmp(err.jump, 1);
    }
    // Refused right after the header, before libjpeg allocates anything for the picture.
    if (!withinPixelBudget(cinfo.image_width, cinfo.image_height)) {
        std::snprintf(err.message, sizeof err.message, "Picture too large (%u x %u)",
                      cinfo.image_width, cinfo.image_height);
        std::longjmp(err.jump, 1);
    }
    // Progressive files, and files whose first scan lacks some component, need libjpeg's
    // whole-picture coefficient buffer.
    const bool wholeFileBuffer =
        cinfo.progressive_mode || cinfo.comps_in_scan < cinfo.num_components;
    const std::int64_t coefficients = coefficientBufferBytes(cinfo);
    if (wholeFileBuffer && coefficients > kMaxJpegDecoderBytes) {
        std::snprintf(err.message, sizeof err.message, "JPEG file needs too much memory");
        std::longjmp(err.jump, 1);
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // CMYK and YCCK are decoded as 4-byte CMYK and converted row by row; everything else is
    // written straight into the RGB888 rows.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGB;
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned int>(state->scale);
    jpeg_calc_output_dimensions(&cinfo);
    // Bytes charged to the budget: the coefficient buffer when one is needed, plus 3 bytes per
    // output pixel at the chosen scale.
    const std::int64_t needed = (wholeFileBuffer ? coefficients : 0) +
                                std::int64_t(cinfo.output_width) * cinfo.output_height * 3;
    const std::int64_t blocks = coefficients / std::int64_t(sizeof(JBLOCK));
    // For large requests, arithmetic-coded files are refused before any buffer is allocated, as
    // are files holding fewer bytes than one per 8 coefficient blocks.
    if (needed > kJpegBombCheckBytes && (cinfo.arith_code || data.size() < blocks / 8)) {
        std::snprintf(err.message, sizeof err.message, "JPEG file needs too much memory");
        std::longjmp(err.jump, 1);
    }
    // The decoder's buffers and the output count against the process's decode
    // budget, so parallel decodes of large files wait for each other.
    state->reservation = decodeMemoryBudget().reserve(needed);
    // Allocation failure shows as a null image; the reservation already held is given back on
    // return.
    state->image = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB888);
    if (state->image.isNull()) {
        std::snprintf(err.message, sizeof err.message, "Not enough memory for the picture");
        std::longjmp(err.jump, 1);
    }
    if (cmyk) {
        state->cmykRow.resize(std::size_t(cinfo.output_width) * 4);
    }
    jpeg_start_decompress(&cinfo);
    const int width = int(cinfo.output_width);
    // Tells cmykRowToRgb whether the samples are stored inverted.
    const bool inverted = cinfo.saw_Adobe_marker != 0;
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        if (cmyk) {
            JSAMPROW row = state->cmykRow.data();
            jpeg_read_scanlines(&cinfo, &row, 1);
            cmykRowToRgb(row, state->image.scanLine(y), width, inverted);
        } else {
            JSAMPROW rows[16];
            // Reads up to rec_outbuf_height rows per call, capped at the 16 the array holds and at
            // the rows left.
            const int count =
                std::min<int>({16, cinfo.rec_outbuf_height, int(cinfo.output_height) - y});
            for (int i = 0; i < count; ++i) {
                rows[i] = state->image.scanLine(y + i);
            }
            jpeg_read_scanlines(&cinfo, rows, JDIMENSION(count));
        }
        // Lets the error branch know whether a partial picture exists.
        state->rowsDone = int(cinfo.output_scanline);
    }
    jpeg_finish_decompress(&cinfo);
    result.scale = state->scale;
    // A picture that finishes despite warnings is still returned, flagged damaged.
    result.damaged = err.warnings > 0;
    result.image = state->image;
    jpeg_destroy_decompress(&cinfo);
    return result;
}

QByteArray encodeJpeg(const QImage& source, const JpegEncodeOptions& options) {
    if (source.isNull()) {
        return {};
    }
    // The encoder reads rows as 3-byte RGB, so any other format is converted first.
    const QImage image = source.format() == QImage::Format_RGB888
                             ? source
                             : source.convertToFormat(QImage::Format_RGB888);
    // A start-of-image marker is prefixed so that jpegHeaderSegments can parse the segments, which
    // shifts every offset it reports by 2.
    const std::vector<JpegSegment> extra = jpegHeaderSegments(
        options.extraSegments.isEmpty() ? QByteArray()
                                        : QByteArray("\xFF\xD8", 2) + options.extraSegments);
    jpeg_compress_struct cinfo;
    ErrorManager err;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    installErrorManager(reinterpret_cast<jpeg_common_struct*>(&cinfo), err);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // This runs after jpeg_set_defaults, which would overwrite it, as would the JFIF flag and luma
    // sampling settings below. TRUE forces baseline quantisation values.
    jpeg_set_quality(&cinfo, std::clamp(options.quality, 1, 100), TRUE);
    cinfo.optimize_coding = FALSE;
    cinfo.smoothing_factor = 0;
    cinfo.write_JFIF_header = options.writeJfif ? TRUE : FALSE;
    cinfo.comp_info[0].h_samp_factor = std::clamp(options.lumaHSamp, 1, 4);
    cinfo.comp_info[0].v_samp_factor = std::clamp(options.lumaVSamp, 1, 4);
    jpeg_start_compress(&cinfo, TRUE);
    const QByteArray* segments = &options.extraSegments;
    for (const JpegSegment& s : extra) {
        // Offsets refer to the prefixed array: +4 skips the four bytes before the payload and -2
        // removes the prefix. The payload length is size minus those four bytes.
        const qsizetype start = s.offset + 4 - 2; // the segments array lacks the SOI
        jpeg_write_marker(&cinfo, s.marker,
                          reinterpret_cast<const JOCTET*>(segments->constData() + start),
                          static_cast<unsigned int>(s.size - 4));
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg wants a non-const row pointer but only reads input rows.
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Copied out before the libjpeg object is destroyed; the buffer is freed with std::free here
    // and on the error path.
    QByteArray result(reinterpret_cast<const char*>(buffer), qsizetype(size));
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return result;
}

} // namespace palvo
