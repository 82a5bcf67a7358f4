// Loading and saving through TIEFunctions: readers by extension and by
// content, hinted JPEG loads, EXIF orientation, properties and error texts.
#include "ImagingTestUtil.h"

#include "imaging/IEFunctions.h"
#include "imaging/ImageFormats.h"
#include "imaging/Orientation.h"
#include "imaging/Resample.h"
#include "support/Pixels.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace palvo;
using namespace palvo::test;

namespace {

// Fixture for the load and save tests. Each test gets a fresh temporary folder and a TIEFunctions
// whose error texts are collected, so a failing call can be checked by the exact text it reported.
class IEFunctionsIO : public ::testing::Test {
protected:
    void SetUp() override {
        // Every file a test writes lives in this folder, so no test can run without it.
        ASSERT_TRUE(dir.isValid());
        // Texts are appended in order, so errors.last() is the text logged by the most recent
        // failing call.
        ie.OnErrorLog = [this](const QString& text) { errors << text; };
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // The format is passed explicitly, so the bytes follow it whatever the extension says; this is
    // how a PNG ends up named .xxx or .jpg. A failed write is reported, but the path is still
    // returned.
    QString saveWithQt(const QImage& image, const QString& name, const char* format) {
        QImageWriter writer(path(name), format);
        EXPECT_TRUE(writer.write(image)) << qPrintable(writer.errorString());
        return path(name);
    }
    // Writes JPEG bytes that are already encoded, unchanged, keeping any EXIF block the helpers
    // built into them.
    QString saveJpeg(const QByteArray& bytes, const QString& name) {
        EXPECT_TRUE(writeFile(path(name), bytes));
        return path(name);
    }

    QTemporaryDir dir;
    TIEFunctions ie;
    QStringList errors;
};

QRgb pixelAt(const QImage& image, int x, int y) {
    return image.pixel(x, y);
}

using palvo::test::near;

// The four quadrant colours. Cases 1 and 3 below show the upright picture has red top-left, green
// top-right, blue bottom-left and white bottom-right.
const QRgb kRed = qRgb(220, 20, 20);
const QRgb kGreen = qRgb(20, 220, 20);
const QRgb kBlue = qRgb(20, 20, 220);
const QRgb kWhite = qRgb(235, 235, 235);

} // namespace

TEST_F(IEFunctionsIO, PhoneStylePicturesLoadUprightEverywhere) {
    // Stored with the red quadrant top-left; orientation 6 says "turn right
    // to view", so red must appear top-right and the picture is portrait.
    struct Case {
        int orientation;
        QSize size;
        QRgb topLeft, topRight;
    };
    // Expected results for each EXIF orientation on a 96 x 64 picture. 3 turns it half round, so
    // white, the old bottom-right, comes top-left. 6 and 8 swap the sides to 64 x 96. 2 mirrors
    // left and right. 9 is outside the defined values and leaves the picture as stored.
    const Case cases[] = {
        {1, {96, 64}, kRed, kGreen},   {3, {96, 64}, kWhite, kBlue}, {6, {64, 96}, kBlue, kRed},
        {8, {64, 96}, kGreen, kWhite}, {2, {96, 64}, kGreen, kRed},  {9, {96, 64}, kRed, kGreen},
    };
    for (const Case& c : cases) {
        // Each orientation gets its own file name, so no case reads a file left by an earlier
        // case.
        const QString file = saveJpeg(jpegWithOrientation(quadrantImage(96, 64), c.orientation),
                                      QStringLiteral("o%1.jpg").arg(c.orientation));
        QImage full, hinted, thumb;
        // Starts at 0, so the check below proves the hinted load wrote the scale it used.
        int scale = 0;
        ASSERT_TRUE(ie.LoadBitmapFromFile(full, file, -1, -1, false));
        // A 30 x 30 hint on 96 x 64 must give scale 2 and half size, with the turn still applied.
        // Orientation 6 therefore ends as 32 x 48.
        ASSERT_TRUE(ie.LoadBitmapFromFile(hinted, file, 30, 30, scale, false));
        TImageIO io;
        QString error;
        ASSERT_TRUE(ie.LoadIntoIO(io, file, false, error));
        // The plain load and the TImageIO load must agree on size and corner colours. Pixels 2 in
        // from the edges stay inside one quadrant.
        for (const QImage& image : {full, io.Bitmap}) {
            EXPECT_EQ(image.size(), c.size) << c.orientation;
            EXPECT_TRUE(near(pixelAt(image, 2, 2), c.topLeft)) << c.orientation;
            EXPECT_TRUE(near(pixelAt(image, image.width() - 3, 2), c.topRight)) << c.orientation;
        }
        EXPECT_EQ(hinted.size(), c.size / 2) << c.orientation;
        EXPECT_EQ(scale, 2);
        // At half size, pixel (1, 1) stands where (2, 2) stood in the full picture.
        EXPECT_TRUE(near(pixelAt(hinted, 1, 1), c.topLeft)) << c.orientation;
        TImageProperties properties;
        // Properties must report the size as displayed after turning, not the stored 96 x 64.
        ASSERT_TRUE(ie.GetImageProperties(file, properties));
        EXPECT_EQ(QSize(properties.Width, properties.Height), c.size);
    }
}

TEST_F(IEFunctionsIO, HintedJpegLoadPicksTheScaleAndReportsIt) {
    const QString file = saveJpeg(encodeJpeg(gradientImage(1600, 1200), {}), "big.jpg");
    struct Case {
        int widthHint, heightHint, scale;
        QSize size;
    };
    // For the 1600 x 1200 picture: 400 x 300 loads at scale 4 as exactly 400 x 300, and 90 x 75
    // stops at scale 8 (200 x 150). 1280 x 960 and no hint both load whole. 800 x 2 gives scale 2,
    // so the tiny height hint does not push the scale past what the width hint keeps.
    const Case cases[] = {{400, 300, 4, {400, 300}},
                          {90, 75, 8, {200, 150}},
                          {1280, 960, 1, {1600, 1200}},
                          {-1, -1, 1, {1600, 1200}},
                          {800, 2, 2, {800, 600}}};
    for (const Case& c : cases) {
        QImage image;
        int scale = 0;
        ASSERT_TRUE(ie.LoadJPEGBitmap(image, file, c.widthHint, c.heightHint, scale, false));
        EXPECT_EQ(scale, c.scale) << c.widthHint;
        EXPECT_EQ(image.size(), c.size) << c.widthHint;
        // Every hinted JPEG comes back as 24-bit RGB, whatever the scale.
        EXPECT_EQ(image.format(), QImage::Format_RGB888);
    }
    TImageIO io;
    // Width stays the file's 1600 while JPEGScale records 4, so 1600 / 4 gives the 400 the reduced
    // bitmap has.
    ASSERT_TRUE(ie.LoadJPEGIntoIO(io, file, 400, 300));
    EXPECT_EQ(io.Params.JPEGScale, 4);
    EXPECT_EQ(io.Params.Width, 1600);
    EXPECT_EQ(io.Params.FileTypeName, QStringLiteral("JPEG Image"));
    EXPECT_EQ(io.Params.ColorsText, QStringLiteral("16 Million"));
}

TEST_F(IEFunctionsIO, OtherFormatsLoadThroughQtAsUpright24BitPictures) {
    const QImage original = gradientImage(120, 80);
    struct Case {
        const char* name;
        const char* format;
        int fileType;
        int bits;
    };
    // The GIF case has no format name, so it is written through ie.SaveBitmapToFile instead. Being
    // 8 bits, GIF is allowed a mean difference of 12 rather than 0.5. ICO reports 32 bits.
    const Case cases[] = {{"p.png", "png", ioPNG, 24},
                          {"p.bmp", "bmp", ioBMP, 24},
                          {"p.tif", "tiff", ioTIFF, 24},
                          {"p.gif", nullptr, ioGIF, 8},
                          {"p.ico", "ico", ioICO, 32}};
    for (const Case& c : cases) {
        QString file;
        if (c.format) {
            file = saveWithQt(original, c.name, c.format);
        } else {
            ASSERT_TRUE(ie.SaveBitmapToFile(original, path(c.name), 0, false, false));
            file = path(c.name);
        }
        QImage image;
        // The 90 x 75 hint is smaller than 120 x 80, yet the picture must come back at full size,
        // so a small picture in these formats is not reduced by the hint.
        ASSERT_TRUE(ie.LoadBitmapFromFile(image, file, 90, 75, false)) << c.name;
        EXPECT_EQ(image.format(), QImage::Format_RGB888) << c.name;
        EXPECT_EQ(image.size(), original.size()) << c.name;
        EXPECT_LT(meanDifference(image, original), c.fileType == ioGIF ? 12.0 : 0.5) << c.name;
        TImageProperties properties;
        ASSERT_TRUE(ie.GetImageProperties(file, properties)) << c.name;
        EXPECT_EQ(properties.FileType, c.fileType) << c.name;
        EXPECT_EQ(QSize(properties.Width, properties.Height), original.size()) << c.name;
        EXPECT_EQ(properties.BitsPerPixel, c.bits) << c.name;
    }
}

TEST_F(IEFunctionsIO, TransparencyIsCompositedOntoWhite) {
    // Every pixel is fully transparent, so the loaded value shows the backdrop alone: pure white,
    // not black.
    QImage clear(10, 10, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const QString file = saveWithQt(clear, "clear.png", "png");
    QImage image;
    ASSERT_TRUE(ie.LoadBitmapFromFile(image, file, -1, -1, false));
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
}

TEST_F(IEFunctionsIO, FalseExtensionsAreReadByContentOnlyWhenSniffingIsAllowed) {
    const QString file = saveWithQt(gradientImage(50, 40), "disguised.xxx", "png");
    QImage image;
    // LoadBitmapFromFile reads the .xxx file by its content even without the flag; LoadIntoIO with
    // false does not.
    EXPECT_TRUE(ie.LoadBitmapFromFile(image, file, -1, -1, false));
    EXPECT_EQ(image.size(), QSize(50, 40));
    TImageIO io;
    QString error;
    // With false as the third argument, the .xxx file is refused by its extension, with the text
    // checked below.
    EXPECT_FALSE(ie.LoadIntoIO(io, file, false, error));
    EXPECT_EQ(error, QStringLiteral("Unknown Extension"));
    // A failed read leaves the recognisable 1 x 1 picture.
    EXPECT_EQ(io.Bitmap.size(), QSize(1, 1));

    // A PNG named .jpg is not sniffed (not in the list) and fails.
    const QString wrong = saveWithQt(gradientImage(50, 40), "wrong.jpg", "png");
    EXPECT_FALSE(ie.LoadIntoIO(io, wrong, true, error));
    EXPECT_EQ(error, QStringLiteral("Unknown Extension"));
    // Upper-case patterns separated by semicolons. Adding *.JPG lets wrong.jpg be read by content,
    // which then finds PNG.
    ie.FalseExtensionformats = QStringLiteral("*.XXX;*.JPG;");
    EXPECT_TRUE(ie.LoadIntoIO(io, wrong, true, error));
    EXPECT_EQ(io.Params.FileType, ioPNG);

    // Garbage under a listed extension is an unknown image type.
    ASSERT_TRUE(writeFile(path("garbage.xxx"), QByteArray(500, '\x11')));
    // 500 identical bytes match no known signature, which gives a different text from an unlisted
    // extension.
    EXPECT_FALSE(ie.LoadIntoIO(io, path("garbage.xxx"), true, error));
    EXPECT_EQ(error, QStringLiteral("Unknown image type"));
    // A PNG signature with nothing behind it is an invalid image.
    ASSERT_TRUE(writeFile(path("cut.xxx"), QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)));
    EXPECT_FALSE(ie.LoadIntoIO(io, path("cut.xxx"), true, error));
    EXPECT_EQ(error, QStringLiteral("Invalid Image"));
}

TEST_F(IEFunctionsIO, OnePixelWideOrHighPicturesCountAsFailedLoads) {
    // Sizes 1 x 50, 50 x 1 and 1 x 1. Each round overwrites thin.png and thin.jpg.
    for (const QSize size : {QSize(1, 50), QSize(50, 1), QSize(1, 1)}) {
        const QString file =
            saveWithQt(gradientImage(size.width(), size.height()), "thin.png", "png");
        QImage image;
        EXPECT_FALSE(ie.LoadBitmapFromFile(image, file, -1, -1, false)) << size.width();
        const QString jpeg =
            saveJpeg(encodeJpeg(gradientImage(size.width(), size.height()), {}), "thin.jpg");
        int scale = 0;
        // The JPEG path refuses the thin picture even with a hint, and its text is the last one
        // logged.
        EXPECT_FALSE(ie.LoadJPEGBitmap(image, jpeg, 100, 100, scale, false));
        EXPECT_EQ(errors.last(), QStringLiteral("Invalid loaded image"));
    }
    // 2 x 2 is the smallest picture this test expects to load.
    const QString ok = saveWithQt(gradientImage(2, 2), "two.png", "png");
    QImage image;
    EXPECT_TRUE(ie.LoadBitmapFromFile(image, ok, -1, -1, false));
}

TEST_F(IEFunctionsIO, BrokenAndHostileFilesFailCleanly) {
    const QByteArray jpeg = encodeJpeg(gradientImage(200, 150), {});
    // A BMP header claiming 30000 x 30000 pixels of 24 bits.
    QByteArray bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    // Stores v little-endian at byte offset at, as BMP header fields are laid out.
    auto put32 = [&bmp](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) {
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
        }
    };
    // File size 70 (a 54-byte header plus 16 data bytes), pixel data at 54, and a 40-byte info
    // header. Then come width and height 30000, 1 plane and 24 bits: 30000 × 30000 × 3 = 2.7
    // billion bytes claimed, while only 16 follow.
    put32(2, 54 + 16);
    put32(10, 54);
    put32(14, 40);
    put32(18, 30000);
    put32(22, 30000);
    bmp[26] = 1;
    bmp[28] = 24;
    bmp.append(QByteArray(16, '\x7F'));
    struct Case {
        const char* name;
        QByteArray data;
    };
    // Empty files, filler under JPEG and TIFF names, the oversized BMP and a bare 4-byte PNG
    // start. Each must fail both hinted and unhinted.
    const Case cases[] = {{"empty.jpg", QByteArray()},
                          {"zero.png", QByteArray()},
                          {"garbage.jpg", QByteArray(999, 'q')},
                          {"garbage.tif", QByteArray(999, 'q')},
                          {"huge.bmp", bmp},
                          {"cut.png", QByteArray("\x89PNG", 4)}};
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFile(path(c.name), c.data));
        QImage image;
        EXPECT_FALSE(ie.LoadBitmapFromFile(image, path(c.name), 90, 75, false)) << c.name;
        EXPECT_FALSE(ie.LoadBitmapFromFile(image, path(c.name), -1, -1, false)) << c.name;
        TImageProperties properties;
        // Properties may still be read from a header, but they must not report a width over 20000,
        // so the BMP's 30000 must not come through.
        EXPECT_FALSE(ie.GetImageProperties(path(c.name), properties) && properties.Width > 20000)
            << c.name;
    }
    QImage image;
    // A missing file fails with a text that names its full path.
    EXPECT_FALSE(ie.LoadBitmapFromFile(image, path("missing.jpg"), -1, -1, false));
    EXPECT_EQ(errors.last(), QStringLiteral("Error loading ") + path("missing.jpg"));

    // A truncated JPEG is shown as a partial picture and noted.
    ASSERT_TRUE(writeFile(path("half.jpg"), jpeg.left(jpeg.size() / 2)));
    EXPECT_TRUE(ie.LoadBitmapFromFile(image, path("half.jpg"), -1, -1, false));
    // The flag and the logged text are how a caller tells a partial picture from a whole one. The
    // size stays the header's 200 x 150.
    EXPECT_TRUE(ie.LastLoadDamaged());
    EXPECT_EQ(image.size(), QSize(200, 150));
    EXPECT_EQ(errors.last(), QStringLiteral("Partial picture: ") + path("half.jpg"));
}

