/*
 * Tests the command-line job of PSender, from the parsing of its arguments and the gathering of
 * its inputs up to runs of the built program itself. The pure functions are checked with tables of
 * cases. The CommandLineProgram fixture starts PSender with no display as a child process. Each
 * test then reads the exit code, one tab-separated standard output line per prepared picture plus
 * a summary, and one standard error line per failure. Sign-in runs on a pseudo terminal, so that
 * what the terminal echoes can be checked.
 */
#include <gtest/gtest.h>

#include "foundation/QFileRoutine.h"
#include "upload/CameraPhotos.h"
#include "upload/CommandLineJob.h"
#include "upload/PalvoFile.h"
#include "upload/RunFolder.h"
#include "upload/UploadPictures.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <vector>

using namespace palvo;
using namespace palvo::test;

namespace {

using Mode = CommandLineRequest::Mode;

// Each row gives the arguments and the whole expected request. The mode is still set when an error
// is reported, jobs stays 0 unless given, a lone "--" makes the next word an input even if it
// looks like an option, and "--help" wins over the mode while the inputs seen so far are kept.
TEST(CommandLineJob, ParsesModesOptionsAndUsageErrors) {
    const struct {
        QStringList args;
        Mode mode;
        QStringList inputs;
        QString out;
        int jobs;
        QString error;
    } cases[] = {
        {{"--prepare", "a", "b", "--out", "o"}, Mode::Prepare, {"a", "b"}, "o", 0, ""},
        {{"--prepare", "--out=o", "--jobs", "2", "a"}, Mode::Prepare, {"a"}, "o", 2, ""},
        {{"--upload", "--", "--odd name"}, Mode::Upload, {"--odd name"}, "", 0, ""},
        {{"--upload", "a", "--help"}, Mode::Help, {"a"}, "", 0, ""},
        {{"--prepare", "a"}, Mode::Prepare, {"a"}, "", 0, "--prepare needs --out DIR"},
        {{"--upload", "a", "--out", "o"},
         Mode::Upload,
         {"a"},
         "o",
         0,
         "--out belongs to --prepare"},
        {{"--upload"}, Mode::Upload, {}, "", 0, "No folder or picture given"},
        {{"--upload", "a", "--jobs", "0"},
         Mode::Upload,
         {"a"},
         "",
         0,
         "--jobs needs a number from 1 to 64, not \"0\""},
        {{"--upload", "a", "--fast"}, Mode::Upload, {"a"}, "", 0, "Unknown option --fast"},
        {{"--prepare", "a", "--out"}, Mode::Prepare, {"a"}, "", 0, "--out needs a value"},
    };
    // The joined arguments name the failing row, because the table has no other label.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandLineRequest r = parseCommandLineJob(c.args);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.inputs, c.inputs);
        EXPECT_EQ(r.outDir, c.out);
        EXPECT_EQ(r.jobs, c.jobs);
        EXPECT_EQ(r.error, c.error);
    }
}

