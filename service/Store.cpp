/*
 * Keeps accounts, their frames and the pictures of each frame in memory maps under one mutex, and
 * mirrors every change to JSON files and picture files in the data folder. open() must run first
 * to fill the maps from disk. After that, each change writes its files first and updates memory
 * only once the write has succeeded, so a failed write leaves memory as it was. Passwords are
 * checked with PBKDF2 against a salted hash, and sign-in tokens are kept only as SHA-256 digests.
 */
#include "Store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace palvo::service {

namespace {

// How many sign-in tokens one account keeps; a new sign-in beyond this drops the oldest one.
constexpr std::size_t kMaxTokens = 20;
// A JSON file larger than this (16 MiB) is refused rather than read.
constexpr qint64 kMaxJsonFile = 16 * 1024 * 1024;

// Fills n / 4 words, so n must be a multiple of 4; the callers pass 16 or 32.
QByteArray randomBytes(int n) {
    QByteArray b(n, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(b.data()), n / 4);
    return b;
}

QByteArray sha256(const QByteArray& b) {
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256);
}

// Writes the file through a temporary file and a rename, readable and
// writable by its owner only.
bool writeFileAtomically(const QString& path, const QByteArray& data) {
    // The owner-only permissions are set on the temporary file before any data is written, so the
    // file is never readable by others, not even briefly.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) ||
        !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    // Flushed before the commit: commit() renames the file into place even
    // when its own last flush falls short on a full disk.
    if (f.write(data) != data.size() || !f.flush()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// Yields nothing when the file is missing, too large, not JSON, or JSON whose top level is not an
// object.
std::optional<QJsonObject> readJson(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxJsonFile)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Appends the text as a JSON string in UTF-8.
void appendJsonString(std::string& out, const QString& text) {
    out += '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A UTF-16 surrogate pair is joined into one code point. A lone surrogate becomes U+FFFD,
        // so the output is always valid UTF-8.
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        else if (QChar::isSurrogate(c))
            c = 0xFFFD;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            out += escaped;
        } else if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    out += '"';
}

// Sets the mode through the POSIX call, so it returns false when chmod fails.
bool makePrivate(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

// Six digits with leading zeros, so index 42 gives "000042.jpg"; an index above 999999 gets more
// digits.
QString Picture::file() const {
    return QString::asprintf("%06d.jpg", index);
}

QString Picture::sha256Hex() const {
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char*>(sha256.data()), sha256.size()).toHex());
}

QString Picture::received() const {
    return QDateTime::fromSecsSinceEpoch(receivedSecs, Qt::UTC).toString(Qt::ISODate);
}

