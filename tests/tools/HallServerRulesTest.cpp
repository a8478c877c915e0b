// The scripted hall server's conditions and connection actions, seen from a
// plain loopback client.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "HallServerClient.h"

namespace {

using namespace hallserver_test;

TEST(HallServerRules, ConditionsOnTheNameAndOnTheNthRequest) {
    auto server = Start(
        "on 19/10/1 text 2 16 banned\n"
        "  reply 19/10/1 \"5;1;1;8;x;\" 5 gone\n"
        "on 19/10/1 nth 2\n"
        "  reply 19/10/1 \"5;1;1;8;x;\" 2 busy\n"
        "on 19/10/1\n"
        "  reply 19/10/23 \"3;8;x;\" hi\n");
    Client c(server->Port());
    ASSERT_TRUE(c.Connected());
    const struct {
        const char* name;
        int small;  // of the answer
    } cases[] = {{"player1", 23}, {"player1", 1}, {"banned", 1}, {"player1", 23}};
    for (const auto& k : cases) {
        c.Send(Frame(1, LoginBody(k.name)));
        EXPECT_EQ(c.SmallsUntilQuiet(), std::vector<int>{k.small}) << k.name;
    }
    EXPECT_EQ(server->Requests().size(), 4u);
}

TEST(HallServerRules, BadConditionsAreRefusedWithTheirLine) {
    for (const char* text : {"on 19/10/1 nth 0\n", "on 19/10/1 text 2\n", "on connect nth 1\n", "on 19/10/1\n  refuse\n",
                             "on 19/10/1\n  drop 3\n"}) {
        hallserver::Script script;
        std::string error;
        EXPECT_FALSE(hallserver::Script::Parse(text, script, &error)) << text;
        EXPECT_NE(error.find("line"), std::string::npos) << text;
    }
}

TEST(HallServerRules, RequestsDuringAPauseAreTakenInAtOnceAndMatchedAfterTheRule) {
    auto server = Start(
        "on 19/10/30 nth 1\n"
        "  pause 8000\n"
        "  reply 19/10/23 \"3;8;x;\" hi\n"
        "on 19/10/30\n"
        "  reply 19/10/1 \"5;1;1;8;x;\" 2 ok\n");
    Client c(server->Port());
    c.Send(Frame(30, Bytes{0}));
    ASSERT_TRUE(server->WaitForRequests(1, 5000));
    c.Send(Frame(30, Bytes{0}));
    // Logged while the first rule still pauses (well before its 8 s end, even
    // on a busy machine), answered after it.
    EXPECT_TRUE(server->WaitForRequests(2, 6000));
    std::vector<int> smalls;
    for (const Bytes& f : c.FramesUntilQuiet(15000, 2)) smalls.push_back(f[13]);
    EXPECT_EQ(smalls, (std::vector<int>{23, 1}));
}

TEST(HallServerRules, RequestsWhileTheClientHoldsBackAWriteAreTakenInAtOnce) {
    // 32 MB the client does not read at first: the write stays blocked.
    auto server = Start(
        "on 19/10/30 nth 1\n"
        "  fill 19/10/201 8192 1\n"
        "  repeat 4000\n"
        "on 19/10/30\n"
        "  reply 19/10/23 \"3;8;x;\" hi\n");
    Client c(server->Port());
    c.Send(Frame(30, Bytes{0}));
    ASSERT_TRUE(server->WaitForRequests(1, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    c.Send(Frame(30, Bytes{0}));
    // The write stays blocked until the client reads, so the request can only
    // be logged by a server that reads meanwhile.
    EXPECT_TRUE(server->WaitForRequests(2, 30000));
    const std::vector<Bytes> frames = c.FramesUntilQuiet(15000, 4001);
    ASSERT_EQ(frames.size(), 4001u);
    EXPECT_EQ(frames.back()[13], 23);
}

TEST(HallServerRules, DropLosesPendingOutputAndRefuseTurnsConnectionsAway) {
    auto server = Start(
        "on 19/10/30 nth 1\n"
        "  reply 19/10/23 \"3;8;x;\" hi\n"
        "  drop\n"
        "on 19/10/30 nth 2\n"
        "  refuse 400\n");
    {
        Client c(server->Port());
        c.Send(Frame(30, Bytes{0}));
        EXPECT_TRUE(c.SmallsUntilQuiet(2000).empty());
        EXPECT_TRUE(c.Closed());
    }
    Client second(server->Port());
    ASSERT_TRUE(second.Connected());
    second.Send(Frame(30, Bytes{0}));
    second.SmallsUntilQuiet(2000);
    ASSERT_TRUE(second.Closed());
    EXPECT_FALSE(Client(server->Port()).Connected());
    // Listening again after the pause.
    bool back = false;
    for (int i = 0; i < 100 && !back; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        back = Client(server->Port()).Connected();
    }
    EXPECT_TRUE(back);
}

}  // namespace
