// The session replies, the message box's states and the leaving message.
#include "SessionFixture.h"

#include "base/Mod_Game.h"
#include "hall/login/Mod_RoomMsg.h"
#include "hall/login/Mod_RoomSession.h"
#include "hall/login/SessionHooks.h"
#include "hall/login/UserInfo.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/Mod_Function.h"

namespace {

class SessionReplies : public SessionFixture {};

// Each case reconnects first, because an ending reply closes the socket and the next case has to
// start from an open one.
TEST_F(SessionReplies, LoggedOutEndsTheSessionOnlyForResults1And99) {
    const struct {
        const char* result;
        bool ends;
    } cases[] = {{"1", true}, {"99", true}, {"0", false}, {"2", false}};
    for (const auto& c : cases) {
        Connect();
        Box().Visible(false);
        Box().Tag.clear();
        // The keep-alive time and both flags are seeded with values that an ending reply must
        // clear, so a case that does not end shows them untouched.
        KeepAliveCurrTime = 777;
        bConnWatch = true;
        bReconnecting = true;
        // The second field is the reply's text. Only the first field, the result, decides whether
        // the session ends: 1 and 99 end it, 0 and 2 do not.
        std::vector<std::string> fields{c.result, "服务器维护"};
        RoomOut(fields);
        EXPECT_EQ(Box().Visible(), c.ends) << c.result;
        EXPECT_EQ(Box().Tag, c.ends ? "被挤下线" : "") << c.result;
        EXPECT_EQ(KeepAliveCurrTime, c.ends ? 0 : 777) << c.result;
        EXPECT_EQ(bConnWatch, !c.ends) << c.result;
        EXPECT_EQ(bReconnecting, !c.ends) << c.result;
        // An ending reply also closes the fake socket; the other results leave it open.
        EXPECT_EQ(socket->State() == platform::kSckClosed, c.ends) << c.result;
    }
}

TEST_F(SessionReplies, ARunningGameIsToldToExitInTheBoxsOrder) {
    const struct {
        const char* result;
        const char* call;  // the exit notice, and whether the box showed before it
    } cases[] = {{"1", "exit 2 '' box hidden"}, {"99", "exit 3 '另处登录' box shown"}};
    for (const auto& c : cases) {
        Box().Visible(false);
        std::vector<std::string> calls;
        // The hook records the kind, the text and whether the box was already visible when the
        // exit notice went out. For result 1 the game is told with kind 2 and no text before the
        // box shows; for 99 it is told with kind 3 and the reply's text after the box shows.
        HallHooks.TellGameExit = [&](const std::string& exe, int16_t kind, const std::string& text) {
            calls.push_back("exit " + std::to_string(kind) + " '" + text + "' box " +
                            (Box().Visible() ? "shown" : "hidden"));
            EXPECT_EQ(exe, "ddz.exe");
        };
        myinfo.GameExe = "ddz.exe";
        std::vector<std::string> fields{c.result, "另处登录"};
        RoomOut(fields);
        EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.result;

        calls.clear();
        // With no game recorded as running, the same reply sends no exit notice at all.
        myinfo.GameExe.clear();
        RoomOut(fields);
        EXPECT_TRUE(calls.empty()) << c.result;
    }
}

TEST_F(SessionReplies, AFatalBoxIsNotReplacedByLaterNotices) {
    // Result 1 raises the box with its fatal tag; the pop-up and the notice that follow must
    // neither replace its tag nor hide it.
    std::vector<std::string> out{"1", ""};
    RoomOut(out);
    std::vector<std::string> pop{"欢迎光临"};
    HallPopForm(pop);
    ShowRoomMsg("另一条");
    EXPECT_TRUE(Box().Visible());
    EXPECT_EQ(Box().Tag, "被挤下线");
}

TEST_F(SessionReplies, OkOnAFatalBoxLeavesTheHallToQuit) {
    InstallSessionHooks();
    bTrapError = true;  // the hall window is not built here; hiding its parts only logs
    for (const char* tag : {"被挤下线", "重连失败"}) {
        SCOPED_TRACE(tag);
        // Each pass rebuilds the exit-query window at index 4 and resets the exit state, so the
        // second tag is checked from the same start as the first.
        FormTable.resize(5);
        FormTable[4].Form = std::make_shared<UI_clsForm>();
        FormIndexExitQuery = 4;
        Connect();
        // The sent frames are cleared after connecting, so only the frame caused by the OK click
        // is counted.
        socket->sent.clear();
        bExitPending = false;
        iExitAction = 0;
        bConnWatch = true;
        myinfo.Token = "0123456789abcdef0123456789abcdef";
        ShowRoomMsg("x");
        SetRoomMsgTag(tag);
        // Button 2 is OK. On either fatal tag it hides the box, sets the quit action, stops the
        // connection watch, sends frame 19/10/2 with the token as its body and empties the user
        // record.
        RoomMsg_ButtonClick(2);
        EXPECT_FALSE(Box().Visible());
        EXPECT_EQ(iExitAction, 1);  // quit, after the delay
        EXPECT_TRUE(bExitPending);
        EXPECT_FALSE(bConnWatch);
        EXPECT_EQ(myinfo.Token, "");  // the record emptied
        const auto sent = SentFrames();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].key, "19/10/2");
        EXPECT_EQ(std::string(sent[0].body.begin(), sent[0].body.end()), "0123456789abcdef0123456789abcdef");
    }
    // A plain notice's OK only hides the box.
    bExitPending = false;
    iExitAction = 0;
    ShowRoomMsg("y");
    RoomMsg_ButtonClick(2);
    EXPECT_FALSE(Box().Visible());
    EXPECT_EQ(iExitAction, 0);
    EXPECT_FALSE(bExitPending);
}

