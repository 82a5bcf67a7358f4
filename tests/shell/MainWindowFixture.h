// Starting the real main window in a test's temporary home.
#pragma once

#include "foundation/SettingsFile.h"
#include "shell/ui/MainUnit.h"

#include <QApplication>
#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTest>

namespace palvo::test {

// Options for a first start: no settings and no lists yet, the given program
// folder (without an upload library) and start folder, a 1280 × 1024
// screen, full colour, no splash wait and no quick-start guide.
inline StartOptions FirstStartOptions(const QString& programFolder, const QString& picturesFolder) {
    QFile::remove(SettingsFile::pathFor(QStringLiteral("Palvo Sender")));
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir(dataHome + QStringLiteral("/Palvo")).removeRecursively();
    StartOptions options;
    options.folders = InitialCode(programFolder, dataHome, QDir::tempPath(), picturesFolder);
    options.splashMinimumMs = 0;
    options.screenSize = QSize(1280, 1024);
    options.colourDepth = 24;
    options.uploadLibraryPath = programFolder + QStringLiteral("/libQUpload.so"); // not there
    // The quick-start guide has tests of its own.
    options.quickStartAtFirstIdle = false;
    return options;
}

// Writes count plain 320 × 240 JPEGs pic1.jpg, pic2.jpg, ... into folder,
// each in its own colour; false when one could not be written.
inline bool WriteColourPictures(const QString& folder, int count) {
    for (int i = 1; i <= count; ++i) {
        QImage img(320, 240, QImage::Format_RGB32);
        img.fill(QColor::fromHsv(i * 360 / (count + 1), 200, 200));
        if (!img.save(folder + QStringLiteral("/pic%1.jpg").arg(i)))
            return false;
    }
    return true;
}

// Delivers every message posted to this thread's objects, also those posted
// while they are delivered: rounds of delivery end with a marker posted at
// the lowest priority, until a round delivers nothing but its marker. False
// when messages kept coming until the time ran out.
inline bool DeliverPostedMessages(int timeoutMs = 30000) {
    class Marker : public QObject {
    public:
        bool reached = false;
        int others = 0; // events delivered to anything else meanwhile
        bool event(QEvent* event) override {
            if (event->type() != QEvent::User)
                return QObject::event(event);
            reached = true;
            return true;
        }
        bool eventFilter(QObject* watched, QEvent*) override {
            if (watched != this)
                ++others;
            return false;
        }
    };
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        Marker marker;
        QCoreApplication::instance()->installEventFilter(&marker);
        QCoreApplication::postEvent(&marker, new QEvent(QEvent::User), Qt::LowEventPriority);
        while (!marker.reached && !deadline.hasExpired())
            QCoreApplication::sendPostedEvents();
        if (!marker.reached)
            return false;
        if (marker.others == 0)
            return true;
    }
}

// Waits until the window has nothing left to do now: every posted message
// delivered, no picture loading, no idle work that could run (a show waits
// only behind the busy gate) and no idle pass on its way. False when that
// did not come in time.
inline bool WaitUntilIdle(TfrmMain& w, int timeoutMs = 30000) {
    return QTest::qWaitFor(
        [&] {
            return DeliverPostedMessages(timeoutMs) && !w.Loading() && !w.idleWorkPending() &&
                   !w.idlePassScheduled();
        },
        timeoutMs);
}

} // namespace palvo::test
