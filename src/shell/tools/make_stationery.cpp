// Paints the backgrounds of the program's own stationery and card folders
// ("Stationery", "Holidays", "Occasions"), each a receiver-sized JPEG with a
// calm middle for the user's text. With a catalogue folder it also paints the
// reference service's catalogue of more stationery and cards there (one
// subfolder per category, served under /static/) and writes the program
// folder's "stationery.dat" naming them on the service's default address.
// Usage:
//   make_stationery PROGRAM_FOLDER [CATALOGUE_FOLDER]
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

namespace {

// Every design is painted in fixed pixel coordinates on this 640 × 480 canvas.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kPi = 3.14159265358979;

// folder is the subfolder under the output root; for catalogue designs it is also the value
// writeCatalogueList matches against a category. name becomes the file name before ".jpg".
struct Design {
    const char* folder;
    const char* name;
    std::function<void(QPainter&)> paint;
};

void verticalWash(QPainter& p, QColor top, QColor bottom) {
    QLinearGradient g(0, 0, 0, kHeight);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(QRect(0, 0, kWidth, kHeight), g);
}

// A frame drawn inset from the edges: an outer line and a thin inner one.
void frame(QPainter& p, int inset, QColor colour, double width, double radius) {
    // The brush is cleared first so neither rectangle is filled. Callers painting after frame()
    // inherit no brush and a 1 px pen of this colour.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width));
    p.drawRoundedRect(QRectF(inset, inset, kWidth - 2 * inset, kHeight - 2 * inset), radius,
                      radius);
    p.setPen(QPen(colour, 1));
    // The inner line sits the outer pen width plus 5 px further in: inset 14 with width 3 puts the
    // inner rectangle 22 px from each edge.
    const int inner = inset + int(width) + 5;
    p.drawRoundedRect(QRectF(inner, inner, kWidth - 2 * inner, kHeight - 2 * inner), radius,
                      radius);
}

// A soft light in the middle, where the text goes.
void centreGlow(QPainter& p, QColor colour) {
    // The glow's radius is 45% of the width, 288 px, so it fades out before reaching the corners.
    // The colour's own alpha sets how strongly the middle is lightened.
    QRadialGradient g(QPointF(kWidth / 2.0, kHeight / 2.0), kWidth * 0.45);
    g.setColorAt(0, colour);
    g.setColorAt(1, QColor(colour.red(), colour.green(), colour.blue(), 0));
    p.fillRect(QRect(0, 0, kWidth, kHeight), g);
}

// A random point of the picture kept out of the middle box (half width and
// half height given), where the text goes: one inside is pushed up or down.
QPointF scatteredAroundMiddle(QRandomGenerator& rng, double halfWidth, double halfHeight) {
    // Only y is moved, so a pushed point stays in its column. A point inside the box moves by
    // halfHeight away from the middle: with a half height of 130, y = 200 becomes 70 and y = 300
    // becomes 430. A point just inside the box's top can land above the picture, where it is
    // clipped: 115 becomes -15.
    const double x = kWidth * rng.generateDouble();
    double y = kHeight * rng.generateDouble();
    if (std::abs(x - kWidth / 2.0) < halfWidth && std::abs(y - kHeight / 2.0) < halfHeight)
        y = y < kHeight / 2.0 ? y - halfHeight : y + halfHeight;
    return {x, y};
}

void snowflake(QPainter& p, QPointF centre, double radius) {
    // Six arms are 60° apart. Each has two side branches at 60% of its length, turned 45° either
    // way and 35% as long. The lines use the painter's current pen.
    for (int arm = 0; arm < 6; ++arm) {
        const double a = arm * kPi / 3;
        const QPointF tip = centre + QPointF(std::cos(a), std::sin(a)) * radius;
        p.drawLine(centre, tip);
        const QPointF mid = centre + QPointF(std::cos(a), std::sin(a)) * radius * 0.6;
        for (int side : {-1, 1}) {
            const double b = a + side * kPi / 4;
            p.drawLine(mid, mid + QPointF(std::cos(b), std::sin(b)) * radius * 0.35);
        }
    }
}

QPainterPath heart(QPointF centre, double size) {
    QPainterPath path;
    const double x = centre.x();
    const double y = centre.y();
    // The path starts at the bottom point, 0.9 size below the centre. Two mirrored curves meet at
    // a dip 0.3 size above the centre, so the shape is symmetric about the vertical through
    // centre.
    path.moveTo(x, y + size * 0.9);
    path.cubicTo(x - size * 1.2, y + size * 0.1, x - size * 0.7, y - size * 0.9, x, y - size * 0.3);
    path.cubicTo(x + size * 0.7, y - size * 0.9, x + size * 1.2, y + size * 0.1, x, y + size * 0.9);
    return path;
}

QPainterPath star(QPointF centre, double outer, double inner, double turn) {
    QPainterPath path;
    // Ten points 36° apart alternate between the outer and inner radius. The -π/2 puts the first
    // outer point straight up when turn is 0, and turn rotates the star in radians.
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = turn - kPi / 2 + i * kPi / 5;
        const QPointF point = centre + QPointF(std::cos(a), std::sin(a)) * r;
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

void balloon(QPainter& p, QPointF centre, double radius, QColor colour) {
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.2));
    // The string hangs in an S curve from 1.2 radii below the centre to 3.6 radii below it.
    QPainterPath string(centre + QPointF(0, radius * 1.2));
    string.cubicTo(centre + QPointF(-radius * 0.4, radius * 2.2),
                   centre + QPointF(radius * 0.4, radius * 2.8), centre + QPointF(0, radius * 3.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(string);
    // The highlight gradient is centred up and to the left of the middle, starting 50% lighter and
    // shading to the plain colour towards the lower right.
    QRadialGradient shade(centre - QPointF(radius * 0.35, radius * 0.4), radius * 1.4);
    shade.setColorAt(0, colour.lighter(150));
    shade.setColorAt(1, colour);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(centre, radius * 0.85, radius * 1.05);
    // The knot is a small triangle bridging the body's bottom and the top of the string. The
    // painter is left with no pen.
    QPainterPath knot(centre + QPointF(-radius * 0.12, radius * 1.2));
    knot.lineTo(centre + QPointF(radius * 0.12, radius * 1.2));
    knot.lineTo(centre + QPointF(0, radius * 1.02));
    knot.closeSubpath();
    p.setBrush(colour);
    p.drawPath(knot);
}

// These designs are painted into the program folder, one subfolder per Design::folder.
const Design kDesigns[] = {
    // --- stationery: quiet papers with frames
    {"Stationery", "Blue sky",
     [](QPainter& p) {
         verticalWash(p, QColor(0xB8, 0xD8, 0xF2), QColor(0xF4, 0xF9, 0xFD));
         centreGlow(p, QColor(255, 255, 255, 150));
         frame(p, 14, QColor(0x4F, 0x86, 0xC0), 3, 10);
     }},
    {"Stationery", "Parchment",
     [](QPainter& p) {
         p.fillRect(QRect(0, 0, kWidth, kHeight), QColor(0xF6, 0xEB, 0xD3));
         QRadialGradient edge(QPointF(kWidth / 2.0, kHeight / 2.0), kWidth * 0.62);
         edge.setColorAt(0.55, QColor(0xD9, 0xBF, 0x8C, 0));
         edge.setColorAt(1, QColor(0xB8, 0x93, 0x55, 150));
         p.fillRect(QRect(0, 0, kWidth, kHeight), edge);
         frame(p, 20, QColor(0x8A, 0x5E, 0x2E), 2, 2);
     }},
    {"Stationery", "Linen",
     [](QPainter& p) {
         p.fillRect(QRect(0, 0, kWidth, kHeight), QColor(0xEE, 0xF4, 0xE8));
         p.setPen(QPen(QColor(0xC9, 0xDB, 0xBD), 1));
         // Lines run at 45°, each from the bottom edge to a point kHeight further right on the top
         // edge. Starting at -kHeight lets lines that begin left of the picture still cross its
         // left part, all spaced 9 px apart.
         for (int x = -kHeight; x < kWidth; x += 9)
             p.drawLine(x, kHeight, x + kHeight, 0);
         // The glow is laid over the lines, nearly opaque at the centre, so the middle stays plain
         // for text.
         centreGlow(p, QColor(0xF7, 0xFA, 0xF4, 230));
         frame(p, 16, QColor(0x6E, 0x8F, 0x5A), 4, 18);
     }},
    // --- holiday cards
    {"Holidays", "Winter snowflakes",
     [](QPainter& p) {
         verticalWash(p, QColor(0x0E, 0x2A, 0x5C), QColor(0x3B, 0x6E, 0xB0));
         centreGlow(p, QColor(255, 255, 255, 40));
         QRandomGenerator rng(5);
         p.setPen(QPen(QColor(255, 255, 255, 210), 1.6, Qt::SolidLine, Qt::RoundCap));
         // Flakes keep out of a 400 × 260 middle box. Each takes a random size of 8 to 22 px,
         // drawn right after its position from the same seeded sequence.
         for (int i = 0; i < 26; ++i) {
             const QPointF at = scatteredAroundMiddle(rng, 200, 130);
             snowflake(p, at, 8 + 14 * rng.generateDouble());
         }
     }},
    {"Holidays", "Festive lights",
     [](QPainter& p) {
         verticalWash(p, QColor(0x12, 0x3D, 0x26), QColor(0x0A, 0x24, 0x16));
         centreGlow(p, QColor(0xFF, 0xF2, 0xC8, 50));
         const QColor bulbs[] = {QColor(0xE8, 0x3B, 0x3B), QColor(0xF5, 0xC8, 0x2E),
                                 QColor(0x3B, 0xA7, 0xE8), QColor(0xF2, 0xF2, 0xF2)};
         for (int row = 0; row < 2; ++row) {
             // One garland hangs 40 px from the top and the other 60 px from the bottom.
             const double base = row == 0 ? 40 : kHeight - 60;
             QPainterPath wire(QPointF(0, base));
             // The wire is a sine of 18 px amplitude with two full periods across the width,
             // sampled every 8 px.
             for (int x = 0; x <= kWidth; x += 8)
                 wire.lineTo(x, base + 18 * std::sin(x / double(kWidth) * 4 * kPi));
             p.setPen(QPen(QColor(0x2E, 0x2E, 0x2E), 2));
             p.setBrush(Qt::NoBrush);
             p.drawPath(wire);
             for (int i = 0; i < 16; ++i) {
                 // Sixteen bulbs at 20, 60 … 620 px hang 10 px below the wire on the same sine.
                 // The colour index is offset by the row, so the two garlands do not match.
                 const double x = 20 + i * 40.0;
                 const double y = base + 18 * std::sin(x / kWidth * 4 * kPi) + 10;
                 const QColor c = bulbs[(i + row) % 4];
                 // Each bulb is an 18 px halo of its colour at alpha 160, with a solid 10 × 16 px
                 // bulb drawn on top.
                 QRadialGradient glow(QPointF(x, y), 18);
                 glow.setColorAt(0, QColor(c.red(), c.green(), c.blue(), 160));
                 glow.setColorAt(1, QColor(c.red(), c.green(), c.blue(), 0));
                 p.setPen(Qt::NoPen);
                 p.setBrush(glow);
                 p.drawEllipse(QPointF(x, y), 18, 18);
                 p.setBrush(c);
                 p.drawEllipse(QPointF(x, y), 5, 8);
             }
         }
     }},
    {"Holidays", "Hearts",
     [](QPainter& p) {
         verticalWash(p, QColor(0xFB, 0xE3, 0xEA), QColor(0xF6, 0xC4, 0xD2));
         centreGlow(p, QColor(255, 255, 255, 170));
         QRandomGenerator rng(14);
         p.setPen(Qt::NoPen);
         for (int i = 0; i < 22; ++i) {
             // Even hearts go in a band 15 to 95 px from the top, odd ones 15 to 95 px from the
             // bottom, leaving the middle free. Every third heart is the darker red, and alpha
             // ranges from 150 to 249.
             const bool top = i % 2 == 0;
             const QPointF at(kWidth * rng.generateDouble(),
                              top ? 15 + 80 * rng.generateDouble()
                                  : kHeight - 15 - 80 * rng.generateDouble());
             QColor c = i % 3 ? QColor(0xE0, 0x3E, 0x6B) : QColor(0xC2, 0x18, 0x4B);
             c.setAlpha(150 + int(rng.bounded(100u)));
             p.setBrush(c);
             p.drawPath(heart(at, 10 + 16 * rng.generateDouble()));
         }
     }},
    // --- occasion cards
    {"Occasions", "Birthday balloons",
     [](QPainter& p) {
         verticalWash(p, QColor(0xFF, 0xF7, 0xE0), QColor(0xFF, 0xE8, 0xC2));
         centreGlow(p, QColor(255, 255, 255, 160));
         const QColor colours[] = {QColor(0xE8, 0x4A, 0x5F), QColor(0x3E, 0x8E, 0xDE),
                                   QColor(0xF2, 0xB1, 0x34), QColor(0x5C, 0xB8, 0x5C),
                                   QColor(0x9B, 0x59, 0xB6)};
         // Three balloons per side are mirrored across the width. The right side's colours are
         // shifted by two, giving colours 2, 3 and 4 against the left's 0, 1 and 2.
         const QPointF left[] = {{60, 110}, {120, 80}, {95, 175}};
         const QPointF right[] = {{kWidth - 60.0, 110}, {kWidth - 120.0, 80}, {kWidth - 95.0, 175}};
         for (int i = 0; i < 3; ++i) {
             balloon(p, left[i], 30, colours[i]);
             balloon(p, right[i], 30, colours[(i + 2) % 5]);
         }
     }},
    {"Occasions", "Confetti",
     [](QPainter& p) {
         p.fillRect(QRect(0, 0, kWidth, kHeight), QColor(0xFD, 0xFD, 0xFB));
         QRandomGenerator rng(23);
         const QColor colours[] = {QColor(0xF2, 0x5C, 0x54), QColor(0xF7, 0xB2, 0x67),
                                   QColor(0x4D, 0xA1, 0xA9), QColor(0x7A, 0x5C, 0xC4),
                                   QColor(0x6C, 0xC5, 0x51)};
         p.setPen(Qt::NoPen);
         for (int i = 0; i < 260; ++i) {
             const double x = kWidth * rng.generateDouble();
             const double y = kHeight * rng.generateDouble();
             // Sparse in the middle, dense at the edges.
             const double dx = (x - kWidth / 2.0) / (kWidth / 2.0);
             const double dy = (y - kHeight / 2.0) / (kHeight / 2.0);
             // A piece is skipped when its squared distance is below 0.35 + 0.45 × a random value.
             // It is always skipped inside 0.35, never beyond 0.8, and in between with falling
             // chance. At 0.5 it is skipped when the random value exceeds 1/3, so two times in
             // three.
             if (dx * dx + dy * dy < 0.45 * rng.generateDouble() + 0.35)
                 continue;
             // save and restore keep the translate and rotate to this piece only.
             p.save();
             p.translate(x, y);
             p.rotate(360 * rng.generateDouble());
             p.setBrush(colours[rng.bounded(5u)]);
             // Two of every three pieces are 10 × 4 px strips; the rest are 3 px dots.
             if (i % 3)
                 p.drawRect(QRectF(-5, -2, 10, 4));
             else
                 p.drawEllipse(QPointF(0, 0), 3, 3);
             p.restore();
         }
     }},
    {"Occasions", "Gold stars",
     [](QPainter& p) {
         verticalWash(p, QColor(0x1B, 0x24, 0x4F), QColor(0x2C, 0x3A, 0x75));
         centreGlow(p, QColor(255, 255, 255, 35));
         QRandomGenerator rng(31);
         p.setPen(Qt::NoPen);
         for (int i = 0; i < 40; ++i) {
             const QPointF at = scatteredAroundMiddle(rng, 210, 120);
             // Stars are 4 to 16 px. The gradient has the same radius, so each star is pale at its
             // centre and gold at its points.
             const double size = 4 + 12 * rng.generateDouble();
             QRadialGradient gold(at, size);
             gold.setColorAt(0, QColor(0xFF, 0xF1, 0xB0));
             gold.setColorAt(1, QColor(0xE0, 0xA8, 0x2E));
             p.setBrush(gold);
             p.drawPath(star(at, size, size * 0.45, rng.generateDouble()));
         }
         // The frame is drawn last, above the stars.
         frame(p, 12, QColor(0xE0, 0xB8, 0x4E), 2, 4);
     }},
};

// The service's catalogue: categories, where the program puts each, and the
// designs of each (their folder is the category's subfolder of the catalogue).
struct Category {
    // Written as the section header in stationery.dat.
    const char* name;
    // Written as the Destination= value, naming the program folder the category is placed in.
    const char* destination;
    // Must equal the Design::folder of this category's designs in kCatalogue. A design whose
    // folder matches no category is painted but never listed.
    const char* folder;
};

const Category kCategories[] = {
    {"Seaside Stationery", "Stationery", "Seaside"},
    {"Winter Holiday Cards", "Holidays", "Winter"},
    {"Birthday Cards", "Occasions", "Birthday"},
};

// The service's default address, as scripts/run starts it (and rewrites
// the catalogue's addresses when it has to take another port).
constexpr const char* kServiceAddress = "127.0.0.1:8731";

// These designs are painted under the catalogue folder, each in its category's subfolder given by
// Design::folder.
const Design kCatalogue[] = {
    {"Seaside", "Sea shells",
     [](QPainter& p) {
         verticalWash(p, QColor(0xCF, 0xEB, 0xF2), QColor(0xF3, 0xE3, 0xC3));
         centreGlow(p, QColor(255, 255, 255, 140));
         QRandomGenerator rng(41);
         for (int i = 0; i < 26; ++i) {
             const QPointF at = scatteredAroundMiddle(rng, 220, 130);
             const double size = 8 + 10 * rng.generateDouble();
             p.save();
             p.translate(at);
             p.rotate(360 * rng.generateDouble());
             p.setPen(QPen(QColor(0xC9, 0x8B, 0x6B), 1.2));
             p.setBrush(QColor(0xF7, 0xD9, 0xC4));
             // A scallop: a fan with its ribs and a small hinge.
             const QRectF fan(-size, -size, 2 * size, 2 * size);
             // Qt pie angles are in sixteenths of a degree, so the fan spans 20° to 160° and opens
             // upwards.
             p.drawPie(fan, 20 * 16, 140 * 16);
             for (int rib = 1; rib < 7; ++rib) {
                 // Six ribs sit at 40°, 60° … 140°, inside the fan. sin is negated because y grows
                 // downwards while the pie's angles turn counter-clockwise.
                 const double a = (20 + rib * 20) * kPi / 180;
                 p.drawLine(QPointF(0, 0), QPointF(std::cos(a) * size, -std::sin(a) * size));
             }
             // The hinge is a small rectangle just below the fan's point.
             p.drawRect(QRectF(-size * 0.22, 0, size * 0.44, size * 0.22));
             p.restore();
         }
         frame(p, 14, QColor(0x3E, 0x8E, 0xA8), 3, 12);
     }},
    {"Seaside", "Sandy shore",
     [](QPainter& p) {
         verticalWash(p, QColor(0x9F, 0xD3, 0xE8), QColor(0xFB, 0xF1, 0xDA));
         QPainterPath wave(QPointF(0, kHeight * 0.78));
         // Bumps are 40 px wide and rise 4% of the height. The last starts at 640 and ends at 680,
         // past the right edge, before the path drops to the bottom corner.
         for (int x = 0; x <= kWidth; x += 40)
             wave.quadTo(QPointF(x + 20, kHeight * 0.74), QPointF(x + 40, kHeight * 0.78));
         wave.lineTo(kWidth, kHeight);
         wave.lineTo(0, kHeight);
         wave.closeSubpath();
         p.setPen(QPen(QColor(255, 255, 255, 220), 3));
         p.setBrush(QColor(0xE9, 0xD2, 0xA2));
         p.drawPath(wave);
         // The glow is drawn after the sand, so it softens the middle over the sand too.
         centreGlow(p, QColor(255, 255, 255, 120));
         frame(p, 12, QColor(0xB0, 0x86, 0x4F), 2, 6);
     }},
    {"Winter", "Snowy pines",
     [](QPainter& p) {
         verticalWash(p, QColor(0x24, 0x3B, 0x63), QColor(0x8A, 0xA9, 0xC9));
         centreGlow(p, QColor(255, 255, 255, 60));
         QRandomGenerator rng(53);
         p.setPen(Qt::NoPen);
         for (int i = 0; i < 9; ++i) {
             // Nine trees stand centred in equal columns of about 71 px. Each is 60 to 100 px
             // tall, 0.7 of its height wide, and stands 10 px above the bottom.
             const double x = (i + 0.5) * kWidth / 9.0;
             const double h = 60 + 40 * rng.generateDouble();
             QPainterPath tree(QPointF(x, kHeight - h - 10));
             tree.lineTo(x + h * 0.35, kHeight - 10);
             tree.lineTo(x - h * 0.35, kHeight - 10);
             tree.closeSubpath();
             p.setBrush(QColor(0x1F, 0x5A, 0x45));
             p.drawPath(tree);
         }
         // The same generator continues into the flakes, so the draws for the tree heights decide
         // where the flakes fall.
         p.setPen(QPen(QColor(255, 255, 255, 200), 1.4));
         for (int i = 0; i < 30; ++i)
             snowflake(p, scatteredAroundMiddle(rng, 210, 120), 4 + 6 * rng.generateDouble());
         frame(p, 12, QColor(0xE8, 0xF0, 0xFA), 2, 6);
     }},
    {"Winter", "Candle light",
     [](QPainter& p) {
         verticalWash(p, QColor(0x3A, 0x12, 0x18), QColor(0x6E, 0x1E, 0x26));
         centreGlow(p, QColor(0xFF, 0xD8, 0x8A, 70));
         QRandomGenerator rng(59);
         p.setPen(Qt::NoPen);
         for (int i = 0; i < 34; ++i) {
             const QPointF at = scatteredAroundMiddle(rng, 220, 130);
             QRadialGradient glow(at, 12);
             glow.setColorAt(0, QColor(0xFF, 0xE9, 0xA8, 230));
             glow.setColorAt(1, QColor(0xFF, 0xB0, 0x40, 0));
             p.setBrush(glow);
             p.drawEllipse(at, 12, 12);
         }
         frame(p, 14, QColor(0xE0, 0xB8, 0x4E), 3, 4);
     }},
    {"Birthday", "Party streamers",
     [](QPainter& p) {
         verticalWash(p, QColor(0xFF, 0xF6, 0xE5), QColor(0xFF, 0xE3, 0xEE));
         const QColor colours[] = {QColor(0xE8, 0x4A, 0x5F), QColor(0x2A, 0x9D, 0x8F),
                                   QColor(0xF4, 0xA2, 0x61), QColor(0x6A, 0x4C, 0x93)};
         p.setBrush(Qt::NoBrush);
         for (int i = 0; i < 8; ++i) {
             p.setPen(QPen(colours[i % 4], 5, Qt::SolidLine, Qt::RoundCap));
             // x = i × 640 / 7 spreads eight ribbons from the left edge to the right edge at 640.
             // Each top ribbon hangs 100 px down, and its mirror rises 100 px from the bottom.
             QPainterPath ribbon(QPointF(i * kWidth / 7.0, 0));
             ribbon.cubicTo(QPointF(i * kWidth / 7.0 + 40, 40), QPointF(i * kWidth / 7.0 - 40, 70),
                            QPointF(i * kWidth / 7.0 + 10, 100));
             p.drawPath(ribbon);
             QPainterPath low(QPointF(i * kWidth / 7.0, kHeight));
             low.cubicTo(QPointF(i * kWidth / 7.0 - 40, kHeight - 40),
                         QPointF(i * kWidth / 7.0 + 40, kHeight - 70),
                         QPointF(i * kWidth / 7.0 - 10, kHeight - 100));
             p.drawPath(low);
         }
         // The glow is laid over the ribbons.
         centreGlow(p, QColor(255, 255, 255, 120));
     }},
    {"Birthday", "Birthday cake",
     [](QPainter& p) {
         verticalWash(p, QColor(0xE6, 0xF2, 0xFF), QColor(0xFF, 0xF0, 0xF6));
         centreGlow(p, QColor(255, 255, 255, 150));
         QRandomGenerator rng(67);
         p.setPen(Qt::NoPen);
         for (int i = 0; i < 12; ++i) {
             // Twelve cakes are drawn: a 28 × 16 px pink body, a white 4 px icing strip on top,
             // and a small orange flame above.
             const QPointF at = scatteredAroundMiddle(rng, 230, 140);
             p.setBrush(QColor(0xFF, 0xC8, 0xDD));
             p.drawRoundedRect(QRectF(at.x() - 14, at.y() - 6, 28, 16), 3, 3);
             p.setBrush(QColor(0xFF, 0xFF, 0xFF));
             p.drawRect(QRectF(at.x() - 14, at.y() - 6, 28, 4));
             p.setBrush(QColor(0xF4, 0xA2, 0x61));
             p.drawEllipse(QPointF(at.x(), at.y() - 12), 2.5, 4);
         }
         frame(p, 12, QColor(0xE8, 0x4A, 0x5F), 2, 10);
     }},
};

bool paint(const Design& design, const QString& root, int quality) {
    // The function creates root/folder, which also creates root when it is missing. It writes the
    // design there as name.jpg at the given quality, reports any failure on stderr and returns
    // false.
    const QString folder = root + QLatin1Char('/') + QString::fromLatin1(design.folder);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "make_stationery: could not make %s\n", qPrintable(folder));
        return false;
    }
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The painter is scoped so that painting ends before save reads the image.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        design.paint(p);
    }
    const QString path =
        folder + QLatin1Char('/') + QString::fromLatin1(design.name) + QStringLiteral(".jpg");
    if (!img.save(path, "JPEG", quality)) {
        std::fprintf(stderr, "make_stationery: could not write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The program folder's "stationery.dat": a section per category with its
// destination and its files' addresses, written without a scheme (the
// program puts "http://" in front) and with "%20" for each blank.
bool writeCatalogueList(const QString& programFolder) {
    // Lines end in CR LF, and each category's files are numbered from 1.
    QString text;
    for (const Category& category : kCategories) {
        text +=
            QStringLiteral("[%1]\r\nDestination=%2\r\n")
                .arg(QString::fromLatin1(category.name), QString::fromLatin1(category.destination));
        int n = 0;
        // Only designs whose folder equals the category's folder are listed, in kCatalogue order.
        for (const Design& design : kCatalogue) {
            if (QString::fromLatin1(design.folder) != QString::fromLatin1(category.folder))
                continue;
            // QString::arg fills the lowest remaining marker, so .arg(++n) takes %1 and the three
            // strings after it take %2, %3 and %4. For Sea shells this gives File_1= followed by
            // the service address and /static/Seaside/Sea%20shells.jpg.
            text +=
                QStringLiteral("File_%1=%2/static/%3/%4.jpg\r\n")
                    .arg(++n)
                    .arg(QString::fromLatin1(kServiceAddress), QString::fromLatin1(design.folder),
                         QString::fromLatin1(design.name)
                             .replace(QLatin1Char(' '), QStringLiteral("%20")));
        }
    }
    // The list is written as UTF-8 and replaces any earlier file. It succeeds only if every byte
    // is written. The program folder already exists at this point because the designs were painted
    // into it first.
    QFile file(programFolder + QStringLiteral("/stationery.dat"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_stationery PROGRAM_FOLDER [CATALOGUE_FOLDER]\n");
        return 2;
    }
    const QString programFolder = QString::fromLocal8Bit(argv[1]);
    // The program's own designs are always painted, at quality 92, and the first failure stops
    // with status 1.
    for (const Design& design : kDesigns) {
        if (!paint(design, programFolder, 92))
            return 1;
    }
    // Without a catalogue folder, neither the catalogue nor stationery.dat is written.
    if (argc < 3)
        return 0;
    const QString catalogueFolder = QString::fromLocal8Bit(argv[2]);
    // Catalogue designs use quality 90. stationery.dat is written only after all of them are
    // painted, so it never names a file that failed.
    for (const Design& design : kCatalogue) {
        if (!paint(design, catalogueFolder, 90))
            return 1;
    }
    if (!writeCatalogueList(programFolder)) {
        std::fprintf(stderr, "make_stationery: could not write stationery.dat\n");
        return 1;
    }
    return 0;
}
