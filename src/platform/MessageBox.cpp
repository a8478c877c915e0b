#include "platform/MessageBox.h"

#include "platform/Injectable.h"
#include "platform/TerminationRequest.h"

#include <SDL.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

namespace platform {

MessageBox& MessageBox::Current() { return CurrentService<MessageBox, SdlMessageBox>(); }

void MessageBox::Install(std::shared_ptr<MessageBox> service) { InstalledService<MessageBox>() = std::move(service); }

namespace {

// One box on its own thread; shared with that thread, which may outlive Show.
struct ShownBox {
    std::mutex Lock;
    std::condition_variable Closed;
    bool Done = false;
    pid_t Thread = 0;
};

// Ends the box the thread shows. On X11 the library shows it from a process
// it forks and waits for; that thread forks nothing else.
void KillBoxProcesses(pid_t thread) {
    std::ifstream children("/proc/self/task/" + std::to_string(thread) + "/children");
    for (long pid = 0; children >> pid;) kill(static_cast<pid_t>(pid), SIGKILL);
}

}  // namespace

void SdlMessageBox::Show(const std::string& text, const std::string& title) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    // The box blocks in the library's own loop until OK, so it runs on a
    // thread of its own while this one also watches for a termination
    // request, which closes the box as OK would.
    auto box = std::make_shared<ShownBox>();
    std::thread shower([box, text, title] {
        {
            std::lock_guard lock(box->Lock);
            box->Thread = gettid();
        }
        // Fails harmlessly where there is no display (dummy driver).
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr);
        // What the library keeps for this thread (its error text) goes with it.
        SDL_TLSCleanup();
        std::lock_guard lock(box->Lock);
        box->Done = true;
        box->Closed.notify_all();
    });
    std::unique_lock lock(box->Lock);
    while (!box->Done && !TerminationRequested()) box->Closed.wait_for(lock, std::chrono::milliseconds(50));
    // The process may fork the box a moment after the request: look again
    // for a while, then leave a box that will not close to the thread.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!box->Done && std::chrono::steady_clock::now() < giveUp) {
        if (box->Thread != 0) KillBoxProcesses(box->Thread);
        box->Closed.wait_for(lock, std::chrono::milliseconds(10));
    }
    const bool done = box->Done;
    lock.unlock();
    if (done)
        shower.join();
    else
        shower.detach();
}

namespace {
std::string& ProgramTitle() {
    static std::string title;
    return title;
}
}  // namespace

void MsgBox(const std::string& text, const std::string& title) {
    MessageBox::Current().Show(text, title.empty() ? ProgramTitle() : title);
}

void SetProgramTitle(const std::string& title) { ProgramTitle() = title; }

}  // namespace platform
