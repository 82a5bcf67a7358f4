// The upload library as the program uses it: libQUpload.so loaded with
// dlopen from the program folder, talking to the real palvo-service.
#include "qupload/DialogDriver.h"
#include "service/ServiceProcess.h"

#include <QUploadApi.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using palvo::testing::DialogDriver;
using palvo::testing::makeJpeg;
using palvo::testing::ServiceProcess;

namespace {

// The four entry points, resolved by name as the program's binding does.
struct Library {
    // Each pointer stays null if the library cannot be loaded or does not export that name; SetUp
    // asserts all four, so a missing export fails every test before any call is made.
    QUploadCheckForUpdateFn checkForUpdate = nullptr;
    QUploadPromptForProxySettingsFn promptForProxySettings = nullptr;
    QUploadUploadImagesToServerFn uploadImagesToServer = nullptr;
    QUploadDownloadInternetFileFn downloadInternetFile = nullptr;

    // The function-local static is built once per process by the lambda, so every test shares one
    // loaded library and the same four pointers; the handle is not closed here, which keeps the
    // pointers usable across tests.
    static const Library& get() {
        static const Library lib = [] {
            Library l;
            // RTLD_NOW resolves every symbol at load time, so an unresolved dependency makes
            // dlopen fail here and dlerror in SetUp carries the reason; RTLD_LOCAL keeps the
            // library's symbols out of later global lookups.
            void* h = dlopen(PALVO_PROGRAM_DIR "/" QUPLOAD_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
            // On failure the Library with all-null pointers becomes the static value for the rest
            // of the run; loading is not retried by later tests.
            if (!h)
                return l;
            // dlsym returns void*, so each result is cast to the matching function type from
            // QUploadApi.h.
            l.checkForUpdate =
                reinterpret_cast<QUploadCheckForUpdateFn>(dlsym(h, "CheckForUpdate"));
            l.promptForProxySettings = reinterpret_cast<QUploadPromptForProxySettingsFn>(
                dlsym(h, "PromptForProxySettings"));
            l.uploadImagesToServer =
                reinterpret_cast<QUploadUploadImagesToServerFn>(dlsym(h, "UploadImagesToServer"));
            l.downloadInternetFile =
                reinterpret_cast<QUploadDownloadInternetFileFn>(dlsym(h, "DownloadInternetFile"));
            return l;
        }();
        return lib;
    }
};

// NULL-terminated C lists that live as long as this object.
struct CList {
    // The pointers are taken only after every string is in bytes, so no later push_back into bytes
    // can move the arrays they point into. For {"a", "b"}, pointers holds three entries, the last
    // one nullptr.
    explicit CList(const QStringList& items) {
        for (const QString& s : items)
            bytes.push_back(s.toUtf8());
        for (const QByteArray& b : bytes)
            pointers.push_back(b.constData());
        pointers.push_back(nullptr);
    }
    // The returned array is valid only while this CList lives and is not changed; callers keep the
    // CList in scope for the whole library call.
    const char* const* get() const { return pointers.data(); }
    std::vector<QByteArray> bytes;
    std::vector<const char*> pointers;
};

// A loopback HTTP endpoint that gives every request the same raw answer and
// keeps what it was asked (a proxy, or a server that redirects).
class FixedResponder {
public:
    // Listening on port 0 lets the system pick a free loopback port, which port() then reports to
    // the test.
    explicit FixedResponder(QByteArray answer) : m_answer(std::move(answer)) {
        m_server.listen(QHostAddress::LocalHost);
        // The lambda's context is the socket, so the connection is dropped when the socket goes
        // away. Each readyRead records whatever has arrived as one request, writes the fixed
        // answer, and closes once the write is flushed.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* s = m_server.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                requests << s->readAll();
                s->write(m_answer);
                s->disconnectFromHost();
            });
        });
    }
    // This is 0 until listen has succeeded.
    int port() const { return m_server.serverPort(); }
    // These are the raw bytes of each request as received; tests check the request line and
    // headers in them.
    QByteArrayList requests;

private:
    QByteArray m_answer;
    QTcpServer m_server;
};

// Every Qt log line of the process while it lives, as "category: text".
class LogCapture {
public:
    // qInstallMessageHandler takes a plain function pointer, so the lambda cannot capture; it
    // reaches this object through the static current. Only one capture can be live at a time,
    // because a second one would take over current.
    LogCapture() {
        current = this;
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString& text) {
                // Lines are not passed on to the previous handler, so while a capture lives, Qt's
                // log output goes only into lines.
                current->lines << QString("%1: %2").arg(context.category, text);
            });
    }
    // The earlier handler comes back first, and only then is current cleared, so no message is
    // routed to a dead object.
    ~LogCapture() {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    QStringList lines;

private:
    static inline LogCapture* current = nullptr;
    QtMessageHandler previous = nullptr;
};

