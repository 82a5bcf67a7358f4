#pragma once

#include <QString>

namespace palvo {

// A private folder for the pictures one upload run prepares: made with
// mkdtemp (mode 0700) in the temporary folder, named "palvo-run-XXXXXX", and
// held for the run's life by a lock on the folder itself. The run writes
// nothing else there, so when the run ends every file in it goes with it.
//
// A run that died leaves its folder behind; the next run removes such a
// folder only when it is a real folder (not a link) of this user, private,
// and no process holds its lock. Nothing outside these folders is touched,
// whatever lists or links other programs leave in the temporary folder.
class RunFolder {
public:
    // In tempFolder (with a trailing "/"); the system's by default.
    explicit RunFolder(const QString& tempFolder = QString());
    // Deletes the files in the folder and the folder.
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // False when the folder could not be made: the run can't prepare.
    [[nodiscard]] bool isValid() const { return fd_ >= 0; }
    // The folder with a trailing "/"; empty when not valid.
    [[nodiscard]] const QString& path() const { return path_; }

    // Removes the left-behind folders of dead runs in tempFolder (see above).
    static void RemoveDeadRunFolders(const QString& tempFolder = QString());

    static constexpr const char* kNamePrefix = "palvo-run-";

private:
    QString path_;
    int fd_ = -1;
};

} // namespace palvo
