// Send and receive paths of the connection class over a fake socket control:
// arrivals are injected, sent frames are read back.
//
// Sections: Receive path | Send path
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/Mod_Game.h"
#include "net/Mod_MsgFunc.h"
#include "net/NW_MsgInfo.h"
#include "net/NW_clsNetWork.h"
#include "platform/Clock.h"
#include "platform/MessagePump.h"
#include "platform/TcpSocket.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a frame through BuildFrame, then writes the sequence into bytes 4-5 by hand, low byte
// first, because the builder leaves them zero.
Bytes Frame(int game, int big, int small, const Bytes& body, int seq = 0) {
    MsgInfo info;
    info.cmdGameType = static_cast<int16_t>(game);
    info.cmdBType = static_cast<int16_t>(big);
    // Only value is set for the small command. The events naming 11 or 30 show that it is what
    // lands in byte 13.
    info.value = static_cast<uint8_t>(small);
    // BuildFrame refuses a length that differs from the body size plus 16.
    info.msgLength = static_cast<int32_t>(body.size()) + 16;
    Bytes frame;
    EXPECT_TRUE(BuildFrame(info, body, frame));
    frame[4] = static_cast<uint8_t>(seq & 0xFF);
    frame[5] = static_cast<uint8_t>(seq >> 8);
    return frame;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One raised event, written as text so that sequences compare easily.
std::string Describe(int g, int b, int s, int seq, const std::vector<std::string>& texts) {
    std::string d = "M " + std::to_string(g) + "/" + std::to_string(b) + "/" + std::to_string(s) + "#" +
                    std::to_string(seq);
    for (const auto& t : texts) d += " [" + t + "]";
    return d;
}
// Raw events show the body size, up to four leading bytes and the last byte. That is enough to
// tell frames apart without printing 8,000 bytes.
std::string Describe(int g, int b, int s, int seq, const Bytes& body) {
    std::string d = "X " + std::to_string(g) + "/" + std::to_string(b) + "/" + std::to_string(s) + "#" +
                    std::to_string(seq) + " n=" + std::to_string(body.size());
    for (size_t i = 0; i < body.size() && i < 4; ++i) d.append(" ").append(std::to_string(body[i]));
    if (!body.empty()) d.append(" last=").append(std::to_string(body.back()));
    return d;
}

// A decoded reply (19/10/11 "1;1;1;4;"), a raw one (19/10/30, registered) and
// one that no table knows (19/10/99).
const Bytes kDecoded = Frame(19, 10, 11, {1, 0x2C, 0x01, 0, 0}, 7);
// Its body {0} is handed on as two bytes, 0 and an added 0. Sequence 65535 shows that both
// sequence bytes are read.
const Bytes kRaw = Frame(19, 10, 30, {0}, 65535);
// 19/10/99 is in neither table, so this frame is consumed without an event.
const Bytes kUnknown = Frame(19, 10, 99, {1, 2, 3});
// 0x012C read little-endian is 300.
const std::string kDecodedEvent = "M 19/10/11#7 [1] [300]";
const std::string kRawEvent = "X 19/10/30#65535 n=2 0 0 last=0";

class NetWorkPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registering 19/10/30 as "1;1;" sends kRaw to ReceiveMessageEx. TearDown removes it
        // because the tables are shared between tests.
        AddRecvCmd(19, 10, 30, "1;1;");
        net.SetSocketControl(sock);
        net.ReceiveMessage = [this](int16_t g, int16_t b, int16_t s, int32_t seq, std::vector<std::string>& m) {
            events.push_back(Describe(g, b, s, seq, m));
            if (onMessage) onMessage();
        };
        net.ReceiveMessageEx = [this](int16_t g, int16_t b, int16_t s, int32_t seq, Bytes& m) {
            events.push_back(Describe(g, b, s, seq, m));
        };
        // No network is used: arrivals come through sock->Arrive and sent frames collect in
        // sock->sent.
        net.ConnectEx("127.0.0.1", 9527, 0);
    }
    void TearDown() override { AddRecvCmd(19, 10, 30, ""); }

    // Runs are bounded in time too: a clock that moves only when told keeps a
    // slow machine from ending a run early.
    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    platform::ScopedClock scopedClock{clock};
    std::shared_ptr<platform::QueuePump> pump = std::make_shared<platform::QueuePump>();
    platform::ScopedPump scopedPump{pump};
    std::shared_ptr<platform::FakeTcpSocket> sock = std::make_shared<platform::FakeTcpSocket>();
    NW_clsNetWork net;
    std::vector<std::string> events;
    std::function<void()> onMessage;
};