class QUploadTest : public ::testing::Test {
protected:
    // Every test gets a fresh temporary folder, a new service with the demo account under
    // tmp/data, and its own configuration; only the loaded library is shared between tests.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // dlerror reports the most recent dlopen or dlsym failure, which explains a null entry
        // point.
        ASSERT_NE(lib().uploadImagesToServer, nullptr) << dlerror();
        ASSERT_NE(lib().checkForUpdate, nullptr);
        ASSERT_NE(lib().promptForProxySettings, nullptr);
        ASSERT_NE(lib().downloadInternetFile, nullptr);
        // The service keeps its data in tmp/data; stored() and storedBytes() read the frame
        // straight from tmp/data/frames.
        service = std::make_unique<ServiceProcess>(tmp.path() + "/data",
                                                   QStringList{"--account", "demo:secret"});
        ASSERT_TRUE(service->start());
        ASSERT_TRUE(QDir().mkpath(tmp.path() + "/prepared"));
        configPath = tmp.path() + "/QUpload.dat";
        // The variable is set before the file exists, so the library reads this test's
        // configuration; TearDown removes it again.
        qputenv("QUPLOAD_CONFIG", QFile::encodeName(configPath));
        writeConfig(service->url());
    }
    void TearDown() override { qunsetenv("QUPLOAD_CONFIG"); }

    static const Library& lib() { return Library::get(); }

    // Each call truncates and rewrites the whole file, so an earlier extra key is gone after the
    // next call. For example, after threeSlowPictures adds MAX_SEND_SPEED,
    // writeConfig(service->url()) removes the throttle. %1 fills both the signup address and
    // SERVER. An ASSERT failure here returns only from this helper.
    void writeConfig(const QString& server, const QString& extra = QString()) {
        QFile f(configPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(
            QString("[General]\r\nWEBSITE_SIGNUP=%1/signup\r\n[Palvo]\r\nPALVO_MAX_WIDTH=640\r\n"
                    "[Service]\r\nSERVER=%1\r\nRETRIES=1\r\nRETRY_DELAY_MS=50\r\n"
                    "CONNECT_TIMEOUT=5\r\n%2")
                .arg(server, extra)
                .toUtf8());
    }

    // The path is returned whether or not the write succeeded; tests then see any problem through
    // the upload's result.
    QString prepare(const QString& name, const QByteArray& jpeg) {
        const QString path = tmp.path() + "/prepared/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(jpeg);
        return path;
    }

    // Three pictures p0.jpg … p2.jpg, sent at about a second each (each is
    // more than two of the throttled transfer's 16 KB steps).
    QStringList threeSlowPictures() {
        // Different seeds (i + 1) make the three pictures differ in content, so the service stores
        // three separate pictures.
        QStringList files;
        for (int i = 0; i < 3; ++i)
            files << prepare(QString("p%1.jpg").arg(i),
                             makeJpeg(300, 200, 90, true, quint32(i + 1)));
        // The bounds keep a picture above two 16 KB steps, yet below the cap that the oversize
        // test relies on.
        const qint64 size = QFileInfo(files[0]).size();
        EXPECT_GT(size, 40000);
        EXPECT_LT(size, 65499);
        // The send limit is set to the first file's size, which makes each transfer last long
        // enough for a tick to act while it runs.
        writeConfig(service->url(), QString("MAX_SEND_SPEED=%1\r\n").arg(size));
        return files;
    }

    // Without sizes, each file's own size is passed, as the program does.
    int upload(const QStringList& files, QStringList widths = {}, QStringList heights = {}) {
        // Sizes are filled in only when both lists are empty; if either list is given, both are
        // passed unchanged, which the argument-check test needs for its mismatched lists.
        if (widths.isEmpty() && heights.isEmpty()) {
            for (const QString& file : files) {
                // QImageReader reads only the header. For an unreadable or missing file the size
                // is invalid and 640x480 is used, so a missing file still reaches the library with
                // sizes.
                const QSize size = QImageReader(file).size();
                widths << QString::number(size.isValid() ? size.width() : 640);
                heights << QString::number(size.isValid() ? size.height() : 480);
            }
        }
        // The three CLists live until the call returns, and the library runs synchronously inside
        // that call, including its windows and event loops.
        const CList f(files), w(widths), h(heights);
        return lib().uploadImagesToServer(nullptr, "Palvo Sender", "1.0.4.3", "upload",
                                          "Upload Images to Palvo", f.get(), 0, 0, w.get(),
                                          h.get());
    }

    // The frame's pictures as the service keeps them.
    QJsonArray stored() {
        // The result is empty unless exactly one frame folder exists, so a size of 0 covers both
        // "no frame yet" and "empty frame".
        const QStringList frames =
            QDir(tmp.path() + "/data/frames").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (frames.size() != 1)
            return {};
        // The open is not checked; when the file is absent, fromJson yields an empty object and
        // this returns an empty array.
        QFile f(tmp.path() + "/data/frames/" + frames.first() + "/frame.json");
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).object()["pictures"].toArray();
    }
    // This is used only after stored() has returned pictures, so exactly one frame folder exists
    // and frames.first() names it.
    QByteArray storedBytes(const QJsonObject& picture) {
        const QStringList frames =
            QDir(tmp.path() + "/data/frames").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QFile f(tmp.path() + "/data/frames/" + frames.first() + "/" + picture["file"].toString());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // Members are destroyed in reverse order, so driver and then service go before tmp; the
    // service stops before its data folder is removed.
    QTemporaryDir tmp;
    std::unique_ptr<ServiceProcess> service;
    QString configPath;
    // Its 20 ms timer starts with the fixture and fires inside the library's own event loops
    // during each call.
    DialogDriver driver;
};

