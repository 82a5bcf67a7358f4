/*
 * Keeps the sent record as a vector with indexes by path, by source hash and by size, and stores
 * it as a little-endian file of CRC-checked records. load decodes the file, keeps only the newest
 * limit_ entries and notes the file's stamp. addAndSave reads the file again only when that stamp
 * has changed, then add and save write the whole vector back atomically. Every change goes through
 * reindex, which raises generation_ so caches built on the record can tell. The free functions
 * serve an upload: they find pictures sent before, word the question about them, read the service
 * address and build entries for accepted pictures.
 */
#include "upload/SentRecord.h"

#include "foundation/IniFile.h"
#include "foundation/QFileRoutine.h"
#include "foundation/ServiceConfig.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace palvo {

namespace {

// The file: this header, then records of
//   u32 payload length, payload, u32 CRC-32 of the payload
// all little-endian. A payload begins with its kind:
//   'S' a service address (UTF-8); the addresses are numbered from 0 in order
//   'P' a picture: i64 size, i64 modified, i64 sentAt, 20 bytes source hash,
//       20 bytes JPEG hash, u16 address number, the path (UTF-8)
constexpr char kMagic[8] = {'P', 'S', 'E', 'N', 'T', 'R', 'E', 'C'};
// decode turns away any other version; the two header bytes after it are written as 0 and never
// read.
constexpr std::uint16_t kVersion = 1;
constexpr int kHeaderSize = 8 + 2 + 2;
constexpr int kHashSize = 20;
// 1 kind byte, three i64 (24), two hashes (40) and the u16 address number: 67 bytes before the
// path.
constexpr int kPictureFixed = 1 + 8 * 3 + kHashSize * 2 + 2;
// decode turns away longer payloads, and encode cuts service and path so its payloads stay within
// this.
constexpr std::uint32_t kLargestPayload = 64 * 1024;
// A picture that could not be read when it was recorded.
const QByteArray kNoHash(kHashSize, '\0');

void putU16(QByteArray& out, std::uint16_t v) {
    const char b[2] = {char(v & 0xFF), char(v >> 8)};
    out.append(b, 2);
}
void putU32(QByteArray& out, std::uint32_t v) {
    char b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    out.append(b, 4);
}
void putI64(QByteArray& out, std::int64_t value) {
    // Two's complement through uint64, so a negative value comes back from getLE cast to int64
    // unchanged.
    const auto v = std::uint64_t(value);
    char b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    out.append(b, 8);
}
std::uint64_t getLE(const char* p, int bytes) {
    std::uint64_t v = 0;
    // From the last byte down: the bytes 0x34 0x12 read as 0x1234.
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | std::uint8_t(p[i]);
    return v;
}

std::uint32_t crcOf(const char* data, std::uint32_t length) {
    // crc32(0, Z_NULL, 0) gives zlib's starting value, so each payload's CRC stands alone.
    return std::uint32_t(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data), length));
}

void putRecord(QByteArray& out, const QByteArray& payload) {
    // Length, payload, CRC: the layout decode checks.
    putU32(out, std::uint32_t(payload.size()));
    out.append(payload);
    putU32(out, crcOf(payload.constData(), std::uint32_t(payload.size())));
}

// A hash of the record's size: what the file holds, padded or cut.
QByteArray fixedHash(const QByteArray& hash) {
    // An empty hash becomes 20 zero bytes, and a 32-byte one keeps its first 20.
    QByteArray h = hash.left(kHashSize);
    h.append(QByteArray(kHashSize - h.size(), '\0'));
    return h;
}

} // namespace

QDateTime SentEntry::sentTime() const {
    // Stored as UTC milliseconds, shown in local time.
    return QDateTime::fromMSecsSinceEpoch(sentAt, Qt::UTC).toLocalTime();
}

QByteArray ContentHash(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_160);
}

QByteArray FileContentHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Blake2b_160);
    // A read error part way through gives an empty result rather than a hash of part of the file.
    return hash.addData(&file) && file.error() == QFileDevice::NoError ? hash.result()
                                                                       : QByteArray();
}

