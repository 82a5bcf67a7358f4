// Preferences, the quick-start guide, help, the web links, the update check,
// the wallpaper and the JPEG association, driven through the real windows.
#include <gtest/gtest.h>

#include "files/JpegAssociation.h"
#include "files/RecordingDesktop.h"
#include "files/Wallpaper.h"
#include "foundation/FileFixtures.h"
#include "foundation/SettingsFile.h"
#include "imaging/ui/PictureView.h"
#include "library/ui/QCheckThumbGrid.h"
#include "shell/MainWindowFixture.h"
#include "shell/ui/HtmlHelp.h"
#include "shell/ui/MainUnit.h"
#include "shell/ui/OptionsUnit.h"
#include "shell/ui/uStartUp.h"
#include "support/ScriptedMessages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace palvo;

namespace {

using test::readFile;
using test::writeFileMakingFolder;

// Copies the program folder's files of the build (guide pages, help) into folder.
bool copyProgramFiles(const QString& folder, const QStringList& names, const QString& into = {}) {
    // Each name is taken from the build's program folder with the into prefix, so into names a
    // subfolder on both sides. The function stops at the first failed copy and returns false,
    // leaving earlier copies in place. QFile::copy also fails when the target already exists.
    const QString source = QStringLiteral(PALVO_PROGRAM_DIR) + "/";
    // mkpath makes the folder and the subfolder, so the copies have somewhere to land. With an
    // empty into it makes only the folder itself.
    QDir().mkpath(folder + "/" + into);
    for (const QString& name : names)
        if (!QFile::copy(source + into + name, folder + "/" + into + name))
            return false;
    return true;
}

// The web addresses the program hands to the desktop's browser.
class BrowserRecorder : public QObject {
    Q_OBJECT
public:
    // With both schemes registered, every QDesktopServices::openUrl call for http or https reaches
    // open() here, and no real browser starts.
    BrowserRecorder() {
        QDesktopServices::setUrlHandler("http", this, "open");
        QDesktopServices::setUrlHandler("https", this, "open");
    }
    // The handlers are unregistered when the recorder is destroyed, so a later test never sends a
    // URL to a deleted object.
    ~BrowserRecorder() override {
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
    }
    // The text of each URL handed over, in the order it arrived.
    QStringList opened;
public Q_SLOTS:
    // This must be a slot, because setUrlHandler calls it by its method name.
    void open(const QUrl& url) { opened << url.toString(); }
};

using test::RecordingDesktop;

// Acts on the modal dialog of type T once its own event loop runs; every
// such dialog seen is counted.
template <typename T> class WhenModal {
public:
    // A modal dialog's exec runs its own event loop, and that loop still fires this timer. The
    // check therefore runs while the dialog is open. last_ keeps a dialog that stays open from
    // being acted on at every tick.
    explicit WhenModal(std::function<void(T*)> act) : act_(std::move(act)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
                dialog && dialog != last_) {
                last_ = dialog;
                ++seen;
                act_(dialog);
            }
        });
        // The poller checks every 10 ms for as long as this object lives.
        poll_.start(10);
    }
    int seen = 0;

private:
    std::function<void(T*)> act_;
    QTimer poll_;
    // This pointer is only compared, never dereferenced.
    T* last_ = nullptr;
};

