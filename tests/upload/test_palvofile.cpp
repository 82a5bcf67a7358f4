/*
 * Tests for CreatePalvoFile, which reads a source picture, fits it into a 640 × 480 frame or keeps
 * it at its own size if smaller, places it on a margin fill, and writes a JPEG whose size stays
 * under options.maxSize. The fixture gives each test fresh source and output folders and options
 * that write into the output folder on a red background. Most tests make a picture, run
 * CreatePalvoFile, then decode the written file and check sizes and pixels. The pieces it relies
 * on are also checked on their own: placement, quality bisection, target naming and frame
 * composition.
 */
#include <gtest/gtest.h>

#include "foundation/QFileRoutine.h"
#include "imaging/IEFunctions.h"
#include "support/Pixels.h"
#include "upload/CameraPhotos.h"
#include "upload/PalvoFile.h"
#include "upload/UploadPictures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

using namespace palvo;
using namespace palvo::test;

namespace {

// Red in a sense that green (0, 180, 0) cannot match: the two differ by far more than near()'s
// tolerance in both the red and green channels.
const QColor kBackground(200, 0, 0);

// QTemporaryDir members are removed with the fixture, so files written into out do not leak
// between tests.
class PalvoFileTest : public ::testing::Test {
protected:
    QTemporaryDir sources;
    QTemporaryDir out;
    TIEFunctions functions;
    PalvoFileOptions options;

    void SetUp() override {
        options.background = kBackground;
        // The trailing slash matters because the target name is the folder string followed
        // directly by the file name, as in "/t/" + "a.jpg" in the naming test.
        options.targetFolder = out.path() + "/";
    }
    QString source(const QString& name) const { return sources.path() + "/" + name; }
    // Only plain files count, so the failure tests can check that nothing was left in the output
    // folder.
    QStringList written() const { return QDir(out.path()).entryList(QDir::Files); }
    static QImage decoded(const QString& path) { return decodeJpeg(fileBytes(path)).image; }
    // Compares channel by channel and ignores alpha, because JPEG loss shifts each channel a
    // little; for example qRgb(205, 3, 10) is near kBackground at tolerance 12.
    static bool near(QRgb a, QColor b, int tolerance = 12) {
        return std::abs(qRed(a) - b.red()) <= tolerance &&
               std::abs(qGreen(a) - b.green()) <= tolerance &&
               std::abs(qBlue(a) - b.blue()) <= tolerance;
    }
};

// Pictures of one colour (green) on the red background: where each ends up.
struct PlacementCase {
    const char* name;
    QSize source;
    QSize output;
    // QRect in x, y, width, height order.
    QRect picture; // where the picture lies in the output
};

TEST_F(PalvoFileTest, FitsAndPlacesEveryShapeOnTheFrame) {
    // The expected rectangles follow an aspect-keeping fit into 640 × 480, centred with truncated
    // halves. For 1600 × 600 the scale is 640/1600 = 0.4, giving 640 × 240 and (480 − 240)/2 = 120
    // rows above. For 600 × 1200 it gives 240 × 480 and 200 columns at each side. For 640 × 201
    // the spare 279 rows split as 139 above and 140 below.
    const PlacementCase cases[] = {
        {"small stays small, no background", {320, 240}, {320, 240}, {0, 0, 320, 240}},
        {"wide gets 120-row bands", {1600, 600}, {640, 480}, {0, 120, 640, 240}},
        {"exact frame", {640, 480}, {640, 480}, {0, 0, 640, 480}},
        {"tall gets side bands", {600, 1200}, {640, 480}, {200, 0, 240, 480}},
        {"full width but low", {640, 200}, {640, 480}, {0, 140, 640, 200}},
        {"narrow but full height", {300, 480}, {640, 480}, {170, 0, 300, 480}},
        {"odd band split truncates", {640, 201}, {640, 480}, {0, 139, 640, 201}},
        {"camera size, scaled decode", {4000, 3000}, {640, 480}, {0, 0, 640, 480}},
    };
    const QColor green(0, 180, 0);
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own source file name, so one case's output cannot be mistaken for
        // another's.
        const QString path = source(QString("%1.png").arg(c.name));
        ASSERT_TRUE(solidImage(c.source.width(), c.source.height(), green).save(path));
        const PalvoFile file = CreatePalvoFile(functions, path, options);
        ASSERT_TRUE(file.ok()) << file.error.toStdString();
        // width and height report the whole frame, not the fitted picture inside it.
        EXPECT_EQ(QSize(file.width, file.height), c.output);
        const QImage image = decoded(file.path);
        ASSERT_EQ(image.size(), c.output);
        const QRect r = c.picture;
        // Inside the picture, three pixels in from each edge (subsampled
        // chroma blurs the seam).
        for (QPoint p : {r.topLeft() + QPoint(3, 3), r.bottomRight() - QPoint(3, 3), r.center()})
            EXPECT_TRUE(near(image.pixel(p), green)) << p.x() << "," << p.y();
        // The background, four pixels outside each edge that has a band.
        if (r.top() > 0) {
            EXPECT_TRUE(near(image.pixel(r.center().x(), r.top() - 4), kBackground));
        }
        // QRect::bottom() is top + height − 1, so the picture reaches the last row only when
        // bottom() is 479; for {0, 120, 640, 240}, bottom() is 359 and row 363 is checked as
        // background.
        if (r.bottom() < c.output.height() - 1) {
            EXPECT_TRUE(near(image.pixel(r.center().x(), r.bottom() + 4), kBackground));
        }
        if (r.left() > 0) {
            EXPECT_TRUE(near(image.pixel(r.left() - 4, r.center().y()), kBackground));
        }
        if (r.right() < c.output.width() - 1) {
            EXPECT_TRUE(near(image.pixel(r.right() + 4, r.center().y()), kBackground));
        }
        // Strictly below the cap, matching the bisection test, where a 1000-byte encoding does not
        // fit under a cap of 1000.
        EXPECT_LT(file.bytes, options.maxSize);
        // The reported byte count must be exactly what lies on disk.
        EXPECT_EQ(FileSize64(file.path), file.bytes);
    }
}

