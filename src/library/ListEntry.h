#pragma once

#include <QChar>
#include <QString>

namespace palvo {

// An entry of the lists the grids show (the folder list, the upload list): a
// full file path, with ";" in front for a picture the grid shows unticked.
// The one place that knows the mark.
inline constexpr QChar kUntickedMark = QLatin1Char(';');

[[nodiscard]] inline bool entryMarked(const QString& entry) {
    return entry.startsWith(kUntickedMark);
}

// The entry's file path: the entry without a leading ";".
[[nodiscard]] inline QString entryPath(const QString& entry) {
    return entryMarked(entry) ? entry.mid(1) : entry;
}

// ";" + the entry; an empty or already marked entry stays as it is.
[[nodiscard]] inline QString markedEntry(const QString& entry) {
    return entry.isEmpty() || entryMarked(entry) ? entry : kUntickedMark + entry;
}

// An entry of the folder grid that stands for a folder: it holds ">>>" and
// shows the text after its first three characters. No file is read for it.
inline constexpr char kFolderItemMark[] = ">>>";

[[nodiscard]] inline bool isFolderItem(const QString& entry) {
    return entry.contains(QLatin1String(kFolderItemMark));
}

[[nodiscard]] inline QString folderItemName(const QString& entry) {
    return entry.mid(3);
}

[[nodiscard]] inline QString folderItemEntry(const QString& name) {
    return QLatin1String(kFolderItemMark) + name;
}

} // namespace palvo
