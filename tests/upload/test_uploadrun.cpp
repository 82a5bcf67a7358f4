/*
 * Tests the upload run. UploadSelectionList prepares each listed picture into a private folder
 * under TempFolder() and hands them to the library in one UploadImagesToServer call. It empties
 * the list only when that call succeeds. btnUploadClick wraps the run with the host's settle step,
 * an offer to upload the current folder, and a gate against a second command. RecordingHost stands
 * in for the main window and logs each callback in order. Its processEvents hook lets a test act
 * while the run waits, for example by setting the global CancelRequested or clicking again.
 * TearDown requires that no prepared file or run folder is left in the temporary folder.
 */
#include <gtest/gtest.h>

#include "foundation/Messages.h"
#include "foundation/Progress.h"
#include "foundation/QFileRoutine.h"
#include "support/ScriptedMessages.h"
#include "upload/RunFolder.h"
#include "upload/UploadList.h"
#include "upload/UploadPictures.h"
#include "upload/UploadRun.h"
#include "upload/Uploadiface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

using namespace palvo;
using namespace palvo::test;

namespace {

const QString kSkip1 = "An error was encountered creating an upload file for: ";
const QString kSkip2 =
    "Do you want to skip this file and continue uploading of the remaining files?";
const QString kLoadError = "An error was encountered loading the DLL, libQUpload.so.";

// The main window's part of the run, recorded.
class RecordingHost : public UploadRunHost {
public:
    // Callbacks in the order they came, compared whole by several tests.
    QStringList events;
    QStringList folderPictures;
    // What settleCurrentPicture returns; false makes btnUploadClick stop before anything else.
    bool settleResult = true;
    // Called each time the run lets window messages through; when empty, polling does nothing.
    std::function<void()> onProcessEvents;

    bool settleCurrentPicture() override {
        events << "settle";
        return settleResult;
    }
    QStringList currentFolderPictures() override { return folderPictures; }
    void Keypreparation() override { events << "Keypreparation"; }
    void endKeypreparation() override { events << "endKeypreparation"; }
    void setBusyCursor(bool busy) override { events << (busy ? "hourglass" : "normal cursor"); }
    void showProgress(int current, int total, const QString& message, const QString& caption,
                      bool canCancel) override {
        // Gives, for example, "progress 0/3 Image Upload | Preparing file for upload: one.jpg
        // [Cancel]"; the caption comes before the message.
        events << QString("progress %1/%2 %3 | %4%5")
                      .arg(current)
                      .arg(total)
                      .arg(caption, message, canCancel ? " [Cancel]" : "");
    }
    void hideProgress() override {
        // A hide that comes straight after another hide is logged only once.
        if (events.isEmpty() || events.last() != "hide progress")
            events << "hide progress";
    }
    void processEvents() override {
        if (onProcessEvents)
            onProcessEvents();
    }
    void* windowHandle() override { return nullptr; }
    void uploadListEmptied() override { events << "list emptied"; }
};

class UploadRunTest : public ::testing::Test {
protected:
    UploadFolders env;
    QTemporaryDir pictures;
    QString record = env.path("record.txt");
    UploadList list{env.settings, env.folders};
    ServiceConfig config;
    Uploadiface library{PALVO_RECORDING_LIB};
    RecordingHost host;
    // Ties the list, settings, service config, folders, library and host together. The members it
    // uses are declared above it, so they already exist when it is built.
    UploadContext context{list, env.settings, config, env.folders, library, host, 2};

    void SetUp() override {
        env.folders.programFolder = env.path("program/");
        // Created so the run has the program folder it rotates its log in.
        QDir().mkpath(env.folders.programFolder);
        qputenv("PALVO_RECORD_FILE", record.toUtf8());
        // The library notes the size of each file it is handed as it finds it.
        qputenv("PALVO_RECORD_DETAILS", env.path("no list").toUtf8());
        // Unset so the recording library gives its default result. CancelRequested is global, and
        // an earlier test may have left it set.
        qunsetenv("PALVO_RECORD_RESULT");
        CancelRequested = false;
    }
    // Whatever the outcome, a test must leave no *.jpg and no palvo-run-* entry in the temporary
    // folder.
    void TearDown() override { EXPECT_EQ(preparedInTemp(), QStringList()); }

