/*
 * Runs an HTTP server on libmicrohttpd and turns each connection's request into a Request value
 * for the route that matches it. onRequest is called once with the head, then once per piece of
 * body, then once more to finish. A Pending record kept in MHD's per-request state carries the
 * request across these calls until onCompleted frees it. Routes can refuse a request from its head
 * alone through a gate or the body limit, and the rest of the body is then dropped unread. Helpers
 * here also parse cookies, urlencoded forms and multipart bodies, and build JSON error answers.
 */
#include "Http.h"

#include <microhttpd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <malloc.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <exception>

namespace palvo::service {

namespace {

// Each byte goes through unsigned char, since std::tolower on a negative char value, as in UTF-8
// bytes, is undefined.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Only spaces and tabs are stripped; a string of nothing but blanks gives an empty string. For
// example, " ab\t" keeps "ab": a=1, the last non-blank is at 2, so the length is 2.
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// "a=1; b=\"x;y\"" -> {a: 1, b: x;y}; names in lower case. Quoted values are
// taken as they stand, backslashes included.
std::map<std::string, std::string> headerParams(const std::string& s) {
    // Later items with the same name replace earlier ones. An item without '=' is kept with an
    // empty value. Names are lowercased, but values keep their case.
    std::map<std::string, std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        size_t end = i;
        bool quoted = false;
        // The quoted flag flips at each double quote, so a ';' inside quotes does not end the
        // item.
        while (end < s.size() && (quoted || s[end] != ';')) {
            if (s[end] == '"')
                quoted = !quoted;
            ++end;
        }
        const std::string item = trim(s.substr(i, end - i));
        const size_t eq = item.find('=');
        if (eq != std::string::npos) {
            std::string value = trim(item.substr(eq + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            out[lower(trim(item.substr(0, eq)))] = value;
        } else if (!item.empty()) {
            out[lower(item)] = std::string();
        }
        // Steps past the ';'. After the last item end equals the size, so i runs past it and the
        // loop stops.
        i = end + 1;
    }
    return out;
}

// Lives from a request's first callback until onCompleted deletes it, and holds the request as it
// is built up from its pieces.
struct Pending {
    Request request;
    const Server::Route* route = nullptr;
    bool answered = false; // refused before the body was complete
};

// The body buffer is copied (MUST_COPY), so the Response may go away once this returns. A file
// descriptor is handed to libmicrohttpd, which closes it when the response is destroyed; it is
// closed here only when no response could be made. MHD keeps its own reference to the queued
// response, so destroying ours at once is the usual pattern.
MHD_Result queue(MHD_Connection* c, const Response& r) {
    MHD_Response* m =
        r.fileFd >= 0
            ? MHD_create_response_from_fd(static_cast<uint64_t>(r.fileSize), r.fileFd)
            : MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()),
                                              MHD_RESPMEM_MUST_COPY);
    if (!m) {
        if (r.fileFd >= 0)
            ::close(r.fileFd);
        return MHD_NO;
    }
    MHD_add_response_header(m, "Content-Type", r.contentType.c_str());
    for (const auto& [name, value] : r.headers)
        MHD_add_response_header(m, name.c_str(), value.c_str());
    const MHD_Result ok = MHD_queue_response(c, unsigned(r.status), m);
    MHD_destroy_response(m);
    return ok;
}

// Answers a request refused before its body was read whole; a connection
// that cannot take the answer any more is closed.
MHD_Result refuse(MHD_Connection* c, Pending* p, const Response& r) {
    // Marks the request so that any later callbacks throw away the body instead of storing it.
    p->answered = true;
    return queue(c, r);
}

// A key given without a value (a null value) is stored as empty; a repeated key keeps the last
// value.
MHD_Result collect(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* map = static_cast<std::map<std::string, std::string>*>(cls);
    (*map)[std::string(key)] = value ? value : "";
    return MHD_YES;
}

// Lowercases header names so Request::header can look them up under lowercase names whatever case
// the client sent.
MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* map = static_cast<std::map<std::string, std::string>*>(cls);
    (*map)[lower(key)] = value ? value : "";
    return MHD_YES;
}

