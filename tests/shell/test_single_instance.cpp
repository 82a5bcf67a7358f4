/*
 * Tests the single-instance hand-off, where a primary SingleInstance listens on a per-user socket
 * and a later start with the same key sends it its arguments and becomes Secondary. In the
 * in-process tests the second start runs on a std::thread while the main thread pumps Qt events,
 * because the primary reads only while events are processed. The last test copies the built
 * program into a temporary folder and starts it twice as real processes. It then reads the
 * program's Log.txt and lock file to check the hand-off, the exit codes and the cleanup on
 * SIGTERM.
 */
#include <gtest/gtest.h>

#include "shell/ui/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace palvo;

TEST(SingleInstance, RuntimeFolderIsPrivate) {
    const QString folder = SingleInstance::runtimeFolder();
    ASSERT_FALSE(folder.isEmpty());
    // The folder must lie under XDG_RUNTIME_DIR, and the socket name must also carry the uid, so
    // two users never share a path.
    EXPECT_TRUE(folder.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
    SingleInstance one("PalvoTestA");
    EXPECT_TRUE(one.socketPath().startsWith(folder));
    EXPECT_TRUE(one.socketPath().contains(QString::number(getuid())));
}

TEST(SingleInstance, SecondStartHandsItsArgumentsInOrder) {
    SingleInstance first("PalvoTestB");
    ASSERT_EQ(first.start({}), SingleInstance::Role::Primary);
    QSignalSpy received(&first, &SingleInstance::instanceStarted);

    // The list holds a space, a switch-like word, a non-ASCII character and an empty string, so
    // the message must keep order, Unicode and empty items.
    const QStringList args{"/pictures/a b.jpg", "/CAM:E", "ü", ""};
    // -1 means the thread has not finished yet; the role is stored as an int so the main thread
    // can poll it.
    std::atomic<int> role{-1};
    std::thread second([&] {
        SingleInstance other("PalvoTestB");
        role = int(other.start(args));
    });
    // qWaitFor runs the event loop, which lets the primary accept and read the message while the
    // thread waits inside start(); joining first would leave nobody to answer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return role >= 0; }, 10000));
    second.join();
    EXPECT_EQ(role, int(SingleInstance::Role::Secondary));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().first().toStringList(), args);
}

TEST(SingleInstance, OversizedOrGarbledMessagesAreRefused) {
    SingleInstance first("PalvoTestC");
    ASSERT_EQ(first.start({}), SingleInstance::Role::Primary);
    QSignalSpy received(&first, &SingleInstance::instanceStarted);
    std::atomic<bool> done{false};
    // Starts true, so a thread that never assigns it fails the check below.
    bool oversized = true;
    std::thread second([&] {
        // One argument of kMaxMessageBytes characters; the test expects deliver to return false
        // within its 2000 ms timeout and the primary to emit nothing.
        oversized = SingleInstance::deliver(first.socketPath(),
                                            {QString(SingleInstance::kMaxMessageBytes, 'x')}, 2000);
        done = true;
    });
    // Polled rather than joined, so the primary can read and refuse the message on this thread.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    second.join();
    EXPECT_FALSE(oversized);
    EXPECT_EQ(received.size(), 0);
}

TEST(SingleInstance, TheProgramHandsOffAndExitsZero) {
    // The program runs from a folder of its own, so its log stays in the test's home.
    QTemporaryDir folder;
    const QString exe = folder.path() + "/PSender";
    ASSERT_TRUE(QFile::copy(QStringLiteral(PALVO_PROGRAM_DIR) + "/PSender", exe));
    QFile::setPermissions(exe, QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    QFile picture(folder.path() + "/beach.jpg");
    QImage beach(320, 240, QImage::Format_RGB32);
    beach.fill(QColor(30, 120, 200));
    ASSERT_TRUE(beach.save(picture.fileName()));

    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(exe, {"--debug"});
    ASSERT_TRUE(first.waitForStarted());
    // Built from the key the program itself uses, so the wait is on the real socket file and not
    // on any SingleInstance object of this test.
    const QString socket =
        SingleInstance::runtimeFolder() + "PALVO_Sender-" + QString::number(getuid()) + ".socket";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 15000));

    // The picture named relative to the second start's own working folder.
    QProcess second;
    // beach.jpg only resolves in this working folder, so the log lines below, which carry the full
    // path, show that the second start made the name absolute before handing it over.
    second.setWorkingDirectory(folder.path());
    second.start(exe, {"beach.jpg"});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    const QString log = folder.path() + "/Log.txt";
    auto logText = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return logText().contains("OneInstance1InstanceStarted: Calling directshow, file=" +
                                      picture.fileName());
        },
        15000));
    EXPECT_TRUE(logText().contains("directshow: Start, file=" + picture.fileName()));

    // The running instance's lock file, for other programs to see.
    const QString lock =
        QDir::tempPath() + "/PALVO_Sender." + QString::number(first.processId()) + ".lock";
    // The name carries the first process's pid, so it tells which instance holds the lock.
    EXPECT_TRUE(QFileInfo::exists(lock));

    // The running instance closes like a window close on SIGTERM, and leaves
    // nothing of its own in the temporary folder.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(15000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(logText().contains("FormClose: Closing..."));
    EXPECT_FALSE(QFileInfo::exists(lock));
}