// ---- Receive path -------------------------------------------------------------------

struct StreamCase {
    const char* name;
    std::vector<Bytes> arrivals;
    std::vector<std::string> expected;
    // Bytes still in the receive ring after all arrivals.
    int32_t leftBuffered;
};

TEST_F(NetWorkPathTest, ExtractsFramesFromArrivals) {
    Bytes garbage{0x00, 0xFF, 0x01};
    // Marker, then length 5, below the 16-byte minimum.
    Bytes badLength{0xFF, 0xFF, 0x05, 0x00, 0, 0, 0, 0, 10, 0, 19, 0, 0, 11, 0, 0};
    // Length 0xFFFF, that is 65535, far above 8192.
    Bytes huge{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 10, 0, 19, 0, 0, 11, 0, 0};
    // Length 16, but byte 9 is 1.
    Bytes bigCommand{0xFF, 0xFF, 0x10, 0x00, 0, 0, 0, 0, 10, 1, 19, 0, 0, 11, 0, 0};
    Bytes twoFrames = Cat({kDecoded, kRaw});
    // "Header complete, body short" leaves 20 of kDecoded's 21 bytes. A bad header is dropped from
    // the front and scanning resumes, so a frame right behind it is still found. A 0xFF at the end
    // of an arrival is kept until the next arrival shows its second marker byte, and 40 bytes with
    // no marker are all dropped.
    std::vector<StreamCase> cases = {
        {"two frames in one arrival", {twoFrames}, {kDecodedEvent, kRawEvent}, 0},
        {"split over two arrivals", {Bytes(kDecoded.begin(), kDecoded.begin() + 9), Bytes(kDecoded.begin() + 9, kDecoded.end())},
         {kDecodedEvent}, 0},
        {"15 bytes wait", {Bytes(kDecoded.begin(), kDecoded.begin() + 15)}, {}, 15},
        {"header complete, body short", {Bytes(kDecoded.begin(), kDecoded.end() - 1)}, {}, 20},
        {"garbage before a frame", {Cat({garbage, kDecoded})}, {kDecodedEvent}, 0},
        {"bad length 5 costs two bytes", {Cat({badLength, kRaw})}, {kRawEvent}, 0},
        {"announced 65535 is bad at once", {Cat({huge, kRaw})}, {kRawEvent}, 0},
        {"byte 9 not 0", {Cat({bigCommand, kDecoded})}, {kDecodedEvent}, 0},
        {"unknown command consumed, next delivered", {Cat({kUnknown, kRaw})}, {kRawEvent}, 0},
        {"marker split after garbage", {Cat({Bytes(20, 0x41), Bytes{0xFF}}), Bytes(kRaw.begin() + 1, kRaw.end())},
         {kRawEvent}, 0},
        {"no marker at all", {Bytes(40, 0x41)}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // ConnectEx at each case's start also empties the ring, so leftovers never reach the next
        // case.
        net.ConnectEx("127.0.0.1", 9527, 0);
        for (const Bytes& a : c.arrivals) sock->Arrive(a);
        // Arrive handles the arrival within the call: the events are already recorded when it
        // returns.
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(net.RecvBuffered(), c.leftBuffered);
        EXPECT_FALSE(net.InReceive());
    }
}

TEST_F(NetWorkPathTest, EverySplitOfAStreamGivesTheSameEvents) {
    // The stream holds a lone 0xFF before the first frame, an unknown command and an FF 00 pair
    // that is no marker, around three frames that raise events.
    Bytes stream = Cat({Bytes{0xFF, 1, 2}, kDecoded, kUnknown, Bytes{0xFF, 0x00}, kRaw, kDecoded});
    sock->Arrive(stream);
    const std::vector<std::string> whole = events;
    ASSERT_EQ(whole.size(), 3u);
    // Each cut splits the stream into two arrivals, from a single leading byte up to one byte
    // short of the end.
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        events.clear();
        net.ConnectEx("127.0.0.1", 9527, 0);
        sock->Arrive(Bytes(stream.begin(), stream.begin() + static_cast<long>(cut)));
        sock->Arrive(Bytes(stream.begin() + static_cast<long>(cut), stream.end()));
        ASSERT_EQ(events, whole) << "cut at " << cut;
    }
    events.clear();
    net.ConnectEx("127.0.0.1", 9527, 0);
    // Last, one arrival for each byte.
    for (uint8_t b : stream) sock->Arrive({b});
    EXPECT_EQ(events, whole);
}

