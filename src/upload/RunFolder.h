#pragma once

#include "foundation/PrivateFolder.h"
#include "foundation/QFileRoutine.h"

namespace palvo {

// The private folder of one upload run, for the pictures it prepares: in the
// temporary folder, named "palvo-run-XXXXXX" (see PrivateFolder).
class RunFolder : public PrivateFolder {
public:
    static constexpr const char* kNamePrefix = "palvo-run-";

    // In tempFolder; the system's by default.
    explicit RunFolder(const QString& tempFolder = QString())
        : PrivateFolder(orTemp(tempFolder), QLatin1String(kNamePrefix)) {}

    // Removes the left-behind folders of dead runs in tempFolder.
    static void RemoveDeadRunFolders(const QString& tempFolder = QString()) {
        RemoveDead(orTemp(tempFolder), QLatin1String(kNamePrefix));
    }

private:
    static QString orTemp(const QString& folder) {
        return folder.isEmpty() ? TempFolder() : folder;
    }
};

} // namespace palvo