QString sentDateText(const QDateTime& when) {
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::LongFormat);
    // The day of the week and what joins it to the rest.
    const qsizetype day = format.indexOf(QLatin1String("dddd"));
    if (day >= 0) {
        qsizetype end = day + 4;
        while (end < format.size() && (format.at(end) == u',' || format.at(end).isSpace()))
            ++end;
        format.remove(day, end - day);
        format = format.trimmed();
        while (format.endsWith(u','))
            format.chop(1);
    }
    return locale.toString(when.date(), format);
}

SentRecord::SentRecord(QString filePath, int limit)
    : path_(std::move(filePath)), limit_(std::max(1, limit)) {}

QString SentRecord::pathIn(const ProgramFolders& folders) {
    return folders.dataFolder + QLatin1String(kSentRecordFileName);
}

QByteArray SentRecord::encode(const std::vector<SentEntry>& entries) {
    QByteArray out;
    out.reserve(kHeaderSize + qsizetype(entries.size()) * (kPictureFixed + 96));
    out.append(kMagic, 8);
    putU16(out, kVersion);
    putU16(out, 0);
    QHash<QString, int> services;
    QByteArray payload;
    for (const SentEntry& e : entries) {
        auto known = services.constFind(e.service);
        // A service's record is written just before its first picture and numbered in order of
        // first use, matching the list decode builds, so a picture never names an address not yet
        // read.
        if (known == services.constEnd()) {
            payload = QByteArray(1, 'S') + e.service.toUtf8().left(kLargestPayload - 1);
            putRecord(out, payload);
            known = services.insert(e.service, int(services.size()));
        }
        payload.clear();
        payload.append('P');
        putI64(payload, e.size);
        putI64(payload, e.modified);
        putI64(payload, e.sentAt);
        payload.append(fixedHash(e.sourceHash));
        payload.append(fixedHash(e.jpegHash));
        putU16(payload, std::uint16_t(*known));
        // Cut so the payload stays within the cap: 67 bytes plus at most 65,469 of path.
        payload.append(e.source.toUtf8().left(kLargestPayload - kPictureFixed));
        putRecord(out, payload);
    }
    return out;
}

bool SentRecord::decode(const QByteArray& bytes, std::vector<SentEntry>* entries) {
    // On failure the pictures decoded before the bad record stay in entries.
    entries->clear();
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.constData(), kMagic, 8) != 0 ||
        getLE(bytes.constData() + 8, 2) != kVersion)
        return false;
    QStringList services;
    const char* p = bytes.constData();
    qsizetype at = kHeaderSize;
    while (at < bytes.size()) {
        // Fewer than 8 bytes cannot hold both a length and a CRC: a file cut short.
        if (bytes.size() - at < 8)
            return false;
        const auto length = std::uint32_t(getLE(p + at, 4));
        // With 100 bytes left, a length of 93 needs 101 and is turned away, so the CRC read below
        // stays inside bytes; zero is turned away because payload[0] must exist.
        if (length == 0 || length > kLargestPayload || bytes.size() - at - 8 < qsizetype(length))
            return false;
        const char* payload = p + at + 4;
        if (std::uint32_t(getLE(payload + length, 4)) != crcOf(payload, length))
            return false;
        // Moves past the length, payload and CRC before the payload is read, so continue lands on
        // the next record.
        at += 8 + length;
        if (payload[0] == 'S') {
            services << QString::fromUtf8(payload + 1, length - 1);
            continue;
        }
        // An unknown kind, or a picture payload too short for its fixed part, ends the read.
        if (payload[0] != 'P' || length < std::uint32_t(kPictureFixed))
            return false;
        SentEntry e;
        const char* q = payload + 1;
        e.size = std::int64_t(getLE(q, 8));
        e.modified = std::int64_t(getLE(q + 8, 8));
        e.sentAt = std::int64_t(getLE(q + 16, 8));
        e.sourceHash = QByteArray(q + 24, kHashSize);
        e.jpegHash = QByteArray(q + 24 + kHashSize, kHashSize);
        const auto service = int(getLE(q + 24 + 2 * kHashSize, 2));
        // The number must name an address already read.
        if (service >= services.size())
            return false;
        e.service = services.at(service);
        e.source = QString::fromUtf8(payload + kPictureFixed, length - kPictureFixed);
        entries->push_back(std::move(e));
    }
    return true;
}

