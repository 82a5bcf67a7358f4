// More stationery and cards: the catalogue's rules, and the download dialog
// against the real reference service through the real upload library.
#include "service/ServiceProcess.h"
#include "shell/MainWindowFixture.h"
#include "support/ScriptedMessages.h"
#include "upload/UploadFixtures.h"

#include "imaging/IEFunctions.h"
#include "upload/StationeryDownload.h"
#include "upload/Uploadiface.h"
#include "upload/ui/DownloadStatDialog.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace palvo;
using palvo::test::fileBytes;
using palvo::test::putFile;

// Each address is turned into a local file name or refused. The name is the last segment after
// percent-decoding, and a backslash also counts as a separator. Only .jpg, .jpeg and .jpe are
// accepted, in any case. Empty names, dot names, separators or control bytes hidden by encoding,
// other extensions and query strings are refused.
TEST(StationeryCatalogue, LocalNamesOfAddresses) {
    const struct {
        const char* address;
        // An empty name marks a refused address. The loop below compares it with
        // downloadFileName's result, so a refusal must come back as an empty string.
        const char* name; // "" for refused
    } cases[] = {
        {"host/static/Cards/Birthday%20card.jpg", "Birthday card.jpg"},
        {"http://host/a/b/Snow.JPEG", "Snow.JPEG"},
        {"http://host\\cards\\Back.jpe", "Back.jpe"},
        {"http://host/a/caf%C3%A9.jpg", "caf\u00e9.jpg"},
        {"http://host/a/", ""},
        {"http://host/a/..", ""},
        {"http://host/a/.", ""},
        {"http://host/a/%2e%2e", ""},
        {"http://host/a/..%2F..%2Fevil.jpg", ""},
        {"http://host/a/..%5Cevil.jpg", ""},
        {"http://host/a/bad%00.jpg", ""},
        {"http://host/a/line%0A.jpg", ""},
        {"http://host/a/card.png", ""},
        {"http://host/a/card.jpg.exe", ""},
        {"http://host/a/card.jpg?v=2", ""},
    };
    // The address is streamed into the failure message, so a failing row names itself.
    for (const auto& c : cases)
        EXPECT_EQ(downloadFileName(QString::fromUtf8(c.address)), QString::fromUtf8(c.name))
            << c.address;
    // These two checks pin the length limit at 200 characters. 197 letters plus ".jpg" is 201 and
    // is refused; 196 plus ".jpg" is exactly 200 and kept.
    EXPECT_EQ(downloadFileName("http://host/" + QString(197, 'a') + ".jpg"), ""); // 201 bytes
    EXPECT_EQ(downloadFileName("http://host/" + QString(196, 'a') + ".jpg"),
              QString(196, 'a') + ".jpg");

    EXPECT_EQ(catalogueAddress("127.0.0.1:8731/static/a.jpg"),
              "http://127.0.0.1:8731/static/a.jpg");
    EXPECT_EQ(catalogueAddress("HTTPS://host/a.jpg"), "HTTPS://host/a.jpg");
    EXPECT_EQ(catalogueAddress("http://host/a.jpg"), "http://host/a.jpg");

    // An empty destination falls back to the Stationery folder, and nested relative paths are
    // allowed. A destination climbing out with ".." or starting at the root gives an empty folder,
    // which callers treat as refused.
    EXPECT_EQ(categoryFolder("/prog/", ""), "/prog/Stationery/");
    EXPECT_EQ(categoryFolder("/prog/", "Holidays"), "/prog/Holidays/");
    EXPECT_EQ(categoryFolder("/prog/", "Cards/Birthday"), "/prog/Cards/Birthday/");
    EXPECT_EQ(categoryFolder("/prog/", "../outside"), "");
    EXPECT_EQ(categoryFolder("/prog/", "/etc"), "");
}

