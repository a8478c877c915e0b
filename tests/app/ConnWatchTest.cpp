// The hall connection's watch and reconnection, the keep-alive and the
// registration connection's watch, on a fake socket and clock.
#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Mod_ConnWatch.h"
#include "app/Mod_EngineOperLoop.h"
#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/Mod_RoomSession.h"
#include "hall/login/SessionHooks.h"
#include "hall/login/UserInfo.h"
#include "hall/login/frmRegist.h"
#include "hall/login/frmSplash.h"
#include "hall/login/Mod_RoomRegist.h"
#include "hall/login/TipCatcher.h"
#include "hall/windows/FrmShowTip.h"
#include "hall/windows/Mod_Form.h"
#include "hall/windows/Mod_Function.h"
#include "net/Mod_MsgFunc.h"
#include "net/NW_MsgInfo.h"
#include "net/NW_clsNetWork.h"
#include "platform/Clock.h"
#include "platform/TcpSocket.h"
#include "support/TempDir.h"

namespace {

class ConnWatch : public ::testing::Test {
protected:
    void SetUp() override {
        initMSG();
        objNetWork.SetSocketControl(socket);
        objNetWork.ConnectEx("127.0.0.1", 9527, 0);
        strConnectServer = "127.0.0.1";
        iConnectPort = 9527;
        myinfo.UserName = "player1";
        myinfo.UserPwd = "pw";
        myinfo.MachineId = "0123456789abcdef0123456789abcdef";
        myinfo.RemarkSeq = 5;
        FormTable.resize(3);
        FormIndexHall = 1;
        FormIndexMsg = 2;
        FormTable[1].Form->Visible(true);
    }

    UI_clsForm& Box() { return *FormTable[2].Form; }

    // The server goes away: the socket is closed and new attempts hang.
    void Lose() {
        socket->connectState = platform::kSckConnecting;
        socket->SetState(platform::kSckClosed);
    }

    // Runs the 100-ms duty every 100 ms until done() or n runs; returns the
    // clock of each connection attempt.
    template <typename Done>
    std::vector<int64_t> RunWatch(int n, Done done) {
        std::vector<int64_t> attempts;
        int seen = socket->connects;
        for (int i = 0; i < n && !done(); ++i) {
            HallConnectionWatch();
            if (socket->connects != seen) {
                seen = socket->connects;
                attempts.push_back(clock->Millis());
            }
            clock->Advance(100);
        }
        return attempts;
    }