// A main window on a folder of three pictures, the first on show, with the
// recording upload library and a desktop that records its wallpaper.
class Preferences : public ::testing::Test {
protected:
    // The host session's desktop variable is cleared, so its value cannot reach the code under
    // test.
    void SetUp() override {
        qunsetenv("XDG_CURRENT_DESKTOP");
        options = test::FirstStartOptions(program.path(), pictures.path());
        options.uploadLibraryPath = PALVO_RECORDING_LIB;
        options.wallpaperDesktop = desktop;
        // The recording library writes its calls to record(). That file is removed so each test
        // reads only the calls made during its own run.
        qputenv("PALVO_RECORD_FILE", record().toUtf8());
        // The automatic update check finds nothing to install.
        qputenv("PALVO_RECORD_UPDATE_RESULT", "0");
        QFile::remove(record());
        // The association folders are emptied, then a plain viewer entry is written. The JPEG
        // association tests then have an existing viewer to remember and restore.
        places = AssociationPlaces::current();
        QDir(places.applicationsFolder).removeRecursively();
        QFile::remove(places.mimeappsList());
        ASSERT_TRUE(writeFileMakingFolder(
            places.applicationsFolder + "viewer.desktop",
            "[Desktop Entry]\nType=Application\nName=Viewer\nExec=/bin/true %f\n"));
        // Three pictures are written; the tests below expect each to be 320 by 240.
        ASSERT_TRUE(test::WriteColourPictures(pictures.path(), 3));
    }
    // Help windows and dialogs left open are closed before the main window is destroyed. A test
    // that never started a window leaves w null, so nothing is closed.
    void TearDown() override {
        if (w)
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != w.get() && top->isVisible())
                    top->close();
        w.reset();
        qunsetenv("PALVO_RECORD_FILE");
        qunsetenv("PALVO_RECORD_UPDATE_RESULT");
    }
    // The spy is made before show() so that setupFinished is not missed. The wait gives up after
    // 10 seconds.
    void start() {
        w = std::make_unique<TfrmMain>(options);
        QSignalSpy finished(w.get(), &TfrmMain::setupFinished);
        w->show();
        ASSERT_TRUE(finished.wait(10000));
        ASSERT_TRUE(settle());
        // The automatic update check has run.
        ASSERT_EQ(readFile(record()), "CheckForUpdate Palvo Sender 1.0.4.3 0\n");
        // The startup update check's line is removed, so later record checks see only what the
        // test itself triggers.
        QFile::remove(record());
    }
    bool settle() { return test::WaitUntilIdle(*w); }
    // The key goes to the focused widget only when that widget belongs to the main window.
    // Otherwise it goes to the main window itself, so a stray focused window does not swallow it.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused && focused->window() == w.get() ? focused : w.get(), key, mods);
    }
    QString record() const { return program.path() + "/record.txt"; }
    QString pic(int i) const { return pictures.path() + QStringLiteral("/pic%1.jpg").arg(i); }
    QString settingsPath() const { return SettingsFile::pathFor("Palvo Sender"); }
    // The settings file is opened afresh from disk on each call, so this shows what was written,
    // not the window's in-memory settings. It returns nullopt when the file cannot be opened.
    std::optional<QString> storedValue(const QString& name) const {
        SettingsFile key(settingsPath());
        return key.open(false) ? key.value(name) : std::nullopt;
    }
    // The expected text is built from the program folder and the executable's file name plus
    // ".help/".
    QString missingHelp() const {
        return "The help file, " + program.path() + "/" +
               QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
               ".help/, cannot be found.  Please reinstall Palvo Sender.";
    }

    QTemporaryDir program, pictures;
    StartOptions options;
    AssociationPlaces places;
    // The same desktop object is handed to the window through options, so the test can read the
    // wallpaper calls.
    std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
    test::ScriptedMessages messages;
    std::unique_ptr<TfrmMain> w;
};

} // namespace

// ConfirmDeleteFile and StartUpDirectory are changed in memory before the dialog opens. Finding
// them in the file after OK shows the dialog writes settings it has no visible control for.
TEST_F(Preferences, TheDialogShowsItsTwoTabsAndCarriesTheHiddenOneThrough) {
    start();
    w->settings().ConfirmDeleteFile = false;
    w->settings().StartUpDirectory = "/pictures/start/";
    TdlgOptions dlg(*w);
    EXPECT_EQ(dlg.windowTitle(), "Preferences");
    // Lower bounds only; the dialog may be larger.
    EXPECT_GE(dlg.width(), 401);
    EXPECT_GE(dlg.height(), 413);
    ASSERT_EQ(dlg.pgcOptions->count(), 3);
    EXPECT_EQ(dlg.pgcOptions->tabText(0), " Image Settings ");
    EXPECT_EQ(dlg.pgcOptions->tabText(1), " Other Settings ");
    EXPECT_FALSE(dlg.pgcOptions->isTabVisible(2));
    EXPECT_EQ(dlg.pgcOptions->currentIndex(), 0);
    // First-start settings.
    EXPECT_TRUE(dlg.rbReceiverView->isChecked());
    EXPECT_TRUE(dlg.rbDefaultQuality->isChecked());
    EXPECT_EQ(dlg.edtQuality->text(), "90");
    // rbPalvoSave is indexed by the stored value: index 1 is ticked at first start, and clicking
    // index 2 stores "2".
    EXPECT_TRUE(dlg.rbPalvoSave[1]->isChecked());
    EXPECT_EQ(dlg.cbxDisplayQuality->currentIndex(), 1);
    EXPECT_EQ(dlg.edtWorkFolder->text(), w->GetFolder(7));
    EXPECT_TRUE(QFileInfo(w->GetFolder(7)).isDir());
    EXPECT_FALSE(dlg.chkJPEGAssociation->isChecked());

    dlg.rbFullSize->click();
    dlg.rbPalvoSave[2]->click();
    dlg.chkQuickFixBeforeUpload->click();
    dlg.btnOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(storedValue("Shrink"), "False");
    EXPECT_EQ(storedValue("PalvoSave"), "2");
    EXPECT_EQ(storedValue("QuickFixBeforeUpload"), "True");
    EXPECT_EQ(storedValue("ConfirmDeleteFile"), "False");
    EXPECT_EQ(storedValue("StartUpDirectorySaveLast"), "True");
    // An empty log means no message box appeared at any point.
    EXPECT_TRUE(messages.log.isEmpty());
}