TEST_F(NetWorkPathTest, LargeArrivalsAreProcessedAtOnce) {
    // A frame of the largest size, alone and with a small one behind it.
    Bytes body(8176, 0x41);
    Bytes big = Frame(19, 10, 30, body);
    // 16 header bytes plus 8176 body bytes, the largest frame the reader accepts.
    ASSERT_EQ(big.size(), 8192u);
    sock->Arrive(big);
    ASSERT_EQ(events.size(), 1u);
    // 8177 bytes: the 8176 body bytes of 65 and an added 0.
    EXPECT_EQ(events[0], "X 19/10/30#0 n=8177 65 65 65 65 last=0");
    events.clear();
    sock->Arrive(Cat({big, kDecoded}));
    EXPECT_EQ(events.size(), 2u);
    // The frame behind the largest one is handed on from the same arrival.
    EXPECT_EQ(net.RecvBuffered(), 0);
}

TEST_F(NetWorkPathTest, FrameRunningPastTheRingEndIsIntact) {
    // 24 frames of 8,192 bytes and one of 8,182 leave the read position at 204,790.
    Bytes full = Frame(19, 10, 30, Bytes(8176, 1));
    for (int i = 0; i < 24; ++i) sock->Arrive(full);
    // 8166 body bytes make an 8182-byte frame.
    sock->Arrive(Frame(19, 10, 30, Bytes(8166, 2)));
    ASSERT_EQ(events.size(), 25u);
    events.clear();
    Bytes body{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0xAA, 0xBB, 0xCC, 0xDD};
    // The next frame: 16 header bytes and 14 body bytes, read from where the read position stood.
    sock->Arrive(Frame(19, 10, 30, body, 42));
    ASSERT_EQ(events.size(), 1u);
    // The body comes out whole and in order, 15 bytes with the added 0.
    EXPECT_EQ(events[0], "X 19/10/30#42 n=15 9 8 7 6 last=0");
}

