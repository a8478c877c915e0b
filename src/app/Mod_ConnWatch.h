// Connection watches and keep-alive, run from the frame loop.
//
// Hall mode: after a successful login the hall connection is polled; a loss
// starts a bounded reconnection (21 attempts more than 1000 ms apart) that
// logs in again on success and otherwise gives up with one message box. A
// loss while the re-login awaits its reply resumes the same bounded count.
// Login mode: the registration window's connection gets 11 silent attempts.
// Both modes send a keep-alive when nothing was sent for more than 8000 ms.
#pragma once

inline constexpr int kReconnectAttempts = 21;
inline constexpr int kKeepAliveIdleMs = 8000;

// Login mode: the registration connection's watch and the keep-alive.
void LoginModeConnectionWatch();
// Hall mode (100-ms duties): the hall connection's watch, reconnection and keep-alive.
void HallConnectionWatch();