TEST_F(QUploadTest, UploadsThreePicturesInOrderAndRemembersTheSignIn) {
    driver.signIns = {{"demo", "secret"}};
    const QList<QByteArray> jpegs{makeJpeg(640, 480, 80, false, 1),
                                  makeJpeg(640, 480, 80, false, 2),
                                  makeJpeg(400, 480, 80, false, 3)};
    const QStringList files{prepare("Beach.jpg", jpegs[0]), prepare("Garden.jpg", jpegs[1]),
                            prepare("Aunt Mia.jpg", jpegs[2])};
    // The sizes are passed explicitly here, so the third picture's recorded width (checked below)
    // comes from this argument.
    EXPECT_EQ(upload(files, {"640", "640", "400"}, {"480", "480", "480"}), 3);
    EXPECT_EQ(driver.signInShown, 1);
    EXPECT_EQ(driver.signInOverProgress, 0);
    EXPECT_EQ(driver.messages, QStringList{"3 pictures were sent to your Palvo frame."});

    const QJsonArray pictures = stored();
    ASSERT_EQ(pictures.size(), 3);
    const QStringList names{"Beach.jpg", "Garden.jpg", "Aunt Mia.jpg"};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject p = pictures[i].toObject();
        EXPECT_EQ(p["name"].toString(), names[i]);
        // The recorded size must equal the bytes that were sent, and the stored file must be the
        // very same bytes.
        EXPECT_EQ(p["size"].toInteger(), jpegs[i].size());
        EXPECT_EQ(storedBytes(p), jpegs[i]);
    }
    EXPECT_EQ(pictures[2].toObject()["width"].toInt(), 400);

    // The token is kept for the user only, and the next run needs no sign-in.
    const QString state = QDir::homePath() + "/.config/Palvo/QUpload.json";
    // The token file must be readable and writable by the owner only, mode 0600.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(state).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    driver.messages.clear();
    EXPECT_EQ(upload({prepare("Dog.jpg", makeJpeg(300, 200))}), 1);
    // The count stays at 1, which shows the saved token was reused without the window.
    EXPECT_EQ(driver.signInShown, 1);
    EXPECT_EQ(driver.messages, QStringList{"1 picture was sent to your Palvo frame."});
    EXPECT_EQ(stored().size(), 4);

    // A token the service no longer knows leads to a new sign-in.
    service->stop();
    // Removing the data folder wipes the service's record of the token; the restarted service
    // listens on a new port, so the configuration is rewritten.
    QDir(tmp.path() + "/data").removeRecursively();
    ASSERT_TRUE(service->start()); // a fresh service on a new port with the same account
    writeConfig(service->url());
    EXPECT_EQ(upload({prepare("Cat.jpg", makeJpeg(300, 200, 80, false, 9))}), 1);
    EXPECT_EQ(driver.signInShown, 2);
}

