// The upload run and the command-line upload with the real libQUpload.so and
// the real palvo-service: what the frame finally holds.
#include "qupload/LiveService.h"

#include "foundation/QFileRoutine.h"
#include "support/ScriptedMessages.h"
#include "upload/CameraPhotos.h"
#include "upload/SentRecord.h"
#include "upload/UploadFixtures.h"
#include "upload/UploadPictures.h"
#include "upload/UploadRun.h"

#include <QProcess>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// What a run of the real program's command line printed and returned.
struct CommandLineRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs PSender as cron would: the remembered sign-in, no display.
CommandLineRun RunPSender(const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.remove("DISPLAY");
    pe.insert("QT_QPA_PLATFORM", "xcb");
    p.setProcessEnvironment(pe);
    p.start(QString(PALVO_PROGRAM_DIR) + "/PSender", arguments);
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// A window run signs in once, as the user does before using the command line.
void SignInThroughAWindowRun(test::UploadFolders& env) {
    const QString first = env.path("first/small.jpg");
    ASSERT_TRUE(test::writeJpeg(first, test::noiseImage(300, 200, 1)));
    test::UploadRunAgainstService run(env, {first});
    test::ScriptedMessages messages(true);
    ASSERT_EQ(UploadSelectionList(run.context).outcome, UploadOutcome::Uploaded);
}

// The names of the frame's pictures, in the order received.
QStringList FrameNames(const test::LiveService& service) {
    QStringList names;
    for (const auto& picture : service.framePictures())
        names << picture.name;
    return names;
}

TEST(UploadWithTheService, WindowRunAndCommandLineBothReachTheFrame) {
    test::UploadFolders env;
    test::LiveService service(env.dir.path(), env.path("QUpload.dat"));
    ASSERT_TRUE(service.started());

    // The window's run: three listed pictures, the middle one unreadable and
    // skipped; the user signs in once.
    const QString photos = env.path("photos");
    ASSERT_TRUE(test::putFile(photos + "/a.jpg", test::cameraLikeJpeg(2400, 1800, 1)));
    ASSERT_TRUE(test::putFile(photos + "/b.jpg", "not a picture"));
    ASSERT_TRUE(test::gradientImage(500, 900).save(photos + "/c.png"));
    test::UploadRunAgainstService run(env,
                                      {photos + "/a.jpg", photos + "/b.jpg", photos + "/c.png"});
    {
        test::ScriptedMessages messages(true);
        messages.answers = {mrOK};
        const UploadRunResult result = UploadSelectionList(run.context);
        EXPECT_EQ(result.outcome, UploadOutcome::Uploaded);
        EXPECT_EQ(result.libraryResult, 2);
        EXPECT_EQ(messages.asked.size(), 1);
    }
    EXPECT_EQ(run.driver.signInShown, 1);
    EXPECT_TRUE(run.list.isEmpty());
    EXPECT_EQ(run.host.emptied, 1);

    // The command line, started as cron would: the remembered sign-in, no
    // display.
    const QString folder = env.path("cron");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(test::putFile(folder + QString("/IMG_%1.JPG").arg(i),
                                  test::cameraLikeJpeg(3000, 2000, quint64(10 + i))));
    const CommandLineRun r = RunPSender({"--upload", folder});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Uploaded 3 pictures")) << r.out.toStdString();

    const auto pictures = service.framePictures();
    ASSERT_EQ(pictures.size(), 5);
    const QStringList names = {"a.jpg", "c.jpg", "IMG_0.JPG", "IMG_1.JPG", "IMG_2.JPG"};
    const QSize size(640, 480);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pictures[i].name, names[i]);
        EXPECT_EQ(pictures[i].width, size.width());
        EXPECT_FALSE(pictures[i].bytes.isEmpty());
        EXPECT_LT(pictures[i].bytes.size(), 65499);
        EXPECT_EQ(pictures[i].decodedSize, size);
    }
    // Nothing prepared is left behind by either.
    EXPECT_EQ(test::PreparedLeftovers(), QStringList());
}

