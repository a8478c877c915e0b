// The window thread's message pump.
//
// One queue merges every source of the window thread: sockets (through poll
// sources registered here), and later SDL events, timers and messages posted
// by other processes. PeekMsg dispatches at most one message, DoEvents every
// message pending when it is called, DispatchPending at most a given number
// of them (a frame's share, so that a flood waits for the next frames). Handlers may run the pump again (inside
// a send, inside a modal window); nested runs take from the same queue.
//
// A message may be posted with a hold: PeekMsg and DispatchPending called
// outside any message (the frame loop's own looks at the queue) stop before
// a front message whose hold says so, and leave it and everything behind it
// for a later look. DoEvents and every call made inside a message never hold,
// so a send or a modal window never waits behind a held message; only
// PeekMsgBetweenSteps, the look of a message that works in steps, holds as
// the look that dispatched that message would.
//
// The pump in force is MessagePump::Current(); tests install their own
// (for instance one that injects a data arrival in the middle of a send).
#pragma once

#include "platform/Injectable.h"

#include <poll.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>



namespace platform {

// A file descriptor the pump watches. Before dispatching, the pump polls every
// source and calls OnReady with the events that are ready; the source updates
// its own state there and posts whatever messages it has to raise.
class PollSource {
public:
    virtual ~PollSource() = default;
    virtual int PollFd() const = 0;
    // poll() events wanted now; 0 = not watched at the moment.
    virtual short PollEvents() const = 0;
    virtual void OnReady(short revents) = 0;
};

// A foreign event loop whose descriptors change from poll to poll (GLib's
// main context). Every QueuePump polls the registered groups with its own
// sources, so the thread has one event loop and one wait.
class PollGroup {
public:
    virtual ~PollGroup() = default;
    // Appends the descriptors to watch; may lower timeoutMs (-1 = no limit).
    virtual void Prepare(std::vector<pollfd>& fds, int& timeoutMs) = 0;
    // After the poll (also when it timed out), with the group's descriptors.
    virtual void Dispatch(pollfd* fds, size_t count) = 0;
};

class MessagePump {
public:
    using Message = std::function<void()>;

    virtual ~MessagePump() = default;

    // Queues a message behind those already waiting.
    virtual void Post(Message message) = 0;
    // Dispatches at most one pending message; returns whether one ran.
    virtual bool PeekMsg() = 0;
    // PeekMsg between two steps of a message that works in steps (the
    // receive run): it holds what the look that dispatched the running
    // message holds, so a run dispatched by the frame loop lets no held
    // message past, while one dispatched inside a modal window's wait holds
    // nothing either. Outside any message it is PeekMsg.
    virtual bool PeekMsgBetweenSteps() { return PeekMsg(); }
    // Dispatches every message pending at the call; returns how many ran.
    virtual int DoEvents() = 0;
    // Dispatches the messages pending at the call, at most `limit` of them;
    // returns how many ran.
    virtual int DispatchPending(int limit) = 0;
    // Waits up to timeoutMs for a message to be pending; returns whether one is.
    virtual bool WaitMsg(int timeoutMs) = 0;

    virtual void AddSource(PollSource* source) = 0;
    virtual void RemoveSource(PollSource* source) = 0;

    // The pump in force (the window thread's queue unless a test installed another).
    static MessagePump& Current();
    // Installs a pump; nullptr restores the default one.
    static void Install(std::shared_ptr<MessagePump> pump);
};

// The real pump: a FIFO of messages plus poll()-based sources.
class QueuePump : public MessagePump {
public:
    void Post(Message message) override;
    bool PeekMsg() override;
    bool PeekMsgBetweenSteps() override;
    int DoEvents() override;
    int DispatchPending(int limit) override;
    bool WaitMsg(int timeoutMs) override;
    void AddSource(PollSource* source) override;
    void RemoveSource(PollSource* source) override;

    size_t Pending() const { return queue_.size(); }
    // Messages posted so far: equal before and after a step when it posted none.
    uint64_t PostCount() const { return posted_; }

    // Groups polled by every pump of the thread.
    static void AddGroup(PollGroup* group);
    static void RemoveGroup(PollGroup* group);

protected:
    // True while the message should wait for a later look of the frame loop.
    using Hold = std::function<bool()>;
    // Queues a message that a look outside any message may leave waiting.
    void Post(Message message, Hold hold);
    // Polls the sources, waiting up to timeoutMs (0 = just look).
    void PollSources(int timeoutMs);
    // Takes the front message and runs it; false when the queue is empty.
    // `held` tells the message's own step looks whether to hold.
    bool DispatchOne(bool held);
    // Polls, then dispatches the messages pending then, at most limit of them;
    // a look that holds stops before a held front message.
    int DispatchUpTo(size_t limit, bool holds);
    // Whether the front message's hold says to wait.
    bool FrontHeld() const;

private:
    // A poll's working lists, kept between polls so that a quiet frame
    // allocates nothing; one set per nesting level (handlers run pumps).
    struct PollScratch {
        std::vector<PollSource*> polled;
        std::vector<pollfd> fds;
        std::vector<PollGroup*> groups;
        std::vector<size_t> groupStart;
    };
    struct Entry {
        Message run;
        Hold hold;
    };
    std::deque<Entry> queue_;
    uint64_t posted_ = 0;
    size_t running_ = 0;  // messages running now, nested ones included
    bool runningHeld_ = false;  // the innermost running message came from a look that holds
    std::vector<PollSource*> sources_;
    std::deque<PollScratch> scratch_;
    size_t pollDepth_ = 0;
};

// Installs a pump for the lifetime of the guard (tests).
using ScopedPump = ScopedService<MessagePump>;

}  // namespace platform