TEST_F(NetWorkPathTest, BurstIsDeliveredInBoundedRunsOnceAndInOrder) {
    testing_support::TempDir dir;
    // Log output goes to a temporary directory, so the check at the end shows that no line was
    // logged.
    strLogDir = dir.str();
    // 10,000 replies (210,000 bytes, more than the ring holds) wait in the
    // socket at once; handlers cost nothing, or 3 ms each.
    const int kFrames = 10000;
    Bytes burst;
    for (int i = 1; i <= kFrames; ++i) {
        const Bytes f = Frame(19, 10, 11, {1, 0x2C, 0x01, 0, 0}, i);
        burst.insert(burst.end(), f.begin(), f.end());
    }
    // 21 bytes per reply: 16 header bytes and 5 body bytes.
    const int32_t frameSize = static_cast<int32_t>(kDecoded.size());
    struct Case {
        int64_t handlerMs;
        int mostPerRun;
    } cases[] = {{0, NW_clsNetWork::kRunFrames}, {3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("handler of " + std::to_string(c.handlerMs) + " ms");
        events.clear();
        net.ConnectEx("127.0.0.1", 9527, 0);
        // What the ring and the socket held when each frame was handed on.
        std::vector<std::pair<int32_t, size_t>> seen;
        onMessage = [&] {
            // Records the ring and the socket's unread bytes at each frame handed on, then moves
            // the fake clock by the handler's cost.
            seen.emplace_back(net.RecvBuffered(), sock->waiting.size());
            clock->Advance(c.handlerMs);
        };
        int runs = 0, most = 0;
        size_t before = 0;
        // The first run happens inside Arrive; each pump message after it continues the frame
        // loop.
        sock->Arrive(burst);
        // Each dispatch of the pump is one run; the frame loop goes on between them.
        do {
            // Frames handed on since the previous round, which is the last run.
            most = std::max(most, static_cast<int>(events.size() - before));
            before = events.size();
            ++runs;
        } while (pump->PeekMsg() && runs < 100000);
        EXPECT_LE(most, c.mostPerRun);
        // 10,000 frames at no more than mostPerRun each need at least that many runs.
        EXPECT_GE(runs, kFrames / c.mostPerRun);
        EXPECT_TRUE(sock->waiting.empty());
        EXPECT_EQ(net.RecvBuffered(), 0);
        EXPECT_FALSE(net.RunPending());
        ASSERT_EQ(events.size(), static_cast<size_t>(kFrames));
        const std::vector<std::string> fields{"1", "300"};
        int inOrder = 0;
        // Counts the leading events that match sequence 1, 2, 3 and so on, so a failure names the
        // first event out of place.
        while (inOrder < kFrames && events[static_cast<size_t>(inOrder)] == Describe(19, 10, 11, inOrder + 1, fields))
            ++inOrder;
        EXPECT_EQ(inOrder, kFrames) << events[static_cast<size_t>(std::min(inOrder, kFrames - 1))];
        // The socket is read only once every whole frame taken before is handed on.
        for (size_t k = 1; k < seen.size(); ++k) {
            if (seen[k].second != seen[k - 1].second) {
                // When the socket's unread count changed between two frames, it was read in
                // between, and the ring then held less than one 21-byte frame.
                ASSERT_LT(seen[k - 1].first, frameSize) << "socket read with frames waiting, at frame " << k;
            }
        }
    }
    // Cleared before the check, so later tests write no log here.
    strLogDir.clear();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.str()) / "log.corvanalog"));
}

TEST_F(NetWorkPathTest, OneWindowMessageRunsAfterEachFrame) {
    std::vector<std::string> order;
    onMessage = [&] { order.push_back("frame"); };
    // Three window messages wait in the pump before the frames arrive.
    for (int i = 1; i <= 3; ++i) pump->Post([&order, i] { order.push_back("window " + std::to_string(i)); });
    sock->Arrive(Cat({kDecoded, kDecoded}));
    // After each frame one window message runs, so two frames let two of the three through.
    EXPECT_EQ(order, (std::vector<std::string>{"frame", "window 1", "frame", "window 2"}));
    // The third window message is still queued.
    EXPECT_EQ(pump->Pending(), 1u);
}

TEST_F(NetWorkPathTest, ControlOutlivingTheConnectionRaisesNothingIntoIt) {
    auto shared = std::make_shared<platform::FakeTcpSocket>();
    {
        NW_clsNetWork shortLived;
        shortLived.SetSocketControl(shared);
        shortLived.ConnectEx("127.0.0.1", 9527, 0);
        ASSERT_TRUE(shared->DataArrival);
    }
    // Destroying the connection clears the control's DataArrival handler.
    EXPECT_FALSE(shared->DataArrival);
    shared->Arrive(kDecoded);  // stays with the control
    // With no handler, the bytes stay unread in the control.
    EXPECT_EQ(shared->waiting.size(), kDecoded.size());
}

TEST_F(NetWorkPathTest, DataAfterTheConnectionEndedIsReceivedUnlessClosedHere) {
    // What the peer sent before closing, or before the socket failed, was
    // received; a socket closed here or not yet connected holds nothing of
    // this connection.
    const struct {
        int16_t state;
        bool delivered;
    } cases[] = {{platform::kSckClosing, true},
                 {platform::kSckError, true},
                 {platform::kSckClosed, false},
                 {platform::kSckConnecting, false}};
    // Closing and Error follow a connection that stood, so bytes the peer already sent are
    // delivered. Closed and Connecting leave them unread in the socket.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        events.clear();
        net.ConnectEx("127.0.0.1", 9527, 0);
        sock->SetState(c.state);
        sock->Arrive(kDecoded);
        EXPECT_EQ(events, c.delivered ? std::vector<std::string>{kDecodedEvent} : std::vector<std::string>{});
        EXPECT_EQ(sock->waiting.size(), c.delivered ? 0u : kDecoded.size());
        // Clearing waiting keeps undelivered bytes out of the next case.
        sock->waiting.clear();
    }
}

