// The user-name rule, the login connection's retries and give-up, the
// refusal texts and a refused re-login, on a fake socket and clock.
#include "SessionFixture.h"

#include "base/Mod_Game.h"
#include "crypto/Mod_DEs.h"
#include "hall/login/Mod_FunctionAccounts.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/Mod_RoomSession.h"
#include "hall/login/UserInfo.h"
#include "hall/login/frmRegist.h"
#include "hall/login/frmSplash.h"
#include "hall/windows/HallBackground.h"
#include "platform/CodePage.h"
#include "platform/IniProfile.h"
#include "platform/forms/FormsFixture.h"
#include "support/TempDir.h"

namespace {

// A name is 6 to 16 characters, starts with a letter and holds only ASCII letters, digits and
// underscores; the match against "sys_email" is case-sensitive.
TEST(CheckId, NameRule) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"abcde", false},           {"abcdef", true},           {"abcdefghijklmnop", true},
        {"abcdefghijklmnopq", false}, {"1abcdef", false},        {"_abcdef", false},
        {"abc def", false},         {"abc-def", false},         {"abc中def", false},
        {"中abcdef", false},        {"Ab_12cd", true},          {"sys_email", false},
        {"Sys_email", true},        {"z_____", true},
    };
    for (const auto& c : cases) EXPECT_EQ(check_id(c.name), c.ok) << c.name;
}

// Results 1 to 5 have fixed texts, 99 shows the server's second field, and any other result gets
// the general text.
TEST(LoginRefusal, TextsByResult) {
    const struct {
        std::vector<std::string> fields;
        const char* text;
    } cases[] = {
        {{"1", "x"}, "登陆失败，服务器人满"},
        {{"2", "x"}, "登陆失败，服务器忙"},
        {{"3", "x"}, "用户名或者密码错误"},
        {{"4", "x"}, "登陆失败，用户已登陆"},
        {{"5", "x"}, "登陆失败，您的账号被封"},
        {{"99", "维护中，稍后开放"}, "维护中，稍后开放"},
        {{"7", "x"}, "大厅暂时无法登陆，请稍后再试！"},
    };
    for (const auto& c : cases) EXPECT_EQ(LoginRefusalText(c.fields), c.text) << c.fields[0];
}

class LoginConnection : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        ASSERT_TRUE(forms_test::StartToolkit()) << "no display: run the tests under Xvfb (scripts/test.sh)";
        // This call builds the login window that the tests read.
        frmSplash.Form();
    }
};

// The first attempt and ten retries make eleven. Polling every 100 ms, each retry comes on the
// first poll past one second, so every gap is over 1000 ms and at most 1100 ms.
TEST_F(LoginConnection, ElevenAttemptsAboutASecondApartThenGivesUp) {
    socket->connectState = platform::kSckConnecting;  // the server never answers
    strCurServer = "127.0.0.1";
    bHallMode = true;
    BeginLoginRoom();
    // Locking disables the boxes and puts face 303 on the login button.
    LockLoginForm();
    EXPECT_FALSE(frmSplash.txt_username->Enabled());
    EXPECT_EQ(frmSplash.btn_login->Tag, "303");

    std::vector<int64_t> attempts{clock->Millis()};
    int seen = socket->connects;
    // The loop ends as soon as the login connection gives up and clears bLoginPending.
    for (int i = 0; i < 200 && bLoginPending; ++i) {
        clock->Advance(100);
        ConnectRoom();
        if (socket->connects != seen) {
            seen = socket->connects;
            attempts.push_back(clock->Millis());
        }
    }
    ASSERT_EQ(attempts.size(), 11u);
    for (size_t i = 1; i < attempts.size(); ++i) {
        EXPECT_GT(attempts[i] - attempts[i - 1], 1000);
        EXPECT_LE(attempts[i] - attempts[i - 1], 1100);
    }
    EXPECT_EQ(socket->State(), platform::kSckClosed);
    EXPECT_TRUE(frmSplash.txt_username->Enabled());
    EXPECT_TRUE(frmSplash.txt_userpwd->Enabled());
    EXPECT_EQ(frmSplash.btn_login->Tag, "301");
    EXPECT_TRUE(Box().Visible());  // the give-up notice, once
    EXPECT_TRUE(SentFrames().empty());

    // Three more seconds of polling start no twelfth connection.
    for (int i = 0; i < 30; ++i) {
        clock->Advance(100);
        ConnectRoom();
    }
    EXPECT_EQ(socket->connects, 11);
}