TEST(StationeryCatalogue, DownloadCountText) {
    const struct {
        int files;
        const char* text;
    } cases[] = {
        {0, "Download Count: 0 Files / 0 KB"},      {1, "Download Count: 1 Files / 64 KB"},
        {16, "Download Count: 16 Files / 1024 KB"}, {17, "Download Count: 17 Files / 1.1 MB"},
        {32, "Download Count: 32 Files / 2 MB"},    {1000, "Download Count: 1000 Files / 62.5 MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(downloadCountText(c.files), c.text) << c.files;
}

// The catalogue is an INI-style file with CRLF lines. Each section is a category, with an optional
// Destination and File_N entries.
TEST(StationeryCatalogue, CategoriesFilesAndTheDownloadedList) {
    QTemporaryDir tmp;
    const QString dat = tmp.path() + "/stationery.dat";
    // File_N entries are read from 1 upward and stop at the first gap or empty value. In [Gaps]
    // File_4 is lost because File_3 is missing. In [Empty second] File_2 is blank, so File_3 is
    // never reached.
    ASSERT_TRUE(putFile(dat,
                        "[Gaps]\r\nDestination=Occasions\r\nFile_1=a/1.jpg\r\nFile_2=a/2.jpg\r\n"
                        "File_4=a/4.jpg\r\n[Empty second]\r\nFile_1=b/1.jpg\r\nFile_2=\r\n"
                        "File_3=b/3.jpg\r\n[None]\r\n"));
    const QList<StationeryCategory> categories = readStationeryCatalogue(dat);
    // A section with no files, [None], still counts as a category, so three come back, not two.
    ASSERT_EQ(categories.size(), 3);
    EXPECT_EQ(categories[0].name, "Gaps");
    EXPECT_EQ(categories[0].destination, "Occasions");
    EXPECT_EQ(categories[0].addresses, (QStringList{"a/1.jpg", "a/2.jpg"}));
    EXPECT_EQ(categories[1].addresses, QStringList{"b/1.jpg"});
    EXPECT_TRUE(categories[2].addresses.isEmpty());
    // A catalogue that cannot be read yields no categories rather than an error.
    EXPECT_TRUE(readStationeryCatalogue(tmp.path() + "/missing.dat").isEmpty());

    const QString data = tmp.path() + "/";
    EXPECT_TRUE(readDownloadedCategories(data).isEmpty());
    QStringList downloaded;
    // Adding trims, uppercases, drops case-insensitive duplicates and keeps the list sorted. Five
    // names become three: " autumn " turns into "AUTUMN", and both spellings of Birthday and of
    // winter cards collapse.
    for (const char* name : {"winter cards", "Birthday", "BIRTHDAY", "Winter Cards", " autumn "})
        addDownloadedCategory(downloaded, name);
    EXPECT_EQ(downloaded, (QStringList{"AUTUMN", "BIRTHDAY", "WINTER CARDS"}));
    writeDownloadedCategories(data, downloaded);
    // The remembered list goes to downstat.dat in the data folder, one name per CRLF-terminated
    // line.
    EXPECT_EQ(fileBytes(data + "downstat.dat"), "AUTUMN\r\nBIRTHDAY\r\nWINTER CARDS\r\n");
    // Reading accepts bare LF lines and applies the same uppercasing, merging and sorting, so
    // "alpha" and "Alpha" become one entry.
    ASSERT_TRUE(putFile(data + "downstat.dat", "zeta\nAlpha\nalpha\n"));
    EXPECT_EQ(readDownloadedCategories(data), (QStringList{"ALPHA", "ZETA"}));
    // The membership check ignores case, so "Zeta" matches the stored "ZETA".
    EXPECT_TRUE(isDownloadedCategory(readDownloadedCategories(data), "Zeta"));
}

namespace {

// The progress as the dialog reports it; asks to stop at the report given.
class RecordingProgress : public ProgressObserver {
public:
    // Each report becomes one line: counts, message, caption, and a Cancel marker when the dialog
    // allows cancelling.
    void progress(int current, int total, const QString& message, const QString& caption,
                  bool canCancel) override {
        reports << QStringLiteral("%1/%2 %3 | %4%5")
                       .arg(current)
                       .arg(total)
                       .arg(message, caption, canCancel ? " (Cancel)" : "");
        // Counting starts from 1 after the append. With cancelAt = 2 the stop is asked during the
        // second report, and the default -1 never matches.
        if (reports.size() == cancelAt)
            CancelRequested = true;
    }
    // The dialog polls this flag to decide whether to stop between files.
    bool cancelRequested() const override { return CancelRequested; }
    QStringList reports;
    qsizetype cancelAt = -1;
};

// Each test gets a fresh program folder, data folder and running reference service. It is given
// two real JPEG cards and a file named .jpg whose bytes are HTML.
class StationeryDownload : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(service.dataDir() + "/static/Cards"));
        ASSERT_TRUE(QDir().mkpath(service.dataDir() + "/static/Bad"));
        QImage card(640, 480, QImage::Format_RGB32);
        card.fill(Qt::darkCyan);
        ASSERT_TRUE(card.save(service.dataDir() + "/static/Cards/Birthday card.jpg"));
        card.fill(Qt::darkYellow);
        ASSERT_TRUE(card.save(service.dataDir() + "/static/Cards/Second.jpg"));
        ASSERT_TRUE(putFile(service.dataDir() + "/static/Bad/broken.jpg", "<html>not a picture"));
        ASSERT_TRUE(service.start());
        const QString host = service.url().mid(QStringLiteral("http://").size());
        // Party Cards: an address without a scheme, one with, and File_4
        // after a gap, which is not offered.
        ASSERT_TRUE(putFile(program.path() + "/stationery.dat",
                            ("[Party Cards]\r\nDestination=Occasions\r\n"
                             "File_1=" +
                             host +
                             "/static/Cards/Birthday%20card.jpg\r\n"
                             "File_2=" +
                             service.url() +
                             "/static/Cards/Second.jpg\r\n"
                             "File_4=" +
                             service.url() +
                             "/static/Cards/Missing.jpg\r\n"
                             "[Broken]\r\nDestination=Broken\r\n"
                             "File_1=" +
                             service.url() + "/static/Bad/broken.jpg\r\n")
                                .toUtf8()));
        // This clears the cancel flag that RecordingProgress sets, so each test starts with no
        // stop requested.
        CancelRequested = false;
    }

    // The dialog as the program opens it, on the real library.
    std::unique_ptr<TdlgDownloadStat> open() {
        // The catalogue is read and the categories listed when the dialog is built. Reading it
        // again means reopening: a test must call open() after rewriting stationery.dat.
        return std::make_unique<TdlgDownloadStat>(programFolder(), data.path() + "/",
                                                  makeStationeryFetcher(upload, functions, nullptr),
                                                  progress);
    }
    // Checking an item is enough to update the count label; no click signal is needed.
    static void tick(TdlgDownloadStat& d, int row) {
        d.chkCats->item(row)->setCheckState(Qt::Checked);
    }
    QString programFolder() const { return program.path() + "/"; }

    // Members are built in declaration order, and service is constructed from serviceRoot's path.
    // That temporary directory must therefore stay declared above it.
    QTemporaryDir program;
    QTemporaryDir data;
    QTemporaryDir serviceRoot;
    palvo::testing::ServiceProcess service{serviceRoot.path() + "/service"};
    Uploadiface upload{QStringLiteral(PALVO_PROGRAM_DIR "/libQUpload.so")};
    TIEFunctions functions;
    RecordingProgress progress;
    test::ScriptedMessages messages;
};

} // namespace

