#pragma once

#include <QString>
#include <QStringList>

namespace palvo {

// The window-free rules of the Get Pictures dialog: what a folder lists, the
// status and help lines, the back history and the places it offers.

// A folder as the dialog's grid shows it: folders first, then pictures, each
// group by name without regard to case. Pictures (the picture extensions)
// are listed by full path, folders as ">>>" + name. A symbolic link is
// listed only when it leads to an existing folder; other files are not
// listed at all.
struct GetPixListing {
    QStringList entries;
    int pictureCount = 0;
    bool readable = true;
};
[[nodiscard]] GetPixListing listGetPixFolder(const QString& folder);

// "My Computer": the root and the mounted drives, removable media under
// /media, /run/media and /mnt included, as ">>>" + the mount's whole path.
[[nodiscard]] GetPixListing listComputer(const QStringList& mountRoots);
// The mount points of the running system.
[[nodiscard]] QStringList systemMountRoots();

// The folder a tile opens: the place's whole path in My Computer (no
// current folder), else the current folder + the tile's name; ends in "/".
[[nodiscard]] QString folderOfTile(const QString& currentFolder, const QString& entry);
// The folder above, "" (My Computer) above the root.
[[nodiscard]] QString parentFolder(const QString& folder);

// The name the status line shows: the folder's last component, or its whole
// path for a mount's root (and for a path of 3 characters or fewer).
[[nodiscard]] QString getPixDisplayName(const QString& folder, bool mountRoot);
[[nodiscard]] bool isMountRoot(const QString& folder);
// The status and help lines for the folder (empty for no folder).
[[nodiscard]] QString getPixStatusLine(const QString& folder, const QString& displayName,
                                       int pictureCount);
[[nodiscard]] QString getPixHelpLine(const QString& folder, int pictureCount);

inline constexpr char kSelectAFolder[] = "Please select a folder.";
inline constexpr char kNoPicturesHere[] =
    "This folder does not contain any pictures.  Find a folder that contains pictures you want "
    "to use and then click \"Get these Pictures.\"";
// %s: the folder.
inline constexpr char kCameraQuestion[] =
    "The folder, %s, appears to be located on a digital camera.  It is not recommended that you "
    "modify pictures directly on your camera.  Do you want to copy them to your computer now?";

// The folders visited, for Back.
class FolderHistory {
public:
    // A folder change: a folder (not My Computer) is appended.
    void visited(const QString& folder);
    // The folder Back goes to, taken off the history (the change that follows
    // appends it again); the current folder at the end goes first. Empty when
    // there is none.
    QString back(const QString& current);
    // Whether Back leads anywhere from the current folder.
    [[nodiscard]] bool canGoBack(const QString& current) const;
    [[nodiscard]] const QStringList& entries() const { return entries_; }

private:
    QStringList entries_;
};

// Whether the dialog shows file details instead of thumbnails; kept for the
// run of the program.
bool& getPixFileDetailsMode();

} // namespace palvo
