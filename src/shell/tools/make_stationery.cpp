// Paints the backgrounds of the program's own stationery and card folders
// ("Stationery", "Holidays", "Occasions"), each a receiver-sized JPEG with a
// calm middle for the user's text. Usage:
//   make_stationery PROGRAM_FOLDER
#include <QDir>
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

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kPi = 3.14159265358979;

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
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width));
    p.drawRoundedRect(QRectF(inset, inset, kWidth - 2 * inset, kHeight - 2 * inset), radius,
                      radius);
    p.setPen(QPen(colour, 1));
    const int inner = inset + int(width) + 5;
    p.drawRoundedRect(QRectF(inner, inner, kWidth - 2 * inner, kHeight - 2 * inner), radius,
                      radius);
}

// A soft light in the middle, where the text goes.
void centreGlow(QPainter& p, QColor colour) {
    QRadialGradient g(QPointF(kWidth / 2.0, kHeight / 2.0), kWidth * 0.45);
    g.setColorAt(0, colour);
    g.setColorAt(1, QColor(colour.red(), colour.green(), colour.blue(), 0));
    p.fillRect(QRect(0, 0, kWidth, kHeight), g);
}

// A random point of the picture kept out of the middle box (half width and
// half height given), where the text goes: one inside is pushed up or down.
QPointF scatteredAroundMiddle(QRandomGenerator& rng, double halfWidth, double halfHeight) {
    const double x = kWidth * rng.generateDouble();
    double y = kHeight * rng.generateDouble();
    if (std::abs(x - kWidth / 2.0) < halfWidth && std::abs(y - kHeight / 2.0) < halfHeight)
        y = y < kHeight / 2.0 ? y - halfHeight : y + halfHeight;
    return {x, y};
}

void snowflake(QPainter& p, QPointF centre, double radius) {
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
    path.moveTo(x, y + size * 0.9);
    path.cubicTo(x - size * 1.2, y + size * 0.1, x - size * 0.7, y - size * 0.9, x, y - size * 0.3);
    path.cubicTo(x + size * 0.7, y - size * 0.9, x + size * 1.2, y + size * 0.1, x, y + size * 0.9);
    return path;
}

QPainterPath star(QPointF centre, double outer, double inner, double turn) {
    QPainterPath path;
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
    QPainterPath string(centre + QPointF(0, radius * 1.2));
    string.cubicTo(centre + QPointF(-radius * 0.4, radius * 2.2),
                   centre + QPointF(radius * 0.4, radius * 2.8), centre + QPointF(0, radius * 3.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(string);
    QRadialGradient shade(centre - QPointF(radius * 0.35, radius * 0.4), radius * 1.4);
    shade.setColorAt(0, colour.lighter(150));
    shade.setColorAt(1, colour);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(centre, radius * 0.85, radius * 1.05);
    QPainterPath knot(centre + QPointF(-radius * 0.12, radius * 1.2));
    knot.lineTo(centre + QPointF(radius * 0.12, radius * 1.2));
    knot.lineTo(centre + QPointF(0, radius * 1.02));
    knot.closeSubpath();
    p.setBrush(colour);
    p.drawPath(knot);
}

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
         for (int x = -kHeight; x < kWidth; x += 9)
             p.drawLine(x, kHeight, x + kHeight, 0);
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
             const double base = row == 0 ? 40 : kHeight - 60;
             QPainterPath wire(QPointF(0, base));
             for (int x = 0; x <= kWidth; x += 8)
                 wire.lineTo(x, base + 18 * std::sin(x / double(kWidth) * 4 * kPi));
             p.setPen(QPen(QColor(0x2E, 0x2E, 0x2E), 2));
             p.setBrush(Qt::NoBrush);
             p.drawPath(wire);
             for (int i = 0; i < 16; ++i) {
                 const double x = 20 + i * 40.0;
                 const double y = base + 18 * std::sin(x / kWidth * 4 * kPi) + 10;
                 const QColor c = bulbs[(i + row) % 4];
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
             if (dx * dx + dy * dy < 0.45 * rng.generateDouble() + 0.35)
                 continue;
             p.save();
             p.translate(x, y);
             p.rotate(360 * rng.generateDouble());
             p.setBrush(colours[rng.bounded(5u)]);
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
             const double size = 4 + 12 * rng.generateDouble();
             QRadialGradient gold(at, size);
             gold.setColorAt(0, QColor(0xFF, 0xF1, 0xB0));
             gold.setColorAt(1, QColor(0xE0, 0xA8, 0x2E));
             p.setBrush(gold);
             p.drawPath(star(at, size, size * 0.45, rng.generateDouble()));
         }
         frame(p, 12, QColor(0xE0, 0xB8, 0x4E), 2, 4);
     }},
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_stationery PROGRAM_FOLDER\n");
        return 2;
    }
    const QString programFolder = QString::fromLocal8Bit(argv[1]);
    for (const Design& design : kDesigns) {
        const QString folder =
            programFolder + QLatin1Char('/') + QString::fromLatin1(design.folder);
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "make_stationery: could not make %s\n", qPrintable(folder));
            return 1;
        }
        QImage img(kWidth, kHeight, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            design.paint(p);
        }
        const QString path =
            folder + QLatin1Char('/') + QString::fromLatin1(design.name) + QStringLiteral(".jpg");
        if (!img.save(path, "JPEG", 92)) {
            std::fprintf(stderr, "make_stationery: could not write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
