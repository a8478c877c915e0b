// Which handler each hall-server message reaches, and with how many fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/frmMain.h"
#include "base/Mod_Game.h"
#include "hall/login/UserInfo.h"
#include "hall/windows/Mod_Form.h"
#include "net/Mod_MsgFunc.h"
#include "net/NW_Mod_RecMsg.h"
#include "net/NW_clsNetWork.h"
#include "platform/ProcessService.h"
#include "platform/TcpSocket.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Joins the parts in order into one byte vector.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Copies the characters with no terminating zero. Raw adds the only zero byte.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Zeros(size_t n) { return Bytes(n, 0); }

// Replaces every hall handler with a recorder. Each dispatch then leaves "name:field count" in
// calls, and the last decoded fields in fields. Messages for the game client keep their relayed
// bytes.
class HallDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        // Which games count as running is set through processes->Running.
        platform::ProcessService::Install(processes);
        // The decode error log is written under this folder.
        strAppPath = folder.str();
        HallMessageHandlers& h = HallHandlers;
        // All handlers are reset before any is assigned, so nothing set by an earlier test stays
        // installed.
        h = HallMessageHandlers{};
        auto rec = [this](const char* name) {
            return [this, name](std::vector<std::string>& f) { Record(name, f); };
        };
        // Game-bound handlers put the program name into the record, for example
        // "TellGame_RoseComp(ddz.exe)".
        auto recGame = [this](const char* name) {
            return [this, name](const std::string& exe, std::vector<std::string>& f) {
                Record(std::string(name) + "(" + exe + ")", f);
            };
        };
        for (auto [slot, name] : std::initializer_list<std::pair<HallMessageHandlers::Handler*, const char*>>{
                 {&h.BugRoomShopGoods, "BugRoomShopGoods"}, {&h.RoomShopGoodsList, "RoomShopGoodsList"},
                 {&h.RoomGoodsList, "RoomGoodsList"}, {&h.GetRoomPrizePool, "GetRoomPrizePool"},
                 {&h.CheckMsg, "CheckMsg"}, {&h.GoldTopTen, "GoldTopTen"}, {&h.StartCheckPrize, "StartCheckPrize"},
                 {&h.GetCheckPrize, "GetCheckPrize"}, {&h.RevRegister, "RevRegister"},
                 {&h.SynthesizeGoods, "SynthesizeGoods"}, {&h.RoomLogin, "RoomLogin"}, {&h.RoomOut, "RoomOut"},
                 {&h.BaseInfo, "BaseInfo"}, {&h.chooseEnterGame, "chooseEnterGame"},
                 {&h.UpdateRoomBase, "UpdateRoomBase"}, {&h.ChangeRoseNum, "ChangeRoseNum"},
                 {&h.LastGameTip, "LastGameTip"}, {&h.HallPopForm, "HallPopForm"},
                 {&h.TellGame_ServerDown, "TellGame_ServerDown"}, {&h.Ingot_tip, "Ingot_tip"}})
            *slot = rec(name);
        h.TellGameAboutFish_start = recGame("TellGameAboutFish_start");
        h.TellGameAboutFish_result = recGame("TellGameAboutFish_result");
        h.TellGame_RoseComp = recGame("TellGame_RoseComp");
        h.TellGame_ServerMsg = recGame("TellGame_ServerMsg");
        // This handler gets no fields, so its record has no count.
        h.TellGameAboutPropChang = [this](const std::string& exe) { calls.push_back("TellGameAboutPropChang(" + exe + ")"); };
        // The flag is part of the name, so the tests can see which kind of entry reply was chosen.
        h.GetGameIp = [this](std::vector<std::string>& f, bool flag) {
            Record(std::string("GetGameIp,") + (flag ? "true" : "false"), f);
        };
        h.SendKeepAlive = [this](uint8_t v) { calls.push_back("SendKeepAlive " + std::to_string(v)); };
        h.SendMsgToGameClient = [this](int16_t g, int16_t b, int16_t s, Bytes& m) {
            calls.push_back("SendMsgToGameClient " + std::to_string(g) + "/" + std::to_string(b) + "/" +
                            std::to_string(s));
            relayed = m;
        };
    }

    // Only the latest call's fields are kept.
    void Record(const std::string& name, const std::vector<std::string>& f) {
        calls.push_back(name + ":" + std::to_string(f.size()));
        fields = f;
    }

    // Raises the raw event with the body followed by its zero byte.
    void Raw(int16_t g, int16_t b, int16_t s, Bytes body) {
        // The appended zero is part of what reaches the handlers. It also appears at the end of
        // relayed bytes.
        body.push_back(0);
        frmMainForm::MsgRecvEx_ReceiveMessageEx(g, b, s, 0, body);
    }
    void Decoded(int16_t g, int16_t b, int16_t s) {
        // Always two fields, so every decoded handler that is reached records ":2".
        std::vector<std::string> f{"a", "b"};
        frmMainForm::MsgRecvEx_ReceiveMessage(g, b, s, 0, f);
    }
    std::string Calls() const {
        std::string out;
        // Calls are joined with " | ". No calls gives an empty string.
        for (const auto& c : calls) out += (out.empty() ? "" : " | ") + c;
        return out;
    }

    testing_support::TempDir folder;
    std::shared_ptr<platform::FakeProcessService> processes = std::make_shared<platform::FakeProcessService>();
    std::vector<std::string> calls;
    std::vector<std::string> fields;
    Bytes relayed;
};

