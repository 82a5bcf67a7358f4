#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace palvo {

// The shown picture as the desktop's wallpaper: the picture is written to
// "PalvoWP.bmp" in the data folder and the desktop is told to show that file
// in the chosen style.

enum class WallpaperStyle { Centred, Tiled, Stretched };

// The wallpaper file in the data folder.
[[nodiscard]] QString WallpaperFilePath(const QString& dataFolder);

// The desktop's wallpaper setting.
class WallpaperDesktop {
public:
    virtual ~WallpaperDesktop() = default;
    // Shows the file in the style; false when the desktop could not be told.
    virtual bool setWallpaper(const QString& file, WallpaperStyle style) = 0;
};

// The desktops whose wallpaper setting we know.
enum class DesktopFamily { Unknown, Gnome, Cinnamon, Mate, Xfce, Plasma };

// The desktop of a session from $XDG_CURRENT_DESKTOP (a ":"-list, first
// known name wins) and, without it, $DESKTOP_SESSION.
[[nodiscard]] DesktopFamily DesktopFamilyOf(const QString& currentDesktop,
                                            const QString& desktopSession);

// One program run and what came of it.
struct CommandResult {
    bool finished = false; // started and ended within its time
    int exitCode = -1;
    QByteArray output; // standard output
    [[nodiscard]] bool ok() const { return finished && exitCode == 0; }
};

class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    virtual CommandResult run(const QString& program, const QStringList& arguments) = 0;
};

// Runs programs with QProcess, each given at most timeoutMs to end.
class ProcessRunner : public CommandRunner {
public:
    explicit ProcessRunner(int timeoutMs = 15000) : timeoutMs_(timeoutMs) {}
    CommandResult run(const QString& program, const QStringList& arguments) override;

private:
    int timeoutMs_;
};

// The desktop's own setting, through its own tool: gsettings (GNOME,
// Cinnamon, MATE), xfconf-query (XFCE) or Plasma's shell over D-Bus
// (dbus-send). An unknown desktop or a tool that fails gives false.
class CommandWallpaperDesktop : public WallpaperDesktop {
public:
    CommandWallpaperDesktop(DesktopFamily family, CommandRunner& runner)
        : family_(family), runner_(runner) {}
    bool setWallpaper(const QString& file, WallpaperStyle style) override;

private:
    bool setXfce(const QString& file, WallpaperStyle style);
    DesktopFamily family_;
    CommandRunner& runner_;
};

// The JavaScript that sets every Plasma desktop's picture and fill mode.
[[nodiscard]] QString PlasmaWallpaperScript(const QString& file, WallpaperStyle style);

// The desktop of this session with its tools.
[[nodiscard]] std::unique_ptr<WallpaperDesktop> SessionWallpaperDesktop();

// Writes the picture to the wallpaper file (writePicture gets the path and
// writes the picture there whole, or leaves the file as it was) and tells the
// desktop. A read-only wallpaper file is overwritten only when the user
// agrees ("A file exists by the name, %s.  Are you sure you want to overwrite
// it?" naming pictureName). A write or desktop failure shows "Error
// encountered setting your file as wallpaper." (warning). True when the
// desktop shows the picture.
bool SetWallpaper(const std::function<bool(const QString& target)>& writePicture,
                  const QString& pictureName, const QString& wallpaperFile, WallpaperStyle style,
                  WallpaperDesktop& desktop);

} // namespace palvo
