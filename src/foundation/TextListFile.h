#pragma once

#include <QString>
#include <QStringList>

namespace palvo {

// Plain lists of texts, one per line, as the program's ".dat" lists are kept:
// lines end with CR LF when written; LF alone is accepted when read. Empty
// lines are skipped. A list is read whole or not at all: a file over
// maxBytes gives false and no lines (never a list with its last line torn).
// Writes go through a temporary file and a rename, so a failed write leaves
// the old list whole; a list that would be over maxBytes is not written.
inline constexpr qint64 kMaxTextListBytes = 16 << 20;
[[nodiscard]] bool ReadTextList(const QString& path, QStringList* lines,
                                qint64 maxBytes = kMaxTextListBytes);
bool WriteTextList(const QString& path, const QStringList& lines,
                   qint64 maxBytes = kMaxTextListBytes);

} // namespace palvo
