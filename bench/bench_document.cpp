// Benchmarks of the picture being edited, on a 24-megapixel photo.
//
//   bench_document                  Quick Fix against one plain pass over the
//                                   same pixels (Google Benchmark)
//   bench_document --history        21 edits (Quick Fix and turns), undo all,
//                                   redo all: step times and peak memory
//   bench_document --rotate IN OUT  one lossless right turn, file to file, as
//                                   a whole command (to set beside
//                                   jpegtran -rotate 90 -copy all IN)
//
// bench/document_figures.sh runs all three; the photo comes from
// bench_photos.h.
#include "bench_photos.h"

#include "imaging/IEFunctions.h"
#include "imaging/PictureDocument.h"
#include "imaging/PictureEdits.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace palvo;
using namespace palvo::bench;

namespace {

// Decoded once, on the first call, and shared by both benchmarks and by main's check that a photo
// exists; without one the picture is null.
const QImage& photo24() {
    static const QImage image = decodeJpeg(readAll(cameraPhoto(6000, 4000)), 1).image;
    return image;
}

// A fresh picture on each pass; DoNotOptimize on its bits keeps the work from being dropped as
// unused.
void BM_QuickFix24MP(benchmark::State& state) {
    const QImage& picture = photo24();
    for (auto _ : state) {
        QImage fixed = quickFix(picture);
        benchmark::DoNotOptimize(fixed.constBits());
    }
}
BENCHMARK(BM_QuickFix24MP)->Unit(benchmark::kMillisecond);

// The floor: one read of every pixel into three histograms and one write of
// every pixel through a table into a new picture.
void BM_PlainPass24MP(benchmark::State& state) {
    const QImage& picture = photo24();
    for (auto _ : state) {
        // Zeroed on each pass, so every pass counts all 24 million pixels again.
        std::array<std::array<long long, 256>, 3> histogram{};
        for (int y = 0; y < picture.height(); ++y) {
            const uchar* p = picture.constScanLine(y);
            // Steps three bytes a pixel, so it counts on photo24 being 24-bit RGB with no padding
            // inside a row.
            for (int x = 0; x < picture.width(); ++x, p += 3) {
                ++histogram[0][p[0]];
                ++histogram[1][p[1]];
                ++histogram[2][p[2]];
            }
        }
        std::array<std::array<uchar, 256>, 3> table{};
        for (int c = 0; c < 3; ++c) {
            for (int v = 0; v < 256; ++v) {
                // The table takes the parity of each count, so the histogram feeds the output and
                // cannot be skipped. For example, v = 10 with an odd count gives 255 - 10 + 1 =
                // 246.
                table[c][v] = uchar(255 - v + int(histogram[c][v] & 1));
            }
        }
        QImage out(picture.size(), QImage::Format_RGB888);
        for (int y = 0; y < picture.height(); ++y) {
            const uchar* p = picture.constScanLine(y);
            uchar* q = out.scanLine(y);
            for (int x = 0; x < picture.width(); ++x, p += 3, q += 3) {
                q[0] = table[0][p[0]];
                q[1] = table[1][p[1]];
                q[2] = table[2][p[2]];
            }
        }
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_PlainPass24MP)->Unit(benchmark::kMillisecond);

// ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes. It is the high-water
// mark of the process, so each figure covers everything that came before it.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Takes the vector by value, so sorting leaves the caller's order alone. An empty list gives 0,
// and {3, 1, 2, 5} gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int runHistory() {
    const QString file = cameraPhoto(6000, 4000);
    // The document's cache lives under benchDir and goes away with this object when runHistory
    // returns.
    QTemporaryDir cache(QDir(benchDir()).filePath(QStringLiteral("cache-XXXXXX")));
    TIEFunctions ie;
    PictureDocument doc(ie, cache.path());
    if (file.isEmpty() || !doc.openFile(file)) {
        std::fprintf(stderr, "No benchmark photo\n");
        return 1;
    }
    const double pictureMB = double(doc.picture().sizeInBytes()) / (1024.0 * 1024.0);
    std::printf("picture %dx%d, %.0f MB as RGB; after loading: peak %.0f MB\n",
                doc.picture().width(), doc.picture().height(), pictureMB, peakMegabytes());

    QElapsedTimer timer;
    std::vector<double> quickFixes, turns, undos, redos;
    // i % 4 == 1 holds for i = 1, 5, 9, 13, 17 and 21, so there are six turns and fifteen Quick
    // Fixes. The argument to rotate is true for 1, 9 and 17 and false for 5, 13 and 21.
    for (int i = 1; i <= 21; ++i) {
        timer.start();
        if (i % 4 == 1) {
            if (doc.rotate(i % 8 == 1) != RotateResult::Rotated) {
                std::fprintf(stderr, "turn %d failed\n", i);
                return 1;
            }
            turns.push_back(double(timer.nsecsElapsed()) / 1e6);
        } else {
            doc.quickFix();
            quickFixes.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    // The count comes from the history rather than from the 21 edits, so the undo and redo loops
    // walk exactly what it holds.
    const int steps = doc.history().undoCount();
    std::printf("21 edits: %zu turns (median %.0f ms), %zu Quick Fixes (median %.0f ms); "
                "%d undo steps; peak %.0f MB\n",
                turns.size(), median(turns), quickFixes.size(), median(quickFixes), steps,
                peakMegabytes());
    for (int i = 0; i < steps; ++i) {
        timer.start();
        // Any undo that does not restore ends the run with status 1, so the medians only cover
        // runs where every step worked.
        if (doc.undo() != PictureDocument::UndoOutcome::Restored) {
            std::fprintf(stderr, "undo %d failed\n", i);
            return 1;
        }
        undos.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    for (int i = 0; i < steps; ++i) {
        timer.start();
        if (!doc.redo()) {
            std::fprintf(stderr, "redo %d failed\n", i);
            return 1;
        }
        redos.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // Undos and redos are pooled to give one median step time, which is set against the 250 ms
    // bound.
    std::vector<double> all = undos;
    all.insert(all.end(), redos.begin(), redos.end());
    const double peak = peakMegabytes();
    // The cost of keeping every step as a full copy of the picture, plus the picture itself. For
    // 6000 x 4000 RGB, 72,000,000 bytes is about 68.7 MB, and with 21 steps that makes 22 x 68.7,
    // about 1510 MB.
    const double plain = pictureMB * (steps + 1);
    std::printf("undo all: median %.0f ms, longest %.0f ms; redo all: median %.0f ms, longest "
                "%.0f ms\n",
                median(undos), *std::max_element(undos.begin(), undos.end()), median(redos),
                *std::max_element(redos.begin(), redos.end()));
    std::printf("median undo or redo step %.0f ms = %.2f x the 250 ms bound\n", median(all),
                median(all) / 250.0);
    std::printf("peak %.0f MB = %.2f x the 600 MB bound = %.2f x the %.0f MB of %d plain "
                "snapshots and the picture\n",
                peak, peak / 600.0, peak / plain, plain, steps);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The exit status is 0 when TransformFile reports success and 1 otherwise.
    if (argc == 4 && std::strcmp(argv[1], "--rotate") == 0) {
        TIEFunctions ie;
        return ie.TransformFile(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                99, true, 90, true, false, false, true, Qt::white)
                   ? 0
                   : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--history") == 0) {
        return runHistory();
    }
    // Otherwise the Google Benchmark runs; with no photo, runPhotoBenchmarks says how to get one
    // and returns 1.
    return runPhotoBenchmarks(argc, argv, !photo24().isNull());
}