TEST_F(IEFunctionsIO, SavesByExtensionAndReportsFailuresWithTheirTexts) {
    const QImage image = gradientImage(64, 48);
    // Each extension picks the writer, and quality 90 is passed to all of them.
    for (const char* name : {"s.png", "s.bmp", "s.tif", "s.jpg", "s.gif"}) {
        ASSERT_TRUE(ie.SaveBitmapToFile(image, path(name), 90, false, false)) << name;
        QImage back;
        ASSERT_TRUE(ie.LoadBitmapFromFile(back, path(name), -1, -1, false)) << name;
        EXPECT_EQ(back.size(), image.size()) << name;
    }
    // Checking the saved bytes rather than the name shows that the GIF and TIFF writers were
    // really used.
    EXPECT_EQ(detectFileType(readFile(path("s.gif"))), ioGIF);
    EXPECT_EQ(detectFileType(readFile(path("s.tif"))), ioTIFF);

    // An extension no writer knows fails with one text. A folder that does not exist fails with
    // another, numbered text.
    EXPECT_FALSE(ie.SaveBitmapToFile(image, path("s.unknown"), 90, false, false));
    EXPECT_EQ(errors.last(), QStringLiteral("Error saving to ") + path("s.unknown"));
    EXPECT_FALSE(ie.SaveBitmapToFile(image, path("no/such/folder/s.jpg"), 90, false, false));
    EXPECT_EQ(errors.last(), QStringLiteral("Error #2 saving to ") + path("no/such/folder/s.jpg"));
    // Under a listed extension the format of the file already there is kept.
    ie.FalseExtensionformats = QStringLiteral("*.XXX;");
    saveWithQt(gradientImage(8, 8), "keep.xxx", "bmp");
    ASSERT_TRUE(ie.SaveBitmapToFile(image, path("keep.xxx"), 90, false, false));
    EXPECT_EQ(detectFileType(readFile(path("keep.xxx"))), ioBMP);
    // When the existing content is no known picture, there is no format to keep, and the save
    // fails with its own text.
    ASSERT_TRUE(writeFile(path("unknown.xxx"), "plain text"));
    EXPECT_FALSE(ie.SaveBitmapToFile(image, path("unknown.xxx"), 90, false, false));
    EXPECT_EQ(errors.last(), QStringLiteral("Save Unknown Extension Error"));
}

