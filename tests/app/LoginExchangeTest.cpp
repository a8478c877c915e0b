// The login exchange against the scripted hall server: the requests byte for
// byte, refusals on a kept connection, the login report, a dropped
// connection that the watch logs in again, a lottery draw after a login, and
// the demo hall's goods taken in by the hall's own handlers.
#include "StartFixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdlib>

#include "app/Mod_ConnWatch.h"
#include "app/Mod_EngineOperLoop.h"
#include "base/GameGlobals.h"
#include "base/Text.h"
#include "base/clsIniFile.h"
#include "engine/RAzozodOz.h"
#include "base/ProgramState.h"
#include "crypto/Mod_MD5.h"
#include "hallserver/HallServer.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/Mod_RoomSession.h"
#include "hall/login/UserInfo.h"
#include "hall/login/frmRegist.h"
#include "hall/login/Mod_FunctionAccounts.h"
#include "hall/login/frmSplash.h"
#include "hall/rooms/Mod_Goods.h"
#include "hall/rooms/Mod_RoomCheck.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_RoomEntry.h"
#include "hall/rooms/Mod_Shop.h"
#include "hall/rooms/Mod_Warehouse.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/Mod_Form.h"
#include "net/Mod_MsgFunc.h"
#include "net/NW_clsNetWork.h"
#include "platform/Clock.h"
#include "platform/TcpSocket.h"
#include "platform/forms/FormsFixture.h"
#include "ui/controls/UI_clsButton.h"
#include "ui/controls/UI_clsPicture.h"
#include "ui/richtext/UI_clsLabel.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// A text field of the given width: the text, a zero byte, blanks.
Bytes Field(const std::string& s, size_t width) {
    Bytes b = Text(s);
    if (b.size() < width) {
        b.push_back(0);
        b.resize(width, ' ');
    }
    b.resize(width);
    return b;
}
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

constexpr const char* kMachine = "fedcba9876543210fedcba9876543210";
constexpr const char* kAccept = "  reply 19/10/1 \"37;1;1;1;4;2;32;\" 0 10001 0123456789abcdef0123456789abcdef\n";

class LoginExchange : public StartFixture {
protected:
    void SetUp() override {
        StartFixture::SetUp();
        initMSG();
        ConnectMsgRecvEx();
        objNetWork.SetSocketControl(std::make_shared<platform::TcpSocket>(*pump));
        strCurServer = "127.0.0.1";
        lngHallID = 3;
        myinfo.MachineId = kMachine;
        strUserDir = folder.str() + "/";
        frmSplash.Form();  // the boxes the login takes the account from
    }
    void TearDown() override {
        unsetenv("HALL_SERVER_PORT");
        // The socket control lives on the fixture's pump: let it go first.
        RemakeInPlace(objNetWork);
    }

    void StartServer(const std::string& text) {
        std::string error;
        server = hallserver::HallServer::StartScript(text, &error);
        ASSERT_TRUE(server) << error;
        setenv("HALL_SERVER_PORT", std::to_string(server->Port()).c_str(), 1);
    }

    // The login button's road: arm the step, then hall frames until done().
    template <typename Pred>
    bool Login(Pred done) {
        // Typed for each login: an accepted one shows the saved account, whose
        // password is not kept.
        frmSplash.txt_username->SetText("player1");
        frmSplash.txt_userpwd->SetText("secret");
        bHallMode = true;
        BeginLoginRoom();
        return Run(done);
    }
    template <typename Pred>
    bool Run(Pred done, bool watch = false) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            pump->WaitMsg(5);
            pump->DoEvents();
            ConnectRoom();
            if (watch) HallConnectionWatch();
        }
        return true;
    }
    std::vector<std::string> Keys() const {
        std::vector<std::string> out;
        for (const auto& r : server->Requests())
            out.push_back(std::to_string(r.gameType) + "/" + std::to_string(r.big) + "/" + std::to_string(r.small));
        return out;
    }
    // Waits for a keep-alive sent now, so that every earlier request has arrived.
    // A request sent just before may arrive after the count is taken, so the
    // wait goes on until the keep-alive itself is there.
    void Flush() {
        const size_t n = server->Requests().size();
        SendKeepAlive(0);
        for (size_t want = n + 1;; ++want) {
            ASSERT_TRUE(server->WaitForRequests(want, 5000));
            const auto r = server->Requests();
            if (std::any_of(r.begin() + static_cast<long>(n), r.end(), [](const auto& q) { return q.small == 30; }))
                return;
        }
    }

    std::unique_ptr<hallserver::HallServer> server;
};

