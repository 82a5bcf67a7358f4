/*
 * Reads and rewrites the user's freedesktop association files for JPEG: the program's desktop
 * file, and the [Default Applications] groups of mimeapps.list and of each session desktop's own
 * list. The text helpers split a file into lines that keep their line ends, so an edit changes
 * only the lines it touches and joins back byte for byte. GetAltViewer reads the effective default
 * and falls back to the default remembered in the desktop file when the program holds it.
 * SetAssociationInfo writes the desktop file, clears the desktop overrides and then sets
 * mimeapps.list, stopping at the first failure.
 */
#include "files/JpegAssociation.h"

#include "foundation/DebugLog.h"
#include "foundation/Messages.h"
#include "foundation/QFileRoutine.h"
#include "foundation/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

namespace palvo {

namespace {

const QString kDefaultGroup = QStringLiteral("[Default Applications]");
const QString kEntryGroup = QStringLiteral("[Desktop Entry]");
const QString kPreviousKey = QStringLiteral("X-Palvo-Previous-Default");
const QString kNone = QStringLiteral("None");
// A settings file larger than this is not one we understand well enough to
// rewrite.
constexpr qint64 kLargestListFile = 4 * 1024 * 1024;

QString withSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The file's bytes; a missing file reads as empty. False when it exists but
// could not be read whole.
bool readListFile(const QString& path, QByteArray* bytes) {
    bytes->clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (file.size() > kLargestListFile || !file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.read(kLargestListFile + 1);
    // Reading one byte past the limit catches a file that grew after the size check.
    return bytes->size() <= kLargestListFile && file.error() == QFileDevice::NoError;
}

// The lines of a text, each with its own line end.
QList<QByteArray> linesOf(const QByteArray& text) {
    QList<QByteArray> lines;
    // Example: "a\nb" gives "a\n" and "b"; empty text gives no lines, so joining the lines
    // rebuilds the text exactly.
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        end = end < 0 ? text.size() : end + 1;
        lines << text.mid(start, end - start);
        start = end;
    }
    return lines;
}

bool isGroupHeader(const QByteArray& line) {
    const QByteArray t = line.trimmed();
    return t.startsWith('[') && t.endsWith(']');
}

// The key of a "key=value" line, empty for anything else.
QString keyOf(const QByteArray& line) {
    const QByteArray t = line.trimmed();
    // Comment lines never yield a key, even when they hold "=".
    if (t.startsWith('#'))
        return {};
    const qsizetype eq = t.indexOf('=');
    return eq < 0 ? QString() : QString::fromUtf8(t.left(eq).trimmed());
}

QString valueOf(const QByteArray& line) {
    const QByteArray t = line.trimmed();
    // Callers reach this only after keyOf found "=", so the value is whatever follows the first
    // "=", trimmed.
    return QString::fromUtf8(t.mid(t.indexOf('=') + 1).trimmed());
}

// The value of the key in the group, or nothing.
std::optional<QString> groupValue(const QByteArray& text, const QString& group,
                                  const QString& key) {
    bool inGroup = false;
    for (const QByteArray& line : linesOf(text)) {
        if (isGroupHeader(line)) {
            // Each header decides the group again by an exact, case-sensitive match, so a repeated
            // group is searched too, and the first matching line wins.
            inGroup = QString::fromUtf8(line.trimmed()) == group;
            continue;
        }
        if (inGroup && keyOf(line) == key)
            return valueOf(line);
    }
    return std::nullopt;
}

// A desktop file's string escapes: the settings file's, and tabs.
QString escapeValue(const QString& text) {
    return SettingsFile::escape(text).replace(QLatin1Char('\t'), QStringLiteral("\\t"));
}

QString unescapeValue(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone trailing backslash is kept as it is.
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        // Example: "a\sb" becomes "a b"; any other escaped character stands for itself, so "\\"
        // becomes one backslash.
        out += next == QLatin1Char('s')   ? QChar(QLatin1Char(' '))
               : next == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
               : next == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
               : next == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                                          : next;
    }
    return out;
}

QString desktopFilePath(const AssociationPlaces& places) {
    return places.applicationsFolder + ProgramDesktopFile();
}

QStringList overrideLists(const AssociationPlaces& places) {
    QStringList lists;
    for (const QString& desktop : places.desktops)
        lists << places.configFolder + desktop + QStringLiteral("-mimeapps.list");
    return lists;
}

// The user's default for the MIME type: a desktop's own list first, as the
// desktops read them. Empty when there is none; false when a list could not
// be read.
bool userDefault(const AssociationPlaces& places, const QString& mimeType, QString* value) {
    value->clear();
    // The desktops' own lists come first and mimeapps.list last. The first non-empty value wins,
    // and a read failure stops the search with value empty.
    const QStringList lists = overrideLists(places) << places.mimeappsList();
    for (const QString& list : lists) {
        QByteArray text;
        if (!readListFile(list, &text))
            return false;
        *value = DefaultApplication(text, mimeType);
        if (!value->isEmpty())
            return true;
    }
    return true;
}

bool writeList(const QString& path, const QByteArray& text) {
    // The list's folder is made first, since a fresh config folder may not have it yet.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && WriteFileAtomically(path, text);
}

// Sets the type's default in a list file, or removes it (empty value); a
// file that would stay the same is not written (nor made).
bool setListDefault(const QString& list, const QString& mimeType, const QString& value) {
    QByteArray text;
    if (!readListFile(list, &text))
        return false;
    const QByteArray changed = WithDefaultApplication(text, mimeType, value);
    // Skipping an unchanged text means that removing an absent default never creates the file.
    return changed == text || writeList(list, changed);
}

} // namespace

