/*
 * Implements the default pump: a FIFO of messages, each with an optional hold, the registered poll
 * sources, and a process-wide list of poll groups. Every dispatching call goes through
 * DispatchUpTo, which first polls without waiting and then runs the messages queued at that moment
 * through DispatchOne. running_ and runningHeld_ track nesting, so that looks made inside a
 * message know whether to honour holds. PollSources keeps one scratch set per nesting depth,
 * because callbacks may run the pump again.
 */
#include "platform/MessagePump.h"

#include "platform/Injectable.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace platform {

MessagePump& MessagePump::Current() { return CurrentService<MessagePump, QueuePump>(); }

void MessagePump::Install(std::shared_ptr<MessagePump> service) { InstalledService<MessagePump>() = std::move(service); }

void QueuePump::Post(Message message) { Post(std::move(message), nullptr); }

void QueuePump::Post(Message message, Hold hold) {
    // An empty function is neither queued nor counted in PostCount.
    if (!message) return;
    queue_.push_back(Entry{std::move(message), std::move(hold)});
    ++posted_;
}

bool QueuePump::PeekMsg() { return DispatchUpTo(1, running_ == 0) > 0; }

// Inside a message this holds exactly when the innermost running message came from a holding look.
bool QueuePump::PeekMsgBetweenSteps() { return DispatchUpTo(1, running_ == 0 || runningHeld_) > 0; }

int QueuePump::DoEvents() { return DispatchUpTo(SIZE_MAX, false); }

int QueuePump::DispatchPending(int limit) {
    // A negative limit counts as 0: the sources are still polled, but nothing runs.
    return DispatchUpTo(static_cast<size_t>(std::max(limit, 0)), running_ == 0);
}

int QueuePump::DispatchUpTo(size_t limit, bool holds) {
    PollSources(0);
    // Only what is pending now: a handler that posts again does not keep us here.
    size_t pending = std::min(queue_.size(), limit);
    int ran = 0;
    while (pending-- > 0 && !(holds && FrontHeld()) && DispatchOne(holds)) ++ran;
    return ran;
}

bool QueuePump::FrontHeld() const { return !queue_.empty() && queue_.front().hold && queue_.front().hold(); }

bool QueuePump::WaitMsg(int timeoutMs) {
    if (!queue_.empty()) return true;
    // A negative timeout only looks; with messages already queued there is no poll at all.
    PollSources(timeoutMs < 0 ? 0 : timeoutMs);
    return !queue_.empty();
}

void QueuePump::AddSource(PollSource* source) {
    if (source && std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(source);
}

void QueuePump::RemoveSource(PollSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

namespace {

std::vector<PollGroup*>& Groups() {
    static std::vector<PollGroup*> groups;
    return groups;
}

}  // namespace

void QueuePump::AddGroup(PollGroup* group) {
    auto& groups = Groups();
    if (group && std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
}

void QueuePump::RemoveGroup(PollGroup* group) {
    auto& groups = Groups();
    groups.erase(std::remove(groups.begin(), groups.end(), group), groups.end());
}

void QueuePump::PollSources(int timeoutMs) {
    // A new depth gets its own set; a deque's emplace_back keeps references to the outer levels'
    // sets valid.
    if (scratch_.size() <= pollDepth_) scratch_.emplace_back();
    PollScratch& s = scratch_[pollDepth_];
    struct Level {
        size_t& depth;
        ~Level() { --depth; }
    } level{++pollDepth_};
    s.polled.clear();
    s.fds.clear();
    s.groupStart.clear();
    for (PollSource* src : sources_) {
        short events = src->PollEvents();
        if (events == 0 || src->PollFd() < 0) continue;
        s.polled.push_back(src);
        s.fds.push_back(pollfd{src->PollFd(), events, 0});
    }
    // The groups' descriptors follow the sources'; each group keeps its slice.
    s.groups = Groups();
    for (PollGroup* g : s.groups) {
        s.groupStart.push_back(s.fds.size());
        g->Prepare(s.fds, timeoutMs);
    }
    s.groupStart.push_back(s.fds.size());
    // A negative timeout, including one left by a group's Prepare, becomes 0, so poll never waits
    // without limit.
    const int n = ::poll(s.fds.empty() ? nullptr : s.fds.data(), s.fds.size(), timeoutMs < 0 ? 0 : timeoutMs);
    if (n < 0)
        for (pollfd& f : s.fds) f.revents = 0;
    for (size_t i = 0; n > 0 && i < s.polled.size(); ++i) {
        if (s.fds[i].revents == 0) continue;
        // A source closed by an earlier callback is no longer ours to call.
        if (std::find(sources_.begin(), sources_.end(), s.polled[i]) == sources_.end()) continue;
        s.polled[i]->OnReady(s.fds[i].revents);
    }
    for (size_t k = 0; k < s.groups.size(); ++k) {
        const auto& live = Groups();
        if (std::find(live.begin(), live.end(), s.groups[k]) == live.end()) continue;
        s.groups[k]->Dispatch(s.fds.data() + s.groupStart[k], s.groupStart[k + 1] - s.groupStart[k]);
    }
}

bool QueuePump::DispatchOne(bool held) {
    if (queue_.empty()) return false;
    // The message is popped before it runs, so a nested pump inside it cannot run it again.
    Message m = std::move(queue_.front().run);
    queue_.pop_front();
    struct Running {
        size_t& count;
        bool& held;
        const bool outer;
        ~Running() {
            --count;
            held = outer;
        }
    } running{++running_, runningHeld_, runningHeld_};
    runningHeld_ = held;
    m();
    return true;
}

}  // namespace platform
