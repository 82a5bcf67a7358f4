// The program's upload run end to end through the binding and the real
// libQUpload.so to the real palvo-service.
#include "qupload/DialogDriver.h"
#include "qupload/LiveService.h"

#include "controls/ui/ButtonArt.h"
#include "controls/ui/ClickLabel.h"
#include "foundation/QFileRoutine.h"
#include "library/GridGeometry.h"
#include "library/ui/QCheckThumbGrid.h"
#include "shell/MainWindowFixture.h"
#include "support/ScriptedMessages.h"
#include "upload/CameraPhotos.h"
#include "upload/SentRecord.h"
#include "upload/UploadFixtures.h"
#include "upload/UploadList.h"
#include "upload/UploadPictures.h"
#include "upload/UploadRun.h"
#include "upload/Uploadiface.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace palvo;
using palvo::testing::DialogDriver;

namespace {

// Which cells of the grid say their picture was sent.
QList<bool> SentMarksShown(TQCheckThumbGrid& grid) {
    QList<bool> marks;
    for (int i = 0; i < grid.ItemCount(); ++i)
        marks << grid.OnGetSentDate(grid.FileNameAt(i)).isValid();
    return marks;
}

// The hint the grid shows over an item ("" for none).
QString HintAt(TQCheckThumbGrid& grid, int index) {
    return grid.hintAt(grid.ItemRect(index).center());
}

// Pixels of the sent mark's blue inside the rectangle.
int MarkPixels(const QImage& shot, const QRect& rect) {
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            n += std::abs(c.red() - art::kBlue.red()) + std::abs(c.green() - art::kBlue.green()) +
                     std::abs(c.blue() - art::kBlue.blue()) <=
                 12;
        }
    return n;
}

} // namespace

TEST(UploadEndToEnd, ThreePicturesReachTheFrameAndAStoppedServiceKeepsTheList) {
    test::UploadFolders env;
    test::LiveService service(env.dir.path(), env.path("QUpload.dat"), "RETRIES=1\n");
    ASSERT_TRUE(service.started());

    const QString photos = env.path("photos");
    ASSERT_TRUE(test::writeJpeg(photos + "/one.jpg", test::noiseImage(1600, 1200, 1)));
    ASSERT_TRUE(test::noiseImage(800, 1000, 2).save(photos + "/two.png"));
    ASSERT_TRUE(test::writeJpeg(photos + "/three.jpg", test::noiseImage(320, 240, 3)));
    test::UploadRunAgainstService run(
        env, {photos + "/one.jpg", photos + "/two.png", photos + "/three.jpg"});
    UploadList& list = run.list;
    {
        test::ScriptedMessages messages(true);
        const UploadRunResult result = UploadSelectionList(run.context);
        EXPECT_EQ(result.outcome, UploadOutcome::Uploaded);
        EXPECT_EQ(result.libraryResult, 3);
    }
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(test::PreparedLeftovers(), QStringList());

    const auto pictures = service.framePictures();
    ASSERT_EQ(pictures.size(), 3);
    const QStringList names{"one.jpg", "two.jpg", "three.jpg"};
    const QList<QSize> sizes{{640, 480}, {640, 480}, {320, 240}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pictures[i].name, names[i]);
        EXPECT_FALSE(pictures[i].bytes.isEmpty());
        EXPECT_LE(pictures[i].bytes.size(), 65499);
        EXPECT_EQ(pictures[i].decodedSize, sizes[i]);
    }

    // The service goes away: the run fails, the list stays, nothing is left behind.
    service.stop();
    list.AddToUploadList(photos + "/one.jpg");
    list.AddToUploadList(photos + "/three.jpg");
    const QStringList before = list.entries();
    run.driver.reset();
    {
        test::ScriptedMessages messages(true);
        const UploadRunResult result = UploadSelectionList(run.context);
        EXPECT_EQ(result.outcome, UploadOutcome::Failed);
        EXPECT_LT(result.libraryResult, 0);
    }
    EXPECT_EQ(list.entries(), before);
    EXPECT_EQ(test::PreparedLeftovers(), QStringList());
}

