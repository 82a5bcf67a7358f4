#pragma once

// A plain TCP connection to a service on loopback, for requests no HTTP
// client sends: half a request, a body that does not end.
#include <QtGlobal>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace palvo::testing {

class RawConnection {
public:
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    explicit RawConnection(int port) : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawConnection() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool connected() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    bool send(const std::string& s) {
        size_t done = 0;
        while (done < s.size()) {
            const ssize_t n = ::send(m_fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }
    // Sends `megabytes` of chunked body; false when the service ended the
    // connection before it was all sent.
    bool sendChunks(int megabytes) {
        const std::string chunk = "100000\r\n" + std::string(1024 * 1024, 'x') + "\r\n";
        for (int i = 0; i < megabytes; ++i) {
            if (!send(chunk))
                return false;
        }
        return send("0\r\n\r\n");
    }
    // The first line of the answer; empty when the connection ends without one.
    std::string statusLine() {
        std::string got;
        char buf[4096];
        pollfd p{m_fd, POLLIN, 0};
        while (got.find("\r\n") == std::string::npos && ::poll(&p, 1, 20000) > 0) {
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            got.append(buf, size_t(n));
        }
        return got.substr(0, got.find("\r\n"));
    }
    // True while the service keeps the connection open without answering.
    bool waiting() const {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 0;
    }

private:
    int m_fd;
};

} // namespace palvo::testing
