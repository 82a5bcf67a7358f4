#pragma once

// Photo-like pictures for the picture library's benchmarks and screenshot.

#include "imaging/IEFunctions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QObject>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <time.h>
#include <unistd.h>

namespace palvo::bench {

// A photo-like picture: smooth sky and ground, a sun, hills and fine grain,
// so it compresses (and decodes) like a camera picture.
inline QImage photoLike(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB888);
    QPainter p(&image);
    const int hue = (seed * 67) % 360;
    QLinearGradient sky(0, 0, 0, height * 0.6);
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 230));
    sky.setColorAt(1, QColor::fromHsv((hue + 30) % 360, 60, 250));
    p.fillRect(0, 0, width, height, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 160));
    p.drawEllipse(QPointF(width * (0.2 + 0.1 * (seed % 5)), height * 0.22), height * 0.08,
                  height * 0.08);
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hill;
        hill.moveTo(0, height);
        for (int x = 0; x <= width; x += width / 40) {
            const double y = height * (0.55 + 0.1 * layer) +
                             height * 0.06 * std::sin(x * 0.002 * (layer + 1) + seed);
            hill.lineTo(x, y);
        }
        hill.lineTo(width, height);
        p.setBrush(QColor::fromHsv((hue + 90 + layer * 20) % 360, 140, 150 - layer * 35));
        p.drawPath(hill);
    }
    p.end();
    quint32 state = quint32(seed) * 2654435761u + 1u;
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int i = 0; i < width * 3; ++i) {
            state = state * 1664525u + 1013904223u;
            const int v = line[i] + int(state >> 28) - 8;
            line[i] = uchar(std::clamp(v, 0, 255));
        }
    }
    return image;
}

// A folder of count camera-sized (6000 x 4000) photos named DSC_0000.JPG …,
// made once: four different pictures ("base_N.jpg"), the others copies of
// them, or hard links when links is set (no disk space for 500 copies).
inline QStringList makePhotoFolder(const QString& folder, int count, bool links) {
    QDir().mkpath(folder);
    QStringList files;
    TIEFunctions functions;
    const int bases = 4;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("DSC_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(path)) {
            const QString base = folder + QStringLiteral("base_%1.jpg").arg(i % bases);
            if (!QFileInfo::exists(base)) {
                std::printf("making %s\n", qPrintable(base));
                std::fflush(stdout);
                functions.SaveBitmapAsJPEG(photoLike(6000, 4000, i % bases), base, 92, false,
                                           false);
            }
            if (!links || ::link(QFile::encodeName(base).constData(),
                                 QFile::encodeName(path).constData()) != 0)
                QFile::copy(base, path);
        }
        files << path;
    }
    return files;
}

inline double threadCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The longest time the user-interface thread could not serve a 1 ms
// heartbeat timer (wall clock: includes waiting for a processor on a busy
// machine), and the most processor time it spent between two beats (its own
// work only).
class BlockMeter : public QObject {
public:
    BlockMeter() {
        beat_.setTimerType(Qt::PreciseTimer);
        beat_.setInterval(1);
        connect(&beat_, &QTimer::timeout, this, [this] {
            longest_ = std::max(longest_, timer_.nsecsElapsed() / 1e6 - 1.0);
            timer_.restart();
            const double cpu = threadCpuMilliseconds();
            longestWork_ = std::max(longestWork_, cpu - lastCpu_);
            lastCpu_ = cpu;
        });
    }
    void start() {
        longest_ = 0;
        longestWork_ = 0;
        lastCpu_ = threadCpuMilliseconds();
        timer_.start();
        beat_.start();
    }
    void stop() { beat_.stop(); }
    double longest() const { return std::max(0.0, longest_); }
    double longestWork() const { return longestWork_; }

private:
    QTimer beat_;
    QElapsedTimer timer_;
    double longest_ = 0;
    double longestWork_ = 0;
    double lastCpu_ = 0;
};

} // namespace palvo::bench
