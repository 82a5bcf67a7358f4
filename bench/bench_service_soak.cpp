// Soak benchmark of palvo-service on loopback: slow clients, an endless
// chunked upload and many parallel uploads. Bounded in count and time.
//   bench_service_soak [--holders 200] [--requests 400] [--chunked-mb 1000]
//                      [--clients 20] [--uploads 2000]
// Prints the figures; the exit code is 1 when a goal is missed:
//   - with the held half-open connections, 95 % of normal requests are
//     answered within 1 s;
//   - a chunked upload is refused after at most 1 MB, the service's peak
//     memory staying under 100 MB;
//   - every upload of the parallel clients is stored once, and the service's
//     memory afterwards is within 20 % of its start.
#include "service/RawConnection.h"
#include "service/ServiceProcess.h"

#include <httplib.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using palvo::testing::makeJpeg;
using palvo::testing::RawConnection;
using palvo::testing::ServiceProcess;
using Clock = std::chrono::steady_clock;

namespace {

// Run sizes taken from the command line by main. sendBody multiplies chunkedMb by 1024 × 1024, so
// it counts MB of 1048576 bytes.
struct Options {
    int holders = 200;
    int requests = 400;
    long long chunkedMb = 1000;
    int clients = 20;
    int uploads = 2000;
};

// A figure of the service process from /proc/PID/status, in KiB.
long long procValue(qint64 pid, const char* key) {
    // A status file that cannot be opened gives -1, and so does a key that is not found in it.
    QFile f(QString("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Status lines read like "VmRSS:   52344 kB". The text after the key and its colon is trimmed,
    // and its first space-separated word is taken, here 52344.
    for (const QByteArray& line : f.readAll().split('\n')) {
        // The key is matched together with its colon, so a key never matches a longer key that
        // merely starts with it.
        if (line.startsWith(QByteArray(key) + ':'))
            return line.mid(qsizetype(std::strlen(key)) + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

struct Session {
    std::string token;
    std::string frame;
};

// Signs in as the account that main gives the service, then fetches the account's first frame. On
// a failed sign-in both fields stay empty, and the callers carry on with them.
Session signIn(int port) {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(30, 0);
    Session s;
    auto r = c.Post("/api/signin", httplib::Params{{"user", "bench"}, {"password", "benchpass"}});
    if (!r || r->status != 200)
        return s;
    s.token = QJsonDocument::fromJson(QByteArray::fromStdString(r->body))["token"].toString().toStdString();
    auto a = c.Get("/api/account", {{"Authorization", "Bearer " + s.token}});
    if (a) {
        // The frame is the first entry of the account's "frames" array. Every upload and listing
        // below addresses this frame.
        s.frame = QJsonDocument::fromJson(QByteArray::fromStdString(a->body))["frames"][0]["id"]
                      .toString()
                      .toStdString();
    }
    return s;
}

// Keeps `count` connections open that sent half a request head, opening a
// new one for each the service closes.
class HalfOpenHolders {
public:
    // m_held is filled before the thread starts, and afterwards only run touches it, so the vector
    // is used without a lock.
    HalfOpenHolders(int port, int count) : m_port(port), m_held(size_t(count)) {
        for (auto& c : m_held)
            c = open();
        m_thread = std::thread([this] { run(); });
    }
    // Setting m_stop ends run's loop at its next round, which the 100 ms poll timeout keeps short.
    // join then waits for that round to finish.
    ~HalfOpenHolders() {
        m_stop = true;
        m_thread.join();
    }
    int dropped() const { return m_dropped; }

private:
    std::unique_ptr<RawConnection> open() const {
        auto c = std::make_unique<RawConnection>(m_port);
        // The head stops inside a header name, so the service never gets a complete request head.
        // It can only wait or close the connection.
        c->send("POST /api/signin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Le");
        return c;
    }
    // Each round polls every held connection for up to 100 ms. A connection that is still
    // connected and shows no event is kept. One the service wrote to, hung up or failed on counts
    // as dropped and is replaced. One that never connected is replaced without being counted.
    void run() {
        while (!m_stop) {
            std::vector<pollfd> p;
            for (const auto& c : m_held)
                p.push_back({c->fd(), POLLIN, 0});
            ::poll(p.data(), p.size(), 100);
            for (size_t i = 0; i < p.size(); ++i) {
                if (m_held[i]->connected() && !(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                if (m_held[i]->connected())
                    ++m_dropped;
                m_held[i] = open();
            }
        }
    }
    int m_port;
    std::vector<std::unique_ptr<RawConnection>> m_held;
    std::atomic<bool> m_stop{false};
    // Atomic because the worker thread increments it while dropped() reads it on the caller's
    // thread.
    std::atomic<int> m_dropped{0};
    std::thread m_thread;
};

bool slowClients(int port, const Options& o) {
    const Session s = signIn(port);
    HalfOpenHolders holders(port, o.holders);
    std::atomic<int> next{0}, fast{0}, answered{0};
    // Each slot starts at 1e9 ms. A request that failed, or was never sent before the deadline,
    // therefore sorts after every answered one and counts as slow in the percentiles.
    std::vector<double> latencies(size_t(o.requests), 1e9);
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    std::vector<std::thread> workers;
    // Four workers draw indexes from the shared counter, so each index is sent at most once. The
    // workers stop when the counter reaches o.requests or after 60 s.
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&] {
            for (int i = next++; i < o.requests && Clock::now() < deadline; i = next++) {
                const auto t0 = Clock::now();
                httplib::Client c("127.0.0.1", port); // a new connection for every request
                c.set_connection_timeout(5, 0);
                c.set_read_timeout(5, 0);
                auto r = c.Get("/api/account", {{"Authorization", "Bearer " + s.token}});
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                if (r && r->status == 200) {
                    ++answered;
                    latencies[size_t(i)] = ms;
                    if (ms <= 1000)
                        ++fast;
                }
                // The 20 ms pause keeps each worker to at most 50 requests a second.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    for (auto& t : workers)
        t.join();
    std::sort(latencies.begin(), latencies.end());
    // The q-th percentile is the sorted slot at q × (size − 1), truncated. With 400 requests the
    // 95th is slot 379, since 0.95 × 399 = 379.05.
    const auto pct = [&](double q) { return latencies[size_t(q * (latencies.size() - 1))]; };
    // The share is taken over all requests, not only the answered ones, so unanswered and unsent
    // requests lower it. For example, 380 fast out of 400 gives exactly 95.0, which passes.
    const double share = 100.0 * fast / o.requests;
    std::printf("slow clients: %d half-open connections held (%d closed by the service and "
                "reopened)\n  %d normal requests: %d answered, %d within 1 s (%.1f %%); "
                "median %.1f ms, 95th %.1f ms, max %.1f ms\n",
                o.holders, holders.dropped(), o.requests, answered.load(), fast.load(), share,
                pct(0.5), pct(0.95), latencies.back());
    return share >= 95.0;
}

// Bytes of a connection the service has read from its socket: what was sent
// less what waits in this end's send queue and, unread, in the service's
// receive queue; -1 once the service's end is gone.
long long readByService(int fd, int servicePort, long long sent) {
    // TIOCOUTQ gives the bytes still waiting in this socket's send queue. If the ioctl fails, the
    // function gives -1.
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0)
        return -1;
    sockaddr_in local{};
    socklen_t llen = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &llen);
    // /proc/net/tcp prints ports as four uppercase hex digits. The pattern puts the service's port
    // at the local end and this socket's port at the remote end, so it matches the service's side
    // of this connection.
    const QByteArray ports = QString(":%1 %2:%3 ")
                                 .arg(servicePort, 4, 16, QChar('0'))
                                 .arg("0100007F")
                                 .arg(ntohs(local.sin_port), 4, 16, QChar('0'))
                                 .toUpper()
                                 .toLatin1();
    QFile f("/proc/net/tcp");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // On that line the fourth field is the state and the fifth is "tx_queue:rx_queue". The
        // part after the colon is what the service's socket holds unread. For example, with
        // 2,000,000 bytes sent, 300,000 still queued here and 200,000 unread there, the service
        // has read 1,500,000.
        if (line.contains(ports) && fields.size() > 4 && fields[3] == "01") // established
            return sent - queued - fields[4].split(':').value(1).toLongLong(nullptr, 16);
    }
    // When no established entry is found, for example once the service has closed its end, the
    // result is -1.
    return -1;
}

struct Refusal {
    long long sent = 0;     // bytes offered, head included
    long long read = 0;     // the most the service was seen to have read
    long long buffered = 0; // what it read or left in its socket when it ended the request
    std::string status;     // its answer's status line, empty when it closed without one
};

// Sends the head, then a body of up to `mb` MB in 64 KiB blocks, chunked or
// plain, until the service answers or closes; a chunked body that reaches
// `mb` is ended there.
Refusal sendBody(int port, const std::string& head, long long mb, bool chunked) {
    Refusal r;
    RawConnection c(port);
    const int fd = c.fd();
    // If the connect or the head fails, the Refusal comes back all zero with an empty status.
    if (!c.connected() || !c.send(head))
        return r;
    r.sent = qint64(head.size());
    // Each chunk announces 0x10000 = 65536 bytes in hex, as chunked encoding requires. The whole
    // frame is 7 + 65536 + 2 = 65545 bytes. A plain body sends bare 64 KiB blocks.
    const std::string chunk =
        chunked ? "10000\r\n" + std::string(65536, 'x') + "\r\n" : std::string(65536, 'x');
    // The limit counts the head too, because r.sent starts at the head's size.
    const long long limit = mb * 1024 * 1024;
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    size_t off = 0; // bytes of the current chunk already sent
    bool open = true;
    // Sending goes on while below the limit or in the middle of a frame, so a frame is never cut.
    // The body ends only on a frame boundary, where off is 0.
    while (open && (r.sent < limit || off != 0) && Clock::now() < deadline) {
        pollfd p{fd, POLLIN | POLLOUT, 0};
        ::poll(&p, 1, 1000);
        // Anything readable, a hang-up or an error means the service answered or closed, which
        // ends sending.
        if (p.revents & (POLLIN | POLLHUP | POLLERR))
            break;
        if (p.revents & POLLOUT) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error rather than a signal.
            // MSG_DONTWAIT keeps a full send queue from blocking; an EAGAIN is simply retried on
            // the next POLLOUT.
            const ssize_t n =
                ::send(fd, chunk.data() + off, chunk.size() - off, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN) {
                open = false;
            } else if (n > 0) {
                r.sent += n;
                // off wraps to 0 exactly when a frame has gone out completely, for example 65545 %
                // 65545.
                off = (off + size_t(n)) % chunk.size();
            }
        }
        // r.read is sampled every round and keeps the largest amount the service was ever seen to
        // have read. A -1 sample never lowers it.
        r.read = std::max(r.read, readByService(fd, port, r.sent));
    }
    pollfd p{fd, POLLIN, 0};
    // Only a chunked body that the service let run to the limit without replying is closed with
    // the zero-size chunk. The request is then complete, and the service has to answer it.
    if (open && chunked && ::poll(&p, 1, 0) == 0)
        c.send("0\r\n\r\n");
    // The service gets up to 10 s to answer or close. buffered is whatever had left this end by
    // then.
    if (::poll(&p, 1, 10000) > 0) {
        r.read = std::max(r.read, readByService(fd, port, r.sent));
        int queued = 0;
        ::ioctl(fd, TIOCOUTQ, &queued);
        r.buffered = r.sent - queued;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0)
            r.status.assign(buf, size_t(std::find(buf, buf + n, '\r') - buf));
    }
    return r;
}

bool bigBodies(const ServiceProcess& service, const Options& o) {
    const int port = service.port();
    const qint64 pid = service.pid();
    const Session s = signIn(port);
    // The upload head ends after the multipart content type. Appending the bearer line, a body
    // header and the blank line completes it.
    const std::string upload = "POST /api/frames/" + s.frame +
                               "/pictures HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                               "multipart/form-data; boundary=b\r\n";
    const std::string bearer = "Authorization: Bearer " + s.token + "\r\n";
    const std::string chunked = "Transfer-Encoding: chunked\r\n\r\n";
    // 104857600 = 100 × 1048576, the full 100 MB that these two cases offer.
    const std::string length = "Content-Length: 104857600\r\n\r\n";
    const std::string signInForm = "POST /api/signin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                   "application/x-www-form-urlencoded\r\n";
    struct Case {
        const char* what;
        std::string head;
        long long mb;
        bool chunked;
    } cases[] = {
        {"chunked upload, signed in", upload + bearer + chunked, o.chunkedMb, true},
        {"chunked upload, no sign-in", upload + chunked, o.chunkedMb, true},
        {"chunked sign-in form", signInForm + chunked, o.chunkedMb, true},
        {"upload with a length", upload + bearer + length, 100, false},
        {"sign-in form with a length", signInForm + length, 100, false},
    };
    bool ok = true;
    for (const Case& c : cases) {
        const Refusal r = sendBody(port, c.head, c.mb, c.chunked);
        // VmHWM is the highest resident size since the service started. Each case therefore
        // reports the peak over all cases so far.
        const long long peak = procValue(pid, "VmHWM");
        std::printf("%s (%lld MB offered): %s after %.2f MB sent; the service read %.2f MB "
                    "(%.2f MB had reached its socket); its peak memory %.1f MB\n",
                    c.what, c.mb,
                    r.status.empty() ? "connection closed" : ("\"" + r.status + "\"").c_str(),
                    r.sent / 1048576.0, r.read / 1048576.0, r.buffered / 1048576.0,
                    peak / 1024.0);
        // A case passes when the service stopped it before the whole offer went out, read at most
        // 1 MB plus one 64 KiB block, and peaked under 100 MB. VmHWM is in KiB, so that limit is
        // 102400.
        ok = ok && r.sent < c.mb * 1048576 && r.read <= 1024 * 1024 + 65536 &&
             peak < 100 * 1024;
    }
    return ok;
}

bool parallelUploads(ServiceProcess& service, const Options& o) {
    const int port = service.port();
    const qint64 pid = service.pid();
    std::vector<QByteArray> pictures;
    QSet<QByteArray> digests;
    for (int i = 0; i < o.uploads; ++i) {
        // Each picture gets its own seed, i + 1, and its hex SHA-256 goes into the set that the
        // frame's listing is later compared with.
        pictures.push_back(makeJpeg(48, 36, 80, true, quint32(i + 1)));
        digests.insert(QCryptographicHash::hash(pictures.back(), QCryptographicHash::Sha256).toHex());
    }
    const Session s = signIn(port);
    {
        // One upload first, so the start figure counts the code an upload runs.
        httplib::Client warm("127.0.0.1", port);
        // Seed o.uploads + 1 follows the last seed of the others, and its digest joins the set.
        // This is why the frame must list o.uploads + 1 pictures.
        const QByteArray first = makeJpeg(48, 36, 80, true, quint32(o.uploads + 1));
        digests.insert(QCryptographicHash::hash(first, QCryptographicHash::Sha256).toHex());
        warm.Post("/api/frames/" + s.frame + "/pictures", {{"Authorization", "Bearer " + s.token}},
                  httplib::MultipartFormDataItems{{"picture", first.toStdString(), "first.jpg",
                                                   "image/jpeg"}});
    }
    const long long rss0 = procValue(pid, "VmRSS");
    // next hands out picture indexes as in slowClients. A 201 counts as stored, a 200 as already
    // stored, and anything else, or no answer, as failed.
    std::atomic<int> next{0}, stored{0}, again{0}, failed{0};
    const auto t0 = Clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < o.clients; ++c) {
        clients.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_read_timeout(30, 0);
            for (int i = next++; i < o.uploads; i = next++) {
                httplib::MultipartFormDataItems items{
                    {"picture", pictures[size_t(i)].toStdString(), "p" + std::to_string(i) + ".jpg",
                     "image/jpeg"}};
                auto r = client.Post("/api/frames/" + s.frame + "/pictures",
                                     {{"Authorization", "Bearer " + s.token}}, items);
                if (r && r->status == 201)
                    ++stored;
                else if (r && r->status == 200)
                    ++again;
                else
                    ++failed;
            }
        });
    }
    for (auto& t : clients)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const long long rssPeak = procValue(pid, "VmHWM");
    long long rss1 = procValue(pid, "VmRSS");
    // Let idle connections close, then take the figure again.
    for (int i = 0; i < 50 && rss1 > rss0 * 12 / 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        rss1 = procValue(pid, "VmRSS");
    }

    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(30, 0);
    auto r = c.Get("/api/frames/" + s.frame + "/pictures", {{"Authorization", "Bearer " + s.token}});
    const QJsonArray list =
        r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body))["pictures"].toArray()
          : QJsonArray();
    QSet<QByteArray> listed;
    QSet<int> indexes;
    // The set of indexes is collected so that two entries sharing one index make it smaller than
    // the list.
    for (const auto v : list) {
        listed.insert(v.toObject()["sha256"].toString().toLatin1());
        indexes.insert(v.toObject()["index"].toInt());
    }
    // Passes only when the list length, the digest set and the number of distinct indexes all
    // match the o.uploads + 1 pictures sent.
    const bool exact = list.size() == o.uploads + 1 && listed == digests &&
                       indexes.size() == o.uploads + 1;
    std::printf("%d uploads from %d clients in %.1f s: %d stored, %d already stored, %d failed; "
                "the frame lists %lld with the first, %s\n  memory: %.1f MB at the start "
                "(after one upload), %.1f MB after, peak %.1f MB\n",
                o.uploads, o.clients, seconds, stored.load(), again.load(), failed.load(),
                static_cast<long long>(list.size()),
                exact ? "each once" : "NOT each picture once", rss0 / 1024.0, rss1 / 1024.0,
                rssPeak / 1024.0);
    // The same data in a service started afresh: what the stored pictures cost.
    service.stop();
    // fresh stays -1 when the restart or the sign-in fails. The figure is only printed and does
    // not decide the result.
    long long fresh = -1;
    if (service.start() && !signIn(service.port()).frame.empty()) {
        fresh = procValue(service.pid(), "VmRSS");
    }
    std::printf("  a service started afresh on the same data: %.1f MB\n", fresh / 1024.0);
    // The result needs every picture listed once, no failed upload, and the settled figure within
    // 20 % of the start. The stored and already-stored counts are only printed.
    return exact && failed == 0 && rss1 <= rss0 * 12 / 10;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    // Arguments are read as flag-value pairs. An unknown flag is skipped along with its value, a
    // lone trailing argument is ignored, and atoi reads a non-numeric value as 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const int v = std::atoi(argv[i + 1]);
        if (a == "--holders")
            o.holders = v;
        else if (a == "--requests")
            o.requests = v;
        else if (a == "--chunked-mb")
            o.chunkedMb = v;
        else if (a == "--clients")
            o.clients = v;
        else if (a == "--uploads")
            o.uploads = v;
    }
    bool ok = true;
    // Each phase gets a new temporary data folder and a new service with the bench account. No
    // phase sees another phase's data or connections.
    const auto phase = [&](auto&& run) {
        QTemporaryDir tmp;
        // service is declared after tmp, so it is destroyed before the temporary folder is
        // removed.
        ServiceProcess service(tmp.path() + "/data", {"--account", "bench:benchpass"});
        if (!service.start()) {
            std::fprintf(stderr, "palvo-service did not start\n");
            ok = false;
            return;
        }
        // run is called before ok is read, so a failed phase does not keep the later phases from
        // running.
        ok = run(service) && ok;
    };
    phase([&](const ServiceProcess& s) { return slowClients(s.port(), o); });
    phase([&](const ServiceProcess& s) { return bigBodies(s, o); });
    // This phase takes a non-const service because parallelUploads stops and restarts it.
    phase([&](ServiceProcess& s) { return parallelUploads(s, o); });
    std::printf("%s\n", ok ? "all goals met" : "SOME GOALS MISSED");
    return ok ? 0 : 1;
}
