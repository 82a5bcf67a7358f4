#pragma once

#include "foundation/ProgramFolders.h"
#include "foundation/SettingsStore.h"
#include "library/ListEntry.h"

#include <QString>
#include <QStringList>

namespace palvo {

// The name of the upload list's file in the data folder.
inline constexpr const char* kUploadListFileName = "upload.dat";

// The work folder: the WorkFolder setting when it is not empty, else the
// per-user "Work" folder; always with a trailing "/". It is created (with
// its parents) whenever it is asked for; a failure to create it is silent.
[[nodiscard]] QString GetWorkDirectory(const Settings& settings, const ProgramFolders& folders);

// The pictures chosen for the next upload, in the order they were chosen,
// kept in "upload.dat". An entry may carry the ";" mark; ";" + path and the
// bare path name the same picture. Paths are compared exactly (two names
// that differ in case are two files here). The settings and folders are the
// main window's and must outlive the list.
class UploadList {
public:
    UploadList(const Settings& settings, const ProgramFolders& folders);

    [[nodiscard]] const QStringList& entries() const { return entries_; }
    [[nodiscard]] int count() const { return int(entries_.size()); }
    [[nodiscard]] bool isEmpty() const { return entries_.isEmpty(); }

    // Index of the entry that is the path or ";" + path, or -1.
    [[nodiscard]] int FindInUploadList(const QString& path) const;
    // Appends a path not yet listed and saves; an empty path is ignored. A
    // path holding a line break can't be kept in "upload.dat": it is refused
    // with a message (false).
    bool AddToUploadList(const QString& path);
    // Takes the picture off the list and saves. Only a listed picture that is
    // one of the program's own work copies (IsWorkCopy) loses its file: with
    // ConfirmDeleteUploadPic the user is asked first (false when the answer
    // is Cancel: nothing changes), then the file goes to the trash (never
    // deleted outright; a failure leaves it where it is). Any other file,
    // in the work folder or not, stays untouched.
    bool RemoveFromUploadList(const QString& path);
    // Takes the pictures off the list as a successful upload does, leaving
    // every file where it is, and saves.
    void DropFromUploadList(const QStringList& paths);
    // Follows a rename or move (newPath) or a deletion (empty newPath) of a
    // file; the list is saved in every case. A new path holding a line break
    // takes the entry off the list, with the message of AddToUploadList.
    void UpdateUploadFile(const QString& oldPath, const QString& newPath);
    // The folder part of the path, with a trailing "/", is the work folder.
    [[nodiscard]] bool InWorkFolder(const QString& path) const;
    // Records that the program has just written this file into the work
    // folder as an edited copy for upload (the save into the work folder
    // calls it after writing). Kept in "workcopies.dat" in the data folder
    // with the file's identity (device, inode, size, modification time).
    void NoteWorkCopy(const QString& path);
    // The file lies in the work folder and is still the very file the
    // program recorded writing there: same path and identity. A picture the
    // user put there, or one that replaced a copy, is not.
    [[nodiscard]] bool IsWorkCopy(const QString& path) const;
    [[nodiscard]] QString GetWorkDirectory() const;

    // Empties the list in memory only (a successful upload, "Select None");
    // the file follows at the next save.
    void clear() { entries_.clear(); }

    // "upload.dat" in the data folder.
    [[nodiscard]] QString listFilePath() const;
    // Writes the list atomically; errors are ignored.
    void SaveUploadList() const;
    // Reads the list when the file exists; on any error the list in memory
    // stays as it was.
    void LoadUploadList();

private:
    [[nodiscard]] QString workCopiesPath() const;
    void forgetWorkCopy(const QString& path);

    const Settings& settings_;
    const ProgramFolders& folders_;
    QStringList entries_;
};

} // namespace palvo