TEST_F(HallDispatch, RawHallMessagesByKeyAndLayout) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    // Four zero bytes, eight address characters, eight zero bytes and two more bytes make 22
    // bytes. The byte after them picks the layout: 1 gives chooseEnterGame with seven fields, and
    // 0 gives GetGameIp with four.
    const Bytes entryHead = Concat({Zeros(4), Text("10.0.0.1"), Zeros(8), Bytes{0x10, 0x27}});  // 22 bytes
    const struct {
        int16_t small;
        Bytes body;
        const char* call;
    } cases[] = {
        {1, Concat({Bytes{0, 0x11, 0x27, 0, 0}, Text(token)}), "RoomLogin:3"},
        {1, Concat({Bytes{3}, Text("no")}), "RoomLogin:2"},
        {2, Concat({Bytes{1}, Text("bye")}), "RoomOut:2"},
        {3, Concat({Text("nick"), Zeros(12 + 4 + 8 + 8), Bytes{1}, Zeros(8)}), "BaseInfo:6"},
        {4, Concat({entryHead, Bytes{1}, Zeros(4), Text("room"), Zeros(12), Zeros(2)}), "chooseEnterGame:7"},
        {4, Concat({entryHead, Bytes{0}}), "GetGameIp,true:4"},
        {13, Concat({Bytes{1}, Zeros(8)}), "UpdateRoomBase:2"},
        {16, Bytes{1, 2}, ""},
        {17, Zeros(4), "ChangeRoseNum:1"},
        {18, Zeros(8), ""},
        {19, Concat({Zeros(4), Zeros(16), Zeros(2)}), "LastGameTip:3"},
        {20, Concat({Zeros(5), Text("rose")}), "TellGame_RoseComp(ddz.exe):6"},
        {22, Concat({Zeros(4), Text("notice")}), "TellGame_ServerMsg(ddz.exe):5"},
        {23, Text("pop"), "HallPopForm:1"},
        {30, Bytes{7}, "SendKeepAlive 0"},
        {31, Zeros(4), "TellGame_ServerDown:1"},
        {32, Concat({Bytes{1}, Text("ingot")}), "Ingot_tip:2"},
        {99, Bytes{1}, ""},
    };
    // Handlers bound to the game receive this program name.
    myinfo.GameExe = "ddz.exe";
    for (const auto& c : cases) {
        calls.clear();
        Raw(19, 10, c.small, c.body);
        EXPECT_EQ(Calls(), c.call) << "19/10/" << c.small;
    }
    calls.clear();
    // Under game type 19, the raw route reaches handlers only for big code 10.
    Raw(19, 11, 1, Bytes{1});
    Raw(19, 3, 1, Bytes{1});
    EXPECT_EQ(Calls(), "");
}

TEST_F(HallDispatch, LoginFieldsAndAShortRoomEntryReply) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    // Bytes 1 to 4 read as the little-endian value 0x00002711, which is 10001, the second field.
    Raw(19, 10, 1, Concat({Bytes{0, 0x11, 0x27, 0, 0}, Text(token)}));
    EXPECT_EQ(fields, (std::vector<std::string>{"0", "10001", token}));

    // A cut-off accepted login: the error line gives the length, never the bytes.
    Raw(19, 10, 1, Bytes{0, 0x11});
    EXPECT_EQ(calls.back(), "RoomLogin:3");
    std::ifstream in(folder.str() + "/" + kDecodeErrorLogName, std::ios::binary);
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("(3 bytes)"), std::string::npos) << log.str();
    EXPECT_EQ(log.str().find("-0-17"), std::string::npos) << log.str();

    // Too short to carry byte 22: the shorter layout, and one error line.
    strLogDir = folder.str();
    calls.clear();
    // Four bytes in all, far short of byte 22, so the shorter layout is used.
    Raw(19, 10, 4, Bytes{1, 2, 3});
    EXPECT_EQ(Calls(), "GetGameIp,true:4");
    std::ifstream errors(folder.str() + "/log.corvanalog", std::ios::binary);
    std::string line, all;
    int lines = 0;
    while (std::getline(errors, line)) {
        ++lines;
        all += line;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_NE(all.find("has no byte 22"), std::string::npos) << all;
}