TEST_F(QUploadTest, WrongPasswordOrCancelledSignIn) {
    // A single pair is reused at every appearance, so each try gives the wrong password; the
    // library gives up after three windows with one message.
    driver.signIns = {{"demo", "wrong"}};
    const QStringList files{prepare("a.jpg", makeJpeg(100, 100))};
    EXPECT_EQ(upload(files), QUPLOAD_ERR_SIGN_IN);
    EXPECT_EQ(driver.signInShown, 3);
    ASSERT_EQ(driver.messages.size(), 1);
    EXPECT_TRUE(driver.messages[0].contains("user name or password is not correct"))
        << driver.messages[0].toStdString();

    // reset also zeroes the counters, so signInShown below counts only this second run.
    driver.reset(); // no credentials: the window is cancelled
    EXPECT_EQ(upload(files), QUPLOAD_ERR_CANCELLED);
    EXPECT_EQ(driver.signInShown, 1);
    EXPECT_TRUE(driver.messages.isEmpty()) << driver.messages.join("|").toStdString();
    EXPECT_EQ(stored().size(), 0);
}

TEST_F(QUploadTest, PictureOverTheCapIsReportedOnceByNameAndReason) {
    driver.signIns = {{"demo", "secret"}};
    // Quality 100 with the seed flag gives a picture over the cap, and the assertion checks this
    // before relying on it.
    const QByteArray big = makeJpeg(640, 480, 100, true);
    ASSERT_GT(big.size(), 65499);
    // The four files are: one that fits, one too large with markup in its name, one that fits, and
    // a path that does not exist. The result 2 counts only the stored pictures.
    const QStringList files{
        prepare("one.jpg", makeJpeg(200, 100, 80, false, 1)), prepare("<b>huge.jpg", big),
        prepare("two.jpg", makeJpeg(200, 100, 80, false, 2)), tmp.path() + "/prepared/missing.jpg"};
    EXPECT_EQ(upload(files), 2);
    ASSERT_EQ(driver.messages.size(), 1) << driver.messages.join("|").toStdString();
    const QString m = driver.messages[0];
    EXPECT_EQ(m.count("<b>huge.jpg"), 1);
    // plainText holds each box's textFormat, so "<b>" in a name shows as text rather than bold.
    EXPECT_EQ(driver.plainText, QList<bool>{true}); // a name is never taken for markup
    EXPECT_TRUE(m.contains("at most 65499 bytes")) << m.toStdString();
    EXPECT_EQ(m.count("missing.jpg"), 1);
    EXPECT_FALSE(m.contains("one.jpg"));
    ASSERT_EQ(stored().size(), 2);
    // The second stored picture is two.jpg, so rejected files are skipped without changing the
    // order of the rest.
    EXPECT_EQ(stored()[1].toObject()["name"].toString(), "two.jpg");

    driver.messages.clear();
    // When no file at all is accepted, the result is an error code rather than a count of 0.
    EXPECT_EQ(upload({prepare("huge2.jpg", big)}), QUPLOAD_ERR_REJECTED);
    ASSERT_EQ(driver.messages.size(), 1);
    EXPECT_TRUE(driver.messages[0].contains("huge2.jpg"));
}

