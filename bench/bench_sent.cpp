// The record of sent pictures at its largest, and what it costs the window:
//  - hashing a 6000 x 4000 camera JPEG (the only file work a lookup may do),
//  - saving and reading a record of 100,000 pictures, and lookups in it,
//  - the longest stall of the main window's event loop (a 1 ms timer) while
//    it starts on a folder of 300 pictures with that record and is scrolled
//    from top to bottom: 150 pictures are recorded under their own paths and
//    50 under other names (renamed, so found by their content on a worker).
//   QT_QPA_PLATFORM=offscreen bench_sent [--no-record]
#include "bench_photos.h"
#include "bench_window.h"

#include "library/ui/QCheckThumbGrid.h"
#include "shell/MainWindowFixture.h"
#include "shell/ui/MainUnit.h"
#include "support/ScriptedMessages.h"
#include "upload/SentRecord.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

using namespace palvo;

namespace {

constexpr int kPictures = 300;

double medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// 100,000 entries: the folder's first 150 pictures as they are, the next 50
// under other paths, the rest other pictures of sizes near theirs.
QList<SentEntry> bigRecord(const QStringList& pictures) {
    QList<SentEntry> all;
    const QDateTime when = QDateTime::currentDateTimeUtc().addDays(-3);
    for (int i = 0; all.size() < kSentRecordLimit - 200; ++i) {
        SentEntry e;
        e.source = QStringLiteral("/home/family/Pictures/%1/IMG_%2.JPG").arg(i / 500).arg(i);
        e.size = 3000000 + i * 37;
        e.modified = 1700000000000LL + i;
        e.sourceHash = ContentHash(QByteArray::number(i));
        e.jpegHash = ContentHash(QByteArray::number(-i));
        e.service = QStringLiteral("https://palvo.example/");
        e.sentAt = when.toMSecsSinceEpoch() - i;
        all << e;
    }
    for (int i = 0; i < 200; ++i) {
        SentEntry e = sentEntryFor(pictures.at(i), pictures.at(i),
                                   QStringLiteral("https://palvo.example/"), when);
        if (i >= 150)
            e.source = QStringLiteral("/home/family/Old name %1.jpg").arg(i);
        all << e;
    }
    return all;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    bench::useScratchHome(home.path());
    QApplication app(argc, argv);

    // Hashing a camera photo.
    const QString photo = bench::cameraPhotoOrSay(6000, 4000);
    if (photo.isEmpty())
        return 1;
    const qint64 photoBytes = QFileInfo(photo).size();
    (void)FileContentHash(photo); // in the page cache
    const double hashMs = medianMs(7, [&] { (void)FileContentHash(photo); });
    std::printf("hash of a 6000 x 4000 JPEG (%.1f MB, BLAKE2b-160, cached): %.1f ms (%.0f MB/s)\n",
                double(photoBytes) / 1e6, hashMs, double(photoBytes) / 1e3 / hashMs);

    // The folder and the record.
    QTemporaryDir program, pictures;
    QStringList files;
    for (int i = 0; i < kPictures; ++i) {
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 37) % 360, 160, 40 + i % 200));
        const QString file =
            pictures.filePath(QStringLiteral("pic%1.jpg").arg(i, 3, 10, QChar('0')));
        image.save(file, "JPEG", 85);
        files << file;
    }
    test::ScriptedMessages messages;
    StartOptions options = test::FirstStartOptions(program.path(), pictures.path());
    QDir().mkpath(options.folders->dataFolder);
    const QString recordFile = SentRecord::pathIn(*options.folders);
    const QList<SentEntry> entries = bigRecord(files);
    SentRecord record(recordFile);
    record.add(entries);
    const double saveMs = medianMs(5, [&] { record.save(); });
    SentRecord reread(recordFile);
    const double loadMs = medianMs(5, [&] { reread.load(); });
    const FileStamp stamp = fileStampOf(files.front());
    const double lookupUs =
        medianMs(5,
                 [&] {
                     for (int i = 0; i < 100000; ++i)
                         (void)reread.findByStamp(files.at(i % kPictures), stamp);
                 }) /
        100.0;
    std::printf("record of %d pictures: %.1f MB, save %.0f ms, load %.0f ms, "
                "path lookup %.2f us\n",
                reread.count(), double(QFileInfo(recordFile).size()) / 1e6, saveMs, loadMs,
                lookupUs);
    // For the comparison: the same window without any record.
    if (argc > 1 && QByteArray(argv[1]) == "--no-record")
        QFile::remove(recordFile);

    // The window on the folder.
    TfrmMain* window = nullptr;
    std::unique_ptr<TfrmMain> w;
    const qint64 startStall = bench::longestStall([&] {
                                  w = std::make_unique<TfrmMain>(options);
                                  window = w.get();
                                  QSignalSpy finished(window, &TfrmMain::setupFinished);
                                  window->resize(1280, 960);
                                  window->show();
                                  (void)finished.wait(20000);
                                  (void)test::WaitUntilIdle(*window, 60000);
                              }).longestMs;
    TQCheckThumbGrid& grid = *window->ThumbGrid;
    const qint64 scrollStall = bench::longestStall([&] {
                                   QScrollBar* bar = grid.verticalScrollBar();
                                   while (bar->value() < bar->maximum()) {
                                       bar->setValue(bar->value() + bar->pageStep());
                                       (void)QTest::qWaitFor([] { return false; }, 20);
                                   }
                                   (void)test::WaitUntilIdle(*window, 60000);
                               }).longestMs;
    int marked = 0;
    (void)QTest::qWaitFor(
        [&] {
            marked = 0;
            for (const QString& file : files)
                marked += grid.OnGetSentDate(file).isValid();
            return marked == 200;
        },
        20000);
    std::printf("window with %d pictures, %d of them marked sent: longest stall while it "
                "starts %lld ms, while scrolled through %lld ms\n",
                grid.ItemCount(), marked, (long long)startStall, (long long)scrollStall);
    return 0;
}
