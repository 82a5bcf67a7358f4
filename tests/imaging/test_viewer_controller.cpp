/*
 * Drives PictureViewer as the main window would. FakeHost stands in for the window and its grid,
 * real pictures are written to a temporary folder, and a PictureDocument works over a temporary
 * cache. A test picks a picture by setting host.current, then calling ShowImage or
 * setReshowRequested. Decodes run off the GUI thread and their results arrive through the event
 * loop, so settle plays the idle pass by calling idleReshow until nothing is loading or waiting.
 * Checks read the viewer's state, view and frame sizes, the host's record of calls, and the
 * messages caught by ScriptedMessages or MovingOnDuringAMessage.
 */
#include "imaging/PictureDocument.h"
#include "imaging/ViewerGeometry.h"
#include "imaging/ui/PictureView.h"
#include "imaging/ui/PictureViewer.h"
#include "support/ScriptedMessages.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace palvo;

namespace {

// The main window as the viewer sees it: a grid of files and a record of
// what the viewer asked for.
class FakeHost : public ViewerHost {
public:
    // files is the grid's content and current its selected index; gridCurrentIndex reports -1
    // while files is empty.
    QStringList files;
    int current = 0;
    // DoShowImage posts the show back through this pointer, so it must be set before any show is
    // posted.
    PictureViewer* viewer = nullptr;
    // Host actions whose order matters are appended as text, so a test can compare the whole
    // sequence.
    QStringList calls;
    // One entry per setloading call; a single normal load gives true then false.
    QList<bool> loadingChanges;
    QString zoomLabel;
    // Starts down, matching the receiver view the viewer opens in; setModeButtons overwrites it.
    bool receiverButtonDown = true;
    bool fullScreenButtonDown = false;
    bool modal = false;
    bool chromeHidden = false;
    QString folderMadeCurrent;
    int shows = 0;