TEST_F(Preferences, JpegQualityAskingOrFixed) {
    start();
    // A quality of 0 means the user is asked each time. The dialog then disables the slider and
    // edit box but still shows 95 in them.
    w->settings().AlwaysUseJPEGComp = 0;
    {
        TdlgOptions dlg(*w);
        EXPECT_TRUE(dlg.rbAskQuality->isChecked());
        EXPECT_FALSE(dlg.rbDefaultQuality->isChecked());
        EXPECT_FALSE(dlg.trkQuality->isEnabled());
        EXPECT_FALSE(dlg.edtQuality->isEnabled());
        EXPECT_EQ(dlg.trkQuality->value(), 95);
        EXPECT_EQ(dlg.edtQuality->text(), "95");
        dlg.btnOK->click();
        EXPECT_EQ(w->settings().AlwaysUseJPEGComp, 0);
        EXPECT_EQ(storedValue("AlwaysUseJPEGComp"), "0");
    }
    {
        TdlgOptions dlg(*w);
        dlg.rbDefaultQuality->click();
        EXPECT_FALSE(dlg.rbAskQuality->isChecked());
        EXPECT_TRUE(dlg.trkQuality->isEnabled() && dlg.edtQuality->isEnabled());
        // Moving the slider updates the edit box at once, before OK.
        dlg.trkQuality->setValue(70);
        EXPECT_EQ(dlg.edtQuality->text(), "70");
        dlg.btnOK->click();
        EXPECT_EQ(w->settings().AlwaysUseJPEGComp, 70);
        EXPECT_EQ(storedValue("AlwaysUseJPEGComp"), "70");
    }
    {
        TdlgOptions dlg(*w);
        // The 70 stored by the previous dialog comes back on the slider. Choosing to ask again
        // stores 0.
        EXPECT_EQ(dlg.trkQuality->value(), 70);
        dlg.rbAskQuality->click();
        EXPECT_FALSE(dlg.rbDefaultQuality->isChecked());
        EXPECT_FALSE(dlg.trkQuality->isEnabled());
        dlg.btnOK->click();
        EXPECT_EQ(storedValue("AlwaysUseJPEGComp"), "0");
    }
}

