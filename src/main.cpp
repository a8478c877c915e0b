// The hall client's entry point.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Mod_GameStart.h"
#include "app/frmMain.h"
#include "base/Mod_Game.h"
#include "base/RuntimeError.h"
#include "platform/MessageBox.h"
#include "platform/StartupTrace.h"
#include "platform/TerminationRequest.h"
#include "platform/WindowThreadPump.h"

int main(int argc, char** argv) {
    // First: the video library must find these handlers set and leave them.
    platform::CatchTerminationSignals();
    platform::StartupMark("main entered");
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv[0], ec);
    strAppPath = exe.parent_path().string();
    strExeName = exe.filename().string();
    if (strExeName.size() > 4 && strExeName.compare(strExeName.size() - 4, 4, ".exe") == 0)
        strExeName.resize(strExeName.size() - 4);
    for (int i = 1; i < argc; ++i) {
        if (i > 1) strCommand += ' ';
        strCommand += argv[i];
    }

    platform::SetProgramTitle(kAppTitle);
    // The window thread's pump is never destroyed: globals that outlive main
    // (the network object's socket) still unregister from it at exit.
    static const auto* pump = new std::shared_ptr<platform::MessagePump>(std::make_shared<platform::WindowThreadPump>());
    platform::MessagePump::Install(*pump);
    InstallMainFormEvents();
    try {
        Main();
        // A refusal to start is told apart by the exit status.
        if (StartRefused()) return 1;
    } catch (const RuntimeError& e) {
        // A failure the start procedure does not trap ends the program.
        platform::MsgBox("Run-time error '" + std::to_string(e.Number()) + "':\n\n" + e.Description(), kAppTitle);
        return 1;
    } catch (const std::exception& e) {
        platform::MsgBox(e.what(), kAppTitle);
        return 1;
    }
    return 0;
}