    int gridItemCount() const override { return int(files.size()); }
    int gridCurrentIndex() const override { return files.isEmpty() ? -1 : current; }
    // Out-of-range indexes, including the -1 of an empty grid, give an empty name.
    QString gridFileName(int index) const override {
        return index >= 0 && index < files.size() ? files[index] : QString();
    }
    int gridIndexOf(const QString& fileName) const override { return int(files.indexOf(fileName)); }
    void selectGridIndex(int index) override {
        current = index;
        calls << QStringLiteral("select %1").arg(index);
    }
    void refreshGrid() override { calls << "refreshGrid"; }
    void focusGrid() override { calls << "focusGrid"; }
    void doselectstatus() override {}
    void setloading(bool loading) override { loadingChanges << loading; }
    void docurrfileinfo() override {}
    void clearFileNameLabel() override {}
    void setZoomLabel(const QString& text) override { zoomLabel = text; }
    void showLoadGauge(bool) override {}
    void setModeButtons(bool receiverView) override { receiverButtonDown = receiverView; }
    void setFullScreenButton(bool down) override { fullScreenButtonDown = down; }
    void setWindowCaption(const QString&) override {}
    bool debugMode() const override { return false; }
    bool windowClosing() const override { return false; }
    void ClearEditactions() override { calls << "ClearEditactions"; }
    // Set by a test to make the current picture count as changed; resetChangeState clears it.
    bool changed = false;
    bool Changed() const override { return changed; }
    void PromptSaveChanges(bool, bool) override { calls << "PromptSaveChanges"; }
    void storeDescription() override { calls << "storeDescription"; }
    void resetChangeState() override {
        changed = false;
        calls << "resetChangeState";
    }
    void loadDescription(const QString& fileName) override {
        calls << "loadDescription " + fileName;
    }
    void deleteLeftoverTempFiles() override {}
    bool cropUnderWay() const override { return false; }
    bool redEyeActive() const override { return false; }
    void selectionOverlayChanged() override {}
    void repositionCaption() override {}
    // Posted, as the main window's message 2030 is.
    void DoShowImage() override {
        ++shows;
        // The zero-delay timer runs the show on a later pass of the event loop, not inside the
        // caller; shows counts the requests so an ignored one can be seen.
        QTimer::singleShot(0, [this] { viewer->ShowImage(); });
    }
    bool inModalStep() const override { return modal; }
    // Records the folder and returns it unchanged, as if it became current at once.
    QString Updatecurrentdirectory(const QString& folder) override {
        folderMadeCurrent = folder;
        return folder;
    }
    void setWindowFullScreen(bool on) override { calls << QStringLiteral("fullScreen %1").arg(on); }
    void setFullScreenChrome(bool fullScreen) override { chromeHidden = fullScreen; }
};

// A dot every 5 pixels across and every 7 down gives the encoder detail. The format follows the
// extension, and 90 is the quality. EXPECT is used because gtest's ASSERT cannot sit in a function
// returning a value.
QString writePicture(const QString& path, int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    // Some detail so the JPEG is not trivially small.
    for (int y = 0; y < height; y += 7)
        for (int x = 0; x < width; x += 5)
            image.setPixelColor(x, y, Qt::black);
    EXPECT_TRUE(image.save(path, nullptr, 90)) << path.toStdString();
    return path;
}

class PictureViewerTest : public ::testing::Test {
protected:
    // The 1200 x 900 holder fixes the frame sizes the tests expect. The red receiver background
    // makes the area around small pictures visible. Waiting for exposure gives the widgets their
    // real sizes before any check.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        holder.resize(1200, 900);
        settings.PalvoBackgroundColor = clRed;
        // host.viewer is filled in right after, so shows posted by DoShowImage can reach the
        // viewer.
        viewer = std::make_unique<PictureViewer>(host, settings, config, document, &holder);
        host.viewer = viewer.get();
        holder.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Runs the event loop with the idle pass's replay until the viewer is
    // idle and nothing is waiting.
    bool settle(int timeoutMs = 20000) {
        // idleReshow is called on every poll because no idle handler runs here. The wait ends when
        // no load runs, no show is waiting and a further event pass starts none; it returns false
        // on timeout.
        return QTest::qWaitFor(
            [this] {
                viewer->idleReshow();
                return !viewer->state.Loading && !viewer->state.ReshowRequested && quiet();
            },
            timeoutMs);
    }
    bool quiet() {
        // Processing events delivers queued decode results, which may end a load or start the
        // next.
        QCoreApplication::processEvents();
        return !viewer->state.Loading;
    }
    void show(int index) {
        host.current = index;
        viewer->ShowImage();
        // An ASSERT in this void helper leaves only the helper; the calling test goes on after a
        // failed settle.
        ASSERT_TRUE(settle());
    }