TEST_F(QUploadTest, StoppedServiceAndSilentServerAreNetworkFailures) {
    driver.signIns = {{"demo", "secret"}};
    const QStringList files{prepare("a.jpg", makeJpeg(100, 100))};
    // The address is taken while the service runs; the configuration still names it after the
    // stop.
    const QString address = service->url();
    service->stop();
    QStringList statuses;
    bool wraps = true;
    // This runs at every tick while the progress window is on top. Sending posted events first
    // applies pending layout and resize events before the label's geometry is read. statuses
    // records a text only when it differs from the previous one.
    driver.onProgress = [&](QWidget* w) {
        auto* label = w->findChild<QLabel*>("lblStatus");
        // Wrapped, and every line of it inside the label: nothing clipped.
        QCoreApplication::sendPostedEvents();
        // heightForWidth is the height the wrapped text needs at the label's current width; a
        // label at least that tall shows every line.
        wraps =
            wraps && label->wordWrap() && label->height() >= label->heightForWidth(label->width());
        if (statuses.isEmpty() || statuses.last() != label->text())
            statuses << label->text();
    };
    // The capture is created before the call, so it holds the library's log lines from this run.
    const LogCapture log;
    EXPECT_EQ(upload(files), QUPLOAD_ERR_NETWORK);
    // Plain words and the address in the windows, libcurl's words in the log.
    ASSERT_FALSE(statuses.isEmpty());
    // With RETRIES=1 from writeConfig there are two attempts, and the last status seen is the
    // notice before the second attempt.
    EXPECT_EQ(statuses.last(),
              "The Palvo service at " + address +
                  " could not be reached. Trying again in 1 s (attempt 2 of 2)...");
    EXPECT_TRUE(wraps);
    driver.onProgress = nullptr;
    ASSERT_EQ(driver.messages.size(), 1);
    EXPECT_EQ(driver.messages[0], "The Palvo service at " + address +
                                      " could not be reached.\n\nPlease check your Internet "
                                      "connection and the proxy settings, then try again.");
    // The first filter keeps the library's category, and the second keeps the lines that name the
    // server address.
    EXPECT_FALSE(log.lines.filter("palvo.qupload: ").filter(address).isEmpty())
        << log.lines.join("\n").toStdString();
    EXPECT_FALSE(
        log.lines.filter(QRegularExpression("connect", QRegularExpression::CaseInsensitiveOption))
            .isEmpty())
        << log.lines.join("\n").toStdString();
    EXPECT_TRUE(QFile::exists(files[0])); // the caller's file is left to the caller

    // A server that accepts connections and never answers.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(s, 16), 0);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    // The two timeouts in the extra keys make the library give up on the silent server within
    // seconds.
    writeConfig(QString("http://127.0.0.1:%1").arg(ntohs(addr.sin_port)),
                "STALL_TIMEOUT=1\r\nREQUEST_TIMEOUT=2\r\n");
    driver.messages.clear();
    EXPECT_EQ(upload(files), QUPLOAD_ERR_NETWORK);
    // The driver was not reset between the two runs, so this count covers both.
    EXPECT_EQ(driver.signInShown, 2);
    ASSERT_EQ(driver.messages.size(), 1);
    EXPECT_TRUE(driver.messages[0].contains("could not be reached"));
    ::close(s);
}