// The command line with a frame smaller than the program prepares for: the
// service refuses the large pictures, and the job says so and fails.
TEST(UploadWithTheService, CommandLineReportsPicturesTheServiceRefused) {
    test::UploadFolders env;
    test::LiveService service(env.dir.path(), env.path("QUpload.dat"), {},
                              {"--frame-width", "320", "--frame-height", "240"});
    ASSERT_TRUE(service.started());
    ASSERT_NO_FATAL_FAILURE(SignInThroughAWindowRun(env));

    const QString folder = env.path("cron");
    for (int i = 0; i < 10; ++i) {
        const QSize size = i < 4 ? QSize(300, 200) : QSize(1200, 900); // 4 fit, 6 don't
        ASSERT_TRUE(test::writeJpeg(folder + QString("/IMG_%1.jpg").arg(i),
                                    test::noiseImage(size.width(), size.height(), quint32(i + 2))));
    }
    const CommandLineRun r = RunPSender({"--upload", folder, "--jobs", "1"});
    const QString& out = r.out;
    const QString& err = r.err;
    EXPECT_EQ(r.exitCode, 1) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.contains("Prepared 10 of 10 pictures (0 failed)") &&
                out.contains(" with 1 thread\n"))
        << out.toStdString();
    EXPECT_TRUE(err.contains("Uploaded 4 of 10 pictures; the service refused 6 (upload library "
                             "result 4)"))
        << err.toStdString();
    EXPECT_FALSE(out.contains("Uploaded")) << out.toStdString();
    EXPECT_EQ(service.framePictures().size(), 5);
    EXPECT_EQ(test::PreparedLeftovers(), QStringList());
}

