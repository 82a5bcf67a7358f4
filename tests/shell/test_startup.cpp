/*
 * Tests the main window's start-up sequence against a temporary program folder and pictures
 * folder. Each test gets StartOptions from test::FirstStartOptions, shows the window and waits for
 * setupFinished. Work that comes after that signal, such as the first idle pass, the update check
 * and camera launches, is waited for with qWaitFor. ScriptedMessages collects the message texts
 * the window would show. The tests read the settings file text and the lists in the data folder to
 * pin down what is written at close, what is written at destruction, and what is never written.
 */
#include <gtest/gtest.h>

#include "foundation/DebugLog.h"
#include "foundation/QRoutine.h"
#include "foundation/SettingsFile.h"
#include "library/ui/QCheckThumbGrid.h"
#include "shell/CommandLine.h"
#include "shell/MainWindowFixture.h"
#include "shell/ui/MainUnit.h"
#include "support/ScriptedMessages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace palvo;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        options = test::FirstStartOptions(program.path(), pictures.path());
        // A copy of the folders, so a test can still find the data folder after it changes other
        // options.
        folders = *options.folders;
    }

    // Shows the window and waits for Setup to end.
    void start(TfrmMain& w) {
        QSignalSpy finished(&w, &TfrmMain::setupFinished);
        w.show();
        ASSERT_TRUE(finished.wait(10000));
    }
    // Empty when the file is missing, since readAll returns an empty array when open fails.
    QByteArray settingsText() const { return readAll(SettingsFile::pathFor("Palvo Sender")); }

    QTemporaryDir program, pictures;
    ProgramFolders folders;
    StartOptions options;
    test::ScriptedMessages messages;
};

} // namespace

TEST_F(Startup, FirstRunPlacesTheWindowAndSavesEverythingInOrderAtClose) {
    auto* w = new TfrmMain(options);
    start(*w);
    EXPECT_FALSE(w->notReady());
    // A first run on the default screen size gives 950 by 690 at the origin; the small-screen test
    // below takes the other branch.
    EXPECT_EQ(w->size(), QSize(950, 690));
    EXPECT_EQ(w->pos(), QPoint(0, 0));
    EXPECT_FALSE(w->isMaximized());
    EXPECT_EQ(w->GetCurrentFolder(), pictures.path() + "/");
    // Before close only the camera flag is in the file; the window's size and place are saved at
    // close.
    EXPECT_EQ(settingsText(), "UseAppforCamera=True\n");
    // The automatic update check runs at an idle moment, without a library here.
    ASSERT_TRUE(
        QTest::qWaitFor([w] { return !w->updateCheckPending() && !w->firstIdlePending(); }));
    // With no upload library present, the only message from the idle-time update check is the load
    // failure.
    EXPECT_EQ(messages.texts(),
              QStringList{"An error was encountered loading the DLL, libQUpload.so."});
    EXPECT_FALSE(w->firstIdlePending());
    EXPECT_FALSE(w->updateCheckPending());

    w->navigation().RecentFolders = {"/p/"};
    w->close();
    const QByteArray text = settingsText();
    // Keys are written in a fixed order, so the start, a middle run and the end of the file are
    // compared as literal text.
    EXPECT_TRUE(text.startsWith("UseAppforCamera=True\nMinCheckDaysInterval=14\n"));
    EXPECT_TRUE(text.contains("\nSPHeight=690\nSPWidth=950\nSPLeft=0\n"));
    EXPECT_TRUE(text.endsWith("SPMax=False\nSPTop=0\nWPanel=302\nFrameFill=0\n"));
    // The lists are written at destruction, after the settings.
    EXPECT_FALSE(QFile::exists(folders.dataFolder + "recent.dat"));
    delete w;
    EXPECT_EQ(readAll(folders.dataFolder + "upload.dat"), "");
    // Each recent folder is written as one line ending in CR LF; the empty upload list gives an
    // empty file.
    EXPECT_EQ(readAll(folders.dataFolder + "recent.dat"), "/p/\r\n");

    // The next start reads them back.
    TfrmMain again(options);
    // The constructor alone loads the list, before any show.
    EXPECT_EQ(again.navigation().RecentFolders, QStringList{"/p/"});
}

