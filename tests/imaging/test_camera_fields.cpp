// The camera fields of the picture information: the number formats, the
// lines made from the tags, and the tags read from a file's EXIF.
#include "ImagingTestUtil.h"

#include "imaging/CameraFields.h"
#include "imaging/ExifData.h"

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <limits>

using namespace palvo;

TEST(CameraFields, GeneralNumberFormat) {
    struct Case {
        double value;
        int precision;
        const char* text;
    };
    const Case cases[] = {
        // One significant digit: a fixed form only while one digit stands
        // before the point.
        {256, 1, "3E2"},
        {5.66, 1, "6"},
        {9.7, 1, "1E1"},
        {0.5, 1, "0.5"},
        {0.04, 1, "0.04"},
        {1.0 / 3000, 1, "0.0003"},
        {0.000001, 1, "1E-6"},
        {-2.6, 1, "-3"},
        {1024, 1, "1E3"},
        // The shortest form with up to 15 significant digits.
        {72, 15, "72"},
        {250, 15, "250"},
        {1.0 / 0.004, 15, "250"},
        {0.1 + 0.2, 15, "0.3"},
        {2.8, 15, "2.8"},
        {-0.333333333333333333, 15, "-0.333333333333333"},
        {123456789012345.0, 15, "123456789012345"},
        {1234567890123456.0, 15, "1.23456789012346E15"},
        {0.00001, 15, "0.00001"},
        {0.0000012, 15, "1.2E-6"},
        {0, 15, "0"},
    };
    // Precision 15 rounds away binary noise: 0.1 + 0.2 and 1 / 0.004 print as 0.3 and 250. A
    // 16-digit whole number switches to the exponent form with its last digit rounded,
    // 1.23456789012346E15.
    for (const Case& c : cases)
        EXPECT_EQ(formatGeneral(c.value, c.precision), QString::fromLatin1(c.text))
            << c.value << " at " << c.precision;
    // Infinity and NaN have no general form and throw std::domain_error.
    EXPECT_THROW((void)formatGeneral(std::numeric_limits<double>::infinity(), 15),
                 std::domain_error);
    EXPECT_THROW((void)formatGeneral(std::nan(""), 1), std::domain_error);
}

namespace {

// Only hasExif is set, so every other field keeps its default. NoExifGivesNoLines shows that these
// defaults give no lines.
CameraTags withExif() {
    CameraTags t;
    t.hasExif = true;
    return t;
}

} // namespace

TEST(CameraFields, NoExifGivesNoLines) {
    CameraTags t; // hasExif false, whatever else it holds
    t.make = QStringLiteral("Camera");
    t.exposureTime = 0.004;
    // Without hasExif the fields set above give nothing.
    EXPECT_TRUE(cameraFieldLines(t).isEmpty());
    EXPECT_TRUE(cameraFieldLines(withExif()).isEmpty()); // nothing but empty values
}

