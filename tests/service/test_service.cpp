// The reference Palvo service, run as its own process on a free loopback port.
#include "service/RawConnection.h"
#include "service/ServiceProcess.h"

#include "Store.h"

#include <httplib.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

#include <sys/stat.h>

using palvo::testing::makeJpeg;
using palvo::testing::RawConnection;
using palvo::testing::ServiceProcess;

namespace {

// Turns an httplib result into its JSON object. With no response, or with a body that does not
// parse as a JSON object, this gives an empty object, so lookups such as ["token"] or ["error"]
// yield undefined values (empty strings, false, 0) instead of failing.
QJsonObject json(const httplib::Result& r) {
    return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object() : QJsonObject();
}

// Each test gets a fresh temporary folder, a service process keeping its data in tmp/data with the
// single account demo:secret, and an HTTP client on the port the service chose. The members are
// declared as tmp, service, client, so they are destroyed as client, service, tmp: the process is
// stopped by the ServiceProcess destructor before its data folder is removed.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT in SetUp ends the test before its body runs, so no test ever starts a service on
        // a folder path that does not exist.
        ASSERT_TRUE(tmp.isValid());
        // The account given here is the one signIn and webSession use by default; any other
        // account is made through /signup inside the test.
        service = std::make_unique<ServiceProcess>(tmp.path() + "/data",
                                                   QStringList{"--account", "demo:secret"});
        // start() asks for port 0 and parses the real port from the "listening on" line, so
        // parallel test runs do not collide on a fixed port.
        ASSERT_TRUE(service->start());
        // The client can only be built after start(), because the port is unknown until then;
        // after a restart the port may differ, which is why tests build a new client.
        client = std::make_unique<httplib::Client>("127.0.0.1", service->port());
        // A 20-second read timeout makes a service that never answers fail the request instead of
        // hanging the test.
        client->set_read_timeout(20, 0);
    }

    // The API sign-in returns the JSON "token" only on status 200. Any other status, or no
    // response at all, gives an empty string, so callers use isEmpty() to tell a refusal from a
    // success.
    QString signIn(const char* password = "secret") {
        auto r =
            client->Post("/api/signin", httplib::Params{{"user", "demo"}, {"password", password}});
        return r && r->status == 200 ? json(r)["token"].toString() : QString();
    }

    // Signs in on the web page; the session cookie to send, or none.
    httplib::Headers webSession(const char* user = "demo", const char* password = "secret") {
        // A successful web sign-in answers with a 303 redirect; any other status, or no response,
        // gives empty headers, which the tests read as "no session".
        auto r = client->Post("/signin", httplib::Params{{"user", user}, {"password", password}});
        if (!r || r->status != 303)
            return {};
        // Only the name=value part before the first ';' is sent back, because attributes such as
        // HttpOnly belong to Set-Cookie and not to a Cookie header. Without a ';', find returns
        // npos and substr keeps the whole value.
        const std::string set = r->get_header_value("Set-Cookie");
        return {{"Cookie", set.substr(0, set.find(';'))}};
    }

    // An empty token still yields the header "Bearer ", which is how the malformed-request test
    // gets its 401 for a missing token.
    httplib::Headers auth(const QString& token) {
        return {{"Authorization", "Bearer " + token.toStdString()}};
    }

    // Takes the id of the first frame the account lists; every account in these tests is used with
    // that one frame.
    QString frameId(const QString& token) {
        auto r = client->Get("/api/account", auth(token));
        return json(r)["frames"].toArray().first().toObject()["id"].toString();
    }

    // The same path serves uploads (POST) and listings (GET) for a frame.
    std::string picturesPath(const QString& frame) {
        return "/api/frames/" + frame.toStdString() + "/pictures";
    }

    // Sends one multipart part named "picture" that is always labelled image/jpeg, whatever the
    // bytes are, so every content check the tests see is the service's own decision (a PNG under
    // this label still gets 415).
    httplib::Result upload(const QString& token, const QString& frame, const QByteArray& bytes,
                           const std::string& name) {
        httplib::MultipartFormDataItems items{{"picture", bytes.toStdString(), name, "image/jpeg"}};
        return client->Post(picturesPath(frame), auth(token), items);
    }

    // The listing gives the frame's "pictures" array in stored order.
    QJsonArray listing(const QString& token, const QString& frame) {
        return json(client->Get(picturesPath(frame), auth(token)))["pictures"].toArray();
    }

    // Declared first so that it is destroyed last, after the service that writes into it has
    // stopped.
    QTemporaryDir tmp;
    std::unique_ptr<ServiceProcess> service;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(ServiceTest, StoresValidPicturesInOrderAndKeepsThemAcrossRestart) {
    // A wrong password must give no token before the right one is tried.
    EXPECT_TRUE(signIn("wrong").isEmpty());
    const QString token = signIn();
    ASSERT_FALSE(token.isEmpty());
    const QString frame = frameId(token);
    ASSERT_TRUE(palvo::service::validFrameId(frame));

    // The seeds give each picture a different blue channel (40, 80 and 120 from int(seed * 40) %
    // 256), so the three byte strings differ and none is taken as a duplicate of another.
    const QList<QByteArray> pictures{makeJpeg(640, 480, 80, false, 1),
                                     makeJpeg(320, 240, 80, false, 2),
                                     makeJpeg(480, 480, 80, false, 3)};
    // Indexes count from 1 in upload order; the page check below expects the same order in the
    // file names 000001.jpg to 000003.jpg.
    for (int i = 0; i < 3; ++i) {
        auto r = upload(token, frame, pictures[i], "pic" + std::to_string(i) + ".jpg");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 201) << r->body;
        EXPECT_EQ(json(r)["index"].toInt(), i + 1);
    }
    // The same bytes again are acknowledged without a second copy.
    auto again = upload(token, frame, pictures[0], "pic0.jpg");
    ASSERT_TRUE(again);
    // The repeat answers 200 rather than 201 and is flagged "duplicate"; the listing below must
    // still hold three pictures, not four.
    EXPECT_EQ(again->status, 200);
    EXPECT_TRUE(json(again)["duplicate"].toBool());

    httplib::Headers cookie;
    // The check runs twice, before and after the restart, and signs in on the web each time to get
    // a fresh session cookie. An ASSERT inside the lambda only returns from the lambda, so a
    // failure there does not end the test.
    auto check = [&] {
        cookie = webSession();
        const QJsonArray list = listing(token, frame);
        ASSERT_EQ(list.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QJsonObject p = list[i].toObject();
            EXPECT_EQ(p["name"].toString(), QString("pic%1.jpg").arg(i));
            // The reported size must match the uploaded byte count, and the served file must be
            // byte-identical to the upload.
            EXPECT_EQ(p["size"].toInteger(), pictures[i].size());
            auto img = client->Get("/frame/" + frame.toStdString() + "/" +
                                       p["file"].toString().toStdString(),
                                   cookie);
            ASSERT_TRUE(img);
            EXPECT_EQ(QByteArray::fromStdString(img->body), pictures[i]);
        }
        auto page = client->Get("/frame/" + frame.toStdString(), cookie);
        ASSERT_TRUE(page);
        const QString html = QString::fromStdString(page->body);
        // The three positions must rise in upload order; a > 0 also fails when the first name is
        // missing, because indexOf then gives -1.
        const qsizetype a = html.indexOf("000001.jpg"), b = html.indexOf("000002.jpg"),
                        c = html.indexOf("000003.jpg");
        EXPECT_TRUE(a > 0 && a < b && b < c) << page->body;
        EXPECT_TRUE(html.contains("<p>3 pictures, shown in the order")) << page->body;
    };
    check();
    service->stop();
    ASSERT_TRUE(service->start());
    // After the restart the port may have changed, so the old client cannot be reused; the token
    // from before the restart is still used below.
    client = std::make_unique<httplib::Client>("127.0.0.1", service->port());
    check(); // the token and the pictures survived the restart
}