TEST_F(NetWorkPathTest, ALostConnectionShowsOnlyOnceEveryFrameReceivedOnItIsHandedOn) {
    // 1,000 frames taken into the ring and 500 still unread in the socket
    // when the peer closes (or the socket fails). A send every pass of the
    // frame loop would report the loss and empty the rings; it must not
    // before the last frame is handed on, and runs stay bounded meanwhile.
    const int kTaken = 1000, kUnread = 500;
    Bytes taken, unread;
    for (int i = 1; i <= kTaken + kUnread; ++i) {
        // Each frame carries its index as sequence and as its one body byte, so order shows in
        // both.
        const Bytes f = Frame(19, 10, 30, {static_cast<uint8_t>(i)}, i);
        (i <= kTaken ? taken : unread).insert((i <= kTaken ? taken : unread).end(), f.begin(), f.end());
    }
    for (const int16_t lost : {platform::kSckClosing, platform::kSckError}) {
        SCOPED_TRACE(lost);
        events.clear();
        net.ConnectEx("127.0.0.1", 9527, 0);
        sock->Arrive(taken);
        // The 1,000 frames exceed one run, so the frame loop still has work queued.
        ASSERT_TRUE(net.RunPending());
        sock->waiting = unread;  // not announced: the socket reports no more after the close
        sock->SetState(lost);
        size_t handedOn = events.size(), mostPerPass = 0, reportAt = 0;
        int passes = 0;
        for (; passes < 10000; ++passes) {
            // Read before the send, so it shows what a caller saw while frames were still waiting.
            const int16_t state = net.GetConnectState();
            net.SendMessage(19, 10, 30, 0, "0", 0);
            // rfind at position 0 checks that the last event begins with the loss report's prefix.
            if (!events.empty() && events.back().rfind("M 0/1/99", 0) == 0) {
                reportAt = events.size() - 1;
                // The state first reads as lost on the pass that raises the report.
                EXPECT_EQ(state, lost);
                break;
            }
            // Until then the state must still read kSckConnected.
            EXPECT_EQ(state, platform::kSckConnected) << "the loss showed after " << events.size() << " frames";
            // One pump message is one run of the frame loop.
            pump->PeekMsg();
            mostPerPass = std::max(mostPerPass, events.size() - handedOn);
            handedOn = events.size();
        }
        // The report comes at index 1,500, after every taken and unread frame.
        EXPECT_EQ(reportAt, static_cast<size_t>(kTaken + kUnread)) << "frames handed on before the loss report";
        std::vector<std::string> inOrder;
        for (int i = 1; i <= kTaken + kUnread; ++i)
            inOrder.push_back(Describe(19, 10, 30, i, Bytes{static_cast<uint8_t>(i), 0}));
        inOrder.push_back("M 0/1/99#0 [" + std::to_string(lost) + "]");
        EXPECT_TRUE(events == inOrder) << events.size() << " events";
        EXPECT_LE(mostPerPass, static_cast<size_t>(NW_clsNetWork::kRunFrames));
        // No keep-alive reached the socket in all those passes.
        EXPECT_TRUE(sock->sent.empty());
        EXPECT_EQ(net.GetConnectState(), lost);
    }
}

TEST_F(NetWorkPathTest, HandlerFailureDoesNotCostTheNextFrame) {
    int seen = 0;
    onMessage = [&] {
        // Only the first handler call throws.
        if (++seen == 1) throw std::runtime_error("handler failed");
    };
    sock->Arrive(Cat({kDecoded, kDecoded}));
    // The exception does not keep the second frame from reaching the handler.
    EXPECT_EQ(seen, 2);
}

// ---- Send path --------------------------------------------------------------------------

