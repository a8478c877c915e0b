// Window messages between processes.
//
// A window handle is a positive 31-bit number. A message posted to a handle
// travels as one datagram (msg, wParam, lParam as little-endian 32-bit
// numbers) on a Unix datagram socket in the abstract namespace named after
// the handle: "<namespace>.wnd.<handle>". The namespace is "hall" unless the
// environment variable HALL_WINDOW_NAMESPACE names another (tests use their
// own so that parallel runs do not see each other).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/WindowSystem.h"

namespace platform {

// The namespace prefix of the abstract socket names of this process.
std::string WindowNamespace();

class WindowMessageBus {
public:
    virtual ~WindowMessageBus() = default;
    // Posts a message to a window of any process; false when no window
    // listens under that handle.
    virtual bool PostMessage(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam) = 0;
    // Whether a window of any process listens under that handle: false once
    // the process that owned it has ended.
    virtual bool WindowExists(int32_t hWnd) = 0;
    // Starts and stops receiving the messages posted to a window of ours.
    virtual void Listen(int32_t hWnd) = 0;
    virtual void StopListening(int32_t hWnd) = 0;
    // Takes the messages that have arrived for our windows, at most limit of
    // them; the rest wait in the system, which refuses posts when full.
    virtual void Receive(std::vector<WindowMessage>& out, size_t limit) = 0;
    void Receive(std::vector<WindowMessage>& out) { Receive(out, SIZE_MAX); }
    // Descriptors to wait on for arrivals (empty for a fake).
    virtual std::vector<int> Descriptors() const = 0;

    static WindowMessageBus& Current();
    static void Install(std::shared_ptr<WindowMessageBus> bus);
};

class UnixWindowMessageBus : public WindowMessageBus {
public:
    ~UnixWindowMessageBus() override;
    bool PostMessage(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam) override;
    bool WindowExists(int32_t hWnd) override;
    void Listen(int32_t hWnd) override;
    void StopListening(int32_t hWnd) override;
    using WindowMessageBus::Receive;
    void Receive(std::vector<WindowMessage>& out, size_t limit) override;
    std::vector<int> Descriptors() const override;

private:
    std::map<int32_t, int> listening_;  // handle -> socket
    int sender_ = -1;
};

// Records posts; messages posted to a handle it listens on are delivered.
// Every other window exists until a test names it in Gone.
class FakeWindowMessageBus : public WindowMessageBus {
public:
    bool PostMessage(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam) override;
    bool WindowExists(int32_t hWnd) override { return hWnd > 0 && !Gone.count(hWnd); }
    void Listen(int32_t hWnd) override { listening_[hWnd] = true; }
    void StopListening(int32_t hWnd) override { listening_.erase(hWnd); }
    using WindowMessageBus::Receive;
    void Receive(std::vector<WindowMessage>& out, size_t limit) override;
    std::vector<int> Descriptors() const override { return {}; }

    std::vector<WindowMessage> Posted;
    std::set<int32_t> Gone;  // windows whose process has ended

private:
    std::map<int32_t, bool> listening_;
    std::deque<WindowMessage> inbox_;
};

}  // namespace platform
