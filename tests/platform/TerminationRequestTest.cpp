// Termination signals become a request the loops look at; the process lives on.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "platform/TerminationRequest.h"
#include "platform/WindowSystem.h"

namespace {

TEST(TerminationRequest, SigtermSighupAndSigintAreRequestsFromAnyThread) {
    platform::CatchTerminationSignals();
    // Video started after the handlers were set leaves them in place.
    ASSERT_TRUE(platform::WindowSystem::Get().StartVideo());
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        platform::ClearTerminationRequest();
        ASSERT_FALSE(platform::TerminationRequested());
        ASSERT_EQ(raise(sig), 0);
        EXPECT_TRUE(platform::TerminationRequested());
        platform::ClearTerminationRequest();
        std::thread([sig] { kill(getpid(), sig); }).join();
        // Delivered to some thread of the process, at the latest when unblocked.
        for (int i = 0; i < 500 && !platform::TerminationRequested(); ++i) usleep(10000);
        EXPECT_TRUE(platform::TerminationRequested());
    }
    platform::ClearTerminationRequest();
}

TEST(TerminationRequest, AHangupIgnoredAtStartStaysIgnoredWhileTermAndIntAreCaughtAllTheSame) {
    struct Case {
        int sig;
        bool caught;
    };
    const Case cases[] = {{SIGHUP, false}, {SIGTERM, true}, {SIGINT, true}};
    struct sigaction saved[3] {};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (size_t i = 0; i < 3; ++i) sigaction(cases[i].sig, &ignore, &saved[i]);  // as nohup or a shell starts us
    platform::CatchTerminationSignals();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sig);
        platform::ClearTerminationRequest();
        ASSERT_EQ(raise(c.sig), 0);
        EXPECT_EQ(platform::TerminationRequested(), c.caught);
    }
    for (size_t i = 0; i < 3; ++i) sigaction(cases[i].sig, &saved[i], nullptr);
    platform::ClearTerminationRequest();
}

TEST(TerminationRequest, TheSessionsEndFromTheVideoLibraryAsksNoWindow) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    std::vector<platform::WindowMessage> messages;
    platform::WindowSystem::Get().TranslateEvent(quit, messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(platform::TerminationRequested());
    platform::ClearTerminationRequest();
}

}  // namespace