// --user takes its value as the next word or after "=". A missing value and an empty one after "="
// give different errors, and --user is refused outside sign-in just as --jobs is refused inside
// it.
TEST(CommandLineJob, ParsesSignIn) {
    const struct {
        QStringList args;
        Mode mode;
        QString user;
        QString error;
    } cases[] = {
        {{"--sign-in"}, Mode::SignIn, "", ""},
        {{"--sign-in", "--user", "demo"}, Mode::SignIn, "demo", ""},
        {{"--sign-in", "--user=the family"}, Mode::SignIn, "the family", ""},
        {{"--sign-in", "--user"}, Mode::SignIn, "", "--user needs a value"},
        {{"--sign-in", "--user="}, Mode::SignIn, "", "--user needs a name"},
        {{"--sign-in", "photos"}, Mode::SignIn, "", "--sign-in takes no folders or pictures"},
        {{"--sign-in", "--jobs", "2"}, Mode::SignIn, "", "Unknown option --jobs"},
        {{"--sign-in", "--help"}, Mode::Help, "", ""},
        {{"--upload", "a", "--user", "demo"}, Mode::Upload, "", "Unknown option --user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandLineRequest r = parseCommandLineJob(c.args);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.user, c.user);
        EXPECT_EQ(r.error, c.error);
        // Only a request that stayed in sign-in mode is checked for no inputs; the Help row is
        // not.
        if (r.mode == Mode::SignIn) {
            EXPECT_TRUE(r.inputs.isEmpty());
        }
    }
}

TEST(CommandLineJob, FoldersGiveTheirPicturesByNameAndBadInputsAreNamed) {
    QTemporaryDir dir;
    const QString d = dir.path();
    for (const char* name : {"b.JPG", "a.png", "C.tif", "notes.txt", "sub/d.jpg"})
        ASSERT_TRUE(putFile(d + "/photos/" + name, "x"));
    ASSERT_TRUE(QDir().mkpath(d + "/empty"));
    const JobInputs inputs = collectJobInputs(
        {d + "/photos", d + "/photos/notes.txt", d + "/missing.jpg", d + "/empty"});
    EXPECT_EQ(inputs.pictures, (QStringList{d + "/photos/a.png", d + "/photos/b.JPG",
                                            d + "/photos/C.tif", d + "/photos/notes.txt"}));
    EXPECT_EQ(inputs.problems, (QStringList{d + "/missing.jpg: no such file or folder",
                                            d + "/empty: no pictures in this folder"}));
}

TEST(CommandLineJob, OutputNamesAreFixedInListOrder) {
    EXPECT_EQ(preparedOutputNames({"/a/x.png", "/b/x.jpg", "/c/x.PNG", "/a/y.jpeg"}, "/out"),
              (QStringList{"/out/x.jpg", "/out/x_2.jpg", "/out/x_3.jpg", "/out/y.jpeg"}));
}

// The program itself, as cron would start it: no display at all.
class CommandLineProgram : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The space in the folder name makes every run carry a path that must survive as one argument.
    QString photos = dir.path() + "/Family photos";
    QString out = dir.path() + "/out";

    // code is -1 when the program did not end normally, out holds the non-empty lines of standard
    // output, and err holds standard error as it came.
    struct Run {
        int code = -1;
        QStringList out;
        QString err;
    };
    // shell: commands run before the program in the same shell (limits).
    Run run(const QStringList& args, const QProcessEnvironment& extra = {},
            const QString& shell = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With no display variables and the xcb platform forced, any attempt to open a window
        // fails, so a run passes only if the job never needs one.
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "xcb"); // a window would need a display
        for (const QString& key : extra.keys())
            env.insert(key, extra.value(key));
        p.setProcessEnvironment(env);
        const QString program = QString(PALVO_PROGRAM_DIR) + "/PSender";
        if (shell.isEmpty())
            p.start(program, args);
        else
            p.start("/bin/sh", QStringList{"-c", shell + "; exec \"$0\" \"$@\"", program} + args);
        // A run that takes longer than 240 seconds fails the test, and its exit code is read
        // anyway.
        EXPECT_TRUE(p.waitForFinished(240000));
        Run r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }
    // An upload library configuration without a service address: the
    // library refuses every upload (-6).
    QProcessEnvironment withoutService() {
        const QString config = dir.path() + "/QUpload.dat";
        // The configuration lives in the test's temporary folder and is handed over only through
        // QUPLOAD_CONFIG, so no other run sees it.
        EXPECT_TRUE(putFile(config, "[General]\r\n[Service]\r\nSERVER=\r\n"));
        QProcessEnvironment extra;
        extra.insert("QUPLOAD_CONFIG", config);
        return extra;
    }
    // Camera photos (some shot upright), a PNG scan, a broken file and a
    // text file that is not a picture file at all.
    QStringList makeFolder() {
        QStringList names;
        // Files IMG_100.JPG to IMG_107.JPG are 2400x1600 and seeded with their index. Those with i
        // = 1, 4 and 7 carry orientation 6 and the rest orientation 1. notes.txt is left out of
        // the returned names because no output is expected for it.
        for (int i = 0; i < 8; ++i) {
            const QString name = QString("IMG_%1.JPG").arg(100 + i);
            EXPECT_TRUE(putFile(photos + "/" + name,
                                cameraLikeJpeg(2400, 1600, quint64(i), i % 3 == 1 ? 6 : 1)));
            names << name;
        }
        EXPECT_TRUE(gradientImage(900, 700).save(photos + "/scan.png"));
        names << "scan.png";
        EXPECT_TRUE(putFile(photos + "/notes.txt", "shopping list"));
        return names;
    }
};

