/*
 * Shortens names and paths to a pixel width using QFontMetrics advances, formats byte counts, and
 * derives the name a grid cell shows. The routines do not call one another; gridDisplayName strips
 * the unticked mark through entryPath before taking the file name.
 */
#include "library/TextRoutines.h"

#include "foundation/QFileRoutine.h"
#include "library/ListEntry.h"

namespace palvo {

namespace {
const QString kEllipsis = QStringLiteral("...");
} // namespace

QString MinimizeString(const QFontMetrics& metrics, int width, const QString& text) {
    // The comparison is strict, so a text exactly as wide as the width still goes through the loop
    // and loses at least one character.
    if (metrics.horizontalAdvance(text) < width)
        return text;
    QString kept = text;
    // When every character is gone the result is "..." alone, even if that is wider than the
    // width.
    while (!kept.isEmpty() && metrics.horizontalAdvance(kept + kEllipsis) > width)
        kept.chop(1);
    while (kept.endsWith(QLatin1Char(' ')))
        kept.chop(1);
    return kept + kEllipsis;
}

namespace {
// One shortening step of a folder part that is not "/.../".
QString dropFirstFolder(const QString& folder) {
    // The leading "/" is set aside so that each step keeps it in front of ".../".
    const QString lead = folder.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    QString rest = folder.mid(lead.size());
    // The ".../" left by the previous step is removed, so repeated steps do not stack ellipses.
    if (rest.startsWith(QLatin1String(".../")))
        rest.remove(0, 4);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    // With a single folder left, the step drops the folder part entirely and only the name
    // remains.
    if (slash < 0)
        return QString();
    return lead + QStringLiteral(".../") + rest.mid(slash + 1);
}
} // namespace

QString MinimizePathName(const QFontMetrics& metrics, int width, const QString& path) {
    QString drive;
    QString rest = path;
    // Example: "C:/a/b/x.jpg" splits into drive "C:", folder "/a/b/" and name "x.jpg".
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':')) {
        drive = path.left(2);
        rest = path.mid(2);
    }
    const qsizetype lastSlash = rest.lastIndexOf(QLatin1Char('/'));
    QString folder = lastSlash < 0 ? QString() : rest.left(lastSlash + 1);
    const QString name = rest.mid(lastSlash + 1);
    // Continuing that example, the steps give "/.../b/", then "/.../", then ".../" without the
    // drive, then nothing. The loop ends once drive and folder are both empty, even if the name
    // alone is still too wide.
    while ((!drive.isEmpty() || !folder.isEmpty()) &&
           metrics.horizontalAdvance(drive + folder + name) > width) {
        if (folder == QLatin1String("/.../")) {
            folder = QStringLiteral(".../");
            drive.clear();
        } else if (!folder.isEmpty()) {
            folder = dropFirstFolder(folder);
        } else {
            // This is reached only for a drive with no folder part, such as "C:x.jpg".
            drive.clear();
        }
    }
    return drive + folder + name;
}

QString bytestostr(std::int64_t number, bool compact) {
    const auto digitCount = [](std::int64_t n) { return QString::number(n < 0 ? -n : n).size(); };
    QString unit = QStringLiteral(" bytes");
    std::int64_t shown = number;
    // Non-compact 1234567 has 7 digits, so it becomes (1234567 + 512) / 1024 = 1206, giving "1,206
    // KB". Compact 1000 becomes 1 KB. The 512 rounds to the nearest kilobyte.
    if (digitCount(number) > (compact ? 3 : 6)) {
        shown = (number + 512) / 1024;
        unit = QStringLiteral(" KB");
    }
    QString digits = QString::number(shown);
    // Only one comma is inserted; 999999 gives "999,999".
    if (digitCount(shown) > 3)
        digits.insert(digits.size() - 3, QLatin1Char(','));
    return digits + unit;
}

QString gridDisplayName(const QString& fileName, bool hideExtensions) {
    const QString name = fileNameOf(entryPath(fileName));
    if (!hideExtensions)
        return name;
    // Only the last extension is removed: "a.tar.gz" shows "a.tar".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString fitNameToWidth(const QFontMetrics& metrics, int width, const QString& text,
                       const QString& ellipsis) {
    // Unlike MinimizeString, a text exactly as wide as the width is kept.
    if (text.size() <= 3 || metrics.horizontalAdvance(text) <= width)
        return text;
    QString kept = text;
    // The loop stops at one character even if that character plus the ellipsis is still too wide.
    while (kept.size() > 1 && metrics.horizontalAdvance(kept + ellipsis) > width)
        kept.chop(1);
    return kept + ellipsis;
}

} // namespace palvo