TEST_F(LoginConnection, AnOpenSharedConnectionIsReused) {
    // A tag of "1" marks the registration's connection, which is already open here.
    frmRegist.Tag.assign(1, '1');
    Connect();
    const int before = socket->connects;
    frmSplash.txt_username->SetText("player1");
    frmSplash.txt_userpwd->SetText("pw");
    BeginLoginRoom();
    ConnectRoom();
    EXPECT_EQ(socket->connects, before);
    ASSERT_EQ(SentFrames().size(), 1u);
    // The login goes straight onto the open socket as one frame, and the keep-alive clock starts
    // at that moment.
    EXPECT_EQ(SentFrames()[0].key, "19/10/1");
    EXPECT_FALSE(bLoginPending);
    EXPECT_EQ(KeepAliveCurrTime, clock->Millis());
}

TEST_F(LoginConnection, ARefusedReLoginKeepsTheHallAndLeadsOut) {
    Connect();
    bHallMode = true;
    bReLogin = true;
    std::vector<std::string> reply{"3", ""};
    // Result 3 during a re-login keeps the hall and turns off both the re-login and the watch
    // flags.
    RoomLogin(reply);
    EXPECT_TRUE(bHallMode);
    EXPECT_FALSE(bReLogin);
    EXPECT_FALSE(bConnWatch);
    EXPECT_TRUE(Box().Visible());
    EXPECT_EQ(Box().Tag, "重连失败");
}

TEST_F(LoginConnection, ARefusalArrivingInTheHallIsToldThereAndTheHallKeepsDrawing) {
    // Server busy and a server text with result 99, each arriving while the hall is shown.
    std::vector<std::string> replies[] = {{"2", ""}, {"99", "维护中"}};
    for (auto& reply : replies) {
        SCOPED_TRACE(reply[0]);
        Connect();
        frmSplash.Form().Hide();
        ShowRoom();
        bHallMode = true;
        bConnWatch = true;
        Box().Visible(false);
        RoomLogin(reply);
        EXPECT_TRUE(bHallMode);
        EXPECT_EQ(HallState, 2);
        EXPECT_TRUE(bConnWatch);
        EXPECT_EQ(socket->State(), platform::kSckConnected);
        EXPECT_TRUE(Box().Visible());
    }
}

TEST_F(LoginConnection, ARefusedFirstLoginReturnsToTheLoginWindowKeepingTheConnection) {
    Connect();
    bHallMode = true;
    std::vector<std::string> reply{"4", ""};
    // A first login refused with result 4 leaves hall mode and goes back to state 0, keeping the
    // socket open and the box hidden.
    RoomLogin(reply);
    EXPECT_FALSE(bHallMode);
    EXPECT_EQ(HallState, 0);
    EXPECT_EQ(socket->State(), platform::kSckConnected);
    EXPECT_FALSE(Box().Visible());
}