TEST_F(NetWorkPathTest, SendsFramesBuiltFromFields) {
    net.GameType(77);  // stored only
    EXPECT_EQ(net.SendMessage(19, 10, 30, 0, "0", 0), platform::kSckConnected);
    ASSERT_EQ(sock->sent.size(), 1u);
    // The 17-byte keep-alive: length 17, big 10, game 19, small 30 and a one-byte body 0.
    Bytes keepAlive{0xFF, 0xFF, 0x11, 0, 0, 0, 0, 0, 0x0A, 0, 0x13, 0, 0, 0x1E, 0, 0, 0};
    EXPECT_EQ(sock->sent[0], keepAlive);
    // The frame left the send ring within the call.
    EXPECT_TRUE(net.SendRingEmpty());
    EXPECT_EQ(net.GameType(), 77);
}

TEST_F(NetWorkPathTest, RefusedSendsReturnZeroAndSendNothing) {
    struct Case {
        int16_t game, big, small, next;
    } cases[] = {
        {19, 0, 30, 0}, {19, 10, 0, 0}, {19, 10, 256, 0}, {19, 10, 30, 256}, {19, 10, 99, 0}, {300, 10, 30, 0},
    };
    // Refused: big 0, small 0 or 256, next number 256, the unregistered small 99, and game 300,
    // beyond a byte.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.big) + "/" + std::to_string(c.small) + " next " + std::to_string(c.next));
        // A refused send returns 0 instead of a connection state.
        EXPECT_EQ(net.SendMessage(c.game, c.big, c.small, 0, "0", c.next), 0);
        EXPECT_TRUE(net.SendRingEmpty());
    }
    EXPECT_TRUE(sock->sent.empty());
    EXPECT_EQ(net.RecvBuffered(), 0);
}

TEST_F(NetWorkPathTest, FrameLongerThanTheSendRingIsRefusedWithOneLogLine) {
    testing_support::TempDir dir;
    strLogDir = dir.str();
    // A relayed schema one byte longer than a frame can carry.
    AddSendCmd(25, 3, 7, "8177;2;8177;");
    EXPECT_EQ(net.SendMessage(25, 3, 7, 0, std::string(8177, 'x'), 0), 0);
    AddSendCmd(25, 3, 7, "");
    std::string log = testing_support::ReadFileBytes(std::filesystem::path(strLogDir) / "log.corvanalog");
    strLogDir.clear();
    EXPECT_TRUE(sock->sent.empty());
    EXPECT_TRUE(net.SendRingEmpty());
    // One refusal writes exactly one line.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    // The send path is intact afterwards.
    EXPECT_EQ(net.SendMessage(19, 10, 30, 0, "0", 0), platform::kSckConnected);
    EXPECT_EQ(sock->sent.size(), 1u);
}

TEST_F(NetWorkPathTest, StateBeforeAnyConnectIsZero) {
    NW_clsNetWork fresh;
    // With no socket control set, the state is 0 and a send returns 0 as well.
    EXPECT_EQ(fresh.GetConnectState(), 0);
    EXPECT_EQ(fresh.SendMessage(19, 10, 30, 0, "0", 0), 0);
}

TEST_F(NetWorkPathTest, SendWhileConnectingIsDroppedWithoutWaiting) {
    // connectState is set directly, so ConnectEx starts in kSckConnecting.
    sock->connectState = platform::kSckConnecting;
    bool ran = false;
    // Two connects in a row, so the second attempt shows that nothing carries over from the first.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("connect attempt " + std::to_string(attempt));
        events.clear();
        ran = false;
        net.ConnectEx("127.0.0.1", 9527, 0);
        pump->Post([&] { ran = true; });
        const int64_t start = clock->Millis();
        // Nothing was lost: no send reports a loss.
        EXPECT_EQ(net.SendMessage(19, 10, 30, 0, "0", 0), platform::kSckConnecting);
        EXPECT_EQ(net.SendMessage(19, 10, 30, 0, "0", 0), platform::kSckConnecting);
        // The fake clock did not move: the send did not wait for the connection.
        EXPECT_EQ(clock->Millis(), start);
        EXPECT_FALSE(ran);  // no window message ran inside the send
        EXPECT_TRUE(events.empty()) << events[0];
        // ConnExpected stays true, since a connection still being made is not lost.
        EXPECT_TRUE(net.ConnExpected());
        EXPECT_TRUE(sock->sent.empty());
        EXPECT_TRUE(net.SendRingEmpty());
        // Runs the posted message, so the queue is empty for the next attempt.
        pump->DoEvents();
    }
    // Once the connection stands, sends go out; its later loss is reported once.
    sock->SetState(platform::kSckConnected);
    EXPECT_EQ(net.SendMessage(19, 10, 30, 0, "0", 0), platform::kSckConnected);
    EXPECT_EQ(sock->sent.size(), 1u);
    sock->SetState(platform::kSckClosing);
    // The first send after the loss reports it; the second does not.
    EXPECT_EQ(net.SendMessage(19, 10, 30, 0, "0", 0), platform::kSckClosing);
    EXPECT_EQ(net.SendMessage(19, 10, 30, 0, "0", 0), platform::kSckClosing);
    // The report's text is the state, kSckClosing, which is 8.
    EXPECT_EQ(events, std::vector<std::string>{"M 0/1/99#0 [8]"});
    // A connection refused before it stood lost nothing either.
    events.clear();
    net.ConnectEx("127.0.0.1", 9527, 0);
    sock->SetState(platform::kSckError);
    // An error before the connection ever stood returns kSckError and raises no report.
    EXPECT_EQ(net.SendMessage(19, 10, 30, 0, "0", 0), platform::kSckError);
    EXPECT_TRUE(events.empty());
}