// The run with the sent record: what the service accepted is recorded (and
// read back by a new record, as after a restart), a renamed picture is
// still known, and the question before preparation skips, cancels or sends
// again, the frame holding exactly what was sent.
TEST(UploadWithTheService, SentPicturesAreRecordedAndTheQuestionSkipsThem) {
    test::UploadFolders env;
    test::LiveService service(env.dir.path(), env.path("QUpload.dat"));
    ASSERT_TRUE(service.started());
    const QString photos = env.path("photos");
    for (const char* name : {"a", "b", "c", "d"})
        ASSERT_TRUE(test::writeJpeg(photos + "/" + name + ".jpg",
                                    test::noiseImage(400, 300, quint32(name[0]))));
    SentRecord record(SentRecord::pathIn(env.folders));
    test::UploadRunAgainstService run(env, {photos + "/a.jpg", photos + "/b.jpg"});
    run.context.sent = &record;
    {
        test::ScriptedMessages messages(true);
        ASSERT_EQ(UploadSelectionList(run.context).outcome, UploadOutcome::Uploaded);
    }
    ASSERT_EQ(service.framePictures().size(), 2);

    // A new record reads the file: both pictures, sent to this service.
    SentRecord restarted(record.filePath());
    ASSERT_TRUE(restarted.load());
    ASSERT_EQ(restarted.count(), 2);
    const SentEntry& a = restarted.entries().front();
    EXPECT_EQ(a.source, photos + "/a.jpg");
    EXPECT_EQ(a.sourceHash, FileContentHash(photos + "/a.jpg"));
    EXPECT_EQ(a.jpegHash, ContentHash(service.framePictures().front().bytes));
    EXPECT_TRUE(a.service.startsWith("http://127.0.0.1:")) << a.service.toStdString();
    const QString date = sentDateText(restarted.entries().back().sentTime());

    // a.jpg renamed is still known.
    const QString renamed = photos + "/renamed a.jpg";
    ASSERT_TRUE(QFile::rename(photos + "/a.jpg", renamed));
    struct Step {
        QStringList listed;
        int choice;
        QString question;
        UploadOutcome outcome;
        QStringList listAfter;
        QStringList onTheFrame; // names, in the order received
    };
    const QStringList two = {"a.jpg", "b.jpg"};
    const Step steps[] = {
        // Cancel: nothing sent, nothing changed.
        {{renamed, photos + "/c.jpg"},
         CancelUpload,
         "1 of the 2 pictures to upload was sent to the frame before, on " + date + ".",
         UploadOutcome::Cancelled,
         {renamed, photos + "/c.jpg"},
         two},
        // Skipped: the rest is sent; the list is emptied by the upload.
        {{renamed, photos + "/b.jpg", photos + "/c.jpg"},
         SkipSent,
         "2 of the 3 pictures to upload were sent to the frame before, last on " + date + ".",
         UploadOutcome::Uploaded,
         {},
         two + QStringList{"c.jpg"}},
        // All skipped: nothing sent, the list emptied of them.
        {{photos + "/b.jpg", photos + "/c.jpg"},
         SkipSent,
         "All 2 pictures to upload were sent to the frame before, last on ",
         UploadOutcome::Skipped,
         {},
         two + QStringList{"c.jpg"}},
        // Sent again: the frame already had it; the record keeps one entry.
        {{photos + "/b.jpg", photos + "/d.jpg"},
         SendAgain,
         "1 of the 2 pictures to upload was sent to the frame before, on ",
         UploadOutcome::Uploaded,
         {},
         two + QStringList{"c.jpg", "d.jpg"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.question.toStdString());
        run.list.clear();
        for (const QString& picture : step.listed)
            run.list.AddToUploadList(picture);
        test::ScriptedMessages messages(true);
        messages.choices = {step.choice};
        const UploadRunResult result = UploadSelectionList(run.context);
        EXPECT_EQ(result.outcome, step.outcome);
        ASSERT_EQ(messages.asked.size(), 1);
        EXPECT_TRUE(messages.log.front().text.startsWith(step.question))
            << messages.log.front().text.toStdString();
        ASSERT_EQ(messages.choiceButtons.size(), 1);
        EXPECT_EQ(messages.choiceButtons.front().first(), "Send Again");
        EXPECT_EQ(messages.choiceButtons.front().last(), "Cancel");
        EXPECT_EQ(run.list.entries(), step.listAfter);
        EXPECT_EQ(FrameNames(service), step.onTheFrame);
    }
    // a, b, c, d: b sent again is one entry, the newest.
    SentRecord after(record.filePath());
    ASSERT_TRUE(after.load());
    ASSERT_EQ(after.count(), 4);
    EXPECT_EQ(after.entries().back().source, photos + "/d.jpg");
    EXPECT_EQ(after.entries().at(2).source, photos + "/b.jpg");
    EXPECT_EQ(test::PreparedLeftovers(), QStringList());
}

// --skip-sent of the command line, against the live service with the real
// program: pictures sent before are named on standard error and left out,
// a renamed one too; without it everything goes as before.
TEST(UploadWithTheService, CommandLineSkipSentLeavesOutPicturesSentBefore) {
    test::UploadFolders env;
    test::LiveService service(env.dir.path(), env.path("QUpload.dat"));
    ASSERT_TRUE(service.started());
    ASSERT_NO_FATAL_FAILURE(SignInThroughAWindowRun(env));

    const QString folder = env.path("cron");
    auto put = [&](int i) {
        return test::writeJpeg(folder + QString("/IMG_%1.jpg").arg(i),
                               test::noiseImage(500, 400, quint32(20 + i)));
    };
    ASSERT_TRUE(put(0) && put(1));

    // Nothing was sent from here before: --skip-sent sends both.
    CommandLineRun r = RunPSender({"--upload", "--skip-sent", folder});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("skipped")) << r.err.toStdString();
    EXPECT_EQ(FrameNames(service), (QStringList{"small.jpg", "IMG_0.jpg", "IMG_1.jpg"}));
    // The record of the data folder the window uses has both.
    SentRecord record(SentRecord::pathIn(ResolveProgramFolders()));
    ASSERT_TRUE(record.load());
    const auto sent0 = record.lookup(folder + "/IMG_0.jpg");
    const auto sent1 = record.lookup(folder + "/IMG_1.jpg");
    ASSERT_TRUE(sent0 && sent1);
    const QString date0 = sentDateText(sent0->sentTime());
    const QString date1 = sentDateText(sent1->sentTime());

    // One new picture, one renamed: only the new one goes.
    ASSERT_TRUE(put(2));
    ASSERT_TRUE(QFile::rename(folder + "/IMG_1.jpg", folder + "/renamed.jpg"));
    r = RunPSender({"--upload", folder, "--skip-sent"});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith("skipped, sent on " + date0 + ": " + folder + "/IMG_0.jpg\n" +
                                 "skipped, sent on " + date1 + ": " + folder + "/renamed.jpg\n"))
        << r.err.toStdString();
    EXPECT_EQ(r.err.count("skipped"), 2);
    EXPECT_TRUE(r.out.contains("Uploaded 1 picture")) << r.out.toStdString();
    EXPECT_EQ(FrameNames(service),
              (QStringList{"small.jpg", "IMG_0.jpg", "IMG_1.jpg", "IMG_2.jpg"}));

    // Everything sent before: nothing to do, and that is no failure.
    r = RunPSender({"--upload", "--skip-sent", folder});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(r.err.count("skipped, sent on "), 3) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Nothing to upload: every picture was sent before."))
        << r.out.toStdString();
    EXPECT_EQ(FrameNames(service).size(), 4);

    // Without it, every picture goes to the library, as it always did.
    r = RunPSender({"--upload", folder});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Uploaded 3 pictures")) << r.out.toStdString();
    EXPECT_FALSE(r.err.contains("skipped")) << r.err.toStdString();
    EXPECT_EQ(test::PreparedLeftovers(), QStringList());
}

