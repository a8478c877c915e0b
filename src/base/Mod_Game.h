// Error log, trace and run log folders.
//
// Every trapped failure appends one line to log.corvanalog in this run's log
// folder. The run folders live under log/Hall/ in the program's folder.
#pragma once

#include <cstdint>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/FunctionRef.h"
#include "base/RuntimeError.h"

// Failure-trapping switch (set by the start procedure, never cleared).
extern bool bTrapError;
// Tracing switch (always off in this program).
extern bool bTraceOn;
// This run's log folder, without a trailing separator; empty until InitLogFolder
// (and for the whole run when the folder could not be made).
extern std::string strLogDir;
// The program's folder (where the executable lives), without a trailing separator.
extern std::string strAppPath;

// Appends one line to the error log; a CR or LF in a field becomes a blank. Never throws.
// A line that only repeats the one before it (all but its time) is counted
// instead: after the first, a run of N repeats is written as the latest of
// them ending in " (repeated N times)", when another line comes or every
// 1,000 repeats.
void LogError(const RuntimeError& err, std::string_view procedure, std::string_view module);
// Any other exception is logged with number 0 and its own description.
void LogError(const std::exception& err, std::string_view procedure, std::string_view module);

// The current local time.
std::tm LocalTimeNow();

// A log line's time: "YYYY-MM-DD HH:MM:SS".
std::string FormatLogTime(const std::tm& local);

// The error-log line without its CR LF (exposed for tests).
std::string FormatErrorLine(const std::tm& local, int32_t number, std::string_view description,
                            int32_t line, std::string_view procedure, std::string_view module);

void TraceEnter(std::string_view procedure, std::string_view extra);
void WriteTrace(std::string_view text, bool flag = true);

// Prepares this run's log folder under strAppPath/log/Hall, prunes old runs
// and deletes the stale logs. `now` and `pid` can be given by tests. When the
// run folder cannot be created, strLogDir stays empty (lines are held in
// memory, up to a bound), standard error says so once, and the run goes on.
void InitLogFolder();
void InitLogFolder(const std::tm& now, long pid);

// Forgets a run of repeated error lines without writing its count, and the lines
// waiting for a log folder (state reset).
void ResetErrorLog();

// Appends bytes (whole lines) to a log file kept at most maxBytes long: the
// first line that would pass the bound is replaced by cutLine, and the file
// takes nothing more until it is removed or emptied. Never throws.
void AppendCappedLogLine(const std::filesystem::path& file, const std::string& bytes, uintmax_t maxBytes,
                         const std::string& cutLine);

// Deletes parent/folder with its files and its direct sub-folders; ignores failures.
void DeleteFolderTree(std::string_view folder, std::string_view parent);

// Bytes the text takes in code page 936.
int32_t GetTextByteLength(std::string_view s);

// Runs one step of a trapped procedure: a failure is logged under the
// procedure's and module's names and the caller carries on. Returns whether
// the step completed. When bTrapError is off the failure goes to the caller.
bool TrapStep(std::string_view procedure, std::string_view module, FunctionRef<void()> step);
