#include "support/LoopbackHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

namespace {

// Binding to port 0 lets the system choose a free port, and getsockname reads it back into port;
// the result is -1 when bind, listen or getsockname fails.
int Listener(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

// Only these three codes get their own phrase; any other status is sent with "Status".
const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 401: return "Unauthorized";
        case 404: return "Not Found";
        default: return "Status";
    }
}

}  // namespace

LoopbackHttp::LoopbackHttp(int status, std::string contentType, std::string body)
    : default_{status, std::move(contentType), std::move(body), ""} {
    listen_ = Listener(port_);
    if (pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { Serve(); });
}

LoopbackHttp::~LoopbackHttp() {
    // The byte only has to make the pipe readable, so the result of the write is ignored.
    if (wake_[1] >= 0) (void)!write(wake_[1], "x", 1);
    thread_.join();
    // Held connections are closed only after the join, once Serve can no longer append to held_.
    for (int fd : held_) close(fd);
    for (int fd : {listen_, wake_[0], wake_[1]})
        if (fd >= 0) close(fd);
}

std::string LoopbackHttp::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHttp::Answer(const std::string& prefix, int status, const std::string& contentType,
                          const std::string& body, const std::string& headers) {
    std::lock_guard lock(mutex_);
    answers_.push_back({prefix, Response{status, contentType, body, headers}});
}

LoopbackHttp::Response LoopbackHttp::ResponseTo(const std::string& requestLine) const {
    // Takes the text between the first two spaces: "GET /a/b HTTP/1.1" yields "/a/b".
    const size_t start = requestLine.find(' ') + 1;
    const std::string path = requestLine.substr(start, requestLine.find(' ', start) - start);
    std::lock_guard lock(mutex_);
    for (const auto& [prefix, response] : answers_)
        if (path.rfind(prefix, 0) == 0) return response;
    return default_;
}

std::vector<std::string> LoopbackHttp::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int LoopbackHttp::FreePort() {
    int port = 0;
    const int fd = Listener(port);
    if (fd >= 0) close(fd);
    return port;
}

void LoopbackHttp::Serve() {
    for (;;) {
        pollfd fds[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        // A wake-up byte ends the loop before any pending connection is accepted.
        if (fds[1].revents) return;
        const int c = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        // A connection the browser opens ahead and never uses must not hold
        // the server: reading waits for the request or the end of the test.
        std::string request;
        char buf[4096];
        bool woken = false;
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd rfds[2] = {{c, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (poll(rfds, 2, -1) < 0) continue;
            if (rfds[1].revents) {
                woken = true;
                break;
            }
            const ssize_t n = read(c, buf, sizeof buf);
            // End of file or an error stops reading; a partial request is still handled if
            // anything arrived.
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        if (woken) {
            close(c);
            return;
        }
        if (request.empty()) {
            close(c);
            continue;
        }
        const std::string line = request.substr(0, request.find("\r\n"));
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(line);
        }
        const Response r = ResponseTo(line);
        // Status 0 means silent: the socket is kept open, unanswered, until the destructor closes
        // it.
        if (r.status == 0) {
            held_.push_back(c);
            continue;
        }
        // Content-Length and Connection: close both tell the client where the body ends.
        const std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + Reason(r.status) +
                                 "\r\nContent-Type: " + r.contentType + "\r\nContent-Length: " +
                                 std::to_string(r.body.size()) + "\r\n" + r.headers + "Connection: close\r\n\r\n";
        const std::string all = head + r.body;
        (void)!send(c, all.data(), all.size(), MSG_NOSIGNAL);
        close(c);
    }
}

}  // namespace testing_support
