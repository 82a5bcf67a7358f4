/*
 * Reads and rewrites EXIF metadata through exiv2, working only on bytes already held in memory. A
 * bare TIFF structure, such as a JPEG's EXIF payload, goes through the decode and encode pair,
 * which keeps the byte order the structure was found in. Whole files go through exiv2's image
 * factory instead. Each public function wraps its work in a catch-all and returns a fixed
 * fallback: orientation 1, false, or a default CameraTags. quietExiv2 runs before the first parse
 * so that exiv2 stays silent.
 */
#include "imaging/ExifData.h"

#include "imaging/Orientation.h"

#include <exiv2/exiv2.hpp>

namespace palvo {

namespace {

// exiv2 writes its complaints about damaged metadata to standard error;
// damaged metadata is ordinary here and handled by the callers.
void quietExiv2() {
    // A function-local static is initialised once, and thread-safely, so the log level is set a
    // single time per process however many calls arrive; the lambda returns a value only so that
    // there is something to store.
    static const bool muted = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        return true;
    }();
    (void)muted;
}

// A view of the array's own buffer, not a copy, so it stays valid only while data is alive and
// unchanged.
const Exiv2::byte* bytesOf(const QByteArray& data) {
    return reinterpret_cast<const Exiv2::byte*>(data.constData());
}

// Orientation 1 when the tag is missing or has no components; otherwise its first component,
// passed through sanitizeOrientation.
int orientationOf(const Exiv2::ExifData& exif) {
    const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (it == exif.end() || it->count() < 1) {
        return 1;
    }
    return sanitizeOrientation(static_cast<int>(it->toLong(0)));
}

// An empty input returns false without reaching the parser. On success, order holds the byte order
// found, so that encode can write the structure back the same way. Exceptions from the parser
// reach the callers' catch blocks.
bool decode(const QByteArray& tiffData, Exiv2::ExifData& exif, Exiv2::ByteOrder& order) {
    quietExiv2();
    if (tiffData.isEmpty()) {
        return false;
    }
    order = Exiv2::ExifParser::decode(exif, bytesOf(tiffData), uint32_t(tiffData.size()));
    return order != Exiv2::invalidByteOrder;
}

// Serialises the tags into a new TIFF structure in the given byte order and returns it as fresh
// bytes.
QByteArray encode(const Exiv2::ExifData& exif, Exiv2::ByteOrder order) {
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, order, exif);
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

// Only tags that already exist are changed; a missing tag is not created. The number is written as
// decimal text for exiv2 to parse into the tag's own type.
void setIfPresent(Exiv2::ExifData& exif, const char* key, int value) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it != exif.end()) {
        it->setValue(std::to_string(value));
    }
}

// The tag's value, when present with at least one component.
const Exiv2::Exifdatum* tagOf(const Exiv2::ExifData& exif, const char* key) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    // Returns null for a missing tag and for one with zero components, so callers can read
    // component 0 without checking the count.
    return it == exif.end() || it->count() < 1 ? nullptr : &*it;
}

// Returns an empty string when the tag is missing, when its size is zero, or when it is larger
// than 1 << 20 = 1,048,576 bytes.
QString textTag(const Exiv2::ExifData& exif, const char* key) {
    const Exiv2::Exifdatum* tag = tagOf(exif, key);
    if (!tag) {
        return {};
    }
    // ASCII and undefined bytes alike (a version is four undefined bytes).
    const Exiv2::Value& value = tag->value();
    const long size = value.size();
    if (size <= 0 || size > (1 << 20)) {
        return {};
    }
    QByteArray bytes(qsizetype(size), '\0');
    // The buffer was sized from value.size() just above, so the copy fills it exactly; byte order
    // matters little for byte-typed values.
    value.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::littleEndian);
    // The text stops at the first NUL, so "Canon\0\0\0" becomes "Canon"; a value with no NUL is
    // taken whole.
    const qsizetype nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul >= 0 ? bytes.left(nul) : bytes);
}

