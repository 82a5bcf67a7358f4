// Turning JPEG files without re-encoding, and the metadata that must follow.
#include "CameraExif.h"
#include "ImagingTestUtil.h"

#include "imaging/ExifData.h"
#include "imaging/IEFunctions.h"
#include "imaging/JpegCodec.h"
#include "imaging/JpegMarkers.h"
#include "imaging/LosslessJpeg.h"
#include "imaging/Orientation.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// Decodes the bytes to the pixels as they are stored, without the EXIF orientation applied: in the
// phone test the loader shows 240 x 320 while this gives the sensor's 320 x 240, so comparisons
// here see what the turn wrote into the blocks.
QImage stored(const QByteArray& jpeg) {
    return decodeJpeg(jpeg, 1).image;
}

// Each test gets its own temporary folder, which is removed with the fixture, and its own instance
// of the file functions under test.
class LosslessRotation : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    TIEFunctions ie;
};

} // namespace

// composeTurns(first, then) means first, then then. Orientation 6 acts as a right turn and 8 as a
// left one, so one more right turn gives a half turn and no turn.
TEST(PictureTurns, CompositionTable) {
    EXPECT_EQ(composeTurns(kTurnRight, kTurnRight), kTurnHalf);
    EXPECT_EQ(composeTurns(kTurnRight, kTurnLeft), kTurnNone);
    EXPECT_EQ(composeTurns(kTurnHalf, kTurnRight), kTurnLeft);
    EXPECT_EQ(composeTurns(kTurnMirrorH, kTurnMirrorH), kTurnNone);
    EXPECT_EQ(composeTurns(kTurnMirrorH, kTurnMirrorV), kTurnHalf);
    EXPECT_EQ(composeTurns(turnForOrientation(6), kTurnRight), kTurnHalf);
    EXPECT_EQ(composeTurns(turnForOrientation(8), kTurnRight), kTurnNone);
    // Every composition agrees with turning the pixels one after the other.
    const QImage image = gradientImage(6, 4);
    // All 64 pairs of EXIF orientations 1 to 8. The 6 x 4 picture is not square, so a composition
    // that swapped width and height wrongly would show up as a size mismatch.
    for (int a = 1; a <= 8; ++a) {
        for (int b = 1; b <= 8; ++b) {
            const PictureTurn first = turnForOrientation(a);
            const PictureTurn then = turnForOrientation(b);
            EXPECT_EQ(applyTurn(image, composeTurns(first, then)),
                      applyTurn(applyTurn(image, first), then))
                << a << " then " << b;
        }
    }
    // Orientations outside 1 to 8 mean no turn. Angles wrap around a full circle: -90 is a left
    // turn and 450, which is 360 + 90, a right one.
    EXPECT_EQ(turnForOrientation(0), kTurnNone);
    EXPECT_EQ(turnForOrientation(9), kTurnNone);
    EXPECT_EQ(turnForClockwiseAngle(-90), kTurnLeft);
    EXPECT_EQ(turnForClockwiseAngle(450), kTurnRight);
}

// 320 x 240 is 20 x 15 blocks of 16, so every turn stays in the DCT domain and four of them must
// give back the stored pixels exactly, with a difference of 0. Source and destination are the same
// path, so this turns the file in place.
TEST_F(LosslessRotation, FourRightTurnsOfAnAlignedJpegGiveTheOriginalPixels) {
    const QByteArray original = phoneJpeg(gradientImage(320, 240), 1);
    ASSERT_TRUE(writeFile(path("a.jpg"), original));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(ie.LosslessRotateJPEG(path("a.jpg"), path("a.jpg"), 90)) << i;
    }
    const QByteArray turned = readFile(path("a.jpg"));
    EXPECT_EQ(maxDifference(stored(turned), stored(original)), 0);
    EXPECT_EQ(factsOf(turned).orientation, 1);
    // The in-place turn left no temporary file behind.
    EXPECT_FALSE(QFileInfo::exists(QDir(QDir::tempPath()).filePath("~rot.jpg")));
}

// The quadrant picture tells a right turn from a left one, which a symmetric gradient might not.
TEST_F(LosslessRotation, OneTurnMatchesTurningThePixelsAndFixesTheMetadata) {
    const QImage picture = quadrantImage(320, 240);
    const QByteArray original = phoneJpeg(picture, 1);
    ASSERT_TRUE(writeFile(path("b.jpg"), original));
    ASSERT_TRUE(ie.LosslessRotateJPEG(path("b.jpg"), path("c.jpg"), 90));
    const QByteArray turned = readFile(path("c.jpg"));
    const JpegTurnResult direct = turnJpeg(original, kTurnRight);
    // The aligned size lets the direct turn skip re-encoding.
    EXPECT_FALSE(direct.reencoded);
    // A DCT-domain turn differs from a pixel turn by a few levels of chroma.
    EXPECT_LE(maxDifference(stored(turned), applyTurn(stored(original), kTurnRight)), 3);
    const ExifFacts facts = factsOf(turned);
    EXPECT_EQ(facts.orientation, 1);
    // The EXIF pixel dimensions are swapped to match the turned blocks: 320 x 240 becomes 240 x
    // 320.
    EXPECT_EQ(facts.pixelX, 240);
    EXPECT_EQ(facts.pixelY, 320);
    // The turned file carries no thumbnail, although the source had one.
    EXPECT_FALSE(facts.thumbnail);
    EXPECT_TRUE(factsOf(original).thumbnail);
    // The source is untouched when the destination is another file.
    EXPECT_EQ(readFile(path("b.jpg")), original);
    // The other markers came along.
    EXPECT_TRUE(jpegExifPayload(turned).contains("Test"));
}