TEST_F(ServiceTest, RefusesPicturesTheFrameCannotShow) {
    const QString token = signIn();
    const QString frame = frameId(token);
    // With the defaults (quality 85, gradient, not noise) this 200 x 150 JPEG is well inside every
    // limit, so only the changes made to it decide each case.
    const QByteArray good = makeJpeg(200, 150);
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        // The pixels of this 20 x 20 image are never set; only the fact that its bytes are PNG and
        // not JPEG matters.
        QImage(20, 20, QImage::Format_RGB32).save(&b, "PNG");
    }
    // From the middle of the file up to two bytes before its end, every seventh byte becomes 0xFF.
    // The last two bytes, the JPEG end-of-image marker, are left intact, so the file still ends
    // like a whole JPEG while its coded data is broken.
    QByteArray corrupt = good;
    for (qsizetype i = corrupt.size() / 2; i < corrupt.size() - 2; i += 7)
        corrupt[i] = char(0xFF); // markers in the middle of the entropy-coded data
    // Noise at quality 100 barely compresses: 640 x 480 is within the pixel limits, but the bytes
    // exceed the cap. The ASSERT makes sure this case really tests the byte cap and not the size
    // limits.
    const QByteArray overCap = makeJpeg(640, 480, 100, true);
    ASSERT_GT(overCap.size(), 65499);

    // Each case holds the expected status and a piece of text that the JSON "error" must contain.
    // In "too tall", 481 is one row over the limit of 480, while 800 x 600 is over in both width
    // and height.
    struct Case {
        const char* what;
        QByteArray bytes;
        int status;
        const char* reason;
    } cases[] = {
        {"png", png, 415, "not a JPEG"},
        {"text", QByteArray("hello, frame"), 415, "not a JPEG"},
        {"empty", QByteArray(), 422, "empty"},
        {"too wide", makeJpeg(800, 600), 422, "800 x 600 pixels"},
        {"too tall", makeJpeg(100, 481), 422, "at most 640 x 480"},
        {"over the byte cap", overCap, 413, "at most 65499 bytes"},
        {"truncated", good.left(good.size() / 2), 422, "damaged or incomplete"},
        {"corrupt", corrupt, 422, "damaged or incomplete"},
    };
    // Every case is sent under the valid name x.jpg, so only the content can decide the refusal.
    for (const Case& c : cases) {
        auto r = upload(token, frame, c.bytes, "x.jpg");
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what << ": " << r->body;
        EXPECT_TRUE(json(r)["error"].toString().contains(c.reason)) << c.what << ": " << r->body;
    }
    // A declared size must be the real one.
    auto declared = [&](const char* width, const char* height) {
        // Sends the valid 200 x 150 JPEG together with width and height form fields, which the
        // service compares against the decoded size.
        return client->Post(
            picturesPath(frame), auth(token),
            httplib::MultipartFormDataItems{{"picture", good.toStdString(), "x.jpg", "image/jpeg"},
                                            {"width", width, "", ""},
                                            {"height", height, "", ""}});
    };
    // Declaring 150 x 200 for a 200 x 150 picture must give 422, with a message naming the
    // declared width.
    auto mixUp = declared("150", "200");
    ASSERT_TRUE(mixUp);
    EXPECT_EQ(mixUp->status, 422);
    EXPECT_TRUE(json(mixUp)["error"].toString().contains("sent with the width 150"));
    // None of the eight refused cases and the mixed-up size stored anything; only the correctly
    // declared upload below gets 201.
    EXPECT_EQ(listing(token, frame).size(), 0);
    EXPECT_EQ(declared("200", "150")->status, 201);
}