// A rational as numerator over denominator in double (a zero denominator
// gives a value that is not finite); other numbers as they are.
double numberTag(const Exiv2::ExifData& exif, const char* key) {
    // A missing tag reads as 0.
    const Exiv2::Exifdatum* tag = tagOf(exif, key);
    if (!tag) {
        return 0;
    }
    const Exiv2::Value& value = tag->value();
    // at(0) cannot throw here, because tagOf has already required at least one component. For
    // example, 1/250 gives 0.004.
    if (const auto* u = dynamic_cast<const Exiv2::URationalValue*>(&value)) {
        return double(u->value_.at(0).first) / double(u->value_.at(0).second);
    }
    if (const auto* r = dynamic_cast<const Exiv2::RationalValue*>(&value)) {
        return double(r->value_.at(0).first) / double(r->value_.at(0).second);
    }
    // Any value type that is not rational goes through toLong on its first component.
    return double(value.toLong(0));
}

// absent lets a caller tell a missing tag from a stored 0; the Flash tag uses -1 for this.
int integerTag(const Exiv2::ExifData& exif, const char* key, int absent = 0) {
    const Exiv2::Exifdatum* tag = tagOf(exif, key);
    return tag ? int(tag->toLong(0)) : absent;
}

} // namespace

CameraTags readCameraTags(const QByteArray& fileBytes) {
    CameraTags t;
    try {
        quietExiv2();
        // The image is opened from the memory buffer and never from a path.
        auto image = Exiv2::ImageFactory::open(bytesOf(fileBytes), long(fileBytes.size()));
        if (!image.get()) {
            return t;
        }
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        // Without EXIF the result is returned untouched, so hasExif keeps the default that
        // CameraTags gives it.
        if (exif.empty()) {
            return t;
        }
        t.imageDescription = textTag(exif, "Exif.Image.ImageDescription");
        t.make = textTag(exif, "Exif.Image.Make");
        t.model = textTag(exif, "Exif.Image.Model");
        t.xResolution = numberTag(exif, "Exif.Image.XResolution");
        t.yResolution = numberTag(exif, "Exif.Image.YResolution");
        t.resolutionUnit = integerTag(exif, "Exif.Image.ResolutionUnit");
        t.software = textTag(exif, "Exif.Image.Software");
        t.dateTime = textTag(exif, "Exif.Image.DateTime");
        t.subsecTime = textTag(exif, "Exif.Photo.SubSecTime");
        t.dateTimeOriginal = textTag(exif, "Exif.Photo.DateTimeOriginal");
        t.subsecTimeOriginal = textTag(exif, "Exif.Photo.SubSecTimeOriginal");
        t.dateTimeDigitized = textTag(exif, "Exif.Photo.DateTimeDigitized");
        t.subsecTimeDigitized = textTag(exif, "Exif.Photo.SubSecTimeDigitized");
        t.copyright = textTag(exif, "Exif.Image.Copyright");
        t.exposureTime = numberTag(exif, "Exif.Photo.ExposureTime");
        t.fNumber = numberTag(exif, "Exif.Photo.FNumber");
        t.exposureProgram = integerTag(exif, "Exif.Photo.ExposureProgram");
        t.exifVersion = textTag(exif, "Exif.Photo.ExifVersion");
        t.shutterSpeedValue = numberTag(exif, "Exif.Photo.ShutterSpeedValue");
        t.apertureValue = numberTag(exif, "Exif.Photo.ApertureValue");
        t.brightnessValue = numberTag(exif, "Exif.Photo.BrightnessValue");
        t.exposureBiasValue = numberTag(exif, "Exif.Photo.ExposureBiasValue");
        t.maxApertureValue = numberTag(exif, "Exif.Photo.MaxApertureValue");
        t.subjectDistance = numberTag(exif, "Exif.Photo.SubjectDistance");
        t.meteringMode = integerTag(exif, "Exif.Photo.MeteringMode");
        t.lightSource = integerTag(exif, "Exif.Photo.LightSource");
        t.flash = integerTag(exif, "Exif.Photo.Flash", -1);
        t.focalLength = numberTag(exif, "Exif.Photo.FocalLength");
        t.flashPixVersion = textTag(exif, "Exif.Photo.FlashpixVersion");
        // The raw stored number is kept here, without the sanitizeOrientation step that
        // orientationOf applies.
        t.orientation = integerTag(exif, "Exif.Image.Orientation");
        t.colorSpace = integerTag(exif, "Exif.Photo.ColorSpace");
        t.pixelXDimension = numberTag(exif, "Exif.Photo.PixelXDimension");
        t.pixelYDimension = numberTag(exif, "Exif.Photo.PixelYDimension");
        t.relatedSoundFile = textTag(exif, "Exif.Photo.RelatedSoundFile");
        t.focalPlaneXResolution = numberTag(exif, "Exif.Photo.FocalPlaneXResolution");
        t.focalPlaneYResolution = numberTag(exif, "Exif.Photo.FocalPlaneYResolution");
        t.focalPlaneResolutionUnit = integerTag(exif, "Exif.Photo.FocalPlaneResolutionUnit");
        t.exposureIndex = numberTag(exif, "Exif.Photo.ExposureIndex");
        t.sensingMethod = integerTag(exif, "Exif.Photo.SensingMethod");
        t.fileSource = integerTag(exif, "Exif.Photo.FileSource");
        t.sceneType = integerTag(exif, "Exif.Photo.SceneType");
        t.yCbCrPositioning = integerTag(exif, "Exif.Image.YCbCrPositioning");
        // hasExif is set only after every tag has been read. A throw part-way through returns a
        // fresh CameraTags instead of a half-filled one.
        t.hasExif = true;
        return t;
    } catch (...) {
        return CameraTags();
    }
}