// The user's way: the main window on a folder, two pictures ticked by their
// check boxes, the Upload button, the library's sign-in answered.
TEST(UploadEndToEnd, PicturesTickedInTheWindowReachTheFrame) {
    QTemporaryDir program, photos, scratch;
    const QString config = program.path() + "/QUpload.dat";
    test::LiveService service(scratch.path(), config);
    ASSERT_TRUE(service.started());
    // The program reads the receiver limits from the same file.
    QFile limits(config);
    ASSERT_TRUE(limits.open(QIODevice::Append));
    limits.write("[Palvo]\nPALVO_MAX_WIDTH=640\nPALVO_MAX_HEIGHT=480\nPALVO_MAX_SIZE=65499\n");
    limits.close();

    ASSERT_TRUE(test::putFile(photos.path() + "/a.jpg", test::cameraLikeJpeg(2400, 1800, 7)));
    ASSERT_TRUE(test::gradientImage(500, 900).save(photos.path() + "/b.png"));
    ASSERT_TRUE(test::writeJpeg(photos.path() + "/c.jpg", test::noiseImage(320, 240, 3)));

    StartOptions options = test::FirstStartOptions(program.path(), photos.path());
    options.uploadLibraryPath = PALVO_PROGRAM_DIR "/" QUPLOAD_LIBRARY_NAME;
    test::ScriptedMessages messages(true);
    TfrmMain w(options);
    QSignalSpy finished(&w, &TfrmMain::setupFinished);
    w.show();
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.CurrentFile().isEmpty() && !w.Loading(); }, 20000));
    ASSERT_EQ(w.ThumbGrid->ItemCount(), 3);

    // The check boxes of the first and the last picture.
    for (int index : {0, 2}) {
        const QRect box = checkBoxRect(w.ThumbGrid->ItemRect(index), w.ThumbGrid->CheckBoxAlign);
        QTest::mouseClick(w.ThumbGrid->viewport(), Qt::LeftButton, {}, box.center());
    }
    ASSERT_EQ(w.uploadList().entries(),
              (QStringList{photos.path() + "/a.jpg", photos.path() + "/c.jpg"}));
    EXPECT_EQ(w.lblSelUpload1->text(), "to upload (2)");
    ASSERT_TRUE(w.btnUpload->isEnabled());

    DialogDriver driver;
    driver.signIns = {{test::kServiceUser, test::kServicePassword}};
    // While the run lets window messages through, the user presses on the
    // grid and clicks Upload again: the busy gate stays closed and no second
    // run starts.
    bool pokedDuringTheRun = false;
    QTimer poke;
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (pokedDuringTheRun || !UploadCommandRunning() || w.keyPreview())
            return;
        pokedDuringTheRun = true;
        QTest::mouseClick(w.ThumbGrid->viewport(), Qt::LeftButton, {},
                          w.ThumbGrid->ItemRect(1).center());
        EXPECT_FALSE(w.keyPreview());
        QList<UploadOutcome> ended;
        const auto watch = QObject::connect(&w, &TfrmMain::uploadCommandEnded,
                                            [&](UploadOutcome outcome) { ended << outcome; });
        QTest::mouseClick(w.btnUpload, Qt::LeftButton);
        QObject::disconnect(watch);
        EXPECT_EQ(ended, QList<UploadOutcome>{UploadOutcome::NotStarted});
        EXPECT_FALSE(w.keyPreview());
    });
    poke.start(0);
    QTest::mouseClick(w.btnUpload, Qt::LeftButton);
    poke.stop();
    EXPECT_TRUE(pokedDuringTheRun);
    EXPECT_EQ(w.lastUploadOutcome(), UploadOutcome::Uploaded);
    EXPECT_LE(driver.signInShown, 1);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();

    const auto pictures = service.framePictures();
    ASSERT_EQ(pictures.size(), 2);
    const QStringList names{"a.jpg", "c.jpg"};
    const QList<QSize> sizes{{640, 480}, {320, 240}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pictures[i].name, names[i]);
        EXPECT_FALSE(pictures[i].bytes.isEmpty());
        EXPECT_LE(pictures[i].bytes.size(), 65499);
        EXPECT_EQ(pictures[i].decodedSize, sizes[i]);
    }
    // The list is empty and the window says so.
    EXPECT_TRUE(w.uploadList().isEmpty());
    EXPECT_EQ(w.lblSelUpload1->text(), "to upload (0)");
    EXPECT_FALSE(w.btnUpload->isEnabled());
    EXPECT_TRUE(w.keyPreview());
    EXPECT_EQ(test::PreparedLeftovers(), QStringList());

    // The two sent pictures carry the sent mark, and their hints say when.
    ASSERT_EQ(w.sentRecord().count(), 2);
    const QString hint =
        "Sent to the frame on " + sentDateText(w.sentRecord().entries().front().sentTime());
    EXPECT_EQ(SentMarksShown(*w.ThumbGrid), (QList<bool>{true, false, true}));
    EXPECT_EQ(HintAt(*w.ThumbGrid, 0), hint);
    // The hint event shows it.
    const QPoint at = w.ThumbGrid->ItemRect(0).center();
    QHelpEvent help(QEvent::ToolTip, at, w.ThumbGrid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(w.ThumbGrid->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), hint);
    EXPECT_EQ(HintAt(*w.ThumbGrid, 1), "");
    const QImage shot = w.ThumbGrid->viewport()->grab().toImage();
    const QList<int> blue = {MarkPixels(shot, w.ThumbGrid->ItemRect(0)),
                             MarkPixels(shot, w.ThumbGrid->ItemRect(1)),
                             MarkPixels(shot, w.ThumbGrid->ItemRect(2))};
    EXPECT_GT(blue[0], 40);
    EXPECT_LT(blue[1], 10); // a picture's own pixels of that colour
    EXPECT_GT(blue[2], 40);

    // After a restart the new window reads the record and shows the same.
    w.close();
    std::unique_ptr<TfrmMain> again = test::StartMainWindow(options);
    ASSERT_TRUE(again);
    ASSERT_TRUE(QTest::qWaitFor([&] { return again->ThumbGrid->ItemCount() == 3; }, 20000));
    // The record is read on a worker; the marks follow.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return SentMarksShown(*again->ThumbGrid) == QList<bool>{true, false, true};
        },
        20000));
    EXPECT_EQ(HintAt(*again->ThumbGrid, 2), hint);
}

