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

// Whoever starts us may ignore one of them: nohup ignores SIGHUP, a shell
// ignores SIGINT for a script's background job. That one stays ignored; the
// others are caught all the same.
TEST(TerminationRequest, ASignalIgnoredAtStartStaysIgnoredWhileTheOthersAreCaught) {
    const int signals[] = {SIGHUP, SIGTERM, SIGINT};
    struct sigaction saved[3] {};
    for (size_t i = 0; i < 3; ++i) sigaction(signals[i], nullptr, &saved[i]);
    for (const int ignored : signals) {
        SCOPED_TRACE(ignored);
        for (const int sig : signals) {
            struct sigaction start {};
            start.sa_handler = sig == ignored ? SIG_IGN : SIG_DFL;
            sigaction(sig, &start, nullptr);
        }
        platform::CatchTerminationSignals();
        for (const int sig : signals) {
            SCOPED_TRACE(sig);
            platform::ClearTerminationRequest();
            ASSERT_EQ(raise(sig), 0);
            EXPECT_EQ(platform::TerminationRequested(), sig != ignored);
        }
    }
    for (size_t i = 0; i < 3; ++i) sigaction(signals[i], &saved[i], nullptr);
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
