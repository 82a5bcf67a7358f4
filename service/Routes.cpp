/*
 * Sets up the service's routes on a Server, each backed by a Store: web pages signed in by a
 * session cookie, and a JSON API signed in by a Bearer token. Handlers build their answers as
 * values. HTML comes from page, with user text escaped, and JSON from json or error, while files
 * are streamed from open descriptors. ownFrame ties the user from either sign-in to a frame named
 * in the path. The picture upload runs it twice: once as a gate on the head, so strangers' bodies
 * are never read, and once more in the handler.
 */
#include "Routes.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <variant>

namespace palvo::service {

namespace {

Response json(int status, const QJsonObject& o) {
    Response r;
    r.status = status;
    r.contentType = "application/json";
    r.body = QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
    return r;
}

Response error(int status, const QString& reason) {
    return errorResponse(status, reason.toStdString());
}

QString html(const QString& s) {
    return s.toHtmlEscaped();
}

// 1 gives "1 picture" and 3 gives "3 pictures".
QString pictureCount(qsizetype n) {
    return QString("%1 %2").arg(n).arg(n == 1 ? "picture" : "pictures");
}

QString fromStd(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// no-store keeps signed-in pages out of caches. Only the title is escaped here; body and css go in
// as given, so callers escape what they put into them.
Response page(int status, const QString& title, const QString& body,
              const QString& css = QString()) {
    Response r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.headers.emplace_back("Cache-Control", "no-store");
    r.body = ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + html(title) +
              "</title><style>body{font-family:sans-serif;margin:2em}" + css +
              "</style></head><body><h1>" + html(title) + "</h1>\n" + body + "\n</body></html>\n")
                 .toStdString();
    return r;
}

// 303 makes the browser follow with a GET, so a page shown after a POST form does not send the
// form again on reload.
Response redirect(const std::string& to) {
    Response r;
    r.status = 303;
    r.headers.emplace_back("Location", to);
    return r;
}

// Where a sign-in goes on to: one of the account pages, else the frames.
std::string nextPage(const std::string& asked) {
    // Only "/frames" or "/frame/" followed by 32 lowercase hex digits pass through. Anything else,
    // such as "/static/x" or a full address, becomes "/frames", so a sign-in cannot send the
    // browser somewhere else.
    static const QRegularExpression re("^/(frames|frame/[0-9a-f]{32})$");
    return re.match(fromStd(asked)).hasMatch() ? asked : std::string("/frames");
}

// The sign-in page, with a line saying why it is shown.
Response signInPage(int status, const QString& note, const std::string& next) {
    // next goes through nextPage again and is escaped before it goes into the hidden field, like
    // the note.
    return page(status, "Sign in to Palvo",
                (note.isEmpty() ? QString() : "<p><b>" + html(note) + "</b></p>") +
                    "<form method=\"post\" action=\"/signin\"><input type=\"hidden\" "
                    "name=\"next\" value=\"" +
                    html(fromStd(nextPage(next))) +
                    "\"><p>Name <input name=\"user\" autocomplete=\"username\"></p>"
                    "<p>Password <input type=\"password\" name=\"password\" "
                    "autocomplete=\"current-password\"></p><p><button>Sign in</button></p>"
                    "</form><ul><li><a href=\"/signup\">Create an account</a></li>"
                    "<li><a href=\"/support\">Customer care</a></li></ul>");
}

// The account of the request's Bearer token, or nothing.
std::optional<QString> bearer(const Request& req, const Store& store) {
    // Needs "Bearer " with that exact case followed by at least one character; a bare "Bearer "
    // gives nothing.
    const std::string h = req.header("authorization");
    const std::string prefix = "Bearer ";
    if (h.size() <= prefix.size() || h.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    return store.userForToken(fromStd(h.substr(prefix.size())));
}

// The account of the request's session cookie, or nothing.
std::optional<QString> session(const Request& req, const Store& store) {
    // An absent or empty cookie gives nothing without asking the store.
    const std::string token = req.cookie(kSessionCookie);
    if (token.empty())
        return std::nullopt;
    return store.userForToken(fromStd(token));
}

QJsonObject frameJson(const Frame& f) {
    return QJsonObject{{"id", f.id},
                       {"name", f.name},
                       {"width", f.limits.maxWidth},
                       {"height", f.limits.maxHeight},
                       {"maxSize", static_cast<qint64>(f.limits.maxBytes)},
                       {"page", "/frame/" + f.id},
                       {"pictures", static_cast<int>(f.pictures.size())}};
}

QJsonObject pictureJson(const Picture& p) {
    return QJsonObject{{"index", p.index},        {"file", p.file()},        {"name", p.name},
                       {"size", p.size},          {"width", p.width},        {"height", p.height},
                       {"sha256", p.sha256Hex()}, {"received", p.received()}};
}

// The frame of the path that the user owns, or the refusal to send.
std::variant<Frame, Response> ownFrame(const std::optional<QString>& user, const Request& req,
                                       const Store& store, bool withPictures = true) {
    // A frame that does not exist and one owned by another account both get the same 404, so the
    // answer does not tell them apart. matches[1] is the 32-hex frame id captured from the path.
    if (!user)
        return error(401, "Please sign in.");
    const auto f = store.frame(fromStd(req.matches[1]), withPictures);
    if (!f || f->owner != *user)
        return error(404, "There is no such frame in this account.");
    return *f;
}

Response handleUpload(const Request& req, Store& store) {
    // withPictures false skips loading the picture list, which only the list routes need.
    const auto own = ownFrame(bearer(req, store), req, store, false);
    if (const auto* refusal = std::get_if<Response>(&own))
        return *refusal;
    const Frame& f = std::get<Frame>(own);
    // parts is empty when the body is not well-formed multipart; part then finds nothing, and the
    // request gets the 400 below.
    const auto parts = parseMultipart(req.header("content-type"), req.body);
    const auto part = [&](const std::string& name) -> const Part* {
        if (!parts)
            return nullptr;
        for (const Part& p : *parts) {
            if (p.name == name)
                return &p;
        }
        return nullptr;
    };
    const Part* picture = part("picture");
    if (!picture) {
        return error(400, "The request must be multipart/form-data with a part named "
                          "\"picture\".");
    }
    // A part without a filename gets an empty name, which goes to validPictureName like any other.
    const QString name = fromStd(picture->filename.value_or(std::string()));
    if (!validPictureName(name))
        return error(400, "The picture's name is not a plain file name.");
    // The JPEG is checked against this frame's limits, and the check's own status and reason are
    // sent back.
    const JpegCheck check = checkJpeg(picture->content, f.limits);
    if (!check.ok)
        return error(check.status, QString::fromStdString(check.reason));
    // The sender may say which size it sent; a picture that differs is a mix-up.
    for (const auto& [field, actual] :
         {std::pair{"width", check.width}, {"height", check.height}}) {
        // For example, a 1024 x 768 picture sent with a width part of "1000" gets 422. Only 12
        // characters of the sent value are echoed back.
        const Part* said = part(field);
        if (said && said->content != std::to_string(actual)) {
            return error(422, QString("The picture is %1 x %2 pixels, but was sent with the %3 %4.")
                                  .arg(check.width)
                                  .arg(check.height)
                                  .arg(QString::fromLatin1(field),
                                       QString::fromStdString(said->content.substr(0, 12))));
        }
    }
    const Store::Added added = store.addPicture(
        f.id, name, QByteArray::fromStdString(picture->content), check.width, check.height);
    if (!added.ok) {
        // 507 Insufficient Storage when the store reports it is full, 500 for any other failure.
        return error(added.full ? 507 : 500,
                     "The service could not store the picture: " + added.error + ".");
    }
    std::fprintf(stderr, "palvo-service: frame %s: %s %s as %s (%lld bytes)\n",
                 f.id.toLatin1().constData(), added.duplicate ? "already had" : "stored",
                 name.toUtf8().constData(), added.picture.file().toLatin1().constData(),
                 static_cast<long long>(added.picture.size));
    QJsonObject o = pictureJson(added.picture);
    o["duplicate"] = added.duplicate;
    // 201 for a newly stored picture, 200 when the same picture was already there; both answers
    // carry the picture's JSON.
    return json(added.duplicate ? 200 : 201, o);
}

Response framesPage(const QString& user, const Store& store) {
    QString body = "<p>Signed in as <b>" + html(user) +
                   "</b>.</p><form method=\"post\" action=\"/signout\"><button>Sign out"
                   "</button></form>\n<ul>\n";
    // Each frame's line links to its own page and shows how many pictures it has and the size of
    // its screen.
    for (const Frame& f : store.framesOf(user)) {
        body += QString("<li><a href=\"/frame/%1\">%2</a>: %3, %4 x %5 screen</li>\n")
                    .arg(f.id, html(f.name))
                    .arg(pictureCount(f.pictures.size()))
                    .arg(f.limits.maxWidth)
                    .arg(f.limits.maxHeight);
    }
    return page(200, "Your Palvo frames", body + "</ul>");
}

Response framePage(const Frame& f) {
    QString body = QString("<p><a href=\"/frames\">Your frames</a></p><p>%1, shown "
                           "in the order they arrived, each on the frame's %2 x %3 screen.</p>\n")
                       .arg(pictureCount(f.pictures.size()))
                       .arg(f.limits.maxWidth)
                       .arg(f.limits.maxHeight);
    // Each picture sits in a black box the size of the frame's screen, set by the css below, with
    // the image centred in it. Its name is escaped for both the alt text and the caption.
    for (const Picture& p : f.pictures) {
        body += QString("<figure id=\"p%1\"><div class=\"frame\"><img src=\"/frame/%2/%3\" "
                        "width=\"%4\" height=\"%5\" alt=\"%6\"></div><figcaption>%1. %6 "
                        "(%7 bytes, %4 x %5)</figcaption></figure>\n")
                    .arg(p.index)
                    .arg(f.id, p.file())
                    .arg(p.width)
                    .arg(p.height)
                    .arg(html(p.name))
                    .arg(p.size);
    }
    const QString css = QString(".frame{width:%1px;height:%2px;background:#000;display:flex;"
                                "align-items:center;justify-content:center;margin:1em 0}")
                            .arg(f.limits.maxWidth)
                            .arg(f.limits.maxHeight);
    return page(200, f.name, body, css);
}

// A file as the answer, read by the server as it sends (no copy in memory).
Response fileResponse(const QString& path, const std::string& type) {
    // Only a regular file is served; a directory or a missing path gives 404. On success the
    // descriptor belongs to the Response, which queue hands to libmicrohttpd.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return error(404, "No such file.");
    }
    Response r;
    r.contentType = type;
    r.fileFd = fd;
    r.fileSize = st.st_size;
    return r;
}

std::string typeOf(const QString& path) {
    // Chosen by the lowercased suffix: "a.JPG" gives image/jpeg, "a.png" gives image/png, and an
    // unknown suffix gives application/octet-stream.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == "jpg" || ext == "jpeg" || ext == "jpe")
        return "image/jpeg";
    if (ext == "png" || ext == "gif" || ext == "bmp")
        return "image/" + ext.toStdString();
    if (ext == "html" || ext == "htm")
        return "text/html; charset=utf-8";
    if (ext == "json")
        return "application/json";
    if (ext == "txt" || ext == "dat")
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// A file below static/: every step of the path a plain name, and the file,
// symbolic links resolved, still inside the folder.
Response staticFile(const std::string& rest, const Store& store) {
    // canonicalFilePath is empty when the folder does not exist, and the check below then refuses
    // every request.
    const QString dir = QFileInfo(store.dataDir() + "/static").canonicalFilePath();
    const QStringList steps = fromStd(rest).split('/');
    // An empty step, as from "a//b", is checked like any other.
    for (const QString& step : steps) {
        if (!validPictureName(step))
            return error(404, "No such file.");
    }
    // Links are resolved before the prefix test. The "/" after dir means neither the folder itself
    // nor a sibling such as "static2" passes.
    const QString path = QFileInfo(dir + "/" + steps.join('/')).canonicalFilePath();
    if (dir.isEmpty() || !path.startsWith(dir + "/"))
        return error(404, "No such file.");
    return fileResponse(path, typeOf(path));
}

Response handleSignUp(const Request& req, Store& store) {
    const auto form = req.form();
    const auto field = [&](const char* name) {
        const auto it = form.find(name);
        return it == form.end() ? QString() : fromStd(it->second);
    };
    // The name is trimmed and lowercased before it is stored, so " Ann " becomes "ann", the same
    // form signIn uses.
    const QString user = field("user").trimmed().toLower();
    const QString password = field("password");
    // The two password fields are compared before the store is asked to create anything.
    if (password != field("password2")) {
        return page(400, "Sign up",
                    "<p>The two passwords differ.</p><p><a href=\"/signup\">"
                    "Try again</a></p>");
    }
    switch (store.createAccount(user, password)) {
    case Store::Created::Ok:
        return page(200, "Welcome",
                    "<p>The account <b>" + html(user) +
                        "</b> was created with one picture frame. Sign in from Palvo Sender with "
                        "this name and password to upload pictures, and <a href=\"/signin\">sign "
                        "in here</a> to see your frame.</p>");
    case Store::Created::Exists:
        return page(409, "Sign up", "<p>That name is taken.</p>");
    case Store::Created::BadName:
        return page(400, "Sign up",
                    "<p>A name is 1 to 32 letters a-z, digits, \".\", \"_\" or \"-\".</p>");
    case Store::Created::BadPassword:
        return page(400, "Sign up", "<p>A password has 4 to 200 characters.</p>");
    // Failed, like any value not handled above, falls through to the 500 page.
    case Store::Created::Failed:
        break;
    }
    return page(500, "Sign up", "<p>The account could not be stored.</p>");
}

// Signs in with the form's user and password.
Store::SignIn signIn(const Request& req, Store& store, QString* user) {
    const auto form = req.form();
    const auto field = [&](const char* name) {
        const auto it = form.find(name);
        return it == form.end() ? QString() : fromStd(it->second);
    };
    *user = field("user").trimmed().toLower();
    return store.signIn(*user, field("password"), QDateTime::currentMSecsSinceEpoch());
}

const QString kLockedOut =
    "Too many wrong passwords for this name; please wait a minute and try again.";
const QString kWrongPassword = "The user name or password is not correct.";

Response handleWebSignIn(const Request& req, Store& store) {
    QString user;
    const Store::SignIn s = signIn(req, store, &user);
    const auto form = req.form();
    const std::string next = form.count("next") ? form.at("next") : std::string();
    // The lockout is checked before the token, so a locked name gets 403 and not the
    // wrong-password 401. next is kept in the form shown again.
    if (s.locked)
        return signInPage(403, kLockedOut, next);
    if (!s.token)
        return signInPage(401, kWrongPassword, next);
    // HttpOnly keeps the token away from page scripts, and SameSite=Lax keeps the cookie off
    // cross-site POST requests.
    Response r = redirect(nextPage(next));
    r.headers.emplace_back("Set-Cookie", std::string(kSessionCookie) + "=" +
                                             s.token->toStdString() +
                                             "; Path=/; HttpOnly; SameSite=Lax");
    return r;
}

Response handleUpdate(const Store& store) {
    QFile f(store.dataDir() + "/update.json");
    QJsonObject manifest;
    // A missing file, or one of 64 KiB or more, leaves the manifest empty. The answer then has
    // empty strings and mustExit true. Text that is not a JSON object gives 500.
    if (f.open(QIODevice::ReadOnly) && f.size() < 65536) {
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
        if (!doc.isObject())
            return error(500, "The update manifest is damaged.");
        manifest = doc.object();
    }
    return json(200, QJsonObject{{"version", manifest["version"].toString()},
                                 {"url", manifest["url"].toString()},
                                 {"notes", manifest["notes"].toString()},
                                 {"mustExit", manifest["mustExit"].toBool(true)}});
}

} // namespace

void installRoutes(Server& server, Store& store) {
    // Store is captured by reference in every handler, so it must outlive the server. 32 hex
    // digits match the frame ids that nextPage allows.
    const std::string frameId = "([0-9a-f]{32})";

    server.route("GET", "/", 0, [&store](const Request& req) {
        return session(req, store) ? redirect("/frames") : signInPage(200, {}, "/frames");
    });
    server.route("GET", "/signin", 0, [&store](const Request& req) {
        return session(req, store) ? redirect("/frames") : signInPage(200, {}, "/frames");
    });
    server.route("POST", "/signin", kMaxFormBytes,
                 [&store](const Request& req) { return handleWebSignIn(req, store); });
    // The session is ended in the store, and Max-Age=0 tells the browser to drop the cookie.
    server.route("POST", "/signout", kMaxFormBytes, [&store](const Request& req) {
        store.signOut(fromStd(req.cookie(kSessionCookie)));
        Response r = redirect("/");
        r.headers.emplace_back("Set-Cookie", std::string(kSessionCookie) +
                                                 "=; Path=/; HttpOnly; SameSite=Lax; Max-Age=0");
        return r;
    });
    server.route("GET", "/frames", 0, [&store](const Request& req) {
        const auto user = session(req, store);
        return user ? framesPage(*user, store) : signInPage(401, "Please sign in.", "/frames");
    });
    server.route("GET", "/frame/" + frameId, 0, [&store](const Request& req) {
        const auto user = session(req, store);
        if (!user)
            return signInPage(401, "Please sign in.", req.path);
        const auto own = ownFrame(user, req, store);
        if (std::holds_alternative<Response>(own))
            return page(404, "No such frame", "<p>There is no such frame in this account.</p>");
        return framePage(std::get<Frame>(own));
    });
    server.route("GET", "/frame/" + frameId + "/([0-9]{6}\\.jpg)", 0, [&store](const Request& req) {
        const auto own = ownFrame(session(req, store), req, store, false);
        if (const auto* refusal = std::get_if<Response>(&own))
            return *refusal;
        // matches[2] is the six-digit file name; an empty path from the store means no such
        // picture.
        const QString path = store.picturePath(std::get<Frame>(own).id, fromStd(req.matches[2]));
        return path.isEmpty() ? error(404, "No such picture.") : fileResponse(path, "image/jpeg");
    });
    server.route("GET", "/support", 0, [](const Request&) {
        return page(200, "Customer care",
                    "<p>Sign in on the <a href=\"/signin\">home page</a> with the name and "
                    "password you use in Palvo Sender: it lists your frames, and each frame's "
                    "page shows every picture it received, as the frame shows it.</p>");
    });
    server.route("GET", "/signup", 0, [](const Request&) {
        return page(200, "Sign up",
                    "<form method=\"post\" action=\"/signup\"><p>Name <input name=\"user\"></p>"
                    "<p>Password <input type=\"password\" name=\"password\"></p><p>Password again "
                    "<input type=\"password\" name=\"password2\"></p><p><button>Create account"
                    "</button></p></form>");
    });
    server.route("POST", "/signup", kMaxFormBytes,
                 [&store](const Request& req) { return handleSignUp(req, store); });
    server.route("POST", "/api/signin", kMaxFormBytes, [&store](const Request& req) {
        QString user;
        const Store::SignIn s = signIn(req, store, &user);
        if (s.locked)
            return error(403, kLockedOut);
        if (!s.token)
            return error(401, kWrongPassword);
        return json(200, QJsonObject{{"token", *s.token}, {"user", user}});
    });
    server.route("GET", "/api/account", 0, [&store](const Request& req) {
        const auto user = bearer(req, store);
        if (!user)
            return error(401, "Please sign in.");
        QJsonArray frames;
        for (const Frame& f : store.framesOf(*user))
            frames.append(frameJson(f));
        return json(200, QJsonObject{{"user", *user}, {"frames", frames}});
    });
    // The upload's body is read only for a signed-in owner of the frame.
    server.route(
        "POST", "/api/frames/" + frameId + "/pictures", kMaxRequestBytes,
        [&store](const Request& req) { return handleUpload(req, store); },
        [&store](const Request& head) -> std::optional<Response> {
            // Runs on the head alone; a refusal is answered before the body is read.
            auto own = ownFrame(bearer(head, store), head, store, false);
            if (auto* refusal = std::get_if<Response>(&own))
                return std::move(*refusal);
            return std::nullopt;
        });
    server.route("GET", "/api/frames/" + frameId + "/pictures", 0, [&store](const Request& req) {
        // This route loads the frame with its pictures, the default, since it lists them.
        const auto own = ownFrame(bearer(req, store), req, store);
        if (const auto* refusal = std::get_if<Response>(&own))
            return *refusal;
        QJsonArray list;
        for (const Picture& p : std::get<Frame>(own).pictures)
            list.append(pictureJson(p));
        return json(200, QJsonObject{{"pictures", list}});
    });
    // No sign-in is needed to read the update manifest.
    server.route("GET", "/api/update", 0, [&store](const Request&) { return handleUpdate(store); });
    // matches[1] is everything after "/static/", which staticFile checks step by step.
    server.route("GET", "/static/(.+)", 0,
                 [&store](const Request& req) { return staticFile(req.matches[1], store); });
}

} // namespace palvo::service
