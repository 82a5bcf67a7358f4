/*
 * Keeps the upload list in memory and saves it to "upload.dat" after every change. Entries are
 * matched through entryPath, so a marked entry and its bare path name the same picture. A separate
 * file, "workcopies.dat", holds one identity record per file the program wrote into the work
 * folder. RemoveFromUploadList checks that record before it sends a file to the trash.
 */
#include "upload/UploadList.h"

#include "foundation/Messages.h"
#include "foundation/QFileRoutine.h"
#include "foundation/ShellRoutine.h"
#include "foundation/TextListFile.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace palvo {

namespace {

const char* const kWorkCopiesFileName = "workcopies.dat";

// "device:inode:size:mtime-ns path" for an existing file; empty otherwise.
QString workCopyRecord(const QString& path) {
    // Zero-initialised so that no field holds garbage when stat fails part way.
    struct stat st {};
    // An empty path, a failed stat or anything other than a regular file (folder, device) yields
    // no record.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return {};
    // The identity part holds only digits and colons, so the first blank always ends it. For
    // example, a modification time of 2 s and 5 ns gives 2000000005.
    return QStringLiteral("%1:%2:%3:%4 %5")
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino))
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec)
        .arg(path);
}

// The record's path part.
QString recordPath(const QString& record) {
    // With no blank, indexOf gives -1, so the whole record counts as the path.
    return record.mid(record.indexOf(QLatin1Char(' ')) + 1);
}

} // namespace

// Each call runs mkpath as a side effect and ignores its result. The folder is returned even if it
// could not be created.
QString GetWorkDirectory(const Settings& settings, const ProgramFolders& folders) {
    const QString configured = settings.WorkFolder.trimmed();
    const QString folder = configured.isEmpty() ? GetFolder(folders, 7, settings.ApplicationName)
                                                : IncludeTrailingSeparator(configured);
    if (!folder.isEmpty())
        (void)QDir().mkpath(folder);
    return folder;
}

UploadList::UploadList(const Settings& settings, const ProgramFolders& folders)
    : settings_(settings), folders_(folders) {}

// A linear scan that returns the first match. Both sides go through entryPath, so ";" + path finds
// the bare path and the reverse.
int UploadList::FindInUploadList(const QString& path) const {
    const QString wanted = entryPath(path);
    for (int i = 0; i < count(); ++i) {
        if (entryPath(entries_.at(i)) == wanted)
            return i;
    }
    return -1;
}

