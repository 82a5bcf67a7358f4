/*
 * Checks how a chosen picture becomes the desktop wallpaper. DesktopFamilyOf picks a desktop
 * family from the session's two desktop names. CommandWallpaperDesktop turns a picture path and a
 * WallpaperStyle into runs of that family's command-line tool. SetWallpaper writes the picture
 * through a given writer and then tells a desktop object. RecordingRunner takes the place of the
 * real tools: it logs each command line and answers just enough for the desktop code to read back
 * what it set, while the SetWallpaperFile fixture drives SetWallpaper with a temporary folder, a
 * recording desktop and scripted messages.
 */
#include <gtest/gtest.h>

#include "files/RecordingDesktop.h"
#include "files/Wallpaper.h"
#include "support/ScriptedMessages.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

using namespace palvo;

namespace {

// The desktops' tools as far as the wallpaper goes: every run is recorded;
// gsettings keeps what it is given (or forgets it, as a session without a
// settings service does), xfconf-query lists the properties it was given.
class RecordingRunner : public CommandRunner {
public:
    // Each call is logged before anything else, so even a tool listed in missing appears in runs;
    // such a tool returns a result that never finished and has no output.
    CommandResult run(const QString& program, const QStringList& arguments) override {
        runs << (QStringList{program} + arguments).join(' ');
        CommandResult result;
        if (missing.contains(program))
            return result;
        result.finished = true;
        result.exitCode = 0;
        // A set keeps its value under "schema key", the same key a later get looks up; with
        // forgetful on the value is dropped, so the get replies with empty quotes.
        if (program == "gsettings" && arguments.value(0) == "set" && !forgetful)
            stored[arguments[1] + " " + arguments[2]] = arguments[3];
        // Replies with the stored value wrapped in single quotes and ended by a newline, the shape
        // the real tool prints.
        if (program == "gsettings" && arguments.value(0) == "get")
            result.output =
                ("'" + stored.value(arguments[1] + " " + arguments[2]) + "'\n").toUtf8();
        // Only the list option gives output, one property per line; every other xfconf-query call
        // simply succeeds.
        if (program == "xfconf-query" && arguments.contains("-l"))
            result.output = xfceProperties.join('\n').toUtf8() + "\n";
        return result;
    }
    // Whole command lines, program and arguments joined by single spaces, which is the form the
    // tests compare against.
    QStringList runs;
    QStringList missing;
    bool forgetful = false;
    QHash<QString, QString> stored;
    QStringList xfceProperties;
};

using test::RecordingDesktop;

// The path holds a space, so its URI form below differs from it.
const QString kFile = "/home/ann/.local/share/Palvo/Palvo Sender/PalvoWP.bmp";
// The same path as a file URI, with the space written as %20; the Gnome and Cinnamon families
// expect this form.
const QString kUri = "file:///home/ann/.local/share/Palvo/Palvo%20Sender/PalvoWP.bmp";
// The index order here matches the per-style expected values in each test below.
constexpr WallpaperStyle kStyles[] = {WallpaperStyle::Centred, WallpaperStyle::Tiled,
                                      WallpaperStyle::Stretched};

} // namespace

TEST(WallpaperDesktops, TheSessionNamesItsDesktop) {
    // Each case gives the current-desktop text, the session text and the expected family; the
    // current text may be a colon list and can name Gnome in any position.
    const std::tuple<QString, QString, DesktopFamily> cases[] = {
        {"GNOME", "", DesktopFamily::Gnome},
        {"ubuntu:GNOME", "", DesktopFamily::Gnome},
        {"Budgie:GNOME", "", DesktopFamily::Gnome},
        {"X-Cinnamon", "", DesktopFamily::Cinnamon},
        {"MATE", "", DesktopFamily::Mate},
        {"XFCE", "", DesktopFamily::Xfce},
        {"KDE", "", DesktopFamily::Plasma},
        {"", "plasma", DesktopFamily::Plasma},
        {"", "xfce", DesktopFamily::Xfce},
        {"LXQt", "", DesktopFamily::Unknown},
        {"", "", DesktopFamily::Unknown},
        {"sway", "gnome", DesktopFamily::Unknown}, // the current desktop wins
    };
    // The case's names are printed on failure so the failing pair can be found.
    for (const auto& [current, session, family] : cases)
        EXPECT_EQ(DesktopFamilyOf(current, session), family)
            << current.toStdString() << "/" << session.toStdString();
}

