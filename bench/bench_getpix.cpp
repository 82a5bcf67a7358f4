// How fast the Get Pictures dialog shows a folder of camera photos, against
// the main window's grid on the same folder in the same run.
//
//   bench_getpix [--folder DIR] [--count N] [--runs N] [--large N]
//
// Makes (once) a folder of N (500) camera-sized 6000 x 4000 JPEGs, then, in
// turns, with an empty thumbnail cache each time:
// - the dialog: from its creation (which lists the folder) until every cell
//   of its first screen shows its thumbnail;
// - the main grid, at the dialog grid's size: from listing the folder until
//   every cell of its first screen shows its thumbnail;
// and for each the longest time the user-interface thread could not serve a
// 1 ms timer meanwhile (the longest event-loop stall). Medians of the runs.
// Then the dialog on a folder of --large (2000) photos: how soon its first
// cells are painted and on their way, and the longest stall.
// Run it under QT_QPA_PLATFORM=offscreen.
#include "acquire/ui/GetPix.h"
#include "bench_library_pictures.h"
#include "library/FolderNavigation.h"
#include "library/ListEntry.h"
#include "library/ui/FolderThumbGrid.h"
#include "library/ui/QCheckThumbGrid.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace palvo;
using palvo::bench::BlockMeter;

namespace {

struct Fill {
    int cells = 0;
    double firstScreen = 0;
    double longestStall = 0;
    double longestWork = 0;
};

// Runs the event loop until the condition holds (polled every millisecond).
void runUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start();
    loop.exec();
}

// Runs the event loop until every one of the grid's first-screen cells is in
// its memory cache (shown).
void waitForFirstScreen(ThumbGridView& grid, const std::function<QString(int)>& fileAt,
                        int* cells) {
    const int count = grid.AttachedListBox() ? int(grid.AttachedListBox()->size()) : 0;
    *cells = std::min(count, grid.ColCount() * grid.VisibleRowCount());
    runUntil([&] {
        for (int i = 0; i < *cells; ++i) {
            if (grid.cache().FindInMemoryCache(fileAt(i)) < 0)
                return false;
        }
        return true;
    });
}

enum class Until { FirstScreenShown, FirstCellsOnTheirWay };

// The dialog from its creation (which lists the folder) until its first
// screen of thumbnails is shown, or (for a large folder) until its first
// cells are painted and handed to the workers; the stalls are measured over
// that and, for a large folder, the next second too.
Fill openDialog(const QString& folder, const QString& cacheFolder, BlockMeter& meter, Until until,
                QSize* gridSize = nullptr) {
    TQCheckThumbGrid main;
    main.applyMainWindowLook();
    main.setDiskCacheDirectory(cacheFolder);
    main.SuspendDiskCache();
    TIEFunctions functions;
    Fill fill;
    meter.start();
    QElapsedTimer timer;
    timer.start();
    TdlgGetPix dialog(nullptr, main, &functions, folder);
    dialog.show();
    ThumbGridView& grid = *dialog.DirThumbGrid;
    if (until == Until::FirstScreenShown) {
        waitForFirstScreen(
            grid, [&](int i) { return dialog.filebox.at(i); }, &fill.cells);
        fill.firstScreen = timer.nsecsElapsed() / 1e6;
    } else {
        runUntil([&] { return !grid.idle(); });
        fill.firstScreen = timer.nsecsElapsed() / 1e6;
        fill.cells = int(dialog.filebox.size());
        runUntil([&] { return timer.elapsed() > fill.firstScreen + 1000; });
    }
    meter.stop();
    fill.longestStall = meter.longest();
    fill.longestWork = meter.longestWork();
    if (gridSize)
        *gridSize = grid.size();
    return fill;
}

Fill showInMainGrid(const QString& folder, const QString& cacheFolder, QSize size,
                    BlockMeter& meter) {
    TQCheckThumbGrid grid;
    grid.applyMainWindowLook();
    grid.resize(size);
    grid.setDiskCacheDirectory(cacheFolder);
    grid.show();
    QApplication::processEvents();
    QStringList entries;
    Fill fill;
    meter.start();
    QElapsedTimer timer;
    timer.start();
    listPictureFolder(folder, &entries);
    grid.setAttachedListBox(&entries);
    grid.Reload(true, true, true);
    grid.viewport()->update();
    waitForFirstScreen(
        grid, [&](int i) { return entryPath(entries.at(i)); }, &fill.cells);
    fill.firstScreen = timer.nsecsElapsed() / 1e6;
    meter.stop();
    fill.longestStall = meter.longest();
    fill.longestWork = meter.longestWork();
    return fill;
}

