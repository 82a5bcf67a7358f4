// The main window under a real X server with a window manager, where the
// frame around the window is the window manager's and arrives late: the
// position stored at a close is where the window comes back at the next
// start. Each start runs in a child process of this test (a fresh
// application on the test's own Xvfb display).
#include <gtest/gtest.h>

#include "foundation/SettingsFile.h"
#include "shell/MainWindowFixture.h"
#include "shell/ui/MainUnit.h"
#include "support/ScriptedMessages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace palvo;

namespace {

constexpr const char* kChildSwitch = "--start-and-close";

// One start of the main window with the settings as they are, closed as soon
// as the window manager has put its frame around it.
int StartAndClose(int argc, char** argv, const QString& programFolder) {
    QApplication app(argc, argv);
    test::ScriptedMessages messages;
    StartOptions options;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    options.folders = InitialCode(programFolder, dataHome, QDir::tempPath(), programFolder);
    options.splashMinimumMs = 0;
    options.uploadLibraryPath = programFolder + QStringLiteral("/libQUpload.so"); // not there
    TfrmMain w(options);
    QSignalSpy finished(&w, &TfrmMain::setupFinished);
    w.show();
    if (!finished.wait(20000))
        return 3;
    // Framed by the window manager, with the frame where the last close left it.
    SettingsFile key(SettingsFile::pathFor(QStringLiteral("Palvo Sender")));
    if (!key.open(false))
        return 4;
    const QPoint stored(key.value("SPLeft").value_or("").toInt(),
                        key.value("SPTop").value_or("").toInt());
    if (!QTest::qWaitFor(
            [&] {
                return w.frameGeometry().topLeft() != w.geometry().topLeft() && w.pos() == stored;
            },
            20000)) {
        qWarning("the window's frame is at %d,%d instead of %d,%d", w.pos().x(), w.pos().y(),
                 stored.x(), stored.y());
        return 5;
    }
    w.close();
    return 0;
}

class XDisplay {
public:
    XDisplay() {
        xvfb_.start(QStringLiteral("Xvfb"),
                    {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!xvfb_.waitForStarted(10000))
            return;
        while (!xvfb_.canReadLine() && xvfb_.waitForReadyRead(10000)) {
        }
        const QByteArray number = xvfb_.readLine().trimmed();
        if (number.isEmpty())
            return;
        name_ = QStringLiteral(":") + QString::fromLatin1(number);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name_);
        wm_.setProcessEnvironment(env);
        // openbox runs the start-up command once it manages the screen.
        const QString ready = scratch_.filePath(QStringLiteral("ready"));
        wm_.start(QStringLiteral("openbox"), {"--startup", "touch " + ready});
        if (!wm_.waitForStarted(10000) ||
            !QTest::qWaitFor([&] { return QFile::exists(ready); }, 20000))
            name_.clear();
    }
    ~XDisplay() {
        for (QProcess* p : {&wm_, &xvfb_}) {
            p->terminate();
            p->waitForFinished(5000);
        }
    }
    [[nodiscard]] const QString& name() const { return name_; }

private:
    QTemporaryDir scratch_;
    QProcess xvfb_, wm_;
    QString name_;
};

QString storedPosition() {
    SettingsFile key(SettingsFile::pathFor(QStringLiteral("Palvo Sender")));
    if (!key.open(false))
        return {};
    return key.value("SPLeft").value_or("?") + "," + key.value("SPTop").value_or("?");
}

QString g_self;

} // namespace

TEST(WindowManager, TheStoredPositionIsWhereTheWindowComesBack) {
    ASSERT_FALSE(QStandardPaths::findExecutable("Xvfb").isEmpty()) << "scripts/deps installs Xvfb";
    ASSERT_FALSE(QStandardPaths::findExecutable("openbox").isEmpty())
        << "scripts/deps installs openbox";
    XDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb or openbox did not start";
    {
        SettingsFile key(SettingsFile::pathFor(QStringLiteral("Palvo Sender")));
        ASSERT_TRUE(key.open(true));
        for (const auto& [name, value] : {std::pair{"SPLeft", "19"},
                                          {"SPTop", "50"},
                                          {"SPWidth", "900"},
                                          {"SPHeight", "640"},
                                          {"SPMax", "False"},
                                          {"ShowStartUp", "False"}})
            key.setValue(name, value);
        ASSERT_TRUE(key.save());
    }
    QTemporaryDir program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (int start = 1; start <= 3; ++start) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(g_self, {kChildSwitch, program.path()});
        ASSERT_TRUE(child.waitForFinished(60000)) << start;
        ASSERT_EQ(child.exitCode(), 0) << start;
        EXPECT_EQ(storedPosition(), "19,50") << "after start " << start;
    }
}

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], kChildSwitch) == 0)
        return StartAndClose(argc, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