namespace {

// One line of "upload.dat" each: a name with a line break would come back
// as two broken entries.
bool refusedForTheList(const QString& path) {
    // Most paths return here without any message.
    if (!path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r')))
        return false;
    // Line breaks become blanks so that the message names the file on one line.
    QString shown = fileNameOf(entryPath(path));
    shown.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    qMessageDlg(LoadStrFromRes(QStringLiteral("The picture \"%s\" can't be put on the upload "
                                              "list because its name holds a line break. "
                                              "Rename it, then tick it again."),
                               shown),
                MsgType::Information, mbOK);
    return true;
}

} // namespace

// A path that is already listed is not appended again, but the list is still saved and true is
// returned.
bool UploadList::AddToUploadList(const QString& path) {
    if (path.isEmpty() || refusedForTheList(path))
        return false;
    if (FindInUploadList(path) < 0)
        entries_.append(path);
    SaveUploadList();
    return true;
}

// Each path removes at most one entry, the first one that matches.
void UploadList::DropFromUploadList(const QStringList& paths) {
    for (const QString& path : paths) {
        const int index = FindInUploadList(path);
        if (index >= 0)
            entries_.removeAt(index);
    }
    SaveUploadList();
}

// Only a listed entry can count as a work copy. Nothing is asked for an unlisted path, though the
// list is still saved.
bool UploadList::RemoveFromUploadList(const QString& path) {
    const int index = FindInUploadList(path);
    const QString file = entryPath(path);
    const bool ownCopy = index >= 0 && IsWorkCopy(file);
    if (ownCopy && settings_.ConfirmDeleteUploadPic &&
        qMessageDlg(QStringLiteral("Are you sure you want to delete this modified file?"),
                    MsgType::Confirmation, mbOKCancel) != mrOK)
        return false;
    if (index >= 0)
        entries_.removeAt(index);
    // The record is dropped only once the file is really in the trash. A failed move keeps the
    // file counted as a work copy.
    if (ownCopy && moveFileToTrash(file))
        forgetWorkCopy(file);
    SaveUploadList();
    return true;
}

// An unlisted old path changes nothing in memory but still triggers a save.
void UploadList::UpdateUploadFile(const QString& oldPath, const QString& newPath) {
    const int index = FindInUploadList(oldPath);
    if (index < 0) {
        SaveUploadList();
    } else if (!newPath.isEmpty()) {
        if (refusedForTheList(newPath))
            entries_.removeAt(index);
        else
            entries_[index] = newPath;
        SaveUploadList();
    } else {
        // Saves on every path, also when the question is answered Cancel.
        if (!RemoveFromUploadList(oldPath))
            SaveUploadList();
    }
}

// GetWorkDirectory ends in a separator and creates the folder, so every call here may create it.
bool UploadList::InWorkFolder(const QString& path) const {
    const QString folder = folderOf(entryPath(path));
    return !folder.isEmpty() && folder == GetWorkDirectory();
}

QString UploadList::workCopiesPath() const {
    return folders_.dataFolder + QLatin1String(kWorkCopiesFileName);
}

// Paths with line breaks are refused because each record must stay one line of the file.
void UploadList::NoteWorkCopy(const QString& path) {
    const QString record = workCopyRecord(entryPath(path));
    if (folders_.dataFolder.isEmpty() || record.isEmpty() || !InWorkFolder(path) ||
        record.contains(QLatin1Char('\n')) || record.contains(QLatin1Char('\r')))
        return;
    QStringList records;
    (void)ReadTextList(workCopiesPath(), &records);
    // One record a path: an older one is for a file that is no more.
    records.removeIf([&](const QString& r) { return recordPath(r) == entryPath(path); });
    records << record;
    (void)WriteTextList(workCopiesPath(), records);
}

// Any later change to the file's size, modification time or inode breaks the match. The cheap stat
// comes before the file read.
bool UploadList::IsWorkCopy(const QString& path) const {
    const QString record = workCopyRecord(entryPath(path));
    QStringList records;
    return !folders_.dataFolder.isEmpty() && !record.isEmpty() && InWorkFolder(path) &&
           ReadTextList(workCopiesPath(), &records) && records.contains(record);
}

// Every record for the path goes. The file is rewritten only when something was removed.
void UploadList::forgetWorkCopy(const QString& path) {
    QStringList records;
    if (!ReadTextList(workCopiesPath(), &records))
        return;
    if (records.removeIf([&](const QString& r) { return recordPath(r) == path; }) > 0)
        (void)WriteTextList(workCopiesPath(), records);
}

QString UploadList::GetWorkDirectory() const {
    return palvo::GetWorkDirectory(settings_, folders_);
}

QString UploadList::listFilePath() const {
    return folders_.dataFolder + QLatin1String(kUploadListFileName);
}

// With no data folder there is nowhere to save, so nothing is written.
void UploadList::SaveUploadList() const {
    if (!folders_.dataFolder.isEmpty())
        (void)WriteTextList(listFilePath(), entries_);
}

// The list in memory is replaced only after a successful read.
void UploadList::LoadUploadList() {
    QStringList lines;
    if (!folders_.dataFolder.isEmpty() && QFile::exists(listFilePath()) &&
        ReadTextList(listFilePath(), &lines))
        entries_ = lines;
}

} // namespace palvo