    QTemporaryDir dir;
    QWidget holder;
    Settings settings;
    ServiceConfig config;
    FakeHost host;
    // Tests read what it caught through texts() and shown.
    test::ScriptedMessages messages;
    TIEFunctions functions;
    QTemporaryDir cache;
    // Members are built in declaration order, so functions and cache exist before the document
    // uses them. viewer, declared last, is destroyed first, before the host, settings and document
    // it was given.
    PictureDocument document{functions, cache.path()};
    std::unique_ptr<PictureViewer> viewer;
};

TEST_F(PictureViewerTest, ReceiverFrameStaysAtTheReceiverSizeAndGrowsInFullSizeView) {
    // The receiver frame starts at 673 x 510, centred in the holder less 3 pixels on each side,
    // 1194 x 894.
    EXPECT_EQ(viewer->framePanel().size(), QSize(673, 510));
    EXPECT_EQ(viewer->framePanel().geometry().center(), QRect(3, 3, 1194, 894).center());
    // false leaves the receiver view for the full-size view.
    viewer->btnPalvoOffClick(false);
    // 673 x 510 into 1194 x 894: height binds, 1180 x 894.
    EXPECT_EQ(viewer->framePanel().size(), QSize(1180, 894));
    // Growing the holder and then returning to the receiver view gives the fixed receiver size
    // again, not a larger one.
    holder.resize(2000, 1500);
    viewer->btnPalvoOffClick(true);
    EXPECT_EQ(viewer->framePanel().size(), QSize(673, 510));
    holder.resize(400, 300); // smaller than the receiver: shrinks, keeps the shape
    // The expected size comes from framePanelRect itself, so this checks that the frame shrinks
    // and stays within the 394 width.
    EXPECT_EQ(viewer->framePanel().size(), framePanelRect({394, 294}, 640, 480, false).size());
    EXPECT_LE(viewer->framePanel().width(), 394);
}

TEST_F(PictureViewerTest, TheReceiverViewShowsAReceiverSizedPictureAtItsOwnSize) {
    // The view inside the frame is 640 x 480; a picture exactly that size is shown at 100 % and
    // covers it, so the background is white.
    EXPECT_EQ(viewer->view().size(), QSize(640, 480));
    host.files = {writePicture(path("frame.png"), 640, 480, Qt::gray)};
    show(0);
    EXPECT_EQ(viewer->view().zoom(), 100);
    EXPECT_EQ(viewer->view().drawnSize(), QSize(640, 480));
    EXPECT_EQ(viewer->view().backgroundColour(), QColor(Qt::white));
}

TEST_F(PictureViewerTest, ShowsTheGridsPictureFittedInTheReceiverView) {
    host.files = {writePicture(path("a.jpg"), 1600, 1200, Qt::yellow),
                  writePicture(path("b.png"), 100, 80, Qt::cyan)};
    show(0);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(viewer->state.CurrentFile, host.files[0]);
    EXPECT_EQ(viewer->view().image().size(), QSize(1600, 1200));
    EXPECT_EQ(viewer->state.ImageInfo.Width, 1600);
    EXPECT_TRUE(viewer->state.Ready);
    EXPECT_FALSE(viewer->state.LoadFailed);
    // One load took place: setloading went true, then false.
    EXPECT_EQ(host.loadingChanges, QList<bool>({true, false}));
    const QSize viewSize = viewer->view().viewSize();
    // The percentage is the fitted zoom cut to int, below 100 because 1600 x 1200 exceeds the
    // view.
    EXPECT_EQ(viewer->state.ZoomPercent, int(shownPictureZoom({1600, 1200}, viewSize, true)));
    EXPECT_LT(viewer->state.ZoomPercent, 100);
    EXPECT_EQ(host.zoomLabel, QString::number(viewer->state.ZoomPercent) + "%");
    // A 4:3 picture fitted into the 4:3 frame covers it: white.
    EXPECT_EQ(viewer->view().backgroundColour(), QColor(Qt::white));

    show(1); // small: 100 %, on the receiver's background colour
    EXPECT_EQ(viewer->view().image().size(), QSize(100, 80));
    EXPECT_EQ(viewer->state.ZoomPercent, 100);
    // clRed was set in SetUp; the small picture leaves the frame's background showing.
    EXPECT_EQ(viewer->view().backgroundColour(), ColourToQColor(clRed));
    viewer->btnPalvoOffClick(false); // full-size view: white around it
    EXPECT_EQ(viewer->view().backgroundColour(), QColor(Qt::white));
}

TEST_F(PictureViewerTest, ZoomStepsSwitchToFullSizeAndStopAtFit) {
    host.files = {writePicture(path("small.png"), 300, 225, Qt::blue)};
    show(0);
    EXPECT_EQ(viewer->state.ZoomPercent, 100);
    // One step in from 100 leaves the receiver view: the receiver button goes up, shrink-to-fit is
    // off, and the zoom counts as the user's.
    viewer->zoom(true);
    EXPECT_FALSE(host.receiverButtonDown);
    EXPECT_FALSE(viewer->GetCurrentShrinkToFit());
    EXPECT_TRUE(viewer->state.UserZoomed);
    EXPECT_EQ(viewer->view().zoom(), 125);
    // The fit of 300 x 225 in the full-size view lies between 300 and 400, so the upward walk must
    // stop at it between those steps.
    const int fit = fitZoomPercent({300, 225}, viewer->view().viewSize());
    ASSERT_GT(fit, 300);
    ASSERT_LT(fit, 400);
    std::vector<int> walk;
    for (int i = 0; i < 12; ++i) {
        viewer->zoom(true);
        walk.push_back(int(viewer->view().zoom()));
    }
    // Steps of 25 up to 300, then the fit, then 400 and 500, where further steps stay.
    const std::vector<int> expected = {150, 175, 200, 225, 250, 275, 300, fit, 400, 500, 500, 500};
    EXPECT_EQ(walk, expected);
    EXPECT_EQ(host.zoomLabel, "500%");

    // Steps from a given zoom, far from the fit of a large picture.
    host.files = {writePicture(path("large.jpg"), 6000, 4500, Qt::blue)};
    show(0);
    ASSERT_LT(fitZoomPercent({6000, 4500}, viewer->framePanel().size()), 24);
    // Each pair is a start written straight into the state and the zoom expected after one step
    // in. The large picture's fit lies below all of them, so no fit stop interferes.
    for (auto [from, to] : std::vector<std::pair<int, int>>{{24, 30}, {25, 50}, {275, 300}}) {
        viewer->state.ZoomPercent = from;
        viewer->zoom(true);
        EXPECT_EQ(viewer->view().zoom(), to) << from;
    }
    // Down from 300, stopping at the fit on the way; 5 is drawn at 7, and
    // below it zooming out is refused.
    const int largeFit = fitZoomPercent({6000, 4500}, viewer->view().viewSize());
    // The fit lies between 15 and 20, so on the way down it comes after 20 and before 15.
    ASSERT_GT(largeFit, 15);
    ASSERT_LT(largeFit, 20);
    std::vector<int> down;
    for (int i = 0; i < 17; ++i) {
        viewer->zoom(false);
        down.push_back(int(viewer->view().zoom()));
    }
    const std::vector<int> expectedDown = {275, 250, 225, 200,      175, 150, 125, 100, 75,
                                           50,  25,  20,  largeFit, 15,  10,  7,   7};
    EXPECT_EQ(down, expectedDown);
    // The state holds 5 while the view draws 7, and the last step out changes neither.
    EXPECT_EQ(viewer->state.ZoomPercent, 5);
    // Back to the receiver view: fitted again, the user's zoom forgotten.
    viewer->btnPalvoOffClick(true);
    // Returning to the receiver view clears UserZoomed and recomputes the fitted zoom.
    EXPECT_FALSE(viewer->state.UserZoomed);
    EXPECT_EQ(viewer->view().zoom(),
              shownPictureZoom({6000, 4500}, viewer->view().viewSize(), true));
}

TEST_F(PictureViewerTest, ClickOnAnotherPictureAbortsALargeLoadAndShowsTheNewOne) {
    host.files = {writePicture(path("large.jpg"), 8000, 6000, Qt::darkGreen),
                  writePicture(path("next.png"), 300, 200, Qt::magenta)};
    host.current = 0;
    // loadEnded is counted so an aborted load and a completed one can both be seen.
    QSignalSpy ended(viewer.get(), &PictureViewer::loadEnded);
    viewer->ShowImage();
    // The decode runs elsewhere: the call returns at once, still loading.
    ASSERT_TRUE(viewer->state.Loading);
    EXPECT_EQ(ended.count(), 0);
    bool timerRan = false;
    bool loadingMeanwhile = false;
    // A zero-delay timer firing while the load is on shows the GUI thread is not blocked.
    QTimer::singleShot(0, [&] {
        timerRan = true;
        loadingMeanwhile = viewer->state.Loading;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return timerRan; }));
    EXPECT_TRUE(loadingMeanwhile); // the event loop keeps running during the load

