/*
 * Lists the picture files of a folder in a stable, case-insensitive order, keeps the list of
 * recent folders and reads and writes its file, and drives FolderNavigation, which holds the
 * current folder text and its listing. Updatecurrentdirectory switches folders and relists through
 * fbxsourceupdate, and each relisting ends in fbxsourceChange. That step tells the grid, through
 * the hooks, whether to reload fully or only refresh. Each hook is checked for being set before it
 * is called.
 */
#include "library/FolderNavigation.h"

#include "foundation/Messages.h"
#include "foundation/QFileRoutine.h"
#include "foundation/TextListFile.h"
#include "library/ListEntry.h"
#include "library/ThumbnailCache.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace palvo {

// A name counts as a picture when its extension is in the PictureExtensions filter.
bool checksupportedformat(const QString& fileName) {
    return ExtensionInFilter(fileName, QLatin1String(PictureExtensions));
}

// The list is cleared first, so a folder that is missing, unreadable or cannot be entered gives
// false with an empty list. Hidden and system files are included, and each match is stored as
// markedEntry of its full path.
bool listPictureFolder(const QString& folder, QStringList* entries) {
    entries->clear();
    const QString prefix = IncludeTrailingSeparator(folder);
    const QFileInfo info(prefix);
    if (prefix.isEmpty() || !info.isDir() || !info.isReadable() || !info.isExecutable())
        return false;
    const QDir dir(prefix);
    const QStringList names = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QStringList found;
    for (const QString& name : names) {
        if (checksupportedformat(name))
            found << name;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Example: "b.jpg", "a.jpg", "A.jpg" sort as "A.jpg", "a.jpg", "b.jpg", because the collator
    // ties the last two and the UTF-16 compare puts 'A' first.
    std::stable_sort(found.begin(), found.end(), [&](const QString& a, const QString& b) {
        const int order = collator.compare(a, b);
        // Names that differ only in case still get one fixed order.
        return order != 0 ? order < 0 : a < b;
    });
    for (const QString& name : found)
        entries->push_back(markedEntry(prefix + name));
    return true;
}

// Every entry that samePath matches is removed before the folder goes to the front, so a revisited
// folder moves to the top instead of appearing twice; the oldest entries drop beyond
// kMaxRecentFolders.
void AddToRecentDirectories(QStringList& recent, const QString& path) {
    const QString folder = IncludeTrailingSeparator(path);
    if (folder.isEmpty())
        return;
    recent.removeIf([&](const QString& entry) { return samePath(entry, folder); });
    recent.insert(0, folder);
    while (recent.size() > kMaxRecentFolders)
        recent.removeLast();
}

// Only the first matching entry is removed.
void RemoveFromRecentDirectories(QStringList& recent, const QString& path) {
    const QString folder = IncludeTrailingSeparator(path);
    if (folder.isEmpty())
        return;
    for (qsizetype i = 0; i < recent.size(); ++i) {
        if (samePath(recent[i], folder)) {
            recent.removeAt(i);
            return;
        }
    }
}

// A failed read gives an empty list; a file with too many lines is cut to kMaxRecentFolders.
QStringList readRecentFolders(const QString& dataFolder) {
    QStringList recent;
    if (!ReadTextList(dataFolder + QLatin1String(kRecentFoldersFile), &recent, 1 << 20))
        return {};
    while (recent.size() > kMaxRecentFolders)
        recent.removeLast();
    return recent;
}

bool writeRecentFolders(const QString& dataFolder, const QStringList& recent) {
    return WriteTextList(dataFolder + QLatin1String(kRecentFoldersFile), recent);
}

// ------------------------------------------------------------------ FolderNavigation

QString FolderNavigation::GetCurrentFolder() const {
    return IncludeTrailingSeparator(directoryText);
}

// The busy cursor is switched off again even when listing throws, because exceptions become false.
// An empty folder text lists nothing and still counts as success. The grid is notified in every
// case.
bool FolderNavigation::fbxsourceupdate() {
    if (hooks.busyCursor)
        hooks.busyCursor(true);
    bool result = true;
    try {
        folderList.clear();
        directoryText = IncludeTrailingSeparator(directoryText);
        if (hooks.showFolderName)
            hooks.showFolderName(LastPathComponent(directoryText));
        if (!directoryText.isEmpty())
            result = listPictureFolder(directoryText, &folderList);
    } catch (...) {
        result = false;
    }
    call(hooks.selectionStatus);
    if (hooks.busyCursor)
        hooks.busyCursor(false);
    fbxsourceChange();
    return result;
}

// A different folder from the one listed last gets reloadGrid(true, true, true); relisting the
// same folder gets (false, false, false).
void FolderNavigation::fbxsourceChange() {
    const QString folder = GetCurrentFolder();
    if (hooks.reloadGrid) {
        if (!samePath(folder, LastListedFolder))
            hooks.reloadGrid(true, true, true);
        else
            hooks.reloadGrid(false, false, false);
    }
    call(hooks.focusGrid);
    LastListedFolder = folder;
    call(hooks.repaintGrid);
}

// Same folder: true at once with acceptSame, else listed again. Another
// folder that exists becomes current and is listed; a failed listing puts the
// old folder back. A missing folder is reported when asked, leaves the
// recent list and changes nothing else.
bool FolderNavigation::Updatecurrentdirectory(const QString& path, bool acceptSame,
                                              bool reportMissing, bool useSystemSpelling) {
    // Both sides get a trailing separator, so "pics" and "pics/" count as the same folder.
    if (samePath(IncludeTrailingSeparator(directoryText), IncludeTrailingSeparator(path))) {
        if (acceptSame)
            return true;
        fbxsourceupdate();
        return true;
    }
    // Kept so that a failed switch can restore the folder and working directory.
    const QString oldFolder = directoryText;
    if (!FolderExistsQuiet(path)) {
        if (reportMissing)
            qMessageDlg(QStringLiteral("The folder, %1, could not be found.").arg(path),
                        MsgType::Information, mbOK);
        // A folder that has gone is also dropped from the recent list.
        RemoveFromRecentDirectories(path);
        return false;
    }
    bool ok = false;
    try {
        directoryText = path;
        // Changing the process's working directory is part of the switch; if it fails, the listing
        // is skipped.
        ok = QDir::setCurrent(path);
        // QDir::currentPath gives the system's spelling without a trailing separator, which
        // fbxsourceupdate then adds.
        if (ok && useSystemSpelling)
            directoryText = QDir::currentPath();
        ok = ok && fbxsourceupdate();
    } catch (...) {
        ok = false;
    }
    // The old folder is listed again, so the grid shows it rather than a half-switched state.
    if (!ok) {
        directoryText = oldFolder;
        if (!oldFolder.isEmpty())
            (void)QDir::setCurrent(oldFolder);
        fbxsourceupdate();
        return false;
    }
    // Only a folder whose listing found pictures enters the recent list.
    if (!folderList.isEmpty())
        AddToRecentDirectories(path);
    return true;
}

} // namespace palvo