AssociationPlaces AssociationPlaces::current() {
    AssociationPlaces places;
    places.applicationsFolder =
        withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                  QStringLiteral("/applications"));
    places.configFolder =
        withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    for (const QString& desktop :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Only a plain name can be part of a file name.
        const QString name = desktop.trimmed().toLower();
        // Example: "A:B" gives "a" and "b"; names holding "/", and "." and "..", are dropped so a
        // list path cannot leave the config folder.
        if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QStringLiteral(".") &&
            name != QStringLiteral(".."))
            places.desktops << name;
    }
    return places;
}

QString ProgramIdentifier() {
    // Yields "PalvoSenderJPEG".
    return QStringLiteral("Palvo Sender").remove(QLatin1Char(' ')) + QStringLiteral("JPEG");
}

QString ProgramDesktopFile() {
    return ProgramIdentifier() + QStringLiteral(".desktop");
}

bool IsProgramOwnValue(const QString& value) {
    QString first = value.left(5).toUpper();
    // Because of the padding, a value under five characters, or an empty one, never matches: "pal"
    // becomes "PALZZ".
    while (first.size() < 5)
        first += QLatin1Char('Z');
    return first == QStringLiteral("PALVO");
}

QString MimeTypeOfExtension(const QString& extension) {
    // The dot is required: "JPG" alone gives no type.
    for (const char* jpeg : {".jpg", ".jpeg", ".jpe"})
        if (extension.compare(QLatin1String(jpeg), Qt::CaseInsensitive) == 0)
            return QLatin1String(kJpegMimeType);
    return {};
}

QString DesktopExecArgument(const QString& path) {
    // Quoted only when it has to be: some readers take the first word as it stands.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty path is never plain, so it becomes a quoted empty argument.
    const bool plain = !path.isEmpty() && std::none_of(path.begin(), path.end(), [](QChar c) {
        return reserved.contains(c) || c.unicode() < 0x20;
    });
    if (plain)
        return QString(path).replace(QLatin1Char('%'), QStringLiteral("%%"));
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        // These four are the characters a backslash must guard inside double quotes in an Exec
        // argument.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The quoted argument is itself a desktop-file value, so it also goes through the value
    // escapes.
    return escapeValue(quoted);
}

QByteArray DesktopEntryText(const ProgramEntry& program, const QString& previous) {
    QString text = kEntryGroup + QLatin1Char('\n');
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Palvo Sender JPEG Image\n");
    // The " %f" field code asks the launcher for a single file name.
    text +=
        QStringLiteral("Exec=") + DesktopExecArgument(program.executable) + QStringLiteral(" %f\n");
    if (!program.icon.isEmpty())
        text += QStringLiteral("Icon=") + escapeValue(program.icon) + QLatin1Char('\n');
    text += QStringLiteral("MimeType=image/jpeg;\n");
    // NoDisplay keeps the entry out of application menus while it can still serve as the opener.
    text += QStringLiteral("NoDisplay=true\n");
    text += QStringLiteral("Terminal=false\n");
    // Without a remembered default the key is left out, so RememberedDefault later reports none.
    if (!previous.isEmpty())
        text += kPreviousKey + QLatin1Char('=') + escapeValue(previous) + QLatin1Char('\n');
    return text.toUtf8();
}

bool RememberedDefault(const QByteArray& desktopEntry, QString* previous) {
    const std::optional<QString> value = groupValue(desktopEntry, kEntryGroup, kPreviousKey);
    // When the key is absent, previous is left as the caller set it.
    if (!value)
        return false;
    *previous = unescapeValue(*value);
    return true;
}

QString DefaultApplication(const QByteArray& mimeapps, const QString& mimeType) {
    return groupValue(mimeapps, kDefaultGroup, mimeType).value_or(QString());
}