TEST_F(Startup, TheGridPaintsNothingUntilTheFirstIdleMoment) {
    ASSERT_TRUE(test::WriteColourPictures(pictures.path(), 3));
    TfrmMain w(options);
    // Drawing is blocked from construction on.
    EXPECT_TRUE(w.ThumbGrid->BlockDrawing);
    // A picture of the grid with only its background.
    auto blank = [&] {
        const QImage shot = w.ThumbGrid->viewport()->grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) != w.ThumbGrid->GridColor)
                    return false;
        return true;
    };
    bool blockedAtSetupEnd = false;
    bool blankAtSetupEnd = false;
    // Read inside the handler, because by the time start() returns the first idle pass may already
    // have unblocked drawing.
    QObject::connect(&w, &TfrmMain::setupFinished, [&] {
        blockedAtSetupEnd = w.ThumbGrid->BlockDrawing;
        blankAtSetupEnd = blank();
    });
    start(w);
    EXPECT_TRUE(blockedAtSetupEnd);
    EXPECT_TRUE(blankAtSetupEnd);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.ThumbGrid->BlockDrawing; }, 10000));
    EXPECT_FALSE(blank());
}

TEST_F(Startup, SmallScreenCentresAndMaximises) {
    options.screenSize = QSize(800, 600);
    TfrmMain w(options);
    start(w);
    // The window is centred on an 800 by 600 screen: (800 - 630) / 2 = 85 across and (600 - 450) /
    // 2 = 75 down, and it is also marked maximised.
    EXPECT_EQ(w.settings().SPWidth, 630);
    EXPECT_EQ(w.settings().SPHeight, 450);
    EXPECT_EQ(w.settings().SPLeft, 85);
    EXPECT_EQ(w.settings().SPTop, 75);
    EXPECT_TRUE(w.settings().SPMax);
    EXPECT_EQ(w.LeftPanel->minimumWidth(), 255);
}

TEST_F(Startup, ClosingBeforeStartUpFinishedSavesNoSettings) {
    // The splash minimum keeps setup running well past the 200 ms close, so the close lands before
    // start-up has finished.
    options.splashMinimumMs = 1500;
    auto* w = new TfrmMain(options);
    QSignalSpy finished(w, &TfrmMain::setupFinished);
    QTimer::singleShot(200, w, [w] { w->close(); });
    w->show();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(w->notReady());
    ASSERT_TRUE(test::WaitUntilIdle(*w));
    // The file still holds only the first-run line, so the early close saved nothing.
    EXPECT_EQ(settingsText(), "UseAppforCamera=True\n");
    delete w;
    // Destruction still saves the lists.
    EXPECT_TRUE(QFile::exists(folders.dataFolder + "upload.dat"));
    EXPECT_TRUE(QFile::exists(folders.dataFolder + "recent.dat"));
}

TEST_F(Startup, SplashStaysAtLeastItsMinimumWithoutFreezingTheWindow) {
    options.splashMinimumMs = 1750;
    TfrmMain w(options);
    QSignalSpy finished(&w, &TfrmMain::setupFinished);
    // A 100 ms timer over at least 1750 ms could tick about 17 times; at least 5 ticks shows the
    // splash wait keeps the event loop running instead of blocking it.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(100);
    QElapsedTimer clock;
    clock.start();
    w.show();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_GE(clock.elapsed(), 1750);
    EXPECT_GE(ticks, 5); // events kept flowing during the wait
}

TEST_F(Startup, UninstallDeletesTheSettingsAndEndsWithoutWritingThem) {
    {
        // Writes a settings file first, so the uninstall has something to delete; the block closes
        // it before the window starts.
        SettingsFile key(SettingsFile::pathFor("Palvo Sender"));
        ASSERT_TRUE(key.open(true));
        key.setValue("Shrink", "False");
        ASSERT_TRUE(key.save());
    }
    options.arguments = {"/uninstall"};
    auto* w = new TfrmMain(options);
    start(*w);
    EXPECT_TRUE(w->notReady());
    EXPECT_TRUE(w->terminatePending());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(QFile::exists(SettingsFile::pathFor("Palvo Sender")));
    delete w;
    // Destruction must not write the settings again, though it still writes the upload list.
    EXPECT_FALSE(QFile::exists(SettingsFile::pathFor("Palvo Sender")));
    EXPECT_TRUE(QFile::exists(folders.dataFolder + "upload.dat"));
}

TEST_F(Startup, LowColourScreenTellsTheUserAndClosesWithoutSaving) {
    // An 8-bit depth takes the 256-colour branch.
    options.colourDepth = 8;
    TfrmMain w(options);
    start(w);
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_TRUE(messages.texts().first().contains("256 colors"));
    EXPECT_TRUE(w.ThumbGrid->Colours256());
    // The window closes at the first idle pass.
    EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.isVisible(); }));
    EXPECT_TRUE(w.notReady());
    EXPECT_EQ(settingsText(), "UseAppforCamera=True\n");
}