bool SentRecord::load() {
    // Cleared first, so a missing or foreign file leaves an empty record.
    entries_.clear();
    QFile file(path_);
    bool sound = false;
    if (file.open(QIODevice::ReadOnly)) {
        sound = decode(file.readAll(), &entries_);
        // The newest limit_ entries stay: 100,005 entries with a limit of 100,000 lose the first
        // 5.
        if (int(entries_.size()) > limit_)
            entries_.erase(entries_.begin(), entries_.end() - limit_);
    }
    // Taken even when the file could not be opened; addAndSave reads again whenever this stamp's
    // size is negative.
    fileStamp_ = fileStampOf(path_);
    // Run even after a failed read, so the indexes match what was kept and the generation grows.
    reindex();
    return sound;
}

bool SentRecord::save() {
    if (!WriteFileAtomically(path_, encode(entries_)))
        return false;
    // The stamp of the file just written, so this record's own save does not count as a change by
    // another process.
    fileStamp_ = fileStampOf(path_);
    return true;
}

bool SentRecord::addAndSave(const QList<SentEntry>& sent) {
    // Read again only when another process has written the file since.
    if (fileStampOf(path_) != fileStamp_ || fileStamp_.size < 0)
        load();
    add(sent);
    return save();
}

void SentRecord::add(const QList<SentEntry>& sent) {
    if (sent.isEmpty())
        return;
    // One pass drops the entries these pictures replace.
    QSet<QPair<QString, QByteArray>> again;
    for (const SentEntry& e : sent)
        again.insert({e.source, fixedHash(e.sourceHash)});
    // erase_if keeps the rest in order, oldest first.
    std::erase_if(entries_, [&](const SentEntry& e) {
        return again.contains({e.source, fixedHash(e.sourceHash)});
    });
    for (const SentEntry& e : sent) {
        SentEntry kept = e;
        // Padded as decode would give them back, so byHash_ keys stay the same after a save and
        // load.
        kept.sourceHash = fixedHash(e.sourceHash);
        kept.jpegHash = fixedHash(e.jpegHash);
        entries_.push_back(std::move(kept));
    }
    // Trims the oldest, as load does.
    if (int(entries_.size()) > limit_)
        entries_.erase(entries_.begin(), entries_.end() - limit_);
    reindex();
}

void SentRecord::reindex() {
    ++generation_;
    byPath_.clear();
    byHash_.clear();
    sizes_.clear();
    byPath_.reserve(qsizetype(entries_.size()));
    byHash_.reserve(qsizetype(entries_.size()));
    for (int i = 0; i < int(entries_.size()); ++i) {
        const SentEntry& e = entries_[std::size_t(i)];
        // Later entries overwrite earlier ones, so both indexes point at the newest entry of a
        // path or content.
        byPath_.insert(e.source, i);
        if (e.sourceHash != kNoHash)
            byHash_.insert(e.sourceHash, i);
        // Counts entries of each size; hasSize only asks whether a size is present.
        ++sizes_[e.size];
    }
}

const SentEntry* SentRecord::findByStamp(const QString& path, const FileStamp& stamp) const {
    const auto it = byPath_.constFind(path);
    if (stamp.size < 0 || it == byPath_.constEnd())
        return nullptr;
    const SentEntry& e = entries_[std::size_t(*it)];
    // Both size and modified time must match; an edited or touched file misses here and is left to
    // the content check.
    return e.size == stamp.size && e.modified == stamp.modified.toMSecsSinceEpoch() ? &e : nullptr;
}

const SentEntry* SentRecord::findByHash(const QByteArray& hash) const {
    // An unreadable file's empty hash matches nothing.
    if (hash.isEmpty())
        return nullptr;
    // Padded, so a caller may pass a digest of any length.
    const auto it = byHash_.constFind(fixedHash(hash));
    return it == byHash_.constEnd() ? nullptr : &entries_[std::size_t(*it)];
}