// The 200-byte limit counts UTF-8 bytes, not characters. Any leading dot is refused, which also
// keeps hidden names out of the frame folder.
bool validPictureName(const QString& name) {
    if (name.isEmpty() || name == "." || name == ".." || name.toUtf8().size() > 200)
        return false;
    for (const QChar c : name) {
        if (c == '/' || c == '\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return !name.startsWith('.');
}

bool validUserName(const QString& user) {
    static const QRegularExpression re("^[a-z0-9][a-z0-9._-]{0,31}$");
    // The pattern alone would allow "a..b"; the extra test refuses any double dot.
    return re.match(user).hasMatch() && !user.contains("..");
}

bool validFrameId(const QString& id) {
    static const QRegularExpression re("^[0-9a-f]{32}$");
    return re.match(id).hasMatch();
}

// The decoy account has an empty name and a random password that no caller knows. It is built here
// through newAccount(), which adds to m_passwordRounds, so m_decoy must stay declared after
// m_passwordRounds.
Store::Store(QString dataDir, FrameLimits defaultLimits, int maxPictures)
    : m_dir(QDir(dataDir).absolutePath()), m_defaults(defaultLimits), m_maxPictures(maxPictures),
      m_decoy(newAccount(QString(), QString::fromLatin1(randomBytes(16).toHex()))) {}

QString Store::frameDir(const QString& id) const {
    return m_dir + "/frames/" + id;
}

// Only the data folder itself is made private with mode 0700; the subfolders are created with the
// default mode.
bool Store::open(QString* error) {
    std::lock_guard lock(m_mutex);
    QDir d;
    for (const QString& sub : {QString(), QStringLiteral("/accounts"), QStringLiteral("/frames"),
                               QStringLiteral("/static")}) {
        if (!d.mkpath(m_dir + sub)) {
            *error = "cannot create the folder " + m_dir + sub;
            return false;
        }
    }
    if (!makePrivate(m_dir, 0700)) {
        *error = "cannot make the folder " + m_dir + " private to its owner";
        return false;
    }
    const QStringList accountFiles =
        QDir(m_dir + "/accounts").entryList({"*.json"}, QDir::Files, QDir::Name);
    for (const QString& file : accountFiles) {
        // chopped(5) strips ".json" from the file name; the rest must be a valid user name,
        // otherwise the file is skipped.
        const QString user = file.chopped(5);
        makePrivate(m_dir + "/accounts/" + file, 0600); // written by an older service
        const auto o = readJson(m_dir + "/accounts/" + file);
        if (!validUserName(user) || !o)
            continue;
        Account a;
        a.user = user;
        a.salt = QByteArray::fromBase64((*o)["salt"].toString().toLatin1());
        a.hash = QByteArray::fromBase64((*o)["hash"].toString().toLatin1());
        // Missing fields give zero or empty values, and an account with zero iterations or no salt
        // is left out below.
        a.iterations = (*o)["iterations"].toInt();
        for (const auto v : (*o)["tokens"].toArray())
            a.tokenHashes.push_back(QByteArray::fromHex(v.toString().toLatin1()));
        for (const auto v : (*o)["frames"].toArray()) {
            const QString id = v.toString();
            const auto fo = readJson(frameDir(id) + "/frame.json");
            if (!validFrameId(id) || !fo)
                continue;
            Frame f;
            f.id = id;
            f.owner = user;
            f.name = (*fo)["name"].toString();
            // A frame.json without its own limits takes the store's defaults.
            f.limits.maxWidth = (*fo)["width"].toInt(m_defaults.maxWidth);
            f.limits.maxHeight = (*fo)["height"].toInt(m_defaults.maxHeight);
            f.limits.maxBytes = (*fo)["maxSize"].toInteger(m_defaults.maxBytes);
            for (const auto pv : (*fo)["pictures"].toArray()) {
                const QJsonObject po = pv.toObject();
                Picture p;
                p.index = po["index"].toInt();
                p.name = po["name"].toString();
                p.size = po["size"].toInteger();
                p.width = po["width"].toInt();
                p.height = po["height"].toInt();
                const QByteArray digest = QByteArray::fromHex(po["sha256"].toString().toLatin1());
                // A digest that is not 32 bytes long leaves the array all zero.
                if (digest.size() == qsizetype(p.sha256.size()))
                    std::copy(digest.begin(), digest.end(), p.sha256.begin());
                p.receivedSecs = QDateTime::fromString(po["received"].toString(), Qt::ISODate)
                                     .toSecsSinceEpoch();
                f.pictures.push_back(p);
            }
            m_frames[id] = f;
            a.frameIds.push_back(id);
        }
        // An account is kept only when it has a salt and a positive round count; a password cannot
        // be checked without both.
        if (a.iterations > 0 && !a.salt.isEmpty())
            m_accounts[user] = a;
    }
    return true;
}

QByteArray Store::derive(const QString& password, const QByteArray& salt, int iterations) const {
    // Negative counts add nothing. The result is always a 32-byte key.
    m_passwordRounds += quint64(std::max(iterations, 0));
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, 32);
}

Store::Account Store::newAccount(const QString& user, const QString& password) const {
    Account a;
    a.user = user;
    a.salt = randomBytes(16);
    a.iterations = kPasswordIterations;
    a.hash = derive(password, a.salt, a.iterations);
    return a;
}

bool Store::passwordMatches(const Account& a, const QString& password) const {
    const QByteArray h = derive(password, a.salt, a.iterations);
    // With the sizes equal, every byte is compared without stopping at the first difference, so
    // the time taken does not show where the hashes differ.
    if (h.size() != a.hash.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < h.size(); ++i)
        diff |= static_cast<unsigned char>(h[i] ^ a.hash[i]);
    return diff == 0;
}

bool Store::saveAccount(const Account& a) const {
    QJsonObject o;
    o["user"] = a.user;
    o["salt"] = QString::fromLatin1(a.salt.toBase64());
    o["hash"] = QString::fromLatin1(a.hash.toBase64());
    o["iterations"] = a.iterations;
    QJsonArray tokens;
    for (const auto& t : a.tokenHashes)
        tokens.append(QString::fromLatin1(t.toHex()));
    o["tokens"] = tokens;
    QJsonArray frames;
    for (const auto& id : a.frameIds)
        frames.append(id);
    o["frames"] = frames;
    // The account name was checked by validUserName(), so the file name cannot leave accounts/.
    return writeFileAtomically(m_dir + "/accounts/" + a.user + ".json", QJsonDocument(o).toJson());
}

bool Store::saveFrame(const Frame& f) const {
    // Written straight into one buffer: a frame of thousands of pictures is
    // saved at every upload, and a document of small objects for each save
    // would leave the heap fragmented.
    std::string out;
    // About 260 bytes are reserved per picture record, so most saves need no reallocation.
    out.reserve(256 + f.pictures.size() * 260);
    // Both helpers end each member with a comma; the closing step below overwrites the last one.
    const auto field = [&out](const char* name, const QString& value) {
        out += '"';
        out += name;
        out += "\":";
        appendJsonString(out, value);
        out += ',';
    };
    const auto number = [&out](const char* name, long long value) {
        out += '"';
        out += name;
        out += "\":";
        out += std::to_string(value);
        out += ',';
    };
    out += '{';
    field("id", f.id);
    field("owner", f.owner);
    field("name", f.name);
    number("width", f.limits.maxWidth);
    number("height", f.limits.maxHeight);
    number("maxSize", f.limits.maxBytes);
    out += "\"pictures\":[";
    for (const Picture& p : f.pictures) {
        out += "\n{";
        number("index", p.index);
        field("file", p.file());
        field("name", p.name);
        number("size", p.size);
        number("width", p.width);
        number("height", p.height);
        field("sha256", p.sha256Hex());
        field("received", p.received());
        // Replaces the trailing comma of the record's last member with the closing brace.
        out.back() = '}';
        out += ',';
    }
    // Drops the comma after the last record; with no pictures the output ends "pictures":[]}.
    if (!f.pictures.empty())
        out.pop_back();
    out += "]}\n";
    return QDir().mkpath(frameDir(f.id)) &&
           writeFileAtomically(frameDir(f.id) + "/frame.json",
                               QByteArray::fromRawData(out.data(), qsizetype(out.size())));
}

Store::Created Store::createAccount(const QString& user, const QString& password) {
    if (!validUserName(user))
        return Created::BadName;
    // Length is counted in UTF-16 units, from 4 to 200. Both checks run before the lock is taken,
    // since they need no stored state.
    if (password.size() < 4 || password.size() > 200)
        return Created::BadPassword;
    std::lock_guard lock(m_mutex);
    if (m_accounts.count(user))
        return Created::Exists;
    Account a = newAccount(user, password);
    Frame f;
    // 16 random bytes give 32 hex digits, which passes validFrameId().
    f.id = QString::fromLatin1(randomBytes(16).toHex());
    f.owner = user;
    f.name = "Picture frame";
    f.limits = m_defaults;
    a.frameIds.push_back(f.id);
    // The frame file is written before the account file. Memory is changed only after both writes
    // succeed.
    if (!saveFrame(f) || !saveAccount(a))
        return Created::Failed;
    m_frames[f.id] = f;
    m_accounts[user] = a;
    return Created::Ok;
}

bool Store::ensureAccount(const QString& user, const QString& password) {
    const Created c = createAccount(user, password);
    // Any result other than Exists ends the call here. Ok gives true, and a bad name or password
    // gives false.
    if (c != Created::Exists)
        return c == Created::Ok;
    std::lock_guard lock(m_mutex);
    Account& a = m_accounts[user];
    // A matching password leaves the salt and the tokens untouched.
    if (passwordMatches(a, password))
        return true;
    Account fresh = newAccount(user, password);
    fresh.frameIds = a.frameIds; // a new password signs every device out
    if (!saveAccount(fresh))
        return false;
    a = fresh;
    return true;
}

Store::SignIn Store::signIn(const QString& user, const QString& password, qint64 nowMs) {
    // Failures are counted under at most the first 64 characters of the name. This bounds the size
    // of each key in m_failedSignIns.
    const QString key = user.left(64);
    Account account;
    bool known = false;
    {
        std::lock_guard lock(m_mutex);
        // A failure older than 60 s is stale, and so is one time-stamped in the future, for
        // example after the clock moved back.
        auto stale = [nowMs](qint64 t) { return nowMs - t >= 60000 || t > nowMs; };
        if (m_failedSignIns.size() > 10000) // names tried by someone guessing: forget the old ones
            std::erase_if(m_failedSignIns, [&](const auto& entry) {
                return std::all_of(entry.second.begin(), entry.second.end(), stale);
            });
        std::vector<qint64>& failures = m_failedSignIns[key];
        std::erase_if(failures, stale);
        // A locked name returns before any password check, and the attempt adds no new failure.
        if (failures.size() >= std::size_t(kMaxFailedSignIns))
            return SignIn{std::nullopt, true};
        const auto it = m_accounts.find(user);
        known = it != m_accounts.end();
        // The account is copied, so the slow check below can run without holding the lock.
        account = known ? it->second : m_decoy;
    }
    // The slow check runs outside the lock, and as long for a name without an
    // account as for one with.
    const bool matches = passwordMatches(account, password);
    std::lock_guard lock(m_mutex);
    const auto it = m_accounts.find(user);
    // The account is looked up again because it may have changed while unlocked. A different salt
    // means ensureAccount() set a new password, and that also counts as a failure.
    if (!known || !matches || it == m_accounts.end() || it->second.salt != account.salt) {
        m_failedSignIns[key].push_back(nowMs);
        return {};
    }
    m_failedSignIns.erase(key);
    // 32 random bytes give a 64-character token; only its SHA-256 digest is stored.
    const QString token = QString::fromLatin1(randomBytes(32).toHex());
    Account a = it->second;
    a.tokenHashes.push_back(sha256(token.toLatin1()));
    // Oldest tokens are at the front, so the oldest sessions are the ones dropped.
    while (a.tokenHashes.size() > kMaxTokens)
        a.tokenHashes.erase(a.tokenHashes.begin());
    if (!saveAccount(a))
        return {};
    it->second = a;
    return SignIn{token, false};
}

void Store::signOut(const QString& token) {
    // Every token made by signIn() has 64 characters, so any other length is ignored without
    // hashing.
    if (token.size() != 64)
        return;
    const QByteArray h = sha256(token.toLatin1());
    std::lock_guard lock(m_mutex);
    for (auto& [user, a] : m_accounts) {
        const auto t = std::find(a.tokenHashes.begin(), a.tokenHashes.end(), h);
        if (t == a.tokenHashes.end())
            continue;
        Account changed = a;
        changed.tokenHashes.erase(changed.tokenHashes.begin() + (t - a.tokenHashes.begin()));
        // If the save fails, the token stays valid in memory too.
        if (saveAccount(changed))
            a = changed;
        return;
    }
}

std::optional<QString> Store::userForToken(const QString& token) const {
    if (token.size() != 64)
        return std::nullopt;
    const QByteArray h = sha256(token.toLatin1());
    std::lock_guard lock(m_mutex);
    // A linear scan over every account and every token, under the lock.
    for (const auto& [user, a] : m_accounts) {
        for (const auto& t : a.tokenHashes) {
            if (t == h)
                return user;
        }
    }
    return std::nullopt;
}

std::vector<Frame> Store::framesOf(const QString& user) const {
    std::lock_guard lock(m_mutex);
    std::vector<Frame> out;
    auto it = m_accounts.find(user);
    if (it == m_accounts.end())
        return out;
    // Ids with no loaded frame are skipped. Each frame is copied together with its pictures.
    for (const auto& id : it->second.frameIds) {
        auto f = m_frames.find(id);
        if (f != m_frames.end())
            out.push_back(f->second);
    }
    return out;
}

std::optional<Frame> Store::frame(const QString& id, bool withPictures) const {
    std::lock_guard lock(m_mutex);
    auto it = m_frames.find(id);
    if (it == m_frames.end())
        return std::nullopt;
    if (withPictures)
        return it->second;
    const Frame& f = it->second;
    // Copies only the frame's fields, without the picture list, which can be large.
    return Frame{f.id, f.owner, f.name, f.limits, {}};
}

Store::Added Store::addPicture(const QString& frameId, const QString& name, const QByteArray& bytes,
                               int width, int height) {
    Added r;
    if (!validFrameId(frameId) || !validPictureName(name)) {
        r.error = "bad frame or picture name";
        return r;
    }
    std::array<quint8, 32> digest{};
    // The hash is taken before the lock, so large uploads do not block other callers while it
    // runs.
    const QByteArray hash = sha256(bytes);
    std::copy(hash.begin(), hash.end(), digest.begin());
    std::lock_guard lock(m_mutex);
    auto it = m_frames.find(frameId);
    if (it == m_frames.end()) {
        r.error = "no such frame";
        return r;
    }
    Frame& f = it->second;
    // The duplicate check comes before the full check, so resending a stored picture succeeds even
    // when the frame is full.
    for (const Picture& p : f.pictures) {
        if (p.sha256 == digest) {
            r.ok = true;
            r.duplicate = true;
            r.picture = p;
            return r;
        }
    }
    if (f.pictures.size() >= std::size_t(m_maxPictures)) {
        r.full = true;
        r.error = QString("the frame holds %1 pictures, as many as it can").arg(m_maxPictures);
        return r;
    }
    Picture p;
    // Follows the last index, not the count: after index 41 comes 42, stored as "000042.jpg".
    p.index = f.pictures.empty() ? 1 : f.pictures.back().index + 1;
    p.name = name;
    p.size = bytes.size();
    p.width = width;
    p.height = height;
    p.sha256 = digest;
    p.receivedSecs = QDateTime::currentSecsSinceEpoch();
    // The picture file is written before frame.json, so frame.json never lists a file that was not
    // stored.
    if (!QDir().mkpath(frameDir(frameId)) ||
        !writeFileAtomically(frameDir(frameId) + "/" + p.file(), bytes)) {
        r.error = "the picture could not be stored";
        return r;
    }
    f.pictures.push_back(p);
    if (!saveFrame(f)) {
        // Rolls back both the memory entry and the picture file, so the frame stays as it was.
        f.pictures.pop_back();
        QFile::remove(frameDir(frameId) + "/" + p.file());
        r.error = "the frame could not be updated";
        return r;
    }
    r.ok = true;
    r.picture = p;
    return r;
}

QString Store::picturePath(const QString& frameId, const QString& file) const {
    std::lock_guard lock(m_mutex);
    auto it = m_frames.find(frameId);
    if (it == m_frames.end())
        return {};
    for (const Picture& p : it->second.pictures) {
        // Only names that file() makes for a listed picture match, so any other requested name
        // returns empty.
        if (p.file() == file)
            return frameDir(frameId) + "/" + file;
    }
    return {};
}

} // namespace palvo::service