// Without JPEG, the placement can be checked exactly: rows 119 and 360 are the last and first
// background rows, and rows 120 and 359 the first and last picture rows.
TEST(PalvoPlacement, ExactBandRowsForTheWidePicture) {
    // The placement itself, before JPEG: rows 0..119 and 360..479 background.
    const QImage placed = placeOnCanvas(solidImage(640, 240, Qt::white), 640, 480, Qt::black);
    for (int y : {0, 119, 360, 479})
        EXPECT_EQ(placed.pixel(320, y), qRgb(0, 0, 0)) << y;
    for (int y : {120, 359})
        EXPECT_EQ(placed.pixel(320, y), qRgb(255, 255, 255)) << y;
}

TEST_F(PalvoFileTest, CameraJpegIsTurnedUprightByItsExifOrientation) {
    const QString path = source("portrait.jpg");
    // Stored landscape with orientation 6: shown as a 1500 × 2000 portrait.
    ASSERT_TRUE(writeJpeg(path, quadrantImage(2000, 1500), 90, 6));
    const PalvoFile file = CreatePalvoFile(functions, path, options);
    ASSERT_TRUE(file.ok()) << file.error.toStdString();
    // After the turn, the 1500 × 2000 portrait scales by 480/2000 to 360 × 480 and sits in columns
    // 140..499. Column 135 is five columns left of it and column 504 five columns right.
    EXPECT_EQ(QSize(file.width, file.height), QSize(640, 480));
    const QImage image = decoded(file.path);
    // 360 × 480 in the middle, 140 columns of background on each side.
    EXPECT_TRUE(near(image.pixel(135, 240), kBackground));
    EXPECT_TRUE(near(image.pixel(504, 240), kBackground));
    // A clockwise turn puts the stored bottom-left (blue) at the top left.
    EXPECT_TRUE(near(image.pixel(150, 10), QColor(20, 20, 220), 30));
}

TEST_F(PalvoFileTest, PictureThatFitsAtFullQualityIsWrittenAfterOneTrial) {
    const QString path = source("fits.png");
    const QImage picture = solidImage(640, 480, QColor(40, 90, 160));
    ASSERT_TRUE(picture.save(path));
    const PalvoFile file = CreatePalvoFile(functions, path, options);
    ASSERT_TRUE(file.ok());
    // The first trial is always quality 100, and a flat 640 × 480 picture already fits there, so
    // no search follows.
    EXPECT_EQ(file.quality, 100);
    EXPECT_EQ(file.trials, 1);
    // Byte for byte the in-memory encoding at that quality: baseline,
    // standard tables, JFIF only.
    JpegEncodeOptions coding;
    coding.quality = 100;
    // Equal bytes mean the file is the plain encoding with default options, with nothing added or
    // dropped.
    EXPECT_EQ(fileBytes(file.path), encodeJpeg(picture, coding));
}

