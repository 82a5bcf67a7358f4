#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace palvo {

struct PngDecoded {
    QImage image;  // Format_RGB888, as stored (no EXIF turn applied)
    QString error; // why the decode failed (image is null then)
};

// Decodes a PNG file held in memory through libpng one row at a time,
// reducing the rows by a whole factor as they arrive (see BoxReducer), so
// the memory follows the reduced size. Transparency is composited onto
// white, 16-bit samples are scaled to 8 bits, the file's resolution is kept.
// An interlaced file can only be read whole: it is, under a reservation of
// the process's decode budget, and then reduced. Refuses sizes above the
// pixel budget before any pixels are decoded. libpng's warnings go to the
// logging category "palvo.png"; its errors become the error text.
[[nodiscard]] PngDecoded decodePngReduced(const QByteArray& bytes, int widthHint, int heightHint);

// Size and bits per pixel from the header (the bits of the pixel format a
// whole-picture reader would give: 1, 8, 24 or 32); false for anything that
// is not a PNG.
[[nodiscard]] bool readPngHeader(const QByteArray& bytes, QSize& size, int& bitsPerPixel);

} // namespace palvo
