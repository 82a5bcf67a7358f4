/*
 * Keeps an INI file as a list of lines, so an edit changes only the line concerned. load splits
 * the text into lines and removes the carriage returns. Lookups find the first header whose name
 * matches without regard to case, then scan key lines up to the next header. setValue replaces a
 * key's line, inserts a new line after the section's last non-blank line, or appends a new
 * section. text and save join the lines with CR LF, and save writes through WriteFileAtomically.
 */
#include "foundation/IniFile.h"

#include "foundation/QFileRoutine.h"

#include <QFile>

namespace palvo {

namespace {
// 1,048,576 bytes. A longer file is read only up to this size, not rejected.
constexpr qint64 kMaxIniSize = 1 << 20;
}

bool IniFile::load(const QString& path) {
    // Cleared first, so a failed load leaves an empty file.
    lines_.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.read(kMaxIniSize));
    if (file.error() != QFile::NoError)
        return false;
    // "a\r\nb\r\n" splits into "a", "b" and "". The last, empty piece is then dropped, leaving two
    // lines.
    lines_ = text.split(QLatin1Char('\n'));
    for (QString& line : lines_) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!lines_.isEmpty() && lines_.last().isEmpty())
        lines_.removeLast();
    return true;
}

QString IniFile::sectionName(const QString& line) {
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

qsizetype IniFile::sectionLine(const QString& section) const {
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const QString name = sectionName(lines_[i]);
        // The first matching header wins, so a later section with the same name is never read.
        if (!name.isEmpty() && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

qsizetype IniFile::keyLine(qsizetype header, const QString& key) const {
    for (qsizetype i = header + 1; i < lines_.size(); ++i) {
        if (!sectionName(lines_[i]).isEmpty())
            break;
        const QString& line = lines_[i];
        // Lines starting with ';' are comments. eq > 0 rejects a line such as "=x" that has no
        // name before the '='.
        if (line.trimmed().startsWith(QLatin1Char(';')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const QString& line : lines_) {
        const QString name = sectionName(line);
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

bool IniFile::contains(const QString& section, const QString& key) const {
    const qsizetype header = sectionLine(section);
    return header >= 0 && keyLine(header, key) >= 0;
}

QString IniFile::value(const QString& section, const QString& key) const {
    const qsizetype header = sectionLine(section);
    if (header < 0)
        return {};
    const qsizetype at = keyLine(header, key);
    if (at < 0)
        return {};
    const QString& line = lines_[at];
    // The value is the text after the first '=', trimmed: "Path = a=b " gives "a=b".
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

void IniFile::setValue(const QString& section, const QString& key, const QString& text) {
    // The line is written without spaces and with the key's case as given. A replaced line loses
    // its old spacing and case.
    const QString line = key + QLatin1Char('=') + text;
    qsizetype header = sectionLine(section);
    if (header < 0) {
        // A missing section is appended at the end of the file together with the key.
        lines_ << QLatin1Char('[') + section + QLatin1Char(']') << line;
        return;
    }
    const qsizetype at = keyLine(header, key);
    if (at >= 0) {
        lines_[at] = line;
        return;
    }
    // After the section's last value line.
    qsizetype end = header + 1;
    while (end < lines_.size() && sectionName(lines_[end]).isEmpty())
        ++end;
    // Steps back over blank lines so they stay before the next section. With a header at 0, "a=1"
    // at 1, "" at 2 and "[B]" at 3, end goes from 3 back to 2, and the new line is inserted at 2.
    while (end > header + 1 && lines_[end - 1].trimmed().isEmpty())
        --end;
    lines_.insert(end, line);
}

QString IniFile::text() const {
    QString out;
    for (const QString& line : lines_)
        out += line + QStringLiteral("\r\n");
    return out;
}

bool IniFile::save(const QString& path) const {
    return WriteFileAtomically(path, text().toUtf8());
}

} // namespace palvo