TEST_F(IEFunctionsIO, SavedJpegOfAnUprightPictureSaysOrientationOne) {
    // Stored 96 x 64 with orientation 6, so the loaded Bitmap is already turned to 64 x 96.
    const QString file = saveJpeg(jpegWithOrientation(quadrantImage(96, 64), 6), "phone.jpg");
    TImageIO io;
    QString error;
    ASSERT_TRUE(ie.LoadIntoIO(io, file, false, error));
    ASSERT_FALSE(io.Exif.isEmpty());
    // The EXIF block goes into the copy with its orientation set to 1. Otherwise the already
    // turned picture would be turned again on the next load and come back 96 x 64.
    ASSERT_TRUE(ie.SaveFromIO(io, path("copy.jpg"), 90, false));
    const QByteArray saved = readFile(path("copy.jpg"));
    EXPECT_EQ(exifOrientation(jpegExifPayload(saved)), 1);
    QImage back;
    ASSERT_TRUE(ie.LoadBitmapFromFile(back, path("copy.jpg"), -1, -1, false));
    EXPECT_EQ(back.size(), QSize(64, 96));
    // Allows for one more round of JPEG loss between io.Bitmap and the reread copy.
    EXPECT_LT(meanDifference(back, io.Bitmap), 3.0);
}

