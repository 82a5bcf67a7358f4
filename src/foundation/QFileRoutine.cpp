/*
 * Implements the path, file, folder, time and drive routines declared in QFileRoutine.h, using Qt
 * file classes and POSIX calls. Copies and moves share one path. copyToSibling streams the source
 * into a hidden temporary file in the target's folder, and rename(2) then swaps it in, so the
 * target name holds either the old file or the whole new one. moveChecked first tries a plain
 * rename; across file systems it keeps any old target aside until the source is deleted.
 * UniqueFileName, driven by pathTaken, names those temporaries and the log archives. Drive types
 * come from a MountInfo, which SystemMountInfo answers from QStorageInfo and the sysfs block tree.
 */
#include "foundation/QFileRoutine.h"

#include "foundation/Messages.h"
#include "foundation/QRoutine.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace palvo {

namespace {

const QString kAskCreate =
    QStringLiteral("The folder, %s, does not exist.  Would you like to create it?");
const QString kCreateFailed =
    QStringLiteral("An error was encountered whilst trying to create the folder, %s.");
// HasInvalidFileNameChar tests each character of a name against these nine, and its message lists
// the same text.
const QString kInvalidChars = QStringLiteral("\\/:*?\"<>|");
const QString kInvalidCharsMessage =
    QStringLiteral("A filename cannot contain any of the following characters:");

// Used only by the trailing-separator tests; the name-splitting routines below look for "/" alone.
bool isSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Gives the bytes in the local file-name encoding that the POSIX calls below expect.
QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

// rename(2): replaces an existing target atomically.
bool renameReplacing(const QString& from, const QString& to) {
    // Between file systems rename(2) fails, and moveChecked reads that false as the cue to copy
    // instead.
    return ::rename(nativePath(from).constData(), nativePath(to).constData()) == 0;
}

// The name of a temporary file beside the target, made unique.
QString siblingTempName(const QString& target, const char* tag) {
    // Example: target "/d/x.txt" gives "/d/.x.txt.old" when free, else "/d/.x.txt_2.old", because
    // UniqueFileName splits at the last dot and numbers in front of ".old".
    const QFileInfo info(target);
    return UniqueFileName(info.absolutePath() + QLatin1Char('/') + QLatin1Char('.') +
                              info.fileName() + QLatin1String(tag),
                          QStringLiteral("_"), 0);
}

// Copies the bytes of source into a new temporary file beside target and
// gives its name, or an empty text on failure or stop. The temporary file
// carries the source's permissions and modification time.
QString copyToSibling(const QString& source, const QString& target, bool verify,
                      const CopyContinue& keepGoing, bool* stopped) {
    QFile in(source);
    // A folder or a missing source gives the empty text before any temporary file exists.
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        return QString();
    const QFileInfo targetInfo(target);
    // The temporary file sits in the target's folder, so the final rename stays on one file
    // system. QTemporaryFile replaces the six X with random characters, and the leading dot hides
    // the file from plain listings.
    QTemporaryFile out(targetInfo.absolutePath() + QLatin1String("/.") + targetInfo.fileName() +
                       QLatin1String(".XXXXXX.part"));
    if (!out.open())
        return QString();
    // Reads 1 MiB at a time, and keepGoing is asked before each chunk, so a stop takes effect
    // within one chunk.
    constexpr qint64 kChunk = 1 << 20;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        // Every early return leaves QTemporaryFile's auto-remove on, so its destructor deletes the
        // partial file.
        if (keepGoing && !keepGoing()) {
            if (stopped)
                *stopped = true;
            return QString();
        }
        const qint64 n = in.read(buffer.data(), kChunk);
        if (n < 0)
            return QString();
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n)
            return QString();
    }
    // The sync puts the bytes on disk before the rename makes them visible under the target name.
    if (!out.flush() || ::fsync(out.handle()) != 0)
        return QString();
    // The copy's size is compared with the source's size at this moment, so a source that grew
    // during the copy fails verification.
    if (verify && out.size() != QFileInfo(source).size())
        return QString();
    struct stat st {};
    if (::fstat(in.handle(), &st) == 0)
        ::fchmod(out.handle(), st.st_mode & 07777);
    out.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    // Auto-remove is turned off only after every check has passed, so the file outlives the
    // QTemporaryFile and the caller owns it.
    out.setAutoRemove(false);
    const QString name = out.fileName();
    out.close();
    return name;
}