TEST(WallpaperDesktops, GsettingsDesktopsGetThePictureAndTheStyle) {
    struct Case {
        DesktopFamily family;
        QString schema, key, value;
    };
    // The Mate family takes the plain file path under its own key, while the Gnome and Cinnamon
    // families take the URI.
    const Case cases[] = {
        {DesktopFamily::Gnome, "org.gnome.desktop.background", "picture-uri", kUri},
        {DesktopFamily::Cinnamon, "org.cinnamon.desktop.background", "picture-uri", kUri},
        {DesktopFamily::Mate, "org.mate.background", "picture-filename", kFile},
    };
    // Expected picture-options values, in kStyles order.
    const QString options[] = {"centered", "wallpaper", "stretched"};
    for (const Case& c : cases) {
        for (int style = 0; style < 3; ++style) {
            RecordingRunner runner;
            CommandWallpaperDesktop desktop(c.family, runner);
            EXPECT_TRUE(desktop.setWallpaper(kFile, kStyles[style])) << c.schema.toStdString();
            EXPECT_EQ(runner.stored.value(c.schema + " picture-options"), options[style]);
            EXPECT_EQ(runner.stored.value(c.schema + " " + c.key), c.value);
            // The last command reads the picture key back, which is how a forgotten value is
            // noticed in the next test.
            EXPECT_EQ(runner.runs.last(), "gsettings get " + c.schema + " " + c.key);
        }
    }
}

TEST(WallpaperDesktops, ADesktopThatCannotBeReachedIsAFailure) {
    {
        // A session without a settings service takes the values and forgets them.
        RecordingRunner runner;
        // The set is dropped, so the read-back gives an empty value and setWallpaper must return
        // false.
        runner.forgetful = true;
        EXPECT_FALSE(CommandWallpaperDesktop(DesktopFamily::Gnome, runner)
                         .setWallpaper(kFile, WallpaperStyle::Tiled));
    }
    // One runner serves all three families in turn, with a single tool missing each time.
    for (const QString tool : {"gsettings", "xfconf-query", "dbus-send"}) {
        RecordingRunner runner;
        runner.missing << tool;
        for (DesktopFamily family :
             {DesktopFamily::Gnome, DesktopFamily::Xfce, DesktopFamily::Plasma}) {
            // Only the family that needs the missing tool should fail; for example, with
            // xfconf-query missing, Gnome and Plasma still succeed.
            const bool usesTool = (family == DesktopFamily::Gnome && tool == "gsettings") ||
                                  (family == DesktopFamily::Xfce && tool == "xfconf-query") ||
                                  (family == DesktopFamily::Plasma && tool == "dbus-send");
            EXPECT_EQ(CommandWallpaperDesktop(family, runner)
                          .setWallpaper(kFile, WallpaperStyle::Centred),
                      !usesTool)
                << tool.toStdString();
        }
    }
    RecordingRunner runner;
    // An Unknown family fails before running any command.
    EXPECT_FALSE(CommandWallpaperDesktop(DesktopFamily::Unknown, runner)
                     .setWallpaper(kFile, WallpaperStyle::Centred));
    EXPECT_TRUE(runner.runs.isEmpty());
}

TEST(WallpaperDesktops, XfceSetsEveryMonitorsPictureAndStyle) {
    const QString styles[] = {"1", "2", "3"};
    for (int style = 0; style < 3; ++style) {
        RecordingRunner runner;
        // Two monitors appear under /backdrop, but only the first has an image-style property; the
        // /desktop-icons entry must be ignored.
        runner.xfceProperties = {"/backdrop/screen0/monitorHDMI-1/workspace0/last-image",
                                 "/backdrop/screen0/monitorHDMI-1/workspace0/image-style",
                                 "/backdrop/screen0/monitoreDP-1/workspace0/last-image",
                                 "/desktop-icons/style"};
        ASSERT_TRUE(CommandWallpaperDesktop(DesktopFamily::Xfce, runner)
                        .setWallpaper(kFile, kStyles[style]));
        const QString set = "xfconf-query -c xfce4-desktop -p /backdrop/screen0/";
        // After one listing, each monitor gets its style and then its picture; a property already
        // present is set with -s alone, while a missing one is created with -n and a type.
        EXPECT_EQ(
            runner.runs,
            (QStringList{"xfconf-query -c xfce4-desktop -l",
                         set + "monitorHDMI-1/workspace0/image-style -s " + styles[style],
                         set + "monitorHDMI-1/workspace0/last-image -s " + kFile,
                         set + "monitoreDP-1/workspace0/image-style -n -t int -s " + styles[style],
                         set + "monitoreDP-1/workspace0/last-image -s " + kFile}));
    }
    // A desktop that keeps no picture yet gets one for its first monitor.
    RecordingRunner runner;
    // With no properties listed, the runner answers only a newline.
    ASSERT_TRUE(CommandWallpaperDesktop(DesktopFamily::Xfce, runner)
                    .setWallpaper(kFile, WallpaperStyle::Tiled));
    // The fallback is monitor0/workspace0, and last-image is created as a string.
    EXPECT_EQ(runner.runs.last(), "xfconf-query -c xfce4-desktop -p "
                                  "/backdrop/screen0/monitor0/workspace0/last-image -n -t string "
                                  "-s " +
                                      kFile);
}