TEST_F(IEFunctionsIO, ReducedTo256ColoursKeepsThePictureRecognisable) {
    const QImage image = gradientImage(100, 100);
    // Must be Indexed8 with at most 256 colours and a mean difference under 10 from the gradient.
    const QImage reduced = reduceTo256Colours(image);
    ASSERT_EQ(reduced.format(), QImage::Format_Indexed8);
    EXPECT_LE(reduced.colorCount(), 256);
    EXPECT_LT(meanDifference(reduced, image), 10.0);
    // Starts from the full-colour gradient, not from reduced. With these arguments, ResampleBitmap
    // must still give Indexed8 while halving 100 x 100 to 50 x 50.
    QImage resized = image;
    ASSERT_TRUE(ie.ResampleBitmap(resized, 50, 50, rfLanczos3, true, false, false));
    EXPECT_EQ(resized.format(), QImage::Format_Indexed8);
}

TEST(ImageProperties, TablesOfFormatNamesAndColourCounts) {
    // File type codes 1 to 10 have names. 0 and 11 fall outside and read Unknown.
    const std::pair<int, const char*> names[] = {
        {1, "TIFF Image"},       {2, "Compuserve GIF"},
        {3, "JPEG Image"},       {4, "PCX Image"},
        {5, "Windows Bitmap"},   {6, "Icon Resource"},
        {7, "Windows Cursor"},   {8, "PNG Image"},
        {9, "Windows Metafile"}, {10, "Enhanced Windows Metafile"},
        {0, "Unknown"},          {11, "Unknown"}};
    for (const auto& [type, name] : names) {
        EXPECT_EQ(FileTypeName(type), QString::fromLatin1(name)) << type;
    }
    // Bit depths up to 8 give the colour count as a power of two. 15 shares 16's "65,536", while
    // 12 and 0 have no text.
    const std::pair<int, const char*> colours[] = {
        {1, "2"},          {2, "4"},       {3, "8"},        {4, "16"},      {5, "32"},
        {6, "64"},         {7, "128"},     {8, "256"},      {16, "65,536"}, {24, "16 Million"},
        {32, "4 Billion"}, {15, "65,536"}, {12, "Unknown"}, {0, "Unknown"}};
    for (const auto& [bits, text] : colours) {
        EXPECT_EQ(ColorsText(bits), QString::fromLatin1(text)) << bits;
    }
    // makeImageProperties rounds 15 bits up to 16. File type 0 yields the default properties
    // whatever the other arguments are.
    EXPECT_EQ(makeImageProperties(ioBMP, 10, 10, 15, 1).BitsPerPixel, 16);
    EXPECT_EQ(makeImageProperties(0, 10, 10, 24, 4), TImageProperties());
    // The default scale of 1 means a picture loaded whole.
    EXPECT_EQ(TImageProperties().JPEGScale, 1);
}