// What the service made of each picture, as the run reports it: a picture the
// frame got in an earlier run is already had, a new one is stored, one over
// what the frame can show is refused.
TEST(UploadEndToEnd, EachPictureTellsWhatTheServiceMadeOfIt) {
    test::UploadFolders env;
    test::LiveService service(env.dir.path(), env.path("QUpload.dat"), {},
                              {"--frame-width", "400", "--frame-height", "400"});
    ASSERT_TRUE(service.started());
    const QString photos = env.path("photos");
    ASSERT_TRUE(QDir().mkpath(photos));
    ASSERT_TRUE(test::noiseImage(320, 240, 1).save(photos + "/old.png"));
    ASSERT_TRUE(test::noiseImage(240, 320, 2).save(photos + "/new.png"));
    // Prepared at 640 x 480 for the program's receiver: too large for this frame.
    ASSERT_TRUE(test::writeJpeg(photos + "/large.jpg", test::noiseImage(1600, 1200, 3)));

    test::UploadRunAgainstService run(env, {photos + "/old.png"});
    test::ScriptedMessages messages(true);
    const UploadRunResult first = UploadSelectionList(run.context);
    ASSERT_EQ(first.outcome, UploadOutcome::Uploaded)
        << first.libraryResult << run.driver.messages.join('|').toStdString();
    EXPECT_EQ(first.sources, QStringList{photos + "/old.png"});
    EXPECT_EQ(first.outcomes, std::vector{UploadFileOutcome::Stored});

    const QStringList sources{photos + "/old.png", photos + "/new.png", photos + "/large.jpg"};
    for (const QString& source : sources)
        run.list.AddToUploadList(source);
    run.driver.messages.clear();
    const UploadRunResult second = UploadSelectionList(run.context);
    EXPECT_EQ(second.libraryResult, 2);
    ASSERT_EQ(second.handed.size(), 3);
    EXPECT_EQ(second.sources, sources);
    EXPECT_EQ(second.outcomes,
              (std::vector{UploadFileOutcome::AlreadyHad, UploadFileOutcome::Stored,
                           UploadFileOutcome::Refused}));
    // The refusal was the service's, told by the library.
    ASSERT_EQ(run.driver.messages.size(), 1);
    EXPECT_TRUE(run.driver.messages.first().contains("large.jpg"));
    EXPECT_EQ(service.framePictures().size(), 2);
}