bool copyChecked(const QString& source, const QString& target, bool verify,
                 const CopyContinue& keepGoing, bool* stopped) {
    // isSameFile compares canonical paths, so a symlink to the source also counts as the source
    // itself.
    if (isSameFile(source, target))
        return true;
    // rename(2) needs only write permission on the folder, so without this check it would replace
    // a read-only target.
    if (IsReadOnly(target) || QFileInfo(target).isDir())
        return false;
    const QString temp = copyToSibling(source, target, verify, keepGoing, stopped);
    if (temp.isEmpty())
        return false;
    // The temporary file is removed on failure so no hidden ".part" file is left behind.
    if (!renameReplacing(temp, target)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

// Deletes the source, clearing its read-only mark for a second try; a file
// that stays keeps its permissions.
bool removeSource(const QString& source) {
    // The mode is read only after a plain remove fails, so it can be put back later.
    if (QFile::remove(source))
        return true;
    struct stat st {};
    const QByteArray native = nativePath(source);
    if (::stat(native.constData(), &st) != 0)
        return false;
    // If removal still fails after the owner's write bit is added, the chmod below restores the
    // mode saved in st.
    if (ClearReadOnly(source) && QFile::remove(source))
        return true;
    ::chmod(native.constData(), st.st_mode & 07777);
    return false;
}

bool moveChecked(const QString& source, const QString& target, bool verify,
                 const CopyContinue& keepGoing, bool* stopped) {
    if (isSameFile(source, target))
        return true;
    const QFileInfo sourceInfo(source);
    // A source that is not a regular file is refused even before the rename, so a folder is never
    // moved here.
    if (!sourceInfo.isFile() || IsReadOnly(target) || QFileInfo(target).isDir())
        return false;
    // On one file system this single rename both moves the source and replaces the target.
    if (renameReplacing(source, target))
        return true;

    // Another file system (or a rename refused): copy beside the target, put
    // any old target aside, and only keep the result once the source is gone.
    const QString temp = copyToSibling(source, target, verify, keepGoing, stopped);
    if (temp.isEmpty())
        return false;
    QString backup;
    // pathTaken uses lstat, so even a dangling link at the target is set aside.
    if (pathTaken(target)) {
        backup = siblingTempName(target, ".old");
        // If the old target can't be moved aside, only the temporary copy needs deleting, and
        // nothing else has changed.
        if (!renameReplacing(target, backup)) {
            QFile::remove(temp);
            return false;
        }
    }
    // The lambda captures backup by reference. When backup is empty there was no old target, so
    // restore does nothing and the target stays absent.
    const auto restore = [&] {
        if (!backup.isEmpty())
            renameReplacing(backup, target);
    };
    if (!renameReplacing(temp, target)) {
        QFile::remove(temp);
        restore();
        return false;
    }
    // The source is removed only after the new target is in place. If that fails, the new target
    // is deleted and the backup renamed back, so both names end as they began.
    if (!removeSource(source)) {
        QFile::remove(target);
        restore();
        return false;
    }
    if (!backup.isEmpty())
        QFile::remove(backup);
    return true;
}

// An invalid time counts as missing, so it never wins; if both are invalid, b (invalid) is
// returned.
QDateTime earlier(const QDateTime& a, const QDateTime& b) {
    if (!a.isValid())
        return b;
    if (!b.isValid())
        return a;
    return a < b ? a : b;
}

} // namespace

// --- path texts -------------------------------------------------------------

QString IncludeTrailingSeparator(const QString& path) {
    // Example: "  /tmp " gives "/tmp/", and "dir\" is kept as it is.
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || isSeparator(trimmed.back()))
        return trimmed;
    return trimmed + QLatin1Char('/');
}

QString ExcludeTrailingSeparator(const QString& path) {
    QString trimmed = path.trimmed();
    // Removes only one separator: "/a//" gives "/a/".
    if (!trimmed.isEmpty() && isSeparator(trimmed.back()))
        trimmed.chop(1);
    return trimmed;
}

QString ProgramFolder() {
    return IncludeTrailingSeparator(QCoreApplication::applicationDirPath());
}

QString TempFolder() {
    return IncludeTrailingSeparator(QDir::tempPath());
}

