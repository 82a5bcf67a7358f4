#pragma once

// Camera-sized photos for the benchmarks, cut from a real photograph
// (PALVO_BENCH_PHOTO, by default one of Debian's mate-backgrounds) on first
// use into PALVO_BENCH_DIR (default $TMPDIR/palvo-bench).

#include "imaging/JpegCodec.h"
#include "imaging/Resample.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace palvo::bench {

inline QString benchDir() {
    const QByteArray env = qgetenv("PALVO_BENCH_DIR");
    return env.isEmpty() ? QDir(QDir::tempPath()).filePath("palvo-bench")
                         : QString::fromLocal8Bit(env);
}

inline QString sourcePhoto() {
    const QByteArray env = qgetenv("PALVO_BENCH_PHOTO");
    return env.isEmpty()
               ? QStringLiteral("/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg")
               : QString::fromLocal8Bit(env);
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The photo scaled to cover the size and cut from its middle, as a camera
// JPEG (quality 92, 4:2:0).
inline QString cameraPhoto(int width, int height) {
    const QString path =
        QDir(benchDir()).filePath(QStringLiteral("photo_%1x%2.jpg").arg(width).arg(height));
    if (QFile::exists(path)) {
        return path;
    }
    QDir().mkpath(benchDir());
    const QImage source = decodeJpeg(readAll(sourcePhoto()), 1).image;
    if (source.isNull()) {
        return {};
    }
    const double scale = std::max(double(width) / source.width(), double(height) / source.height());
    const int sw = int(std::ceil(source.width() * scale));
    const int sh = int(std::ceil(source.height() * scale));
    const QImage covered = resampleImage(source, sw, sh, ResampleFilter::Lanczos3);
    const QImage cut = covered.copy((sw - width) / 2, (sh - height) / 2, width, height);
    JpegEncodeOptions options;
    options.quality = 92;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(encodeJpeg(cut, options)) < 1) {
        return {};
    }
    return path;
}

// Says how to get the photo the benchmarks need.
inline void sayNoPhoto() {
    std::fprintf(stderr, "No benchmark photo: install mate-backgrounds or set PALVO_BENCH_PHOTO\n");
}

// cameraPhoto, saying how to get the photo when there is none.
inline QString cameraPhotoOrSay(int width, int height) {
    const QString path = cameraPhoto(width, height);
    if (path.isEmpty())
        sayNoPhoto();
    return path;
}

// Runs the registered benchmarks; without the photo they need, says how to
// get one and fails.
inline int runPhotoBenchmarks(int& argc, char** argv, bool havePhoto) {
    if (!havePhoto) {
        sayNoPhoto();
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace palvo::bench