// Returns 1 for empty or unreadable input and for any exception.
int exifOrientation(const QByteArray& tiffData) {
    try {
        Exiv2::ExifData exif;
        Exiv2::ByteOrder order;
        return decode(tiffData, exif, order) ? orientationOf(exif) : 1;
    } catch (...) {
        return 1;
    }
}

int containerExifOrientation(const QByteArray& fileBytes) {
    try {
        quietExiv2();
        auto image = Exiv2::ImageFactory::open(bytesOf(fileBytes), long(fileBytes.size()));
        if (!image.get()) {
            return 1;
        }
        image->readMetadata();
        // The container's EXIF block may be empty; orientationOf then yields 1.
        return orientationOf(image->exifData());
    } catch (...) {
        return 1;
    }
}

bool uprightExif(QByteArray& tiffData, int width, int height) {
    try {
        // The work happens on a decoded copy. tiffData is reassigned only after encode succeeds,
        // so a throw leaves the caller's bytes as they were.
        Exiv2::ExifData exif;
        Exiv2::ByteOrder order;
        if (!decode(tiffData, exif, order)) {
            return false;
        }
        const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it != exif.end()) {
            // An existing orientation tag is set to 1; a missing one is not added.
            it->setValue("1");
        }
        setIfPresent(exif, "Exif.Photo.PixelXDimension", width);
        setIfPresent(exif, "Exif.Photo.PixelYDimension", height);
        setIfPresent(exif, "Exif.Image.ImageWidth", width);
        setIfPresent(exif, "Exif.Image.ImageLength", height);
        // Removes the thumbnail tags from the copy before it is encoded.
        Exiv2::ExifThumb(exif).erase();
        tiffData = encode(exif, order);
        return true;
    } catch (...) {
        return false;
    }
}

bool setExifOrientation(QByteArray& tiffData, int orientation) {
    try {
        Exiv2::ExifData exif;
        // Little-endian is used only when tiffData is empty and a new structure is started;
        // otherwise decode replaces it with the order found.
        Exiv2::ByteOrder order = Exiv2::littleEndian;
        if (!tiffData.isEmpty() && !decode(tiffData, exif, order)) {
            return false;
        }
        // operator[] creates the tag when it is missing. The uint16_t cast stores it as a 16-bit
        // unsigned value. The number is not range-checked here.
        exif["Exif.Image.Orientation"] = static_cast<uint16_t>(orientation);
        tiffData = encode(exif, order);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace palvo