    QString picture(const QString& name, QSize size) {
        const QString path = pictures.path() + "/" + name;
        // Writes a real JPEG of the given size, so preparation has an image to read and scale.
        EXPECT_TRUE(writeJpeg(path, gradientImage(size.width(), size.height())));
        return path;
    }
    QStringList recorded() const {
        return QString::fromUtf8(fileBytes(record)).split('\n', Qt::SkipEmptyParts);
    }
    // Only the upload calls, without the Present lines the library adds.
    QStringList recordedCalls() const { return recorded().filter("UploadImagesToServer"); }
    // What a run may have left in the temporary folder: prepared files and
    // its own folder.
    static QStringList preparedInTemp() {
        return QDir(TempFolder()).entryList({"*.jpg", "palvo-run-*"}, QDir::Files | QDir::Dirs);
    }
    // The middle picture is either a real JPEG or junk bytes under a .jpg name. The third picture
    // goes on with the ';' marker.
    void listThree(bool middleReadable) {
        list.AddToUploadList(picture("one.jpg", {800, 600}));
        const QString two = pictures.path() + "/two.jpg";
        if (middleReadable)
            picture("two.jpg", {600, 800});
        else
            putFile(two, "not a picture");
        list.AddToUploadList(two);
        list.AddToUploadList(";" + picture("three.jpg", {320, 240}));
    }
};

TEST_F(UploadRunTest, SkippingTheUnreadableMiddlePictureUploadsTheOtherTwoInOrder) {
    listThree(false);
    const QStringList before = list.entries();
    ScriptedMessages messages(true);
    // OK answers the skip question, so the unreadable picture is left out and the run goes on.
    messages.answers = {mrOK};
    const UploadRunResult result = UploadSelectionList(context);

    // The question names the listed path and puts a blank line between its two sentences.
    EXPECT_EQ(messages.asked, QStringList{"Error: " + kSkip1 + before.at(1) + "\n\n" + kSkip2});
    // Prepared in a private folder of the run's own.
    ASSERT_EQ(result.handed.size(), 2);
    const QString tmp = folderOf(result.handed.at(0));
    EXPECT_TRUE(tmp.startsWith(TempFolder() + "palvo-run-")) << tmp.toStdString();
    // One '/' more than the temporary folder, so the run folder sits directly inside it.
    EXPECT_EQ(tmp.count('/'), TempFolder().count('/') + 1);
    ASSERT_EQ(result.handed, (QStringList{tmp + "one.jpg", tmp + "three.jpg"}));
    const QStringList lines = recorded();
    ASSERT_EQ(lines.size(), 3) << lines.join("\n").toStdString();
    // one.jpg, which is 800x600, reaches the library as 640x480, while three.jpg at 320x240 goes
    // at its own size. The width and height lists line up with the files.
    EXPECT_EQ(lines.at(0), "UploadImagesToServer Palvo Sender;1.0.4.3;upload;Upload Images to "
                           "Palvo;" +
                               tmp + "one.jpg|" + tmp + "three.jpg|;0;0;640|320|;480|240|");
    // The files were there for the library, and so was the list of them.
    EXPECT_TRUE(lines.at(1).startsWith("Present " + tmp + "one.jpg "));
    EXPECT_FALSE(lines.at(1).endsWith(" -1"));
    EXPECT_TRUE(lines.at(2).startsWith("Present " + tmp + "three.jpg "));
    EXPECT_FALSE(lines.at(2).endsWith(" -1"));

    EXPECT_EQ(result.outcome, UploadOutcome::Uploaded);
    EXPECT_EQ(result.libraryResult, 2);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(fileBytes(list.listFilePath()), "");
    // Progress counts every listed picture, the skipped one too, from 0/3 to 2/3. The list is
    // emptied before the cursor returns, and the second hide is logged because the cursor change
    // came between the two hides.
    EXPECT_EQ(
        host.events,
        (QStringList{"hourglass",
                     "progress 0/3 Image Upload | Preparing file for upload: one.jpg [Cancel]",
                     "progress 1/3 Image Upload | Preparing file for upload: two.jpg [Cancel]",
                     "progress 2/3 Image Upload | Preparing file for upload: three.jpg [Cancel]",
                     "hide progress", "list emptied", "normal cursor", "hide progress"}));
}

TEST_F(UploadRunTest, AnsweringNoUploadsNothingAndLeavesNoPreparedFile) {
    listThree(false);
    const QStringList before = list.entries();
    ScriptedMessages messages(true);
    // Cancel on the skip question stops the whole run. Nothing reaches the library, the list keeps
    // all three entries, and the picture prepared before it is deleted.
    messages.answers = {mrCancel};
    const UploadRunResult result = UploadSelectionList(context);
    EXPECT_EQ(result.outcome, UploadOutcome::Stopped);
    EXPECT_EQ(messages.asked.size(), 1);
    EXPECT_TRUE(recorded().isEmpty());
    EXPECT_EQ(list.entries(), before);
    EXPECT_EQ(preparedInTemp(), QStringList());
}

TEST_F(UploadRunTest, FailedOrCancelledUploadKeepsTheList) {
    listThree(true);
    const QStringList before = list.entries();
    const QByteArray stored = fileBytes(list.listFilePath());
    ScriptedMessages messages(true);
    // Results 0 and -4 both count as failure. All three files were handed over, yet the list, its
    // file and the events show nothing emptied and no message appears.
    for (const char* code : {"0", "-4"}) {
        SCOPED_TRACE(code);
        qputenv("PALVO_RECORD_RESULT", code);
        const UploadRunResult result = UploadSelectionList(context);
        EXPECT_EQ(result.outcome, UploadOutcome::Failed);
        EXPECT_EQ(result.handed.size(), 3);
        EXPECT_EQ(list.entries(), before);
        EXPECT_EQ(fileBytes(list.listFilePath()), stored);
        EXPECT_FALSE(host.events.contains("list emptied"));
        EXPECT_EQ(preparedInTemp(), QStringList());
    }
    EXPECT_EQ(recordedCalls().size(), 2);
    EXPECT_TRUE(messages.log.isEmpty());
}

TEST_F(UploadRunTest, MissingLibraryIsReportedAndCountsAsFailure) {
    listThree(true);
    const QStringList before = list.entries();
    Uploadiface missing(env.path("nowhere/libQUpload.so"));
    UploadContext c{list, env.settings, config, env.folders, missing, host, 1};
    ScriptedMessages messages(true);
    // The wrapper's -9 comes with one load-error message, and the list stays as it was.
    const UploadRunResult result = UploadSelectionList(c);
    EXPECT_EQ(result.outcome, UploadOutcome::Failed);
    EXPECT_EQ(result.libraryResult, -9);
    EXPECT_EQ(messages.shown, QStringList{kLoadError});
    EXPECT_EQ(list.entries(), before);
}

// The temporary folder is shared: only the run's own folder and the
// folders that dead runs of this user left are the run's to delete.
TEST_F(UploadRunTest, OnlyTheRunsOwnFolderAndThoseOfDeadRunsAreDeleted) {
    const QString tmp = TempFolder();
    const QString mine = env.path("mine");
    ASSERT_TRUE(putFile(mine + "/holiday.jpg", "the user's picture"));
    // A list planted where earlier versions kept theirs, naming the user's picture.
    ASSERT_TRUE(putFile(tmp + "~plvlist.dat", (mine + "/holiday.jpg\r\n").toUtf8()));
    // A link dressed as a run folder, pointing at the user's folder.
    ASSERT_TRUE(QFile::link(mine, tmp + "palvo-run-link00"));
    // A folder of that name that is not private.
    ASSERT_TRUE(putFile(tmp + "palvo-run-open00/kept.jpg", "x"));
    // A run that is still going, in this process or another.
    RunFolder live;
    ASSERT_TRUE(live.isValid());
    ASSERT_TRUE(putFile(live.path() + "being-uploaded.jpg", "x"));
    // What a run that died left: its folder, which nobody holds any more.
    const QString dead = tmp + "palvo-run-dead00/";
    ASSERT_TRUE(putFile(dead + "one.jpg", "left by a crash"));
    ASSERT_TRUE(
        QFile::setPermissions(dead, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    list.AddToUploadList(picture("one.jpg", {800, 600}));
    ScriptedMessages messages(true);
    const UploadRunResult result = UploadSelectionList(context);
    EXPECT_EQ(result.outcome, UploadOutcome::Uploaded);
    // Only the dead run's folder goes. The link and its target, the open folder, the live run's
    // file and the planted list all remain.
    EXPECT_FALSE(QFile::exists(dead));
    EXPECT_EQ(fileBytes(mine + "/holiday.jpg"), "the user's picture");
    EXPECT_TRUE(QFileInfo(tmp + "palvo-run-link00").isSymLink());
    EXPECT_TRUE(QFile::exists(tmp + "palvo-run-open00/kept.jpg"));
    EXPECT_TRUE(QFile::exists(live.path() + "being-uploaded.jpg"));
    EXPECT_TRUE(QFile::exists(tmp + "~plvlist.dat"));

    // Removed by hand, since the link and the open folder would otherwise fail TearDown's check.
    QFile::remove(tmp + "~plvlist.dat");
    QFile::remove(tmp + "palvo-run-link00");
    QDir(tmp + "palvo-run-open00").removeRecursively();
}

TEST_F(UploadRunTest, CancelStopsBeforeTheLibraryAndDeletesWhatWasPreparedAhead) {
    for (int i = 0; i < 6; ++i)
        list.AddToUploadList(picture(QString("p%1.jpg").arg(i), {1200, 900}));
    const QStringList before = list.entries();
    int polls = 0;
    // The second poll sets the global cancel flag before the library has been called.
    host.onProcessEvents = [&] {
        if (++polls == 2)
            CancelRequested = true;
    };
    // With the progress window off, no progress event offers Cancel, yet the flag still stops the
    // run.
    env.settings.ShowDlgProgress = false;
    ScriptedMessages messages(true);
    const UploadRunResult result = UploadSelectionList(context);
    EXPECT_EQ(result.outcome, UploadOutcome::Cancelled);
    EXPECT_TRUE(recorded().isEmpty());
    EXPECT_EQ(list.entries(), before);
    EXPECT_FALSE(host.events.join("\n").contains("[Cancel]"));
    EXPECT_EQ(preparedInTemp(), QStringList());
    // Reset because the flag is global.
    CancelRequested = false;
}

// Cancel confirmed while the last picture is being prepared (the run lets
// window messages through as it waits for it): nothing is uploaded, and the
// picture's end, good or bad, asks nothing.
TEST_F(UploadRunTest, CancelConfirmedWhileTheLastPictureIsPreparedStopsTheRun) {
    const QString large = pictures.path() + "/large.png";
    ASSERT_TRUE(gradientImage(4000, 3000).save(large));
    const QByteArray whole = fileBytes(large);
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "good");
        // A 4000x3000 PNG takes long enough to prepare that the run must wait for it. The damaged
        // pass cuts the file to nine tenths of its bytes.
        ASSERT_TRUE(putFile(large, damaged ? whole.left(whole.size() * 9 / 10) : whole));
        // The cancel has to come while the run waits for the last picture;
        // when that picture happened to be ready already, the run goes again.
        bool cancelledWhileWaiting = false;
        // Up to 20 attempts, because the cancel counts only when it comes during that wait. An
        // attempt in which the picture was already ready must end Uploaded.
        for (int attempt = 0; attempt < 20 && !cancelledWhileWaiting; ++attempt) {
            list.clear();
            list.AddToUploadList(picture("small.jpg", {320, 240}));
            list.AddToUploadList(large);
            QFile::remove(record);
            host.events.clear();
            int callsForLast = 0;
            host.onProcessEvents = [&] {
                // Counts the polls after the last picture's progress line; the second of them sets
                // the cancel.
                if (!host.events.isEmpty() && host.events.last().startsWith("progress 1/2") &&
                    ++callsForLast == 2) {
                    CancelRequested = true;
                    cancelledWhileWaiting = true;
                }
            };
            ScriptedMessages messages(true);
            if (damaged)
                messages.answers = {mrOK}; // skip it, when asked
            const UploadRunResult result = UploadSelectionList(context);
            if (!cancelledWhileWaiting) {
                EXPECT_EQ(result.outcome, UploadOutcome::Uploaded);
                continue;
            }
            EXPECT_EQ(result.outcome, UploadOutcome::Cancelled);
            EXPECT_TRUE(recorded().isEmpty()) << recorded().join("\n").toStdString();
            EXPECT_TRUE(messages.log.isEmpty()) << messages.texts().join("\n").toStdString();
            EXPECT_EQ(list.count(), 2);
        }
        EXPECT_TRUE(cancelledWhileWaiting);
        CancelRequested = false;
    }
}

// The progress window is not modal: the Upload button, the site menu and the
// keys stay within reach while the run prepares. A second upload command
// then does nothing, and every picture goes once.
TEST_F(UploadRunTest, SecondUploadCommandDuringTheRunDoesNothing) {
    list.AddToUploadList(picture("a.jpg", {800, 600}));
    list.AddToUploadList(picture("b.jpg", {640, 480}));
    UploadOutcome nested = UploadOutcome::Uploaded;
    bool nestedRan = false;
    // The hook acts only at the first poll and starts a second command from inside the first.
    host.onProcessEvents = [&] {
        if (nestedRan)
            return;
        nestedRan = true;
        EXPECT_TRUE(UploadCommandRunning());
        nested = btnUploadClick(context).outcome;
    };
    ScriptedMessages messages(true);
    const UploadRunResult result = btnUploadClick(context);
    EXPECT_TRUE(nestedRan);
    // The nested click gets NotStarted. One library call, one settle and one Keypreparation pair
    // show the outer run went only once.
    EXPECT_EQ(nested, UploadOutcome::NotStarted);
    EXPECT_EQ(result.outcome, UploadOutcome::Uploaded);
    ASSERT_EQ(recordedCalls().size(), 1);
    EXPECT_EQ(host.events.count("Keypreparation"), 1);
    EXPECT_EQ(host.events.count("endKeypreparation"), 1);
    EXPECT_EQ(host.events.count("settle"), 1);
    // The gate is released when the command ends.
    EXPECT_FALSE(UploadCommandRunning());
}

TEST_F(UploadRunTest, EverythingSkippedStillCallsTheLibraryWithEmptyLists) {
    const QString bad = pictures.path() + "/bad.png";
    ASSERT_TRUE(putFile(bad, "broken"));
    list.AddToUploadList(bad);
    ScriptedMessages messages(true);
    messages.answers = {mrOK};
    const UploadRunResult result = UploadSelectionList(context);
    // The library is still called, with empty file, width and height fields. The run counts as
    // Failed, and the broken entry stays on the list.
    EXPECT_EQ(recordedCalls(), QStringList{"UploadImagesToServer Palvo Sender;1.0.4.3;upload;"
                                           "Upload Images to Palvo;;0;0;;"});
    EXPECT_EQ(result.outcome, UploadOutcome::Failed);
    EXPECT_EQ(list.entries(), QStringList{bad});
}

TEST_F(UploadRunTest, RunRotatesTheDiagnosticLog) {
    const QString folder = env.folders.programFolder;
    ASSERT_TRUE(putFile(folder + "Log.txt", "current"));
    ASSERT_TRUE(putFile(folder + "Log.old", "previous"));
    ScriptedMessages messages(true);
    (void)UploadSelectionList(context);
    // The run moves Log.txt over Log.old, dropping the older log, and leaves no Log.txt behind.
    EXPECT_EQ(fileBytes(folder + "Log.old"), "current");
    EXPECT_FALSE(QFile::exists(folder + "Log.txt"));
}

TEST_F(UploadRunTest, EmptyListOffersTheFolderAndRunsUnderTheBusyGate) {
    // Given in b, a order; the handed files keep that order rather than being sorted.
    host.folderPictures = {picture("b.jpg", {640, 480}), picture("a.jpg", {400, 300})};
    const QString question = "Confirmation: To upload all of the pictures in this folder, click "
                             "OK, or click \"Cancel\" and select individual pictures to upload.";
    ScriptedMessages messages(true);
    messages.answers = {mrCancel};
    // With an empty list, btnUploadClick settles and then asks about the folder. Cancel ends the
    // command, with settle as the only event.
    EXPECT_EQ(btnUploadClick(context).outcome, UploadOutcome::NotStarted);
    EXPECT_EQ(messages.asked, QStringList{question});
    EXPECT_EQ(host.events, QStringList{"settle"});
    EXPECT_TRUE(recorded().isEmpty());

    host.events.clear();
    messages.answers = {mrOK};
    const UploadRunResult result = btnUploadClick(context);
    EXPECT_EQ(result.outcome, UploadOutcome::Uploaded);
    ASSERT_EQ(result.handed.size(), 2);
    EXPECT_EQ(fileNameOf(result.handed.at(0)), "b.jpg");
    EXPECT_EQ(fileNameOf(result.handed.at(1)), "a.jpg");
    // Settle comes before Keypreparation, endKeypreparation is the last event, and the list is
    // empty after the upload.
    EXPECT_EQ(host.events.first(), "settle");
    EXPECT_EQ(host.events.at(1), "Keypreparation");
    EXPECT_EQ(host.events.last(), "endKeypreparation");
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(UploadRunTest, CancelledSaveChangesEndsTheCommand) {
    list.AddToUploadList(picture("a.jpg", {400, 300}));
    host.settleResult = false;
    ScriptedMessages messages(true);
    // A false settle, as when saving changes is cancelled, ends the command before any question or
    // library call.
    EXPECT_EQ(btnUploadClick(context).outcome, UploadOutcome::NotStarted);
    EXPECT_EQ(host.events, QStringList{"settle"});
    EXPECT_TRUE(recorded().isEmpty());
}

} // namespace