TEST_F(LoginExchange, LoginRequestsByteForByte) {
    const std::string digest = MD5Hex(MD5Hex("secret"));
    const Bytes head = Concat({Bytes{1, 1}, Field("player1", 16), Text(digest), Text(kMachine)});
    const struct {
        int64_t seq, hall;
        const char* key;
        Bytes body;
    } cases[] = {
        {0, 3, "19/10/1", Concat({head, Le32(3)})},
        {5, 3, "19/10/21", Concat({head, Le32(5), Le32(3)})},
        // 4-byte fields: any value they hold goes out as its 4 bytes.
        {3000000000, 4294967295, "19/10/21", Concat({head, Le32(3000000000), Le32(4294967295)})},
    };
    std::vector<int16_t> categories;
    HallHooks.Room_ButtonClick = [&](int16_t i) { categories.push_back(i); };
    for (const auto& c : cases) {
        StartServer(hallserver::Script::DefaultText());
        myinfo.RemarkSeq = c.seq;
        lngHallID = c.hall;
        HallState = 0;
        frmRegist.Tag.clear();
        ASSERT_TRUE(Login([] { return HallState == 2 && myinfo.Gold == 100000; })) << c.key;
        const auto requests = server->Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(Keys()[0], c.key);
        EXPECT_EQ(requests[0].Body(), c.body) << c.key;
        EXPECT_EQ(myinfo.UserId, 10001);
        EXPECT_EQ(myinfo.Token, "0123456789abcdef0123456789abcdef");
        EXPECT_EQ(myinfo.NickName, "玩家一");
        EXPECT_TRUE(bConnWatch);
        EXPECT_EQ(categories, std::vector<int16_t>{1});  // the first room category is chosen
        categories.clear();
        objNetWork.Disconnect();
        server.reset();
    }
}

// The user id is a 4-byte field, received as 0 to 2^32 - 1: past 2^31 - 1
// the login goes through to the hall, and the id goes back to the server as
// the same 4 bytes and into the game's command line as the server sent it.
TEST_F(LoginExchange, AUserIdPast31BitsLogsInAndGoesOnAsTheServerSentIt) {
    for (const uint32_t id : {2147483648u, 3000000000u, 4294967295u}) {
        SCOPED_TRACE(id);
        std::string hex = "00";
        for (const uint8_t b : Le32(id)) hex += " " + std::string(1, "0123456789abcdef"[b >> 4]) + "0123456789abcdef"[b & 15];
        StartServer("on 19/10/1\n  frame 19/10/1 " + hex + " " + std::string(64, '6') + "\n");
        myinfo.strMacList = "00-11-22-33-44-55";
        HallState = 0;
        frmRegist.Tag.clear();
        ASSERT_TRUE(Login([] { return HallState == 2; }));
        EXPECT_EQ(myinfo.UserId, id);
        EXPECT_EQ(myinfo.Token, std::string(32, 'f'));
        SendGoodsListRequest(myinfo.UserId);
        SendStartPrize(myinfo.UserId);
        Flush();
        const auto requests = server->Requests();
        ASSERT_EQ(Keys(), (std::vector<std::string>{"19/10/1", "19/10/33", "19/10/7", "19/10/11", "19/10/30"}));
        EXPECT_EQ(requests[1].Body(), Concat({Le32(id), Le32(3), Field("00-11-22-33-44-55", 32)}));
        EXPECT_EQ(requests[2].Body(), Le32(id));
        EXPECT_EQ(requests[3].Body(), Le32(id));
        const std::string line = GameCommandArgument(88, "10.0.0.7", "9000");
        EXPECT_EQ(text::Split(line, "-").at(4), std::to_string(id)) << line;
        objNetWork.Disconnect();
        server.reset();
    }
}

TEST_F(LoginExchange, EnterOnTheLoginWindowLogsInWithTheTypedAccount) {
    StartServer(hallserver::Script::DefaultText());
    forms::Form& window = frmSplash.Form();
    window.Show();
    frmSplash.showText();
    frmSplash.ShowFace(*frmSplash.btn_login, 301);
    forms_test::Activate(window);
    frmSplash.txt_username->SetText("player7");
    frmSplash.txt_userpwd->SetText("secret");
    frmSplash.Img_Gou->Tag.clear();
    int built = 0;
    BuildHallForms = [&] {
        ++built;
        return true;
    };
    forms_test::Key(window, GDK_KEY_Return);
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(bHallMode);
    EXPECT_FALSE(frmSplash.txt_username->Enabled());
    ASSERT_TRUE(Run([] { return HallState == 2; }));
    const auto requests = server->Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(Keys()[0], "19/10/1");
    const Bytes body = requests[0].Body();
    EXPECT_EQ(Bytes(body.begin() + 2, body.begin() + 18), Field("player7", 16));
    EXPECT_EQ(Bytes(body.begin() + 18, body.begin() + 50), Text(MD5Hex(MD5Hex("secret"))));
    // Accepted: the window hides, its boxes unlocked, the account saved.
    EXPECT_FALSE(window.Visible());
    EXPECT_EQ(window.Caption(), "登陆");
    EXPECT_TRUE(frmSplash.txt_username->Enabled());
    EXPECT_EQ(frmSplash.btn_login->Tag, "301");
    EXPECT_EQ(SavedUsers[1].UserName, "player7");
    EXPECT_EQ(SavedUsers[1].UserPwd, "");  // not ticked: not kept
    objNetWork.Disconnect();
}

