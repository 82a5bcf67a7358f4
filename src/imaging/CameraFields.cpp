/*
 * Turns a CameraTags record into display lines of the form "Name:  value". formatGeneral prints a
 * double with up to the given number of significant digits, in plain form when the exponent is
 * small and as mantissa "E" exponent otherwise. Small lookup tables map numeric codes to names.
 * Non-finite numbers pass through finite(), which throws std::domain_error. cameraFieldLines
 * computes each line only when its turn comes, so a throw stops the list at that point and the
 * lines already built are still returned.
 */
#include "imaging/CameraFields.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace palvo {

namespace {

// Every numeric path into formatGeneral and pow goes through this, so NaN or infinity becomes an
// exception instead of odd text.
double finite(double value) {
    if (!std::isfinite(value))
        throw std::domain_error("not a finite number");
    return value;
}

} // namespace

QString formatGeneral(double value, int precision) {
    // Zero, including negative zero, prints as "0" because the exponent logic below can't handle
    // it.
    if (finite(value) == 0)
        return QStringLiteral("0");
    // Precision is clamped to 1..17 significant digits; 17 is the most a double can carry.
    precision = std::max(1, std::min(precision, 17));
    // "-d.ddde+XX": the digits rounded to the precision, and the exponent.
    char buffer[64];
    // "%.*e" gives exactly precision significant digits: 1234.5 at precision 15 prints as
    // 1.23450000000000e+03.
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
    const QString text = QString::fromLatin1(buffer);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    const int exponent = text.mid(e + 1).toInt();
    const bool negative = text.startsWith(QLatin1Char('-'));
    QString digits = text.left(e).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    // Trailing zeros of the mantissa are dropped, so in the example above the digits become
    // "12345" and the exponent is 3.
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString out;
    // Plain form applies when the integer part fits in the precision and |value| is at least
    // 0.00001; 1e20 at precision 15 gives "1E20", and 0.000001 gives "1E-6".
    if (exponent + 1 <= precision && std::fabs(value) >= 0.00001) {
        if (exponent >= 0) {
            const int whole = exponent + 1;
            // With whole = 4 and digits "12345", this gives "1234.5"; digits shorter than whole
            // are padded with zeros, so 1.2e3 gives "1200".
            if (digits.size() <= whole)
                out = digits + QString(whole - digits.size(), QLatin1Char('0'));
            else
                out = digits.left(whole) + QLatin1Char('.') + digits.mid(whole);
        } else {
            // Negative exponents add leading zeros: 0.000123 has exponent -4, giving "0." followed
            // by three zeros and "123".
            out = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
        }
    } else {
        out = digits.left(1);
        if (digits.size() > 1)
            out += QLatin1Char('.') + digits.mid(1);
        out += QLatin1Char('E') + QString::number(exponent);
    }
    return negative ? QLatin1Char('-') + out : out;
}

