// Process and file helpers of the hall: the running-process count, the
// restore request to another window and the file test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// True when the file exists at path and its name equals name without regard to case.
bool Is_File_Exist(const std::string& path, std::string_view name);
// Number of running processes with that executable name (0 for "").
int32_t Countproc(const std::string& exeName);
// True when a process with that executable name runs.
bool Exitproc(const std::string& exeName);
// Asks a window (of any process) to restore itself; nothing for handle 0.
void RestoreWindow(int32_t hWnd);