TEST_F(ServiceTest, RefusesNamesThatLeaveTheFolderAndWritesOnlyInsideIt) {
    const QString token = signIn();
    const QString frame = frameId(token);
    const QByteArray good = makeJpeg(100, 100);
    // The names cover parent-folder steps, both kinds of slash, "." and "..", a leading dot, a
    // control character and a name of 201 characters; each one must be refused with 400.
    const std::vector<std::string> names{
        "../evil.jpg", "../../evil.jpg",     "a/b.jpg", "..", ".", "a\\b.jpg", ".hidden.jpg",
        "x\x01y.jpg",  std::string(201, 'n')};
    for (const std::string& name : names) {
        auto r = upload(token, frame, good, name);
        ASSERT_TRUE(r) << name;
        EXPECT_EQ(r->status, 400) << name;
    }
    // Sign-up names are file names too.
    for (const char* user : {"../etc", "a/b", "..", "x..y", ""}) {
        // Sign-up turns user names into account file names, so the same kinds of names are refused
        // there, and so is "x..y", which contains ".." without any slash.
        auto r = client->Post(
            "/signup",
            httplib::Params{{"user", user}, {"password", "pass1"}, {"password2", "pass1"}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << user;
    }
    // Nothing outside the data folder, and nothing stored inside it.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"data"});
    EXPECT_EQ(listing(token, frame).size(), 0);
    // Account data is kept in .json files, so any other file under the data folder would be a
    // stored picture or a file escaping its place.
    QDirIterator it(tmp.path() + "/data", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        EXPECT_TRUE(f.endsWith(".json")) << f.toStdString();
    }
    // Static files cannot reach beside their folder.
    for (const char* path : {"/static/../accounts/demo.json", "/static/%2e%2e/accounts/demo.json",
                             "/static/..%2faccounts/demo.json"}) {
        // A raw QTcpSocket sends each path exactly as written, encoded dots included, so the
        // service itself must refuse to leave the static folder.
        QTcpSocket s;
        s.connectToHost("127.0.0.1", quint16(service->port()));
        ASSERT_TRUE(s.waitForConnected(5000));
        s.write(QByteArray("GET ") + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        while (s.waitForReadyRead(5000))
            answer += s.readAll();
        // Any 4xx status is accepted. "salt" must not appear in the answer, since that word would
        // come from an account file's content.
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 4")) << path << answer.left(40).constData();
        EXPECT_FALSE(answer.contains("salt")) << path;
    }
}

TEST(ServiceNames, PlainFileNamesOnly) {
    using palvo::service::validPictureName;
    using palvo::service::validUserName;
    // Spaces, digits and non-ASCII letters are allowed in picture names; separators, dot names, a
    // leading dot and control characters are not.
    EXPECT_TRUE(validPictureName("Beach 2024.jpg"));
    EXPECT_TRUE(validPictureName(QString::fromUtf8("Strand_å.JPG")));
    for (const char* bad : {"", ".", "..", "../x.jpg", "x/y", "x\\y", ".x", "a\tb"})
        EXPECT_FALSE(validPictureName(bad)) << bad;
    // User names allow lower-case letters, digits and the characters '.', '-' and '_'. "Demo"
    // fails on case, and the last bad name is 33 characters long (three groups of ten plus three).
    EXPECT_TRUE(validUserName("demo"));
    EXPECT_TRUE(validUserName("a.b-c_9"));
    for (const char* bad :
         {"", "Demo", ".demo", "a..b", "a/b", "-x", "abcdefghijabcdefghijabcdefghijabc"})
        EXPECT_FALSE(validUserName(bad)) << bad;
}

// The Store is used directly, without HTTP, and every sign-in is given its own time. The test
// reads these times as milliseconds: t0 + 61000 counts as a minute later.
TEST(ServiceStore, WrongPasswordsLockTheNameForAMinute) {
    QTemporaryDir tmp;
    palvo::service::Store store(tmp.path(), {});
    QString error;
    ASSERT_TRUE(store.open(&error));
    ASSERT_EQ(store.createAccount("demo", "secret"), palvo::service::Store::Created::Ok);
    ASSERT_EQ(store.createAccount("other", "secret"), palvo::service::Store::Created::Ok);
    const qint64 t0 = 1'000'000;
    // Exactly kMaxFailedSignIns wrong passwords, one millisecond apart, must each fail without yet
    // reporting a lock.
    for (int i = 0; i < palvo::service::Store::kMaxFailedSignIns; ++i) {
        const auto s = store.signIn("demo", "wrong", t0 + i);
        EXPECT_FALSE(s.token);
        EXPECT_FALSE(s.locked);
    }
    // Once locked, even the right password gives no token, one second after the failures.
    const auto locked = store.signIn("demo", "secret", t0 + 1000);
    EXPECT_TRUE(locked.locked);
    EXPECT_FALSE(locked.token);
    // The lock belongs to one name only; another account signs in at the same moment.
    EXPECT_TRUE(store.signIn("other", "secret", t0 + 1000).token); // other names are not held up
    // 61 s after t0, the lock has ended and the right password gives a token again.
    const auto later = store.signIn("demo", "secret", t0 + 61000);
    EXPECT_FALSE(later.locked);
    ASSERT_TRUE(later.token);
    // The token must map back to the account that got it.
    EXPECT_EQ(store.userForToken(*later.token), "demo");
}

TEST(ServiceStore, AFrameKeepsAtMostItsNumberOfPictures) {
    QTemporaryDir tmp;
    // The third argument gives this store a limit of two pictures per frame.
    palvo::service::Store store(tmp.path(), {}, 2);
    QString error;
    ASSERT_TRUE(store.open(&error));
    ASSERT_EQ(store.createAccount("demo", "secret"), palvo::service::Store::Created::Ok);
    const QString frame = store.framesOf("demo").front().id;
    for (quint32 i = 1; i <= 2; ++i)
        EXPECT_TRUE(store.addPicture(frame, "a.jpg", makeJpeg(10, 10, 80, false, i), 10, 10).ok);
    // Bytes already stored count as a duplicate even when the frame is full, and do not count as
    // "full".
    EXPECT_TRUE(store.addPicture(frame, "a.jpg", makeJpeg(10, 10, 80, false, 1), 10, 10).duplicate);
    // New bytes sent to a full frame are refused with "full" and are not "ok".
    const auto third = store.addPicture(frame, "c.jpg", makeJpeg(10, 10, 80, false, 3), 10, 10);
    EXPECT_FALSE(third.ok);
    EXPECT_TRUE(third.full);
    EXPECT_EQ(store.frame(frame)->pictures.size(), 2u);
    // The frame's folder on disk must hold exactly two .jpg files, matching the record.
    EXPECT_EQ(QDir(tmp.path() + "/frames/" + frame).entryList({"*.jpg"}, QDir::Files).size(), 2);
}

TEST_F(ServiceTest, AnswersMalformedRequestsWith4xxAndKeepsRunning) {
    const QString token = signIn();
    const QString frame = frameId(token);
    const auto path = picturesPath(frame);

    // The body opens with boundary xx but ends with --yy--, so the multipart body is never closed
    // properly.
    auto garbage = client->Post(path, auth(token), "--xx\r\nnot a part\r\n--yy--",
                                "multipart/form-data; boundary=xx");
    ASSERT_TRUE(garbage);
    EXPECT_EQ(garbage->status, 400);
    // A multipart type with no boundary parameter cannot be parsed at all.
    auto noBoundary = client->Post(path, auth(token), "abc", "multipart/form-data");
    ASSERT_TRUE(noBoundary);
    EXPECT_EQ(noBoundary->status, 400);
    // A bare JPEG body without a multipart wrapper is refused with 400, not taken as an upload.
    auto wrongType = client->Post(path, auth(token), makeJpeg(50, 50).toStdString(), "image/jpeg");
    ASSERT_TRUE(wrongType);
    EXPECT_EQ(wrongType->status, 400);
    // The only part is named "photo" instead of "picture", so the upload carries no picture.
    auto wrongPart = client->Post(path, auth(token),
                                  httplib::MultipartFormDataItems{{"photo", "x", "x.jpg", ""}});
    ASSERT_TRUE(wrongPart);
    EXPECT_EQ(wrongPart->status, 400);
    // Refused from its head: a client that sends on regardless may see the
    // connection close instead of the 413.
    auto huge = upload(token, frame, QByteArray(2 * 1024 * 1024, 'x'), "big.jpg");
    EXPECT_TRUE(!huge || huge->status == 413);
    // Without a token, with a 64-character token no one was given, and with a 32-character frame
    // id of no frame of this account, the answers are 401, 401 and 404.
    auto noToken = upload("", frame, makeJpeg(50, 50), "a.jpg");
    ASSERT_TRUE(noToken);
    EXPECT_EQ(noToken->status, 401);
    auto badToken = upload(QString(64, 'a'), frame, makeJpeg(50, 50), "a.jpg");
    ASSERT_TRUE(badToken);
    EXPECT_EQ(badToken->status, 401);
    auto otherFrame = upload(token, QString(32, 'a'), makeJpeg(50, 50), "a.jpg");
    ASSERT_TRUE(otherFrame);
    EXPECT_EQ(otherFrame->status, 404);

    // Bytes that are not HTTP at all, and a header far over the limit.
    for (const QByteArray& raw : {QByteArray("\x00\x01\x02 GARBAGE\r\n\r\n", 15),
                                  "GET /" + QByteArray(20000, 'a') + " HTTP/1.1\r\n\r\n",
                                  QByteArray("POST /api/signin HTTP/1.1\r\nContent-Length: "
                                             "5000000000\r\n\r\n")}) {
        // The three raw requests are bytes with NUL characters (the length 15 keeps them), a
        // 20000-character path, and a Content-Length of five billion, which does not fit in 32
        // bits.
        QTcpSocket s;
        s.connectToHost("127.0.0.1", quint16(service->port()));
        ASSERT_TRUE(s.waitForConnected(5000));
        s.write(raw);
        QByteArray answer;
        while (!answer.contains("\r\n\r\n") && s.waitForReadyRead(2000))
            answer += s.readAll();
        // An empty answer means the service closed the connection; otherwise the answer must be a
        // 4xx.
        EXPECT_TRUE(answer.isEmpty() || answer.startsWith("HTTP/1.1 4")) << answer.constData();
    }
    // After all this the service must still be running and able to sign in, with nothing stored.
    EXPECT_TRUE(service->running());
    EXPECT_FALSE(signIn().isEmpty());
    EXPECT_EQ(listing(token, frame).size(), 0);
}

TEST_F(ServiceTest, StopsCleanlyOnSigtermEvenRightAfterStarting) {
    // Five stop and start cycles run back to back. stop() is true only when the process exits
    // normally with code 0 on SIGTERM within 10 s.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(service->stop()) << i;
        ASSERT_TRUE(service->start());
    }
}

TEST_F(ServiceTest, ServesStaticFilesAndTheUpdateManifest) {
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/data/static/Cards"));
    const QByteArray card = makeJpeg(64, 48);
    QFile f(tmp.path() + "/data/static/Cards/Birthday card.jpg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(card);
    f.close();
    // The %20 in the URL must be decoded to the space in the file name.
    auto r = client->Get("/static/Cards/Birthday%20card.jpg");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(QByteArray::fromStdString(r->body), card);
    EXPECT_EQ(client->Get("/static/Cards/missing.jpg")->status, 404);

    // With no update.json present, the answer has an empty version, whatever program and version
    // the query gives.
    EXPECT_EQ(json(client->Get("/api/update?program=x&version=1"))["version"].toString(), "");
    QFile m(tmp.path() + "/data/update.json");
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    // The manifest is written while the service runs; the next request must already see it, with
    // no restart.
    m.write(
        R"({"version":"1.0.5.0","url":"http://example.com/setup","notes":"New","mustExit":false})");
    m.close();
    const QJsonObject u = json(client->Get("/api/update"));
    EXPECT_EQ(u["version"].toString(), "1.0.5.0");
    EXPECT_EQ(u["url"].toString(), "http://example.com/setup");
    EXPECT_FALSE(u["mustExit"].toBool());
}

TEST_F(ServiceTest, SlowClientsHoldingHalfARequestDoNotStopOthers) {
    // Far more than a pool of threads per connection would have.
    std::vector<std::unique_ptr<RawConnection>> held;
    // Each of the 64 connections sends a request head cut off in the middle of a header name and
    // then stays silent.
    for (int i = 0; i < 64; ++i) {
        held.push_back(std::make_unique<RawConnection>(service->port()));
        ASSERT_TRUE(held.back()->connected());
        ASSERT_TRUE(held.back()->send("POST /api/signin HTTP/1.1\r\nHost: x\r\nContent-Le"));
    }
    // A normal client is served while all the held connections are still open.
    const QString token = signIn();
    ASSERT_FALSE(token.isEmpty());
    EXPECT_TRUE(palvo::service::validFrameId(frameId(token)));
    // They were answered while every held connection still waits.
    for (const auto& c : held)
        EXPECT_TRUE(c->waiting());
}

TEST_F(ServiceTest, OversizedBodiesAreRefusedBeforeTheyAreRead) {
    const QString token = signIn();
    // The heads have no closing blank line; each case appends its own headers and the final CRLF.
    const std::string upload = "POST " + picturesPath(frameId(token)) +
                               " HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; "
                               "boundary=b\r\n";
    const std::string bearer = "Authorization: Bearer " + token.toStdString() + "\r\n";
    const std::string form = "POST /api/signin HTTP/1.1\r\nHost: x\r\nContent-Type: "
                             "application/x-www-form-urlencoded\r\n";
    const std::string chunked = "Transfer-Encoding: chunked\r\n\r\n";
    // 104857600 bytes is 100 MB, far over every limit.
    const std::string length = "Content-Length: 104857600\r\n\r\n";
    // The first four cases must be answered from the head alone. In the last two, the service must
    // end the connection while 64 chunks of 1 MiB are still being sent.
    struct Case {
        const char* what;
        std::string head;
        int megabytes; // chunked body sent after the head
        const char* status; // the answer, or nothing when the connection is cut
    } cases[] = {
        // Answered from the head, without waiting for any of the body.
        {"upload with a length over 1 MB", upload + bearer + length, 0, "HTTP/1.1 413"},
        {"sign-in with a length over its limit", form + length, 0, "HTTP/1.1 413"},
        {"chunked upload without a sign-in", upload + chunked, 0, "HTTP/1.1 401"},
        {"upload without a sign-in", upload + "Content-Length: 900000\r\n\r\n", 0,
         "HTTP/1.1 401"},
        // Cut off once past the limit: far less than the body is taken in.
        {"chunked upload over 1 MB", upload + bearer + chunked, 64, ""},
        {"chunked sign-in form", form + chunked, 64, ""},
    };
    for (const Case& c : cases) {
        RawConnection raw(service->port());
        ASSERT_TRUE(raw.connected()) << c.what;
        ASSERT_TRUE(raw.send(c.head)) << c.what;
        if (c.megabytes > 0) {
            // sendChunks is false when the service closes the connection before all 64 MB are
            // sent.
            EXPECT_FALSE(raw.sendChunks(c.megabytes)) << c.what;
        }
        // statusLine waits up to 20 s for data and returns the first line, or an empty string when
        // the connection ends without an answer.
        const std::string status = raw.statusLine();
        // Only the leading characters of the status line, as many as the expected text has, are
        // compared.
        EXPECT_EQ(status.substr(0, std::strlen(c.status)), c.status) << c.what << ": " << status;
    }
    EXPECT_TRUE(service->running());
    // None of the cut-off uploads may have left a picture behind.
    EXPECT_EQ(listing(token, frameId(token)).size(), 0);
}

TEST_F(ServiceTest, AccountFilesAndTheDataFolderAreTheOwnersAlone) {
    auto r = client->Post(
        "/signup", httplib::Params{{"user", "newbie"}, {"password", "pass1"}, {"password2", "pass1"}});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    ASSERT_FALSE(signIn().isEmpty());
    const QString data = tmp.path() + "/data";
    // Returns the permission bits of the path, or -1 when stat fails, so a missing file cannot
    // pass as a mode.
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    // The data folder must be 0700 and every account file 0600, for the account given at start and
    // for the one made by sign-up.
    EXPECT_EQ(mode(data), 0700);
    for (const char* user : {"demo", "newbie"})
        EXPECT_EQ(mode(data + "/accounts/" + user + ".json"), 0600) << user;

    // A folder and an account file left readable by an older service are
    // made private at the next start.
    service->stop();
    // The permissions are loosened while the service is stopped; the next start must make them
    // private again.
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data + "/accounts/newbie.json").constData(), 0644), 0);
    ASSERT_TRUE(service->start());
    EXPECT_EQ(mode(data), 0700);
    EXPECT_EQ(mode(data + "/accounts/newbie.json"), 0600);
}

TEST(ServiceStore, AFrameKeepsItsPicturesAndTheirNamesAcrossAReopening) {
    QTemporaryDir tmp;
    // The names include a double quote, multi-byte UTF-8 characters and a plain name, to check
    // that names come back unchanged after saving and reading.
    const QStringList names{QString::fromUtf8("Beach \"2024\".jpg"),
                            QString::fromUtf8("Strand_\xc3\xa5 \xe2\x82\xac.JPG"),
                            QString::fromUtf8("\xf0\x9f\x99\x82 smile.jpg"), "plain.jpg"};
    QString frame;
    std::vector<palvo::service::Picture> stored;
    {
        palvo::service::Store store(tmp.path(), {});
        QString error;
        ASSERT_TRUE(store.open(&error));
        ASSERT_EQ(store.createAccount("demo", "secret"), palvo::service::Store::Created::Ok);
        frame = store.framesOf("demo").front().id;
        for (int i = 0; i < names.size(); ++i) {
            // Seeds 1 to 4 make every picture's bytes differ, so none is refused as a duplicate.
            ASSERT_TRUE(store.addPicture(frame, names[i], makeJpeg(10, 10, 80, false, quint32(i + 1)),
                                         10, 10)
                            .ok);
        }
        // The record is taken while the first store still exists; it is compared with what the
        // reopened store reads.
        stored = store.frame(frame)->pictures;
    }
    palvo::service::Store again(tmp.path(), {});
    QString error;
    ASSERT_TRUE(again.open(&error));
    const auto f = again.frame(frame);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->pictures.size(), stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        // The pair holds copies; a and b are its two parts, so each field of the reopened picture
        // is compared with the same field before the reopening.
        const auto& [a, b] = std::pair(f->pictures[i], stored[i]);
        EXPECT_EQ(a.name, names[qsizetype(i)]);
        // Index, name, size, dimensions, hash and time received must all be the same after the
        // reopening.
        EXPECT_EQ(std::tie(a.index, a.name, a.size, a.width, a.height, a.sha256, a.receivedSecs),
                  std::tie(b.index, b.name, b.size, b.width, b.height, b.sha256, b.receivedSecs));
    }
}

