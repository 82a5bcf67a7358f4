// The longest stall of the main window's event loop while a 24-megapixel
// photo is turned, Quick-Fixed and saved in the real window (offscreen):
// a 1 ms timer ticks throughout, and the longest gap between two ticks is
// the longest time the window could not answer. Each figure is shown with
// how long the command took as a whole.
//   QT_QPA_PLATFORM=offscreen bench_window_stall
#include "bench_photos.h"
#include "bench_window.h"

#include "imaging/PictureDocument.h"
#include "shell/MainWindowFixture.h"
#include "shell/ui/MainUnit.h"
#include "support/ScriptedMessages.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <utility>

using namespace palvo;

namespace {

// Runs the command with the timer ticking; the command itself runs the
// event loop while its work is on another thread.
bench::Stall measure(TfrmMain& w, const std::function<void()>& command) {
    return bench::longestStall([&] {
        command();
        (void)test::WaitUntilIdle(w);
    });
}

} // namespace

int main(int argc, char** argv) {
    // A home of its own: the window's first start clears the settings and
    // data folders it finds, which must never be the user's.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    bench::useScratchHome(home.path());
    QApplication app(argc, argv);
    const QString photo = bench::cameraPhotoOrSay(6000, 4000);
    if (photo.isEmpty())
        return 1;
    QTemporaryDir program, pictures;
    const QString picture = pictures.filePath("photo.jpg");
    if (!QFile::copy(photo, picture))
        return 1;
    test::ScriptedMessages messages;
    StartOptions options = test::FirstStartOptions(program.path(), pictures.path());
    TfrmMain w(options);
    QSignalSpy finished(&w, &TfrmMain::setupFinished);
    w.resize(1280, 960);
    w.show();
    if (!finished.wait(20000) || !test::WaitUntilIdle(w, 60000) || w.CurrentFile() != picture) {
        std::fprintf(stderr, "the photo was not shown\n");
        return 1;
    }
    w.settings().AlwaysUseJPEGComp = 90;
    const struct {
        const char* name;
        std::function<void()> command;
    } steps[] = {
        {"right turn (lossless)", [&] { w.btnrotate90->click(); }},
        {"Quick Fix", [&] { w.btnQuickFix->click(); }},
        {"right turn (after an edit)", [&] { w.btnrotate90->click(); }},
        {"save (JPEG, quality 90)", [&] { w.runMenuCommand(w.mkSave); }},
    };
    qint64 worst = 0;
    std::printf("%-28s %12s %12s\n", "command (6000 x 4000)", "longest stall", "command");
    for (const auto& step : steps) {
        const bench::Stall stall = measure(w, step.command);
        worst = std::max(worst, stall.longestMs);
        std::printf("%-28s %10lld ms %9lld ms\n", step.name, (long long)stall.longestMs,
                    (long long)stall.totalMs);
    }
    std::printf("longest stall of all: %lld ms (goal under 100 ms)\n", (long long)worst);
    if (!messages.log.isEmpty())
        std::printf("messages: %s\n", qPrintable(messages.texts().join(" | ")));
    return 0;
}