    // The grid's click on the other picture: the show waits, the load stops.
    host.current = 1;
    // This stands for the grid's click. The waiting show is replayed by idleReshow inside settle,
    // which stops the large load before loading the next picture.
    viewer->setReshowRequested();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(viewer->state.CurrentFile, host.files[1]);
    EXPECT_EQ(viewer->view().image().size(), QSize(300, 200));
    EXPECT_FALSE(viewer->state.LoadFailed);
    EXPECT_EQ(ended.count(), 2); // aborted, then loaded

    // The dropped decode never replaces the picture on show.
    viewer.reset(); // waits for the worker
    host.viewer = nullptr;
}

TEST_F(PictureViewerTest, ClickingThroughLargePicturesEndsOnTheLastOne) {
    // Four 5000 x 3750 JPEGs, large enough that each click lands while the previous one is
    // decoding, then a small last picture.
    for (int i = 0; i < 4; ++i)
        host.files << writePicture(path(QStringLiteral("big%1.jpg").arg(i)), 5000, 3750,
                                   QColor::fromHsv(i * 60, 200, 200));
    host.files << writePicture(path("last.png"), 160, 120, Qt::white);
    host.current = 0;
    viewer->ShowImage();
    // Each click lands while the previous picture is still loading.
    for (int i = 1; i < host.files.size(); ++i) {
        host.current = i;
        viewer->setReshowRequested();
        // The wait ends once CurrentFile names the clicked picture, without waiting for its load
        // to end.
        EXPECT_TRUE(QTest::qWaitFor([this] {
            viewer->idleReshow();
            return viewer->state.CurrentFile == host.files[host.current];
        }));
    }
    ASSERT_TRUE(settle());
    // The aborted loads must not produce any message.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(viewer->state.CurrentFile, host.files.last());
    EXPECT_EQ(viewer->view().image().size(), QSize(160, 120));
}