// This test covers the whole path: listing, the empty-selection refusal, downloading two
// categories, the failure question, and remembering only the category that finished.
TEST_F(StationeryDownload, CategoriesAreFetchedCheckedAndRemembered) {
    auto dialog = open();
    ASSERT_EQ(dialog->chkCats->count(), 2);
    EXPECT_EQ(dialog->chkCats->item(0)->text(), "Party Cards (2 files)");
    EXPECT_EQ(dialog->chkCats->item(1)->text(), "Broken (1 files)");
    EXPECT_EQ(dialog->lblCount->text(), "Download Count: 0 Files / 0 KB");

    // Nothing ticked: the dialog stays open.
    dialog->show();
    // With nothing ticked, OK only shows a message and does not accept the dialog.
    dialog->btnOK->click();
    EXPECT_EQ(messages.shown, QStringList{"You have not selected any files to download."});
    EXPECT_TRUE(dialog->isVisible());

    tick(*dialog, 0);
    tick(*dialog, 1);
    // Three files at 64 KB each gives 192 KB, whatever the real file sizes are.
    EXPECT_EQ(dialog->lblCount->text(), "Download Count: 3 Files / 192 KB");
    // The one scripted answer is used by the continue question after Broken fails. Without it the
    // run would have no reply to give.
    messages.answers = {mrOK}; // go on after the broken category
    dialog->btnOK->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // current counts files already handled across all ticked categories, and total is their sum,
    // 3. Numbering inside each category starts again at #1.
    EXPECT_EQ(progress.reports,
              (QStringList{"0/3 Downloading file #1 for category, Party Cards | Downloading "
                           "Stationery and Cards (Cancel)",
                           "1/3 Downloading file #2 for category, Party Cards | Downloading "
                           "Stationery and Cards (Cancel)",
                           "2/3 Downloading file #1 for category, Broken | Downloading "
                           "Stationery and Cards (Cancel)"}));
    EXPECT_EQ(messages.asked,
              QStringList{"Error: An error was encountered downloading files for the category, "
                          "Broken.  Do you want to continue downloading?"});

    // The "%20" name holds a blank; the file that is no JPEG is gone.
    EXPECT_EQ(fileBytes(programFolder() + "Occasions/Birthday card.jpg"),
              fileBytes(service.dataDir() + "/static/Cards/Birthday card.jpg"));
    EXPECT_TRUE(QFileInfo::exists(programFolder() + "Occasions/Second.jpg"));
    EXPECT_FALSE(QFileInfo::exists(programFolder() + "Occasions/Missing.jpg"));
    EXPECT_FALSE(QFileInfo::exists(programFolder() + "Broken/broken.jpg"));
    // The target folder is the last category's folder, even though that category failed.
    EXPECT_EQ(dialog->targetFolder(), programFolder() + "Broken/");
    dialog.reset();
    // The list is checked after the dialog is destroyed. Only the finished category is recorded;
    // the failed one is not.
    EXPECT_EQ(fileBytes(data.path() + "/downstat.dat"), "PARTY CARDS\r\n");

    // Reopened: the finished category can't be ticked, the broken one is
    // offered again.
    dialog = open();
    // A remembered category is shown disabled so it cannot be ticked again.
    EXPECT_FALSE(dialog->chkCats->item(0)->flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(dialog->chkCats->item(1)->flags() & Qt::ItemIsEnabled);
}

TEST_F(StationeryDownload, CancelKeepsWhatArrivedAndStopsTheRest) {
    auto dialog = open();
    tick(*dialog, 0);
    // The first report is file #1, so asking to stop at the second report keeps Birthday card.jpg
    // and skips Second.jpg.
    progress.cancelAt = 2; // the user cancels as the second file comes up
    dialog->btnOK->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo::exists(programFolder() + "Occasions/Birthday card.jpg"));
    EXPECT_FALSE(QFileInfo::exists(programFolder() + "Occasions/Second.jpg"));
    EXPECT_EQ(dialog->targetFolder(), programFolder() + "Occasions/");
    dialog.reset();
    // A cancelled category is not remembered, and cancelling asks no continue question.
    EXPECT_TRUE(readDownloadedCategories(data.path() + "/").isEmpty());
    EXPECT_TRUE(messages.asked.isEmpty());
}

