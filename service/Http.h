#pragma once

// The HTTP side of palvo-service: requests and answers as plain values, the
// parsing of forms, multipart bodies and cookies, and an event-driven server
// (libmicrohttpd, epoll) that hands each complete request to its route.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

struct MHD_Daemon;

namespace palvo::service {

struct Request {
    std::string method; // "GET", "POST" ...
    std::string path;   // decoded, without the query
    std::map<std::string, std::string> headers; // names in lower case
    std::map<std::string, std::string> query;
    std::vector<std::string> matches; // the route's captures, [0] the whole path
    std::string body;

    std::string header(const std::string& lowerName) const;
    // A cookie of the Cookie header, or empty.
    std::string cookie(const std::string& name) const;
    // The fields of an application/x-www-form-urlencoded body.
    std::map<std::string, std::string> form() const;
};

struct Response {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    int fileFd = -1; // when set, the body is this open file (the answer closes it)
    long long fileSize = 0;
};

// One part of a multipart/form-data body.
struct Part {
    std::string name;
    std::optional<std::string> filename; // present for a file part
    std::string content;
};

// The parts of a multipart/form-data body with the Content-Type header's
// boundary, or nothing when the body or the boundary is malformed.
std::optional<std::vector<Part>> parseMultipart(const std::string& contentType,
                                                const std::string& body);
std::string urlDecode(const std::string& s, bool plusIsSpace);

class Server {
public:
    using Handler = std::function<Response(const Request&)>;
    // Looks at a request's head before any of its body is read; an answer
    // refuses the request, so a large body from a stranger is never read.
    using Gate = std::function<std::optional<Response>(const Request&)>;

    struct Limits {
        unsigned connectionTimeoutSeconds = 10; // idle time before a connection is closed
        unsigned maxConnections = 4000;
        std::size_t connectionMemory = 32 * 1024; // a request head must fit in it
        unsigned threads = 4;
    };

    Server() = default;
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // A route: method ("GET" also answers HEAD), a pattern matched against the
    // whole path, and the largest body it reads.
    void route(std::string method, const std::string& pattern, std::size_t maxBody,
               Handler handler, Gate gate = {});

    // Listens on host:port (0 takes a free port); the bound port, or 0.
    int listen(const std::string& host, int port, const Limits& limits, std::string* error);
    void stop();

    // The route for a request's head, with its captures filled in.
    struct Route {
        std::string method;
        std::regex pattern;
        std::size_t maxBody = 0;
        Handler handler;
        Gate gate;
    };
    const Route* find(Request& head) const;

private:
    std::vector<Route> m_routes;
    MHD_Daemon* m_daemon = nullptr;
};

// A JSON answer {"error": reason}.
Response errorResponse(int status, const std::string& reason);

} // namespace palvo::service