TEST_F(PictureViewerTest, LeavingAChangedPictureSettlesItBeforeTheLoad) {
    host.files = {writePicture(path("a.png"), 300, 200, Qt::red)};
    host.changed = true;
    show(0);
    // Leaving a changed picture: edit actions are cleared, the save prompt comes, the old
    // description is stored and the change state reset, and only then is the new description
    // loaded.
    const QStringList expected = {"ClearEditactions", "PromptSaveChanges", "storeDescription",
                                  "resetChangeState", "loadDescription " + host.files[0]};
    EXPECT_EQ(host.calls, expected);
}

TEST_F(PictureViewerTest, AShowOfThePictureBeingLoadedOnlyWaits) {
    host.files = {writePicture(path("large.jpg"), 4000, 3000, Qt::darkGreen)};
    host.current = 0;
    QSignalSpy ended(viewer.get(), &PictureViewer::loadEnded);
    viewer->ShowImage();
    viewer->ShowImage(); // the same picture: remembered, not aborted
    // The repeat is remembered as ReshowRequested without AbortRequested, so the load runs to its
    // end and is not marked aborted.
    EXPECT_TRUE(viewer->state.ReshowRequested);
    EXPECT_FALSE(viewer->state.AbortRequested);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(viewer->state.LoadAborted);
    EXPECT_EQ(viewer->view().image().size(), QSize(4000, 3000));
}