TEST_F(CommandLineProgram, PreparesAFolderInOrderAndReportsTheBrokenPicture) {
    QStringList names = makeFolder();
    const QByteArray camera = cameraLikeJpeg(2400, 1600, 99);
    // A third of a valid camera JPEG, so the decoding fails part way through.
    ASSERT_TRUE(putFile(photos + "/IMG_103b.JPG", camera.left(camera.size() / 3)));

    const Run r = run({"--prepare", photos, "--out", out, "--jobs", "2"});
    // One failed picture is enough for exit code 1, while the other pictures are still prepared.
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(photos + "/IMG_103b.JPG: cannot prepare: ")) << r.err.toStdString();
    ASSERT_EQ(r.out.size(), names.size() + 1) << r.out.join('\n').toStdString();
    // Standard output follows the case-insensitive name order even with two jobs working in
    // parallel, so line i belongs to names[i].
    names.sort(Qt::CaseInsensitive);
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        // The five fields are the source, the output path, the size, the quality after a
        // two-character prefix, and the byte count.
        const QStringList fields = r.out[i].split('\t');
        ASSERT_EQ(fields.size(), 5);
        EXPECT_EQ(fields[0], photos + "/" + names[i]);
        const QString output = palvoTargetName(names[i], out + "/");
        EXPECT_EQ(fields[1], output);
        // Every picture comes out 640x480, including the ones tagged with orientation 6 and the
        // 900x700 scan.
        EXPECT_EQ(fields[2], "640x480");
        const int quality = fields[3].mid(2).toInt();
        EXPECT_GE(quality, 1);
        EXPECT_LE(quality, 100);
        const QByteArray bytes = fileBytes(output);
        EXPECT_EQ(fields[4], QString("%1 bytes").arg(bytes.size()));
        // Each prepared file stays below 65499 bytes, and the header read back from the bytes on
        // disk must match the size field.
        EXPECT_LT(bytes.size(), 65499);
        JpegHeader header;
        ASSERT_TRUE(readJpegHeader(bytes, header));
        EXPECT_EQ(QSize(header.width, header.height), QSize(640, 480));
        EXPECT_FALSE(header.progressive);
    }
    // The summary counts 9 prepared of the 10 pictures, including the broken one, while notes.txt
    // is not counted at all.
    EXPECT_TRUE(r.out.last().startsWith(
        QString("Prepared %1 of %2 pictures (1 failed)").arg(names.size()).arg(names.size() + 1)))
        << r.out.last().toStdString();
    // The broken picture leaves no file in the output folder.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), names.size());

    // Without the broken file, a second run replaces the files and succeeds.
    QFile::remove(photos + "/IMG_103b.JPG");
    // The same file count after the second run shows that existing outputs are replaced rather
    // than given _2 names.
    const Run again = run({"--prepare", photos, "--out", out});
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), names.size());
}

