// The local game link on a fake network: header checks, the games' local
// commands, both relays, the byte routines and every notice's bytes.
//
// Sections: fixture | byte routines | receiver | relays | notices | faults
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <filesystem>
#include <functional>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/Mod_RoomSession.h"
#include "hall/login/SessionFixture.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_RoomEntry.h"
#include "hall/rooms/Mod_SingleGame.h"
#include "net/NW_Mod_Data.h"
#include "platform/MessagePump.h"
#include "platform/ProcessService.h"
#include "platform/UdpSocket.h"
#include "platform/WindowSystem.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- fixture ------------------------------------------------------------------------------

Bytes Dg(uint16_t big, uint16_t small, uint16_t gameType, const Bytes& body) {
    // Builds a hall-game datagram: a 10-byte header, then the body. The header holds the big
    // command, the small command, the fixed bytes 15 and 255, the total length and the game type,
    // each 16-bit value big-endian. The total counts the header, so an empty body gives 00 0a.
    const size_t total = 10 + body.size();
    Bytes d{uint8_t(big >> 8),   uint8_t(big),   uint8_t(small >> 8),    uint8_t(small), 15, 255,
            uint8_t(total >> 8), uint8_t(total), uint8_t(gameType >> 8), uint8_t(gameType)};
    d.insert(d.end(), body.begin(), body.end());
    return d;
}

// Big-endian 4 bytes, e.g. 7001 gives 00 00 1b 59.
Bytes Be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A hello carries the game's port and type as two 4-byte values, so its total is 18.
Bytes Hello(int32_t port, int32_t type) { return Dg(9, 9, 0, Cat({Be32(port), Be32(type)})); }

class GameLink : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        Connect();
        // Binds the hall's UDP socket to a free port and wires its receive events. The chosen game
        // is marked running, so hellos are answered by default.
        ASSERT_TRUE(WinsockGoldS.Bind(0));
        ConnectGameLinkEvents();
        procs->Running = {"fish.exe"};
        myinfo.GameExe = "fish.exe";
    }

    // A log folder of the test's own, and what was logged there.
    void OwnLogFolder() {
        // The app path points at a temp folder so the error log is written there; the fixed day
        // and number give the log folder a known name.
        strAppPath = logDir.str();
        std::tm day{};
        day.tm_year = 126, day.tm_mon = 4, day.tm_mday = 10;
        InitLogFolder(day, 4242);
    }
    static std::string ErrorLog() {
        return testing_support::ReadFileBytes(std::filesystem::path(strLogDir) / "log.corvanalog");
    }
    testing_support::TempDir logDir;

    // Hands a datagram straight to the handler as if it came from the local host, with no fake
    // network or message pump in between.
    void From(const Bytes& d, int32_t port = 6000) { HandleGameDatagram(d, "127.0.0.1", port); }
    // Datagrams the hall sent: "port:hex".
    std::vector<std::string> Out() const {
        std::vector<std::string> out;
        // Each send becomes its destination port and lowercase hex, so whole datagrams compare as
        // strings.
        for (const auto& s : net->sent) out.push_back(std::to_string(s.port) + ":" + Hex(s.bytes));
        return out;
    }
    static std::string Hex(const Bytes& b) {
        static const char* d = "0123456789abcdef";
        std::string s;
        for (uint8_t c : b) {
            if (!s.empty()) s += ' ';
            s += d[c >> 4];
            s += d[c & 15];
        }
        return s;
    }
    std::vector<std::pair<int64_t, int32_t>> List() const {
        std::vector<std::pair<int64_t, int32_t>> out;
        // Pairs of game type and port, in list order; the last pair is the spare {0, 0}.
        for (const auto& g : GameClientList) out.emplace_back(g.gameType, g.port);
        return out;
    }

    std::shared_ptr<platform::FakeUdpNetwork> net = std::make_shared<platform::FakeUdpNetwork>();
    platform::ScopedService<platform::UdpNetwork> scopedNet{net};
    std::shared_ptr<platform::FakeProcessService> procs = std::make_shared<platform::FakeProcessService>();
    platform::ScopedService<platform::ProcessService> scopedProcs{procs};
};

// ---- byte routines ------------------------------------------------------------------------

TEST(GameLinkBytes, WritersGiveBigEndianBytesAndCodePageText) {
    Bytes b;
    // 258 is written big-endian at offset 0 as 00 00 01 02.
    LongTo4Byte(258, b, 0);
    EXPECT_EQ(b, (Bytes{0, 0, 1, 2}));
    b.assign(8, 0);
    // 1e6 is 0x0F4240, written as an 8-byte big-endian integer; -2 comes out in two's complement.
    DoubleTo8Byte(1e6, b, 0);
    EXPECT_EQ(b, (Bytes{0, 0, 0, 0, 0, 0x0F, 0x42, 0x40}));
    b.assign(8, 0);
    DoubleTo8Byte(-2, b, 0);
    EXPECT_EQ(b, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}));
    struct Case {
        std::string text;
        Bytes bytes;
    };
    // The CJK character takes two bytes. The end argument reports the offset after the text, which
    // is 0 for empty text.
    for (const Case& c : {Case{"abc", {0x61, 0x62, 0x63}}, Case{"中", {0xD6, 0xD0}}, Case{"", {}}}) {
        Bytes out;
        int32_t end = -1;
        strToByteArr(c.text, out, 0, end);
        EXPECT_EQ(out, c.bytes) << c.text;
        EXPECT_EQ(end, static_cast<int32_t>(c.bytes.size())) << c.text;
    }
}

