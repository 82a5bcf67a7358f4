/*
 * Computes, without any widgets, what the Get Pictures dialog shows: the listing of a folder or of
 * "My Computer", the folder a tile leads to and the folder above, the status and help texts, and
 * the Back history. listGetPixFolder and listComputer fill a GetPixListing whose entries mix
 * folder items made by folderItemEntry with full picture paths, and folderOfTile turns such a
 * folder item back into a path. Paths use "/" separators; trailing separators are stripped for
 * comparisons and added back on the folders handed out. FolderHistory is a stack of visited
 * folders, and getPixFileDetailsMode is one flag shared by the whole process.
 */
#include "acquire/GetPixRules.h"

#include "foundation/QFileRoutine.h"
#include "library/FolderNavigation.h"
#include "library/ListEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace palvo {

namespace {

// Strips every trailing slash but keeps a lone root: "/mnt//" becomes "/mnt", and "/" stays "/".
QString withoutTrailingSeparator(const QString& folder) {
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

GetPixListing listGetPixFolder(const QString& folder) {
    GetPixListing listing;
    const QDir dir(folder);
    // An empty, missing or unreadable folder yields readable = false with no entries, which the
    // dialog treats as "stay where you are".
    if (folder.isEmpty() || !dir.exists() || !dir.isReadable()) {
        listing.readable = false;
        return listing;
    }
    const QFileInfoList found =
        dir.entryInfoList(QDir::AllDirs | QDir::Files | QDir::System | QDir::NoDotAndDotDot,
                          QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    // Pictures are collected apart and appended after the loop, so every folder item comes before
    // every picture.
    QStringList pictures;
    for (const QFileInfo& info : found) {
        // A link stands in for a folder only; links to files or to nothing
        // are left out.
        if (info.isSymLink()) {
            // The check follows the link's target, so a link to a file, or a dangling link, adds
            // nothing.
            if (QFileInfo(info.symLinkTarget()).isDir())
                listing.entries << folderItemEntry(info.fileName());
            continue;
        }
        if (info.isDir())
            listing.entries << folderItemEntry(info.fileName());
        else if (checksupportedformat(info.fileName()))
            pictures << info.absoluteFilePath();
    }
    listing.pictureCount = int(pictures.size());
    listing.entries << pictures;
    return listing;
}

GetPixListing listComputer(const QStringList& mountRoots) {
    GetPixListing listing;
    // The root always comes first, whatever the mount list holds.
    listing.entries << folderItemEntry(QStringLiteral("/"));
    for (const QString& root : mountRoots) {
        const QString path = withoutTrailingSeparator(root);
        const bool drive = path.startsWith(QLatin1String("/media/")) ||
                           path.startsWith(QLatin1String("/run/media/")) ||
                           path.startsWith(QLatin1String("/mnt/"));
        // Only mounts under these three prefixes are listed, and a mount that appears twice is
        // added once.
        if (drive && !listing.entries.contains(folderItemEntry(path)))
            listing.entries << folderItemEntry(path);
    }
    return listing;
}

QStringList systemMountRoots() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            roots << volume.rootPath();
    }
    return roots;
}

QString folderOfTile(const QString& currentFolder, const QString& entry) {
    const QString name = folderItemName(entry);
    // In My Computer the tile's name is already a whole path, so ">>>/media/card" becomes
    // "/media/card/".
    if (currentFolder.isEmpty())
        return IncludeTrailingSeparator(name);
    // Example: current folder "/home/a" and tile name "b" give "/home/a/b/".
    return IncludeTrailingSeparator(IncludeTrailingSeparator(currentFolder) + name);
}

QString parentFolder(const QString& folder) {
    const QString path = withoutTrailingSeparator(folder);
    // The root and My Computer have no parent; the empty result means My Computer.
    if (path.isEmpty() || path == QLatin1String("/"))
        return QString();
    // Example: "/home/a/" is stripped to "/home/a", whose path() is "/home", returned as "/home/".
    const QString parent = QFileInfo(path).path();
    return IncludeTrailingSeparator(parent);
}

QString getPixDisplayName(const QString& folder, bool mountRoot) {
    const QString path = withoutTrailingSeparator(folder);
    // Short paths such as "/" are shown whole.
    if (mountRoot || path.size() <= 3)
        return path;
    // Example: "/home/a/Photos/" shows as "Photos".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isMountRoot(const QString& folder) {
    const QString path = withoutTrailingSeparator(folder);
    if (path.isEmpty())
        return false;
    const QStorageInfo volume(path);
    // Both sides are compared without trailing separators, so "/media/card/" matches the volume
    // root "/media/card".
    return volume.isValid() && withoutTrailingSeparator(volume.rootPath()) == path;
}

QString getPixStatusLine(const QString& folder, const QString& displayName, int pictureCount) {
    if (folder.isEmpty())
        return QStringLiteral(" Please select a valid folder");
    const QString quoted = QStringLiteral(" \"") + displayName + QLatin1Char('"');
    if (pictureCount > 0)
        return quoted + QStringLiteral(" contains %1 images").arg(pictureCount);
    return quoted + QStringLiteral(" does not contain any images");
}

QString getPixHelpLine(const QString& folder, int pictureCount) {
    if (folder.isEmpty())
        return QString();
    if (pictureCount > 0)
        return QStringLiteral("If you want to view these pictures, click \"Get Pictures\"");
    return QStringLiteral("There are no pictures in this folder.  Choose another folder.");
}

void FolderHistory::visited(const QString& folder) {
    if (!folder.isEmpty())
        entries_ << folder;
}

QString FolderHistory::back(const QString& current) {
    // The current folder was appended when it became current, so it is dropped before looking for
    // the previous one.
    if (!entries_.isEmpty() && entries_.last() == current)
        entries_.removeLast();
    if (entries_.isEmpty())
        return QString();
    // The target is taken off too, because navigating to it appends it again.
    return entries_.takeLast();
}

bool FolderHistory::canGoBack(const QString& current) const {
    // Back is possible when there is an entry besides a trailing current one. Example: [A, B] with
    // current B gives 2 > 1, true; [B] with current B gives false.
    return entries_.size() > (!entries_.isEmpty() && entries_.last() == current ? 1 : 0);
}

bool& getPixFileDetailsMode() {
    // A function-local static, so the choice outlives each dialog and lasts for the run of the
    // program.
    static bool fileDetails = false;
    return fileDetails;
}

} // namespace palvo