TEST(IEFunctionsFileTests, ExtensionsDecideJpegAndRaw) {
    // Only the last suffix counts, compared without regard to case, with or without a folder. A
    // name that is only "jpg" has no suffix.
    EXPECT_TRUE(TIEFunctions::IsJPEGFile("a/b.JPG"));
    EXPECT_TRUE(TIEFunctions::IsJPEGFile("b.jpe"));
    EXPECT_TRUE(TIEFunctions::IsJPEGFile("b.Jpeg"));
    EXPECT_FALSE(TIEFunctions::IsJPEGFile("b.jpg.png"));
    EXPECT_FALSE(TIEFunctions::IsJPEGFile("jpg"));
    EXPECT_TRUE(TIEFunctions::IsRawFile("x.nef"));
    EXPECT_TRUE(TIEFunctions::IsRawFile("x.CR2"));
    // Raw suffixes form an exact list: CR2 and NEF are in, while CR3 and a prefix such as NE are
    // not.
    EXPECT_FALSE(TIEFunctions::IsRawFile("x.CR3"));
    EXPECT_FALSE(TIEFunctions::IsRawFile("x"));
    EXPECT_FALSE(TIEFunctions::IsRawFile("x.NE"));
}

TEST(IEFunctionsFileTests, RawFilesThatAreNotRawFailCleanly) {
    QTemporaryDir dir;
    const QString file = dir.filePath("fake.nef");
    // 4000 bytes of one repeated value under a raw suffix. Every read path must refuse it rather
    // than produce a picture.
    ASSERT_TRUE(writeFile(file, QByteArray(4000, '\x42')));
    TIEFunctions ie;
    QImage image;
    EXPECT_FALSE(ie.LoadBitmapFromFile(image, file, 90, 75, false));
    EXPECT_FALSE(ie.LoadBitmapFromFile(image, file, -1, -1, false));
    TImageProperties properties;
    EXPECT_FALSE(ie.GetImageProperties(file, properties));
}