TEST_F(PalvoFileTest, ChoosesTheHighestQualityUnderTheCap) {
    const QString path = source("noise.png");
    const QImage picture = noiseImage(640, 480, 7);
    ASSERT_TRUE(picture.save(path));
    // Each cap is expected to fall strictly between the sizes at quality 1 and quality 100 for
    // this noise picture, so the search must stop somewhere inside.
    for (std::int64_t cap : {65499, 120000, 30000}) {
        SCOPED_TRACE(cap);
        options.maxSize = cap;
        const PalvoFile file = CreatePalvoFile(functions, path, options);
        ASSERT_TRUE(file.ok()) << file.error.toStdString();
        EXPECT_GT(file.quality, 1);
        EXPECT_LT(file.quality, 100);
        EXPECT_LE(file.trials, 8);
        JpegEncodeOptions coding;
        coding.quality = file.quality;
        const QByteArray at = encodeJpeg(picture, coding);
        coding.quality = file.quality + 1;
        const QByteArray above = encodeJpeg(picture, coding);
        EXPECT_EQ(fileBytes(file.path), at);
        EXPECT_LT(at.size(), cap);
        // The next quality up reaching the cap shows that the chosen quality is the boundary, not
        // just some quality that fits.
        EXPECT_GE(above.size(), cap);
        // Clears the output so each cap starts from an empty output folder.
        QFile::remove(file.path);
    }
}

TEST_F(PalvoFileTest, PictureThatCannotGetUnderTheCapFailsWithoutFile) {
    const QString path = source("noise.png");
    ASSERT_TRUE(noiseImage(640, 480, 3).save(path));
    // 2000 bytes is below what this noise encodes to even at quality 1. The seven trials are the
    // same failing chain 100, 50, 25, 12, 6, 3, 1 as the cap-1000 case in the bisection test.
    options.maxSize = 2000;
    const PalvoFile file = CreatePalvoFile(functions, path, options);
    EXPECT_FALSE(file.ok());
    EXPECT_EQ(file.width, 0);
    EXPECT_EQ(file.height, 0);
    EXPECT_EQ(file.trials, 7);
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(PalvoFileTest, BisectionTriesAtMostEightQualities) {
    struct Case {
        std::int64_t cap;
        int quality;
        QList<int> tried;
    };
    // Encoded size 1000 bytes per quality step.
    const Case cases[] = {
        {100001, 100, {100}},
        {50500, 50, {100, 50, 75, 62, 56, 53, 51}},
        {99500, 99, {100, 50, 75, 87, 93, 96, 98, 99}},
        {50000, 49, {100, 50, 25, 37, 43, 46, 48, 49}},
        {1001, 1, {100, 50, 25, 12, 6, 3, 1, 2}},
        {1000, 0, {100, 50, 25, 12, 6, 3, 1}},
    };
    // The fake encoder returns q × 1000 bytes, so q fits when q × 1000 < cap. For cap 50500: 100
    // fails and 50 fits. Then 75, 62, 56, 53 and 51 fail, with midpoints truncated ((50 + 75)/2 =
    // 62). The result is 50 after 7 trials. For cap 1001, quality 1 fits and 2 is still tried,
    // giving 8 trials; for cap 1000 nothing fits and the result is 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cap);
        QList<int> tried;
        const QualityChoice choice = chooseJpegQuality(
            [&](int q) {
                tried << q;
                return QByteArray(q * 1000, 'x');
            },
            c.cap);
        EXPECT_EQ(choice.quality, c.quality);
        EXPECT_EQ(tried, c.tried);
        EXPECT_EQ(choice.trials, tried.size());
        // The choice carries the chosen trial's bytes, so the caller does not encode again.
        EXPECT_EQ(choice.data.size(), c.quality * 1000);
    }
    // A failed encoding counts as too large.
    const QualityChoice none = chooseJpegQuality([](int) { return QByteArray(); }, 65499);
    EXPECT_EQ(none.quality, 0);
}

