// palvo-service: the reference Palvo service. A small HTTP server with
// accounts, per-account frames, a validating upload endpoint, the update
// manifest, static files, and web pages behind a sign-in where a family sees
// its frames.
#include "Http.h"
#include "Routes.h"
#include "Store.h"

#include <QString>

#include <cerrno>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

void usage() {
    std::fprintf(stderr, "usage: palvo-service --data FOLDER [--host 127.0.0.1] [--port 8731]\n"
                         "                     [--account USER:PASSWORD]... [--frame-width 640]\n"
                         "                     [--frame-height 480] [--frame-max-size 65499]\n"
                         "--port 0 picks a free port. The first line on standard output names the\n"
                         "address the service listens on. SIGINT or SIGTERM stops it.\n");
}

// Parses s as a base-10 integer and accepts it only when strtoll reports no range error, consumed
// every character, and the value lies in [lo, hi]. *out is written only on success. For example,
// "8731x" fails because end stops at 'x', "" fails because end == s, and "70000" fails for a port
// because it is above 65535.
bool toInt(const char* s, long long lo, long long hi, long long* out) {
    char* end = nullptr;
    // strtoll sets errno only on overflow, so a value left over from an earlier call would
    // otherwise reject a good number.
    errno = 0;
    const long long v = std::strtoll(s, &end, 10);
    if (errno != 0 || end == s || *end != '\0' || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    long long port = 8731;
    QString data;
    std::vector<std::pair<QString, QString>> accounts;
    palvo::service::FrameLimits limits;

    // An option that takes a value reads argv[i + 1] and steps i past it. An option with a missing
    // or out-of-range value falls through to the last branch and exits with 2. When an option is
    // given twice, the later one wins, except --account, which adds one account each time.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        long long v = 0;
        if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else if (a == "--host" && hasValue) {
            host = argv[++i];
        } else if (a == "--port" && hasValue && toInt(argv[i + 1], 0, 65535, &port)) {
            ++i;
        } else if (a == "--data" && hasValue) {
            data = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "--account" && hasValue) {
            const QString spec = QString::fromLocal8Bit(argv[++i]);
            const qsizetype colon = spec.indexOf(':');
            // indexOf gives -1 when there is no colon and 0 when the user name is empty; both are
            // rejected. Only the first colon splits, so "ann:a:b" gives user "ann" and password
            // "a:b". The user name is lower-cased.
            if (colon <= 0) {
                usage();
                return 2;
            }
            accounts.emplace_back(spec.left(colon).toLower(), spec.mid(colon + 1));
        } else if (a == "--frame-width" && hasValue && toInt(argv[i + 1], 1, 20000, &v)) {
            limits.maxWidth = int(v);
            ++i;
        } else if (a == "--frame-height" && hasValue && toInt(argv[i + 1], 1, 20000, &v)) {
            limits.maxHeight = int(v);
            ++i;
        } else if (a == "--frame-max-size" && hasValue &&
                   toInt(argv[i + 1], 1, palvo::service::kMaxRequestBytes / 2, &v)) {
            limits.maxBytes = v;
            ++i;
        } else {
            std::fprintf(stderr, "palvo-service: bad argument: %s\n", a.c_str());
            usage();
            return 2;
        }
    }
    if (data.isEmpty()) {
        usage();
        return 2;
    }

    // SIGINT and SIGTERM are taken by sigwait below, which stops the server
    // from outside any signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocking happens before the store and server exist, so any thread started later inherits
    // this mask and the two signals stay pending for sigwait instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Without this, writing to a socket the client has closed would end the process; the write
    // fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);

    palvo::service::Store store(data, limits);
    QString error;
    if (!store.open(&error)) {
        std::fprintf(stderr, "palvo-service: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    for (const auto& [user, password] : accounts) {
        if (!store.ensureAccount(user, password)) {
            std::fprintf(stderr, "palvo-service: cannot create the account %s\n",
                         user.toLocal8Bit().constData());
            return 1;
        }
    }

    // Every connection is a socket: as many as the process may open, less a
    // reserve for the files of the requests.
    palvo::service::Server::Limits serverLimits;
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        // Raises the soft limit to the hard limit and reads it back, because setrlimit can fail
        // and its result is not checked.
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
        // Example: with a limit of 1024 and a larger default, maxConnections becomes 960. With a
        // limit of 100 it becomes max(100, 128) - 64 = 64.
        if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < serverLimits.maxConnections + 64)
            serverLimits.maxConnections = unsigned(std::max<rlim_t>(files.rlim_cur, 128) - 64);
    }
    // hardware_concurrency may return 0, so at least 4 threads are used.
    serverLimits.threads = std::max(4u, std::thread::hardware_concurrency());

    palvo::service::Server server;
    palvo::service::installRoutes(server, store);
    std::string listenError;
    const int bound = server.listen(host, int(port), serverLimits, &listenError);
    if (bound <= 0) {
        std::fprintf(stderr, "palvo-service: %s\n", listenError.c_str());
        return 1;
    }
    // This has to be the first line written to standard output. The flush matters because stdout
    // is fully buffered when it is a pipe, so a parent reading the port would otherwise wait.
    std::printf("palvo-service listening on http://%s:%d\n", host.c_str(), bound);
    std::fflush(stdout);

    int sig = 0;
    // The main thread sleeps here until SIGINT or SIGTERM is pending, then stops the server
    // outside any signal handler.
    sigwait(&stopSignals, &sig);
    server.stop();
    return 0;
}
