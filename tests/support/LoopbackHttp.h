// A small web server on the loopback interface for tests of web views: it
// answers every request with one fixed response, or, silent, accepts the
// connection and never answers; Answer gives the paths under a prefix another
// response. FreePort gives a port nobody listens on.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

class LoopbackHttp {
public:
    // status 0: silent.
    LoopbackHttp(int status, std::string contentType, std::string body);
    ~LoopbackHttp();
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    // Requests whose path starts with prefix get this response (extra header
    // lines each end in CRLF); the first matching prefix given wins.
    void Answer(const std::string& prefix, int status, const std::string& contentType, const std::string& body,
                const std::string& headers = "");

    int Port() const { return port_; }
    std::string Url(const std::string& path) const;
    // Request lines received so far ("GET /path HTTP/1.1").
    std::vector<std::string> Requests() const;

    static int FreePort();

private:
    struct Response {
        int status;
        std::string contentType, body, headers;
    };
    void Serve();
    Response ResponseTo(const std::string& requestLine) const;

    int listen_ = -1, port_ = 0, wake_[2] = {-1, -1};
    Response default_;
    std::vector<std::pair<std::string, Response>> answers_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<int> held_;  // connections a silent server keeps open
};

}  // namespace testing_support
