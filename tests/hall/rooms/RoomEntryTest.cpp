// A game icon's click, the room-entry reply and the game client's start, on a
// fake process service with a prepared launcher and games folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/GameGlobals.h"
#include "base/ProgramState.h"
#include "hall/login/SessionFixture.h"
#include "hall/login/UserInfo.h"
#include "hall/rooms/Mod_RoomData.h"
#include "hall/rooms/Mod_RoomEntry.h"
#include "hall/rooms/Mod_SingleGame.h"
#include "platform/CodePage.h"
#include "platform/ProcessService.h"
#include "platform/WindowSystem.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::WriteFileBytes;

class RoomEntry : public SessionFixture {
protected:
    void SetUp() override {
        ResetProgramState();
        // The fake process service is installed before the session fixture sets up. The scoped
        // member also installs it for the whole test.
        platform::ProcessService::Install(procs);
        SessionFixture::SetUp();
        // Form 4 is the question asking whether to go on with an unfinished game.
        FormTable.resize(5);
        FormCount = 4;
        FormIndexLastGameQuery = 4;
        FormInfo& query = FormTable[4];
        for (int i = 1; i <= 3; ++i) query.Buttons.push_back(std::make_shared<UI_clsButton>());
        query.Labels.push_back(std::make_shared<UI_clsLabel>());
        Box();
        FormTable[2].Labels.push_back(std::make_shared<UI_clsLabel>());
        // Form 1's pictures are the game icons. A picture's Goods_Index holds its catalogue index.
        for (int i = 1; i <= 16; ++i) FormTable[1].Pictures.push_back(std::make_shared<UI_clsPicture>());
        main = platform::WindowSystem::Get().CreateWindow({"main", 320, 200, true, false});
        ASSERT_NE(main, nullptr);
        // The launcher gets this window's handle as its first argument, and a started game
        // minimises it.
        MainWindowHook = [this]() -> platform::Window& { return *main; };
        // The launcher and the game client are empty files, because only their existence is
        // checked before a start.
        strLaunchExe = (dir / "launch.exe").string();
        WriteFileBytes(dir / "launch.exe", "");
        strGamesDir = dir.str() + "/games/";
        fs::create_directories(dir / "games" / "ddz");
        WriteFileBytes(dir / "games" / "ddz" / "ddz.exe", "");
        // Category 1 "Cards" with rooms 2 (server room 88, threshold 1000) and 3 (server room 90).
        LoadRoomCatalogue(
            "<x><room n=\"3\"><r id=\"1\" na=\"牌类\"/>"
            "<r id=\"2\" pid=\"1\" rid=\"88\" na=\"斗地主\" exe=\"ddz\" gid=\"12\" mins=\"1000\" o=\"1\"/>"
            "<r id=\"3\" pid=\"1\" rid=\"90\" na=\"新手\" exe=\"ddz\" gid=\"12\" o=\"2\"/></room></x>");
        // The gold equals room 2's threshold of 1000.
        myinfo.Token = "0123456789abcdef0123456789abcdef";
        myinfo.UserId = 501;
        myinfo.UserName = "玩家";
        myinfo.Gold = 1000;
        // The player's saved account, where a started game is recorded.
        strUserDir = dir.str() + "/";
        // The account file is written in GBK with lg1=0. A started game rewrites that entry with
        // its catalogue id.
        WriteFileBytes(dir / "userinfo.ini", platform::Utf8ToGbk("[user]\r\nnum=1\r\nusername1=玩家\r\nlg1=0\r\n"));
    }
    void TearDown() override {
        MainWindowHook = nullptr;
        if (main != nullptr) main->Unload();
        SessionFixture::TearDown();
        ResetProgramState();
    }

    static FormInfo& Query() { return FormTable[4]; }
    std::string Message() const { return FormTable[2].Labels[1]->caption(); }
    static void Icon(int16_t picture, int16_t room) { FormTable[1].Pictures[static_cast<size_t>(picture)]->Goods_Index = room; }
    // check = false is a reply to a jump request rather than to the player's own entry.
    static void Reply(std::vector<std::string> fields, bool check = true) { GetGameIp(fields, check); }

    testing_support::TempDir dir;
    platform::Window* main = nullptr;
    // procs is declared before scopedProcs, so the scoped service is built from an existing fake.
    std::shared_ptr<platform::FakeProcessService> procs = std::make_shared<platform::FakeProcessService>();
    platform::ScopedService<platform::ProcessService> scopedProcs{procs};
};