MHD_Result onRequest(void* cls, MHD_Connection* c, const char* url, const char* method,
                     const char*, const char* data, size_t* size, void** state) {
    const auto* server = static_cast<const Server*>(cls);
    // A null state means this is the first call for the request, with only the head read.
    auto* p = static_cast<Pending*>(*state);
    if (!p) {
        // The head is in; nothing of the body has been read yet.
        p = new Pending;
        *state = p;
        Request& r = p->request;
        r.method = method;
        r.path = url;
        MHD_get_connection_values(c, MHD_HEADER_KIND, collectHeader, &r.headers);
        MHD_get_connection_values(c, MHD_GET_ARGUMENT_KIND, collect, &r.query);
        // find also fills r.matches, which later route code reads by index.
        p->route = server->find(r);
        if (!p->route)
            return refuse(c, p, errorResponse(404, "There is nothing at this address."));
        // Only a plain run of at most 18 digits reaches stoull, and 18 digits stay below 2^64, so
        // stoull cannot throw or overflow. For example, "20000000" against a maxBody of 10485760
        // gives 413. With no header, as for a chunked body, the running check below applies
        // instead.
        const std::string length = r.header("content-length");
        if (!length.empty() &&
            (length.find_first_not_of("0123456789") != std::string::npos || length.size() > 18 ||
             std::stoull(length) > p->route->maxBody)) {
            return refuse(c, p, errorResponse(413, "The request is too large."));
        }
        // The gate sees only the head, so a refused upload is answered before its body is read.
        if (p->route->gate) {
            if (auto refusal = p->route->gate(r))
                return refuse(c, p, *refusal);
        }
        // Returning YES without queuing an answer lets libmicrohttpd go on to read the body.
        return MHD_YES;
    }
    if (p->answered) {
        *size = 0;
        return MHD_YES;
    }
    if (*size > 0) {
        // Bodies of every transfer encoding arrive here piece by piece.
        if (p->request.body.size() + *size > p->route->maxBody) {
            if (refuse(c, p, errorResponse(413, "The request is too large.")) == MHD_YES) {
                *size = 0;
                return MHD_YES;
            }
            // If the refusal cannot be queued, NO makes libmicrohttpd close the connection.
            return MHD_NO; // close the connection: nothing more is read
        }
        p->request.body.append(data, *size);
        *size = 0;
        return MHD_YES;
    }
    // A call with no data left means the body is complete and the handler can run.
    Response res;
    try {
        res = p->route->handler(p->request);
    } catch (const std::exception&) {
        // Only std::exception types are caught here; the handler's answer or this 500 is then
        // queued.
        res = errorResponse(500, "The service failed to answer this request.");
    }
    return queue(c, res);
}

void onCompleted(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    // Runs however the request ended, refused ones included, so each Pending is freed exactly
    // once.
    delete static_cast<Pending*>(*state);
    *state = nullptr;
}

// Atomic because the pool's threads open and close connections at the same time.
std::atomic<int> g_openConnections{0};

// When the last connection closes, the memory freed by a burst of requests
// goes back to the system instead of staying with the threads' heaps.
void onConnection(void*, MHD_Connection*, void**, MHD_ConnectionNotificationCode code) {
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        ++g_openConnections;
    } else if (--g_openConnections == 0) {
        malloc_trim(0);
    }
}

// -1 marks a character that is not a hex digit, which urlDecode checks for.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string Request::header(const std::string& lowerName) const {
    const auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

// Returns the first cookie whose name matches exactly (case-sensitive). The value is returned raw,
// without unquoting or decoding. For "a=1; sid=xy", cookie("sid") gives "xy".
std::string Request::cookie(const std::string& name) const {
    const std::string all = header("cookie");
    size_t i = 0;
    while (i < all.size()) {
        size_t end = all.find(';', i);
        if (end == std::string::npos)
            end = all.size();
        const std::string item = trim(all.substr(i, end - i));
        const size_t eq = item.find('=');
        if (eq != std::string::npos && item.substr(0, eq) == name)
            return item.substr(eq + 1);
        i = end + 1;
    }
    return {};
}

// Pairs are split on '&' and both halves are decoded with '+' as space. The first of several equal
// names is kept, since emplace does not replace. Empty items are skipped, and a name without '='
// gets an empty value. For example, "user=Ann+Lee&next=%2Fframes" gives user "Ann Lee" and next
// "/frames".
std::map<std::string, std::string> Request::form() const {
    std::map<std::string, std::string> out;
    size_t i = 0;
    while (i <= body.size()) {
        size_t end = body.find('&', i);
        if (end == std::string::npos)
            end = body.size();
        const std::string item = body.substr(i, end - i);
        const size_t eq = item.find('=');
        if (!item.empty()) {
            out.emplace(urlDecode(item.substr(0, eq), true),
                        eq == std::string::npos ? std::string()
                                                : urlDecode(item.substr(eq + 1), true));
        }
        i = end + 1;
    }
    return out;
}

