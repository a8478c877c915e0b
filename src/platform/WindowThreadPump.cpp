#include "platform/WindowThreadPump.h"

#include <poll.h>

#include <vector>

#include "platform/WindowMessageBus.h"

namespace platform {

// Wakes a wait when a datagram arrives on one of our windows' sockets.
class WindowThreadPump::BusSource : public PollSource {
public:
    BusSource(WindowThreadPump& pump, int fd) : pump_(pump), fd_(fd) {}
    int PollFd() const override { return fd_; }
    short PollEvents() const override { return POLLIN; }
    void OnReady(short) override {
        std::vector<WindowMessage> messages;
        WindowMessageBus::Current().Receive(messages);
        for (const auto& m : messages) pump_.PostWindowMessage(m);
    }

private:
    WindowThreadPump& pump_;
    int fd_;
};

WindowThreadPump::WindowThreadPump() = default;

WindowThreadPump::~WindowThreadPump() {
    for (auto& [fd, source] : busSources_) RemoveSource(source.get());
}

void WindowThreadPump::PostWindowMessage(const WindowMessage& m) {
    Post([m] { WindowSystem::Get().DispatchMessage(m); });
}

void WindowThreadPump::SyncBusSources() {
    const std::vector<int> fds = WindowMessageBus::Current().Descriptors();
    for (auto it = busSources_.begin(); it != busSources_.end();) {
        bool live = false;
        for (int fd : fds) live = live || fd == it->first;
        if (live) {
            ++it;
        } else {
            RemoveSource(it->second.get());
            it = busSources_.erase(it);
        }
    }
    for (int fd : fds) {
        if (busSources_.count(fd)) continue;
        auto source = std::make_unique<BusSource>(*this, fd);
        AddSource(source.get());
        busSources_[fd] = std::move(source);
    }
}

void WindowThreadPump::CollectWindowMessages() {
    std::vector<WindowMessage> messages;
    WindowSystem::Get().PollEvents(messages);
    WindowMessageBus::Current().Receive(messages);
    for (const auto& m : messages) PostWindowMessage(m);
    SyncBusSources();
}

bool WindowThreadPump::PeekMsg() {
    CollectWindowMessages();
    return QueuePump::PeekMsg();
}

int WindowThreadPump::DoEvents() {
    CollectWindowMessages();
    return QueuePump::DoEvents();
}

bool WindowThreadPump::WaitMsg(int timeoutMs) {
    CollectWindowMessages();
    if (QueuePump::WaitMsg(timeoutMs)) return true;
    CollectWindowMessages();
    return Pending() > 0;
}

}  // namespace platform
