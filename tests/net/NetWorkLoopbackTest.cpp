// The connection class against the scripted hall server on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "hallserver/HallServer.h"
#include "net/Mod_MsgFunc.h"
#include "net/NW_clsNetWork.h"
#include "platform/Clock.h"
#include "platform/MessagePump.h"
#include "platform/TcpSocket.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A script line for the hall server: reply to 19/10/1 with a 37-byte body laid out by the quoted
// schema, carrying 0, 10001 and a 32-character text.
constexpr const char* kLoginReply =
    "  reply 19/10/1 \"37;1;1;1;4;2;32;\" 0 10001 0123456789abcdef0123456789abcdef\n";
// Login fields separated by NUL characters: "0", "0", "player1", two 32-character texts and "3".
constexpr char kLoginFields[] =
    "0\0"
    "0\0player1\0"
    "0123456789abcdef0123456789abcdef\0"
    "fedcba9876543210fedcba9876543210\0"
    "3";
// sizeof counts the array's closing NUL. Dropping it and passing the length keeps the embedded
// NULs, which a C-string constructor would stop at.
const std::string kLogin(kLoginFields, sizeof(kLoginFields) - 1);

// One handler call. raw is true for ReceiveMessageEx, which fills body, and false for
// ReceiveMessage, which fills texts; seq is the frame's sequence.
struct Event {
    int game, big, small;
    int seq;
    bool raw;
    Bytes body;
    std::vector<std::string> texts;
    std::string Key() const {
        return std::to_string(game) + "/" + std::to_string(big) + "/" + std::to_string(small);
    }
};

class NetWorkLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // initMSG fills the shared command tables, which decide whether a reply reaches
        // ReceiveMessage as text fields or ReceiveMessageEx as bytes.
        initMSG();
        net.ReceiveMessage = [this](int16_t g, int16_t b, int16_t s, int32_t q, std::vector<std::string>& m) {
            events.push_back({g, b, s, q, false, {}, m});
        };
        net.ReceiveMessageEx = [this](int16_t g, int16_t b, int16_t s, int32_t q, Bytes& m) {
            events.push_back({g, b, s, q, true, m, {}});
            // onRaw runs after the event is stored, so a hook already finds its own event in
            // events.
            if (onRaw) onRaw(events.back());
        };
    }

    void StartServer(const std::string& text) {
        std::string error;
        // StartScript returns null and fills error when the script does not parse, and the
        // assertion stops the test there.
        server = hallserver::HallServer::StartScript(text, &error);
        ASSERT_TRUE(server) << error;
    }

    void Connect() {
        // The socket is built on the shared pump, so its arrivals are handled only while the pump
        // runs. ConnectEx only starts connecting, hence the wait for kSckConnected.
        net.SetSocketControl(std::make_shared<platform::TcpSocket>(*pump));
        net.ConnectEx("127.0.0.1", server->Port(), 0);
        ASSERT_TRUE(PumpUntil([&] { return net.GetConnectState() == platform::kSckConnected; }));
    }

    // Runs the pump until the condition holds; false after a bounded wait.
    template <typename Pred>
    bool PumpUntil(Pred done, int timeoutMs = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            // WaitMsg blocks up to 10 ms for a message and DoEvents dispatches what came, so the
            // condition is checked at least every 10 ms plus handler time.
            pump->WaitMsg(10);
            pump->DoEvents();
        }
        return true;
    }

    // SendMessage returns the connection state after the send, which is kSckConnected when the
    // frame went out.
    int16_t SendLogin() { return net.SendMessage(19, 10, 1, 0, kLogin, 0); }
    int16_t SendKeepAlive() { return net.SendMessage(19, 10, 30, 0, "0", 0); }

    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const auto& e : events) keys.push_back(e.Key());
        return keys;
    }

    // pump and scopedPump are declared before net, so they are destroyed after it and the pump
    // outlives the connection that uses it.
    std::shared_ptr<platform::QueuePump> pump = std::make_shared<platform::QueuePump>();
    platform::ScopedPump scopedPump{pump};
    NW_clsNetWork net;
    std::unique_ptr<hallserver::HallServer> server;
    std::vector<Event> events;
    std::function<void(const Event&)> onRaw;
};