TEST(ServiceStore, ANameWithoutAnAccountCostsTheSamePasswordCheck) {
    QTemporaryDir tmp;
    palvo::service::Store store(tmp.path(), {});
    QString error;
    ASSERT_TRUE(store.open(&error));
    ASSERT_EQ(store.createAccount("demo", "secret"), palvo::service::Store::Created::Ok);
    struct Case {
        const char* user;
        const char* password;
        bool signedIn;
    } cases[] = {
        {"demo", "secret", true},
        {"demo", "wrong", false},
        {"nobody", "secret", false},
        {"../no-such-name", "x", false},
    };
    // Each case moves the clock on by 100000, so the sign-ins are taken as being far apart in
    // time.
    qint64 now = 1'000'000;
    for (const Case& c : cases) {
        // Every case, the unknown name and the invalid name included, must run exactly
        // kPasswordIterations password rounds, so the time taken does not show whether an account
        // exists.
        const quint64 before = store.passwordRoundsRun();
        EXPECT_EQ(bool(store.signIn(c.user, c.password, now += 100000).token), c.signedIn)
            << c.user;
        EXPECT_EQ(store.passwordRoundsRun() - before,
                  quint64(palvo::service::Store::kPasswordIterations))
            << c.user;
    }
}

TEST_F(ServiceTest, TheFramePagesNeedASignedInSession) {
    const QString token = signIn();
    const QString frame = frameId(token);
    const QByteArray picture = makeJpeg(320, 240);
    ASSERT_EQ(upload(token, frame, picture, "Beach.jpg")->status, 201);
    const std::string framePage = "/frame/" + frame.toStdString();
    // Pictures are numbered from 1, so the first upload is served as 000001.jpg.
    const std::string pictureFile = framePage + "/000001.jpg";

    // Without a session, or with one that is not valid, every page refuses
    // and offers the sign-in form; the API's token is no session.
    for (const httplib::Headers& stranger :
         {httplib::Headers{}, httplib::Headers{{"Cookie", "palvo_session=" + std::string(64, 'a')}},
          auth(token)}) {
        // With no cookie, with an invented session of 64 characters, and with the API's bearer
        // token, each page answers 401 and leaks neither the picture name nor its file name.
        for (const std::string& path : {std::string("/frames"), framePage, pictureFile}) {
            auto r = client->Get(path, stranger);
            ASSERT_TRUE(r) << path;
            EXPECT_EQ(r->status, 401) << path;
            EXPECT_EQ(r->body.find("Beach.jpg"), std::string::npos) << path;
            EXPECT_EQ(r->body.find("000001.jpg"), std::string::npos) << path;
        }
    }
    // The program's "Visit" address is the sign-in page.
    auto home = client->Get("/");
    ASSERT_TRUE(home);
    EXPECT_NE(home->body.find("action=\"/signin\""), std::string::npos);
    // A wrong password gives no redirect, so webSession returns empty headers.
    EXPECT_TRUE(webSession("demo", "wrong").empty());

    auto signedIn = client->Post("/signin", httplib::Params{{"user", "demo"}, {"password", "secret"}});
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(signedIn->status, 303);
    EXPECT_EQ(signedIn->get_header_value("Location"), "/frames");
    const std::string setCookie = signedIn->get_header_value("Set-Cookie");
    // The session cookie must carry HttpOnly; only its name=value part is sent back below.
    EXPECT_NE(setCookie.find("HttpOnly"), std::string::npos) << setCookie;
    const httplib::Headers cookie{{"Cookie", setCookie.substr(0, setCookie.find(';'))}};

    // With a valid session, the sign-in page sends the user straight on to /frames.
    auto again = client->Get("/", cookie);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 303);
    EXPECT_EQ(again->get_header_value("Location"), "/frames");
    auto frames = client->Get("/frames", cookie);
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->status, 200);
    EXPECT_NE(frames->body.find("href=\"" + framePage + "\""), std::string::npos) << frames->body;
    auto page = client->Get(framePage, cookie);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // Shown on the frame's black 640 x 480 screen at its own size.
    EXPECT_NE(page->body.find("width:640px;height:480px;background:#000"), std::string::npos);
    // The picture is placed at its own size of 320 x 240 on a page whose box is 640 x 480.
    EXPECT_NE(page->body.find("<img src=\"" + pictureFile + "\" width=\"320\" height=\"240\""),
              std::string::npos)
        << page->body;
    auto file = client->Get(pictureFile, cookie);
    ASSERT_TRUE(file);
    EXPECT_EQ(QByteArray::fromStdString(file->body), picture);

    // Another account's session does not open this frame.
    ASSERT_EQ(client
                  ->Post("/signup", httplib::Params{{"user", "other"},
                                                    {"password", "pass1"},
                                                    {"password2", "pass1"}})
                  ->status,
              200);
    // A second account's session must get 404 both for this frame's page and for its file.
    const httplib::Headers other = webSession("other", "pass1");
    ASSERT_FALSE(other.empty());
    EXPECT_EQ(client->Get(framePage, other)->status, 404);
    EXPECT_EQ(client->Get(pictureFile, other)->status, 404);

    // Signing out ends the session.
    auto out = client->Post("/signout", cookie, "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 303);
    EXPECT_EQ(client->Get("/frames", cookie)->status, 401);
}

} // namespace