TEST_F(StationeryDownload, AnUnsafeLocalNameFailsItsCategoryAndWritesNothing) {
    // Sneaky's only address decodes to a name with separators, which downloadFileName refuses.
    // Outside's destination climbs out of the program folder, which categoryFolder refuses. So
    // both categories fail before anything is written.
    ASSERT_TRUE(putFile(program.path() + "/stationery.dat",
                        ("[Sneaky]\r\nDestination=Occasions\r\nFile_1=" + service.url() +
                         "/static/Cards/..%2F..%2FSecond.jpg\r\n[Outside]\r\nDestination=../up\r\n"
                         "File_1=" +
                         service.url() + "/static/Cards/Second.jpg\r\n")
                            .toUtf8()));
    auto dialog = open();
    tick(*dialog, 0);
    tick(*dialog, 1);
    // The first answer continues past Sneaky. The second stops after Outside, so both failures ask
    // exactly once.
    messages.answers = {mrOK, mrCancel};
    dialog->btnOK->click();
    EXPECT_EQ(messages.asked.size(), 2);
    EXPECT_TRUE(QDir(programFolder() + "Occasions").isEmpty());
    // Neither the decoded ../.. name nor the ../up destination may create anything beside the
    // program folder.
    EXPECT_FALSE(QFileInfo::exists(program.path() + "/../Second.jpg"));
    EXPECT_FALSE(QFileInfo::exists(program.path() + "/../up"));
    dialog.reset();
    EXPECT_TRUE(readDownloadedCategories(data.path() + "/").isEmpty());
}