namespace {

QString number(double value) {
    return formatGeneral(value, 15);
}

QString oneDigit(double value) {
    return formatGeneral(value, 1);
}

// The text with everything up to a blank cut from both ends (a trailing NUL
// among it).
QString trimmed(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Everything at or below a space is cut from both ends, which includes NUL and the other
    // control characters.
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

struct Row {
    int value;
    const char* text;
};

// A linear search; a code that isn't in the table gives an empty text, and add then leaves that
// line out.
template <std::size_t N> QString lookUp(const Row (&rows)[N], int value) {
    for (const Row& row : rows) {
        if (row.value == value)
            return QString::fromLatin1(row.text);
    }
    return {};
}

constexpr Row kExposurePrograms[] = {
    {1, "Manual"},           {2, "Normal"},           {3, "Aperture Priority"},
    {4, "Shutter Priority"}, {5, "Creative Program"}, {6, "Action Program"},
    {7, "Portrait Mode"},    {8, "Landscape Mode"},
};
constexpr Row kMeteringModes[] = {
    {1, "Average"},    {2, "Center-weighted Average"}, {3, "Spot"},
    {4, "Multi-Spot"}, {5, "Multi-Segment"},           {6, "Partial"},
};
constexpr Row kLightSources[] = {
    {1, "Daylight"},
    {2, "Flourescent"},
    {3, "Tungsten"},
    {10, "Flash"},
    {17, "Standard Light A"},
    {18, " Standard Light B"},
    {19, " Standard Light C"},
    {20, "D55"},
    {21, "D65"},
    {22, "D75"},
};
constexpr Row kFlashes[] = {
    {0, "Not Used"},
    {1, "Fired"},
    {5, "Fired, No Strobe Return"},
    {7, "Fired, with Strobe Return"},
};
constexpr Row kOrientations[] = {
    {1, "Top Is Left Side"},     {2, "Top Is Right Side"},   {3, "Bottom Is Right Side"},
    {4, "Bottom Is Left Side"},  {5, "Left Side Is Top"},    {6, "Right Side Is Top"},
    {7, "Right Side Is Bottom"}, {8, "Left Side Is Bottom"},
};
constexpr Row kColorSpaces[] = {{1, "RGB"}, {65535, "Uncalibrated"}};
constexpr Row kResolutionUnits[] = {{2, "Inch"}, {3, "cm"}};
constexpr Row kSensingMethods[] = {{2, "Single Chip Color Area"}};
constexpr Row kFileSources[] = {{3, "Digital Still Camera"}};
constexpr Row kSceneTypes[] = {{1, "Directly Photographed"}};
constexpr Row kChromaPositions[] = {{1, "Centered"}, {2, "Data Point"}};

QString withSubseconds(const QString& dateTime, const QString& subseconds) {
    const QString date = trimmed(dateTime);
    const QString sub = trimmed(subseconds);
    // Subseconds are joined with "." only when there are any after trimming.
    return sub.isEmpty() ? date : date + QLatin1Char('.') + sub;
}

QString resolution(double value, int unit) {
    if (value == 0)
        return {};
    return number(value) + QLatin1Char(' ') + lookUp(kResolutionUnits, unit);
}

// "1/" and 2 to the power v, one digit; nothing for 0.
QString shutterSpeed(double v) {
    if (v == 0)
        return {};
    // One significant digit: v = 3 gives 2^3 = 8, so "1/8".
    return QStringLiteral("1/") + oneDigit(std::pow(2.0, finite(v)));
}

// "F" and the square root of 2 to the power v, one digit; nothing for 0.
QString aperture(double v) {
    if (v == 0)
        return {};
    // v = 4 gives sqrt(2)^4 = 4, so "F4".
    return QLatin1Char('F') + oneDigit(std::pow(std::sqrt(2.0), finite(v)));
}

QString nonZero(double value, const QString& prefix = {}, const QString& suffix = {}) {
    if (value == 0)
        return {};
    return prefix + number(value) + suffix;
}

} // namespace

QStringList cameraFieldLines(const CameraTags& t) {
    QStringList lines;
    // Without EXIF data the list is empty.
    if (!t.hasExif)
        return lines;
    // Each value is computed as its line comes up: a failure there ends the
    // list with the lines written so far.
    const auto add = [&lines](const char* name, const auto& value) {
        // value is a lambda called here, so an exception from finite inside it reaches the catch
        // in cameraFieldLines.
        const QString text = value();
        if (!text.isEmpty())
            lines << QString::fromLatin1(name) + QStringLiteral(":  ") + text;
    };
    try {
        add("Description", [&] { return trimmed(t.imageDescription); });
        add("Camera Model", [&] {
            const QString make = trimmed(t.make);
            const QString model = trimmed(t.model);
            return make.isEmpty() ? model : make + QLatin1Char(' ') + model;
        });
        add("Horizontal Resolution", [&] { return resolution(t.xResolution, t.resolutionUnit); });
        add("Vertical Resolution", [&] { return resolution(t.yResolution, t.resolutionUnit); });
        add("Software", [&] { return trimmed(t.software); });
        add("Date and Time", [&] { return withSubseconds(t.dateTime, t.subsecTime); });
        add("Original Date and Time",
            [&] { return withSubseconds(t.dateTimeOriginal, t.subsecTimeOriginal); });
        add("Digitized Date and Time",
            [&] { return withSubseconds(t.dateTimeDigitized, t.subsecTimeDigitized); });
        add("Copyright", [&] { return trimmed(t.copyright); });
        add("Exposure Time", [&] {
            if (t.exposureTime == 0)
                return QString();
            // Shown as a reciprocal: an exposure time of 0.004 gives 1/0.004 = 250, so "1/250
            // Seconds".
            return QStringLiteral("1/") + number(1.0 / finite(t.exposureTime)) +
                   QStringLiteral(" Seconds");
        });
        add("F-Stop", [&] { return nonZero(t.fNumber, QStringLiteral("F")); });
        add("Exposure Program", [&] { return lookUp(kExposurePrograms, t.exposureProgram); });
        add("EXIF Version", [&] { return trimmed(t.exifVersion); });
        add("Shutter Speed", [&] { return shutterSpeed(t.shutterSpeedValue); });
        add("Aperture Value", [&] { return aperture(t.apertureValue); });
        add("Brightness", [&] { return nonZero(t.brightnessValue); });
        add("Exposure Compensation", [&] { return nonZero(t.exposureBiasValue); });
        add("Max Aperture Value", [&] { return aperture(t.maxApertureValue); });
        add("Subject Distance",
            [&] { return nonZero(t.subjectDistance, {}, QStringLiteral(" m")); });
        add("Metering Mode", [&] { return lookUp(kMeteringModes, t.meteringMode); });
        add("Lighting", [&] { return lookUp(kLightSources, t.lightSource); });
        add("Flash", [&] { return lookUp(kFlashes, t.flash); });
        add("Focal Length", [&] { return nonZero(t.focalLength, {}, QStringLiteral(" mm")); });
        add("FlashPix Version", [&] { return trimmed(t.flashPixVersion); });
        add("Camera Orientation", [&] { return lookUp(kOrientations, t.orientation); });
        add("Color Space", [&] { return lookUp(kColorSpaces, t.colorSpace); });
        // Pixel dimensions are truncated before formatting, so 3000.7 prints as 3000.
        add("Image Width", [&] { return nonZero(std::trunc(t.pixelXDimension)); });
        add("Image Height", [&] { return nonZero(std::trunc(t.pixelYDimension)); });
        add("Sound File", [&] { return trimmed(t.relatedSoundFile); });
        // Both focal plane lines depend on the X resolution alone; when it is zero, neither line
        // appears.
        if (t.focalPlaneXResolution != 0) {
            add("Focal Plane Horz. Resolution", [&] {
                return number(t.focalPlaneXResolution) + QLatin1Char(' ') +
                       lookUp(kResolutionUnits, t.focalPlaneResolutionUnit);
            });
            add("Focal Plane Vert. Resolution", [&] {
                return number(t.focalPlaneYResolution) + QLatin1Char(' ') +
                       lookUp(kResolutionUnits, t.focalPlaneResolutionUnit);
            });
        }
        add("Exposure Index", [&] { return nonZero(t.exposureIndex); });
        add("Sensing Method", [&] { return lookUp(kSensingMethods, t.sensingMethod); });
        add("File Source", [&] { return lookUp(kFileSources, t.fileSource); });
        add("Scene Type", [&] { return lookUp(kSceneTypes, t.sceneType); });
        add("Chroma Sample Point", [&] { return lookUp(kChromaPositions, t.yCbCrPositioning); });
    } catch (const std::exception&) {
        // The lines so far stay.
    }
    // The list ends at the first field whose value threw, keeping every line built before it.
    return lines;
}

} // namespace palvo