TEST_F(QUploadTest, CancelDuringTheThirdFileKeepsTheFirstTwoAndARepeatAddsOnlyTheThird) {
    driver.signIns = {{"demo", "secret"}};
    const QStringList files = threeSlowPictures();
    // The program's idle work may call in while the library's windows are up:
    // an update offer or a second upload does not stack on the running one.
    QFile m(tmp.path() + "/data/update.json");
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write(R"({"version":"9.0","url":"http://127.0.0.1/setup.run"})");
    m.close();
    QList<int> nested;
    bool clicked = false;
    driver.onProgress = [&](QWidget* w) {
        // The isEmpty guard makes the nested calls happen once, on the first tick. With C++17, the
        // << chain runs checkForUpdate before the second upload, matching the order checked below.
        if (nested.isEmpty())
            nested << lib().checkForUpdate(nullptr, "Palvo Sender", "1.0.4.3", 0) << upload(files);
        // The status text marks the third transfer, and clicked ensures Cancel is pressed only
        // once.
        if (!clicked && w->findChild<QLabel*>("lblStatus")->text().contains("picture 3 of 3")) {
            clicked = true;
            w->findChild<QPushButton*>("btnCancel")->click();
        }
    };
    EXPECT_EQ(upload(files), QUPLOAD_ERR_CANCELLED);
    EXPECT_TRUE(clicked);
    ASSERT_EQ(stored().size(), 2);
    ASSERT_EQ(driver.messages.size(), 1);
    EXPECT_TRUE(driver.messages[0].contains("2 of 3 pictures had already reached"));

    // The update check inside the run returns 0 without stacking an offer, and the second upload
    // is refused with QUPLOAD_ERR_INTERNAL.
    EXPECT_EQ(nested, (QList<int>{0, QUPLOAD_ERR_INTERNAL}));

    driver.onProgress = nullptr;
    driver.messages.clear();
    // Rewriting the configuration drops MAX_SEND_SPEED, so the repeat runs at full speed.
    writeConfig(service->url());
    EXPECT_EQ(upload(files), 3);
    EXPECT_EQ(driver.messages, QStringList{"3 pictures were sent to your Palvo frame. The frame "
                                           "already had 2 of them."});
    const QJsonArray pictures = stored();
    // Three pictures after the repeat show that the two already on the frame were not stored
    // again.
    ASSERT_EQ(pictures.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pictures[i].toObject()["name"].toString(), QString("p%1.jpg").arg(i));
}

// The service goes away during the second of three pictures: the message
// says how many pictures had already reached the frame.
TEST_F(QUploadTest, FailureDuringTheRunSaysWhatAlreadyReachedTheFrame) {
    driver.signIns = {{"demo", "secret"}};
    const QStringList files = threeSlowPictures();
    bool stopped = false;
    driver.onProgress = [&](QWidget* w) {
        if (!stopped && w->findChild<QLabel*>("lblStatus")->text().contains("picture 2 of 3")) {
            stopped = true;
            // The service is stopped from inside a tick, while the second picture is being sent.
            service->stop();
        }
    };
    EXPECT_EQ(upload(files), QUPLOAD_ERR_NETWORK);
    ASSERT_TRUE(stopped);
    // (The picture cut off by the stop may also be reported as refused.)
    const QStringList failures = driver.messages.filter("could not be reached");
    ASSERT_EQ(failures.size(), 1) << driver.messages.join("\n---\n").toStdString();
    // The first picture was in before the service stopped.
    const QString dataDir = tmp.path() + "/data";
    const QStringList frames =
        QDir(dataDir + "/frames").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(frames.size(), 1);
    // Pictures stored in the frame folder match 0*.jpg; their count is the number the message must
    // report.
    const int reached =
        int(QDir(dataDir + "/frames/" + frames.first()).entryList({"0*.jpg"}).size());
    ASSERT_GE(reached, 1);
    EXPECT_TRUE(failures[0].contains(
        QString("%1 of 3 pictures had already reached your frame").arg(reached)))
        << failures[0].toStdString();
}

TEST_F(QUploadTest, ArgumentsAndConfigurationAreChecked) {
    const QString a = prepare("a.jpg", makeJpeg(100, 100));
    EXPECT_EQ(upload({}), QUPLOAD_ERR_NO_FILES);
    // Two widths for one file; the next two lines give a width that is not a number and a width of
    // zero.
    EXPECT_EQ(upload({a}, {"640", "640"}, {"480"}), QUPLOAD_ERR_BAD_ARGUMENTS);
    EXPECT_EQ(upload({a}, {"abc"}, {"480"}), QUPLOAD_ERR_BAD_ARGUMENTS);
    EXPECT_EQ(upload({a}, {"0"}, {"480"}), QUPLOAD_ERR_BAD_ARGUMENTS);
    // A list that holds only its terminator, passed together with null strings for every text
    // argument.
    const char* none[] = {nullptr};
    EXPECT_EQ(lib().uploadImagesToServer(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                                         none, none),
              QUPLOAD_ERR_NO_FILES);
    EXPECT_TRUE(driver.messages.isEmpty());
    // An empty server, a non-HTTP scheme, and text that is no address each fail the configuration
    // check with one message naming SERVER, before any sign-in window.
    for (const char* server : {"", "ftp://127.0.0.1/", "not an address"}) {
        writeConfig(server);
        driver.messages.clear();
        EXPECT_EQ(upload({a}), QUPLOAD_ERR_CONFIG) << server;
        ASSERT_EQ(driver.messages.size(), 1);
        EXPECT_TRUE(driver.messages[0].contains("SERVER"));
    }
    EXPECT_EQ(driver.signInShown, 0);
}

TEST_F(QUploadTest, DownloadsWholeFilesOnly) {
    // The library returns 1 for a stored file and 0 for any failure, as the assertions below
    // expect.
    const auto download = [&](const QString& address, const QString& target) {
        return lib().downloadInternetFile(nullptr, address.toUtf8().constData(),
                                          QFile::encodeName(target).constData());
    };
    // Files under data/static are served by the service at /static/.
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/data/static/Stationery"));
    const QByteArray card = makeJpeg(300, 200, 90, true);
    QFile f(tmp.path() + "/data/static/Stationery/Blue Sky.jpg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(card);
    f.close();
    const QString url = service->url() + "/static/Stationery/Blue%20Sky.jpg";
    const QString folder = tmp.path() + "/Stationery";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Hidden and system entries are listed too, so a leftover partial file would break the final
    // entries() checks.
    auto entries = [&] {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    };

    EXPECT_EQ(download(url, folder + "/Blue Sky.jpg"), 1);
    QFile got(folder + "/Blue Sky.jpg");
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), card);
    got.close();
    // An address as a catalogue may write it, with a blank in the file name.
    EXPECT_EQ(
        download(service->url() + "/static/Stationery/Blue Sky.jpg", folder + "/Blue Sky.jpg"), 1);

    // A failed fetch leaves an existing target as it was and nothing beside it.
    EXPECT_EQ(download(service->url() + "/static/Stationery/none.jpg", folder + "/Blue Sky.jpg"),
              0);
    EXPECT_EQ(QFileInfo(folder + "/Blue Sky.jpg").size(), card.size());
    EXPECT_EQ(download(service->url() + "/static/Stationery/none.jpg", folder + "/new.jpg"), 0);
    // The limit is set below the card's size so this fetch is refused; the next writeConfig
    // removes the limit again.
    writeConfig(service->url(), "DOWNLOAD_MAX_BYTES=4000\r\n");
    EXPECT_EQ(download(url, folder + "/limited.jpg"), 0);
    writeConfig(service->url());
    // A non-HTTP scheme, a missing folder, and a folder given as the target each return 0.
    EXPECT_EQ(download("file:///etc/passwd", folder + "/passwd"), 0);
    EXPECT_EQ(download("ftp://127.0.0.1/x", folder + "/x"), 0);
    EXPECT_EQ(download(url, tmp.path() + "/no such folder/x.jpg"), 0);
    EXPECT_EQ(download(url, folder), 0);
    EXPECT_EQ(entries(), QStringList{"Blue Sky.jpg"});

    // Redirects are followed to http(s) addresses only.
    FixedResponder redirect("HTTP/1.1 302 Found\r\nLocation: " + url.toLatin1() +
                            "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(
        download(QString("http://127.0.0.1:%1/card").arg(redirect.port()), folder + "/moved.jpg"),
        1);
    EXPECT_EQ(QFileInfo(folder + "/moved.jpg").size(), card.size());
    // A redirect to a file: address must not be followed, so the fetch fails and creates nothing.
    FixedResponder toFile("HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\n"
                          "Content-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(download(QString("http://127.0.0.1:%1/card").arg(toFile.port()), folder + "/passwd"),
              0);
    // moved.jpg is removed, so the listing check sees only the files that the failed fetches must
    // not have created.
    QFile::remove(folder + "/moved.jpg");
    EXPECT_EQ(entries(), QStringList{"Blue Sky.jpg"});

    // A symlink at the target is replaced, not followed.
    const QString victim = tmp.path() + "/victim.txt";
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("keep me");
    v.close();
    ASSERT_TRUE(QFile::link(victim, folder + "/link.jpg"));
    // The fetch writes a regular file in place of the link; the victim's content is checked to be
    // unchanged.
    EXPECT_EQ(download(url, folder + "/link.jpg"), 1);
    EXPECT_FALSE(QFileInfo(folder + "/link.jpg").isSymLink());
    EXPECT_EQ(QFileInfo(folder + "/link.jpg").size(), card.size());
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), QByteArray("keep me"));
}

