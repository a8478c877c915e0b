// launch.exe double: starts the hall in its own folder with the version text
// of ver.ini ([ver] ver) as the whole command line, waits for it and returns
// its exit code. The launcher's window-message protocol comes later.
//
//   launch.exe [--hall NAME]     NAME: the hall's executable (default "hall")
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/clsIniFile.h"
#include "platform/ProcessService.h"

int main(int argc, char** argv) {
    std::string hallName = "hall";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--hall" && i + 1 < argc) {
            hallName = argv[++i];
        } else {
            std::fprintf(stderr, "usage: launch.exe [--hall NAME]\n");
            return 2;
        }
    }
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec) return 2;

    clsIniFile ver;
    ver.INIFileName((folder / "ver.ini").string());
    const std::string version = ver.GetIniKey("ver", "ver");
    if (version.empty()) {
        std::fprintf(stderr, "launch.exe: no [ver] ver in %s\n", (folder / "ver.ini").c_str());
        return 2;
    }

    platform::LinuxProcessService processes;
    const pid_t hall = processes.Spawn((folder / hallName).string(), {version}, folder.string());
    if (hall < 0) {
        std::fprintf(stderr, "launch.exe: cannot start %s\n", (folder / hallName).c_str());
        return 2;
    }
    int status = 0;
    if (waitpid(hall, &status, 0) < 0) return 2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