// "%2F" becomes '/'. A '%' not followed by two hex digits, such as "%zz" or a '%' at the end, is
// copied as it stands. '+' turns into a space only when plusIsSpace is set.
std::string urlDecode(const std::string& s, bool plusIsSpace) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 &&
            hexValue(s[i + 2]) >= 0) {
            out += char(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else if (s[i] == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return out;
}

std::optional<std::vector<Part>> parseMultipart(const std::string& contentType,
                                                const std::string& body) {
    // The media type before the first ';' must be multipart/form-data, and there must be
    // parameters after it to carry the boundary.
    const size_t semicolon = contentType.find(';');
    if (lower(trim(contentType.substr(0, semicolon))) != "multipart/form-data" ||
        semicolon == std::string::npos)
        return std::nullopt;
    const std::string boundary = headerParams(contentType.substr(semicolon + 1))["boundary"];
    if (boundary.empty() || boundary.size() > 200)
        return std::nullopt;
    const std::string delimiter = "--" + boundary;
    // Anything before the first delimiter, the preamble, is skipped.
    size_t pos = body.find(delimiter);
    if (pos == std::string::npos)
        return std::nullopt;
    pos += delimiter.size();
    std::vector<Part> parts;
    for (;;) {
        // "--" right after a delimiter closes the body; the parts read so far are returned,
        // possibly none.
        if (body.compare(pos, 2, "--") == 0)
            return parts;
        if (body.compare(pos, 2, "\r\n") != 0)
            return std::nullopt;
        pos += 2;
        // A part's headers end at the first blank line.
        const size_t headEnd = body.find("\r\n\r\n", pos);
        if (headEnd == std::string::npos)
            return std::nullopt;
        Part part;
        bool named = false;
        // The bound headEnd + 2 takes in the last header line, which ends at headEnd.
        for (size_t line = pos; line < headEnd + 2;) {
            const size_t end = body.find("\r\n", line);
            const std::string text = body.substr(line, end - line);
            const size_t colon = text.find(':');
            if (colon != std::string::npos &&
                lower(trim(text.substr(0, colon))) == "content-disposition") {
                auto params = headerParams(text.substr(colon + 1));
                if (params.count("name")) {
                    part.name = params["name"];
                    named = true;
                }
                if (params.count("filename"))
                    part.filename = params["filename"];
            }
            line = end + 2;
        }
        // A part without a Content-Disposition name makes the whole body malformed.
        if (!named)
            return std::nullopt;
        pos = headEnd + 4;
        // The content runs up to the CRLF before the next delimiter, so it may hold any bytes,
        // bare CRLFs included.
        const size_t next = body.find("\r\n" + delimiter, pos);
        if (next == std::string::npos)
            return std::nullopt;
        part.content = body.substr(pos, next - pos);
        parts.push_back(std::move(part));
        // Skips the CRLF and the delimiter, leaving pos at either "--" or the CRLF that opens the
        // next part.
        pos = next + 2 + delimiter.size();
    }
}

// QJsonDocument escapes the reason, so quotes and control characters in it still give valid JSON.
Response errorResponse(int status, const std::string& reason) {
    Response r;
    r.status = status;
    r.contentType = "application/json";
    r.body = QJsonDocument(QJsonObject{{"error", QString::fromStdString(reason)}})
                 .toJson(QJsonDocument::Compact)
                 .toStdString();
    return r;
}

Server::~Server() {
    // Stopping the daemon first ensures no callback runs against this server while its routes are
    // being destroyed.
    stop();
}

// The pattern is compiled once here. Routes are tried in the order they were added, so the earlier
// of two that match wins.
void Server::route(std::string method, const std::string& pattern, std::size_t maxBody,
                   Handler handler, Gate gate) {
    m_routes.push_back(
        Route{std::move(method), std::regex(pattern), maxBody, std::move(handler), std::move(gate)});
}

const Server::Route* Server::find(Request& head) const {
    // HEAD is looked up as GET, so each GET route also answers HEAD.
    const std::string method = head.method == "HEAD" ? std::string("GET") : head.method;
    for (const Route& r : m_routes) {
        std::smatch m;
        if (r.method == method && std::regex_match(head.path, m, r.pattern)) {
            head.matches.assign(m.begin(), m.end());
            return &r;
        }
    }
    return nullptr;
}

// error must point to a string; it is set only when 0 is returned. A port of 0 lets the system
// choose one, which is read back with getsockname.
int Server::listen(const std::string& host, int port, const Limits& limits, std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
        *error = "cannot resolve " + host;
        return 0;
    }
    int fd = -1;
    // Each resolved address is tried in turn until one binds and listens; a failed socket is
    // closed before the next try.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 1024) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) {
        *error = "cannot listen on " + host + ":" + std::to_string(port);
        return 0;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    const int boundPort =
        ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                          : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);

    // libmicrohttpd is given the socket that is already listening. `this` goes to onRequest as
    // cls, so the server must outlive the daemon.
    m_daemon = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD, 0, nullptr, nullptr, &onRequest, this,
        MHD_OPTION_LISTEN_SOCKET, fd, MHD_OPTION_THREAD_POOL_SIZE, limits.threads,
        MHD_OPTION_CONNECTION_TIMEOUT, limits.connectionTimeoutSeconds,
        MHD_OPTION_CONNECTION_LIMIT, limits.maxConnections, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        limits.connectionMemory, MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, nullptr,
        MHD_OPTION_NOTIFY_CONNECTION, &onConnection, nullptr, MHD_OPTION_END);
    if (!m_daemon) {
        ::close(fd);
        *error = "cannot start the HTTP server";
        return 0;
    }
    return boundPort;
}

// Can be called more than once; after the first call it does nothing.
void Server::stop() {
    if (m_daemon) {
        MHD_stop_daemon(m_daemon);
        m_daemon = nullptr;
    }
}

} // namespace palvo::service
