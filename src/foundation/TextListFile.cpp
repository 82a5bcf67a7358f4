/*
 * Reads and writes lists of text lines as UTF-8 files, checking the size limit before a read
 * completes and before anything is written.
 */
#include "foundation/TextListFile.h"

#include "foundation/QFileRoutine.h"

#include <QFile>

namespace palvo {

bool ReadTextList(const QString& path, QStringList* lines, qint64 maxBytes) {
    lines->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Asking for one byte over maxBytes lets an oversize file be refused as a whole instead of cut
    // short.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFile::NoError || bytes.size() > maxBytes)
        return false;
    const QString text = QString::fromUtf8(bytes);
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            lines->push_back(line);
    }
    return true;
}

bool WriteTextList(const QString& path, const QStringList& lines, qint64 maxBytes) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    if (bytes.size() > maxBytes)
        return false;
    return WriteFileAtomically(path, bytes);
}

} // namespace palvo
