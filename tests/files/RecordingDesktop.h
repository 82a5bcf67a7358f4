// A desktop that records the wallpapers it is given.
#pragma once

#include "files/Wallpaper.h"

#include <QStringList>

namespace palvo::test {

class RecordingDesktop : public WallpaperDesktop {
public:
    // "file style" of each call.
    bool setWallpaper(const QString& file, WallpaperStyle style) override {
        calls << QStringLiteral("%1 %2").arg(file).arg(int(style));
        return reachable;
    }
    QStringList calls;
    bool reachable = true;
};

} // namespace palvo::test
