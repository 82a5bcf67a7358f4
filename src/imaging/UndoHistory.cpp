/*
 * Keeps undo and redo snapshots of a picture in two deques, newest at the back, within an entry
 * limit and a memory budget. record empties the redo side and pushes the picture as it was before
 * a change; undo and redo move one snapshot from one side to the other, replacing it with the
 * current picture. fitBudget keeps the snapshots nearest the present in memory and writes the rest
 * to numbered files in a private folder made on first need, which readBack reads again when a step
 * reaches them. restored_ keeps the file of the picture just restored, so recording that same
 * picture again reuses the file instead of writing it anew.
 */
#include "imaging/UndoHistory.h"

#include "foundation/PrivateFolder.h"

#include <QFile>

#include <cstdint>
#include <cstring>

namespace palvo {

namespace {

const QString kFolderPattern = QStringLiteral("~undo-");

// The head of a spill file; the colour table and the pixel rows follow.
struct SpillHeader {
    // readBack refuses a file that does not start with these four bytes.
    char magic[4] = {'P', 'U', 'S', '1'};
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t format = 0;
    // Stored so readBack can check the new image has the same row padding before copying the bytes
    // whole.
    std::int32_t bytesPerLine = 0;
    std::int32_t colorCount = 0;
};

} // namespace

// The history's own folder in the cache folder, held while the history
// lives, so that a start-up can tell a live history's folder from one left by
// a crash.
class UndoHistory::SpillFolder : public PrivateFolder {
public:
    explicit SpillFolder(const QString& cacheFolder) : PrivateFolder(cacheFolder, kFolderPattern) {}
};

UndoHistory::UndoHistory(QString cacheFolder, qint64 memoryBudget, int limit)
    : cacheFolder_(std::move(cacheFolder)), budget_(memoryBudget), limit_(limit) {}

UndoHistory::~UndoHistory() = default;

void UndoHistory::record(const QString& caption, const QImage& before) {
    // A new change makes the redo snapshots unreachable, so they and their files go.
    dropOldest(redo_, redo_.size());
    undo_.push_back(entryFor(caption, before));
    // The oldest snapshots beyond the limit go; with a limit of 20 and 21 entries, one is dropped.
    if (undo_.size() > std::size_t(limit_)) {
        dropOldest(undo_, undo_.size() - std::size_t(limit_));
    }
    fitBudget();
}

QImage UndoHistory::undo(const QImage& current) {
    return step(undo_, redo_, current);
}

QImage UndoHistory::redo(const QImage& current) {
    return step(redo_, undo_, current);
}

QImage UndoHistory::step(std::deque<Entry>& from, std::deque<Entry>& to, const QImage& current) {
    if (from.empty()) {
        return {};
    }
    // A spilled snapshot has a null image and is read back from its file.
    const QImage picture = from.back().image.isNull() ? readBack(from.back()) : from.back().image;
    if (picture.isNull()) {
        // An unreadable snapshot empties its whole side, not only the failed entry.
        dropOldest(from, from.size());
        return {};
    }
    // entryFor must run before restored_ is set here, because it compares the current picture with
    // the snapshot restored before.
    to.push_back(entryFor(from.back().caption, current));
    // The file of the restored snapshot now belongs to the picture shown.
    restored_ = {picture.cacheKey(), from.back().file};
    // The file is not removed here: it now belongs to restored_.
    from.pop_back();
    fitBudget();
    return picture;
}

void UndoHistory::clear() {
    dropOldest(undo_, undo_.size());
    dropOldest(redo_, redo_.size());
    forgetRestored();
    // The folder is released only after every file in it was removed.
    folder_.reset();
}

QString UndoHistory::undoCaption() const {
    return undo_.empty() ? QString() : undo_.back().caption;
}

QString UndoHistory::redoCaption() const {
    return redo_.empty() ? QString() : redo_.back().caption;
}

qint64 UndoHistory::bytesInMemory() const {
    qint64 sum = 0;
    for (const auto* side : {&undo_, &redo_}) {
        for (const Entry& e : *side) {
            // Spilled snapshots hold no pixels in memory and count nothing.
            sum += e.image.isNull() ? 0 : e.bytes;
        }
    }
    return sum;
}

QString UndoHistory::spillFolder() const {
    return folder_ ? folder_->path() : QString();
}

UndoHistory::Entry UndoHistory::entryFor(const QString& caption, const QImage& picture) {
    Entry entry{caption, picture, QString(), picture.sizeInBytes()};
    // Clearing restored_ first keeps forgetRestored below from deleting the file this entry now
    // owns.
    if (!restored_.file.isEmpty() && picture.cacheKey() == restored_.cacheKey) {
        entry.file = restored_.file;
        restored_ = {};
    }
    forgetRestored();
    return entry;
}

void UndoHistory::forgetRestored() {
    removeFile(restored_.file);
    restored_ = {};
}

void UndoHistory::dropOldest(std::deque<Entry>& side, std::size_t count) {
    // The front of a deque is its oldest snapshot.
    for (std::size_t i = 0; i < count && !side.empty(); ++i) {
        removeFile(side.front().file);
        side.pop_front();
    }
}

void UndoHistory::fitBudget() {
    // Nearest first: the newest of each side, then the next of each, the
    // undo side before the redo side at equal depth.
    qint64 used = 0;
    // With three undo entries and one redo entry the order is undo newest, redo newest, then the
    // second and third undo entries.
    const std::size_t depth = std::max(undo_.size(), redo_.size());
    for (std::size_t d = 0; d < depth; ++d) {
        for (auto* side : {&undo_, &redo_}) {
            if (d >= side->size()) {
                continue;
            }
            Entry& e = (*side)[side->size() - 1 - d];
            if (e.image.isNull()) {
                continue;
            }
            // Snapshots that still fit in the budget stay in memory.
            if (used + e.bytes <= budget_) {
                used += e.bytes;
                continue;
            }
            // An entry that already has a file only lets go of its pixels. When writing fails,
            // side->size() - d entries are dropped from the front, which are exactly this one and
            // all older ones: size 5 at depth 2 drops indices 0 to 2.
            if (e.file.isEmpty() && !spill(e)) {
                // This snapshot and the ones beyond it go.
                dropOldest(*side, side->size() - d);
                continue;
            }
            // The pixels are released; the file keeps the snapshot.
            e.image = QImage();
        }
    }
}

bool UndoHistory::spill(Entry& entry) {
    if (!folder_) {
        folder_ = std::make_unique<SpillFolder>(cacheFolder_);
    }
    // An unusable folder is released, so the next spill tries to make one again.
    if (!folder_->isValid()) {
        folder_.reset();
        return false;
    }
    const QImage& image = entry.image;
    SpillHeader header;
    header.width = image.width();
    header.height = image.height();
    header.format = int(image.format());
    header.bytesPerLine = int(image.bytesPerLine());
    const QList<QRgb> colors = image.colorTable();
    header.colorCount = int(colors.size());

    // serial_ only grows, and NewOnly makes the open fail instead of overwriting a file of that
    // name.
    const QString path = folder_->path() + QString::number(++serial_) + QStringLiteral(".px");
    QFile file(path);
    const qint64 colorBytes = qint64(colors.size()) * qint64(sizeof(QRgb));
    const bool written =
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
        file.write(reinterpret_cast<const char*>(&header), sizeof header) == sizeof header &&
        file.write(reinterpret_cast<const char*>(colors.constData()), colorBytes) == colorBytes &&
        file.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()) ==
            image.sizeInBytes();
    file.close();
    // The error is read after close, so a failure while flushing also counts, and a partly written
    // file is removed.
    if (!written || file.error() != QFileDevice::NoError) {
        QFile::remove(path);
        return false;
    }
    entry.file = path;
    return true;
}