TEST_F(RoomEntry, IconClickChecksInOrderThenStartsTheLauncher) {
    struct Case {
        const char* name;
        int16_t picture;
        std::vector<std::string> running;
        std::string currentExe;
        bool queued, launcherMissing;
        std::string message;  // "" = none
        bool launched;
    };
    // The cases follow the order of the checks: an icon with no room, then the clicked game
    // running, then another current game running, then a queued download, then a missing launcher.
    const std::vector<Case> cases = {
        {"not an icon", 4, {}, "", false, false, "", false},
        {"empty slot", 6, {}, "", false, false, "", false},
        {"clicked game runs", 5, {"DDZ.exe", "fish.exe"}, "fish.exe", false, false, "已在该游戏中！", false},
        {"current game runs", 5, {"fish.exe"}, "fish.exe", false, false,
         "您已经在游戏中，请先退出正在进行的游戏，再开始新游戏！", false},
        {"queued", 5, {}, "fish.exe", true, false, "该游戏等待下载中，请稍后。。。", false},
        {"no launcher", 5, {}, "", false, true, "launch.exe丢失，启动游戏失败！", false},
        {"starts", 5, {}, "fish.exe", false, false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        procs->Starts.clear();
        procs->Running = c.running;
        FormTable[2].Labels[1]->caption("");
        myinfo.GameExe = c.currentExe;
        // The download queue is rebuilt each case with entry 1 for the same folder and gid. Only
        // the queued case marks it in use.
        myinfo.LoadDownList.assign(2, LoadDownInfo{});
        myinfo.LoadDownList[1].InUse = c.queued ? int16_t{1} : int16_t{0};
        myinfo.LoadDownList[1].GameDir = "ddz";
        myinfo.LoadDownList[1].Gid = 12;
        myinfo.LoadDownList[1].LauncherPid = 4242;  // its launcher is starting
        // The launcher is removed for one case and written again after every case.
        if (c.launcherMissing) fs::remove(dir / "launch.exe");
        Icon(5, 2);
        Icon(6, 0);
        Query().Form->Visible(true);
        Room_PictureMouseClick(c.picture);
        EXPECT_EQ(Message(), c.message == "" ? "" : "<c:255,255,255,0>" + c.message + "</c>");
        // The question form is hidden as soon as the click reaches a real room, even when a later
        // check refuses.
        EXPECT_EQ(Query().Form->Visible(), c.picture == 4 || c.picture == 6);
        ASSERT_EQ(procs->Starts.size(), c.launched ? 1u : 0u);
        WriteFileBytes(dir / "launch.exe", "");
        if (!c.launched) continue;
        EXPECT_EQ(procs->Starts[0].Program, strLaunchExe);
        // The launcher argument joins the window handle, the game folder and the gid with "-".
        EXPECT_EQ(procs->Starts[0].Args, std::vector<std::string>{std::to_string(main->hWnd()) + "-ddz-12"});
        EXPECT_EQ(myinfo.GameExe, "ddz.exe");
        EXPECT_EQ(myinfo.GameFolder, "ddz");
        EXPECT_EQ(myinfo.GameRoomid, 88);
        EXPECT_EQ(myinfo.GameId, 12);
        EXPECT_EQ(myinfo.relationId, 2);
        EXPECT_EQ(myinfo.GameRoomName, "斗地主");
    }
}

TEST_F(RoomEntry, ReplyStartsTheGameWithTwelveFieldsAndMinimisesTheHall) {
    SelectCurrentGame(2);
    myinfo.Gold = 1234.5;
    // The fields are the server room id, the address, the port and an unfinished-game flag, which
    // is "0" here.
    Reply({"88", "10.0.0.7", "40000", "0"});
    ASSERT_EQ(procs->Starts.size(), 1u);
    EXPECT_EQ(procs->Starts[0].Program, strGamesDir + "ddz/ddz.exe");
    const std::string hall = fs::read_symlink("/proc/self/exe").stem().string();
    // The twelve fields are: address, port, room, token, user id, gold (printed as 1234.5), the
    // hall's own program name, the gold socket's local port, category, room name, user name and
    // catalogue index. The hall's name comes from /proc/self/exe.
    const std::string expected = "10.0.0.7-40000-88-0123456789abcdef0123456789abcdef-501-1234.5-" + hall + "-" +
                                 std::to_string(WinsockGoldS.LocalPort()) + "-牌类-斗地主-玩家-2";
    // The argument is converted to GBK as a whole before the start.
    EXPECT_EQ(procs->Starts[0].Args, std::vector<std::string>{platform::Utf8ToGbk(expected)});
    EXPECT_EQ(main->WindowState(), 1);
    EXPECT_EQ(myinfo.CurRoomId, 88);
    EXPECT_EQ(myinfo.LastGameId, 2);
    // A started game records its catalogue id 2 in the account file.
    EXPECT_NE(testing_support::ReadFileBytes(dir / "userinfo.ini").find("lg1=2\r\n"), std::string::npos);
}

// Server room ids and the user id are 4-byte fields, received as 0 to
// 2^32 - 1: a room past 2^31 - 1 is entered with its own 4 bytes, its reply
// finds its catalogue room (its threshold and its names), and the game gets
// both numbers as the server sent them.
TEST_F(RoomEntry, RoomAndUserIdsPast31BitsGoOnAsTheServerSentThem) {
    Connect();
    const std::string hall = fs::read_symlink("/proc/self/exe").stem().string();
    for (const uint32_t id : {2147483648u, 3000000000u, 4294967295u}) {
        const std::string text = std::to_string(id);
        SCOPED_TRACE(text);
        // Rooms 2 and 3 share the server id, but only room 2 has a threshold. The refusal below
        // shows that a reply finds the first of them.
        LoadRoomCatalogue("<x><room n=\"3\"><r id=\"1\" na=\"牌类\"/>"
                          "<r id=\"2\" pid=\"1\" rid=\"" + text + "\" na=\"斗地主\" exe=\"ddz\" mins=\"1000\"/>"
                          "<r id=\"3\" pid=\"1\" rid=\"" + text + "\" na=\"斗地主\" exe=\"ddz\"/></room></x>");
        myinfo.UserId = id;
        myinfo.Gold = 999;
        socket->sent.clear();
        procs->Starts.clear();
        SelectCurrentGame(2);
        SendEnterRoom(myinfo.GameRoomid);
        ASSERT_EQ(SentFrames().size(), 1u);
        // The enter-room frame carries the 4-byte id low byte first. For example, 2147483648 is 00
        // 00 00 80.
        EXPECT_EQ(SentFrames()[0].body, (std::vector<uint8_t>{uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16),
                                                               uint8_t(id >> 24)}));
        // The threshold of that room applies; with the gold, the game starts.
        Reply({text, "10.0.0.7", "9000", "0"});
        EXPECT_TRUE(procs->Starts.empty());
        EXPECT_EQ(Message(), "<c:255,255,255,0>您的金币不够房间门槛(1000)，不能进入该房间！！</c>");
        myinfo.Gold = 1000;
        Reply({text, "10.0.0.7", "9000", "0"});
        ASSERT_EQ(procs->Starts.size(), 1u);
        // The id appears twice in the argument, once as the room and once as the user id, both
        // exactly as sent.
        const std::string expected = "10.0.0.7-9000-" + text + "-0123456789abcdef0123456789abcdef-" + text + "-1000-" +
                                     hall + "-" + std::to_string(WinsockGoldS.LocalPort()) + "-牌类-斗地主-玩家-2";
        EXPECT_EQ(procs->Starts[0].Args, std::vector<std::string>{platform::Utf8ToGbk(expected)});
        EXPECT_EQ(myinfo.CurRoomId, id);
        // An unfinished game in that room is asked about by its name.
        std::vector<std::string> other = {"90", "10.0.0.7", "9000", "1", text, "10.0.0.8", "9001"};
        // With the unfinished game in that large-id room, the question's Tag is its catalogue
        // index 2.
        LoadRoomCatalogue("<x><room n=\"3\"><r id=\"1\" na=\"牌类\"/><r id=\"2\" pid=\"1\" rid=\"" + text +
                          "\" na=\"斗地主\"/><r id=\"3\" pid=\"1\" rid=\"90\" na=\"新手\"/></room></x>");
        Query().Form->Visible(false);
        chooseEnterGame(other);
        EXPECT_TRUE(Query().Form->Visible());
        EXPECT_EQ(Query().Form->Tag, "2");
    }
}

