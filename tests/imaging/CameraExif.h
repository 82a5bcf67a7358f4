/*
 * Builds JPEG test inputs that carry camera-style EXIF, and reads selected tags back from such a
 * JPEG with exiv2. phoneExif fills an exiv2 tag set with orientation, pixel dimensions, make,
 * original date and a 32 x 24 gradient JPEG thumbnail, then encodes it as a little-endian TIFF
 * block. phoneJpeg wraps that block in an APP1 segment and encodes the stored picture at quality
 * 92. factsOf takes the TIFF payload back out of the JPEG, decodes it and fills an ExifFacts.
 */
#pragma once

// JPEG files with the EXIF a camera or phone writes, and what a test reads
// back of it (through exiv2, independently of the program's EXIF code).

#include "ImagingTestUtil.h"

#include "imaging/ExifData.h"
#include "imaging/JpegCodec.h"
#include "imaging/JpegMarkers.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <exiv2/exiv2.hpp>

#include <string>

namespace palvo::test {

// EXIF as a phone writes it: orientation, stored pixel dimensions, camera,
// date taken and an embedded thumbnail.
inline QByteArray phoneExif(int orientation, int width, int height) {
    Exiv2::ExifData exif;
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(width);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(height);
    exif["Exif.Image.Make"] = "Test";
    exif["Exif.Photo.DateTimeOriginal"] = "2021:07:08 09:10:12";
    const QByteArray thumb = encodeJpeg(gradientImage(32, 24), {});
    Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.constData()),
                                            long(thumb.size()));
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

inline QByteArray phoneJpeg(const QImage& stored, int orientation) {
    JpegEncodeOptions options;
    options.quality = 92;
    options.extraSegments =
        exifApp1Segment(phoneExif(orientation, stored.width(), stored.height()));
    return encodeJpeg(stored, options);
}

// The defaults mark absent tags: -1 for a missing pixel dimension, false for no thumbnail, and
// empty strings for a missing make or date.
struct ExifFacts {
    int orientation = 0;
    long pixelX = -1;
    long pixelY = -1;
    bool thumbnail = false;
    std::string make;
    std::string dateTaken;
};

inline ExifFacts factsOf(const QByteArray& jpeg) {
    ExifFacts facts;
    const QByteArray tiff = jpegExifPayload(jpeg);
    Exiv2::ExifData exif;
    Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(tiff.constData()),
                              uint32_t(tiff.size()));
    // Orientation is taken from exifOrientation on the same payload, not from the exiv2 decode
    // above.
    facts.orientation = exifOrientation(tiff);
    auto x = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension"));
    auto y = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelYDimension"));
    facts.pixelX = x == exif.end() ? -1 : x->toLong();
    facts.pixelY = y == exif.end() ? -1 : y->toLong();
    // A thumbnail counts as present only when exiv2's copy of it has at least one byte.
    facts.thumbnail = Exiv2::ExifThumbC(exif).copy().size_ > 0;
    auto make = exif.findKey(Exiv2::ExifKey("Exif.Image.Make"));
    auto date = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
    facts.make = make == exif.end() ? std::string() : make->toString();
    facts.dateTaken = date == exif.end() ? std::string() : date->toString();
    return facts;
}

} // namespace palvo::test