TEST_F(NetWorkLoopbackTest, LoginRequestAndReply) {
    StartServer(hallserver::Script::DefaultText());
    Connect();
    EXPECT_EQ(SendLogin(), platform::kSckConnected);
    ASSERT_TRUE(server->WaitForRequests(1, 5000));
    const hallserver::Request req = server->Requests()[0];
    // 102 bytes: the 16-byte header and the 86-byte login body.
    EXPECT_EQ(req.frame.size(), 16u + 86u);
    EXPECT_EQ((std::vector<int>{req.gameType, req.big, req.small}), (std::vector<int>{19, 10, 1}));
    // Body byte 2, where the name field starts, is frame byte 18; "player1" fills seven bytes from
    // there.
    EXPECT_EQ(std::string(req.frame.begin() + 18, req.frame.begin() + 25), "player1");

    // The built-in script follows the login with the base information, a
    // ranking, the lottery state, the shop and reclaim lists and the goods held.
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 7; }));
    ASSERT_EQ(Keys(), (std::vector<std::string>{"19/10/1", "19/10/3", "19/10/10", "19/10/9", "19/10/6", "19/10/6",
                                                "19/10/7"}));
    // Whether an event is raw follows from the tables initMSG filled: the login and 19/10/3
    // replies come as bytes, the ranking as text fields.
    ASSERT_TRUE(events[0].raw);
    EXPECT_TRUE(events[1].raw);
    EXPECT_FALSE(events[2].raw);
    EXPECT_EQ(events[2].texts,
              (std::vector<std::string>{"3", "富翁", "9000000", "高手", "5000000", "新人", "100000"}));
    EXPECT_EQ(events[0].body.size(), 38u);  // 37 body bytes and the added 0
    std::vector<std::string> fields;
    // Decoding the raw body by the reply's schema: 1 byte gives 0, 4 bytes give 10001, then 32
    // bytes of text.
    Get_MsgStr("1;1;1;4;2;32;", events[0].body, fields);
    EXPECT_EQ(fields, (std::vector<std::string>{"0", "10001", "0123456789abcdef0123456789abcdef"}));
}

TEST_F(NetWorkLoopbackTest, ReplySplitOverSeveralArrivals) {
    // The server sends 5 bytes, then 20 more, then the rest, each part only
    // after the client's next request: three separate arrivals.
    StartServer(std::string("on 19/10/1\n") + kLoginReply + "  send 5\n  await\n  send 20\n  await\n");
    Connect();
    SendLogin();
    // 5 bytes are fewer than the 16-byte header, so nothing is handed on.
    ASSERT_TRUE(PumpUntil([&] { return net.RecvBuffered() == 5; }));
    EXPECT_TRUE(events.empty());
    SendKeepAlive();
    // 25 bytes hold a complete header, but the 37-byte body is still short, so the frame keeps
    // waiting.
    ASSERT_TRUE(PumpUntil([&] { return net.RecvBuffered() == 25; }));
    EXPECT_TRUE(events.empty());
    SendKeepAlive();
    ASSERT_TRUE(PumpUntil([&] { return !events.empty(); }));
    EXPECT_EQ(Keys(), std::vector<std::string>{"19/10/1"});
    EXPECT_EQ(events[0].body[1], 0x11);  // 10001 = 0x2711, low byte first
    // Once the frame is handed on, the receive buffer keeps none of it.
    EXPECT_EQ(net.RecvBuffered(), 0);
}

TEST_F(NetWorkLoopbackTest, StreamsOfRepliesAndGarbage) {
    const std::string notice = "  reply 19/10/13 \"9;1;1;1;8;\" 1 123456789\n";
    const std::string decoded = "  reply 19/10/11 \"5;1;1;1;4;\" 1 300\n";
    struct Case {
        const char* name;
        std::string output;
        std::vector<std::string> keys;
    } cases[] = {
        {"two replies in one write", kLoginReply + notice, {"19/10/1", "19/10/13"}},
        {"garbage up to the next marker", "  raw 00FF01 41424344454647484950515253545556 FF00\n" + std::string(kLoginReply),
         {"19/10/1"}},
        {"bad header between replies", kLoginReply + std::string("  raw FFFF0500 0000 0000 0A00 1300 000B 0000\n") + decoded,
         {"19/10/1", "19/10/11"}},
    };
    // In the second case the lone 0xFF and the trailing FF 00 are no marker pair, so scanning goes
    // on to the real reply. In the third case the header announces length 5, below the 16-byte
    // minimum, and is skipped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // A new server for each case. Connect reconnects the same net, whose receive buffer starts
        // empty again.
        StartServer("on 19/10/1\n" + c.output);
        Connect();
        SendLogin();
        ASSERT_TRUE(PumpUntil([&] { return events.size() >= c.keys.size(); }));
        PumpUntil([] { return false; }, 50);  // nothing further arrives
        EXPECT_EQ(Keys(), c.keys);
        EXPECT_EQ(net.RecvBuffered(), 0);
        // Stopping the server ends this case's connection before the next case starts.
        server.reset();
    }
    // The last case ends with the 19/10/11 reply, decoded into 1 and 300.
    EXPECT_EQ(events.back().texts, (std::vector<std::string>{"1", "300"}));
}

