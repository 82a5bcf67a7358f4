/*
 * Keeps the user's proxy settings, service address, user name and token in a JSON file under the
 * generic configuration location. load() reads the file and falls back to defaults when it is
 * missing, unreadable or too large, and field by field when a value is absent. save() writes the
 * whole state at once through QSaveFile, with owner-only permissions set before any content is
 * written.
 */
#include "UserState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace palvo::qupload {

namespace {

// A larger state file is ignored, and load() returns the defaults.
constexpr qint64 kMaxStateBytes = 256 * 1024;

QString modeName(ProxyMode m) {
    switch (m) {
    case ProxyMode::None:
        return "none";
    case ProxyMode::Manual:
        return "manual";
    case ProxyMode::System:
        // System, or any value outside the listed ones, is written as "system".
        break;
    }
    return "system";
}

ProxyMode modeFromName(const QString& s) {
    if (s == "none")
        return ProxyMode::None;
    if (s == "manual")
        return ProxyMode::Manual;
    // Any unknown name, including an empty or missing one, means the system proxy.
    return ProxyMode::System;
}

} // namespace

QString UserState::filePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/Palvo/QUpload.json";
}

UserState UserState::load() {
    UserState s;
    QFile f(filePath());
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxStateBytes)
        return s;
    // Text that is not a JSON object gives an empty object, so every field takes its default.
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    const QJsonObject p = o["proxy"].toObject();
    s.proxy.mode = modeFromName(p["mode"].toString());
    s.proxy.host = p["host"].toString();
    // 8080 is used when the port is absent or not a number, and also when it is outside 1 to
    // 65535; for example, 70000 becomes 8080.
    s.proxy.port = p["port"].toInt(8080);
    if (s.proxy.port < 1 || s.proxy.port > 65535)
        s.proxy.port = 8080;
    s.proxy.user = p["user"].toString();
    s.proxy.password = p["password"].toString();
    s.server = o["server"].toString();
    s.user = o["user"].toString();
    s.token = o["token"].toString();
    return s;
}

bool UserState::save() const {
    const QString path = filePath();
    // Creates the Palvo folder when it does not exist yet.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QJsonObject o{{"server", server}, {"user", user}, {"token", token}};
    o["proxy"] = QJsonObject{{"mode", modeName(proxy.mode)},
                             {"host", proxy.host},
                             {"port", proxy.port},
                             {"user", proxy.user},
                             {"password", proxy.password}};
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The temporary file becomes the state file: owner read and write only,
    // before a byte of the token is written.
    if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        f.cancelWriting();
        return false;
    }
    const QByteArray bytes = QJsonDocument(o).toJson();
    // Flushed before the commit: commit() renames the file into place even
    // when its own last flush falls short on a full disk.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        // Cancelling leaves any earlier state file as it was.
        f.cancelWriting();
        return false;
    }
    // The new content replaces the state file only here; false means the rename into place failed.
    return f.commit();
}

} // namespace palvo::qupload