QImage UndoHistory::readBack(const Entry& entry) const {
    QFile file(entry.file);
    if (entry.file.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    SpillHeader header;
    const SpillHeader expected;
    if (file.read(reinterpret_cast<char*>(&header), sizeof header) != sizeof header ||
        std::memcmp(header.magic, expected.magic, sizeof header.magic) != 0 ||
        header.format <= QImage::Format_Invalid || header.format >= QImage::NImageFormats ||
        header.width <= 0 || header.height <= 0 || header.colorCount < 0 ||
        header.colorCount > 256) {
        return {};
    }
    QList<QRgb> colors(header.colorCount);
    const qint64 colorBytes = qint64(colors.size()) * qint64(sizeof(QRgb));
    if (file.read(reinterpret_cast<char*>(colors.data()), colorBytes) != colorBytes) {
        return {};
    }
    // The size must be what this history wrote for the entry, so a damaged
    // file cannot make us allocate more.
    if (qint64(header.bytesPerLine) * header.height != entry.bytes ||
        file.size() - qint64(sizeof header) - colorBytes != entry.bytes) {
        return {};
    }
    QImage image(header.width, header.height, QImage::Format(header.format));
    // The new image's row padding and size must match the stored ones, because the pixel bytes are
    // read into it in one block.
    if (image.isNull() || image.bytesPerLine() != header.bytesPerLine ||
        image.sizeInBytes() != entry.bytes) {
        return {};
    }
    if (!colors.isEmpty()) {
        image.setColorTable(colors);
    }
    if (file.read(reinterpret_cast<char*>(image.bits()), image.sizeInBytes()) !=
        image.sizeInBytes()) {
        return {};
    }
    return image;
}

void UndoHistory::removeFile(const QString& file) {
    if (!file.isEmpty()) {
        QFile::remove(file);
    }
}

void UndoHistory::removeLeftovers(const QString& cacheFolder) {
    // Removes history folders in the cache folder that no live history holds, such as ones left by
    // a crash.
    PrivateFolder::RemoveDead(cacheFolder, kFolderPattern);
}

} // namespace palvo
