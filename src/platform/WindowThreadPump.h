// The window thread's pump with the window sources plugged in: SDL events
// and the messages other processes post to our windows join the queue as
// window messages, dispatched through their window's procedure chain.
//
// Built on QueuePump: before every look at the queue it takes what SDL and
// the window-message bus have, and it waits on the bus's sockets beside the
// pump's own sources. SDL events that arrive during a wait are taken at the
// next look.
#pragma once

#include <map>
#include <memory>

#include "platform/MessagePump.h"
#include "platform/WindowSystem.h"

namespace platform {

class WindowThreadPump : public QueuePump {
public:
    WindowThreadPump();
    ~WindowThreadPump() override;

    bool PeekMsg() override;
    int DoEvents() override;
    bool WaitMsg(int timeoutMs) override;

    // Takes the pending SDL events and bus messages into the queue.
    void CollectWindowMessages();

private:
    class BusSource;
    void SyncBusSources();
    void PostWindowMessage(const WindowMessage& m);

    std::map<int, std::unique_ptr<BusSource>> busSources_;
};

}  // namespace platform
