/*
 * Feeds window messages from SDL and from the window-message bus into the QueuePump queue, and
 * caps how many of them may wait at once. Each overridden look at the queue first runs
 * CollectWindowMessages, which drains SDL, reads the bus up to the free room and keeps one
 * BusSource poll source per bus socket. Each queued message shares a Waiting record with its
 * dispatch closure, so a newer pointer move can overwrite a queued one.
 */
#include "platform/WindowThreadPump.h"

#include <poll.h>

#include <vector>

#include "platform/WindowMessageBus.h"

namespace platform {

// A window message in the queue.
struct WindowThreadPump::Waiting {
    WindowMessage message;
    // Set when the closure dispatches the message, so a later move can no longer be merged into
    // it.
    bool taken = false;
};

// Wakes a wait when a datagram arrives on one of our windows' sockets.
class WindowThreadPump::BusSource : public PollSource {
public:
    BusSource(WindowThreadPump& pump, int fd) : pump_(pump), fd_(fd) {}
    int PollFd() const override { return fd_; }
    // A full queue leaves the datagrams in the socket.
    short PollEvents() const override { return pump_.Room() > 0 ? POLLIN : 0; }
    // Whatever events the poll reports, the bus is read with the current room.
    void OnReady(short) override { pump_.ReceiveFromBus(); }

private:
    WindowThreadPump& pump_;
    int fd_;
};

WindowThreadPump::WindowThreadPump() = default;

WindowThreadPump::~WindowThreadPump() {
    // Each socket source is detached from the base pump before the map's owners destroy it.
    for (auto& [fd, source] : busSources_) RemoveSource(source.get());
}

size_t WindowThreadPump::Room() const {
    // Free slots, never negative: with 1000 messages pending, 1024 - 1000 = 24 more may be queued.
    return windowPending_ < kMaxPendingWindowMessages ? kMaxPendingWindowMessages - windowPending_ : 0;
}

void WindowThreadPump::PostWindowMessage(const WindowMessage& m) {
    // Only the latest position of a run of moves matters.
    if (m.msg == WM_MOUSEMOVE && lastMove_ && !lastMove_->taken && lastMovePost_ == PostCount() &&
        lastMove_->message.hWnd == m.hWnd && lastMove_->message.wParam == m.wParam) {
        // Merging needs the queued move still undispatched, the post count unchanged since it was
        // posted, and the same window and wParam; only lParam is overwritten.
        lastMove_->message.lParam = m.lParam;
        return;
    }
    if (Room() == 0) {
        // Counted and discarded; bus reads avoid this by asking for at most Room() messages.
        ++dropped_;
        return;
    }
    // The dispatch closure and the hold check share this record, and lastMove_ may keep a third
    // reference for merging.
    auto waiting = std::make_shared<Waiting>(Waiting{m});
    // Raised here and lowered on dispatch, so Room() counts only undispatched window messages.
    ++windowPending_;
    Post(
        [this, waiting] {
            waiting->taken = true;
            --windowPending_;
            WindowSystem::Get().DispatchMessage(waiting->message);
        },
        [waiting] { return WindowSystem::Get().HoldsMessage(waiting->message); });
    if (m.msg == WM_MOUSEMOVE) {
        lastMove_ = std::move(waiting);
        lastMovePost_ = PostCount();
    } else {
        // Any other message ends a run of moves, so the next move starts a new entry.
        lastMove_.reset();
    }
}

void WindowThreadPump::ReceiveFromBus() {
    std::vector<WindowMessage> messages;
    // Asks for at most Room() messages so none read here are dropped; the rest stay in the
    // sockets.
    WindowMessageBus::Current().Receive(messages, Room());
    for (const auto& m : messages) PostWindowMessage(m);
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
        // New descriptors get a source registered with the base pump before the map takes
        // ownership of it.
        if (busSources_.count(fd)) continue;
        auto source = std::make_unique<BusSource>(*this, fd);
        AddSource(source.get());
        busSources_[fd] = std::move(source);
    }
}

void WindowThreadPump::CollectWindowMessages() {
    std::vector<WindowMessage> messages;
    WindowSystem::Get().PollEvents(messages);
    for (const auto& m : messages) PostWindowMessage(m);
    // SDL goes first and the bus gets the room that remains; the sockets are reconciled last, so
    // the next wait covers the current set.
    ReceiveFromBus();
    SyncBusSources();
}

bool WindowThreadPump::PeekMsg() {
    CollectWindowMessages();
    return QueuePump::PeekMsg();
}

bool WindowThreadPump::PeekMsgBetweenSteps() {
    CollectWindowMessages();
    return QueuePump::PeekMsgBetweenSteps();
}

int WindowThreadPump::DoEvents() {
    CollectWindowMessages();
    return QueuePump::DoEvents();
}

int WindowThreadPump::DispatchPending(int limit) {
    CollectWindowMessages();
    return QueuePump::DispatchPending(limit);
}

bool WindowThreadPump::WaitMsg(int timeoutMs) {
    CollectWindowMessages();
    if (QueuePump::WaitMsg(timeoutMs)) return true;
    // SDL events that arrived during the wait are collected here so they count toward the result.
    CollectWindowMessages();
    return Pending() > 0;
}

}  // namespace platform
