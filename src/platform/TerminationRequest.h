// Termination requests: SIGTERM, which a session manager sends at logout and
// shutdown (and kills what still runs a few seconds later), SIGHUP, which the
// terminal the program was started from sends when it closes, and SIGINT.
//
// The handler only sets a lock-free flag. The window thread's loops look at
// it after each of their waits, which are short, modal loops included: a
// modal loop returns, and the frame loop ends the program.
#pragma once

namespace platform {

// Installs the handlers of SIGTERM, SIGHUP and SIGINT. Called first thing, before the
// video library starts: it leaves a handler that is already set alone. A signal
// the program was started with ignored stays ignored (SIGHUP under nohup,
// SIGINT in a script's background job).
void CatchTerminationSignals();

// Marks a termination as requested (what the handlers do).
void RequestTermination();

bool TerminationRequested();

// Forgets a request (the reset between tests).
void ClearTerminationRequest();

}  // namespace platform