    std::vector<std::string> SentKeys() const {
        std::vector<std::string> out;
        for (const auto& f : socket->sent)
            out.push_back(std::to_string(f[10]) + "/" + std::to_string(f[8]) + "/" + std::to_string(f[13]));
        return out;
    }

    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>(50000);
    platform::ScopedClock scopedClock{clock};
    std::shared_ptr<platform::FakeTcpSocket> socket = std::make_shared<platform::FakeTcpSocket>();
};

TEST_F(ConnWatch, ALossIsRetriedAtOnceThen21AttemptsAndOneBox) {
    bConnWatch = true;
    Lose();
    const int64_t seenAt = clock->Millis();
    const auto attempts = RunWatch(400, [this] { return Box().Visible(); });
    ASSERT_EQ(attempts.size(), 21u);
    EXPECT_EQ(attempts[0], seenAt);
    for (size_t i = 1; i < attempts.size(); ++i) EXPECT_GT(attempts[i] - attempts[i - 1], 1000);
    EXPECT_TRUE(Box().Visible());
    EXPECT_EQ(Box().Tag, "重连失败");
    EXPECT_EQ(socket->State(), platform::kSckClosed);

    // Given up: nothing reconnects.
    Box().Visible(false);
    EXPECT_TRUE(RunWatch(50, [] { return false; }).empty());
    EXPECT_FALSE(Box().Visible());
}

TEST_F(ConnWatch, AReconnectionLogsInAgainWithThePlainRequest) {
    bConnWatch = true;
    Lose();
    RunWatch(25, [] { return false; });  // three attempts
    socket->SetState(platform::kSckConnected);
    HallConnectionWatch();
    EXPECT_EQ(SentKeys(), std::vector<std::string>{"19/10/1"});
    EXPECT_TRUE(bReLogin);
    EXPECT_FALSE(bConnWatch);
    EXPECT_FALSE(bReconnecting);
}

TEST_F(ConnWatch, ALossBeforeTheReLoginReplyResumesTheBoundedAttempts) {
    bConnWatch = true;
    Lose();
    const auto first = RunWatch(25, [] { return false; });
    socket->SetState(platform::kSckConnected);
    HallConnectionWatch();
    ASSERT_TRUE(bReLogin);
    Lose();  // dropped again before the reply
    const auto rest = RunWatch(400, [this] { return Box().Visible(); });
    EXPECT_EQ(first.size() + rest.size(), 21u);
    EXPECT_EQ(Box().Tag, "重连失败");
    EXPECT_FALSE(bReconnecting);
}

TEST_F(ConnWatch, LoggedOutElsewhereWhileAReLoginWaitsLeavesNoReconnection) {
    bConnWatch = true;
    Lose();
    RunWatch(25, [] { return false; });
    socket->SetState(platform::kSckConnected);
    HallConnectionWatch();  // the re-login goes out; its reply has not come
    ASSERT_TRUE(bReLogin);
    std::vector<std::string> out{"1", ""};
    RoomOut(out);
    EXPECT_EQ(socket->State(), platform::kSckClosed);
    EXPECT_TRUE(Box().Visible());
    EXPECT_EQ(Box().Tag, "被挤下线");

    // A server that would take a reconnection at once: none is made.
    socket->connectState = platform::kSckConnected;
    socket->sent.clear();
    const int connects = socket->connects;
    RunWatch(400, [] { return false; });
    EXPECT_EQ(socket->connects, connects);
    EXPECT_TRUE(SentKeys().empty());
    EXPECT_EQ(KeepAliveCurrTime, 0);
    EXPECT_EQ(Box().Tag, "被挤下线");
}

TEST_F(ConnWatch, BackToTheLoginWindowWhileAReLoginWaitsThenOneLoginOnOneConnection) {
    testing_support::TempDir users;
    strUserDir = users.str() + "/";
    bTrapError = true;  // as in a run: the hall's missing windows are logged
    InstallSessionHooks();
    FormTable.resize(4);
    FormIndexExitQuery = 3;
    bHallMode = true;
    HallState = 2;
    bConnWatch = true;
    Lose();
    RunWatch(25, [] { return false; });
    socket->SetState(platform::kSckConnected);
    HallConnectionWatch();  // the re-login goes out; its reply never comes
    ASSERT_EQ(SentKeys(), std::vector<std::string>{"19/10/1"});
    ASSERT_TRUE(bReLogin);

    // The exit question's way back to the login window, and its delayed action.
    FormTable[3].Form->Visible(true);
    FormTable[3].Form->Tag = "ExitRoom";
    ExitQuery_ButtonClick(FormIndexExitQuery, 2);
    clock->Advance(2000);
    OneSecondsTimer();
    ASSERT_FALSE(bHallMode);
    ASSERT_TRUE(frmSplash.Visible());

    // The login button with a typed account; the connection takes 300 ms.
    socket->sent.clear();
    socket->connectState = platform::kSckConnecting;
    const int connects = socket->connects;
    frmSplash.txt_username->SetText("player2");
    frmSplash.txt_userpwd->SetText("pw2");
    bHallMode = true;
    BeginLoginRoom();
    for (int64_t t = 0; t < 3000; t += 100) {
        if (t == 300) socket->SetState(platform::kSckConnected);
        HallConnectionWatch();  // the 100-ms duties run before the login step in a hall frame
        ConnectRoom();
        clock->Advance(100);
    }
    EXPECT_EQ(socket->connects, connects + 1);
    const std::vector<std::string> keys = SentKeys();
    ASSERT_EQ(keys, std::vector<std::string>{"19/10/21"});  // remark.ini's sequence number
    const std::string frame(socket->sent[0].begin(), socket->sent[0].end());
    EXPECT_NE(frame.find("player2"), std::string::npos);
    EXPECT_FALSE(bReLogin);
    frmSplash.Unload();
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

TEST_F(ConnWatch, KeepAliveAfterMoreThan8000MsIdle) {
    const struct {
        int64_t sentAgo;  // -1: KeepAliveCurrTime is 0
        bool sends;
    } cases[] = {{8000, false}, {8001, true}, {-1, false}};
    for (const auto& c : cases) {
        socket->sent.clear();
        KeepAliveCurrTime = c.sentAgo < 0 ? 0 : clock->Millis() - c.sentAgo;
        HallConnectionWatch();
        EXPECT_EQ(SentKeys(), c.sends ? std::vector<std::string>{"19/10/30"} : std::vector<std::string>{})
            << c.sentAgo;
        if (c.sends) {
            EXPECT_EQ(KeepAliveCurrTime, clock->Millis());
        }
    }
}

TEST_F(ConnWatch, TheRegistrationConnectionComesBackAndIsKeptAlive) {
    frmRegist.Form().Show();
    frmRegist.Tag = "1";
    bRegistConnected = true;
    Lose();
    const int before = socket->connects;
    KeepAliveCurrTime = clock->Millis() - 9000;
    const auto runFor = [this](int64_t ms) {
        for (int64_t t = 0; t < ms; t += 10) {
            LoginModeConnectionWatch();
            clock->Advance(10);
        }
    };
    runFor(2500);  // attempts that hang, and no keep-alive while down
    EXPECT_EQ(socket->connects, before + 3);
    EXPECT_EQ(iRegistWatchState, 1);
    EXPECT_FALSE(bRegistConnected);
    EXPECT_TRUE(SentKeys().empty());

    // The next attempt connects: the count starts again and the connection is up.
    socket->connectState = platform::kSckConnected;
    runFor(1100);
    EXPECT_EQ(socket->connects, before + 4);
    EXPECT_TRUE(bRegistConnected);
    EXPECT_EQ(iRegistWatchState, 0);
    EXPECT_EQ(iRegistTries, 0);
    EXPECT_EQ(lngRegistTryTime, 0);

    // Kept alive after more than 8000 ms idle, as in the hall.
    for (const int64_t idle : {8000, 8001}) {
        socket->sent.clear();
        KeepAliveCurrTime = clock->Millis() - idle;
        LoginModeConnectionWatch();
        EXPECT_EQ(SentKeys(), idle > 8000 ? std::vector<std::string>{"19/10/30"} : std::vector<std::string>{})
            << idle;
    }
    EXPECT_EQ(KeepAliveCurrTime, clock->Millis());
    frmRegist.Unload();
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

TEST_F(ConnWatch, TheRegistrationConnectionGetsElevenSilentAttempts) {
    frmRegist.Form().Show();  // the watch runs while the window is shown
    frmRegist.Tag = "1";
    bRegistConnected = true;
    Lose();
    int seen = socket->connects;
    std::vector<int64_t> attempts;
    for (int i = 0; i < 1500; ++i) {
        LoginModeConnectionWatch();
        if (socket->connects != seen) {
            seen = socket->connects;
            attempts.push_back(clock->Millis());
        }
        clock->Advance(10);
    }
    ASSERT_EQ(attempts.size(), 11u);
    for (size_t i = 1; i < attempts.size(); ++i) EXPECT_GT(attempts[i] - attempts[i - 1], 1000);
    EXPECT_EQ(iRegistWatchState, 2);
    EXPECT_FALSE(bRegistConnected);
    EXPECT_FALSE(Box().Visible());
    // The window's toolkit events are spent here, not in a later test's idle wait.
    frmRegist.Unload();
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

TEST_F(ConnWatch, ASubmitWaitingWhenTheRegistrationConnectionIsLostSaysSoAndIsUsableAgain) {
    TipCatcher catcher;  // reads and closes the modal tip as it shows
    frmRegist.Form().Show();
    frmRegist.InitData();
    frmRegist.Tag = "1";
    bRegistConnected = true;
    const auto submit = [this] {
        socket->sent.clear();
        frmRegist.Buttons_MouseDown(4, 1, 0, 0, 0);
        return SentKeys();
    };
    const std::vector<std::string> questions{"19/10/14", "19/10/14"};
    frmRegist.TextBoxs[1]->SetText("abcdef");
    frmRegist.TextBoxs[2]->SetText("nick01");
    frmRegist.TextBoxs[4]->SetText("abc123");
    frmRegist.TextBoxs[5]->SetText("abc123");
    ASSERT_EQ(submit(), questions);  // both availability questions; the submit waits for their answers
    ASSERT_FALSE(frmRegist.Buttons[4]->Enabled());

    Lose();  // the answers never come
    for (int i = 0; i < 150 && catcher.tips.empty(); ++i) {
        LoginModeConnectionWatch();
        clock->Advance(10);
    }
    EXPECT_EQ(catcher.tips, std::vector<std::string>{kRegistNoServer});
    EXPECT_TRUE(frmRegist.Buttons[4]->Enabled());

    // The connection stands again: the next submit asks afresh.
    socket->SetState(platform::kSckConnected);
    LoginModeConnectionWatch();
    EXPECT_EQ(submit(), questions);
    EXPECT_EQ(catcher.tips.size(), 1u);
    frmRegist.Unload();
    FrmShowTip.Unload();
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

// The server writes a burst and closes behind it: both watches act on the
// loss only once every frame received is handed on, while the pump's bounded
// runs go on pass by pass.
TEST_F(ConnWatch, ALossBehindABurstIsActedOnOnlyOnceEveryFrameIsHandedOn) {
    const int kFrames = 1000;
    std::vector<uint8_t> burst;
    for (int i = 1; i <= kFrames; ++i) {
        MsgInfo info = MsgKey(19, 10, 30);
        info.msgLength = 17;
        const std::vector<uint8_t> body{0};
        std::vector<uint8_t> frame;
        ASSERT_TRUE(BuildFrame(info, body, frame));
        frame[4] = static_cast<uint8_t>(i & 0xFF);  // the sequence number
        frame[5] = static_cast<uint8_t>(i >> 8);
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    struct Case {
        const char* name;
        void (*arm)();
        void (*watch)();
    } cases[] = {
        {"hall", [] { bConnWatch = true; }, HallConnectionWatch},
        {"registration",
         [] {
             frmRegist.Form().Show();
             frmRegist.Tag = "1";
             bRegistConnected = true;
         },
         LoginModeConnectionWatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objNetWork.ConnectEx("127.0.0.1", 9527, 0);
        std::vector<int32_t> handedOn;
        objNetWork.ReceiveMessageEx = [&](int16_t, int16_t, int16_t, int32_t seq, std::vector<uint8_t>&) {
            handedOn.push_back(seq);
        };
        c.arm();
        socket->Arrive(burst);
        socket->SetState(platform::kSckClosing);
        const int connects = socket->connects;
        size_t atReconnect = 0;
        for (int pass = 0; pass < 2000 && socket->connects == connects; ++pass) {
            c.watch();
            atReconnect = handedOn.size();
            platform::MessagePump::Current().PeekMsg();
            clock->Advance(100);
        }
        EXPECT_EQ(socket->connects, connects + 1);
        EXPECT_EQ(atReconnect, static_cast<size_t>(kFrames)) << "frames handed on when the watch reconnected";
        std::vector<int32_t> inOrder(kFrames);
        for (int i = 0; i < kFrames; ++i) inOrder[static_cast<size_t>(i)] = i + 1;
        EXPECT_TRUE(handedOn == inOrder) << handedOn.size() << " frames handed on";
        objNetWork.ReceiveMessageEx = nullptr;
    }
    frmRegist.Unload();
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

}  // namespace