TEST_F(LoginExchange, RefusalsKeepTheConnectionForTheNextTry) {
    for (int code : {1, 2, 3, 4, 5, 99, 7}) {
        StartServer("on 19/10/1 nth 1\n  reply 19/10/1 \"5;1;1;8;x;\" " + std::to_string(code) + " busy\n" +
                    "on 19/10/1 nth 2\n" + kAccept);
        HallState = 0;
        frmRegist.Tag.clear();
        ASSERT_TRUE(Login([] { return !bHallMode; })) << code;
        EXPECT_EQ(HallState, 0) << code;
        EXPECT_EQ(objNetWork.GetConnectState(), platform::kSckConnected) << code;
        ASSERT_TRUE(Login([] { return HallState == 2; })) << code;
        EXPECT_EQ(server->Connections(), 1) << code;
        EXPECT_EQ(Keys(), (std::vector<std::string>{"19/10/1", "19/10/1"})) << code;
        objNetWork.Disconnect();
        server.reset();
    }
}

TEST_F(LoginExchange, LoginReportOnlyForANonBlankAddressList) {
    const struct {
        const char* macs;
        bool sent;
        const char* field;
    } cases[] = {
        {"", false, ""},
        {"   ", false, ""},
        {"00-11-22-33-44-55", true, "00-11-22-33-44-55"},
        {"00-11-22-33-44-55 66-77-88-99-AA-BB", true, "00-11-22-33-44-55 66-77-88-99-AA"},
    };
    for (const auto& c : cases) {
        StartServer(std::string("on 19/10/1\n") + kAccept);
        myinfo.strMacList = c.macs;
        HallState = 0;
        frmRegist.Tag.clear();
        ASSERT_TRUE(Login([] { return HallState == 2; })) << c.macs;
        Flush();
        const auto requests = server->Requests();
        if (c.sent) {
            ASSERT_EQ(Keys(), (std::vector<std::string>{"19/10/1", "19/10/33", "19/10/30"})) << c.macs;
            EXPECT_EQ(requests[1].Body(), Concat({Le32(10001), Le32(3), Field(c.field, 32)})) << c.macs;
        } else {
            EXPECT_EQ(Keys(), (std::vector<std::string>{"19/10/1", "19/10/30"})) << c.macs;
        }
        objNetWork.Disconnect();
        server.reset();
    }
}

TEST_F(LoginExchange, NoLoginReportAfterAReturnToTheLoginWindow) {
    StartServer(std::string("on 19/10/1\n") + kAccept);
    myinfo.strMacList = "00-11-22-33-44-55";
    ASSERT_TRUE(Login([] { return HallState == 2; }));
    ResetUserInfo();
    myinfo.UserId = 0;
    ASSERT_TRUE(Login([] { return myinfo.UserId == 10001; }));
    Flush();
    EXPECT_EQ(server->Connections(), 2);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"19/10/1", "19/10/33", "19/10/1", "19/10/30"}));
}

TEST_F(LoginExchange, ADroppedConnectionIsLoggedInAgainWithThePlainRequest) {
    StartServer(std::string("on 19/10/21 nth 1\n") + kAccept + "  send\n  pause 50\n  drop\non 19/10/1\n" + kAccept);
    myinfo.RemarkSeq = 5;
    ASSERT_TRUE(Login([] { return HallState == 2; }));
    ASSERT_TRUE(Run([this] { return server->Connections() == 2 && bConnWatch; }, true));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"19/10/21", "19/10/1"}));
    EXPECT_FALSE(bReLogin);
}

