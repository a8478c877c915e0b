/*
 * Thin wrappers over the platform services: process counting by executable name, a running test
 * built on that count, a file test that also matches the file name without regard to case, and a
 * window restore request.
 */
#include "hall/rooms/Mod_ProcessHelpers.h"

#include <filesystem>

#include "base/Text.h"
#include "platform/ProcessService.h"
#include "platform/WindowMessageBus.h"
#include "platform/WindowSystem.h"

bool Is_File_Exist(const std::string& path, std::string_view name) {
    std::error_code ec;
    const std::filesystem::path p(path);
    if (!std::filesystem::is_regular_file(p, ec)) return false;
    return text::EqualsNoCase(p.filename().string(), std::string(name));
}

int32_t Countproc(const std::string& exeName) { return platform::ProcessService::Current().CountProcesses(exeName); }

bool Exitproc(const std::string& exeName) { return Countproc(exeName) > 0; }

void RestoreWindow(int32_t hWnd) {
    if (hWnd == 0) return;
    if (platform::Window* w = platform::WindowSystem::Get().FromHandle(hWnd)) {
        w->SendMessage(platform::WM_SYSCOMMAND, platform::SC_RESTORE, 0);
        return;
    }
    // A handle with no window object in this process gets the same restore command through the
    // message bus.
    platform::WindowMessageBus::Current().PostMessage(hWnd, platform::WM_SYSCOMMAND, platform::SC_RESTORE, 0);
}