std::optional<SentEntry> SentRecord::lookup(const QString& path, QByteArray* hash) const {
    const FileStamp stamp = fileStampOf(path);
    if (stamp.size < 0)
        return std::nullopt;
    if (const SentEntry* e = findByStamp(path, stamp))
        return *e;
    // Only a size some recorded picture has is worth hashing.
    if (!hasSize(stamp.size))
        return std::nullopt;
    const QByteArray h = FileContentHash(path);
    // Handed back even when nothing matches, so the caller need not hash the file again.
    if (hash)
        *hash = h;
    if (const SentEntry* e = findByHash(h))
        return *e;
    return std::nullopt;
}

SentBefore findSentBefore(const SentRecord& record, const QStringList& pictures) {
    SentBefore found;
    for (const QString& picture : pictures) {
        const std::optional<SentEntry> e = record.lookup(picture);
        if (!e)
            continue;
        found.pictures << picture;
        found.entries << *e;
        // Keeps the newest date among the matches.
        if (!found.last.isValid() || e->sentTime() > found.last)
            found.last = e->sentTime();
    }
    return found;
}

QString uploadServiceAddress(const QString& programFolder) {
    // The environment variable, when set, names the configuration instead of the file in the
    // program folder.
    const QByteArray named = qgetenv("QUPLOAD_CONFIG");
    IniFile ini;
    if (!ini.load(named.isEmpty() ? programFolder + QLatin1String(kServiceConfigFileName)
                                  : QString::fromLocal8Bit(named)))
        return {};
    QString address = ini.value(QStringLiteral("Service"), QStringLiteral("SERVER")).trimmed();
    const QString frame = ini.value(QStringLiteral("Service"), QStringLiteral("FRAME")).trimmed();
    // SERVER A and FRAME B give "A#B"; a FRAME without a SERVER gives an empty address.
    if (!address.isEmpty() && !frame.isEmpty())
        address += u'#' + frame;
    return address;
}

QString sentBeforeQuestion(int sent, int total, const QDateTime& last) {
    const QString date = sentDateText(last);
    // Four wordings by count: one of one, all, one of several, and several of more; sent 3 of 5
    // takes the last.
    if (sent == 1 && total == 1)
        return QStringLiteral("The picture to upload was sent to the frame before, on %1.")
            .arg(date);
    if (sent == total)
        return QStringLiteral("All %1 pictures to upload were sent to the frame before, last on "
                              "%2.")
            .arg(total)
            .arg(date);
    if (sent == 1)
        return QStringLiteral("1 of the %1 pictures to upload was sent to the frame before, on %2.")
            .arg(total)
            .arg(date);
    return QStringLiteral("%1 of the %2 pictures to upload were sent to the frame before, last "
                          "on %3.")
        .arg(sent)
        .arg(total)
        .arg(date);
}

SentEntry sentEntryFor(const QString& source, const QString& prepared, const QString& service,
                       const QDateTime& when) {
    SentEntry e;
    e.source = source;
    // Stamped and hashed at recording time, so findByStamp matches the file as it stands after the
    // upload.
    const FileStamp stamp = fileStampOf(source);
    e.size = stamp.size;
    e.modified = stamp.modified.toMSecsSinceEpoch();
    e.sourceHash = FileContentHash(source);
    e.jpegHash = FileContentHash(prepared);
    e.service = service;
    e.sentAt = when.toMSecsSinceEpoch();
    return e;
}

QList<SentEntry> acceptedEntries(const QStringList& sources, const QStringList& prepared,
                                 const std::vector<UploadFileOutcome>& outcomes,
                                 const QString& service) {
    QList<SentEntry> accepted;
    // One time for every entry of the upload.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The shortest list bounds the loop, so lists of unequal length are never read past their end.
    const qsizetype n = std::min({sources.size(), prepared.size(), qsizetype(outcomes.size())});
    for (qsizetype i = 0; i < n; ++i) {
        const UploadFileOutcome outcome = outcomes[std::size_t(i)];
        if (outcome == UploadFileOutcome::Stored || outcome == UploadFileOutcome::AlreadyHad)
            accepted << sentEntryFor(sources.at(i), prepared.at(i), service, now);
    }
    return accepted;
}

} // namespace palvo