// mine is an association naming the existing viewer. Each dialog below checks that the mimeapps
// file is rewritten only by an OK that follows a click on the box.
TEST_F(Preferences, TheAssociationChangesOnlyWhenItsBoxWasClicked) {
    const QByteArray mine = "[Default Applications]\nimage/jpeg=viewer.desktop\n";
    ASSERT_TRUE(writeFileMakingFolder(places.mimeappsList(), mine));
    start();
    {
        TdlgOptions dlg(*w);
        EXPECT_FALSE(dlg.chkJPEGAssociation->isChecked());
        EXPECT_EQ(dlg.previousViewer(), "viewer.desktop");
        dlg.btnOK->click();
    }
    EXPECT_EQ(readFile(places.mimeappsList()), mine);
    EXPECT_FALSE(QFile::exists(places.applicationsFolder + "PalvoSenderJPEG.desktop"));
    {
        // Clicked twice: back as it was, but written.
        TdlgOptions dlg(*w);
        dlg.chkJPEGAssociation->click();
        dlg.chkJPEGAssociation->click();
        // Two clicks still count as a change even though the box is back where it was. Cancel then
        // writes nothing, as the missing entry file shows.
        EXPECT_TRUE(dlg.associationChanged());
        dlg.btnCancel->click();
    }
    EXPECT_FALSE(QFile::exists(places.applicationsFolder + "PalvoSenderJPEG.desktop"));
    {
        TdlgOptions dlg(*w);
        dlg.chkJPEGAssociation->click();
        dlg.btnOK->click();
    }
    EXPECT_EQ(readFile(places.mimeappsList()),
              "[Default Applications]\nimage/jpeg=PalvoSenderJPEG.desktop\n");
    const QByteArray entry = readFile(places.applicationsFolder + "PalvoSenderJPEG.desktop");
    // The new entry must run the test binary itself with the %f file placeholder.
    EXPECT_TRUE(
        entry.contains("\nExec=" + QCoreApplication::applicationFilePath().toUtf8() + " %f\n"));
    {
        TdlgOptions dlg(*w);
        EXPECT_TRUE(dlg.chkJPEGAssociation->isChecked());
        // After the association is taken, previousViewer still reports the viewer it replaced.
        // Unticking and OK then restore the file byte for byte.
        EXPECT_EQ(dlg.previousViewer(), "viewer.desktop");
        EXPECT_FALSE(dlg.associationChanged());
        dlg.chkJPEGAssociation->click();
        dlg.btnOK->click();
    }
    EXPECT_EQ(readFile(places.mimeappsList()), mine);
}

TEST_F(Preferences, TheCameraSwitchIsWrittenAtEveryOK) {
    start();
    {
        // The key is removed from the file on disk after startup, so the dialog reads the value as
        // missing.
        SettingsFile key(settingsPath());
        ASSERT_TRUE(key.open(false));
        key.remove("UseAppforCamera");
        ASSERT_TRUE(key.save());
    }
    {
        TdlgOptions dlg(*w);
        EXPECT_TRUE(dlg.chkUseAppforCamera->isChecked()); // missing reads as on
        dlg.btnOK->click();
    }
    EXPECT_EQ(storedValue("UseAppforCamera"), "True");
    // The file is set to False directly while automatic download is on in memory. The dialog must
    // show both boxes unticked, and OK then clears automatic download.
    WriteRegValue("Palvo Sender", "UseAppforCamera", "False");
    w->settings().AutomaticCameraDownload = true;
    {
        TdlgOptions dlg(*w);
        EXPECT_FALSE(dlg.chkUseAppforCamera->isChecked());
        // Copying automatically needs the switch too.
        EXPECT_FALSE(dlg.chkAutomaticCameraDownload->isChecked());
        dlg.btnOK->click();
    }
    EXPECT_EQ(storedValue("UseAppforCamera"), "False");
    EXPECT_FALSE(w->settings().AutomaticCameraDownload);
}

