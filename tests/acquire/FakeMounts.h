// A mount table for tests: every path under one folder sits on one mount of
// the given file-system type.
#pragma once

#include "foundation/QFileRoutine.h"

#include <QFileInfo>

#include <optional>
#include <utility>

namespace palvo::test {

// As the system does, the mount is found from the path with its links
// resolved.
class FakeMounts : public MountInfo {
public:
    FakeMounts(QString root, QByteArray fs, bool removable)
        : root_(IncludeTrailingSeparator(QFileInfo(root).canonicalFilePath())), fs_(std::move(fs)),
          removable_(removable) {}
    std::optional<MountEntry> mountOf(const QString& path) const override {
        const QString resolved = QFileInfo(path).canonicalFilePath();
        if (resolved.isEmpty() || !IncludeTrailingSeparator(resolved).startsWith(root_))
            return std::nullopt;
        return MountEntry{root_, fs_, "/dev/sdz1"};
    }
    bool isRemovableDevice(const QByteArray&) const override { return removable_; }

private:
    QString root_;
    QByteArray fs_;
    bool removable_;
};

} // namespace palvo::test