namespace {

// A linear DNG of 16-bit RGB samples whose camera colours are linear sRGB:
// LibRaw decodes it without demosaicing or a colour cast, so the 8-bit
// result shows the tone curve alone.
QByteArray linearDng(int width, int height, const std::function<quint16(int x, int y)>& level) {
    // One IFD entry. data holds the value bytes in file order; values over 4 bytes are moved out
    // of line and replaced by their offset.
    struct Entry {
        quint16 tag;
        quint16 type; // 1 byte, 2 ascii, 3 short, 4 long, 5 rational, 10 signed rational
        quint32 count;
        QByteArray data;
    };
    // Writes the low `bytes` bytes of v, least significant first, matching the "II" byte order of
    // the header.
    const auto littleEndian = [](quint32 v, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out += char((v >> (8 * i)) & 0xFF);
        return out;
    };
    const auto le16 = [&](quint16 v) { return littleEndian(v, 2); };
    const auto le32 = [&](quint32 v) { return littleEndian(v, 4); };
    // Each value becomes a numerator over 10000, e.g. -1.5372 becomes -15372/10000. The cast
    // through qint32 keeps the sign for the signed type 10.
    const auto rationals = [&](std::initializer_list<double> values) {
        QByteArray out;
        for (double v : values)
            out += le32(quint32(qint32(std::lround(v * 10000)))) + le32(10000);
        return out;
    };
    // Three equal 16-bit samples per pixel, so every pixel is grey. 64 x 48 takes 64 × 48 × 3 × 2
    // = 18432 bytes.
    QByteArray pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                pixels += le16(level(x, y));
    const QByteArray shorts3 = le16(16) + le16(16) + le16(16);
    // Entries stay in ascending tag order, as TIFF requires. Entry 8 must remain the tag-273 one,
    // because stripEntry points at it by index.
    std::vector<Entry> entries = {
        {254, 4, 1, le32(0)},
        {256, 4, 1, le32(quint32(width))},
        {257, 4, 1, le32(quint32(height))},
        {258, 3, 3, shorts3},
        {259, 3, 1, le16(1)},
        {262, 3, 1, le16(34892)}, // linear raw
        {271, 2, 5, QByteArray("Test", 5)},
        {272, 2, 5, QByteArray("Grey", 5)},
        {273, 4, 1, le32(0)}, // filled in below
        {274, 3, 1, le16(1)},
        {277, 3, 1, le16(3)},
        {278, 4, 1, le32(quint32(height))},
        {279, 4, 1, le32(quint32(pixels.size()))},
        {284, 3, 1, le16(1)},
        {50706, 1, 4, QByteArray("\x01\x04\x00\x00", 4)},
        {50708, 2, 10, QByteArray("Test Grey", 10)},
        // XYZ (D65) to linear sRGB: the camera sees sRGB.
        {50721, 10, 9,
         rationals({3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570})},
        {50728, 5, 3, rationals({1, 1, 1})},
        {50778, 3, 1, le16(21)},
    };
    // With 19 entries: 2 + 19 × 12 + 4 = 234 bytes. After the 8-byte header, out-of-line data
    // starts at extra = 242.
    const quint32 ifdSize = 2 + quint32(entries.size()) * 12 + 4;
    quint32 extra = 8 + ifdSize; // where out-of-line values go
    QByteArray ifd = le16(quint16(entries.size()));
    QByteArray outOfLine;
    const std::size_t stripEntry = 8; // StripOffsets
    // Out-of-line values first, then the pixels.
    std::vector<quint32> offsets(entries.size(), 0);
    // Only data over 4 bytes goes out of line. The 6-byte bits list goes at 242, the two 5-byte
    // strings at 248 and 254, the 10-byte string at 260, the 72-byte matrix at 270 and the 24-byte
    // rational triple at 342. That leaves outOfLine 124 bytes long.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].data.size() > 4) {
            offsets[i] = extra + quint32(outOfLine.size());
            outOfLine += entries[i].data;
            // Pads each block to an even length, so every later offset stays even.
            if (outOfLine.size() % 2)
                outOfLine += '\0';
        }
    }
    // The pixels follow the out-of-line block, here at 242 + 124 = 366. This must be set after the
    // loop, once outOfLine's size is final, and before the entries are written.
    entries[stripEntry].data = le32(extra + quint32(outOfLine.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        ifd += le16(e.tag) + le16(e.type) + le32(e.count);
        // Short values are stored inline, padded to 4 bytes; longer ones as the offset found
        // above.
        ifd += e.data.size() > 4 ? le32(offsets[i]) : e.data.leftJustified(4, '\0');
    }
    // A next-IFD offset of 0 makes this the only IFD.
    ifd += le32(0);
    // The first IFD sits at offset 8, directly after the header, which is the layout extra
    // assumed.
    return QByteArray("II*\0", 4) + le32(8) + ifd + outOfLine + pixels;
}

} // namespace

