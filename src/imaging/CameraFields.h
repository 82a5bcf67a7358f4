#pragma once

#include <QString>
#include <QStringList>

namespace palvo {

// The camera (EXIF) tags the picture information shows, as read from a file
// (readCameraTags, ExifData.h).
// Numbers are 0 when the tag is absent; a rational read as a double is its
// numerator over its denominator, so a zero denominator gives a value that is
// not finite, which stops the list where it comes up.
struct CameraTags {
    bool hasExif = false;
    QString imageDescription;
    QString make;
    QString model;
    double xResolution = 0;
    double yResolution = 0;
    int resolutionUnit = 0;
    QString software;
    QString dateTime;
    QString subsecTime;
    QString dateTimeOriginal;
    QString subsecTimeOriginal;
    QString dateTimeDigitized;
    QString subsecTimeDigitized;
    QString copyright;
    double exposureTime = 0;
    double fNumber = 0;
    int exposureProgram = 0;
    QString exifVersion;
    double shutterSpeedValue = 0;
    double apertureValue = 0;
    double brightnessValue = 0;
    double exposureBiasValue = 0;
    double maxApertureValue = 0;
    double subjectDistance = 0;
    int meteringMode = 0;
    int lightSource = 0;
    int flash = -1; // absent; 0 is a flash that was not used
    double focalLength = 0;
    QString flashPixVersion;
    int orientation = 0;
    int colorSpace = 0;
    double pixelXDimension = 0;
    double pixelYDimension = 0;
    QString relatedSoundFile;
    double focalPlaneXResolution = 0;
    double focalPlaneYResolution = 0;
    int focalPlaneResolutionUnit = 0;
    double exposureIndex = 0;
    int sensingMethod = 0;
    int fileSource = 0;
    int sceneType = 0;
    int yCbCrPositioning = 0;
};

// The camera-field lines, "Name:  value", in their fixed order; a value that
// comes out empty leaves its line out, and a value that can't be computed
// ends the list there. No EXIF gives no lines.
[[nodiscard]] QStringList cameraFieldLines(const CameraTags& tags);

// The general number format: the shortest form with up to `precision`
// significant digits, fixed while the digits before the point fit the
// precision and the value is at least 0.00001, else "dE[-]x" (3E2, 1.5E-7).
// Throws std::domain_error for a value that is not finite.
[[nodiscard]] QString formatGeneral(double value, int precision);

} // namespace palvo