TEST_F(SessionReplies, PopUpTextOfBlanksShowsNothing) {
    std::vector<std::string> blank{"   "};
    // A text of spaces only is dropped. Text with spaces around it still shows the box, with an
    // empty tag.
    HallPopForm(blank);
    EXPECT_FALSE(Box().Visible());
    std::vector<std::string> text{" 你好 "};
    HallPopForm(text);
    EXPECT_TRUE(Box().Visible());
    EXPECT_EQ(Box().Tag, "");
    EXPECT_EQ(SelectName, "Form2");
}

TEST_F(SessionReplies, NoticesGoNowhereWithoutTheHall) {
    // Index 0 marks the hall as absent, so the notice is never shown.
    FormIndexHall = 0;
    ShowRoomMsg("x");
    EXPECT_FALSE(Box().Visible());
}

TEST_F(SessionReplies, BalanceUpdatesByKind) {
    const struct {
        const char* kind;
        double gold, balance2;
    } cases[] = {{"1", 1000, 5}, {"2", 7, 1000}, {"3", 7, 5}};
    for (const auto& c : cases) {
        myinfo.Gold = 7;
        myinfo.Balance2 = 5;
        std::vector<std::string> fields{c.kind, "1000"};
        UpdateRoomBase(fields);
        EXPECT_EQ(myinfo.Gold, c.gold) << c.kind;
        EXPECT_EQ(myinfo.Balance2, c.balance2) << c.kind;
    }
}

TEST_F(SessionReplies, BaseInformationFillsTheRecord) {
    // Field 0 is the nickname, field 3 the gold, field 4 the head kind and field 5 the second
    // balance. The gold, 123456789012, is past 2^32, which shows it is kept whole as a double.
    std::vector<std::string> fields{"小明", "1", "2", "123456789012", "1", "42"};
    BaseInfo(fields);
    EXPECT_EQ(myinfo.NickName, "小明");
    EXPECT_EQ(myinfo.Gold, 123456789012.0);
    EXPECT_EQ(myinfo.HeadKind, 1);
    EXPECT_EQ(myinfo.Balance2, 42);
}

TEST_F(SessionReplies, LeavingTwiceWithinTheDelaySendsOneLeavingMessage) {
    Connect();
    ExitRoom("0123456789abcdef0123456789abcdef");
    // The second leave comes 1500 ms after the first, inside the delay. So only one frame goes
    // out, and the exit time stays at the first call's clock reading, now minus 1500.
    clock->Advance(1500);
    ExitRoom("0123456789abcdef0123456789abcdef");
    const auto sent = SentFrames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].key, "19/10/2");
    EXPECT_EQ(std::string(sent[0].body.begin(), sent[0].body.end()), "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(bExitPending);
    EXPECT_EQ(lngExitTime, clock->Millis() - 1500);
}

TEST_F(SessionReplies, OkOnALotteryResultHidesTheLotteryWindowToo) {
    FormTable[3].Form->Visible(true);
    ShowRoomMsg("中奖了");
    SetRoomMsgTag("抽奖");
    // Under the lottery tag, button 1 leaves the box up; only button 2 hides both the box and the
    // lottery window at index 3.
    RoomMsg_ButtonClick(1);
    EXPECT_TRUE(Box().Visible());
    RoomMsg_ButtonClick(2);
    EXPECT_FALSE(Box().Visible());
    EXPECT_FALSE(FormTable[3].Form->Visible());
}

TEST_F(SessionReplies, KeepAliveSendsByteZeroAndNotesTheTime) {
    Connect();
    // Argument 0 gives a one-byte body of 0 under key 19/10/30, and the send time is taken from
    // the fake clock.
    SendKeepAlive(0);
    const auto sent = SentFrames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].key, "19/10/30");
    EXPECT_EQ(sent[0].body, std::vector<uint8_t>{0});
    EXPECT_EQ(KeepAliveCurrTime, clock->Millis());
}

}  // namespace