QByteArray WithDefaultApplication(const QByteArray& mimeapps, const QString& mimeType,
                                  const QString& value) {
    // Example: "[Default Applications]\nimage/jpeg=a.desktop\n" with value "b.desktop" gives the
    // same text with b.desktop in place of a.desktop.
    const QByteArray line = (mimeType + QLatin1Char('=') + value + QLatin1Char('\n')).toUtf8();
    QList<QByteArray> lines = linesOf(mimeapps);
    qsizetype header = -1;
    bool inGroup = false;
    // An empty value starts as placed, so every matching line is removed; otherwise the first
    // match is replaced and any later matches are removed.
    bool placed = value.isEmpty();
    for (qsizetype i = 0; i < lines.size();) {
        if (isGroupHeader(lines[i])) {
            inGroup = QString::fromUtf8(lines[i].trimmed()) == kDefaultGroup;
            if (inGroup && header < 0)
                header = i;
            ++i;
            continue;
        }
        if (inGroup && keyOf(lines[i]) == mimeType) {
            if (placed) {
                // There is no increment after a removal, because the next line has moved into
                // index i.
                lines.removeAt(i);
                continue;
            }
            lines[i] = line;
            placed = true;
        }
        ++i;
    }
    if (!placed) {
        // With no existing line, the new one goes right after the first [Default Applications]
        // header. Otherwise a new group is appended, with a missing final line end added first.
        if (header >= 0) {
            if (!lines[header].endsWith('\n'))
                lines[header] += '\n';
            lines.insert(header + 1, line);
        } else {
            if (!lines.isEmpty() && !lines.last().endsWith('\n'))
                lines.last() += '\n';
            lines << (kDefaultGroup + QLatin1Char('\n')).toUtf8() << line;
        }
    }
    return lines.join();
}

AltViewer GetAltViewer(const QString& extension, const AssociationPlaces& places) {
    const QString source = QStringLiteral("GetAltViewer");
    DebugLog::write(source, QStringLiteral("Commencing"));
    AltViewer result;
    const QString mimeType = MimeTypeOfExtension(extension);
    QString value;
    // A non-JPEG extension or a failed read leaves appIsDefault false and other at "None".
    if (!mimeType.isEmpty() && userDefault(places, mimeType, &value)) {
        DebugLog::write(source,
                        QStringLiteral("Viewer for ") + extension + QStringLiteral("= ") + value);
        // The program's own value is not another viewer, so it is cleared and the search turns to
        // the default it replaced.
        if (IsProgramOwnValue(value)) {
            result.appIsDefault = true;
            value.clear();
        }
        // The default before the program took over, kept in its desktop file.
        QByteArray entry;
        QString previous;
        // The desktop file is read only when no other default was found; a remembered value that
        // is the program's own is ignored.
        if (value.isEmpty() && readListFile(desktopFilePath(places), &entry) &&
            RememberedDefault(entry, &previous) && !IsProgramOwnValue(previous))
            value = previous;
    }
    DebugLog::write(source,
                    QStringLiteral("App is default= ") +
                        (result.appIsDefault ? QStringLiteral("True") : QStringLiteral("False")));
    // An empty result keeps other at its "None" default.
    if (!value.isEmpty())
        result.other = value;
    return result;
}

bool SetAssociationInfo(bool makeDefault, const QString& other, const ProgramEntry& program,
                        const AssociationPlaces& places, bool report) {
    const QString mimeType = QLatin1String(kJpegMimeType);
    // The desktop file, remembering the default it takes over from; a give-
    // back keeps what it remembered.
    QByteArray entry;
    QString previous;
    // A failed read makes ok false, so nothing below is written; the && chain likewise stops at
    // the first failed write.
    bool ok = readListFile(desktopFilePath(places), &entry);
    if (makeDefault)
        previous = other;
    else if (!RememberedDefault(entry, &previous))
        previous.clear();
    ok = ok && writeList(desktopFilePath(places), DesktopEntryText(program, previous));
    // A desktop's own default would hide the user's choice.
    for (const QString& list : overrideLists(places))
        ok = ok && setListDefault(list, mimeType, QString());
    // Example: makeDefault gives "PalvoSenderJPEG.desktop"; other "none", in any letter case,
    // gives an empty value, which removes the default.
    const QString value = makeDefault                                      ? ProgramDesktopFile()
                          : other.compare(kNone, Qt::CaseInsensitive) == 0 ? QString()
                                                                           : other;
    ok = ok && setListDefault(places.mimeappsList(), mimeType, value);
    if (!ok && report)
        qMessageDlg(QStringLiteral("An error was encountered while writing the file association "
                                   "information to your registry file."),
                    MsgType::Warning, mbOK);
    return ok;
}

bool GiveBackAssociation(const ProgramEntry& program, const AssociationPlaces& places) {
    const AltViewer viewer = GetAltViewer(QStringLiteral(".jpg"), places);
    // Nothing is written when the program is not the default.
    if (!viewer.appIsDefault)
        return true;
    // With makeDefault false, the desktop file keeps its remembered default, and other becomes the
    // value in mimeapps.list.
    return SetAssociationInfo(false, viewer.other, program, places, false);
}

} // namespace palvo