TEST_F(Startup, UpdateThatMustBeInstalledEndsTheProgram) {
    QTemporaryDir scratch;
    const QString record = scratch.path() + "/record.txt";
    // The library named by PALVO_RECORDING_LIB writes the calls it gets to this file, which is
    // read back below.
    qputenv("PALVO_RECORD_FILE", record.toUtf8());
    QFile ini(program.path() + "/QUpload.dat");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The version in QUpload.dat in the program folder reaches the update check, as the recorded
    // call shows.
    ini.write("[Palvo]\r\nPALVO_INSTALL_VERSION=2.5.0.0\r\n");
    ini.close();
    options.uploadLibraryPath = PALVO_RECORDING_LIB; // answers 9
    TfrmMain w(options);
    start(w);
    // The update check runs at an idle pass and the next one ends the program.
    EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.isVisible(); }));
    EXPECT_TRUE(w.terminatePending());
    EXPECT_EQ(readAll(record), "CheckForUpdate Palvo Sender 2.5.0.0 0\n");
    EXPECT_EQ(settingsText(), "UseAppforCamera=True\n");
    qunsetenv("PALVO_RECORD_FILE");
}

TEST_F(Startup, CommandLineSwitchesAndPictures) {
    QFile pic(pictures.path() + "/sub/beach.jpg");
    QDir().mkpath(pictures.path() + "/sub");
    ASSERT_TRUE(pic.open(QIODevice::WriteOnly));
    pic.close();
    {
        // /Debug turns on debug mode; the second argument is not taken as a picture.
        options.arguments = {"/Debug", "ignored"};
        TfrmMain w(options);
        start(w);
        EXPECT_TRUE(w.debugMode());
        EXPECT_TRUE(w.CurrentFile().isEmpty());
        const QByteArray log = readAll(program.path() + "/Log.txt");
        // Each log entry starts with CR LF and a bracketed prefix, then the routine name and text.
        EXPECT_TRUE(log.startsWith("\r\n[")) << log.toStdString();
        EXPECT_TRUE(log.contains("] Commence: " + QByteArray(48, '*') + "\r\n"));
        EXPECT_TRUE(log.contains("] Commence: Version: v1.04\r\n"));
        w.close();
    }
    {
        options.arguments = {pic.fileName()};
        TfrmMain w(options);
        start(w);
        EXPECT_EQ(w.CurrentFile(), pic.fileName());
        EXPECT_EQ(w.GetCurrentFolder(), pictures.path() + "/sub/");
        w.close();
    }
    {
        // A missing file goes to the camera handling: the start folder stays.
        options.arguments = {pictures.path() + "/missing.jpg"};
        TfrmMain w(options);
        start(w);
        EXPECT_TRUE(w.CurrentFile().isEmpty());
        EXPECT_EQ(w.GetCurrentFolder(), pictures.path() + "/sub/"); // remembered at the last close
        EXPECT_FALSE(w.notReady());
    }
}

TEST_F(Startup, HandOffsDuringStartUpAreAllHandledAfterItInOrder) {
    QStringList handed;
    for (const char* name : {"a/first.jpg", "b/second.jpg"}) {
        QFile pic(pictures.path() + "/" + name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(pic).path()));
        ASSERT_TRUE(pic.open(QIODevice::WriteOnly));
        handed << pic.fileName();
    }
    // Debug logging makes the hand-off lines reach Log.txt, where their order is checked.
    DebugLog::setDebugLogging(true);
    TfrmMain w(options);
    for (const QString& path : handed)
        w.OneInstance1InstanceStarted({path});
    EXPECT_TRUE(w.CurrentFile().isEmpty());
    start(w);
    DebugLog::setDebugLogging(false);
    EXPECT_EQ(w.CurrentFile(), handed.last());
    EXPECT_EQ(w.GetCurrentFolder(), pictures.path() + "/b/");
    const QByteArray log = readAll(program.path() + "/Log.txt");
    const QByteArray line = "] OneInstance1InstanceStarted: Calling directshow, file=";
    const qsizetype first = log.indexOf(line + handed.first().toUtf8());
    EXPECT_GE(first, 0);
    // The first file's line must come before the last file's line in the log.
    EXPECT_GT(log.indexOf(line + handed.last().toUtf8()), first);
}

