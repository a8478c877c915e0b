// Timing of the start, for finding where it goes: with HALL_STARTUP_TRACE=1 in
// the environment each marked step writes one line to standard error, the time
// since the process started and since the previous mark. Without it a mark
// costs one test of a flag. It never reaches the program's log.
#pragma once

namespace platform {

// Marks the end of one step of the start.
void StartupMark(const char* step);

}  // namespace platform