// "median ms (least .. most)" of one figure of the runs.
QString spread(const std::vector<Fill>& fills, double Fill::*figure) {
    std::vector<double> values;
    for (const Fill& f : fills)
        values.push_back(f.*figure);
    std::sort(values.begin(), values.end());
    if (values.empty())
        return QStringLiteral("-");
    return QStringLiteral("%1 ms (%2 .. %3)")
        .arg(values[values.size() / 2], 0, 'f', 1)
        .arg(values.front(), 0, 'f', 1)
        .arg(values.back(), 0, 'f', 1);
}

void report(const char* name, const std::vector<Fill>& fills) {
    std::printf("  %-34s %3d cells  first screen %s  longest stall %s  longest UI work %s\n", name,
                fills.empty() ? 0 : fills.front().cells,
                qPrintable(spread(fills, &Fill::firstScreen)),
                qPrintable(spread(fills, &Fill::longestStall)),
                qPrintable(spread(fills, &Fill::longestWork)));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString folder = QDir::tempPath() + QStringLiteral("/palvo-bench-getpix/");
    int count = 500;
    int runs = 5;
    int large = 2000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--folder"))
            folder = QDir(args[++i]).absolutePath() + QLatin1Char('/');
        else if (args[i] == QLatin1String("--count"))
            count = args[++i].toInt();
        else if (args[i] == QLatin1String("--large"))
            large = args[++i].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[++i].toInt());
    }
    // The pictures are hard links to four photos: the same decoding work
    // per file, without gigabytes of copies.
    const QStringList files = bench::makePhotoFolder(folder, count, true);
    // The four originals go: the links keep their data, and the folder holds
    // the photos alone.
    for (int i = 0; i < 4; ++i)
        QFile::remove(folder + QStringLiteral("base_%1.jpg").arg(i));
    std::printf("%d photos of 6000 x 4000 in %s, %d runs each, empty caches\n", int(files.size()),
                qPrintable(folder), runs);

    BlockMeter meter;
    std::vector<Fill> dialogFills, mainFills;
    QSize gridSize;
    // A first dialog warms the code and the file cache; not counted.
    {
        QTemporaryDir cache;
        (void)openDialog(folder, cache.filePath(QStringLiteral("cache/")), meter,
                         Until::FirstScreenShown, &gridSize);
    }
    // In turns, each going first every other run, so that neither gains
    // from the order on a machine whose speed drifts.
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir cache;
        const auto dialog = [&] {
            dialogFills.push_back(openDialog(folder, cache.filePath(QStringLiteral("dialog/")),
                                             meter, Until::FirstScreenShown));
        };
        const auto main = [&] {
            mainFills.push_back(
                showInMainGrid(folder, cache.filePath(QStringLiteral("main/")), gridSize, meter));
        };
        if (run % 2 == 0) {
            dialog();
            main();
        } else {
            main();
            dialog();
        }
    }
    std::printf("grid %d x %d (medians, then the least and most of the runs):\n", gridSize.width(),
                gridSize.height());
    report("Get Pictures dialog (with listing)", dialogFills);
    report("main grid (with listing)", mainFills);

    // Listing a large folder shows the first cells at once.
    if (large > 0) {
        const QString largeFolder = QDir::cleanPath(folder) + QStringLiteral("-%1/").arg(large);
        (void)bench::makePhotoFolder(largeFolder, large, true);
        for (int i = 0; i < 4; ++i)
            QFile::remove(largeFolder + QStringLiteral("base_%1.jpg").arg(i));
        std::vector<Fill> largeFills;
        for (int run = 0; run < runs; ++run) {
            QTemporaryDir cache;
            largeFills.push_back(openDialog(largeFolder, cache.filePath(QStringLiteral("cache/")),
                                            meter, Until::FirstCellsOnTheirWay));
        }
        std::printf("a folder of %d photos, until the first cells are painted and being made:\n",
                    large);
        std::printf("  Get Pictures dialog  %s; longest stall over it and the next second %s\n",
                    qPrintable(spread(largeFills, &Fill::firstScreen)),
                    qPrintable(spread(largeFills, &Fill::longestStall)));
    }
    return 0;
}