TEST_F(Startup, AFailingStageIsReportedAndStartUpGoesOn) {
    const struct {
        StartStage stage;
        QString message;
    } cases[] = {
        {StartStage::Options, "Error encountered setting options!"},
        {StartStage::Settings, "Error encountered loading user settings from registry!.\n\nbroken"},
        {StartStage::Window, "Registry Read Error"},
        {StartStage::Arguments, "Error encountered on start up"},
    };
    for (const auto& c : cases) {
        // A new collector for each case, so texts() holds only this window's messages.
        test::ScriptedMessages shown;
        // Captures c by reference and is replaced before each new window is built, so only the
        // stage of that case throws.
        options.beforeStage = [&](StartStage stage) {
            if (stage == c.stage)
                throw EError("broken");
        };
        TfrmMain w(options);
        start(w);
        EXPECT_EQ(shown.texts(), QStringList{c.message}) << c.message.toStdString();
        // After a failing stage start-up still completes and the window stays usable.
        EXPECT_FALSE(w.notReady()) << c.message.toStdString();
        EXPECT_TRUE(w.isVisible()) << c.message.toStdString();
    }

    // A hand-off that fails tells the user the launched picture can't be shown.
    QFile pic(pictures.path() + "/launched.jpg");
    ASSERT_TRUE(pic.open(QIODevice::WriteOnly));
    test::ScriptedMessages shown;
    options.beforeStage = [](StartStage stage) {
        if (stage == StartStage::HandOff)
            throw EError("broken");
    };
    TfrmMain w(options);
    start(w);
    // The HandOff stage is not reached during start-up itself.
    ASSERT_TRUE(shown.texts().isEmpty());
    w.OneInstance1InstanceStarted({pic.fileName()});
    EXPECT_EQ(shown.texts(), QStringList{"A picture was launched but cannot be displayed."});
}

TEST_F(Startup, CameraSwitchesLaunchAtTheFirstIdleMoment) {
    {
        options.arguments = {"/camoff"};
        TfrmMain w(options);
        start(w);
        EXPECT_FALSE(w.pendingCamera().pending());
        EXPECT_TRUE(w.CurrentFile().isEmpty());
        EXPECT_FALSE(w.notReady());
    }
    {
        // Before the preferences were opened the camera switch reads as off.
        options.arguments = {"/CAM:E"};
        TfrmMain w(options);
        start(w);
        // With UseAppforCamera still false, the switch leaves nothing pending.
        EXPECT_FALSE(w.pendingCamera().pending());
    }
    DebugLog::setDebugLogging(true);
    options.arguments = {"/CAM:E", "Settings"};
    TfrmMain w(options);
    // Sets the flag in memory only, as if the preferences had been opened.
    w.setUseAppforCameraInMemory(true);
    start(w);
    EXPECT_EQ(w.pendingCamera().drive, "E");
    EXPECT_TRUE(w.pendingCamera().settings);
    // The idle pass posts the launch; the window's message handler takes it.
    const QString logFile = program.path() + "/Log.txt";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return readAll(logFile).contains("] WndProc: WM_LAUNCH_CAMERA: E\r\n"); }));
    EXPECT_FALSE(w.pendingCamera().pending());
    EXPECT_TRUE(readAll(logFile).contains("] doidle: Posting WM_LAUNCH_USB with E\r\n"));
    // The launch took the first idle pass's place.
    EXPECT_FALSE(w.firstIdlePending());
    DebugLog::setDebugLogging(false);
}

// Only the first argument is resolved against the current folder, and only when a file of that
// name exists and it is not a switch.
TEST(CommandLine, TheFirstArgumentIsMadeAbsoluteWhenItNamesAFile) {
    QTemporaryDir dir;
    for (const char* name : {"beach.jpg", "SETTINGS", "--debug"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString before = QDir::currentPath();
    // Changes the process's current folder; it is set back at the end.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    struct Case {
        QStringList given, expected;
    };
    const Case cases[] = {
        {{"beach.jpg", "beach.jpg"}, {dir.filePath("beach.jpg"), "beach.jpg"}},
        {{"/CAM:E", "SETTINGS"}, {"/CAM:E", "SETTINGS"}}, // only the first may be a picture
        {{"missing.jpg"}, {"missing.jpg"}},
        {{"/DEBUG"}, {"/DEBUG"}},
        {{"--debug"}, {"--debug"}}, // a switch, though a file bears its name
        {{""}, {""}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbsoluteFileArguments(c.given), c.expected) << c.given.join(' ').toStdString();
    QDir::setCurrent(before);
}
