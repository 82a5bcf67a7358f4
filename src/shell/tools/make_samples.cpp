// Paints the sample pictures the program ships, so that a first look at the
// program has something to show: six camera-sized scenes, one of them upright,
// each with the EXIF a camera writes (make, model, date taken, exposure).
// Usage:
//   make_samples OUTPUT_FOLDER
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <functional>

#include <exiv2/exiv2.hpp>

namespace {

struct Scene {
    const char* name;
    int width;
    int height;
    std::function<void(QPainter&, const QSizeF&)> paint;
};

// Fills the whole picture, but the gradient runs only from the top down to the horizon, given as a
// fraction of the height. Below the horizon the gradient's default padding keeps the low colour,
// so the water or ground drawn later sits over a uniform band.
void sky(QPainter& p, const QSizeF& s, double horizon, QColor top, QColor low) {
    QLinearGradient g(0, 0, 0, s.height() * horizon);
    g.setColorAt(0, top);
    g.setColorAt(1, low);
    p.fillRect(QRectF(0, 0, s.width(), s.height()), g);
}

// Draws a halo four radii wide, then a solid disc of the core colour. The glow stop at 0.25 falls
// on the disc's edge (one radius out of four), so the halo starts where the disc ends and fades to
// fully transparent at its rim. glow is taken by value, so forcing its alpha to 150 leaves the
// caller's colour alone. The painter is left with no pen and the core brush.
void sun(QPainter& p, QPointF centre, double radius, QColor core, QColor glow) {
    QRadialGradient g(centre, radius * 4);
    glow.setAlpha(150);
    g.setColorAt(0, core);
    g.setColorAt(0.25, glow);
    g.setColorAt(1, QColor(glow.red(), glow.green(), glow.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius * 4, radius * 4);
    p.setBrush(core);
    p.drawEllipse(centre, radius, radius);
}

// A ridge line across the picture: a sum of a few sines, filled downwards.
void ridge(QPainter& p, const QSizeF& s, double base, double amplitude, double seed,
           const QBrush& brush) {
    // The path starts at the bottom-left corner, runs along the ridge and comes back along the
    // bottom edge, so the closed shape is filled from the ridge downwards.
    QPainterPath path(QPointF(0, s.height()));
    // The loop takes 201 samples across the width. t covers about one full turn, and seed shifts
    // the phases of the three sines, so ridges with different seeds differ.
    for (int i = 0; i <= 200; ++i) {
        const double x = s.width() * i / 200.0;
        const double t = i / 200.0 * 6.283;
        // The three weights add up to 1, so y stays within base ± amplitude, both as fractions of
        // the height. For the Mountain lake's far ridge (base 0.34, amplitude 0.12) the line lies
        // between 0.22 and 0.46 of the height.
        const double y = base + amplitude * (0.55 * std::sin(t * 1.3 + seed) +
                                             0.3 * std::sin(t * 3.1 + seed * 2) +
                                             0.15 * std::sin(t * 7.7 + seed * 3));
        path.lineTo(x, s.height() * y);
    }
    path.lineTo(s.width(), s.height());
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawPath(path);
}

void water(QPainter& p, const QSizeF& s, double from, QColor top, QColor low) {
    // The gradient and the fill both start at the waterline from, a fraction of the height, and
    // reach the bottom.
    QLinearGradient g(0, s.height() * from, 0, s.height());
    g.setColorAt(0, top);
    g.setColorAt(1, low);
    p.fillRect(QRectF(0, s.height() * from, s.width(), s.height() * (1 - from)), g);
    // A fixed seed gives the same 220 streaks on every run and in every scene that calls this.
    QRandomGenerator rng(7);
    // The streaks are faint white lines, and the pen width scales with the picture: 2 px at a
    // height of 1200.
    p.setPen(QPen(QColor(255, 255, 255, 40), s.height() / 600.0));
    for (int i = 0; i < 220; ++i) {
        // Raising the random value to the power 1.6 makes it smaller, so the streaks crowd towards
        // the waterline.
        const double y = s.height() * (from + (1 - from) * std::pow(rng.generateDouble(), 1.6));
        const double x = s.width() * rng.generateDouble();
        // Streaks lengthen with depth: 1% of the width at the waterline, plus 5% of the width per
        // full picture height below it. With the waterline at 0.62, the bottom streaks are 0.01 +
        // 0.05 × 0.38 ≈ 2.9% of the width.
        const double len = s.width() * (0.01 + 0.05 * (y / s.height() - from));
        p.drawLine(QPointF(x, y), QPointF(x + len, y));
    }
}

// Film grain and a soft vignette, so the pictures compress like photographs.
void finish(QImage& img) {
    // A fixed seed makes the grain, and so the encoded bytes, the same on every run.
    QRandomGenerator rng(42);
    const double cx = img.width() / 2.0;
    const double cy = img.height() / 2.0;
    // r2 is the squared distance from the centre to a corner, so d below runs from 0 at the centre
    // to 1 at the corners.
    const double r2 = cx * cx + cy * cy;
    for (int y = 0; y < img.height(); ++y) {
        // Reading scanlines as QRgb relies on the image being Format_RGB32, which is how main
        // creates it.
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const double d = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r2;
            // The vignette darkens by up to 28% at the corners and falls off with d squared, so
            // the middle is barely touched: at d = 0.25, shade is 0.9825.
            const double shade = 1.0 - 0.28 * d * d;
            // bounded(11) gives 0 to 10, so the grain runs from -5 to +5. The same value is used
            // for all three channels of a pixel, which keeps the grain free of colour.
            const int grain = static_cast<int>(rng.bounded(11u)) - 5;
            // Each channel is scaled, offset and clamped to 0–255. A corner channel of 200 with
            // grain +3 becomes 200 × 0.72 + 3 = 147. A central 254 with grain +5 would reach 259
            // and is clamped to 255.
            auto ch = [&](int v) { return qBound(0, static_cast<int>(v * shade) + grain, 255); };
            const QRgb c = line[x];
            line[x] = qRgb(ch(qRed(c)), ch(qGreen(c)), ch(qBlue(c)));
        }
    }
}

// The scenes are written in this order, and a scene's position in the array is the index that
// varies its EXIF. Autumn tree is the only upright one, at 1200 × 1600.
const Scene kScenes[] = {
    {"Harbour at dusk", 1600, 1200,
     [](QPainter& p, const QSizeF& s) {
         sky(p, s, 0.62, QColor(0x2A, 0x2F, 0x5E), QColor(0xF4, 0x9A, 0x5C));
         sun(p, QPointF(s.width() * 0.68, s.height() * 0.56), s.height() * 0.045,
             QColor(0xFF, 0xE9, 0xB8), QColor(0xFF, 0x9E, 0x4A));
         ridge(p, s, 0.6, 0.025, 1.0, QColor(0x26, 0x1E, 0x33));
         water(p, s, 0.62, QColor(0xC8, 0x77, 0x55), QColor(0x1E, 0x22, 0x40));
         // The hulls keep the faint white pen that water() left set, because nothing resets it
         // here.
         p.setBrush(QColor(0x1A, 0x14, 0x22));
         for (int i = 0; i < 4; ++i) {
             // Four boats step right by 9% of the width and down by 2% of the height. Their left
             // ends are at 0.12, 0.21, 0.30 and 0.39 of the width.
             const double x = s.width() * (0.12 + i * 0.09);
             const double y = s.height() * 0.7 + i * s.height() * 0.02;
             QPainterPath hull;
             // Each hull is a trapezoid: 7% of the width across the deck, 1% narrower on each side
             // at the keel, and 2.5% of the height deep.
             hull.moveTo(x, y);
             hull.lineTo(x + s.width() * 0.07, y);
             hull.lineTo(x + s.width() * 0.06, y + s.height() * 0.025);
             hull.lineTo(x + s.width() * 0.01, y + s.height() * 0.025);
             hull.closeSubpath();
             p.drawPath(hull);
             // The mast stands near the middle of the deck and rises 16% of the height above it.
             p.fillRect(QRectF(x + s.width() * 0.033, y - s.height() * 0.16, s.width() * 0.003,
                               s.height() * 0.16),
                        QColor(0x1A, 0x14, 0x22));
         }
     }},
    {"Mountain lake", 1600, 1200,
     [](QPainter& p, const QSizeF& s) {
         sky(p, s, 0.55, QColor(0x3D, 0x7E, 0xC9), QColor(0xCF, 0xE6, 0xF5));
         // Ridges are painted back to front: the far pale range, then the nearer green one, then
         // the water over their bases, then a near shore ridge low down over the water.
         ridge(p, s, 0.34, 0.12, 2.0, QColor(0x8A, 0x9B, 0xB5));
         ridge(p, s, 0.45, 0.07, 4.0, QColor(0x4E, 0x6B, 0x5A));
         water(p, s, 0.56, QColor(0x6F, 0x9F, 0xC4), QColor(0x1F, 0x4B, 0x6E));
         ridge(p, s, 0.9, 0.03, 5.5, QColor(0x3B, 0x55, 0x2E));
     }},
    {"Summer meadow", 1600, 1200,
     [](QPainter& p, const QSizeF& s) {
         sky(p, s, 0.5, QColor(0x4A, 0x90, 0xD9), QColor(0xE2, 0xF1, 0xFB));
         p.setPen(Qt::NoPen);
         // One generator serves both the clouds and the flowers, so changing the cloud loop also
         // moves every flower.
         QRandomGenerator rng(3);
         for (int i = 0; i < 9; ++i) {
             // Clouds sit in three rows, at 12%, 24% and 36% of the height, chosen by i % 3. Each
             // cloud is five overlapping ellipses that step right and alternate slightly down.
             const QPointF c(s.width() * rng.generateDouble(), s.height() * 0.12 * (1 + i % 3));
             p.setBrush(QColor(255, 255, 255, 170));
             for (int k = 0; k < 5; ++k)
                 p.drawEllipse(c + QPointF(k * s.width() * 0.025, (k % 2) * s.height() * 0.01),
                               s.width() * 0.04, s.height() * 0.035);
         }
         ridge(p, s, 0.52, 0.04, 0.5, QColor(0x6C, 0xA2, 0x4C));
         ridge(p, s, 0.66, 0.03, 3.3, QColor(0x4F, 0x8B, 0x35));
         const QColor blooms[] = {QColor(0xE8, 0x3F, 0x5A), QColor(0xF5, 0xD0, 0x2E),
                                  QColor(0xFF, 0xFF, 0xFF), QColor(0xA5, 0x5C, 0xD6)};
         for (int i = 0; i < 900; ++i) {
             const double y = s.height() * (0.7 + 0.3 * rng.generateDouble());
             // Flowers fill the bottom 30% and grow towards the viewer. The radius is 0.002 of the
             // height at 0.7 and 2.8 times that at the bottom: about 2.4 px rising to 6.7 px at a
             // height of 1200.
             const double r = s.height() * 0.002 * (1 + 6 * (y / s.height() - 0.7));
             p.setBrush(blooms[rng.bounded(4u)]);
             p.drawEllipse(QPointF(s.width() * rng.generateDouble(), y), r, r);
         }
     }},
    {"Lighthouse", 1600, 1200,
     [](QPainter& p, const QSizeF& s) {
         sky(p, s, 0.6, QColor(0x5B, 0x8F, 0xC7), QColor(0xF3, 0xE3, 0xC4));
         water(p, s, 0.6, QColor(0x3F, 0x7E, 0xA6), QColor(0x12, 0x36, 0x55));
         // The cliff rises from the bottom at 45% of the width to a curved top that meets the
         // right edge. Near the tower, that top lies close to the tower's foot at 0.57 of the
         // height.
         QPainterPath cliff(QPointF(s.width() * 0.45, s.height()));
         cliff.lineTo(s.width() * 0.52, s.height() * 0.62);
         cliff.quadTo(s.width() * 0.7, s.height() * 0.55, s.width(), s.height() * 0.58);
         cliff.lineTo(s.width(), s.height());
         cliff.closeSubpath();
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(0x5A, 0x4E, 0x42));
         p.drawPath(cliff);
         const double x = s.width() * 0.72;
         const double w = s.width() * 0.05;
         const double top = s.height() * 0.22;
         const double foot = s.height() * 0.57;
         // Five bands share the height between top and foot, alternating white and red. shrink
         // narrows each band: 25% of the tower width for band 0 down to 5% for band 4. Half of it
         // offsets the band so the tower stays centred. Each band is one pixel taller than its
         // share, so neighbours overlap and no seam shows.
         for (int band = 0; band < 5; ++band) {
             const double y0 = top + (foot - top) * band / 5.0;
             const double shrink = w * 0.25 * (1 - band / 5.0);
             p.setBrush(band % 2 ? QColor(0xC8, 0x2E, 0x2E) : QColor(0xF5, 0xF2, 0xEA));
             p.drawRect(QRectF(x + shrink / 2, y0, w - shrink, (foot - top) / 5.0 + 1));
         }
         p.setBrush(QColor(0x2E, 0x2E, 0x2E));
         // A dark lantern room, 5% of the height tall and slightly wider than the tower, sits on
         // top of it; sun() then draws the light in its middle.
         p.drawRect(QRectF(x - w * 0.05, top - s.height() * 0.05, w * 1.1, s.height() * 0.05));
         sun(p, QPointF(x + w / 2, top - s.height() * 0.025), s.height() * 0.012,
             QColor(0xFF, 0xF6, 0xC8), QColor(0xFF, 0xE0, 0x80));
     }},
    {"Autumn tree", 1200, 1600,
     [](QPainter& p, const QSizeF& s) {
         sky(p, s, 0.75, QColor(0x7F, 0xA8, 0xD6), QColor(0xF0, 0xE6, 0xD2));
         ridge(p, s, 0.78, 0.02, 1.7, QColor(0x8E, 0x7A, 0x3F));
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(0x4A, 0x33, 0x22));
         QPainterPath trunk(QPointF(s.width() * 0.46, s.height() * 0.82));
         trunk.lineTo(s.width() * 0.48, s.height() * 0.45);
         trunk.lineTo(s.width() * 0.53, s.height() * 0.45);
         trunk.lineTo(s.width() * 0.56, s.height() * 0.82);
         trunk.closeSubpath();
         p.drawPath(trunk);
         QRandomGenerator rng(11);
         const QColor leaves[] = {QColor(0xD9, 0x6A, 0x1E), QColor(0xE8, 0xA1, 0x2B),
                                  QColor(0xB8, 0x3A, 0x1C), QColor(0xF0, 0xC0, 0x4A)};
         for (int i = 0; i < 1400; ++i) {
             const double a = rng.generateDouble() * 6.283;
             // The square root of a uniform value spreads leaves evenly over the crown's area
             // instead of crowding the centre. The crown is an ellipse centred at half the width
             // and 36% of the height, with semi-axes of 36% of the width and 20% of the height.
             const double r = std::sqrt(rng.generateDouble());
             const QPointF c(s.width() * (0.5 + 0.36 * r * std::cos(a)),
                             s.height() * (0.36 + 0.2 * r * std::sin(a)));
             QColor leaf = leaves[rng.bounded(4u)];
             leaf.setAlpha(200);
             p.setBrush(leaf);
             p.drawEllipse(c, s.width() * 0.018, s.width() * 0.012);
         }
         // Fallen leaves are opaque and lie in the bottom 20% of the picture.
         for (int i = 0; i < 120; ++i) {
             p.setBrush(leaves[rng.bounded(4u)]);
             p.drawEllipse(QPointF(s.width() * rng.generateDouble(),
                                   s.height() * (0.8 + 0.2 * rng.generateDouble())),
                           s.width() * 0.012, s.width() * 0.006);
         }
     }},
    {"Beach morning", 1600, 1200,
     [](QPainter& p, const QSizeF& s) {
         sky(p, s, 0.5, QColor(0x8C, 0xC1, 0xEA), QColor(0xFB, 0xE7, 0xD0));
         sun(p, QPointF(s.width() * 0.22, s.height() * 0.36), s.height() * 0.05,
             QColor(0xFF, 0xFB, 0xE8), QColor(0xFF, 0xD9, 0x9C));
         water(p, s, 0.5, QColor(0x55, 0xA9, 0xC8), QColor(0x2B, 0x7D, 0x9E));
         // The sand's upper edge is a single curve across the full width, closed along the right,
         // bottom and left edges.
         QPainterPath sand(QPointF(0, s.height() * 0.72));
         sand.cubicTo(s.width() * 0.3, s.height() * 0.66, s.width() * 0.6, s.height() * 0.78,
                      s.width(), s.height() * 0.7);
         sand.lineTo(s.width(), s.height());
         sand.lineTo(0, s.height());
         sand.closeSubpath();
         QLinearGradient g(0, s.height() * 0.68, 0, s.height());
         g.setColorAt(0, QColor(0xF1, 0xDE, 0xB5));
         g.setColorAt(1, QColor(0xD6, 0xB8, 0x84));
         // Stroking the sand path with this thick white pen draws surf along its upper edge, 8 px
         // wide at a height of 1200.
         p.setPen(QPen(QColor(255, 255, 255, 200), s.height() / 150.0));
         p.setBrush(g);
         p.drawPath(sand);
     }},
};