QString fileNameOf(const QString& path) {
    // Without "/", lastIndexOf gives -1, so the start is 0 and the whole text is the name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString folderOf(const QString& path) {
    // The same -1 + 1 makes left(0) empty when there is no "/". Example: "/a/b" gives "/a/".
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString extensionOf(const QString& path) {
    const QString name = fileNameOf(path);
    // The dot is searched for in the name only, so "/a.d/b" has no extension. A leading dot makes
    // all of ".bashrc" the extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString NameWithoutExtension(const QString& path) {
    const QString name = fileNameOf(path);
    // Cuts off the extension's length: "b.tar.gz" gives "b.tar", and ".bashrc" gives "".
    return name.left(name.size() - extensionOf(name).size());
}

QString LastPathComponent(const QString& path) {
    // "/a/b/" gives "b". "/" becomes empty after trimming, so the path itself is returned.
    const QString last = fileNameOf(ExcludeTrailingSeparator(path));
    return last.isEmpty() ? path : last;
}

bool ExtensionInFilter(const QString& path, const QString& filter) {
    if (filter == QLatin1String("*.*") || filter == QLatin1String("*.*;"))
        return true;
    QString extension = extensionOf(path).toUpper();
    if (extension.isEmpty() || extension == QLatin1String("."))
        extension = QStringLiteral(".NOTHING");
    // ";" is appended to both sides, so ".JP" can't match inside ".JPG;". Example: "x.png" with
    // filter "*.jpg;*.png" looks for ".PNG;" in "*.JPG;*.PNG;" and finds it. ".NOTHING" lets a
    // filter accept files without an extension.
    return (filter.toUpper() + QLatin1Char(';')).contains(extension + QLatin1Char(';'));
}

bool HasInvalidFileNameChar(const QString& name, bool showMessage) {
    const bool invalid =
        std::any_of(name.begin(), name.end(), [](QChar c) { return kInvalidChars.contains(c); });
    if (invalid && showMessage) {
        QStringList characters;
        for (QChar c : kInvalidChars)
            characters << QString(c);
        // The message is the prompt, then CR LF, then the characters separated by spaces.
        qMessageDlg(kInvalidCharsMessage + QLatin1String("\r\n") +
                        characters.join(QLatin1Char(' ')),
                    MsgType::Information, mbOK);
    }
    return invalid;
}

// --- existence and attributes -----------------------------------------------

bool FolderExistsQuiet(const QString& path) {
    // An empty path gives false without consulting QFileInfo.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool FileExistsQuiet(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool IsReadOnly(const QString& path) {
    if (path.isEmpty())
        return false;
    struct stat st {};
    const QByteArray native = nativePath(path);
    if (::stat(native.constData(), &st) != 0)
        return false;
    // When nobody has a write bit, the file counts as read-only even though access() would let
    // root write it.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    // Otherwise access() decides whether this process may write, using its real user and group
    // IDs.
    return ::access(native.constData(), W_OK) != 0;
}

bool ClearReadOnly(const QString& path) {
    // The mode bits themselves: Qt's permission flags mix in what the caller
    // may do, which differs for the administrator.
    struct stat st {};
    const QByteArray native = nativePath(path);
    return !path.isEmpty() && ::stat(native.constData(), &st) == 0 &&
           ::chmod(native.constData(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

// --- folders ------------------------------------------------------------------

bool ForceFolder(const QString& path, bool ask, bool report) {
    // Any path of three characters or fewer is refused, such as "/", "/a" or "/ab".
    if (path.size() <= 3)
        return false;
    if (FolderExistsQuiet(path))
        return true;
    // The question is asked only for a missing folder; any answer but OK returns false with no
    // further message.
    if (ask &&
        qMessageDlg(LoadStrFromRes(kAskCreate, path), MsgType::Information, mbOKCancel) != mrOK)
        return false;
    // Existence is checked again after mkpath, so only a real folder counts as success.
    if (QDir().mkpath(path) && FolderExistsQuiet(path))
        return true;
    if (report)
        qMessageDlg(LoadStrFromRes(kCreateFailed, path), MsgType::Warning, mbOK);
    return false;
}

bool EnsureFolder(const QString& path, bool report) {
    return FolderExistsQuiet(path) || ForceFolder(path, false, report);
}

bool DeleteFiles(const QString& folder, const QString& mask) {
    if (folder.isEmpty() || mask.isEmpty())
        throw EError(QStringLiteral("No values specified"));
    const QFileInfo folderInfo(folder);
    // A missing folder has nothing to delete, so the call succeeds.
    if (!folderInfo.exists())
        return true;
    if (!folderInfo.isDir() || !folderInfo.isReadable())
        return false;
    // Names match the mask with the file system's own letter case.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QStringList{mask},
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::CaseSensitive);
    for (const QFileInfo& entry : entries) {
        // A failed remove is ignored, so the result stays true.
        if (!entry.isDir())
            QFile::remove(entry.filePath());
    }
    return true;
}

// --- copying and moving -----------------------------------------------------

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error,
                         std::optional<QFileDevice::Permissions> permissions) {
    QSaveFile file(path);
    // No direct-write fallback: writing over the target in place would lose
    // it on the first failed write.
    file.setDirectWriteFallback(false);
    // The permissions go on the temporary file before a byte is written, so
    // a private file is never readable by others, not even for a moment.
    // The explicit flush matters: commit() flushes the last buffered bytes
    // itself but renames the file over the target even when that flush
    // falls short (a full disk), leaving a truncated file.
    if (file.open(QIODevice::WriteOnly) && (!permissions || file.setPermissions(*permissions)) &&
        file.write(bytes) == bytes.size() && file.flush() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool CopyFileChecked(const QString& source, const QString& target, bool verify) {
    // An empty CopyContinue never stops the copy, and nullptr means there is no stop flag to set.
    return copyChecked(source, target, verify, CopyContinue(), nullptr);
}

bool MoveFileByCopy(const QString& source, const QString& target, bool verify) {
    return moveChecked(source, target, verify, CopyContinue(), nullptr);
}

bool copyFileStoppable(const QString& source, const QString& target, bool verify,
                       const CopyContinue& keepGoing, bool* stopped) {
    // Reset here because the helpers only ever set the flag to true.
    if (stopped)
        *stopped = false;
    return copyChecked(source, target, verify, keepGoing, stopped);
}

bool moveFileStoppable(const QString& source, const QString& target, bool verify,
                       const CopyContinue& keepGoing, bool* stopped) {
    if (stopped)
        *stopped = false;
    return moveChecked(source, target, verify, keepGoing, stopped);
}

QString TempCopyName(const QString& path) {
    // Example: "/a/b.jpg" gives the temp folder plus "b.jpg", or "b_2.jpg" when that name is
    // taken.
    return UniqueFileName(TempFolder() + fileNameOf(path), QStringLiteral("_"), 0);
}

bool isSameFile(const QString& a, const QString& b) {
    const QString canonical = QFileInfo(a).canonicalFilePath();
    // A missing file has an empty canonical path, so two missing paths are never the same.
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

bool pathTaken(const QString& path) {
    struct stat st {};
    // lstat does not follow links, so a link counts as taken even when its target is missing.
    return !path.isEmpty() && ::lstat(nativePath(path).constData(), &st) == 0;
}

QString UniqueFileName(const QString& path, const QString& separator, int digits) {
    return UniqueFileName(path, separator, digits, pathTaken);
}

QString UniqueFileName(const QString& path, const QString& separator, int digits,
                       const std::function<bool(const QString&)>& taken) {
    constexpr int kLastCandidate = 20'000'000;
    const QString sep = separator.isEmpty() ? QStringLiteral("_") : separator;
    const bool bracketed = sep == QLatin1String("(");
    const QString prefix =
        folderOf(path) + NameWithoutExtension(path) + (bracketed ? QStringLiteral(" (") : sep);
    const QString suffix = (bracketed ? QStringLiteral(")") : QString()) + extensionOf(path);
    // Negative digits act like 0, and anything above 20 acts like 20.
    const int width = std::clamp(digits, 0, 20);
    // With width 0 the bare path is candidate 1 and numbering starts at 2. With width above 0 the
    // bare path is never returned: "/a/b.jpg" with "_" and 3 first tries "/a/b_001.jpg".
    if (width == 0 && !taken(path))
        return path;
    QString candidate = prefix;
    candidate.reserve(prefix.size() + width + 12 + suffix.size());
    // With "(" a taken "/a/b.jpg" leads to "/a/b (2).jpg", then "/a/b (3).jpg".
    for (int i = width == 0 ? 2 : 1; i <= kLastCandidate; ++i) {
        char number[16];
        // to_chars writes decimal digits with no terminator, and 16 bytes easily hold the eight
        // digits of 20,000,000.
        const char* end = std::to_chars(number, number + sizeof number, i).ptr;
        // One string is reused: it is cut back to the prefix each round and rebuilt.
        candidate.truncate(prefix.size());
        // Zero-pads to the width: i = 7 with width 3 gives "007". A number wider than the width is
        // not cut.
        for (auto n = end - number; n < width; ++n)
            candidate.append(QLatin1Char('0'));
        candidate.append(QLatin1StringView(number, end - number));
        candidate.append(suffix);
        if (!taken(candidate))
            return candidate;
    }
    // When every candidate is taken, the last one is returned even though it exists.
    return candidate;
}

bool AppendLineToFile(const QString& path, const QString& line, bool rewrite, int sizeLimitMB,
                      const QString& archiveName) {
    // The limit is capped at 10 MB: sizeLimitMB 50 means 10,485,760 bytes. Zero or a negative
    // value turns archiving off.
    const int limit = std::min(sizeLimitMB, 10);
    if (limit > 0 && FileSize64(path) > std::int64_t(limit) * 1048576) {
        QString archive = archiveName;
        if (archive.isEmpty())
            archive = folderOf(path) + NameWithoutExtension(path) +
                      QDate::currentDate().toString(QStringLiteral("-yyyy-MM-dd")) +
                      extensionOf(path);
        // After the rename the file is missing, so the open below truncates and starts a fresh
        // file.
        QFile::rename(path, UniqueFileName(archive, QStringLiteral("_"), 0));
    }
    QFile file(path);
    const QIODevice::OpenMode mode = (rewrite || !FileExistsQuiet(path))
                                         ? QIODevice::WriteOnly | QIODevice::Truncate
                                         : QIODevice::WriteOnly | QIODevice::Append;
    if (!file.open(mode))
        return false;
    const QByteArray bytes = line.toUtf8() + "\r\n";
    if (file.write(bytes) != bytes.size())
        return false;
    file.close();
    // close() flushes, so the error is read after it to catch a write that failed only at flush.
    return file.error() == QFileDevice::NoError;
}

// --- sizes and times ----------------------------------------------------------

std::int64_t FileSize64(const QString& path) {
    const QFileInfo info(path);
    // A folder or a missing path gives 0.
    return !path.isEmpty() && info.isFile() ? info.size() : 0;
}

QDateTime dosDateTime(const QDateTime& time) {
    if (!time.isValid())
        return QDateTime();
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    // The DOS date keeps the year as an offset from 1980 in seven bits, hence the range 1980 to
    // 2107.
    if (date.year() < 1980 || date.year() > 2107)
        return QDateTime();
    const QTime t = local.time();
    // Seconds are rounded down to an even number and milliseconds dropped: 12:34:57.800 gives
    // 12:34:56.
    return QDateTime(date, QTime(t.hour(), t.minute(), t.second() & ~1));
}

FileTimes FileDates(const QString& path) {
    FileTimes times;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return times;
    times.found = true;
    times.modified = dosDateTime(info.lastModified());
    // The birth time is invalid where it isn't recorded or falls outside the DOS range; either way
    // the modified time is used.
    times.created = dosDateTime(info.birthTime());
    if (!times.created.isValid())
        times.created = times.modified;
    return times;
}

QDateTime FileDate(const QString& path, bool creation) {
    const FileTimes times = FileDates(path);
    return creation ? times.created : times.modified;
}

bool SetFileDateTime(const QString& path, const QDateTime& when) {
    if (!when.isValid())
        return true;
    const qint64 ms = when.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time unchanged, so only times[1], the modification time, is
    // set.
    times[0].tv_nsec = UTIME_OMIT;
    // This is floor division, so tv_nsec stays in 0 to 999,999,999. Example: ms = -1500 gives
    // tv_sec -2 and tv_nsec 500,000,000.
    times[1].tv_sec = static_cast<time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    times[1].tv_nsec = static_cast<long>((ms - std::int64_t(times[1].tv_sec) * 1000) * 1000000);
    // Flag 0 follows a symlink and sets its target's time.
    return !path.isEmpty() && ::utimensat(AT_FDCWD, nativePath(path).constData(), times, 0) == 0;
}

QDateTime FolderCreationTime(const QString& folder) {
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir())
        return QDateTime();
    const QDateTime birth = info.birthTime();
    // Unlike FileDates, this time is not rounded to the DOS form.
    if (birth.isValid())
        return birth.toLocalTime();
    return earlier(info.metadataChangeTime(), info.lastModified()).toLocalTime();
}

// --- drives ---------------------------------------------------------------------

std::int64_t DriveFreeSpace(const QString& path) {
    if (path.trimmed().isEmpty())
        return -1;
    QString existing = QFileInfo(path).absoluteFilePath();
    // Walks up to the nearest existing ancestor: "/data/new/sub" with only "/data" present
    // measures "/data". At the root the parent equals itself, so the walk ends there.
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            return -1;
        existing = parent;
    }
    const QStorageInfo storage(existing);
    if (!storage.isValid() || !storage.isReady())
        return -1;
    // bytesFree, unlike bytesAvailable, includes the blocks kept back for the superuser.
    return storage.bytesFree();
}

// sysRoot_ lets the block tree be read under another root, such as a test folder.
SystemMountInfo::SystemMountInfo(QString sysRoot) : sysRoot_(std::move(sysRoot)) {}

std::optional<MountEntry> SystemMountInfo::mountOf(const QString& path) const {
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return std::nullopt;
    return MountEntry{storage.rootPath(), storage.fileSystemType(), storage.device()};
}

bool SystemMountInfo::isRemovableDevice(const QByteArray& device) const {
    // A device outside /dev, such as "tmpfs" or a network share, is never removable.
    if (!device.startsWith("/dev/"))
        return false;
    // /dev/disk/by-uuid/… and /dev/mapper/… are links to the kernel's name.
    QString resolved = QFileInfo(QFile::decodeName(device)).canonicalFilePath();
    if (resolved.isEmpty())
        resolved = QFile::decodeName(device);
    const QString name = fileNameOf(resolved);
    // A name containing ".." could lead out of the block folder.
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return false;
    const QString block = sysRoot_ + QLatin1String("/block/");
    QString disk;
    if (QFileInfo(block + name).isDir()) {
        disk = name;
    } else {
        // A partition: /sys/block/<disk>/<partition>.
        const QStringList disks = QDir(block).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& candidate : disks) {
            if (QFileInfo(block + candidate + QLatin1Char('/') + name).isDir()) {
                disk = candidate;
                break;
            }
        }
    }
    if (disk.isEmpty())
        return false;
    QFile flag(block + disk + QLatin1String("/removable"));
    if (!flag.open(QIODevice::ReadOnly))
        return false;
    // The file holds "1" or "0" followed by a newline, so it is trimmed before comparing.
    return flag.read(16).trimmed() == "1";
}

int driveTypeOfMount(const MountEntry& mount, const MountInfo& mounts) {
    // Lower-cased so that, for example, "NFS4" matches the list.
    const QByteArray type = mount.fileSystemType.toLower();
    static const QByteArrayList remote = {
        "nfs",        "nfs4",        "cifs",        "smb3",  "smbfs",     "sshfs",
        "fuse.sshfs", "9p",          "afs",         "ceph",  "glusterfs", "fuse.glusterfs",
        "davfs",      "fuse.davfs2", "fuse.rclone", "ncpfs", "coda"};
    if (remote.contains(type))
        return kDriveRemote;
    if (type == "iso9660" || type == "udf")
        return kDriveOptical;
    if (type == "tmpfs" || type == "ramfs")
        return kDriveRamDisk;
    // The type checks come first, so remote, optical and RAM mounts never reach the sysfs lookup.
    if (mounts.isRemovableDevice(mount.device))
        return kDriveRemovable;
    return kDriveFixed;
}

int DriveTypeOf(const QString& path, const MountInfo& mounts) {
    if (path.isEmpty())
        return kDriveUnknown;
    const std::optional<MountEntry> mount = mounts.mountOf(path);
    // A path with no mount found is reported as removable, as the header states.
    if (!mount)
        return kDriveRemovable;
    return driveTypeOfMount(*mount, mounts);
}

int DriveTypeOf(const QString& path) {
    // A temporary SystemMountInfo reads the real /sys.
    return DriveTypeOf(path, SystemMountInfo());
}

} // namespace palvo