// Records the addresses the library hands to the desktop.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // setUrlHandler calls this by name, so it must be a slot; that needs Q_OBJECT and the moc
    // include at the end of the file.
    void open(const QUrl& url) { urls << url; }
};

TEST_F(QUploadTest, UpdateCheck) {
    UrlRecorder recorder;
    // Every http address the library opens lands in recorder instead of the desktop.
    QDesktopServices::setUrlHandler("http", &recorder, "open");
    const auto check = [&](bool interactive) {
        return lib().checkForUpdate(nullptr, "Palvo Sender", "1.0.4.3", interactive ? 1 : 0);
    };
    // Without a manifest, the automatic check stays silent, and the interactive check says the
    // program is up to date.
    EXPECT_EQ(check(false), 0);
    EXPECT_TRUE(driver.messages.isEmpty());
    EXPECT_EQ(check(true), 0);
    EXPECT_EQ(driver.messages, QStringList{"Palvo Sender is up to date (version 1.0.4.3)."});

    auto manifest = [&](const char* json) {
        QFile m(tmp.path() + "/data/update.json");
        ASSERT_TRUE(m.open(QIODevice::WriteOnly | QIODevice::Truncate));
        m.write(json);
    };
    manifest(R"({"version":"1.0.4.3","url":"http://127.0.0.1/x"})");
    driver.messages.clear();
    EXPECT_EQ(check(false), 0);
    EXPECT_TRUE(driver.messages.isEmpty());

    manifest(
        R"({"version":"1.0.10","url":"http://127.0.0.1/setup.run","notes":"Faster uploads.","mustExit":true})");
    driver.answerYes = false;
    driver.messages.clear();
    EXPECT_EQ(check(false), 0); // offered even to the automatic check, and declined
    ASSERT_EQ(driver.messages.size(), 1);
    EXPECT_TRUE(driver.messages[0].contains("version 1.0.10"));
    EXPECT_TRUE(driver.messages[0].contains("Faster uploads."));
    EXPECT_TRUE(recorder.urls.isEmpty());

    driver.answerYes = true;
    // With mustExit set and Yes answered, the download address is opened and the caller is told to
    // exit.
    EXPECT_EQ(check(true), QUPLOAD_UPDATE_MUST_EXIT);
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls[0], QUrl("http://127.0.0.1/setup.run"));

    manifest(R"({"version":"2","url":"http://127.0.0.1/setup2.run","mustExit":false})");
    // Without mustExit, an accepted offer returns 1 and still opens the address.
    EXPECT_EQ(check(true), 1);
    EXPECT_EQ(recorder.urls.size(), 2);

    service->stop();
    driver.messages.clear();
    // With the service gone, the automatic check fails silently, and the interactive check shows
    // one message.
    EXPECT_EQ(check(false), QUPLOAD_ERR_NETWORK);
    EXPECT_TRUE(driver.messages.isEmpty());
    EXPECT_EQ(check(true), QUPLOAD_ERR_NETWORK);
    EXPECT_EQ(driver.messages.size(), 1);
    // The handler is removed before recorder, which lives on the stack, is destroyed.
    QDesktopServices::unsetUrlHandler("http");
}

TEST_F(QUploadTest, ProxySettingsAreUsedByEveryTransfer) {
    // A proxy that answers every request itself.
    FixedResponder proxy("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nproxy");
    QByteArrayList& requests = proxy.requests;
    // choose stores the answer in the driver and then opens the window; the driver fills it in at
    // its next tick. [=] copies button and port, because the lambda outlives the choose call.
    const auto choose = [&](const char* button, int port) {
        driver.onProxy = [=](QWidget* w) {
            w->findChild<QRadioButton*>(button)->setChecked(true);
            w->findChild<QLineEdit*>("edtHost")->setText("127.0.0.1");
            w->findChild<QSpinBox*>("spnPort")->setValue(port);
            w->findChild<QLineEdit*>("edtUser")->setText("u");
            w->findChild<QLineEdit*>("edtPassword")->setText("p");
            w->findChild<QPushButton*>("btnOK")->click();
        };
        lib().promptForProxySettings(nullptr);
    };
    const QString target = tmp.path() + "/got.txt";
    // The result is "proxy" when the fetch went through the responder, "direct" when the service
    // served it, and "failed" when the library returned 0.
    auto fetch = [&](const QString& address) {
        QFile::remove(target);
        if (!lib().downloadInternetFile(nullptr, address.toUtf8().constData(),
                                        QFile::encodeName(target).constData()))
            return QByteArray("failed");
        QFile f(target);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    QFile page(tmp.path() + "/data/static/page.txt");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("direct");
    page.close();

    choose("rbManualProxy", proxy.port());
    // A .invalid host never resolves, so success here means the request went through the proxy; a
    // proxy receives the full address in the request line.
    EXPECT_EQ(fetch("http://palvo.invalid/card.jpg"), "proxy");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].startsWith("GET http://palvo.invalid/card.jpg HTTP/1.1"));
    EXPECT_TRUE(requests[0].contains("Proxy-Authorization: Basic dTpw")); // u:p

    // No proxy ignores the environment's; the system's proxy follows it.
    qputenv("http_proxy", QString("http://127.0.0.1:%1").arg(proxy.port()).toLatin1());
    choose("rbNoProxy", 1);
    EXPECT_EQ(fetch(service->url() + "/static/page.txt"), "direct");
    // The responder's request count does not change, which shows the environment's proxy was
    // ignored.
    EXPECT_EQ(requests.size(), 1);
    choose("rbSystemProxy", 1);
    EXPECT_EQ(fetch(service->url() + "/static/page.txt"), "proxy");
    EXPECT_EQ(requests.size(), 2);
    qunsetenv("http_proxy");

    // Cancel keeps the settings.
    driver.onProxy = [](QWidget* w) { w->findChild<QPushButton*>("btnCancel")->click(); };
    lib().promptForProxySettings(nullptr);
    qputenv("http_proxy", QString("http://127.0.0.1:%1").arg(proxy.port()).toLatin1());
    EXPECT_EQ(fetch(service->url() + "/static/page.txt"), "proxy");
    qunsetenv("http_proxy");
}

} // namespace

#include "test_qupload.moc"