TEST(IEFunctionsFileTests, CameraRawShowsItsOwnLevelsThroughTheDisplayCurve) {
    // Left half a quarter of full scale, right half a half: with automatic
    // brightening the brighter half would be pushed to white, and the
    // usual video curve (exponent 0.45) gives about 125 and 180 instead of
    // the 108 and 166 of the display curve (exponent 0.6).
    QTemporaryDir dir;
    const QString file = dir.filePath("grey.dng");
    ASSERT_TRUE(writeFile(
        file, linearDng(64, 48, [](int x, int) { return quint16(x < 32 ? 16384 : 32768); })));
    TIEFunctions ie;
    TImageIO io;
    QString error;
    ASSERT_TRUE(ie.LoadIntoIO(io, file, false, error)) << qPrintable(error);
    ASSERT_EQ(io.Bitmap.size(), QSize(64, 48));
    // Row 24 is mid-picture. Columns 8 and 56 lie well inside each half and are indexed at 3 bytes
    // per pixel.
    const uchar* row = io.Bitmap.constScanLine(24);
    for (int c = 0; c < 3; ++c) {
        // A tolerance of 3 keeps the result apart from the 125 and 180 of the video curve.
        EXPECT_NEAR(row[8 * 3 + c], 108, 3) << "channel " << c;
        EXPECT_NEAR(row[56 * 3 + c], 166, 3) << "channel " << c;
    }
}