TEST_F(RoomEntry, ThresholdIsStrictlyGreater) {
    struct Case {
        double gold;
        const char* room;
        bool started, refused;
    };
    const std::vector<Case> cases = {
        {999.5, "88", false, true}, {1000, "88", true, false}, {0, "90", true, false},
        {5, "77", false, false},  // not in the catalogue: no word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gold) + " " + c.room);
        procs->Starts.clear();
        FormTable[2].Labels[1]->caption("");
        SelectCurrentGame(2);
        myinfo.Gold = c.gold;
        Reply({c.room, "10.0.0.7", "9000", "0"});
        EXPECT_EQ(procs->Starts.size(), c.started ? 1u : 0u);
        EXPECT_EQ(Message(), c.refused ? "<c:255,255,255,0>您的金币不够房间门槛(1000)，不能进入该房间！！</c>" : "");
    }
}

TEST_F(RoomEntry, UncheckedServerFieldsAndFailedStartsLeaveTheHallAsItWas) {
    struct Case {
        std::string room, address, port, token;
        pid_t spawn;
        const char* message;
    };
    const char* refused = "游戏服务器信息有误，无法启动游戏！";
    const std::string token = "0123456789abcdef0123456789abcdef";
    const std::vector<Case> cases = {
        {"88", "10.0.0.7-x", "9000", token, 4242, refused},
        {"88", "a b", "9000", token, 4242, refused},
        {"88", "10.0.0.7", "0", token, 4242, refused},
        {"88", "10.0.0.7", "65536", token, 4242, refused},
        {"88", "host.example", "9000", "ab-cd", 4242, refused},
        {"88", "host.example", "9000", token, -1, "启动游戏失败！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address + " " + c.port + " " + c.token);
        SelectCurrentGame(2);
        myinfo.Token = c.token;
        myinfo.LastGameId = 0;
        procs->SpawnResult = c.spawn;
        procs->Starts.clear();
        Reply({c.room, c.address, c.port, "0"});
        EXPECT_EQ(Message(), "<c:255,255,255,0>" + std::string(c.message) + "</c>");
        EXPECT_EQ(procs->Starts.size(), c.spawn < 0 ? 1u : 0u);
        // In every case the window stays normal and neither the last game nor the current room is
        // recorded.
        EXPECT_EQ(main->WindowState(), 0);
        EXPECT_EQ(myinfo.LastGameId, 0);
        EXPECT_EQ(myinfo.CurRoomId, 0);
    }
    // No second client while the current game runs.
    procs->SpawnResult = 4242;
    procs->Starts.clear();
    myinfo.Token = token;
    // The current game's client is in the running list, so the reply starts nothing.
    procs->Running = {"ddz.exe"};
    Reply({"88", "10.0.0.7", "9000", "0"});
    EXPECT_TRUE(procs->Starts.empty());
}

TEST_F(RoomEntry, MissingGameOrFilesStopTheStart) {
    // A reply arrives here before any game was selected.
    Reply({"90", "10.0.0.7", "9000", "0"});
    EXPECT_EQ(Message(), "<c:255,255,255,0>启动异常 </c>");
    SelectCurrentGame(2);
    fs::remove(dir / "games" / "ddz" / "ddz.exe");
    Reply({"90", "10.0.0.7", "9000", "0"});
    // The message names the full path of the missing client.
    EXPECT_EQ(Message(), "<c:255,255,255,0>" + strGamesDir + "ddz/ddz.exe文件找不到，无法启动游戏！</c>");
    EXPECT_TRUE(procs->Starts.empty());
}

TEST_F(RoomEntry, JumpAnswersTheRunningGameAndStartsNothing) {
    SelectCurrentGame(2);
    for (int32_t jump : {90, 77}) {
        JumpRoomid = jump;
        myinfo.CurRoomId = 0;
        // A jump reply clears JumpRoomid each time. The current room is set only when the jump
        // matched the room replied, 90, and nothing is started.
        Reply({"90", "10.0.0.7", "9000", "0"}, false);
        EXPECT_EQ(JumpRoomid, 0);
        EXPECT_EQ(myinfo.CurRoomId, jump == 90 ? 90 : 0);
        EXPECT_EQ(myinfo.LastGameId, 2);
    }
    EXPECT_TRUE(procs->Starts.empty());
}

TEST_F(RoomEntry, UnfinishedGameAsksOrStartsAtOnce) {
    SelectCurrentGame(3);
    // The unfinished game is in the room being entered: started without a question.
    std::vector<std::string> same = {"88", "10.0.0.7", "9000", "1", "88", "10.0.0.8", "9001"};
    myinfo.Gold = 0;
    // The unfinished game is in room 88, the room being entered. It starts at once with no
    // question, even with 0 gold below 88's threshold.
    chooseEnterGame(same);
    ASSERT_EQ(procs->Starts.size(), 1u);
    EXPECT_EQ(procs->Starts[0].Args[0].substr(0, 16), "10.0.0.7-9000-88");
    EXPECT_FALSE(Query().Form->Visible());
    // Another room: the question names it and each answer holds its server.
    myinfo.Gold = 5000;
    std::vector<std::string> other = {"90", "10.0.0.7", "9000", "1", "88", "10.0.0.8", "9001"};
    chooseEnterGame(other);
    EXPECT_TRUE(Query().Form->Visible());
    // Button 3 holds the room being entered and button 1 the unfinished game's server, each as
    // "room;address;port;".
    EXPECT_EQ(Query().Buttons[3]->Tag, "90;10.0.0.7;9000;");
    EXPECT_EQ(Query().Buttons[1]->Tag, "88;10.0.0.8;9001;");
    // The Tag is the catalogue index of the unfinished game's room 88, and the label names its
    // category and room.
    EXPECT_EQ(Query().Form->Tag, "2");
    EXPECT_EQ(Query().Labels[1]->caption(), "<c:255,255,255,0>牌类斗地主房间的游戏还在进行,是否继续？</c>");
}

TEST_F(RoomEntry, AnUnfinishedGameElsewhereRefusesAThresholdWithOneMark) {
    SelectCurrentGame(2);
    myinfo.Gold = 999;
    std::vector<std::string> reply = {"88", "10.0.0.7", "9000", "1", "90", "10.0.0.8", "9001"};
    chooseEnterGame(reply);
    // This refusal text ends in one "！". The plain reply's refusal ends in two.
    EXPECT_EQ(Message(), "<c:255,255,255,0>您的金币不够房间门槛(1000)，不能进入该房间！</c>");
    EXPECT_FALSE(Query().Form->Visible());
    EXPECT_TRUE(procs->Starts.empty());
}

TEST_F(RoomEntry, LastGameRoomIsTheLastPlayedElseTheLaterOfTwo) {
    LoadRoomCatalogue("<x><room n=\"3\"><r id=\"1\" na=\"C\"/><r id=\"5\" pid=\"1\" rid=\"88\" na=\"A\"/>"
                      "<r id=\"6\" pid=\"1\" rid=\"88\" na=\"B\"/></room></x>");
    // Both rooms have server id 88. LastGameId 5 matches room A's catalogue id, so index 2 is
    // used. 0 and 9 match neither, so the later room, index 3, is used.
    for (const auto& [last, room] : std::vector<std::pair<int32_t, std::string>>{{5, "2"}, {0, "3"}, {9, "3"}}) {
        myinfo.LastGameId = last;
        std::vector<std::string> tip = {"88", "10.0.0.8", "9001"};
        LastGameTip(tip);
        EXPECT_EQ(Query().Form->Tag, room) << last;
        EXPECT_EQ(Query().Buttons[1]->Tag, "88;10.0.0.8;9001;");
        // A last-game question has no room being entered, so button 3 stays empty.
        EXPECT_EQ(Query().Buttons[3]->Tag, "");
    }
    // No question while that room's game runs.
    LoadRoomCatalogue("<x><room n=\"2\"><r id=\"1\" na=\"C\"/><r id=\"5\" pid=\"1\" rid=\"88\" exe=\"ddz\"/></room></x>");
    // The running client matches that room's exe, so no question is shown and the Tag stays empty.
    procs->Running = {"ddz.exe"};
    Query().Form->Visible(false);
    Query().Form->Tag.clear();
    std::vector<std::string> tip = {"88", "10.0.0.8", "9001"};
    LastGameTip(tip);
    EXPECT_FALSE(Query().Form->Visible());
    EXPECT_EQ(Query().Form->Tag, "");
}

}  // namespace