TEST_F(NetWorkLoopbackTest, SendFromInsideAReceiveHandler) {
    StartServer(std::string("on 19/10/1\n") + kLoginReply + "on 19/10/30\n  reply 19/10/13 \"9;1;1;1;8;\" 1 42\n");
    Connect();
    int16_t sentFromHandler = -1;
    onRaw = [&](const Event& e) {
        // Sends from inside the login reply's handler. The keep-alive makes the server answer with
        // 19/10/13.
        if (e.small == 1) sentFromHandler = SendKeepAlive();
    };
    SendLogin();
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 2; }));
    // The nested send returns kSckConnected, so it went out while a receive was in progress.
    EXPECT_EQ(sentFromHandler, platform::kSckConnected);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"19/10/1", "19/10/13"}));
    ASSERT_TRUE(server->WaitForRequests(2, 5000));
    // The second request the server saw is the keep-alive sent from the handler.
    EXPECT_EQ(server->Requests()[1].small, 30);
    // InReceive is false once the handler and the delivery around it have returned.
    EXPECT_FALSE(net.InReceive());
}

TEST_F(NetWorkLoopbackTest, AWaitInsideAHandlerCostsWhatAnIdleWaitCosts) {
    // A handler runs a window's wait loop (as a modal window does) while the
    // server's next reply lies unread in the socket: each wait lasts its 10 ms
    // instead of ending at once, and the reply is handed on afterwards.
    StartServer(std::string("on 19/10/1\n") + kLoginReply + "on 19/10/30\n  reply 19/10/13 \"9;1;1;1;8;\" 1 42\n");
    auto control = std::make_shared<platform::TcpSocket>(*pump);
    net.SetSocketControl(control);
    net.ConnectEx("127.0.0.1", server->Port(), 0);
    ASSERT_TRUE(PumpUntil([&] { return net.GetConnectState() == platform::kSckConnected; }));
    int waits = 0;
    bool replyUnread = false;
    std::vector<std::string> keysInside;
    onRaw = [&](const Event& e) {
        if (e.small != 1) return;
        SendKeepAlive();
        using Clock = std::chrono::steady_clock;
        // Sleeps without running the pump until the server's reply to the keep-alive sits in the
        // socket, for at most 10 seconds, so that the wait loop below starts with data unread.
        for (const auto until = Clock::now() + std::chrono::seconds(10);
             control->BytesWaiting() == 0 && Clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        replyUnread = control->BytesWaiting() > 0;
        // Counts WaitMsg rounds over 300 ms. If the unread socket data made each wait end at once,
        // the count would run far past 60.
        for (const auto end = Clock::now() + std::chrono::milliseconds(300); Clock::now() < end; ++waits) {
            pump->WaitMsg(10);
            pump->DoEvents();
        }
        // Taken before the handler returns: the 19/10/13 reply must not be handed on from inside
        // this loop.
        keysInside = Keys();
    };
    SendLogin();
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 2; }));
    EXPECT_TRUE(replyUnread);
    EXPECT_LE(waits, 60) << "waits of 10 ms in 300 ms";
    EXPECT_EQ(keysInside, std::vector<std::string>{"19/10/1"});
    EXPECT_EQ(Keys(), (std::vector<std::string>{"19/10/1", "19/10/13"}));
}