// One tag set at a time, and the one line it gives (empty: no line).
TEST(CameraFields, OneLineEach) {
    struct Case {
        const char* what;
        // A plain function pointer; the captureless lambdas below convert to it.
        void (*set)(CameraTags&);
        const char* line;
    };
    // An empty expected line means the case gives no line at all, as for a zero resolution or
    // codes without text (exposure program 9, flash 16, sensing method 3). The shutter and
    // aperture lines match 2 to the tag and 2 to half the tag, printed with one digit: 2^8 = 256
    // gives 1/3E2, and 2^2.5 = 5.66 gives F6.
    const Case cases[] = {
        {"description trimmed with its NUL",
         [](CameraTags& t) { t.imageDescription = QStringLiteral("  Lake \u0000"); },
         "Description:  Lake"},
        {"make and model",
         [](CameraTags& t) {
             t.make = "Maker";
             t.model = "X100";
         },
         "Camera Model:  Maker X100"},
        {"model without make", [](CameraTags& t) { t.model = "X100"; }, "Camera Model:  X100"},
        {"resolution in inches",
         [](CameraTags& t) {
             t.xResolution = 72;
             // Unit 2 prints Inch and unit 3 prints cm.
             t.resolutionUnit = 2;
         },
         "Horizontal Resolution:  72 Inch"},
        {"resolution in cm",
         [](CameraTags& t) {
             t.yResolution = 28.35;
             t.resolutionUnit = 3;
         },
         "Vertical Resolution:  28.35 cm"},
        {"resolution 0",
         [](CameraTags& t) {
             t.xResolution = 0;
             t.resolutionUnit = 2;
         },
         ""},
        {"date with subseconds",
         [](CameraTags& t) {
             t.dateTime = "2021:07:08 09:10:12";
             t.subsecTime = "25";
         },
         "Date and Time:  2021:07:08 09:10:12.25"},
        {"original date", [](CameraTags& t) { t.dateTimeOriginal = "2021:07:08 09:10:12"; },
         "Original Date and Time:  2021:07:08 09:10:12"},
        {"exposure time", [](CameraTags& t) { t.exposureTime = 0.004; },
         "Exposure Time:  1/250 Seconds"},
        {"f-stop", [](CameraTags& t) { t.fNumber = 2.8; }, "F-Stop:  F2.8"},
        {"exposure program", [](CameraTags& t) { t.exposureProgram = 3; },
         "Exposure Program:  Aperture Priority"},
        {"unknown exposure program", [](CameraTags& t) { t.exposureProgram = 9; }, ""},
        {"shutter speed", [](CameraTags& t) { t.shutterSpeedValue = 8; }, "Shutter Speed:  1/3E2"},
        {"aperture", [](CameraTags& t) { t.apertureValue = 5; }, "Aperture Value:  F6"},
        {"max aperture", [](CameraTags& t) { t.maxApertureValue = 2; }, "Max Aperture Value:  F2"},
        {"exposure compensation", [](CameraTags& t) { t.exposureBiasValue = -0.7; },
         "Exposure Compensation:  -0.7"},
        {"subject distance", [](CameraTags& t) { t.subjectDistance = 3.5; },
         "Subject Distance:  3.5 m"},
        {"light source B keeps its blank", [](CameraTags& t) { t.lightSource = 18; },
         "Lighting:   Standard Light B"},
        {"flash not used", [](CameraTags& t) { t.flash = 0; }, "Flash:  Not Used"},
        {"flash value without text", [](CameraTags& t) { t.flash = 16; }, ""},
        {"focal length", [](CameraTags& t) { t.focalLength = 35; }, "Focal Length:  35 mm"},
        {"version", [](CameraTags& t) { t.exifVersion = "0230"; }, "EXIF Version:  0230"},
        {"orientation", [](CameraTags& t) { t.orientation = 6; },
         "Camera Orientation:  Right Side Is Top"},
        {"colour space", [](CameraTags& t) { t.colorSpace = 65535; }, "Color Space:  Uncalibrated"},
        {"image width", [](CameraTags& t) { t.pixelXDimension = 4000; }, "Image Width:  4000"},
        {"sensing method", [](CameraTags& t) { t.sensingMethod = 2; },
         "Sensing Method:  Single Chip Color Area"},
        {"other sensing method", [](CameraTags& t) { t.sensingMethod = 3; }, ""},
        {"file source", [](CameraTags& t) { t.fileSource = 3; },
         "File Source:  Digital Still Camera"},
        {"scene type", [](CameraTags& t) { t.sceneType = 1; },
         "Scene Type:  Directly Photographed"},
        {"chroma", [](CameraTags& t) { t.yCbCrPositioning = 2; },
         "Chroma Sample Point:  Data Point"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh tag set, so only the one field it sets can produce a line.
        CameraTags t = withExif();
        c.set(t);
        const QStringList expected =
            *c.line ? QStringList{QString::fromLatin1(c.line)} : QStringList{};
        EXPECT_EQ(cameraFieldLines(t), expected) << c.what;
    }
}

TEST(CameraFields, FocalPlaneLinesOnlyWithTheHorizontalValue) {
    CameraTags t = withExif();
    t.focalPlaneYResolution = 2000;
    t.focalPlaneResolutionUnit = 2;
    // A vertical focal-plane value alone gives nothing. Once the horizontal value is set, both
    // lines appear, horizontal first.
    EXPECT_TRUE(cameraFieldLines(t).isEmpty());
    t.focalPlaneXResolution = 3000;
    EXPECT_EQ(cameraFieldLines(t), (QStringList{"Focal Plane Horz. Resolution:  3000 Inch",
                                                "Focal Plane Vert. Resolution:  2000 Inch"}));
}

TEST(CameraFields, LinesInOrderAndAnErrorEndsTheList) {
    CameraTags t = withExif();
    t.make = "Maker";
    t.model = "M1";
    t.copyright = "Family";
    t.fNumber = 4;
    t.exposureIndex = 100;
    t.yCbCrPositioning = 1;
    const QStringList all{"Camera Model:  Maker M1", "Copyright:  Family", "F-Stop:  F4",
                          "Exposure Index:  100", "Chroma Sample Point:  Centered"};
    // The lines follow a fixed field order, not the order of the assignments above.
    EXPECT_EQ(cameraFieldLines(t), all);
    // A rational with a zero denominator: the lines before it stay.
    t.exposureTime = std::numeric_limits<double>::infinity();
    EXPECT_EQ(cameraFieldLines(t), all.mid(0, 2));
    // Zero exposure time gives no line again, so the list reaches further.
    t.exposureTime = 0;
    t.shutterSpeedValue = 5000; // 2 to that power is not a number any more
    // 2^5000 overflows a double, so the shutter speed line fails. It falls after F-Stop, so three
    // lines remain.
    EXPECT_EQ(cameraFieldLines(t), all.mid(0, 3));
}

// The tags as a camera writes them, read back from a JPEG's bytes.
TEST(CameraFields, ReadFromAJpeg) {
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Maker";
    exif["Exif.Image.Model"] = "M1";
    exif["Exif.Image.XResolution"] = Exiv2::URational(72, 1);
    exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    exif["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(-2, 3);
    exif["Exif.Photo.LightSource"] = uint16_t(18);
    exif["Exif.Photo.Flash"] = uint16_t(0);
    exif["Exif.Photo.ExifVersion"] = "48 50 51 48"; // four undefined bytes, "0230"
    Exiv2::Blob blob;
    // Encodes the tags as a little-endian TIFF block. exifApp1Segment then wraps it in an APP1
    // segment for the JPEG.
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    JpegEncodeOptions options;
    options.extraSegments = exifApp1Segment(
        QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size())));
    const QByteArray jpeg = encodeJpeg(test::gradientImage(64, 48), options);

    const CameraTags tags = readCameraTags(jpeg);
    ASSERT_TRUE(tags.hasExif);
    // The rationals come back as decimals: 28/10 prints as 2.8, and -2/3 prints with 15
    // significant digits. 1/250 prints as its reciprocal form.
    EXPECT_EQ(cameraFieldLines(tags),
              (QStringList{"Camera Model:  Maker M1", "Horizontal Resolution:  72 Inch",
                           "Exposure Time:  1/250 Seconds", "F-Stop:  F2.8", "EXIF Version:  0230",
                           "Exposure Compensation:  -0.666666666666667",
                           "Lighting:   Standard Light B", "Flash:  Not Used"}));

    // A JPEG without an EXIF segment, bytes that are no picture, and a JPEG cut to its first 40
    // bytes all report no EXIF.
    EXPECT_FALSE(readCameraTags(encodeJpeg(test::gradientImage(64, 48), {})).hasExif);
    EXPECT_FALSE(readCameraTags(QByteArray("not a picture")).hasExif);
    EXPECT_FALSE(readCameraTags(jpeg.left(40)).hasExif);
}
