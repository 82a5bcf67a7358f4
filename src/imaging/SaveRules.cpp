/*
 * Decides the small questions of saving a picture: whether a path is an untitled paste, whether
 * the save-changes dialog may offer to save over the file, which name a new or uploaded copy gets,
 * how the quality box's text becomes a number, and the dialog's message. Each function stands
 * alone; the naming ones ask the file system through the shared file routines.
 */
#include "imaging/SaveRules.h"

#include "foundation/Messages.h"
#include "foundation/QFileRoutine.h"

#include <QFileInfo>

namespace palvo {

bool isUntitledPath(const QString& path) {
    // The match is anywhere in the path and ignores case, so a folder named "untitled" also
    // counts.
    return path.toUpper().contains(QLatin1String("UNTITLED"));
}

bool CanSaveCurrentImage(int palvoSave, bool madeForReceiver, const QString& fileName,
                         const QStringList& cardFolders) {
    switch (palvoSave) {
    case 1: {
        if (madeForReceiver)
            return false;
        // Both sides get a trailing separator, so a card folder given with or without one matches;
        // empty entries are skipped.
        const QString folder = IncludeTrailingSeparator(QFileInfo(fileName).absolutePath());
        for (const QString& cards : cardFolders) {
            if (!cards.isEmpty() &&
                folder.compare(IncludeTrailingSeparator(cards), Qt::CaseInsensitive) == 0)
                return false;
        }
        return true;
    }
    case 2:
        return false;
    default:
        return true;
    }
}

QString withSaveExtension(const QString& path) {
    // "photo" becomes "photo.jpg"; "photo.png" is kept.
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".jpg") : path;
}

QString getnewfilename(const QString& folder) {
    const QString base = IncludeTrailingSeparator(folder) + QStringLiteral("Untitled");
    QString path = base + QStringLiteral(".jpg");
    // Numbering starts at 2, so the second paste is "Untitled2.jpg".
    for (int n = 2; pathTaken(path); ++n)
        path = base + QString::number(n) + QStringLiteral(".jpg");
    return path;
}

QString uploadCopyPath(const QString& workFolder, const QString& picture) {
    const QString work = IncludeTrailingSeparator(workFolder);
    // This comparison is exact, so case matters here.
    if (IncludeTrailingSeparator(QFileInfo(picture).absolutePath()) == work)
        return picture;
    return UniqueFileName(work + NameWithoutExtension(fileNameOf(picture)) + QStringLiteral(".jpg"),
                          QStringLiteral("_"), 0);
}

int qualityFromText(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // "150" gives 100, "0" gives 1, " 80 " gives 80, and "abc" gives 75.
    return ok ? qBound(1, value, 100) : kQualityNotANumber;
}

QString saveChangesMessage(const QString& fileName) {
    return LoadStrFromRes(QStringLiteral("The picture, %s, has been changed."),
                          QFileInfo(fileName).fileName()) +
           QStringLiteral("\nWhat do you want to do?");
}

} // namespace palvo
