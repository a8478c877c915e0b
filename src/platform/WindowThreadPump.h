// The window thread's pump with the window sources plugged in: SDL events
// and the messages other processes post to our windows join the queue as
// window messages, dispatched through their window's procedure chain.
//
// Built on QueuePump: before every look at the queue it takes what SDL and
// the window-message bus have, and it waits on the bus's sockets beside the
// pump's own sources. SDL events that arrive during a wait are taken at the
// next look.
//
// The window messages waiting in the queue are bounded, as a system's message
// queue is: the bus is read only while there is room (the rest waits in the
// bus's sockets, which refuse posts when full), and what SDL delivers beyond
// the room is dropped and counted. A pointer move behind a move still
// waiting for the same window replaces it. A window may hold its messages
// back from the frame loop's looks (Window::HoldMessage).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/MessagePump.h"
#include "platform/WindowSystem.h"

namespace platform {

class WindowThreadPump : public QueuePump {
public:
    // Window messages that may wait in the queue at once.
    static constexpr size_t kMaxPendingWindowMessages = 1024;

    WindowThreadPump();
    ~WindowThreadPump() override;

    bool PeekMsg() override;
    bool PeekMsgBetweenSteps() override;
    int DoEvents() override;
    int DispatchPending(int limit) override;
    bool WaitMsg(int timeoutMs) override;

    // Takes the pending SDL events and bus messages into the queue.
    void CollectWindowMessages();

    size_t PendingWindowMessages() const { return windowPending_; }
    // Window messages dropped because the queue was full.
    uint64_t DroppedWindowMessages() const { return dropped_; }

private:
    class BusSource;
    struct Waiting;
    void SyncBusSources();
    void PostWindowMessage(const WindowMessage& m);
    void ReceiveFromBus();
    size_t Room() const;

    std::map<int, std::unique_ptr<BusSource>> busSources_;
    size_t windowPending_ = 0;
    uint64_t dropped_ = 0;
    // The last pointer move posted, while it may still take a later one.
    std::shared_ptr<Waiting> lastMove_;
    uint64_t lastMovePost_ = 0;
};

}  // namespace platform