TEST_F(NetWorkLoopbackTest, ServerCloseIsReportedByTheNextSend) {
    StartServer(std::string("on 19/10/1\n") + kLoginReply + "  close\n");
    Connect();
    SendLogin();
    // The reply is delivered before the close shows in the state.
    ASSERT_TRUE(PumpUntil([&] { return net.GetConnectState() != platform::kSckConnected; }));
    EXPECT_EQ(Keys(), std::vector<std::string>{"19/10/1"});
    // After the peer's close the state reads kSckClosing, not closed.
    EXPECT_EQ(net.GetConnectState(), platform::kSckClosing);

    platform::ScopedClock fakeTime(std::make_shared<platform::FakeClock>());  // the 1,000 ms wait passes at once
    events.clear();
    // The send reports the loss instead of sending. The event 0/1/99 carries the state, 8, as its
    // only text.
    EXPECT_EQ(SendKeepAlive(), platform::kSckClosing);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Key(), "0/1/99");
    EXPECT_EQ(events[0].texts, std::vector<std::string>{"8"});
    // A second send after the loss raises no second report, and neither send reaches the server.
    EXPECT_EQ(SendKeepAlive(), platform::kSckClosing);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(server->Requests().size(), 1u);
}

TEST_F(NetWorkLoopbackTest, FramesOfExactly8192BytesBothWays) {
    // A request of one 8176-byte text field, so that body and header together make 8192 bytes, the
    // largest frame.
    net.AddSendCmd(19, 10, 200, "8176;2;8176;");
    net.AddRecvCmd(19, 10, 201, "1;1;");
    // "fill" answers with an 8192-byte 19/10/201 frame whose body bytes are all 65.
    StartServer("on 19/10/200\n  fill 19/10/201 8192 65\n");
    Connect();
    EXPECT_EQ(net.SendMessage(19, 10, 200, 0, std::string(8176, 'x'), 0), platform::kSckConnected);
    ASSERT_TRUE(server->WaitForRequests(1, 5000));
    EXPECT_EQ(server->Requests()[0].frame.size(), 8192u);
    ASSERT_TRUE(PumpUntil([&] { return !events.empty(); }));
    EXPECT_EQ(Keys(), std::vector<std::string>{"19/10/201"});
    // 8176 body bytes plus the added 0.
    EXPECT_EQ(events[0].body.size(), 8177u);
    EXPECT_EQ(events[0].body[8175], 65);
    // The command tables are shared by all tests, so both entries are removed again.
    net.AddSendCmd(19, 10, 200, "");
    net.AddRecvCmd(19, 10, 201, "");
}

// Bursts far larger than the receive ring, written by the server as fast as
// the socket takes them: every frame arrives once and in order, and the
// connection stays up.
TEST_F(NetWorkLoopbackTest, BurstsLargerThanTheReceiveRing) {
    net.AddRecvCmd(19, 10, 201, "1;1;");
    // A fixed seed keeps the garbage the same on every run.
    std::mt19937 rng(15);
    const auto garbage = [&](size_t n) {  // hex of random bytes without the marker 0xFF
        static const char* hex = "0123456789ABCDEF";
        std::string text = "  raw ";
        for (size_t i = 0; i < n; ++i) {
            // % 255 yields 0 to 254, so 0xFF, the marker byte, never appears in the garbage.
            const unsigned b = rng() % 255;
            text += hex[b >> 4];
            text += hex[b & 15];
        }
        return text + "\n";
    };
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> expected;  // key, sequence and first field or body byte
    };
    std::vector<Case> cases(3);
    cases[0].name = "10,000 small replies back to back";
    cases[1].name = "one write of 1 MB";
    cases[2].name = "1 MB of garbage with replies between";
    for (int i = 0; i < 10000; ++i) {  // 21 bytes each, 210,000 in all
        // replyseq sets the frame's sequence. Each reply is 16 header bytes and a 5-byte body, and
        // it decodes to 1 and i.
        cases[0].script += "  replyseq " + std::to_string(i) + " 19/10/11 \"5;1;1;1;4;\" 1 " + std::to_string(i) + "\n";
        cases[0].expected.push_back("19/10/11#" + std::to_string(i) + "=1," + std::to_string(i));
    }
    for (int i = 0; i < 128; ++i) {  // 128 frames of 8,192 bytes
        cases[1].script += "  fill 19/10/201 8192 " + std::to_string(i) + "\n";
        // Raw frames: the expected text is sequence 0 and the first body byte, which is the fill
        // value i.
        cases[1].expected.push_back("19/10/201#0=" + std::to_string(i));
    }
    for (int i = 0; i < 64; ++i) {  // 64 runs of 16 KB garbage, each followed by a reply
        cases[2].script += garbage(16384);
        cases[2].script += "  replyseq " + std::to_string(i) + " 19/10/11 \"5;1;1;1;4;\" 1 " + std::to_string(i) + "\n";
        cases[2].expected.push_back("19/10/11#" + std::to_string(i) + "=1," + std::to_string(i));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        StartServer("on 19/10/1\n" + c.script);
        Connect();
        SendLogin();
        // Ends early if the connection drops, so that a lost connection fails the size check below
        // instead of waiting the full 20 seconds.
        PumpUntil([&] {
            return events.size() >= c.expected.size() || net.GetConnectState() != platform::kSckConnected;
        }, 20000);
        ASSERT_EQ(events.size(), c.expected.size())
            << events.size() << " events, state " << net.GetConnectState();
        PumpUntil([] { return false; }, 50);  // nothing further arrives
        std::vector<std::string> got;
        for (const auto& e : events) {
            // Raw events are compared by their first body byte, decoded ones by both text fields.
            std::string first = e.raw ? std::to_string(e.body.at(0)) : e.texts.at(0) + "," + e.texts.at(1);
            got.push_back(e.Key() + "#" + std::to_string(e.seq) + "=" + first);
        }
        EXPECT_EQ(got, c.expected);
        // The connection is still up after the burst.
        EXPECT_EQ(net.GetConnectState(), platform::kSckConnected);
        EXPECT_EQ(net.RecvBuffered(), 0);
        server.reset();
    }
    net.AddRecvCmd(19, 10, 201, "");
}

