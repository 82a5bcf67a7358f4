/*
 * Holds one settings key in memory and moves it to and from a file with one name=value line per
 * value. open fills entries_ in first-seen order and index_ (case-folded name to position), and
 * sets the corrupt_ and unreadable_ flags that save honours later: unreadable stops any write, and
 * corrupt makes save set the old file aside first. value, setValue, remove and retain change only
 * memory until save is called. ReadRegValue and WriteRegValue each wrap a whole open, change and
 * save for a single value.
 */
#include "foundation/SettingsFile.h"

#include "foundation/QFileRoutine.h"
#include "foundation/QRoutine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace palvo {

namespace {
// open asks for one byte more than this, so getting more than this many bytes means the file is
// over 1 MiB.
constexpr qint64 kMaxFileSize = 1 << 20; // far above any real settings file
}

QString SettingsFile::pathFor(const QString& programName) {
    QString name = programName;
    // Only '/' and NUL are replaced, and an empty, "." or ".." name becomes "_", so the result is
    // one file directly in the Palvo folder; for example "a/b" gives ".../Palvo/a_b.ini".
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QChar(0), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Palvo/") + name + QStringLiteral(".ini");
}

SettingsFile::SettingsFile(QString path) : path_(std::move(path)) {}

bool SettingsFile::exists() const {
    return QFileInfo::exists(path_);
}

bool SettingsFile::open(bool create) {
    // Everything is reset first, so a repeated or failed open never keeps values or flags from an
    // earlier read.
    entries_.clear();
    index_.clear();
    corrupt_ = false;
    unreadable_ = false;
    QFile file(path_);
    if (!file.exists()) {
        // A missing file without create is an empty key and not an error; with create, save makes
        // the folder and writes an empty file.
        if (!create)
            return true;
        return save();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        unreadable_ = true;
        return false;
    }
    // For a 3 MiB file this returns 1,048,577 bytes, which is one over the limit, and that marks
    // the file as torn below.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (file.error() != QFile::NoError) {
        unreadable_ = true;
        return false;
    }
    QList<QByteArray> lines = bytes.split('\n');
    if (bytes.size() > kMaxFileSize) {
        // The last line is torn somewhere past the limit.
        corrupt_ = true;
        // Dropping the last piece discards the line that crossed the limit; lines wholly inside
        // the first 1 MiB are kept.
        lines.removeLast();
    }
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Blank or whitespace-only lines are skipped without counting as damage.
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype eq = line.indexOf('=');
        // eq > 0 needs text before the "="; a line with no "=" (eq is -1) or one starting with "="
        // gets an empty name and counts as damage.
        const QByteArray name = eq > 0 ? line.left(eq).trimmed() : QByteArray();
        if (name.isEmpty() || line.contains('\0') || !QByteArrayView(line).isValidUtf8()) {
            corrupt_ = true;
            continue;
        }
        // Going through setValue means a repeated name, in any case, overwrites the earlier value
        // but keeps the first spelling and position.
        setValue(QString::fromUtf8(name), unescape(QString::fromUtf8(line.mid(eq + 1))));
    }
    return true;
}

qsizetype SettingsFile::find(const QString& name) const {
    return index_.value(name.toCaseFolded(), -1);
}

void SettingsFile::reindex() {
    index_.clear();
    for (qsizetype i = 0; i < entries_.size(); ++i)
        index_.insert(entries_[i].name.toCaseFolded(), i);
}

std::optional<QString> SettingsFile::value(const QString& name) const {
    const qsizetype i = find(name);
    if (i < 0)
        return std::nullopt;
    return entries_[i].value;
}

void SettingsFile::setValue(const QString& name, const QString& text) {
    const qsizetype i = find(name);
    if (i >= 0) {
        entries_[i].value = text;
        return;
    }
    // The index is stored as the current size before push_back, so it is exactly the new entry's
    // position.
    index_.insert(name.toCaseFolded(), entries_.size());
    entries_.push_back({name, text});
}

void SettingsFile::remove(const QString& name) {
    const qsizetype i = find(name);
    if (i < 0)
        return;
    // removeAt shifts every later entry down by one, so the whole index is rebuilt instead of
    // patched.
    entries_.removeAt(i);
    reindex();
}

void SettingsFile::retain(const std::function<bool(const QString&)>& keep) {
    entries_.removeIf([&](const Entry& e) { return !keep(e.name); });
    reindex();
}

QStringList SettingsFile::names() const {
    QStringList result;
    for (const auto& e : entries_)
        result << e.name;
    return result;
}

bool SettingsFile::save() {
    // A file that exists but could not be read is never replaced, since its values were never
    // loaded.
    if (unreadable_)
        return false;
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        return false;
    if (corrupt_) {
        // Keep what we could not understand; the user may want it back.
        if (!keepCorruptCopy())
            return false;
        // Cleared only after the copy has succeeded, so later saves of this object don't copy
        // again; a failed copy ends the save before anything is written.
        corrupt_ = false;
    }
    QByteArray out;
    for (const auto& e : entries_)
        out += (e.name + QLatin1Char('=') + escape(e.value) + QLatin1Char('\n')).toUtf8();
    return WriteFileAtomically(path_, out, nullptr,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

namespace {

bool sameContent(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    // Sizes are compared first and then 64 KiB chunks in step; a failed open or read counts as
    // different.
    constexpr qint64 kChunk = 1 << 16;
    while (!fa.atEnd()) {
        if (fa.read(kChunk) != fb.read(kChunk))
            return false;
    }
    return fa.error() == QFile::NoError && fb.error() == QFile::NoError;
}

} // namespace

bool SettingsFile::keepCorruptCopy() const {
    // The first copy stays; a copy of this same damage counts as kept (a
    // save that failed after copying), other damage takes the next free name.
    const QString aside =
        UniqueFileName(path_ + QStringLiteral(".corrupt"), QStringLiteral("_"), 0,
                       [this](const QString& candidate) {
                           // A candidate is refused only when a file is already there with
                           // different bytes, so an identical earlier copy is accepted as the
                           // target.
                           return pathTaken(candidate) && !sameContent(candidate, path_);
                       });
    return pathTaken(aside) || QFile::copy(path_, aside);
}

bool SettingsFile::erase() {
    entries_.clear();
    index_.clear();
    // A missing file counts as erased.
    if (!QFileInfo::exists(path_))
        return true;
    return QFile::remove(path_);
}

QString SettingsFile::escape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Backslash is doubled before the other escapes, so unescape can tell a newline from a
        // real backslash followed by n: a value a\nb with a real backslash is written as a\\nb.
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString SettingsFile::unescape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A lone backslash at the very end is kept; any other escaped character stands for itself,
        // so "\t" reads back as "t".
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(++i);
        if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else
            out += next;
    }
    return out;
}

QString ReadRegValue(const QString& programName, const QString& name) {
    SettingsFile key(SettingsFile::pathFor(programName));
    // open(false) means reading never creates the file; a missing key or missing value both give
    // an empty text.
    if (!key.open(false))
        return {};
    return key.value(name).value_or(QString());
}

void WriteRegValue(const QString& programName, const QString& name, const QString& text) {
    SettingsFile key(SettingsFile::pathFor(programName));
    if (!key.open(true))
        throw EError(QStringLiteral("Error encountered saving registry"));
    // An empty text deletes the value instead of storing an empty one.
    if (text.isEmpty())
        key.remove(name);
    else
        key.setValue(name, text);
    if (!key.save())
        throw EError(QStringLiteral("Error encountered saving registry"));
}

} // namespace palvo