TEST(WallpaperDesktops, PlasmaGetsOneScriptOverDBus) {
    const QString fills[] = {"6", "3", "0"};
    for (int style = 0; style < 3; ++style) {
        RecordingRunner runner;
        ASSERT_TRUE(CommandWallpaperDesktop(DesktopFamily::Plasma, runner)
                        .setWallpaper(kFile, kStyles[style]));
        // Plasma needs a single dbus-send call whose argument carries the whole script.
        ASSERT_EQ(runner.runs.size(), 1);
        EXPECT_TRUE(runner.runs[0].startsWith(
            "dbus-send --session --dest=org.kde.plasmashell --type=method_call --print-reply "
            "/PlasmaShell org.kde.PlasmaShell.evaluateScript string:var all = desktops();"));
        // The script is checked through PlasmaWallpaperScript directly, since the command line
        // only begins with it.
        const QString script = PlasmaWallpaperScript(kFile, kStyles[style]);
        EXPECT_TRUE(script.contains("d.writeConfig(\"Image\", \"" + kUri + "\");"));
        EXPECT_TRUE(script.contains("d.writeConfig(\"FillMode\", \"" + fills[style] + "\");"));
    }
    // Whatever the path holds, the script's text stays one string.
    const QString script =
        PlasmaWallpaperScript("/home/a\"b\\c/PalvoWP.bmp", WallpaperStyle::Tiled);
    // The quote becomes %22 and the backslash %5C in the URI, so neither can end the script's
    // string literal early.
    EXPECT_TRUE(script.contains("\"file:///home/a%22b%5Cc/PalvoWP.bmp\""));
}

// Each test gets a fresh temporary folder; written records every path the writer was given.
class SetWallpaperFile : public ::testing::Test {
protected:
    QString file() const { return dir.path() + "/PalvoWP.bmp"; }
    // Writes the bytes, as the save path would, or fails.
    std::function<bool(const QString&)> writer(const QByteArray& bytes, bool works = true) {
        // The target is recorded even when the writer is set to fail, so tests can see that a
        // write was attempted.
        return [this, bytes, works](const QString& target) {
            written << target;
            QFile f(target);
            if (!works)
                return false;
            // Removing the file first lets even a read-only wallpaper be replaced, provided
            // SetWallpaper gets as far as calling the writer.
            f.remove(); // replaced whole, as the save path does
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
    }
    QByteArray content() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    QStringList written;
    RecordingDesktop desktop;
    test::ScriptedMessages messages;
};

TEST_F(SetWallpaperFile, ThePictureIsWrittenThenTheDesktopTold) {
    for (WallpaperStyle style : kStyles) {
        EXPECT_TRUE(SetWallpaper(writer("BM1"), "/p/a.jpg", file(), style, desktop));
        // The recording desktop logs "path style-number", so each style must reach it unchanged.
        EXPECT_EQ(desktop.calls.last(), QStringLiteral("%1 %2").arg(file()).arg(int(style)));
    }
    EXPECT_EQ(content(), "BM1");
    EXPECT_TRUE(messages.log.isEmpty());
    // The wallpaper file name is appended to a folder given with its trailing slash.
    EXPECT_EQ(WallpaperFilePath("/data/"), "/data/PalvoWP.bmp");
}

TEST_F(SetWallpaperFile, FailuresAreReportedNeverSilent) {
    const QString error = "Error encountered setting your file as wallpaper.";
    // When the write fails, the desktop is never told.
    EXPECT_FALSE(
        SetWallpaper(writer("", false), "/p/a.jpg", file(), WallpaperStyle::Tiled, desktop));
    EXPECT_TRUE(desktop.calls.isEmpty());
    desktop.reachable = false;
    // An unreachable desktop is still told once, and that call's failure turns into false.
    EXPECT_FALSE(SetWallpaper(writer("BM"), "/p/a.jpg", file(), WallpaperStyle::Tiled, desktop));
    EXPECT_EQ(desktop.calls.size(), 1);
    // Both failures show the same error text, one message each.
    EXPECT_EQ(messages.shown, (QStringList{error, error}));
}

TEST_F(SetWallpaperFile, AReadOnlyWallpaperIsReplacedOnlyWhenTheUserAgrees) {
    ASSERT_TRUE(SetWallpaper(writer("old"), "/p/a.jpg", file(), WallpaperStyle::Tiled, desktop));
    QFile::setPermissions(file(), QFileDevice::ReadOwner);
    // The first question is answered Cancel, the second OK.
    messages.answers = {mrCancel, mrOK};
    // The writer would replace even a read-only file, so "old" surviving shows that SetWallpaper
    // stops before writing when the user cancels.
    EXPECT_FALSE(SetWallpaper(writer("new"), "/p/b.jpg", file(), WallpaperStyle::Tiled, desktop));
    EXPECT_EQ(content(), "old");
    EXPECT_TRUE(SetWallpaper(writer("new"), "/p/b.jpg", file(), WallpaperStyle::Tiled, desktop));
    EXPECT_EQ(content(), "new");
    EXPECT_EQ(messages.asked.size(), 2);
    // The question names the picture that was chosen.
    EXPECT_TRUE(messages.asked[0].endsWith(
        "A file exists by the name, /p/b.jpg.  Are you sure you want to overwrite it?"));
}
