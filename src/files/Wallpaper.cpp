/*
 * Makes the session's desktop show a picture file as its wallpaper. SetWallpaper asks before
 * replacing a read-only file, has the caller write the picture, then hands the path to a
 * WallpaperDesktop. The desktop from SessionWallpaperDesktop reads the desktop family from the
 * environment on each call and passes it to CommandWallpaperDesktop, which drives that desktop's
 * own command-line tool through a CommandRunner. Every tool call goes through run(), and only its
 * exit code and standard output are used, so any CommandRunner can take ProcessRunner's place.
 */
#include "files/Wallpaper.h"

#include "foundation/Messages.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace palvo {

namespace {

const QString kGsettings = QStringLiteral("gsettings");
const QString kXfconf = QStringLiteral("xfconf-query");
const QString kXfceChannel = QStringLiteral("xfce4-desktop");

// The URI a desktop is given: percent-encoded, so it needs no quoting.
QString fileUri(const QString& file) {
    return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
}

// A text as "gsettings get" prints it.
QString gvariantText(const QString& text) {
    const QChar quote = text.contains(QLatin1Char('\'')) ? QLatin1Char('"') : QLatin1Char('\'');
    QString out = quote;
    for (const QChar c : text) {
        if (c == quote || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + quote;
}

// Stretched, and any value the switch does not match, falls through to the last return; the two
// mappings below work the same way.
QString gsettingsOption(WallpaperStyle style) {
    switch (style) {
    case WallpaperStyle::Centred:
        return QStringLiteral("centered");
    case WallpaperStyle::Tiled:
        return QStringLiteral("wallpaper");
    case WallpaperStyle::Stretched:
        break;
    }
    return QStringLiteral("stretched");
}

int xfceStyle(WallpaperStyle style) {
    switch (style) {
    case WallpaperStyle::Centred:
        return 1;
    case WallpaperStyle::Tiled:
        return 2;
    case WallpaperStyle::Stretched:
        break;
    }
    return 3;
}

int plasmaFillMode(WallpaperStyle style) {
    switch (style) {
    case WallpaperStyle::Centred:
        return 6; // the picture at its size in the middle
    case WallpaperStyle::Tiled:
        return 3;
    case WallpaperStyle::Stretched:
        break;
    }
    return 0;
}

// Sets the picture and its style through gsettings, then reads the picture
// back: a session without a settings service accepts a value and forgets it.
bool setThroughGsettings(CommandRunner& runner, const QString& schema, const QString& pictureKey,
                         const QString& pictureValue, WallpaperStyle style, bool darkToo) {
    // The style is set before the picture, and if either fails the call returns false before the
    // dark picture is set or the value is read back.
    if (!runner
             .run(kGsettings, {QStringLiteral("set"), schema, QStringLiteral("picture-options"),
                               gsettingsOption(style)})
             .ok() ||
        !runner.run(kGsettings, {QStringLiteral("set"), schema, pictureKey, pictureValue}).ok())
        return false;
    // The dark style's picture exists only on newer desktops.
    if (darkToo)
        (void)runner.run(kGsettings, {QStringLiteral("set"), schema,
                                      QStringLiteral("picture-uri-dark"), pictureValue});
    // The read-back is compared with the quoted form of the value sent, with the trailing newline
    // trimmed. A failed get also gives false, even after both sets succeeded.
    const CommandResult back = runner.run(kGsettings, {QStringLiteral("get"), schema, pictureKey});
    return back.ok() && QString::fromUtf8(back.output).trimmed() == gvariantText(pictureValue);
}

} // namespace

// No separator is added, so dataFolder must already end in one: /home/me/data/ gives
// /home/me/data/PalvoWP.bmp.
QString WallpaperFilePath(const QString& dataFolder) {
    return dataFolder + QStringLiteral("Palvo") + QStringLiteral("WP.bmp");
}

DesktopFamily DesktopFamilyOf(const QString& currentDesktop, const QString& desktopSession) {
    // XDG_CURRENT_DESKTOP is used whenever it is non-empty, even if none of its names is known.
    // Entries are trimmed, lower-cased and tried in order, and the first known one decides:
    // ubuntu:GNOME gives Gnome through its second entry, GNOME-Flashback matches the gnome-
    // prefix, and two empty inputs give Unknown.
    const QStringList names =
        (currentDesktop.isEmpty() ? desktopSession : currentDesktop).split(QLatin1Char(':'));
    for (const QString& raw : names) {
        const QString name = raw.trimmed().toLower();
        if (name == QStringLiteral("gnome") || name == QStringLiteral("unity") ||
            name == QStringLiteral("budgie") || name == QStringLiteral("pantheon") ||
            name.startsWith(QStringLiteral("gnome-")))
            return DesktopFamily::Gnome;
        if (name == QStringLiteral("x-cinnamon") || name == QStringLiteral("cinnamon"))
            return DesktopFamily::Cinnamon;
        if (name == QStringLiteral("mate"))
            return DesktopFamily::Mate;
        if (name == QStringLiteral("xfce"))
            return DesktopFamily::Xfce;
        if (name == QStringLiteral("kde") || name == QStringLiteral("plasma"))
            return DesktopFamily::Plasma;
    }
    return DesktopFamily::Unknown;
}

// If the program cannot start or does not end within timeoutMs_, the default result is returned:
// finished false, exit code -1 and no output. In both cases ok() is false.
CommandResult ProcessRunner::run(const QString& program, const QStringList& arguments) {
    CommandResult result;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Standard input is the null device, so a tool that reads input sees end of file at once
    // instead of waiting out the timeout.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs_))
        return result;
    if (!process.waitForFinished(timeoutMs_)) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    // A crash leaves finished false, so ok() fails even if the exit code reads 0.
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    // Property lists and settings are short; more than this is not ours to read.
    result.output = process.readAllStandardOutput().left(1024 * 1024);
    return result;
}

// For every desktop Plasma reports, the script switches the desktop to the image plugin and writes
// the file's URI and the FillMode number into its General group. The whole script is sent as one
// string argument.
QString PlasmaWallpaperScript(const QString& file, WallpaperStyle style) {
    return QStringLiteral("var all = desktops();\n"
                          "for (var i = 0; i < all.length; i++) {\n"
                          "  var d = all[i];\n"
                          "  d.wallpaperPlugin = \"org.kde.image\";\n"
                          "  d.currentConfigGroup = Array(\"Wallpaper\", \"org.kde.image\", "
                          "\"General\");\n"
                          "  d.writeConfig(\"Image\", \"%1\");\n"
                          "  d.writeConfig(\"FillMode\", \"%2\");\n"
                          "}\n")
        .arg(fileUri(file))
        .arg(plasmaFillMode(style));
}

// The gsettings desktops differ only in schema and key. GNOME and Cinnamon take a file URI under
// picture-uri, MATE takes the plain path under picture-filename, and only GNOME also sets the dark
// picture.
bool CommandWallpaperDesktop::setWallpaper(const QString& file, WallpaperStyle style) {
    switch (family_) {
    case DesktopFamily::Gnome:
        return setThroughGsettings(runner_, QStringLiteral("org.gnome.desktop.background"),
                                   QStringLiteral("picture-uri"), fileUri(file), style, true);
    case DesktopFamily::Cinnamon:
        return setThroughGsettings(runner_, QStringLiteral("org.cinnamon.desktop.background"),
                                   QStringLiteral("picture-uri"), fileUri(file), style, false);
    case DesktopFamily::Mate:
        return setThroughGsettings(runner_, QStringLiteral("org.mate.background"),
                                   QStringLiteral("picture-filename"), file, style, false);
    case DesktopFamily::Xfce:
        return setXfce(file, style);
    case DesktopFamily::Plasma:
        return runner_
            .run(QStringLiteral("dbus-send"),
                 {QStringLiteral("--session"), QStringLiteral("--dest=org.kde.plasmashell"),
                  QStringLiteral("--type=method_call"), QStringLiteral("--print-reply"),
                  QStringLiteral("/PlasmaShell"),
                  QStringLiteral("org.kde.PlasmaShell.evaluateScript"),
                  QStringLiteral("string:") + PlasmaWallpaperScript(file, style)})
            .ok();
    case DesktopFamily::Unknown:
        break;
    }
    return false;
}

bool CommandWallpaperDesktop::setXfce(const QString& file, WallpaperStyle style) {
    const CommandResult listed =
        runner_.run(kXfconf, {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-l")});
    if (!listed.ok())
        return false;
    QStringList properties;
    for (const QByteArray& line : listed.output.split('\n'))
        if (!line.trimmed().isEmpty())
            properties << QString::fromUtf8(line.trimmed());
    // Every monitor and workspace the desktop keeps a picture for.
    QStringList images;
    for (const QString& property : properties)
        if (property.startsWith(QStringLiteral("/backdrop/")) &&
            property.endsWith(QStringLiteral("/last-image")))
            images << property;
    // When no last-image property is listed, one default property is used; it is not in the list,
    // so it is created.
    if (images.isEmpty())
        images << QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image");
    const QString style_ = QString::number(xfceStyle(style));
    for (const QString& image : images) {
        // Replaces the trailing last-image (10 characters) with image-style:
        // /backdrop/screen0/monitor0/workspace0/last-image gives
        // /backdrop/screen0/monitor0/workspace0/image-style.
        const QString styleProperty =
            image.chopped(int(qstrlen("last-image"))) + QStringLiteral("image-style");
        auto set = [&](const QString& property, const QString& type, const QString& value) {
            QStringList args{QStringLiteral("-c"), kXfceChannel, QStringLiteral("-p"), property};
            // xfconf-query needs -n and a type to create a property, so both are added only for
            // properties absent from the listing; existing properties are just set.
            if (!properties.contains(property))
                args << QStringLiteral("-n") << QStringLiteral("-t") << type;
            args << QStringLiteral("-s") << value;
            return runner_.run(kXfconf, args).ok();
        };
        // In each pair the style is set before the picture. The first failure returns false, with
        // the monitors handled earlier already changed.
        if (!set(styleProperty, QStringLiteral("int"), style_) ||
            !set(image, QStringLiteral("string"), file))
            return false;
    }
    return true;
}

std::unique_ptr<WallpaperDesktop> SessionWallpaperDesktop() {
    class Session : public WallpaperDesktop {
    public:
        // The family and a fresh runner with the 15-second default are built on every call, so a
        // desktop change between calls is picked up.
        bool setWallpaper(const QString& file, WallpaperStyle style) override {
            ProcessRunner runner;
            return CommandWallpaperDesktop(
                       DesktopFamilyOf(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                       qEnvironmentVariable("DESKTOP_SESSION")),
                       runner)
                .setWallpaper(file, style);
        }
    };
    return std::make_unique<Session>();
}

bool SetWallpaper(const std::function<bool(const QString& target)>& writePicture,
                  const QString& pictureName, const QString& wallpaperFile, WallpaperStyle style,
                  WallpaperDesktop& desktop) {
    const QFileInfo existing(wallpaperFile);
    // The question is asked only for an existing file that lacks the owner's write permission; a
    // writable file is overwritten without asking. Answering No returns false with no error shown.
    if (existing.exists() && !(existing.permissions() & QFileDevice::WriteOwner) &&
        qMessageDlg(LoadStrFromRes(QStringLiteral("A file exists by the name, %s.  Are you sure "
                                                  "you want to overwrite it?"),
                                   pictureName),
                    MsgType::Confirmation, mbYesNo) != mrYes)
        return false;
    if (writePicture(wallpaperFile) && desktop.setWallpaper(wallpaperFile, style))
        return true;
    qMessageDlg(QStringLiteral("Error encountered setting your file as wallpaper."),
                MsgType::Warning, mbOK);
    return false;
}

} // namespace palvo