TEST_F(PalvoFileTest, TargetNamesKeepJpegExtensionsAndReplaceOthers) {
    // The rules shown: the folder is replaced by the target folder, and a leading ';' on the
    // source is dropped. Extensions .jpg, .jpeg and .jpe are kept in their own case, any other
    // last extension becomes .jpg, and a name without an extension gets .jpg appended. Only the
    // last extension counts, so x.jpg.gif becomes x.jpg.jpg.
    const struct {
        const char* source;
        const char* target;
    } cases[] = {
        {"/p/a.PNG", "/t/a.jpg"},     {"/p/a.jpg", "/t/a.jpg"},
        {"/p/b.JPEG", "/t/b.JPEG"},   {"/p/c.Jpe", "/t/c.Jpe"},
        {";/p/d.tif", "/t/d.jpg"},    {"/p/e.f.bmp", "/t/e.f.jpg"},
        {"/p/noext", "/t/noext.jpg"}, {"/p/x.jpg.gif", "/t/x.jpg.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(palvoTargetName(c.source, "/t/"), c.target) << c.source;
}

TEST_F(PalvoFileTest, PngGoesToTheTemporaryFolderAsJpgAndAClashGetsANumber) {
    // An empty target folder sends the output to TempFolder().
    options.targetFolder.clear();
    const QString first = source("Holiday.PNG");
    ASSERT_TRUE(gradientImage(200, 150).save(first, "PNG"));
    const PalvoFile a = CreatePalvoFile(functions, first, options);
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.path, TempFolder() + "Holiday.jpg");
    // The same name from another folder while the first prepared file exists.
    const QString second = source("other/Holiday.PNG");
    QDir().mkpath(source("other"));
    ASSERT_TRUE(gradientImage(100, 80).save(second, "PNG"));
    // The ';'-prefixed path exercises the same prefix handling as the naming test. The name
    // clashes with the existing Holiday.jpg and gets the _2 suffix instead of overwriting it.
    const PalvoFile b = CreatePalvoFile(functions, ";" + second, options);
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(b.path, TempFolder() + "Holiday_2.jpg");
    // 100 × 80 is smaller than the frame, so it keeps its own size.
    EXPECT_EQ(QSize(b.width, b.height), QSize(100, 80));
    // The first file is still intact at 200 × 150 after the clash.
    EXPECT_EQ(decodeJpeg(fileBytes(a.path)).image.size(), QSize(200, 150));
    // TempFolder() is not one of the fixture's temporary folders, so these files must be removed
    // by hand.
    QFile::remove(a.path);
    QFile::remove(b.path);
}

TEST_F(PalvoFileTest, UniformPictureWithLevellingBecomesBlack) {
    const QString path = source("grey.png");
    ASSERT_TRUE(solidImage(320, 240, QColor(120, 140, 160)).save(path));
    const PalvoFile plain = CreatePalvoFile(functions, path, options);
    ASSERT_TRUE(plain.ok());
    EXPECT_TRUE(near(decoded(plain.path).pixel(160, 120), QColor(120, 140, 160), 3));
    // With levelling, a picture whose pixels are all one colour comes out black everywhere;
    // without it the colour stays within 3.
    options.autoLevels = true;
    const PalvoFile levelled = CreatePalvoFile(functions, path, options);
    ASSERT_TRUE(levelled.ok());
    const QImage image = decoded(levelled.path);
    ASSERT_EQ(image.size(), QSize(320, 240));
    for (QPoint p : {QPoint(0, 0), QPoint(160, 120), QPoint(319, 239)})
        EXPECT_TRUE(near(image.pixel(p), Qt::black, 2));
}

TEST_F(PalvoFileTest, LevellingTouchesThePictureNotTheBands) {
    const QString path = source("dim.png");
    QImage dim = gradientImage(640, 240);
    // Squeeze the values into 60..120 so the stretch is visible.
    for (int y = 0; y < dim.height(); ++y) {
        uchar* p = dim.scanLine(y);
        // Touches width × 3 bytes per row, which treats the image as packed three-byte pixels.
        // Values map as 0 → 60, 128 → 90 and 255 → 120.
        for (int x = 0; x < dim.width() * 3; ++x)
            p[x] = uchar(60 + p[x] * 60 / 255);
    }
    ASSERT_TRUE(dim.save(path));
    options.autoLevels = true;
    // Grey 90 lies inside the squeezed 60..120 range, so any stretch applied to the bands would
    // move it visibly.
    options.background = QColor(90, 90, 90);
    const PalvoFile file = CreatePalvoFile(functions, path, options);
    ASSERT_TRUE(file.ok());
    const QImage image = decoded(file.path);
    // The 640 × 240 picture occupies rows 120..359, so rows 40 and 440 are band rows.
    EXPECT_TRUE(near(image.pixel(320, 40), QColor(90, 90, 90), 3));
    EXPECT_TRUE(near(image.pixel(320, 440), QColor(90, 90, 90), 3));
    // Red runs from the left edge to the right edge of the picture: stretched
    // to almost 0 and almost 255.
    EXPECT_LT(qRed(image.pixel(2, 240)), 20);
    // Column 637 is three columns in from the picture's right edge, clear of the chroma blur at
    // the seam.
    EXPECT_GT(qRed(image.pixel(637, 240)), 235);
}

TEST_F(PalvoFileTest, KeepsTheResolutionAndDropsEveryOtherMarker) {
    const QString path = source("dpi.jpg");
    JpegEncodeOptions coding;
    QByteArray tiff;
    ASSERT_TRUE(setExifOrientation(tiff, 1));
    // The comment segment is marker FF FE, then a length of 7 (the two length bytes plus five text
    // bytes): 9 bytes in all.
    coding.extraSegments = exifApp1Segment(tiff) + QByteArray("\xFF\xFE\x00\x07hello", 9);
    QByteArray bytes = encodeJpeg(gradientImage(800, 600), coding);
    ASSERT_TRUE(setJfifResolution(bytes, {1, 300, 300}));
    ASSERT_TRUE(putFile(path, bytes));
    const PalvoFile file = CreatePalvoFile(functions, path, options);
    ASSERT_TRUE(file.ok());
    const QByteArray written = fileBytes(file.path);
    // Density units 1 at 300 × 300 survive from the source's JFIF header.
    EXPECT_EQ(sourceResolution(written, {}), (PictureResolution{1, 300, 300}));
    QList<int> markers;
    for (const JpegSegment& s : jpegHeaderSegments(written))
        markers << s.marker;
    EXPECT_FALSE(markers.contains(0xE1));
    EXPECT_FALSE(markers.contains(0xFE));
    EXPECT_EQ(markers.count(0xE0), 1);
    // 0xC0 is the baseline frame marker and 0xC2 the progressive one.
    EXPECT_TRUE(markers.contains(0xC0)); // baseline
    EXPECT_FALSE(markers.contains(0xC2));

    // A PNG's own resolution travels as well.
    QImage png = gradientImage(300, 200);
    // 7874 dots per metre × 0.0254 ≈ 200 dots per inch, which is what the output then reports.
    png.setDotsPerMeterX(7874); // 200 dpi
    png.setDotsPerMeterY(7874);
    ASSERT_TRUE(png.save(source("dpi.png")));
    const PalvoFile fromPng = CreatePalvoFile(functions, source("dpi.png"), options);
    ASSERT_TRUE(fromPng.ok());
    EXPECT_EQ(sourceResolution(fileBytes(fromPng.path), {}), (PictureResolution{1, 200, 200}));
}

TEST_F(PalvoFileTest, BadSourcesFailWithoutAnyFile) {
    JpegEncodeOptions coding;
    const QByteArray good = encodeJpeg(gradientImage(800, 600), coding);
    ASSERT_TRUE(putFile(source("truncated.jpg"), good.left(good.size() / 2)));
    ASSERT_TRUE(putFile(source("text.jpg"), "this is not a picture"));
    ASSERT_TRUE(putFile(source("text.png"), "this is not a picture either"));
    ASSERT_TRUE(putFile(source("empty.jpg"), ""));
    ASSERT_TRUE(putFile(source("header-only.jpg"), good.left(300)));
    // A folder whose name looks like a JPEG, so the extension alone cannot make it acceptable.
    QDir().mkpath(source("folder.jpg"));
    // missing.jpg is never created. Each failure must leave an empty path, zero sizes and an error
    // text, and nothing in the output folder.
    for (const char* name : {"missing.jpg", "truncated.jpg", "text.jpg", "text.png", "empty.jpg",
                             "header-only.jpg", "folder.jpg"}) {
        SCOPED_TRACE(name);
        const PalvoFile file = CreatePalvoFile(functions, source(name), options);
        EXPECT_FALSE(file.ok());
        EXPECT_TRUE(file.path.isEmpty());
        EXPECT_EQ(file.width, 0);
        EXPECT_EQ(file.height, 0);
        EXPECT_FALSE(file.error.isEmpty());
    }
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(PalvoFileTest, UnwritableTargetFolderFailsAtOnce) {
    const QString path = source("a.png");
    ASSERT_TRUE(gradientImage(100, 100).save(path));
    // The path lies under the sources folder and does not exist.
    options.targetFolder = sources.path() + "/no/such/folder/";
    const PalvoFile file = CreatePalvoFile(functions, path, options);
    EXPECT_FALSE(file.ok());
    // The missing folder is not created on the way to failing.
    EXPECT_FALSE(QFile::exists(options.targetFolder));
}

} // namespace

// The colour fill is the frame's first recipe: its files stay byte for byte
// what they were (hashes taken from the recipe before the blurred fill came).
TEST_F(PalvoFileTest, ColourFillKeepsItsFilesByteForByte) {
    struct Case {
        const char* name;
        QSize size;
        bool levels;
        const char* sha1;
    };
    const Case cases[] = {
        {"portrait.jpg", {900, 1350}, false, "ec44895e855da7628dca33a3a2f1dc9024072c16"},
        {"wide.jpg", {1500, 560}, true, "eaa0f9a5b7e8e9008b1487f86cec6e72781d488b"},
        {"frame.jpg", {1280, 960}, false, "87833d4e7f3ab63c4038437f3cc0826b374ad177"},
        {"small.png", {300, 200}, false, "e864709523e0f16f80e9362800d626331a670b52"},
    };
    // The seed is increased before each use, so the cases get 8, 9, 10 and 11. Reordering or
    // inserting a case changes every later picture and so its expected hash.
    quint64 seed = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = source(c.name);
        const QImage picture = cameraLikeImage(c.size.width(), c.size.height(), ++seed);
        // PNG sources are saved losslessly, the rest through writeJpeg at quality 92.
        ASSERT_TRUE(QString(c.name).endsWith(".png") ? picture.save(path)
                                                     : writeJpeg(path, picture, 92));
        options.autoLevels = c.levels;
        const PalvoFile file = CreatePalvoFile(functions, path, options);
        ASSERT_TRUE(file.ok()) << file.error.toStdString();
        EXPECT_EQ(QCryptographicHash::hash(fileBytes(file.path), QCryptographicHash::Sha1).toHex(),
                  c.sha1);
    }
}