// 100 = 6 x 16 + 4 and 70 = 4 x 16 + 6, so each turn must fall back to decoding and re-encoding
// the whole picture rather than drop or garble the partial blocks.
TEST_F(LosslessRotation, UnalignedSizesAreTurnedWholeWithoutEdgeStripOrCrop) {
    // 100 x 70 is not a whole number of 16 x 16 blocks in either direction.
    const QImage picture = gradientImage(100, 70);
    const QByteArray original = phoneJpeg(picture, 1);
    JpegHeader before;
    ASSERT_TRUE(readJpegHeader(original, before));
    for (int angle : {90, 180, 270}) {
        const JpegTurnResult result = turnJpeg(original, turnForClockwiseAngle(angle));
        ASSERT_FALSE(result.data.isEmpty()) << angle;
        // Every one of the three angles needs the re-encode here.
        EXPECT_TRUE(result.reencoded);
        const QImage expected = applyTurn(stored(original), turnForClockwiseAngle(angle));
        const QImage got = stored(result.data);
        ASSERT_EQ(got.size(), expected.size()) << angle;
        EXPECT_LT(meanDifference(got, expected), 3.0) << angle; // one generation of loss
        // The edge strips, where a plain transform leaves garbage.
        const int w = got.width();
        const int h = got.height();
        // Right, bottom and left strips 8 pixels wide are compared on their own, so a bad edge
        // cannot hide behind a good mean over the whole picture.
        EXPECT_LT(meanDifference(got.copy(w - 8, 0, 8, h), expected.copy(w - 8, 0, 8, h)), 3.0);
        EXPECT_LT(meanDifference(got.copy(0, h - 8, w, 8), expected.copy(0, h - 8, w, 8)), 3.0);
        EXPECT_LT(meanDifference(got.copy(0, 0, 8, h), expected.copy(0, 0, 8, h)), 3.0);
        JpegHeader after;
        ASSERT_TRUE(readJpegHeader(result.data, after));
        // The re-encode keeps the estimated quality within 1 of the source's, so the file does not
        // degrade more than one generation.
        EXPECT_NEAR(after.quality, before.quality, 1);
        const ExifFacts facts = factsOf(result.data);
        EXPECT_EQ(facts.orientation, 1);
        // The EXIF dimensions follow the turned size, which for 90 and 270 is 70 x 100.
        EXPECT_EQ(facts.pixelX, w);
        EXPECT_EQ(facts.pixelY, h);
    }
    // A flip of an unaligned height needs no re-encode when only the width
    // must be whole blocks: 96 x 70 mirrored left-right.
    EXPECT_FALSE(turnJpeg(phoneJpeg(gradientImage(96, 70), 2), kTurnNone).reencoded);
}

// The phone stored 320 x 240 with orientation 6, so viewers show it 240 x 320. Turning right as
// seen must bake the orientation's own right turn plus the new one, a half turn, into the blocks,
// and reset the tag to 1.
TEST_F(LosslessRotation, PhoneOrientationSixTurnedRightIsStoredHalfTurnedWithOrientationOne) {
    const QImage sensor = quadrantImage(320, 240); // as the sensor saw it
    const QByteArray phone = phoneJpeg(sensor, 6);
    ASSERT_TRUE(writeFile(path("phone.jpg"), phone));
    QImage upright;
    ASSERT_TRUE(ie.LoadBitmapFromFile(upright, path("phone.jpg"), -1, -1, false));
    EXPECT_EQ(upright.size(), QSize(240, 320));

    // Source and destination are the same path, so the file is replaced in place.
    ASSERT_TRUE(ie.LosslessRotateJPEG(path("phone.jpg"), path("phone.jpg"), 90));
    const QByteArray turned = readFile(path("phone.jpg"));
    EXPECT_EQ(factsOf(turned).orientation, 1);
    // After a half turn the stored width is still 320, and with orientation 1 that is also the
    // width shown.
    EXPECT_EQ(factsOf(turned).pixelX, 320);
    EXPECT_LE(maxDifference(stored(turned), applyTurn(stored(phone), kTurnHalf)), 3);
    QImage shown;
    ASSERT_TRUE(ie.LoadBitmapFromFile(shown, path("phone.jpg"), -1, -1, false));
    // What the viewer sees is the earlier upright picture turned right once, so the user's turn
    // and the old tag are not applied twice.
    EXPECT_LE(maxDifference(shown, applyTurn(upright, kTurnRight)), 3);
}