TEST_F(NetWorkPathTest, LostConnectionIsReportedOncePerConnect) {
    // Ten bytes of kDecoded, less than a header.
    sock->Arrive(Bytes(kDecoded.begin(), kDecoded.begin() + 10));  // half a frame buffered
    sock->SetState(platform::kSckClosing);
    const int64_t start = clock->Millis();
    EXPECT_EQ(net.SendMessage(19, 10, 30, 0, "0", 0), platform::kSckClosing);
    EXPECT_EQ(clock->Millis(), start);  // no wait
    EXPECT_EQ(events, std::vector<std::string>{"M 0/1/99#0 [8]"});
    // The report empties the receive ring, and the half frame goes with it.
    EXPECT_EQ(net.RecvBuffered(), 0);
    EXPECT_TRUE(net.SendRingEmpty());
    EXPECT_TRUE(sock->sent.empty());

    const int64_t second = clock->Millis();
    // A second send on the same connection raises no new report.
    EXPECT_EQ(net.SendMessage(19, 10, 30, 0, "0", 0), platform::kSckClosing);
    EXPECT_EQ(clock->Millis(), second);  // no wait
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(NetWorkPathTest, FramesArrivingWhileAHandlerRunsWaitForTheNextRun) {
    // The first frame's handler sends; frames arriving during the handler are
    // not read into the run in progress but delivered, in order, by the next.
    std::vector<std::string> order;
    bool first = true;
    onMessage = [&] {
        order.push_back("handler, events " + std::to_string(events.size()));
        // Only the first call sends and injects frames.
        if (!first) return;
        first = false;
        EXPECT_EQ(net.SendMessage(19, 10, 30, 0, "0", 0), platform::kSckConnected);
        // Two frames arrive while the handler runs. They stay in the socket, not in the ring, as
        // the waiting count shows.
        sock->Arrive(Cat({kRaw, kDecoded}));
        order.push_back("arrived, waiting " + std::to_string(sock->waiting.size()));
    };
    sock->Arrive(kDecoded);
    EXPECT_EQ(events, std::vector<std::string>{kDecodedEvent});
    // After the first frame the run stops with more work queued.
    EXPECT_TRUE(net.RunPending());
    // Drains the pump; each message continues the frame loop.
    while (pump->PeekMsg()) {
    }
    EXPECT_EQ(events, (std::vector<std::string>{kDecodedEvent, kRawEvent, kDecodedEvent}));
    // kRaw goes to ReceiveMessageEx, which does not call onMessage, so the second handler call
    // finds three events.
    EXPECT_EQ(order, (std::vector<std::string>{"handler, events 1",
                                               "arrived, waiting " + std::to_string(kRaw.size() + kDecoded.size()),
                                               "handler, events 3"}));
    // Only the handler's keep-alive was sent.
    EXPECT_EQ(sock->sent.size(), 1u);
    EXPECT_FALSE(net.InReceive());
    EXPECT_EQ(net.RecvBuffered(), 0);
}

}  // namespace