TEST_F(LoginExchange, TheDemoHallsGoodsReachTheHallsListsAndChangeWithTrades) {
    StartServer(hallserver::Script::DefaultText());
    InstallGoodsHooks();
    ASSERT_TRUE(Login([] { return WarehouseGoodsNum == 6 && ReclaimGoodsNum == 8; }));
    EXPECT_EQ(ShopGoodsNum, 18);
    EXPECT_EQ(ShopPageCount, 2);
    EXPECT_EQ(ReclaimPageCount, 2);
    EXPECT_EQ(getMyNum(111), 1200000);
    EXPECT_EQ(WarehouseStacks.size(), 1u + 7);  // 1,200,000 flowers are two stacks
    EXPECT_EQ(myinfo.Gold, 100000);

    // A buy: the result adds the goods, the balance update takes the gold.
    SendTradeGoods(102, 2, "1");
    ASSERT_TRUE(Run([] { return getMyNum(102) == 2 && myinfo.Gold == 91000; }));
    // A sale of the one gem held, then five fragments combined into a gem.
    SendTradeGoods(118, 1, "2");
    ASSERT_TRUE(Run([] { return myinfo.Gold == 92200; }));
    EXPECT_EQ(getMyNum(118), 0);
    SendSynthesize(1, 1);
    ASSERT_TRUE(Run([] { return getMyNum(118) == 1; }));
    EXPECT_EQ(getMyNum(113), 2);
    // Opening the warehouse asks for the list again: the server's agrees.
    WarehouseGoods.assign(1, GoodsInfo{});
    WarehouseGoodsNum = 0;
    SendGoodsListRequest(myinfo.UserId);
    ASSERT_TRUE(Run([] { return WarehouseGoodsNum == 7; }));
    EXPECT_EQ(getMyNum(102), 2);
    EXPECT_EQ(getMyNum(118), 1);
}

TEST_F(LoginExchange, TheLotteryStateAfterALoginLeadsToADrawAndItsPrize) {
    engine::InstallGlyphBackend(std::make_shared<engine::FakeGlyphBackend>());
    strIniDir = folder.str() + "/ini/";
    std::filesystem::create_directories(strIniDir);
    clsIniFile draw;
    draw.INIFileName(strIniDir + "draw.ini");
    // Slots by number, prize messages by goods id.
    for (int i = 1; i <= 8; ++i)
        for (int key : {i, 100 + i})
            draw.WriteIniKey("drawgoods", "goods" + std::to_string(key), "奖品" + std::to_string(i) + "|" + std::to_string(i));
    // The hall window, its message box and the lottery window.
    for (int16_t* index : {&FormIndexHall, &FormIndexMsg, &FormIndexPrize}) {
        CreateFormInfo({}, 0);
        *index = FormCount;
    }
    FormInfo& page = FormTable[static_cast<size_t>(FormIndexPrize)];
    for (int i = 0; i < 15; ++i) page.Pictures.push_back(std::make_shared<UI_clsPicture>());
    for (int i = 0; i < 3; ++i) page.Buttons.push_back(std::make_shared<UI_clsButton>());
    auto& boxLabels = FormTable[static_cast<size_t>(FormIndexMsg)].Labels;
    for (int i = 0; i < 2; ++i) {
        boxLabels.push_back(std::make_shared<UI_clsLabel>());
        boxLabels.back()->Create();
    }

    StartServer(hallserver::Script::DefaultText());
    page.Form->Visible(false);
    ASSERT_TRUE(Login([] { return myinfo.DrawNum2 == 3; }));
    EXPECT_TRUE(page.Form->Visible());
    EXPECT_EQ(page.Pictures[5]->Goods_ID, 105);

    auto clock = std::make_shared<platform::FakeClock>(1000000);
    platform::ScopedClock scopedClock{clock};
    RoomCheck_ButtonClick(2);
    ASSERT_TRUE(Run([] { return CheckPrizeState.bPrizePending; }));
    EXPECT_EQ(myinfo.DrawNum2, 2);
    // The 100-ms duty runs the draw to its end.
    for (int i = 0; i < 200 && CheckPrizeState.bPrizePending; ++i) {
        clock->Advance(101);
        HundredMillisecondTimer();
    }
    ASSERT_FALSE(CheckPrizeState.bPrizePending);
    EXPECT_EQ(CheckPrizeState.iDrawCurSlot, 5);
    ASSERT_TRUE(Run([&] { return boxLabels[1]->caption().find("恭喜您获得奖品5") != std::string::npos; }));
    EXPECT_EQ(FormTable[static_cast<size_t>(FormIndexMsg)].Form->Tag, "抽奖");
    Flush();
    const auto keys = Keys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "19/10/11"), 1);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "19/10/12"), 1);
    engine::InstallGlyphBackend(nullptr);
}

}  // namespace