// The JPEG with a camera's EXIF, written by exiv2 into the bytes in memory.
QByteArray withCameraExif(const QByteArray& jpeg, const QImage& img, int index) {
    // Exiv2 opens the encoded JPEG from memory. Its in-memory IO is what writeMetadata rewrites
    // and what is read back at the end. Exiv2 reports failures by throwing, and main's catch turns
    // that into an error exit.
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()),
                                           long(jpeg.size()));
    image->readMetadata();
    // A fresh ExifData replaces whatever readMetadata found, so the result carries only the tags
    // set here.
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Palvo";
    exif["Exif.Image.Model"] = "Sample Camera S1";
    exif["Exif.Image.XResolution"] = Exiv2::URational(72, 1);
    exif["Exif.Image.YResolution"] = Exiv2::URational(72, 1);
    exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
    // Orientation 1 means no rotation, so the upright scene is stored upright in its pixels rather
    // than turned by a tag.
    exif["Exif.Image.Orientation"] = uint16_t(1);
    exif["Exif.Image.YCbCrPositioning"] = uint16_t(1);
    // Each sample gets its own timestamp, with the day and the last digit of the minute following
    // index. The same string goes into all three date tags so they agree.
    const std::string taken =
        "2024:06:" + std::to_string(10 + index) + " 09:1" + std::to_string(index) + ":30";
    exif["Exif.Image.DateTime"] = taken;
    exif["Exif.Photo.DateTimeOriginal"] = taken;
    exif["Exif.Photo.DateTimeDigitized"] = taken;
    // index % 3 cycles three settings. Shifting the denominator gives exposures of 1/125, 1/250
    // and 1/500 s, paired with f/2.8, f/4.0 and f/5.2 on the next line.
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125 << (index % 3));
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28 + 12 * (index % 3), 10);
    exif["Exif.Photo.ExposureProgram"] = uint16_t(2);
    exif["Exif.Photo.ExifVersion"] = "48 50 51 48";
    // The APEX values follow the same three-step cycle: 7 to 9 for shutter and 3 to 5 for
    // aperture.
    exif["Exif.Photo.ShutterSpeedValue"] = Exiv2::Rational(7 + index % 3, 1);
    exif["Exif.Photo.ApertureValue"] = Exiv2::URational(3 + index % 3, 1);
    exif["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(0, 1);
    exif["Exif.Photo.MeteringMode"] = uint16_t(5);
    exif["Exif.Photo.LightSource"] = uint16_t(1);
    exif["Exif.Photo.Flash"] = uint16_t(0);
    // Focal length grows by 15 mm per sample: 35 mm for the first and 110 mm for the sixth.
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(35 + 15 * index, 1);
    exif["Exif.Photo.FlashpixVersion"] = "48 49 48 48";
    exif["Exif.Photo.ColorSpace"] = uint16_t(1);
    // The pixel dimensions come from the rendered image, so they also match the upright scene's
    // 1200 × 1600.
    exif["Exif.Photo.PixelXDimension"] = uint32_t(img.width());
    exif["Exif.Photo.PixelYDimension"] = uint32_t(img.height());
    exif["Exif.Photo.SensingMethod"] = uint16_t(2);
    exif["Exif.Photo.FileSource"] = "3";
    exif["Exif.Photo.SceneType"] = "1";
    image->setExifData(exif);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    // The IO is rewound before reading, so the read covers the whole rewritten file.
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf data = io.read(long(io.size()));
    return QByteArray(reinterpret_cast<const char*>(data.pData_), qsizetype(data.size_));
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Exit status is 2 for a usage error and 1 for any failure in making the folder, encoding or
    // writing.
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_samples OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "make_samples: could not make %s\n", argv[1]);
        return 1;
    }
    // index counts scenes for withCameraExif and advances only when a scene reaches that call.
    int index = 0;
    for (const Scene& scene : kScenes) {
        // RGB32 is the layout finish() reads and writes through scanLine. The white fill is
        // covered by each scene's sky.
        QImage img(scene.width, scene.height, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The painter lives in its own block so that painting has ended before finish() edits
            // the pixels directly.
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            scene.paint(p, QSizeF(scene.width, scene.height));
        }
        finish(img);
        const QString path =
            folder + QLatin1Char('/') + QString::fromLatin1(scene.name) + QStringLiteral(".jpg");
        // The JPEG is encoded into memory first, so the EXIF can be added before anything touches
        // the disk.
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // The file is opened, and so truncated, only after encoding and tagging succeed. A failure
        // leaves any existing file of that name unchanged.
        QFile file(path);
        try {
            // Encoding uses quality 90. A failed encode is thrown so that the same catch reports
            // it alongside Exiv2's exceptions.
            if (!img.save(&buffer, "JPEG", 90))
                throw std::runtime_error("encoding failed");
            jpeg = withCameraExif(jpeg, img, index++);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "make_samples: %s: %s\n", qPrintable(path), e.what());
            return 1;
        }
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(jpeg) != jpeg.size()) {
            std::fprintf(stderr, "make_samples: could not write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
