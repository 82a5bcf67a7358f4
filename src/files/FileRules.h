#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace palvo {

// The rules of renaming pictures and folders and the record of what a copy
// or move did, decided without a window.

// A folder + name of this many characters or more is refused: pictures
// travel to systems with shorter paths than Linux allows.
inline constexpr int kLongestNamedPath = 240;

enum class NameCheck {
    Accepted,
    TooLong,
    // Holds one of \ / : * ? " < > |, which other systems refuse in names.
    ForbiddenCharacter,
};

// The new name (without folder) checked for the folder it goes into
// (ending in "/"): too long when folder + name is longer than 240
// characters, then the nine characters.
[[nodiscard]] NameCheck checkNewName(const QString& folder, const QString& name);

// The message for a name that is too long.
[[nodiscard]] QString tooLongNameMessage();

// The picture's new path: its folder + the new name + its old extension.
[[nodiscard]] QString renamedPicturePath(const QString& oldPath, const QString& newName);

enum class RenameResult { Done, TargetExists, Failed };

// Renames a file or folder in one step. Without replace an existing target
// is never touched (TargetExists); with replace it is replaced atomically,
// so it stays as it was when the rename fails. A target that is the same
// file under another letter case (a case-insensitive mount) is a rename of
// the file itself.
RenameResult renamePath(const QString& from, const QString& to, bool replace);

struct MovedFile {
    QString source;
    QString target;
};

// After a move of the sources into the folder: the files that left their
// source and now lie complete in the folder under their own names.
[[nodiscard]] QList<MovedFile> filesMovedInto(const QStringList& sources, const QString& folder);

} // namespace palvo