// ---- receiver -----------------------------------------------------------------------------

TEST_F(GameLink, HeaderChecksDropBadDatagrams) {
    // Each bad datagram differs from a good hello in one way: it is cut to 9 bytes (shorter than
    // the header), it has one trailing byte past its stated length, byte 5 is not 255, or its body
    // is 7 or 9 bytes instead of 8. None of them registers a game or is answered.
    Bytes shortOne = Hello(7001, 25);
    shortOne.resize(9);
    Bytes longer = Hello(7001, 25);
    longer.push_back(0);
    Bytes marker = Hello(7001, 25);
    marker[5] = 254;
    Bytes hello17 = Dg(9, 9, 0, Cat({Be32(7001), {0, 0, 25}}));
    Bytes hello19 = Dg(9, 9, 0, Cat({Be32(7001), Be32(25), {0}}));
    for (const Bytes& d : {shortOne, longer, marker, hello17, hello19}) From(d);
    EXPECT_EQ(List(), (std::vector<std::pair<int64_t, int32_t>>{{0, 0}}));
    EXPECT_TRUE(net->sent.empty());
    From(Hello(7001, 25));
    // A new game goes in ahead of the spare.
    EXPECT_EQ(List(), (std::vector<std::pair<int64_t, int32_t>>{{25, 7001}, {0, 0}}));
}

TEST_F(GameLink, HelloRegistersReplacesAndKeepsTheSpareLast) {
    From(Hello(7001, 25));
    From(Hello(7002, 30));
    // A second hello of type 25 replaces the port in that type's entry rather than adding a new
    // entry.
    From(Hello(7003, 25));
    EXPECT_EQ(List(), (std::vector<std::pair<int64_t, int32_t>>{{25, 7003}, {30, 7002}, {0, 0}}));
    // A hello of game type 0 takes the spare and a new spare follows.
    From(Hello(7004, 0));
    EXPECT_EQ(List().back(), (std::pair<int64_t, int32_t>{0, 0}));
    EXPECT_EQ(List().size(), 4u);
}

TEST_F(GameLink, HelloIsAnsweredOnlyWhileTheChosenGameRuns) {
    struct Case {
        std::string exe;
        std::vector<std::string> running;
        bool answered;
    };
    for (const Case& c : {Case{"fish.exe", {"fish.exe"}, true}, Case{"fish.exe", {}, false},
                          Case{"", {"fish.exe"}, false}}) {
        net->sent.clear();
        myinfo.GameExe = c.exe;
        procs->Running = c.running;
        From(Hello(7001, 25));
        // The answer is an empty 9/9 datagram of total 10, sent to the hello's port.
        EXPECT_EQ(Out(), c.answered ? std::vector<std::string>{"7001:00 09 00 09 0f ff 00 0a 00 00"}
                                    : std::vector<std::string>{})
            << c.exe << " " << c.running.size();
        // The hello registers in every case, even when it is unanswered.
        EXPECT_EQ(GameClientList[0].port, 7001);
    }
}

