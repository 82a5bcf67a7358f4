#include "foundation/PrivateFolder.h"

#include "foundation/QFileRoutine.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace palvo {

namespace {

// Opens a folder without following a link, for its lock.
int openFolder(const QByteArray& path) {
    return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The open folder is still the one at the path (nobody removed or replaced it).
bool stillThere(int fd, const QByteArray& path) {
    struct stat held {};
    struct stat now {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &now) == 0 &&
           held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

// Deletes the entries of the open folder that are not folders (a link goes,
// never what it points to), then the folder; the lock holder calls this.
void removeHeldFolder(int fd, const QByteArray& path) {
    const int listFd = ::dup(fd);
    if (listFd < 0)
        return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        (void)::unlinkat(fd, name, 0);
    }
    ::closedir(dir);
    (void)::rmdir(path.constData());
}

} // namespace

PrivateFolder::PrivateFolder(const QString& baseFolder, const QString& prefix) {
    const QString base = IncludeTrailingSeparator(baseFolder);
    (void)QDir().mkpath(base);
    for (int attempt = 0; attempt < 5 && fd_ < 0; ++attempt) {
        QByteArray name = QFile::encodeName(base + prefix) + "XXXXXX";
        if (!::mkdtemp(name.data()))
            return;
        const int fd = openFolder(name);
        // Between mkdtemp and the lock another process may take the empty
        // folder for a dead one: then it is gone or locked, and we make another.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillThere(fd, name)) {
            fd_ = fd;
            path_ = QFile::decodeName(name) + QLatin1Char('/');
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
}

PrivateFolder::~PrivateFolder() {
    if (fd_ < 0)
        return;
    const QByteArray name = QFile::encodeName(ExcludeTrailingSeparator(path_));
    if (stillThere(fd_, name))
        removeHeldFolder(fd_, name);
    ::close(fd_);
}

void PrivateFolder::RemoveDead(const QString& baseFolder, const QString& prefix) {
    const QString base = IncludeTrailingSeparator(baseFolder);
    const QStringList names =
        QDir(base).entryList({prefix + QLatin1Char('*')},
                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(base + name);
        const int fd = openFolder(path);
        if (fd < 0)
            continue; // a link, or gone
        struct stat st {};
        const bool ours = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
                          (st.st_mode & 077) == 0;
        if (ours && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillThere(fd, path))
            removeHeldFolder(fd, path);
        ::close(fd);
    }
}

} // namespace palvo
