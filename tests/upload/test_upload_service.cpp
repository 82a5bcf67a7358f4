// The upload run and the command-line upload with the real libQUpload.so and
// the real palvo-service: what the frame finally holds.
#include "qupload/LiveService.h"

#include "foundation/QFileRoutine.h"
#include "support/ScriptedMessages.h"
#include "upload/CameraPhotos.h"
#include "upload/UploadFixtures.h"
#include "upload/UploadPictures.h"
#include "upload/UploadRun.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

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
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.remove("DISPLAY");
    pe.insert("QT_QPA_PLATFORM", "xcb");
    p.setProcessEnvironment(pe);
    p.start(QString(PALVO_PROGRAM_DIR) + "/PSender", {"--upload", folder});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString() << p.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("Uploaded 3 pictures")) << out.toStdString();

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
    // A window run signs in once, as the user does before using the command line.
    const QString first = env.path("first/small.jpg");
    ASSERT_TRUE(test::writeJpeg(first, test::noiseImage(300, 200, 1)));
    test::UploadRunAgainstService run(env, {first});
    {
        test::ScriptedMessages messages(true);
        ASSERT_EQ(UploadSelectionList(run.context).outcome, UploadOutcome::Uploaded);
    }

    const QString folder = env.path("cron");
    for (int i = 0; i < 10; ++i) {
        const QSize size = i < 4 ? QSize(300, 200) : QSize(1200, 900); // 4 fit, 6 don't
        ASSERT_TRUE(test::writeJpeg(folder + QString("/IMG_%1.jpg").arg(i),
                                    test::noiseImage(size.width(), size.height(), quint32(i + 2))));
    }
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.remove("DISPLAY");
    pe.insert("QT_QPA_PLATFORM", "xcb");
    p.setProcessEnvironment(pe);
    p.start(QString(PALVO_PROGRAM_DIR) + "/PSender", {"--upload", folder, "--jobs", "1"});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << out.toStdString() << err.toStdString();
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

} // namespace
