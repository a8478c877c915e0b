#include "platform/TerminationRequest.h"

#include <signal.h>

#include <atomic>

namespace platform {

namespace {

// Written from a signal handler, on whichever thread takes the signal.
std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void OnTerminationSignal(int) { requested.store(true); }

}  // namespace

void CatchTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        // A signal ignored by whoever started us stays ignored: nohup ignores
        // SIGHUP, a shell ignores SIGINT for a script's background job.
        struct sigaction inherited {};
        if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

void RequestTermination() { requested.store(true); }

bool TerminationRequested() { return requested.load(); }

void ClearTerminationRequest() { requested.store(false); }

}  // namespace platform