TEST_F(HallDispatch, DecodedHallMessagesAndTheRunningGame) {
    const struct {
        int16_t big, small;
        const char* exe;
        bool running;
        const char* call;
    } cases[] = {
        {10, 5, "", false, "BugRoomShopGoods:2"},
        {10, 6, "", false, "RoomShopGoodsList:2"},
        {10, 7, "", false, "RoomGoodsList:2"},
        {10, 7, "ddz.exe", false, "RoomGoodsList:2 | TellGameAboutPropChang(ddz.exe)"},
        {10, 8, "", false, "GetRoomPrizePool:2"},
        {10, 8, "ddz.exe", false, "GetRoomPrizePool:2"},
        {10, 8, "ddz.exe", true, ""},
        {10, 9, "", false, "CheckMsg:2"},
        {10, 10, "", false, "GoldTopTen:2"},
        {10, 11, "", false, "StartCheckPrize:2"},
        {10, 12, "", false, "GetCheckPrize:2"},
        {10, 14, "", false, "RevRegister:2"},
        {10, 15, "", false, "SynthesizeGoods:2"},
        {10, 3, "", false, ""},
        {11, 1, "", false, ""},
        {11, 2, "", false, ""},
        {11, 1, "ddz.exe", false, "TellGameAboutFish_start(ddz.exe):2"},
        {11, 2, "ddz.exe", false, "TellGameAboutFish_result(ddz.exe):2"},
    };
    for (const auto& c : cases) {
        calls.clear();
        myinfo.GameExe = c.exe;
        processes->Running = c.running ? std::vector<std::string>{"ddz.exe"} : std::vector<std::string>{};
        Decoded(19, c.big, c.small);
        EXPECT_EQ(Calls(), c.call) << "19/" << c.big << "/" << c.small << " " << c.exe << " " << c.running;
    }
    calls.clear();
    // Game type 5 is not dispatched.
    Decoded(5, 10, 3);
    Decoded(0, 1, 99);  // the lost-connection notice
    EXPECT_EQ(Calls(), "");
}

TEST_F(HallDispatch, ServerMessagesAlsoReachTheHallsFirstBanner) {
    // The table holds indexes 1 and 2. The banner is pushed into window 1's empty list, so it sits
    // at index 0.
    FormTable.resize(3);
    auto banner = std::make_shared<UI_clsLouver>();
    banner->Create(0, 0, 300, 20, false);
    FormTable[1].Louvers.push_back(banner);
    FormIndexHall = 1;
    Raw(19, 10, 22, Concat({Zeros(4), Text("server notice")}));
    // The notice text lands in the banner's ring.
    const auto& ring = banner->Ring();
    EXPECT_NE(std::find(ring.begin(), ring.end(), "server notice"), ring.end());

    // A hall window without a banner gets an empty one.
    FormIndexHall = 2;
    Raw(19, 10, 22, Concat({Zeros(4), Text("server notice")}));
    // A window with no banners ends with two, and the one at index 1 is shown.
    ASSERT_EQ(FormTable[2].Louvers.size(), 2u);
    EXPECT_TRUE(FormTable[2].Louvers[1]->Visible);
}

TEST_F(HallDispatch, OtherGameTypesAreRelayedWhole) {
    // For any game type but 19, the whole body, including Raw's zero byte, is relayed under its
    // own key.
    Raw(25, 3, 7, Bytes{9, 8, 7});
    EXPECT_EQ(Calls(), "SendMsgToGameClient 25/3/7");
    EXPECT_EQ(relayed, (Bytes{9, 8, 7, 0}));
}

TEST(HallDispatchAnswer, AKeepAliveProbeIsAnsweredOnce) {
    initMSG();
    auto socket = std::make_shared<platform::FakeTcpSocket>();
    objNetWork.SetSocketControl(socket);
    objNetWork.ConnectEx("127.0.0.1", 9527, 0);
    // This test uses the real handlers, so the answer goes out through the fake socket.
    InstallHallHandlers();
    Bytes probe{5, 0};
    frmMainForm::MsgRecvEx_ReceiveMessageEx(19, 10, 30, 0, probe);
    // Exactly one frame is sent. It is 17 bytes long, carries the key 19/10/30 at offsets 10, 8
    // and 13, and ends with a zero byte.
    ASSERT_EQ(socket->sent.size(), 1u);
    const Bytes& f = socket->sent[0];
    ASSERT_EQ(f.size(), 17u);
    EXPECT_EQ(f[10], 19);
    EXPECT_EQ(f[8], 10);
    EXPECT_EQ(f[13], 30);
    EXPECT_EQ(f[16], 0);
}

}  // namespace