TEST_F(GameLink, ExitRestoresTheHallAndForgetsTheMatchingGame) {
    // The main window is a real off-screen window reached through MainWindowHook. State 1 is set
    // before each case, and state 0 afterwards counts as restored.
    platform::Window* w = platform::WindowSystem::Get().CreateWindow({"main", 320, 200, true, false});
    ASSERT_NE(w, nullptr);
    MainWindowHook = [w]() -> platform::Window& { return *w; };
    auto exitDg = [](uint8_t flag, int32_t port, int32_t type) {
        // An exit carries a flag byte, then the port and the type, for a total of 19.
        return Dg(3, 1, 0, Cat({{flag}, Be32(port), Be32(type)}));
    };
    struct Case {
        Bytes d;
        bool restored;
        std::vector<std::pair<int64_t, int32_t>> list;
    };
    // Flag 0 changes nothing. Flag 1 always restores the window, but it removes only an entry that
    // matches both port and type: a wrong port leaves the list as it was, and so does the pair 0,
    // 0, which does not remove the spare.
    const std::vector<Case> cases = {
        {exitDg(0, 7001, 25), false, {{25, 7001}, {30, 7002}, {0, 0}}},
        {exitDg(1, 7009, 25), true, {{25, 7001}, {30, 7002}, {0, 0}}},
        {exitDg(1, 0, 0), true, {{25, 7001}, {30, 7002}, {0, 0}}},
        {exitDg(1, 7001, 25), true, {{30, 7002}, {0, 0}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // The list is reset before each case, so every case sees the same two games and the spare.
        GameClientList = {{25, 7001}, {30, 7002}, {}};
        w->SetWindowState(1);
        From(cases[i].d);
        EXPECT_EQ(w->WindowState() == 0, cases[i].restored) << i;
        EXPECT_EQ(List(), cases[i].list) << i;
    }
    MainWindowHook = nullptr;
    w->Unload();
}

TEST_F(GameLink, JumpAsksForTheRoomOnlyWhenItIsInTheCatalogue) {
    roominfo.resize(3);
    // Only roominfo[2] carries a room id, 88, so 88 is the one room a jump can find.
    roominfo[2].Roomid = 88;
    struct Case {
        Bytes d;
        int32_t jump;
        int32_t relation;
        size_t frames;
    };
    const std::vector<Case> cases = {
        {Dg(4, 1, 0, Cat({Be32(88), {0, 0, 5}})), 0, 1, 0},  // length 17 only clears
        {Dg(4, 1, 0, Cat({Be32(77), Be32(5)})), 0, 1, 0},    // unknown room
        {Dg(4, 1, 0, Cat({Be32(88), Be32(5)})), 88, 5, 1},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        socket->sent.clear();
        // JumpRoomid and relationId start at values that each case must either clear or overwrite.
        JumpRoomid = 99;
        myinfo.relationId = 1;
        From(cases[i].d);
        // A 17-byte body still clears JumpRoomid but keeps the relation id. Room 77 is not in the
        // catalogue and is handled the same way. Room 88 sets both fields and sends 19/10/4.
        EXPECT_EQ(JumpRoomid, cases[i].jump) << i;
        EXPECT_EQ(myinfo.relationId, cases[i].relation) << i;
        ASSERT_EQ(SentFrames().size(), cases[i].frames) << i;
        if (cases[i].frames) {
            EXPECT_EQ(SentFrames()[0].key, "19/10/4");
        }
    }
    // The entry reply answers the game that asked with the new game server.
    From(Hello(7001, 25), 7001);
    From(Hello(7002, 30), 7002);
    From(Dg(4, 1, 0, Cat({Be32(88), Be32(5)})), 7001);
    net->sent.clear();
    testing_support::TempDir games;
    // An empty fish.exe is put under a temp games folder before the entry reply is handled.
    strGamesDir = games.str() + "/";
    std::filesystem::create_directories(games / "fish");
    testing_support::WriteFileBytes(games / "fish" / "fish.exe", "");
    myinfo.GameFolder = "fish";
    std::vector<std::string> reply{"88", "1.2.3.4", "258", "0"};
    GetGameIp(reply, true);
    // Reply: room 88, host, port 258. The answer's body is 258 as 01 02, then the host's 7 bytes,
    // so the total is 10 + 2 + 7 = 19 (0x13). JumpRoomid is cleared and the current room becomes
    // 88.
    EXPECT_EQ(Out(), std::vector<std::string>{"7001:00 04 00 01 0f ff 00 13 00 00 01 02 31 2e 32 2e 33 2e 34"});
    EXPECT_EQ(JumpRoomid, 0);
    EXPECT_EQ(myinfo.CurRoomId, 88);
}

// A game's 4-byte fields read 0 to 2^32 - 1, as the server's do: a game type
// past 2^31 - 1 is the one the server names, and a jump's room and relation
// ids go on as the same 4 bytes, to the server and into the game's start.
TEST_F(GameLink, FourByteFieldsOfAGameAreKeptWhole) {
    roominfo.resize(3);
    roominfo[2].Roomid = 4294967295;
    // Type -1 goes out as ff ff ff ff, which the list reads as 4294967295.
    From(Hello(7003, -1), 7003);
    EXPECT_EQ(List(), (std::vector<std::pair<int64_t, int32_t>>{{4294967295, 7003}, {0, 0}}));
    net->sent.clear();
    std::vector<std::string> down{"4294967295"};
    // The server names the same type in decimal; the server-down notice reaches port 7003 with one
    // zero byte, for a total of 11.
    TellGame_ServerDown(down);
    EXPECT_EQ(Out(), std::vector<std::string>{"7003:00 01 00 04 0f ff 00 0b 00 00 00"});

    // Room ff ff ff ff is in the catalogue at index 2. Relation 0x80000000 is kept as 2147483648,
    // and the room goes to the server as its 4 bytes.
    From(Dg(4, 1, 0, Cat({Be32(0xFFFFFFFF), Be32(0x80000000)})), 7003);
    EXPECT_EQ(JumpRoomid, 4294967295);
    EXPECT_EQ(myinfo.relationId, 2147483648);
    ASSERT_EQ(SentFrames().size(), 1u);
    EXPECT_EQ(SentFrames()[0].key, "19/10/4");
    EXPECT_EQ(SentFrames()[0].body, (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    // The entry reply for that room answers the jump.
    testing_support::TempDir games;
    strGamesDir = games.str() + "/";
    std::filesystem::create_directories(games / "fish");
    testing_support::WriteFileBytes(games / "fish" / "fish.exe", "");
    myinfo.GameFolder = "fish";
    net->sent.clear();
    std::vector<std::string> reply{"4294967295", "1.2.3.4", "258", "0"};
    GetGameIp(reply, false);
    EXPECT_EQ(Out(), std::vector<std::string>{"7003:00 04 00 01 0f ff 00 13 00 00 01 02 31 2e 32 2e 33 2e 34"});
    EXPECT_EQ(myinfo.CurRoomId, 4294967295);

    // An exit naming that type removes its entry, leaving only the spare.
    From(Dg(3, 1, 0, Cat({{1}, Be32(7003), Be32(0xFFFFFFFF)})), 7003);
    EXPECT_EQ(List(), (std::vector<std::pair<int64_t, int32_t>>{{0, 0}}));
}

TEST_F(GameLink, PrizePoolTakesTheUnsignedValue) {
    myinfo.PrizePool = 5;
    // The 8-byte body sets the pool; the 7-byte body that follows is ignored and leaves 1e6 in
    // place.
    From(Dg(1, 2, 0, {0, 0, 0, 0, 0, 0x0F, 0x42, 0x40}));
    EXPECT_EQ(myinfo.PrizePool, 1e6);
    From(Dg(1, 2, 0, {0, 0, 0, 0, 0, 0x0F, 0x42}));
    EXPECT_EQ(myinfo.PrizePool, 1e6);
}

TEST_F(GameLink, FishingRequestsGoToTheHallServer) {
    // Request 11/1 with flag 0 and the first 11/2 send nothing. Once sent, 11/2's leading 4-byte 7
    // goes to the server in reverse order, as 07 00 00 00.
    From(Dg(11, 1, 0, {0}));
    From(Dg(11, 2, 0, Cat({Be32(7), {2, 1, 2, 3}})));  // length 19 for n = 2: too short
    EXPECT_TRUE(SentFrames().empty());
    From(Dg(11, 1, 0, {1}));
    From(Dg(11, 2, 0, Cat({Be32(7), {2, 1, 2, 3, 4}})));
    const auto frames = SentFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].key, "19/11/1");
    EXPECT_EQ(frames[0].body, (Bytes{1}));
    EXPECT_EQ(frames[1].key, "19/11/2");
    EXPECT_EQ(frames[1].body, (Bytes{7, 0, 0, 0, 2, 1, 2, 3, 4}));
}

// ---- relays -------------------------------------------------------------------------------

TEST_F(GameLink, GameMessagesRegisterTheSchemaBeforeTheDollar) {
    struct Case {
        std::string body;
        std::string registered;  // schema for 25/2/3 afterwards
        Bytes sent;              // body of the frame sent; empty = none
    };
    // Only a body whose schema ends in ';' right before the '$' registers that schema. The number
    // after '$' is packed under it, so 100 becomes the 4-byte field 64 00 00 00. Bodies with '$'
    // first, a bare number before '$', no '$' at all, or nothing register nothing and send
    // nothing.
    const std::vector<Case> cases = {
        {"4;1;4;$100", "4;1;4;", {100, 0, 0, 0}},
        {"$100", "", {}},
        {"4$100", "", {}},
        {"100", "", {}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        // The key's schema is cleared before each case.
        AddSendCmd(25, 2, 3, "");
        socket->sent.clear();
        From(Dg(2, 3, 25, Bytes(c.body.begin(), c.body.end())));
        EXPECT_EQ(SendCmdTable.Get(25, 2, 3), c.registered) << c.body;
        const auto frames = SentFrames();
        EXPECT_EQ(frames.size(), c.sent.empty() ? 0u : 1u) << c.body;
        if (!frames.empty()) {
            EXPECT_EQ(frames[0].key, "25/2/3");
            EXPECT_EQ(frames[0].body, c.sent);
        }
    }
    // Without a valid "$" the content is empty under the schema already registered.
    AddSendCmd(25, 2, 3, "1;1;1;");
    socket->sent.clear();
    // '$9' has no schema before it, so the schema already registered, 1;1;1;, is used with empty
    // content, which gives one zero byte.
    From(Dg(2, 3, 25, {'$', '9'}));
    ASSERT_EQ(SentFrames().size(), 1u);
    EXPECT_EQ(SentFrames()[0].body, (Bytes{0}));
    // Relaying does not refresh the keep-alive time.
    const int64_t keepAlive = KeepAliveCurrTime;
    From(Dg(2, 3, 25, {'1', ';', '1', ';', '1', ';', '$', '9'}));
    EXPECT_EQ(KeepAliveCurrTime, keepAlive);
}

TEST_F(GameLink, RelayedSchemasAreReplacedBoundedInLengthAndInKeys) {
    // A log folder of the test's own, so the refusal lines can be read back afterwards.
    OwnLogFolder();
    auto relay = [&](uint16_t type, uint16_t big, uint16_t small, const std::string& body) {
        From(Dg(big, small, type, Bytes(body.begin(), body.end())));
    };
    // A key's new schema replaces its old one.
    relay(25, 2, 3, "4;1;4;$100");
    relay(25, 2, 3, "1;1;1;$7");
    EXPECT_EQ(SendCmdTable.Get(25, 2, 3), "1;1;1;");
    ASSERT_EQ(SentFrames().size(), 2u);
    EXPECT_EQ(SentFrames()[1].body, (Bytes{7}));
    // The longest schema a body can use (its length and one one-byte field per
    // byte) is relayed; a longer one is refused and nothing is sent.
    std::string longest = "8176;", texts;
    for (int i = 0; i < 8176; ++i) {
        longest += "1;1;";
        texts += i ? std::string(1, '\0') + "1" : "1";
    }
    socket->sent.clear();
    relay(25, 2, 3, longest + "$" + texts);
    EXPECT_EQ(SendCmdTable.Get(25, 2, 3), longest);
    ASSERT_EQ(SentFrames().size(), 1u);
    EXPECT_EQ(SentFrames()[0].body, Bytes(8176, 1));
    std::string tooLong = longest;
    while (tooLong.size() <= kMaxRelayedSchemaLength) tooLong += "1;1;";
    socket->sent.clear();
    relay(26, 2, 3, tooLong + "$" + texts);
    EXPECT_FALSE(SendCmdTable.Has(26, 2, 3));
    EXPECT_TRUE(SentFrames().empty());
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("relayed schema of " + std::to_string(tooLong.size()) + " bytes for 26/2/3 refused"),
              std::string::npos)
        << log;
    // Exactly one refusal line and no 'too few' line: the refused body is not parsed any further.
    EXPECT_EQ(log.find("refused"), log.rfind("refused")) << log;
    EXPECT_EQ(log.find("too few"), std::string::npos) << log;
    // Only the keys relayed last keep their schemas; relaying a key again makes it new.
    auto key = [](int i) { return std::array<uint16_t, 3>{uint16_t(30 + i / 200), uint16_t(1 + i / 20 % 10), uint16_t(1 + i % 20)}; };
    const int keys = static_cast<int>(kMaxRelayedKeys) + 50;
    for (int i = 0; i < keys; ++i) {
        relay(key(i)[0], key(i)[1], key(i)[2], "1;1;1;$1");
        // Relaying 25/2/3 again near the end makes it recent, so it survives while the oldest keys
        // are dropped. With it counted, kMaxRelayedKeys - 1 of the numbered keys remain.
        if (i == keys - 10) relay(25, 2, 3, "1;1;1;$1");
    }
    int kept = 0;
    for (int i = 0; i < keys; ++i) kept += SendCmdTable.Has(key(i)[0], key(i)[1], key(i)[2]);
    EXPECT_EQ(kept, static_cast<int>(kMaxRelayedKeys) - 1);
    EXPECT_TRUE(SendCmdTable.Has(25, 2, 3));
    EXPECT_FALSE(SendCmdTable.Has(key(0)[0], key(0)[1], key(0)[2]));
    EXPECT_TRUE(SendCmdTable.Has(key(keys - 1)[0], key(keys - 1)[1], key(keys - 1)[2]));
    // The hall's own schemas (game type 19) are never dropped for it.
    EXPECT_FALSE(SendCmdTable.Get(19, 10, 1).empty());
    // The log globals are cleared so later tests do not write into this temp folder.
    strAppPath.clear();
    strLogDir.clear();
}

TEST_F(GameLink, ServerMessagesReachTheGameOfTheirType) {
    const Bytes body{7, 8, 0};  // the body and its one zero
    GameClientList = {{25, 7001}, {40, 0}, {}};
    // Type 30 is not listed and type 40's port is 0, so neither message is sent.
    SendMsgToGameClient(30, 2, 3, Bytes(body));
    SendMsgToGameClient(40, 2, 3, Bytes(body));
    EXPECT_TRUE(net->sent.empty());
    GameClientList = {{25, 7001}, {30, 5000}, {}};
    SendMsgToGameClient(30, 2, 3, Bytes(body));
    // Type 30 goes in header bytes 8-9 as 00 1e; the total of 13 is the 10-byte header plus the
    // 3-byte body.
    EXPECT_EQ(Out(), std::vector<std::string>{"5000:00 02 00 03 0f ff 00 0d 00 1e 07 08 00"});
    EXPECT_EQ(net->sent[0].host, "127.0.0.1");
}

// ---- notices ------------------------------------------------------------------------------

TEST_F(GameLink, NoticesGoldenBytesTargetsAndTheRunningGame) {
    const std::string token(32, 'a');
    std::string hex32;
    for (int i = 0; i < 32; ++i) hex32 += " 61";
    using F = std::vector<std::string>;
    struct Case {
        const char* name;
        std::function<void()> send;
        std::string bytes;
        std::vector<int32_t> ports;  // every target
        bool needsGame;
    };
    // The targets are either the one game a notice names (port 7002, or the socket's destination
    // for a jump) or every listed game with a nonzero port, which is 7001 and 7002 but never the
    // port-0 entry.
    const std::vector<Case> cases = {
        {"login", [] { TellGameAboutLogin("fish.exe", 7002); }, "00 09 00 09 0f ff 00 0a 00 00", {7002}, true},
        {"gold",
         [] {
             F f{"1", "1000000"};
             UpdateRoomBase(f);
         },
         "00 01 00 01 0f ff 00 12 00 00 00 00 00 00 00 0f 42 40", {7001, 7002}, true},
        {"warehouse empty", [] { TellGameAboutPropChang("fish.exe"); }, "00 02 00 01 0f ff 00 0b 00 00 00",
         {7001, 7002}, true},
        {"warehouse three",
         [] {
             WarehouseGoods.assign(4, {});
             WarehouseGoodsNum = 3;
             // Goods sit at slots 1 to 3. After a one-byte count, each item is a 4-byte id and a
             // 4-byte count, e.g. 00 00 00 01 00 00 01 00, so three items give 10 + 1 + 24 = 35
             // (0x23).
             for (int i = 1; i <= 3; ++i) WarehouseGoods[i].GoodsID = i, WarehouseGoods[i].GoodsNum = 256 * i;
             TellGameAboutPropChang("fish.exe");
         },
         "00 02 00 01 0f ff 00 23 00 00 03 00 00 00 01 00 00 01 00 00 00 00 02 00 00 02 00 00 00 00 03 00 00 03 00",
         {7001, 7002}, true},
        // 4-byte ids and counts as their 4 bytes; a count purchases took past them, as the most they hold.
        {"warehouse past 31 bits",
         [] {
             WarehouseGoods.assign(3, {});
             WarehouseGoodsNum = 2;
             WarehouseGoods[1].GoodsID = 4294967295, WarehouseGoods[1].GoodsNum = 3000000000;
             // 3000000000 goes out as b2 d0 5e 00. 6442450942 is past 32 bits and goes out as ff
             // ff ff ff. The total is 10 + 1 + 16 = 27 (0x1b).
             WarehouseGoods[2].GoodsID = 2147483648, WarehouseGoods[2].GoodsNum = 6442450942;
             TellGameAboutPropChang("fish.exe");
         },
         "00 02 00 01 0f ff 00 1b 00 00 02 ff ff ff ff b2 d0 5e 00 80 00 00 00 ff ff ff ff", {7001, 7002}, true},
        {"token",
         [token] {
             myinfo.Token = token;
             TellGameToken("fish.exe");
         },
         "00 01 00 03 0f ff 00 2a 00 00" + hex32, {7001, 7002}, true},
        {"exit kind 2", [] { TellGameExit("fish.exe", 2, ""); }, "00 03 00 01 0f ff 00 0b 00 00 02", {7001, 7002},
         true},
        {"exit kind 3", [] { TellGameExit("fish.exe", 3, "ab"); }, "00 03 00 01 0f ff 00 0d 00 00 03 61 62",
         {7001, 7002}, true},
        {"jump", [] { SendJumpInfo("fish.exe", "h", 5000); }, "00 04 00 01 0f ff 00 0d 00 00 13 88 68", {7002},
         true},
        {"rose",
         [] {
             F f{"1", "2", "3", "4", "5", "ab"};
             // The five numbers go out as one byte each, followed by the text.
             TellGame_RoseComp("fish.exe", f);
         },
         "00 0a 00 01 0f ff 00 11 00 00 01 02 03 04 05 61 62", {7001, 7002}, true},
        {"server message",
         [] {
             F f{"1", "2", "3", "4", "ab"};
             TellGame_ServerMsg("fish.exe", f);
         },
         "00 0a 00 01 0f ff 00 11 00 00 05 01 02 03 04 61 62", {7001, 7002}, true},
        {"server down",
         [] {
             F f{"30"};
             TellGame_ServerDown(f);
         },
         "00 01 00 04 0f ff 00 0b 00 00 00", {7002}, false},
        {"connection lost", [] { TellGame_ConnectLost(); }, "00 01 00 05 0f ff 00 0a 00 00", {7001, 7002}, false},
        {"fishing start 3",
         [] {
             F f{"3", "9", "1", "1", "1"};
             // Kind 3 gives five zero bytes after the kind byte. Kind 0 writes 258 as 00 00 01 02,
             // then one byte for each remaining field.
             TellGameAboutFish_start("fish.exe", f);
         },
         "00 0b 00 01 0f ff 00 10 00 00 03 00 00 00 00 00", {7002}, true},
        {"fishing start 0",
         [] {
             F f{"0", "258", "1", "7", "8"};
             TellGameAboutFish_start("fish.exe", f);
         },
         "00 0b 00 01 0f ff 00 12 00 00 00 00 00 01 02 01 07 08", {7002}, true},
        {"fishing result",
         [] {
             F f{"0", "1000000", "2", "1", "2", "3", "4"};
             // Kind byte, 1e6 in 8 bytes, the count 2 as one byte, then four 4-byte values, for a
             // total of 10 + 1 + 8 + 1 + 16 = 36 (0x24).
             TellGameAboutFish_result("fish.exe", f);
         },
         "00 0b 00 02 0f ff 00 24 00 00 00 00 00 00 00 00 0f 42 40 02 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 "
         "04",
         {7002}, true},
    };
    // Every case runs with and without fish.exe running. Cases marked needsGame send nothing when
    // it is absent; the rest still go out.
    for (const bool running : {true, false}) {
        for (const Case& c : cases) {
            // The list and the warehouse are reset for each case, so warehouse items set by one
            // case cannot leak into the next.
            GameClientList = {{25, 7001}, {30, 7002}, {40, 0}, {}};
            WarehouseGoods.assign(1, {});
            WarehouseGoodsNum = 0;
            procs->Running = running ? F{"fish.exe"} : F{};
            // The socket's destination is the last game pointed at.
            WinsockGoldS.RemoteHost = "127.0.0.1";
            WinsockGoldS.RemotePort = 7002;
            net->sent.clear();
            c.send();
            std::vector<std::string> expected;
            if (running || !c.needsGame)
                for (int32_t p : c.ports) expected.push_back(std::to_string(p) + ":" + c.bytes);
            EXPECT_EQ(Out(), expected) << c.name << (running ? "" : " (no game running)");
        }
    }
}

TEST_F(GameLink, ANoticeTextOf245BytesGivesTotalLength260) {
    GameClientList = {{25, 7001}, {}};
    // The 245 text bytes, plus the 5 bytes before them and the 10-byte header, make 260, held
    // big-endian as 01 04 in bytes 6 and 7.
    std::vector<std::string> f{"1", "2", "3", "4", std::string(245, 'x')};
    TellGame_ServerMsg("fish.exe", f);
    ASSERT_EQ(net->sent.size(), 1u);
    EXPECT_EQ(net->sent[0].bytes.size(), 260u);
    EXPECT_EQ(net->sent[0].bytes[6], 1);
    EXPECT_EQ(net->sent[0].bytes[7], 4);
}

TEST_F(GameLink, AReLoginTellsTheRunningGameItsTokenThoughALaterStepFails) {
    testing_support::TempDir dir;
    strUserDir = dir.str() + "/";
    GameClientList = {{25, 7001}, {}};
    myinfo.UserName = "player01";
    bReLogin = true;
    const bool trap = bTrapError;
    // With the trap flag set, the failing later steps only log. The token notice to the registered
    // game has already gone out before them.
    bTrapError = true;
    MainWindowHook = nullptr;  // no main window: the steps after the token's fail
    std::vector<std::string> reply{"0", "77", std::string(32, 'b')};
    RoomLogin(reply);
    bTrapError = trap;
    std::string hex32;
    for (int i = 0; i < 32; ++i) hex32 += " 62";
    EXPECT_EQ(Out(), std::vector<std::string>{"7001:00 01 00 03 0f ff 00 2a 00 00" + hex32});
    // The re-login flag is cleared even though a later step failed.
    EXPECT_FALSE(bReLogin);
}

// ---- faults -------------------------------------------------------------------------------

TEST_F(GameLink, DatagramsFromOtherHostsAreDropped) {
    const int32_t hall = WinsockGoldS.LocalPort();
    // This time the datagram goes through the fake network and the message pump, so the host check
    // in the receive path runs. A list of size 1 holds only the spare.
    ASSERT_TRUE(net->Deliver(hall, Hello(7001, 25), "192.168.1.20", 7001));
    platform::MessagePump::Current().DoEvents();
    EXPECT_EQ(GameClientList.size(), 1u);
    EXPECT_TRUE(net->sent.empty());
    ASSERT_TRUE(net->Deliver(hall, Hello(7001, 25), "127.0.0.1", 7001));
    platform::MessagePump::Current().DoEvents();
    EXPECT_EQ(GameClientList.size(), 2u);
    EXPECT_EQ(Out(), std::vector<std::string>{"7001:00 09 00 09 0f ff 00 0a 00 00"});
}

// A pump that lets one more datagram of a flood arrive each time it runs, and
// records how deeply its runs nest.
class FloodPump : public platform::QueuePump {
public:
    int DoEvents() override {
        // Each run of either call counts one nesting level and lets one datagram arrive as it
        // enters.
        Level level(*this);
        return QueuePump::DoEvents();
    }
    bool PeekMsg() override {
        Level level(*this);
        return QueuePump::PeekMsg();
    }
    std::function<void()> arrive;
    int deepest = 0;

private:
    struct Level {
        explicit Level(FloodPump& p) : pump(p) {
            // deepest keeps the greatest depth any run reached.
            pump.deepest = std::max(pump.deepest, ++pump.depth);
            if (pump.arrive) pump.arrive();
        }
        ~Level() { --pump.depth; }
        FloodPump& pump;
    };
    int depth = 0;
};

TEST_F(GameLink, AFloodOfRelaysWhileReconnectingIsHandledOneAtATime) {
    auto pump = std::make_shared<FloodPump>();
    platform::ScopedPump scopedPump(pump);
    ASSERT_TRUE(WinsockGoldS.Bind(0));
    // The hall server does not answer: every relay's send waits for it.
    socket->connectState = 6;
    Connect();
    const int32_t hall = WinsockGoldS.LocalPort();
    const std::string body = "4;1;4;$100";
    int left = 1000;
    pump->arrive = [&] {
        if (left > 0 && net->Deliver(hall, Dg(2, 3, 25, Bytes(body.begin(), body.end())), "127.0.0.1", 7001)) --left;
    };
    // Runs the pump until all 1000 datagrams have arrived and been handled. The cap of 100000 runs
    // makes a stall fail instead of hang.
    for (int runs = 0; runs < 100000 && (left > 0 || pump->Pending() > 0); ++runs) pump->DoEvents();
    EXPECT_EQ(left, 0);
    EXPECT_EQ(pump->Pending(), 0u);
    // The frame's run and the one send that waits inside it; never a handler in a handler.
    EXPECT_LE(pump->deepest, 2);
    // The link still answers afterwards.
    pump->arrive = nullptr;
    // After the flood, a hello still registers normally.
    ASSERT_TRUE(net->Deliver(hall, Hello(7002, 30), "127.0.0.1", 7002));
    pump->DoEvents();
    EXPECT_EQ(List(), (std::vector<std::pair<int64_t, int32_t>>{{30, 7002}, {0, 0}}));
}

TEST_F(GameLink, AnotherUsersDatagramsAreDroppedWithOneLinePerSender) {
    OwnLogFolder();
    net->owners[7001] = 65534;        // another user's socket
    net->owners[7003] = std::nullopt;  // no listed socket
    const int32_t hall = WinsockGoldS.LocalPort();
    const std::string buy = std::string("8;1;4;1;4;$105") + '\0' + "7";  // 105 x 7
    // Each foreign port sends three buys and three hellos, yet the log holds only one line per
    // sender.
    for (int32_t port : {7001, 7003}) {
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(net->Deliver(hall, Dg(10, 5, 19, Bytes(buy.begin(), buy.end())), "127.0.0.1", port));
            ASSERT_TRUE(net->Deliver(hall, Hello(port, 25), "127.0.0.1", port));
        }
    }
    ASSERT_TRUE(net->Deliver(hall, Hello(7002, 30), "127.0.0.1", 7002));
    // Enough runs to handle every queued datagram.
    for (int i = 0; i < 20; ++i) platform::MessagePump::Current().DoEvents();
    EXPECT_TRUE(SentFrames().empty());
    EXPECT_EQ(List(), (std::vector<std::pair<int64_t, int32_t>>{{30, 7002}, {0, 0}}));
    const std::string log = ErrorLog();
    size_t lines = 0;
    for (size_t at = log.find("dropped: not the player's user"); at != std::string::npos;
         at = log.find("dropped: not the player's user", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << log;
    EXPECT_NE(log.find("datagrams from 127.0.0.1:7001 (user 65534) dropped"), std::string::npos) << log;
    EXPECT_NE(log.find("datagrams from 127.0.0.1:7003 (no listed socket) dropped"), std::string::npos) << log;
    // The player's own game is relayed as before, also once its socket is
    // closed after its last datagrams.
    ASSERT_TRUE(net->Deliver(hall, Dg(10, 5, 19, Bytes(buy.begin(), buy.end())), "127.0.0.1", 7002));
    platform::MessagePump::Current().DoEvents();
    ASSERT_EQ(SentFrames().size(), 1u);
    EXPECT_EQ(SentFrames()[0].key, "19/10/5");
    net->owners[7002] = std::nullopt;
    ASSERT_TRUE(net->Deliver(hall, Dg(3, 1, 0, Cat({{1}, Be32(7002), Be32(30)})), "127.0.0.1", 7002));
    platform::MessagePump::Current().DoEvents();
    // Once 7002 is no longer listed as a socket, its exit still removes it from the list.
    EXPECT_EQ(List(), (std::vector<std::pair<int64_t, int32_t>>{{0, 0}}));
    strAppPath.clear();
    strLogDir.clear();
}

TEST_F(GameLink, AGameTypeNineteenRelayLeavesTheHallsOwnSchema) {
    // The hall's own 19/10/1 schema is saved, to show that a type-19 relay of 10/1 sends its
    // content without overwriting it. The login request afterwards still builds an 86-byte body
    // from it.
    const std::string hallOwn = SendCmdTable.Get(19, 10, 1);
    From(Dg(10, 1, 19, {'4', ';', '1', ';', '4', ';', '$', '7'}));
    ASSERT_EQ(SentFrames().size(), 1u);
    EXPECT_EQ(SentFrames()[0].body, (Bytes{7, 0, 0, 0}));
    EXPECT_EQ(SendCmdTable.Get(19, 10, 1), hallOwn);
    socket->sent.clear();
    SendLoginRequest(1, 1, "player01", "pw", "machine");
    ASSERT_EQ(SentFrames().size(), 1u);
    EXPECT_EQ(SentFrames()[0].body.size(), 86u);
}

TEST_F(GameLink, AnOversizeNoticeIsRefusedWithOneLogLine) {
    OwnLogFolder();
    GameClientList = {{25, 7001}, {}};
    // 65535 - 15 text bytes, plus the 15 bytes of header and prefix, fill the 16-bit length
    // exactly at 0xFFFF. One more byte makes 65536, which is refused and logged.
    std::vector<std::string> fits{"1", "2", "3", "4", std::string(65535 - 15, 'x')};
    TellGame_ServerMsg("fish.exe", fits);
    ASSERT_EQ(net->sent.size(), 1u);
    EXPECT_EQ(net->sent[0].bytes[6], 0xFF);
    std::vector<std::string> over{"1", "2", "3", "4", std::string(65535 - 14, 'x')};
    TellGame_ServerMsg("fish.exe", over);
    EXPECT_EQ(net->sent.size(), 1u);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("65536 bytes refused"), std::string::npos) << log;
    // A warehouse list whose count no byte holds is refused the same way.
    WarehouseGoods.assign(257, {});
    // 257 slots hold 256 goods, a count no single byte can hold. 255 goods fit, giving 11 + 8 *
    // 255 bytes.
    WarehouseGoodsNum = 256;
    TellGameAboutPropChang("fish.exe");
    EXPECT_EQ(net->sent.size(), 1u);
    WarehouseGoodsNum = 255;
    TellGameAboutPropChang("fish.exe");
    ASSERT_EQ(net->sent.size(), 2u);
    EXPECT_EQ(net->sent[1].bytes.size(), 11u + 8 * 255);
    // The log line gives the size but not the text.
    EXPECT_EQ(log.find("xxxx"), std::string::npos);
    strAppPath.clear();
    strLogDir.clear();
}

}  // namespace
