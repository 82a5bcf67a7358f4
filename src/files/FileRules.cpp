/*
 * Applies the naming and renaming rules for pictures and folders without any window. It checks a
 * new name, builds a renamed picture's path, renames on disk with or without replacing, and lists
 * the sources a move left complete in a folder.
 */
#include "files/FileRules.h"

#include "foundation/QFileRoutine.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace palvo {

NameCheck checkNewName(const QString& folder, const QString& name) {
    // Folder and name lengths are summed in characters, so a 200-character folder leaves room for
    // a name of up to 40 characters.
    if (folder.size() + name.size() > kLongestNamedPath)
        return NameCheck::TooLong;
    if (HasInvalidFileNameChar(name, false))
        return NameCheck::ForbiddenCharacter;
    return NameCheck::Accepted;
}

QString tooLongNameMessage() {
    return QStringLiteral("The name you have specified is longer than pictures may carry to other "
                          "computers, please choose a shorter name.");
}

QString renamedPicturePath(const QString& oldPath, const QString& newName) {
    return folderOf(oldPath) + newName + extensionOf(oldPath);
}

RenameResult renamePath(const QString& from, const QString& to, bool replace) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // A target that isSameFile matches to the source already exists, so a no-replace rename would
    // refuse it.
    if (replace || isSameFile(from, to))
        return ::rename(source.constData(), target.constData()) == 0 ? RenameResult::Done
                                                                     : RenameResult::Failed;
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return RenameResult::Done;
    if (errno == EEXIST)
        return RenameResult::TargetExists;
    // Only EINVAL and ENOSYS mean the no-replace form is unsupported here; any other error is a
    // real failure.
    if (errno != EINVAL && errno != ENOSYS)
        return RenameResult::Failed;
    // A file system without the no-replace rename.
    if (pathTaken(to))
        return RenameResult::TargetExists;
    return ::rename(source.constData(), target.constData()) == 0 ? RenameResult::Done
                                                                 : RenameResult::Failed;
}

QList<MovedFile> filesMovedInto(const QStringList& sources, const QString& folder) {
    QList<MovedFile> moved;
    const QString into = IncludeTrailingSeparator(folder);
    for (const QString& source : sources) {
        const QString target = into + fileNameOf(source);
        // A source counts only when it differs from its target, pathTaken no longer finds it, and
        // the target exists.
        if (target != source && !pathTaken(source) && FileExistsQuiet(target))
            moved.append({source, target});
    }
    return moved;
}

} // namespace palvo