TEST_F(Preferences, ClearingTheCacheHoldsAfterCancel) {
    start();
    // The cache directory path is used as a prefix below, so it is expected to end with a
    // separator.
    const QString cache = w->ThumbGrid->cache().DiskCacheDirectory();
    ASSERT_FALSE(cache.isEmpty());
    // The idle passes have cached the folder's thumbnails.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->ThumbGrid->cache().diskIndex().isEmpty(); }));
    // One file matches the ~x pattern and one does not. Clearing must remove only the first.
    ASSERT_TRUE(writeFileMakingFolder(cache + "~xleftover", "x"));
    ASSERT_TRUE(writeFileMakingFolder(cache + "notes.txt", "keep"));
    {
        TdlgOptions dlg(*w);
        dlg.btnClearCache->click();
        dlg.btnCancel->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    // The clear takes effect at the button press; the later Cancel does not undo it.
    EXPECT_TRUE(w->ThumbGrid->cache().diskIndex().isEmpty());
    EXPECT_TRUE(QDir(cache).entryList({"~x*"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QFile::exists(cache + "notes.txt"));
    EXPECT_TRUE(messages.log.isEmpty());
}

TEST_F(Preferences, ExtensionsAndDisplayQualityApplyAtOnce) {
    start();
    ASSERT_TRUE(w->ThumbGrid->HideFileExtensions);
    TdlgOptions dlg(*w);
    dlg.chkHideFileExtensions->click();
    dlg.cbxDisplayQuality->setCurrentIndex(2);
    // The grid follows when OK is pressed, before the settings are written.
    bool shownFirst = false;
    // QDialog emits accepted from done(), so the flag records the grid's state at the moment the
    // dialog closes.
    QObject::connect(&dlg, &QDialog::accepted,
                     [&] { shownFirst = !w->ThumbGrid->HideFileExtensions; });
    dlg.btnOK->click();
    EXPECT_TRUE(shownFirst);
    EXPECT_FALSE(w->ThumbGrid->HideFileExtensions);
    // Display quality 2 from the combo box reaches the picture view and is stored as "2".
    EXPECT_EQ(w->viewer().view().displayQuality(), 2);
    EXPECT_EQ(storedValue("HideFileExtensions"), "False");
    EXPECT_EQ(storedValue("DisplayQuality"), "2");
}

TEST_F(Preferences, WorkFolderProxyAndHelpButtons) {
    start();
    TdlgOptions dlg(*w);
    // The edit box is set to a different folder first, so the Default button's reset to
    // GetFolder(7) can be seen.
    dlg.edtWorkFolder->setText("/elsewhere/");
    dlg.btnDefault->click();
    EXPECT_EQ(dlg.edtWorkFolder->text(), w->GetFolder(7));
    dlg.btnProxy->click();
    // The Proxy button calls into the recording upload library, which logs the call by name.
    EXPECT_EQ(readFile(record()), "PromptForProxySettings\n");
    dlg.btnHelp->click();
    EXPECT_EQ(messages.shown, QStringList{missingHelp()});
}

TEST_F(Preferences, BrowseChoosesTheWorkFolder) {
    start();
    QTemporaryDir chosen;
    TdlgOptions dlg(*w);
    // The chooser runs modally inside btnBrowse's click, so the poller answers it before click()
    // returns.
    WhenModal<QFileDialog> chooser([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Please select a directory");
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        dialog->setDirectory(chosen.path());
        static_cast<QDialog*>(dialog)->accept(); // the dialog's own accept, its folder chosen
    });
    dlg.btnBrowse->click();
    EXPECT_EQ(chooser.seen, 1);
    // The chosen folder comes back with a trailing slash added.
    EXPECT_EQ(dlg.edtWorkFolder->text(), chosen.path() + "/");
    dlg.btnOK->click();
    EXPECT_EQ(w->settings().WorkFolder, chosen.path() + "/");
    EXPECT_EQ(storedValue("WorkFolder"), chosen.path() + "/");
}

TEST_F(Preferences, TheGuideStepsThroughItsFourPages) {
    // The guide gets the build's own program folder, so all four pages exist.
    Settings settings;
    TdlgStartUp guide(settings, QStringLiteral(PALVO_PROGRAM_DIR) + "/");
    EXPECT_EQ(guide.windowTitle(), "Palvo Sender");
    EXPECT_EQ(guide.lblHeading->text(), "Quick Start Guide");
    EXPECT_EQ(guide.browser->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(guide.browser->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    struct State {
        int page;
        bool back, next, finish;
    };
    // isVisibleTo checks Finish relative to the guide, which works even though the guide itself is
    // never shown. The source check ties each page number to its quickstart_N.html file.
    auto expectState = [&](const State& s) {
        EXPECT_EQ(guide.currentPage(), s.page);
        EXPECT_EQ(guide.btnBack->isEnabled(), s.back) << s.page;
        EXPECT_EQ(guide.btnNext->isEnabled(), s.next) << s.page;
        EXPECT_EQ(guide.btnFinish->isVisibleTo(&guide), s.finish) << s.page;
        EXPECT_TRUE(guide.browser->source().toLocalFile().endsWith(
            QStringLiteral("/quickstart_%1.html").arg(s.page)));
        EXPECT_FALSE(guide.browser->toPlainText().trimmed().isEmpty()) << s.page;
    };
    expectState({1, false, true, false});
    for (const State& s :
         {State{2, true, true, false}, State{3, true, true, false}, State{4, true, false, true}}) {
        guide.btnNext->click();
        expectState(s);
    }
    // Out-of-range pages are clamped: 9 shows page 4 and -2 shows page 1.
    guide.ShowPage(9);
    expectState({4, true, false, true});
    guide.btnBack->click();
    expectState({3, true, true, false});
    guide.ShowPage(-2);
    expectState({1, false, true, false});
    EXPECT_TRUE(messages.log.isEmpty());
}

TEST_F(Preferences, AGuideThatCannotBeLoadedOrPrintedSaysSo) {
    Settings settings;
    // The empty program folder has no guide pages, so building the guide reports the load failure
    // at once.
    TdlgStartUp guide(settings, program.path() + "/");
    EXPECT_EQ(messages.shown, QStringList{"The quick start guide could not be loaded"});
    messages.shown.clear();
    // No printable guide here, and no printer on a test machine either.
    EXPECT_FALSE(guide.btnPrintClick());
    ASSERT_TRUE(copyProgramFiles(program.path(), {"quickstartprint.html"}));
    // Printing fails both with and without the printable page, and each failure shows the same
    // message.
    EXPECT_FALSE(guide.btnPrintClick());
    EXPECT_EQ(messages.shown,
              QStringList(2, "Palvo Sender was unable to print the Quick Start Guide"));
}

TEST_F(Preferences, UntickingTheGuideAtStartupHoldsForTheNextStart) {
    ASSERT_TRUE(copyProgramFiles(program.path(), {"quickstart_1.html", "quickstart_2.html",
                                                  "quickstart_3.html", "quickstart_4.html"}));
    // With this option the guide opens as a modal dialog at the window's first idle, during
    // start().
    options.quickStartAtFirstIdle = true;
    {
        WhenModal<TdlgStartUp> guide([](TdlgStartUp* dialog) {
            EXPECT_EQ(dialog->currentPage(), 1);
            EXPECT_TRUE(dialog->chkShowStartUp->isChecked());
            dialog->chkShowStartUp->click();
            dialog->btnCancel->click();
        });
        start();
        EXPECT_EQ(guide.seen, 1);
        // The first picture comes after the guide.
        EXPECT_EQ(w->CurrentFile(), pic(1));
        EXPECT_EQ(w->viewer().view().image().size(), QSize(320, 240));
        EXPECT_FALSE(w->settings().ShowStartUp);
        // The stored value is read only after the window is closed and destroyed.
        w->close();
        w.reset();
    }
    EXPECT_EQ(storedValue("ShowStartUp"), "False");
    {
        // The second start reuses the same options. The guide must not appear, and no first-idle
        // work may be left pending.
        WhenModal<TdlgStartUp> guide([](TdlgStartUp* dialog) { dialog->reject(); });
        start();
        EXPECT_FALSE(w->firstIdlePending());
        EXPECT_EQ(guide.seen, 0);
    }
    // Ctrl+H still shows it.
    w->ThumbGrid->setFocus();
    WhenModal<TdlgStartUp> asked([](TdlgStartUp* dialog) {
        EXPECT_FALSE(dialog->chkShowStartUp->isChecked());
        dialog->reject();
    });
    press(Qt::Key_H, Qt::ControlModifier);
    // The poller needs event-loop turns to see the guide, so the test waits for the count instead
    // of reading it at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.seen == 1; }));
    EXPECT_TRUE(messages.log.isEmpty());
}

TEST_F(Preferences, APictureOpenedAtStartStaysOnShowAfterTheGuide) {
    ASSERT_TRUE(copyProgramFiles(program.path(), {"quickstart_1.html", "startup.xdl"}));
    options.quickStartAtFirstIdle = true;
    // The picture passed on the command line is the second one, not the folder's first.
    options.arguments = {pic(2)};
    // The picture has loaded by the time the guide closes.
    WhenModal<TdlgStartUp> guide([this](TdlgStartUp* dialog) {
        // The guide is closed only once the picture has loaded and become current. If the wait
        // times out, the dialog is left open.
        if (QTest::qWaitFor([this] { return !w->Loading() && !w->CurrentFile().isEmpty(); }))
            dialog->reject();
    });
    start();
    EXPECT_EQ(guide.seen, 1);
    EXPECT_EQ(w->CurrentFile(), pic(2));
    EXPECT_EQ(w->viewer().view().image().size(), QSize(320, 240));
    // Comparing the centre pixel with the file's own pixel shows that the second picture's
    // contents, not just its name, are on show.
    EXPECT_EQ(w->viewer().view().image().pixelColor(160, 120), QImage(pic(2)).pixelColor(160, 120));
}

TEST_F(Preferences, HelpWithoutItsPagesNamesTheMissingFolder) {
    start();
    w->ThumbGrid->setFocus();
    press(Qt::Key_F1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(messages.shown, QStringList{missingHelp()});
    // keyPreview is still on after the error message, so keys keep reaching the main window.
    EXPECT_TRUE(w->keyPreview());
}

TEST_F(Preferences, HelpOpensAtItsTopicInItsOwnWindow) {
    // The help folder is named after the test executable, the same name missingHelp() uses.
    const QString help = QFileInfo(QCoreApplication::applicationFilePath()).fileName() + ".help/";
    QDir().mkpath(program.path() + "/" + help);
    for (const char* page : {"index1.htm", "administration.htm", "gettingstarted.htm"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(PALVO_PROGRAM_DIR) + "/PSender.help/" + page,
                                program.path() + "/" + help + page));
    start();
    w->ThumbGrid->setFocus();
    press(Qt::Key_F1);
    ASSERT_TRUE(settle());
    // FindDirectChildrenOnly makes sure the help window belongs to the main window itself, not to
    // some nested widget.
    auto* window = w->findChild<THelpWindow*>("HelpWindow", Qt::FindDirectChildrenOnly);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->browser->source().toLocalFile().endsWith("/index1.htm"));
    EXPECT_EQ(window->windowTitle(), "Palvo Sender User's Guide");
    // A link to another topic, then back.
    window->browser->setSource(window->browser->source().resolved(QUrl("administration.htm")));
    EXPECT_TRUE(window->browser->source().toLocalFile().endsWith("/administration.htm"));
    // Back is enabled only because there is history after following the link.
    ASSERT_TRUE(window->btnBack->isEnabled());
    window->btnBack->click();
    EXPECT_TRUE(window->browser->source().toLocalFile().endsWith("/index1.htm"));

    // The preferences' Help: a window of the dialog's own, at its topic.
    TdlgOptions dlg(*w);
    dlg.btnHelp->click();
    // The dialog's own help window opens at the preferences topic, not at the page the main window
    // was showing.
    auto* dialogHelp = dlg.findChild<THelpWindow*>("HelpWindow", Qt::FindDirectChildrenOnly);
    ASSERT_NE(dialogHelp, nullptr);
    EXPECT_TRUE(dialogHelp->browser->source().toLocalFile().endsWith("/administration.htm"));
    EXPECT_TRUE(messages.log.isEmpty());
}

TEST_F(Preferences, WebLinksAndTheirMissingAddress) {
    // The general address is empty, the signup address has no scheme and the support address has
    // an upper-case scheme.
    ASSERT_TRUE(writeFileMakingFolder(
        program.path() + "/QUpload.dat",
        "[General]\r\nWEBSITE_GENERAL=\r\nWEBSITE_SIGNUP=signup.example.org/new\r\n"
        "WEBSITE_SUPPORT=HTTPS://help.example.org/care\r\n"));
    BrowserRecorder browser;
    start();
    w->mkVisit->trigger();
    // An empty address shows the read error and opens nothing.
    EXPECT_EQ(messages.shown, QStringList{"URL read error."});
    EXPECT_TRUE(browser.opened.isEmpty());
    EXPECT_TRUE(w->keyPreview());
    // The keys still work.
    w->ThumbGrid->setFocus();
    // Space moves on to the second picture, which shows the window still takes keys after the
    // error.
    press(Qt::Key_Space);
    ASSERT_TRUE(settle());
    EXPECT_EQ(w->CurrentFile(), pic(2));

    w->mkSignUp->trigger();
    w->mkHelpCenter->trigger();
    // The signup address is given an http scheme, and QUrl lower-cases the support address's
    // scheme.
    EXPECT_EQ(browser.opened,
              (QStringList{"http://signup.example.org/new", "https://help.example.org/care"}));
    EXPECT_EQ(messages.shown.size(), 1);
}

TEST_F(Preferences, AnUpdateThatMustBeInstalledEndsTheProgram) {
    start();
    ASSERT_FALSE(w->terminatePending());
    // The library's result is changed before the manual check, so this call reports an update that
    // must be installed.
    qputenv("PALVO_RECORD_UPDATE_RESULT", "9");
    w->mkCheckUpdate->trigger();
    EXPECT_EQ(readFile(record()), "CheckForUpdate Palvo Sender 1.0.4.3 1\n");
    // The window hides itself and marks itself for ending instead of being closed by the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }));
    EXPECT_TRUE(w->terminatePending());
}

TEST_F(Preferences, TheWallpaperReachesTheDesktopInEachStyle) {
    start();
    // Every style writes the same bitmap file in the data folder. The desktop is called with that
    // path and the style's number.
    const QString file = options.folders->dataFolder + "PalvoWP.bmp";
    const std::pair<QAction*, int> styles[] = {{w->mkWPCentered, int(WallpaperStyle::Centred)},
                                               {w->mkWPTiled, int(WallpaperStyle::Tiled)},
                                               {w->mkWPStretched, int(WallpaperStyle::Stretched)}};
    for (const auto& [item, style] : styles) {
        w->runMenuCommand(item);
        EXPECT_EQ(desktop->calls.last(), QStringLiteral("%1 %2").arg(file).arg(style));
    }
    EXPECT_EQ(desktop->calls.size(), 3);
    // "BM" is the bitmap file signature, and the picture written is the current one at full size.
    EXPECT_TRUE(readFile(file).startsWith("BM"));
    const QImage written(file);
    EXPECT_EQ(written.size(), QSize(320, 240));
    EXPECT_EQ(written.pixelColor(160, 120), QImage(pic(1)).pixelColor(160, 120));
    EXPECT_TRUE(w->keyPreview());

    // An unsaved edit is on the wallpaper; the picture's file is untouched.
    const QByteArray original = readFile(pic(1));
    // Rotating by 90 degrees swaps the size to 240 by 320. The wallpaper takes that unsaved size
    // while the picture file and its changed flag stay as they were.
    w->btnrotate90->click();
    ASSERT_TRUE(test::WaitUntilIdle(*w));
    ASSERT_TRUE(w->Changed());
    w->runMenuCommand(w->mkWPCentered);
    EXPECT_EQ(QImage(file).size(), QSize(240, 320));
    EXPECT_EQ(readFile(pic(1)), original);
    EXPECT_TRUE(w->Changed());

    // Without a picture there is nothing to set.
    const qsizetype calls = desktop->calls.size();
    w->clearcurrfile();
    // The menu is shown and hidden so aboutToShow fires before the item's enabled state is
    // checked.
    w->Popfilemenu->popup(QPoint(10, 10));
    w->Popfilemenu->hide();
    EXPECT_FALSE(w->mkSetImageasWallpaper->isEnabled());
    // Calling the handler directly still makes no desktop call when no file is current.
    w->DoWallpaperClick(WallpaperStyle::Tiled);
    EXPECT_EQ(desktop->calls.size(), calls);
    EXPECT_TRUE(messages.log.isEmpty());
}

TEST_F(Preferences, UninstallGivesTheAssociationBack) {
    ASSERT_TRUE(writeFileMakingFolder(places.mimeappsList(), "[Default Applications]\n"
                                                             "image/jpeg=viewer.desktop\n"));
    // The test association is taken first, remembering the viewer it replaced, and GetAltViewer
    // confirms what was recorded.
    ProgramEntry entry{QCoreApplication::applicationFilePath(), "image-jpeg"};
    ASSERT_TRUE(SetAssociationInfo(true, "viewer.desktop", entry, places));
    ASSERT_EQ(GetAltViewer(".jpg", places), (AltViewer{true, "viewer.desktop"}));
    options.arguments = {"/UNINSTALL"};
    // The window is built here instead of through start(), because an uninstall run is not
    // expected to log the startup update check.
    w = std::make_unique<TfrmMain>(options);
    QSignalSpy finished(w.get(), &TfrmMain::setupFinished);
    w->show();
    ASSERT_TRUE(finished.wait(10000));
    // The uninstall run ends the program, restores the remembered viewer in the mimeapps file and
    // deletes the settings file.
    EXPECT_TRUE(w->terminatePending());
    EXPECT_EQ(readFile(places.mimeappsList()), "[Default Applications]\n"
                                               "image/jpeg=viewer.desktop\n");
    EXPECT_FALSE(QFile::exists(settingsPath()));
}

#include "test_preferences.moc"
