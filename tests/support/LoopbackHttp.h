// A small web server on the loopback interface for tests of web views: it
// answers every request with one fixed response, or, silent, accepts the
// connection and never answers. FreePort gives a port nobody listens on.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class LoopbackHttp {
public:
    // status 0: silent.
    LoopbackHttp(int status, std::string contentType, std::string body);
    ~LoopbackHttp();
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path) const;
    // Request lines received so far ("GET /path HTTP/1.1").
    std::vector<std::string> Requests() const;

    static int FreePort();

private:
    void Serve();

    int listen_ = -1, port_ = 0, wake_[2] = {-1, -1};
    int status_;
    std::string contentType_, body_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<int> held_;  // connections a silent server keeps open
};

}  // namespace testing_support