namespace {

// An interlaced (Adam7) RGB PNG of the picture, written with libpng (Qt
// writes only plain PNG files).
QByteArray interlacedPng(const QImage& picture) {
    // libpng is given rows of 3 bytes per pixel, matching 8-bit PNG_COLOR_TYPE_RGB. rgb must
    // outlive the row pointers below.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    QByteArray out;
    // No error handlers are given, so on an error libpng jumps back to the setjmp below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Reached a second time only after a libpng error. The structs are freed and an empty array is
    // returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // Output is appended to out through the io pointer. No flush function is given for an
    // in-memory buffer.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<QByteArray*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<char*>(data), qsizetype(length));
        },
        nullptr);
    // Adam7 is the point: the rows are stored in seven passes, unlike the PNG files the Qt writer
    // produces.
    png_set_IHDR(png, info, png_uint_32(rgb.width()), png_uint_32(rgb.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_bytep> rows(std::size_t(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y)
        rows[std::size_t(y)] = const_cast<png_bytep>(rgb.constScanLine(y));
    png_write_info(png, info);
    png_write_image(png, rows.data());
    // Finishes the file; without this call the closing chunk is missing.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The picture reduced by BoxReducer: what a hinted load must give.
QImage boxReduced(const QImage& picture, int factor) {
    // BoxReducer gets each 24-bit row in order, and result is asked for only after every row has
    // gone in.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    BoxReducer reducer(rgb.width(), rgb.height(), factor);
    for (int y = 0; y < rgb.height(); ++y)
        reducer.addRow(rgb.constScanLine(y));
    return reducer.result();
}

} // namespace

TEST_F(IEFunctionsIO, PngReadsRowByRowAsQtWouldReadThemWhole) {
    // Every PNG layout Qt writes; the row reader's picture must match Qt's
    // own reader composited onto white, and so must the bits per pixel.
    QImage translucent = gradientImage(61, 47).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < translucent.height(); ++y)
        for (int x = 0; x < translucent.width(); ++x)
            translucent.setPixel(x, y, (translucent.pixel(x, y) & 0xFFFFFF) | (uint(x * 4) << 24));
    // Seven layouts: plain, translucent 8-bit, translucent 16-bit, palette, 8-bit grey, 16-bit
    // grey and 1-bit. n numbers them in file names and failure messages.
    const QImage pictures[] = {
        gradientImage(61, 47),
        translucent,
        translucent.convertToFormat(QImage::Format_RGBA64),
        gradientImage(61, 47).convertToFormat(QImage::Format_Indexed8),
        gradientImage(61, 47).convertToFormat(QImage::Format_Grayscale8),
        gradientImage(61, 47).convertToFormat(QImage::Format_Grayscale16),
        gradientImage(61, 47).convertToFormat(QImage::Format_Mono),
    };
    int n = 0;
    for (const QImage& picture : pictures) {
        const QString file = saveWithQt(picture, QStringLiteral("v%1.png").arg(++n), "png");
        const QImage qt = toRgb24(QImageReader(file, "png").read());
        ASSERT_FALSE(qt.isNull()) << n;
        TImageIO io;
        QString error;
        ASSERT_TRUE(ie.LoadIntoIO(io, file, false, error)) << n << qPrintable(error);
        // A difference of 1 allows for rounding when compositing onto white.
        EXPECT_LE(maxDifference(io.Bitmap, qt), 1) << "picture " << n;
        // Qt's reader tells the bits by the pixel format it would give.
        const QImage::Format format = QImageReader(file, "png").imageFormat();
        // Mono gives 1, palette and 8-bit grey give 8, and opaque RGB32 gives 24. Everything else
        // counts as 32, including 16-bit grey and both translucent layouts.
        const int bits = format == QImage::Format_Mono ? 1
                         : format == QImage::Format_Indexed8 || format == QImage::Format_Grayscale8
                             ? 8
                         : format == QImage::Format_RGB32 ? 24
                                                          : 32;
        EXPECT_EQ(io.Params.BitsPerPixel, bits) << "picture " << n;
        TImageProperties properties;
        // The properties path must report the same bits and size as the full load.
        ASSERT_TRUE(ie.GetImageProperties(file, properties));
        EXPECT_EQ(properties.BitsPerPixel, bits) << "picture " << n;
        EXPECT_EQ(QSize(properties.Width, properties.Height), picture.size()) << "picture " << n;
    }
}

TEST_F(IEFunctionsIO, HintedLoadsOfOtherFormatsAreReducedWhileTheyRead) {
    // 1203 x 907 for a 100 x 75 hint: reduced by 6 to 201 x 152, which still
    // covers the 200 x 150 fit into twice the hint box.
    const QImage original = gradientImage(1203, 907);
    // 1203 / 6 rounds up to 201 and 907 / 6 to 152, so the partial boxes at the right and bottom
    // edges still yield pixels.
    const QImage expected = boxReduced(original, 6);
    ASSERT_EQ(expected.size(), QSize(201, 152));
    struct Case {
        const char* name;
        QByteArray data;
    };
    // Encodes original in memory with Qt's writer, so the format is chosen here and not by the
    // file name given later.
    const auto qtBytes = [&](const char* format) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, format).write(original);
        return data;
    };
    // Plain and interlaced PNG, BMP and TIFF. Each must be reduced while reading to exactly the
    // boxReduced result.
    const Case cases[] = {{"r.png", qtBytes("png")},
                          {"i.png", interlacedPng(original)},
                          {"r.bmp", qtBytes("bmp")},
                          {"r.tif", qtBytes("tiff")}};
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFile(path(c.name), c.data)) << c.name;
        QImage image;
        ASSERT_TRUE(ie.LoadBitmapFromFile(image, path(c.name), 100, 75, false)) << c.name;
        // Requires exact equality, so the loader must average the same boxes, not just resize to a
        // similar picture.
        EXPECT_EQ(maxDifference(image, expected), 0) << c.name;
        // Without hints the picture comes whole.
        ASSERT_TRUE(ie.LoadBitmapFromFile(image, path(c.name), -1, -1, false)) << c.name;
        // No hint means no reduction, even for 1203 × 907 = 1,091,121 pixels.
        EXPECT_EQ(maxDifference(image, original), 0) << c.name;
    }
}

TEST_F(IEFunctionsIO, TruncatedPngFailsCleanlyWithOrWithoutHints) {
    const QString whole = saveWithQt(gradientImage(300, 200), "whole.png", "png");
    const QByteArray bytes = readFile(whole);
    // Half of a 300 x 200 PNG. Unlike the half JPEG earlier, this must fail, hinted or not.
    ASSERT_TRUE(writeFile(path("cut.png"), bytes.left(bytes.size() / 2)));
    QImage image;
    EXPECT_FALSE(ie.LoadBitmapFromFile(image, path("cut.png"), 90, 75, false));
    EXPECT_FALSE(ie.LoadBitmapFromFile(image, path("cut.png"), -1, -1, false));
}
