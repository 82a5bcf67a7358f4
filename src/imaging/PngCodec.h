#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace palvo {

struct PngDecoded {
    QImage image;            // Format_RGB888, as stored (no EXIF turn applied)
    bool streamable = true;  // false for an interlaced file: it must be read whole
    QString error;           // why the decode failed (image is null then)
};

// Decodes a PNG file held in memory through libpng one row at a time,
// reducing the rows by a whole factor as they arrive (see BoxReducer), so
// the memory follows the reduced size. Transparency is composited onto
// white, 16-bit samples are scaled to 8 bits, the file's resolution is kept.
// Interlaced files are not read (streamable false). Refuses sizes above the
// pixel budget before any pixels are decoded; libpng's messages go to the
// diagnostic log.
[[nodiscard]] PngDecoded decodePngReduced(const QByteArray& bytes, int widthHint, int heightHint);

// Width and height from the header; false for anything that is not a PNG.
[[nodiscard]] bool readPngSize(const QByteArray& bytes, int& width, int& height,
                               bool& interlaced);

} // namespace palvo