// A write that fails says why, in the system's words, on the picture's one line.
TEST_F(CommandLineProgram, AFailedWriteSaysWhy) {
    // Noise keeps the prepared JPEG large, so it cannot fit within the file size limit.
    ASSERT_TRUE(writeJpeg(photos + "/noise.jpg", noiseImage(800, 600, 5)));
    // Files may not grow past 4 blocks: the prepared picture can't be written.
    const Run r =
        run({"--prepare", photos + "/noise.jpg", "--out", out}, {}, "trap '' XFSZ; ulimit -f 4");
    EXPECT_EQ(r.code, 1);
    const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << r.err.toStdString();
    EXPECT_EQ(lines[0], photos + "/noise.jpg: cannot prepare: Could not write " + out +
                            "/noise.jpg: File too large");
    // Hidden files are listed too, so no partial or temporary file may be left behind.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A 16 x 16 grey TIFF carrying a private tag no reader knows (65000), with
// its strip of pixels cut to `keep` bytes.
QByteArray tiffWithPrivateTag(int keep = 256) {
    QByteArray out("II*\0", 4);
    // Writes v little-endian in the given number of bytes, matching the "II" byte order of the
    // header.
    const auto put = [&out](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    // The first directory starts right after the 8-byte header.
    put(8, 4);
    const quint16 tags[][3] = {{256, 3, 16},  {257, 3, 16}, {258, 3, 8}, {259, 3, 1},
                               {262, 3, 1},   {273, 4, 0},  {277, 3, 1}, {278, 3, 16},
                               {279, 4, 256}, {65000, 3, 7}};
    const int count = int(std::size(tags));
    // The pixels follow the directory: 8 header bytes, 2 count bytes, 12 bytes per entry and 4 for
    // the next-directory offset. With 10 entries that is 8 + 2 + 120 + 4 = 134.
    const quint32 pixels = 8 + 2 + quint32(count) * 12 + 4;
    put(quint32(count), 2);
    for (const auto& t : tags) {
        put(t[0], 2);
        put(t[1], 2);
        put(1, 4);
        // Each entry holds a single value. The entry tagged 273 gets the computed pixel offset
        // instead of its table value.
        put(t[0] == 273 ? pixels : t[2], 4);
    }
    // A next-directory offset of 0 ends the chain.
    put(0, 4);
    // With keep = 256 the strip is as long as entry 279 declares; with 40 it stops short.
    for (int i = 0; i < keep; ++i)
        out += char(i);
    return out;
}

TEST_F(CommandLineProgram, EveryBadPictureGetsOneLineOnStandardErrorAndAGoodOneNone) {
    // The image libraries have remarks about all of these (an unknown tag,
    // a strip cut short, a PNG cut short, a PNG with a damaged chunk); none
    // may reach standard error between the program's own lines.
    ASSERT_TRUE(putFile(photos + "/a private tag.tif", tiffWithPrivateTag()));
    // The same file with a strip of 40 of its 256 bytes.
    ASSERT_TRUE(putFile(photos + "/b cut strip.tif", tiffWithPrivateTag(40)));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(gradientImage(300, 200).save(&buffer, "png"));
    }
    // A valid PNG cut in half.
    ASSERT_TRUE(putFile(photos + "/c cut.png", png.left(png.size() / 2)));
    QByteArray badChunk = png;
    badChunk[40] = char(badChunk[40] ^ 0x5A); // a chunk name after the header is damaged
    ASSERT_TRUE(putFile(photos + "/d damaged.png", badChunk));

    const Run r = run({"--prepare", photos, "--out", out, "--jobs", "2"});
    EXPECT_EQ(r.code, 1);
    const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
    // Exactly three lines: the private-tag TIFF adds none, even though a library may warn about
    // its unknown tag. The failures appear in name order b, c, d.
    ASSERT_EQ(lines.size(), 3) << r.err.toStdString();
    EXPECT_TRUE(lines[0].startsWith(photos + "/b cut strip.tif: cannot prepare: "))
        << r.err.toStdString();
    EXPECT_TRUE(lines[1].startsWith(photos + "/c cut.png: cannot prepare: "))
        << r.err.toStdString();
    EXPECT_TRUE(lines[2].startsWith(photos + "/d damaged.png: cannot prepare: "))
        << r.err.toStdString();
    // The TIFF with the unknown tag is prepared, and it sorts first.
    EXPECT_TRUE(r.out.first().startsWith(photos + "/a private tag.tif\t"))
        << r.out.join('\n').toStdString();
}

TEST_F(CommandLineProgram, UsageErrorsAndMissingInputsAreClear) {
    // A usage error gives exit code 2, with the reason followed by the usage text.
    Run r = run({"--prepare", photos});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.startsWith("--prepare needs --out DIR\nUsage: PSender --prepare"));
    // A missing input is also exit code 2, and it stops the run before the output folder is made.
    r = run({"--prepare", dir.path() + "/nothing here", "--out", out});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(dir.path() + "/nothing here: no such file or folder"));
    EXPECT_FALSE(QFile::exists(out));
    // Never into the folder of the pictures: a name could meet an original.
    ASSERT_TRUE(putFile(photos + "/a.jpg", "the original"));
    ASSERT_TRUE(gradientImage(100, 100).save(photos + "/a.png"));
    // The output folder is the pictures' own folder, given with a trailing slash. a.png would
    // become a.jpg there and overwrite the file already in place.
    r = run({"--prepare", photos + "/a.png", "--out", photos + "/"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains("holds the pictures themselves")) << r.err.toStdString();
    EXPECT_EQ(fileBytes(photos + "/a.jpg"), "the original");
}

TEST_F(CommandLineProgram, UploadHandsThePicturesOverAndAlwaysCleansUp) {
    makeFolder();
    // The library refuses; the job says so and leaves nothing behind.
    const Run r = run({"--upload", photos}, withoutService());
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("The upload did not succeed (upload library result -6)"))
        << r.err.toStdString();
    // The whole shared temporary folder is checked, so any JPEG or run folder left there by
    // anything else also fails this.
    EXPECT_EQ(
        QDir(TempFolder()).entryList({"*.jpg", "*.JPG", "palvo-run-*"}, QDir::Files | QDir::Dirs),
        QStringList());
}