TEST_F(LoginConnection, AnAcceptedLoginSavesTheAccountAndTakesItsPeriod) {
    testing_support::TempDir dir;
    strUserDir = dir.str() + "/";
    // The saved account has period 30分钟 and last game 6; the login must apply the first and read
    // back the second.
    testing_support::WriteFileBytes(dir / "userinfo.ini",
                                    platform::Utf8ToGbk("[user]\nnum=1\nusername1=player01\nIP1=1.1.1.1\n"
                                                        "time1=2024-01-01 10:00:00\npifu1=30分钟\nlg1=6\n"));
    GetUserinfo();
    FormTable.resize(5);
    FormIndexPiFu = 4;
    FormTable[4].ComboBoxs = {std::make_shared<UI_clsComboBox>(), std::make_shared<UI_clsComboBox>()};
    myinfo.MachineId = "FP";
    myinfo.UserName = "player01";
    myinfo.UserPwd = "pw";
    strConnectServer = "2.2.2.2";
    frmSplash.Img_Gou->Tag = "1";
    Connect();
    const bool trap = bTrapError;
    // The saved value is restored after RoomLogin.
    bTrapError = true;  // the hall window is not built here; its steps only log
    std::vector<std::string> reply{"0", "77", "tok"};
    RoomLogin(reply);
    bTrapError = trap;
    EXPECT_EQ(FormTable[4].ComboBoxs[1]->text(), "30分钟");
    const std::string file = (dir / "userinfo.ini").string();
    auto value = [&](const char* key) { return platform::GetPrivateProfileStringA("user", key, "", 256, file); };
    EXPECT_EQ(value("IP1"), "2.2.2.2");
    // The password is stored encrypted with the machine id "FP" as its key.
    EXPECT_EQ(value("userpwd1"), EncryptString("pw", "FP"));
    // The login rewrites the saved time.
    EXPECT_NE(value("time1"), "2024-01-01 10:00:00");
    EXPECT_EQ(myinfo.LastGameId, 6);  // the account's last game
    FormIndexPiFu = 0;
}

TEST_F(LoginConnection, TheSkinWindowComparesWithThePeriodTheLoginApplied) {
    const struct {
        const char* saved;    // the account's period
        const char* before;   // applied earlier in the run
        const char* chosen;   // then chosen in the skin window
        bool restarts;
    } cases[] = {{"", "10分钟", "10分钟", true}, {"30分钟", "", "30分钟", false}};
    testing_support::TempDir dir;
    strUserDir = dir.str() + "/";
    FormTable.resize(5);
    FormIndexPiFu = 4;
    FormTable[4].ComboBoxs = {std::make_shared<UI_clsComboBox>(), std::make_shared<UI_clsComboBox>()};
    UI_clsComboBox& combo = *FormTable[4].ComboBoxs[1];
    myinfo.UserName = "player01";
    Connect();
    const bool trap = bTrapError;
    bTrapError = true;  // the hall window is not built here; its steps only log
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        testing_support::WriteFileBytes(dir / "userinfo.ini",
                                        platform::Utf8ToGbk(std::string("[user]\nnum=1\nusername1=player01\n"
                                                                        "time1=2024-01-01 10:00:00\npifu1=") +
                                                            c.saved + "\n"));
        GetUserinfo();
        strPiFuInterval = c.before;
        std::vector<std::string> reply{"0", "77", "tok"};
        const int64_t loginAt = clock->Millis();
        RoomLogin(reply);
        // The player picks the period again and closes the skin window.
        clock->Advance(5000);
        combo.text(c.chosen);
        ApplyBackgroundInterval(true);
        // The Tag holds the time in milliseconds when the background timer started.
        EXPECT_EQ(combo.Tag, std::to_string(c.restarts ? clock->Millis() : loginAt));
    }
    bTrapError = trap;
    FormIndexPiFu = 0;
}

}  // namespace

namespace {

TEST(SkinPeriod, StartsOrStopsTheTimedBackgroundChange) {
    auto clock = std::make_shared<platform::FakeClock>(70000);
    platform::ScopedClock scoped(clock);
    FormTable.resize(2);
    FormIndexPiFu = 1;
    FormTable[1].ComboBoxs.push_back(std::make_shared<UI_clsComboBox>());
    UI_clsComboBox& combo = *FormTable[1].ComboBoxs[1];
    const struct {
        const char* period;
        const char* tag;
        int64_t interval;  // 1234: left as it was
    } cases[] = {{"10分钟", "70000", 600000}, {"30分钟", "70000", 1800000}, {"60分钟", "70000", 3600000},
                 {"无", "", 1234},          {"", "", 1234},              {"5分钟", "70000", 1234}};
    for (const auto& c : cases) {
        // This value is reset every case so an interval left alone shows up as 1234.
        lngBackgroundPeriod = 1234;
        combo.Tag = "1";
        ApplySkinPeriod(c.period);
        EXPECT_EQ(combo.text(), c.period);
        EXPECT_EQ(combo.Tag, c.tag) << c.period;
        EXPECT_EQ(lngBackgroundPeriod, c.interval) << c.period;
    }
}

}  // namespace
