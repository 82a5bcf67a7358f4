#pragma once

#include <QString>

namespace palvo {

// A private working folder of this process: made with mkdtemp (mode 0700) in
// a base folder, named prefix + "XXXXXX", and held for its life by a lock on
// the folder itself. Its owner puts only plain files there, so when it goes,
// every file in it goes with it.
//
// A process that died leaves its folder behind; RemoveDead removes such a
// folder only when it is a real folder (not a link) of this user, private,
// and no process holds its lock. Nothing outside these folders is touched,
// whatever lists or links other programs leave beside them.
class PrivateFolder {
public:
    // In baseFolder (made when missing).
    PrivateFolder(const QString& baseFolder, const QString& prefix);
    // Deletes the files in the folder and the folder.
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // False when the folder could not be made.
    [[nodiscard]] bool isValid() const { return fd_ >= 0; }
    // The folder with a trailing "/"; empty when not valid.
    [[nodiscard]] const QString& path() const { return path_; }

    // Removes the left-behind folders of dead processes (see above).
    static void RemoveDead(const QString& baseFolder, const QString& prefix);

private:
    QString path_;
    int fd_ = -1;
};

} // namespace palvo