// The temporary folder is shared: a list left there by anyone, and a run
// going on at the same time, lose nothing to the job.
TEST_F(CommandLineProgram, UploadTouchesNothingOutsideItsOwnFolder) {
    makeFolder();
    const QString mine = dir.path() + "/mine/holiday.jpg";
    ASSERT_TRUE(putFile(mine, "the user's picture"));
    // Both list files name the user's picture, so a job that acted on a list it did not write
    // would touch that picture.
    for (const char* planted : {"~plvlist-cmd.dat", "~plvlist.dat"})
        ASSERT_TRUE(putFile(TempFolder() + planted, (mine + "\r\n").toUtf8()));
    // Another run, from the window or the command line, still uploading.
    RunFolder other;
    ASSERT_TRUE(other.isValid());
    ASSERT_TRUE(putFile(other.path() + "IMG_100.JPG", "being uploaded"));

    const Run r = run({"--upload", photos}, withoutService());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(fileBytes(mine), "the user's picture");
    EXPECT_EQ(fileBytes(other.path() + "IMG_100.JPG"), "being uploaded");
    // The job's own run folder is gone, and the other run's folder is the only one left.
    EXPECT_EQ(QDir(TempFolder()).entryList({"palvo-run-*"}, QDir::Dirs),
              QStringList{fileNameOf(ExcludeTrailingSeparator(other.path()))});
}

// On a terminal: the user name is asked and shown as typed, the password is
// asked and never shown, and the terminal shows what is typed again after,
// also when Ctrl+C ends the program at the password.
TEST_F(CommandLineProgram, SignInOnATerminalHidesThePassword) {
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.remove("DISPLAY");
    pe.insert("QT_QPA_PLATFORM", "xcb");
    pe.insert("QUPLOAD_CONFIG", withoutService().value("QUPLOAD_CONFIG"));
    // The environment and argument strings are built before forking, so the child only has to call
    // execve and _exit; envBytes owns the bytes that envp points into.
    std::vector<QByteArray> envBytes;
    for (const QString& variable : pe.toStringList())
        envBytes.push_back(variable.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& b : envBytes)
        envp.push_back(b.data());
    envp.push_back(nullptr);
    QByteArray program = QByteArray(PALVO_PROGRAM_DIR) + "/PSender";
    char signIn[] = "--sign-in";
    char* argv[] = {program.data(), signIn, nullptr};

    // "hunter2\n" completes the password, so the program goes on to find no service and exits with
    // 1. "hunt" followed by \x03 is Ctrl+C, which the terminal turns into SIGINT while the
    // password is being typed.
    const struct {
        const char* password; // what is typed at the password prompt
        bool interrupted;     // ended by SIGINT, else exit code 1
        const char* shown;    // what the terminal shows, besides the prompts
    } cases[] = {
        {"hunter2\n", false, "No Palvo service is configured"},
        {"hunt\x03", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        int master = -1;
        // The child gets the pseudo terminal as its controlling terminal, and the parent reads and
        // types through master.
        const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::execve(argv[0], argv, envp.data());
            ::_exit(127);
        }
        QByteArray seen;
        // Reads what the terminal shows until text appears; empty text: until the program is gone.
        const auto showUntil = [&](const QByteArray& text) {
            while (text.isEmpty() || !seen.contains(text)) {
                pollfd p{master, POLLIN, 0};
                if (::poll(&p, 1, 60000) <= 0)
                    return false;
                char buffer[256];
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n <= 0)
                    return text.isEmpty();
                seen.append(buffer, n);
            }
            return true;
        };
        const auto type = [&](const char* keys) {
            ASSERT_EQ(::write(master, keys, std::strlen(keys)), ssize_t(std::strlen(keys)));
        };
        EXPECT_TRUE(showUntil("Palvo user name: "));
        type("demo\n");
        EXPECT_TRUE(showUntil("Palvo password: "));
        type(c.password);
        EXPECT_TRUE(showUntil({})); // to the end
        int status = 0;
        // The child is reaped before the terminal settings are read, so they are the ones the
        // program left behind.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        termios after{};
        // The settings read through master are the pseudo terminal's own, which the program
        // changed through its side; ECHO must be on again even after SIGINT.
        ASSERT_EQ(::tcgetattr(master, &after), 0);
        ::close(master);

        if (c.interrupted)
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        // The typed name is echoed, and the terminal turns the newline into "\r\n" on output.
        EXPECT_TRUE(seen.contains("Palvo user name: demo\r\n")) << seen.toStdString();
        // "hunt" begins both passwords, so its absence shows that nothing of the password was
        // echoed.
        EXPECT_FALSE(seen.contains("hunt")) << seen.toStdString();
        // For the interrupted case shown is empty, which every output contains, so only the exit
        // status and the echo checks apply there.
        EXPECT_TRUE(seen.contains(c.shown)) << seen.toStdString();
        EXPECT_TRUE(after.c_lflag & ECHO);
    }
}

} // namespace