// A home where nobody has signed in, driven as a script drives it: --upload
// names the way forward, a wrong password keeps nothing, --sign-in with the
// password on standard input keeps the token, --upload then sends, and a
// second --upload counts the pictures the frame already had.
TEST(UploadWithTheService, ScriptSignsInThenUploadsInAFreshHome) {
    test::UploadFolders env;
    test::LiveService service(env.dir.path(), env.path("QUpload.dat"));
    ASSERT_TRUE(service.started());
    const QString home = env.path("home");
    const QString state = home + "/.config/Palvo/QUpload.json";
    ASSERT_TRUE(QDir().mkpath(home));
    const QString folder = env.path("cron");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(test::writeJpeg(folder + QString("/IMG_%1.jpg").arg(i),
                                    test::noiseImage(800, 600, quint32(20 + i))));

    struct Run {
        int code = -1;
        QString out, err;
    };
    // stdinText goes to standard input through a pipe, stdinFile instead of it.
    const auto run = [&](const QStringList& args, const QByteArray& stdinText = {},
                         const QString& stdinFile = {}) {
        QProcess p;
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.remove("DISPLAY");
        pe.insert("QT_QPA_PLATFORM", "xcb");
        pe.insert("HOME", home);
        pe.insert("XDG_CONFIG_HOME", home + "/.config");
        p.setProcessEnvironment(pe);
        if (!stdinFile.isEmpty())
            p.setStandardInputFile(stdinFile);
        p.start(QString(PALVO_PROGRAM_DIR) + "/PSender", args);
        p.write(stdinText);
        p.closeWriteChannel();
        Run r;
        EXPECT_TRUE(p.waitForFinished(120000));
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    };

    Run r = run({"--upload", folder});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("QUpload: Signing in to the Palvo service needs a window.\n") &&
                r.err.contains("sign in once with PSender --sign-in"))
        << r.err.toStdString();

    // The --user form with the password in a file, wrong.
    ASSERT_TRUE(test::putFile(env.path("password"), "not the password\n"));
    r = run({"--sign-in", "--user", test::kServiceUser}, {}, env.path("password"));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("The Palvo service did not sign in demo")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(state));
    // Missing lines are a usage error; nothing is sent.
    r = run({"--sign-in"}, "demo\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "No password on standard input\n");

    // The user name and the password, a line each, through a pipe.
    const QByteArray password = test::kServicePassword;
    r = run({"--sign-in"}, "demo\r\n" + password + "\n");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Signed in to the Palvo service as demo;")) << r.out.toStdString();
    const QByteArray kept = test::fileBytes(state);
    EXPECT_TRUE(kept.contains("\"token\"") && !kept.contains(password)) << kept.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(state).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE((r.out + r.err).contains(password));

    r = run({"--upload", folder});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("\nUploaded 3 pictures (upload library result 3)\n"))
        << r.out.toStdString();

    // One more picture: all four go, three of them the frame had.
    ASSERT_TRUE(test::writeJpeg(folder + "/IMG_3.jpg", test::noiseImage(800, 600, 23)));
    r = run({"--upload", folder});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    QStringList had;
    for (int i = 0; i < 3; ++i)
        had << QFileInfo(folder + QString("/IMG_%1.jpg").arg(i)).absoluteFilePath() +
                   "\tthe frame already had this picture";
    EXPECT_TRUE(r.out.contains(had.join('\n') +
                               "\nUploaded 4 pictures, of which 3 the frame already had "
                               "(upload library result 4)\n"))
        << r.out.toStdString();
    EXPECT_EQ(service.framePictures().size(), 4);
    EXPECT_EQ(test::PreparedLeftovers(), QStringList());
}

} // namespace