// The blurred fill: the margins are the picture itself, scaled to cover the
// frame, blurred and darkened; the picture lies sharp and untouched on top.
TEST(FrameComposition, BlurredFillCoversTheMarginsWithThePictureItself) {
    struct Case {
        const char* name;
        QSize fitted;
        QPoint at; // where the fitted picture lies on the frame
    };
    const Case cases[] = {
        {"portrait: side margins", {240, 480}, {200, 0}},
        {"wide: margins above and below", {640, 200}, {0, 140}},
        {"small: margins all round", {300, 200}, {170, 140}},
        {"odd margins truncate", {641 - 2, 479}, {0, 0}},
        {"exact frame", {640, 480}, {0, 0}},
    };
    // Every corner of the cover keeps its quadrant's colour, darkened to
    // three quarters, far from the quadrants' edges and the blur's reach.
    const QPoint corners[] = {{5, 5}, {634, 5}, {5, 474}, {634, 474}};
    // Listed in the same order as corners, so corner i should carry quadrant i's colour at three
    // quarters. For example, 220 becomes 165 and 20 becomes 15.
    const QRgb quadrants[] = {qRgb(220, 20, 20), qRgb(20, 220, 20), qRgb(20, 20, 220),
                              qRgb(235, 235, 235)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage fitted = quadrantImage(c.fitted.width(), c.fitted.height());
        const QImage frame = composeFrame(fitted, 640, 480, Qt::black, MarginFill::BlurredPicture);
        ASSERT_EQ(frame.size(), QSize(640, 480));
        ASSERT_EQ(frame.format(), QImage::Format_RGB888);
        // Pixel-for-pixel equality shows the fitted picture is copied unchanged, not blurred or
        // darkened.
        EXPECT_EQ(frame.copy(QRect(c.at, c.fitted)), fitted);
        // A full-frame picture leaves no margin to check.
        if (c.fitted == QSize(640, 480))
            continue;
        for (int i = 0; i < 4; ++i) {
            // Corners covered by the picture are skipped. The 639 × 479 picture at (0, 0) reaches
            // column 638 and row 478, so it covers all four corners, and only the copy is checked.
            if (QRect(c.at, c.fitted).contains(corners[i]))
                continue;
            const QRgb q = quadrants[i];
            EXPECT_TRUE(
                palvo::test::near(frame.pixel(corners[i]),
                                  qRgb(qRed(q) * 3 / 4, qGreen(q) * 3 / 4, qBlue(q) * 3 / 4), 4))
                << i << ": " << std::hex << frame.pixel(corners[i]);
        }
    }
}