TEST_F(StationeryDownload, AMissingCatalogueSaysSo) {
    // Without stationery.dat the dialog lists nothing and reports the failure as soon as it opens.
    ASSERT_TRUE(QFile::remove(program.path() + "/stationery.dat"));
    auto dialog = open();
    EXPECT_EQ(dialog->chkCats->count(), 0);
    EXPECT_EQ(messages.shown,
              QStringList{"An error was encountered downloading your stationery list"});
}

// From the main window: the command downloads through the program's own
// upload library and then shows the folder that received the files.
TEST_F(StationeryDownload, TheMainWindowShowsTheLastTargetFolder) {
    QTemporaryDir pictures;
    StartOptions options = test::FirstStartOptions(program.path(), pictures.path());
    options.uploadLibraryPath = QStringLiteral(PALVO_PROGRAM_DIR "/libQUpload.so");
    ASSERT_TRUE(test::WriteColourPictures(pictures.path(), 2));
    TfrmMain w(options);
    QSignalSpy finished(&w, &TfrmMain::setupFinished);
    w.show();
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_TRUE(test::WaitUntilIdle(w));
    w.SwitchView(false, false);

    bool shown = false;
    // trigger() blocks in the dialog's modal loop. A zero-delay timer queued beforehand is what
    // lets the test reach the dialog while it is open.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TdlgDownloadStat*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        tick(*dialog, 0);
        dialog->btnOK->click();
    });
    w.mkDownloadStat->trigger();
    // If the active modal widget was not the download dialog, the lambda did nothing. This assert
    // catches that case.
    ASSERT_TRUE(shown);
    ASSERT_TRUE(test::WaitUntilIdle(w));
    // After the download the main window moves to the target folder. It compares canonical paths
    // because the temporary folder may be reached through a link.
    EXPECT_EQ(QDir(w.GetCurrentFolder()).canonicalPath(),
              QDir(programFolder() + "Occasions").canonicalPath());
    EXPECT_TRUE(w.folderViewActive());
    // The folder list matches the two cards Party Cards puts into Occasions.
    EXPECT_EQ(w.navigation().folderList.size(), 2);
    EXPECT_TRUE(w.keyPreview());
}

// The program's progress window: its Cancel works while the dialog waits for
// the download (clicked as soon as the window shows, before the first file).
TEST_F(StationeryDownload, TheProgressWindowsCancelStopsTheDownload) {
    QTemporaryDir pictures;
    StartOptions options = test::FirstStartOptions(program.path(), pictures.path());
    options.uploadLibraryPath = QStringLiteral(PALVO_PROGRAM_DIR "/libQUpload.so");
    TfrmMain w(options);
    QSignalSpy finished(&w, &TfrmMain::setupFinished);
    w.show();
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_TRUE(test::WaitUntilIdle(w));
    // The test needs the program's own progress window, which only appears when this setting is
    // on.
    ASSERT_TRUE(w.settings().ShowDlgProgress);

    // The scripted answer confirms the question Cancel raises.
    messages.answers = {mrOK}; // yes, cancel
    // Clicks Cancel in the progress window as soon as it shows.
    QTimer cancel;
    // Every pass looks for a visible top-level window named dlgProgress that has a push button as
    // a direct child. It stops the timer before clicking, so it clicks only once.
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* button = window->findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
            if (window->objectName() == "dlgProgress" && window->isVisible() && button) {
                cancel.stop();
                for (QPushButton* b : window->findChildren<QPushButton*>())
                    b->click();
            }
        }
    });
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TdlgDownloadStat*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        tick(*dialog, 0);
        // As under a window manager: the modal dialog is the active window,
        // so the progress window opens over it.
        QApplication::setActiveWindow(dialog);
        // An interval of 0 polls on every pass of the event loop that the download keeps running.
        // This catches the window before the first file arrives.
        cancel.start(0);
        dialog->btnOK->click();
    });
    w.mkDownloadStat->trigger();
    EXPECT_EQ(messages.asked,
              QStringList{"Confirmation: Are you sure you want to cancel processing?"});
    EXPECT_FALSE(QFileInfo::exists(programFolder() + "Occasions/Birthday card.jpg"));
    EXPECT_FALSE(QFileInfo::exists(programFolder() + "Occasions/Second.jpg"));
    EXPECT_TRUE(readDownloadedCategories(w.folders().dataFolder).isEmpty());
    // No modal window may be left open after the cancel; both the progress window and the dialog
    // have closed.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