TEST(HallServerRun, ReturnsAtOnceWithoutAListeningSocket) {
    hallserver::Script script;
    ASSERT_TRUE(hallserver::Script::Parse(hallserver::Script::DefaultText(), script, nullptr));
    // The server is built from a parsed script but never started listening, which is the case Run
    // must return from.
    hallserver::HallServer server(std::move(script));
    // Run goes on another thread, so the test can time it out instead of hanging.
    auto run = std::async(std::launch::async, [&] { server.Run(); });
    const bool returned = run.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    server.Stop();  // ends a server that kept spinning, so that the test itself ends
    EXPECT_TRUE(returned);
}

TEST(HallServerScript, RejectsMistakesByLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"reply 19/10/1 \"1;1;1;\" 0\n", "line 1: 'reply' before the first 'on'"},
        {"on 19/10\n", "line 1: bad key '19/10'"},
        {"on 19/10/1\n  reply 19/10/1 \"1;1;1;\" 256\n", "line 2: the fields do not fit the schema '1;1;1;'"},
        {"on 19/10/1\n  raw 0G\n", "line 2: raw needs hex bytes"},
        {"on connect\n  frobnicate\n", "line 2: unknown word 'frobnicate'"},
        {"on 19/10/14 where \"6;1;1;2;5;\" 2=x\n", "line 1: bad field test '2=x'"},
        {"on 19/10/14 where \"6;1;1;2;5;\" 0=x\n", "line 1: bad number in '0=x'"},
        {"on 19/10/14 where \"6;1;z;\"\n", "line 1: bad schema '6;1;z;'"},
        {"on connect where \"6;1;1;\" 0=1\n", "line 1: on connect takes no conditions"},
        // Reply fields from the request, goods declarations and goods actions.
        {"on 19/10/4\n  reply 19/10/4 \"4;1;4;\" $0\n", "line 2: '$0' names no number or text field of the rule's where schema"},
        {"on 19/10/4 where \"4;1;4;\"\n  reply 19/10/4 \"4;1;4;\" $1\n",
         "line 2: '$1' names no number or text field of the rule's where schema"},
        {"on 19/10/4 where \"4;1;4;\"\n  reply 19/10/23 \"8;8;x;\" $0\n",
         "line 2: '$0' needs a number or text field of the reply's schema"},
        {"on 19/10/4 where\n", "line 1: where needs a schema"},
        {"on 19/10/4\ngold 5\n", "line 2: 'gold' only before the first 'on'"},
        {"shop 101\n", "line 1: 'shop' takes ID PRICE"},
        {"recipe 1 2 3\n", "line 1: 'recipe' takes ID MATERIAL COUNT PRODUCT [MADE]"},
        {"goods 101 -1\n", "line 1: bad number '-1'"},
        {"on 19/10/12\n  give 105\n", "line 2: give needs a goods id and a count"},
        {"on 19/10/7\n  warehouse 1\n", "line 2: warehouse takes nothing"},
    };
    for (const auto& c : cases) {
        hallserver::Script script;
        std::string error;
        // Each case must fail to parse and give exactly the expected message, with its line.
        EXPECT_FALSE(hallserver::Script::Parse(c.text, script, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