TEST(FrameComposition, BlurredMarginsHaveNoFlatBandsOrSteps) {
    // A camera picture fitted upright: side margins of 160 columns.
    const QImage fitted = cameraLikeImage(320, 480, 11);
    const QImage frame = composeFrame(fitted, 640, 480, Qt::black, MarginFill::BlurredPicture);
    ASSERT_EQ(frame.size(), QSize(640, 480));
    auto diff = [&](int x1, int y1, int x2, int y2) {
        const QRgb p = frame.pixel(x1, y1), q = frame.pixel(x2, y2);
        return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                         std::abs(qBlue(p) - qBlue(q))});
    };
    // A 320-wide picture on 640 columns leaves (640 − 320)/2 = 160 columns at each side: 0..159
    // and 480..639.
    for (const auto& [from, to] : {std::pair{0, 160}, std::pair{480, 640}}) {
        SCOPED_TRACE(from);
        // No margin column is one colour from top to bottom (a stretched
        // edge, a plain fill)…
        for (int x = from; x < to; ++x) {
            int range = 0;
            for (int y = 1; y < 480; ++y)
                range = std::max(range, diff(x, 0, x, y));
            // Each pixel is compared with the top of its own column, so the whole column must vary
            // by more than 10 levels somewhere.
            EXPECT_GT(range, 10) << "column " << x;
        }
        // …nor any row across the margin…
        for (int y = 0; y < 480; ++y) {
            int range = 0;
            for (int x = from + 1; x < to; ++x)
                range = std::max(range, diff(from, y, x, y));
            // Any difference from the margin's first column along the row is enough.
            EXPECT_GT(range, 0) << "row " << y;
        }
        // …and neighbours differ by a few levels at most: no blocks of an
        // enlargement without smoothing.
        int step = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = from; x < to; ++x) {
                if (x + 1 < to)
                    step = std::max(step, diff(x, y, x + 1, y));
                if (y + 1 < 480)
                    step = std::max(step, diff(x, y, x, y + 1));
            }
        // Both right and lower neighbours are compared across the whole margin, so the largest
        // step anywhere must be at most 3.
        EXPECT_LE(step, 3);
    }
}

TEST_F(PalvoFileTest, BlurredFillGivesAFullFrameUnderTheCap) {
    options.fill = MarginFill::BlurredPicture;
    const QString path = source("upright.jpg");
    ASSERT_TRUE(putFile(path, cameraLikeJpeg(1200, 1800, 3)));
    const PalvoFile file = CreatePalvoFile(functions, path, options);
    ASSERT_TRUE(file.ok()) << file.error.toStdString();
    // 1200 × 1800 scales by 480/1800 to 320 × 480, leaving 160-column margins at each side.
    EXPECT_EQ(QSize(file.width, file.height), QSize(640, 480));
    EXPECT_LT(file.bytes, options.maxSize);
    // Columns 40 and 600 both lie in the margins. The wide tolerance of 40 makes sure they are far
    // from the background colour, not just slightly off it.
    const QImage image = decoded(file.path);
    ASSERT_EQ(image.size(), QSize(640, 480));
    // The margins are the picture's, not the background colour.
    for (QPoint p : {QPoint(40, 240), QPoint(600, 240)})
        EXPECT_FALSE(near(image.pixel(p), kBackground, 40)) << p.x();
}