TEST_F(PictureViewerTest, ClearingTheViewerDropsTheLoadUnderWay) {
    host.files = {writePicture(path("a.png"), 64, 48, Qt::red)};
    host.current = 0;
    QSignalSpy ended(viewer.get(), &PictureViewer::loadEnded);
    viewer->ShowImage();
    viewer->ShowImage(); // a second show of it waits for the load
    ASSERT_TRUE(viewer->state.Loading);
    ASSERT_TRUE(viewer->state.ReshowRequested);
    // The small decode ends on its thread meanwhile; its result waits in the
    // queue when the list empties and the viewer is cleared.
    ASSERT_TRUE(viewer->waitForDecodes(20000));
    host.files.clear();
    // clearViewer ends the load at once: Loading is false, Ready is true and loadEnded fires once.
    // The queued result is neither shown nor used to load a description.
    viewer->clearViewer();
    EXPECT_FALSE(viewer->state.Loading);
    EXPECT_TRUE(viewer->state.Ready);
    EXPECT_EQ(ended.count(), 1);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(viewer->view().isEmpty());
    EXPECT_FALSE(host.calls.contains("loadDescription " + path("a.png")));
    // Nothing is shown again in its place, so no "no pictures" message.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
}

TEST_F(PictureViewerTest, AResultArrivingAfterThePictureChangedIsNotTakenForTheNewOne) {
    host.files = {writePicture(path("a.png"), 64, 48, Qt::red),
                  writePicture(path("b.png"), 80, 60, Qt::green)};
    host.current = 0;
    viewer->ShowImage();
    // The decode of a ends on its thread; its result waits in the queue when
    // the grid's click on b asks for the abort.
    ASSERT_TRUE(viewer->waitForDecodes(20000));
    host.current = 1;
    viewer->setReshowRequested();
    ASSERT_TRUE(settle());
    EXPECT_EQ(viewer->state.CurrentFile, host.files[1]);
    EXPECT_EQ(viewer->view().image().size(), QSize(80, 60));
    // The late result for a must not load a's description.
    EXPECT_FALSE(host.calls.contains("loadDescription " + host.files[0]));

    // A broken picture's failure names that picture, even when a file from
    // outside has become the current one meanwhile.
    QFile broken(path("broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\xFF\xD8 this is not a picture");
    broken.close();
    host.files = {broken.fileName(), path("b.png")};
    host.current = 0;
    viewer->ShowImage();
    ASSERT_TRUE(viewer->waitForDecodes(20000));
    // b is shown straight away while the broken picture's result waits in the queue. b must end up
    // shown with LoadFailed clear.
    viewer->directshow(path("b.png"));
    ASSERT_TRUE(settle());
    for (const QString& text : messages.shown)
        EXPECT_TRUE(text.contains(broken.fileName()) && !text.contains("b.png"))
            << text.toStdString();
    EXPECT_EQ(viewer->state.CurrentFile, path("b.png"));
    EXPECT_EQ(viewer->view().image().size(), QSize(80, 60));
    EXPECT_FALSE(viewer->state.LoadFailed);
}

// A message box as the user meets it: while it is up the event loop runs,
// and the user may click elsewhere before closing it.
class MovingOnDuringAMessage : public MessageHandler {
public:
    // The constructor installs this handler and keeps the one it replaced; the destructor puts
    // that one back, so a box lasts one scope.
    explicit MovingOnDuringAMessage(std::function<void()> meanwhile)
        : meanwhile_(std::move(meanwhile)), previous_(setMessageHandler(this)) {}
    ~MovingOnDuringAMessage() override { setMessageHandler(previous_); }
    void showMessage(const QString& message) override {
        shown << message;
        // std::exchange empties meanwhile_ before the call, so the action runs on the first
        // message only, even if it leads to another message.
        if (auto meanwhile = std::exchange(meanwhile_, nullptr))
            meanwhile();
    }
    // Confirmations are answered with mrOK and not recorded.
    int showConfirm(const QString&, const QString&) override { return mrOK; }
    QStringList shown;

private:
    std::function<void()> meanwhile_;
    MessageHandler* previous_;
};

TEST_F(PictureViewerTest, APictureShownWhileAFailureIsReportedStaysShownAndUsable) {
    QFile broken(path("broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\xFF\xD8 this is not a picture");
    broken.close();
    const QString good = writePicture(path("b.png"), 300, 200, Qt::green);
    // A picture that fails to load, and one whose file has gone.
    for (const QString& failing : {broken.fileName(), path("gone.jpg")}) {
        host.files = {failing, good};
        host.current = 0;
        host.calls.clear();
        // While the failure is reported the user clicks b, which is shown.
        MovingOnDuringAMessage box([this] {
            host.current = 1;
            viewer->setReshowRequested();
            EXPECT_TRUE(QTest::qWaitFor([this] {
                viewer->idleReshow();
                return viewer->state.CurrentFile == host.files[1] && !viewer->state.Loading &&
                       !viewer->view().isEmpty();
            }));
        });
        viewer->ShowImage();
        ASSERT_TRUE(settle());
        // Exactly one message: the failure of the first file, none for b.
        EXPECT_EQ(box.shown.size(), 1) << failing.toStdString();
        EXPECT_EQ(viewer->state.CurrentFile, good) << failing.toStdString();
        EXPECT_EQ(viewer->view().image().size(), QSize(300, 200)) << failing.toStdString();
        EXPECT_FALSE(viewer->state.LoadFailed) << failing.toStdString();
        EXPECT_FALSE(host.calls.contains("loadDescription " + failing));
        // Zooming still works once b is shown; the receiver view is restored before the next
        // round.
        viewer->zoom(true);
        EXPECT_TRUE(viewer->state.UserZoomed) << failing.toStdString();
        viewer->btnPalvoOffClick(true);
    }
}

TEST_F(PictureViewerTest, FailuresAreReportedOnceAndStopZooming) {
    // With an empty grid ShowImage only reports that there is nothing to show.
    viewer->ShowImage();
    EXPECT_EQ(messages.shown, QStringList{"There are no pictures to display."});

    host.files = {path("gone.jpg")};
    messages.shown.clear();
    show(0);
    EXPECT_EQ(messages.shown, QStringList{"Unable to locate file " + path("gone.jpg") + "."});
    // A missing file leaves no current file.
    EXPECT_TRUE(viewer->state.CurrentFile.isEmpty());

    QFile broken(path("broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\xFF\xD8 this is not a picture");
    broken.close();
    host.files = {path("broken.jpg")};
    messages.shown.clear();
    show(0);
    EXPECT_EQ(messages.shown,
              QStringList{"An error was encountered loading the file, " + path("broken.jpg") +
                          ".  The image may be corrupt or you may be running low on memory."});
    EXPECT_TRUE(viewer->state.LoadFailed);
    EXPECT_TRUE(viewer->view().isEmpty());
    // After a failed load zooming does nothing.
    viewer->zoom(true);
    EXPECT_FALSE(viewer->state.UserZoomed);

    viewer->state.EditBusy = true;
    messages.shown.clear();
    // While EditBusy is set, ShowImage neither starts a load nor reports.
    viewer->ShowImage();
    EXPECT_FALSE(viewer->state.Loading);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(PictureViewerTest, FullScreenNeedsPicturesAndRestoresTheGridPosition) {
    // With no pictures full screen is refused and its button stays up.
    viewer->dofullscreen(true);
    EXPECT_FALSE(viewer->fullScreen());
    EXPECT_FALSE(host.fullScreenButtonDown);

    host.files = {writePicture(path("a.png"), 300, 200, Qt::red),
                  writePicture(path("b.png"), 300, 200, Qt::green)};
    host.current = 1;
    viewer->dofullscreen(true);
    ASSERT_TRUE(settle()); // no picture was current: one is shown
    EXPECT_TRUE(viewer->fullScreen());
    EXPECT_TRUE(host.chromeHidden);
    // The grid index at entry is remembered and restored on leaving, even though the grid moved.
    EXPECT_EQ(viewer->state.GridIndexBeforeFullScreen, 1);
    EXPECT_EQ(viewer->state.CurrentFile, host.files[1]);
    // The inner frame is found by its object name. Its margin switches between the full-screen and
    // after-full-screen constants, and the view background turns black in full screen.
    auto* inner = holder.findChild<QFrame*>("pnlJustImage");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->layout()->contentsMargins().left(), PictureViewer::kInnerBorderFullScreen);
    EXPECT_EQ(viewer->view().backgroundColour(), QColor(Qt::black));

    host.current = 0; // the grid moved meanwhile
    viewer->dofullscreen(false);
    EXPECT_FALSE(viewer->fullScreen());
    EXPECT_FALSE(host.chromeHidden);
    // Leaving put the grid back on index 1, told the host about both window states and focused the
    // grid.
    EXPECT_EQ(host.current, 1);
    EXPECT_TRUE(host.calls.contains("fullScreen 1"));
    EXPECT_TRUE(host.calls.contains("fullScreen 0"));
    EXPECT_TRUE(host.calls.contains("focusGrid"));
    EXPECT_EQ(inner->layout()->contentsMargins().left(),
              PictureViewer::kInnerBorderAfterFullScreen);

    // The last picture deleted in full screen ends it with a message.
    viewer->dofullscreen(true);
    // Files remain in the grid, so full screen stays.
    viewer->leaveFullScreenWhenEmpty();
    EXPECT_TRUE(viewer->fullScreen()); // pictures left: stays
    host.files.clear();
    messages.shown.clear();
    viewer->leaveFullScreenWhenEmpty();
    EXPECT_FALSE(viewer->fullScreen());
    EXPECT_EQ(messages.shown,
              QStringList{"There are no images remaining in this folder!  Switching to Normal "
                          "mode."});
}

TEST_F(PictureViewerTest, DirectShowMakesTheFolderCurrentAndShowsTheFile) {
    host.files = {writePicture(path("a.png"), 300, 200, Qt::red),
                  writePicture(path("b.png"), 120, 90, Qt::green)};
    host.current = 0;
    host.modal = true;
    viewer->directshow(host.files[1]);
    // A show requested during a modal step is dropped: none was posted.
    EXPECT_EQ(host.shows, 0); // a modal step is running: ignored
    host.modal = false;
    // A file that is not a picture still makes its folder current, with a trailing slash, but no
    // show is posted.
    viewer->directshow(path("notes.txt"));
    EXPECT_EQ(host.folderMadeCurrent, dir.path() + "/");
    EXPECT_EQ(host.shows, 0);
    viewer->directshow(host.files[1]);
    // The grid is moved to the file, and the posted DoShowImage shows it.
    ASSERT_TRUE(settle());
    EXPECT_EQ(host.current, 1);
    EXPECT_EQ(viewer->state.CurrentFile, host.files[1]);
    EXPECT_EQ(viewer->view().image().size(), QSize(120, 90));
    EXPECT_FALSE(viewer->state.FileGivenExplicitly);
}

TEST(LoadTImage, TheControlTakesThePicturesSize) {
    QTemporaryDir dir;
    QLabel label;
    label.setFixedSize(10, 10);
    // A missing file gives false and leaves the control's size as it was.
    EXPECT_FALSE(PictureViewer::LoadTImage(label, dir.filePath("missing.xdl")));
    EXPECT_EQ(label.size(), QSize(10, 10));
    QImage picture(64, 32, QImage::Format_RGB888);
    picture.fill(Qt::red);
    // The program's pictures carry their own extension; the content decides.
    ASSERT_TRUE(picture.save(dir.filePath("Logo.xdl"), "PNG"));
    ASSERT_TRUE(picture.save(dir.filePath("startup.xdl"), "JPEG"));
    // Each control takes the picture's size, 64 x 32, and gets it as its pixmap, whether the bytes
    // are PNG or JPEG.
    for (const char* name : {"Logo.xdl", "startup.xdl"}) {
        QLabel control;
        EXPECT_TRUE(PictureViewer::LoadTImage(control, dir.filePath(name))) << name;
        EXPECT_EQ(control.size(), QSize(64, 32)) << name;
        EXPECT_EQ(control.pixmap().size(), QSize(64, 32)) << name;
    }
}

} // namespace