// In these TransformFile calls, 90 and 270 are the clockwise angles, as the resulting sizes show.
// A PNG is turned through its pixels, and because PNG is lossless the result must match exactly.
TEST_F(LosslessRotation, TransformFileTurnsOtherFormatsThroughThePixels) {
    const QImage picture = quadrantImage(60, 40);
    ASSERT_TRUE(ie.SaveBitmapToFile(picture, path("p.png"), 0, false, false));
    ASSERT_TRUE(ie.TransformFile(path("p.png"), path("p.png"), 99, true, 90, true, false, false,
                                 true, Qt::white));
    QImage back;
    ASSERT_TRUE(ie.LoadBitmapFromFile(back, path("p.png"), -1, -1, false));
    EXPECT_EQ(back, applyTurn(picture, kTurnRight));

    // JPEG with lossless allowed goes the lossless way.
    ASSERT_TRUE(writeFile(path("t.jpg"), phoneJpeg(gradientImage(64, 48), 1)));
    ASSERT_TRUE(ie.TransformFile(path("t.jpg"), path("u.jpg"), 99, true, 270, true, false, false,
                                 true, Qt::white));
    JpegHeader header;
    ASSERT_TRUE(readJpegHeader(readFile(path("u.jpg")), header));
    // 270 degrees on 64 x 48 gives 48 x 64 in the frame header itself.
    EXPECT_EQ(QSize(header.width, header.height), QSize(48, 64));

    // A missing source makes the call fail.
    EXPECT_FALSE(ie.TransformFile(path("missing.png"), path("x.png"), 99, true, 90, true, false,
                                  false, true, Qt::white));
    ASSERT_TRUE(writeFile(path("bad.jpg"), "no picture"));
    // Bytes that do not parse as a JPEG make the lossless turn fail. The file, turned in place,
    // must keep its exact content.
    EXPECT_FALSE(ie.LosslessRotateJPEG(path("bad.jpg"), path("bad.jpg"), 90));
    EXPECT_EQ(readFile(path("bad.jpg")), QByteArray("no picture"));
}

TEST_F(LosslessRotation, TurnInPlaceReplacesTheFileWholeAndKeepsItsPermissions) {
    const QByteArray original = phoneJpeg(quadrantImage(64, 48), 1);
    // One JPEG and one PNG, each turned in place, cover both the lossless route and the pixel
    // route.
    for (const QString& name : {QStringLiteral("private.jpg"), QStringLiteral("picture.png")}) {
        SCOPED_TRACE(name.toStdString());
        const QString file = path(name);
        if (name.endsWith(QLatin1String(".jpg"))) {
            ASSERT_TRUE(writeFile(file, original));
        } else {
            ASSERT_TRUE(ie.SaveBitmapToFile(quadrantImage(64, 48), file, 0, false, false));
        }
        // A restrictive mode that a file newly created in the same place would not have by
        // default.
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
        ASSERT_TRUE(ie.TransformFile(file, file, 99, true, 90, true, false, false, true, Qt::white));
        QImage turned;
        ASSERT_TRUE(ie.LoadBitmapFromFile(turned, file, -1, -1, false));
        EXPECT_EQ(turned.size(), QSize(48, 64));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        // Only the permission bits, including setuid, setgid and sticky, are compared.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    // Nothing is left beside the files or in the temporary folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // The system temporary folder holds no leftover ~rot files from either route.
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({QStringLiteral("~rot*")}).isEmpty());
}

TEST_F(LosslessRotation, ResetSetsTheTag) {
    // A 64 x 32 picture is used, so the orientation tag is easy to see in the loaded size.
    const QByteArray plain = encodeJpeg(quadrantImage(64, 32), {});
    ASSERT_TRUE(writeFile(path("r.jpg"), plain));
    // Orientation 6 makes the loader turn it to 32 x 64. Setting 1 afterwards gives back the
    // stored 64 x 32.
    ASSERT_TRUE(ie.ResetEXIFOrientation(path("r.jpg"), 6));
    QImage image;
    ASSERT_TRUE(ie.LoadBitmapFromFile(image, path("r.jpg"), -1, -1, false));
    EXPECT_EQ(image.size(), QSize(32, 64));
    ASSERT_TRUE(ie.ResetEXIFOrientation(path("r.jpg"), 1));
    ASSERT_TRUE(ie.LoadBitmapFromFile(image, path("r.jpg"), -1, -1, false));
    EXPECT_EQ(image.size(), QSize(64, 32));
    // r.png was never written, so resetting it fails. A file that is not a JPEG fails too.
    EXPECT_FALSE(ie.ResetEXIFOrientation(path("r.png"), 1));
    ASSERT_TRUE(writeFile(path("junk.jpg"), "junk"));
    EXPECT_FALSE(ie.ResetEXIFOrientation(path("junk.jpg"), 1));
}
