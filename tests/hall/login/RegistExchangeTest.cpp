// The registration connection's first phase, the request 19/10/14 on the
// wire, the reply's codes with the answer lists, the automatic submit, and a
// whole registration against the scripted hall server.
#include "RegistFixture.h"

#include <chrono>

#include "base/GameGlobals.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/Mod_RoomRegist.h"
#include "platform/TcpSocket.h"
#include "hall/login/frmSplash.h"
#include "hallserver/HallServer.h"

namespace {

constexpr uint32_t kBlack = 0, kRed = 0x0017FF;

class RegistExchange : public RegistFixture {
protected:
    // Builds the three fields a 19/10/14 reply carries (kind, code and a number that only a
    // successful submit uses) and hands them straight to RevRegister without any socket, then
    // settles queued form events so the checks see the updated window.
    void Reply(int kind, int code, const std::string& number = "0") {
        std::vector<std::string> fields{std::to_string(kind), std::to_string(code), number};
        RevRegister(fields);
        forms_test::Settle();
    }
    // Every box filled and accepted but the one a test leaves to an answer.
    void Accepted(const std::string& nickname = "nick01") {
        Fill("abcdef", nickname, "abc123", "abc123");
        // State "1" is the accepted mark the submit looks for; row 3 is not set here.
        for (int i : {1, 2, 4, 5}) State(i) = "1";
    }
    // Each sent request's kind in order: 1 is the registration submit, 2 the account question and
    // 3 the nickname question, as the replies and tips in these tests show.
    std::vector<int> Kinds() {
        std::vector<int> kinds;
        for (const auto& r : Requests()) kinds.push_back(r.kind);
        return kinds;
    }
};

// While the socket stays connecting, BeginRegistRoom puts the submit button in face 403, disables
// it and sets the window Tag to "1"; once the retries connect, the face returns to 401 and the
// retry counter and retry time are reset to zero.
TEST_F(RegistExchange, ConnectionComesUpOnTheThirdAttempt) {
    socket->connectState = platform::kSckConnecting;
    strCurServer = "127.0.0.1";
    BeginRegistRoom();
    EXPECT_EQ(SubmitFace(), 403);
    EXPECT_FALSE(W().Buttons[4]->Enabled());
    EXPECT_EQ(W().Tag, "1");
    // The 100-pass cap stops a connection that never comes up from hanging the test; the loop
    // normally ends when bRegistPending clears.
    for (int pass = 0; pass < 100 && bRegistPending; ++pass) {
        clock->Advance(100);
        if (socket->connects == 2) socket->connectState = platform::kSckConnected;  // the third attempt succeeds
        RegistConnectRoom();
    }
    EXPECT_EQ(socket->connects, 3);
    EXPECT_EQ(SubmitFace(), 401);
    EXPECT_TRUE(W().Buttons[4]->Enabled());
    EXPECT_TRUE(bRegistConnected);
    EXPECT_EQ(iRegistTries, 0);
    EXPECT_EQ(lngRegistTryTime, 0);
}

// The same window is used twice, first visible and then hidden, so the counters and tips are reset
// at the start of each pass.
TEST_F(RegistExchange, ElevenAttemptsThenOneTipAndNoneWhileHidden) {
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible);
        tips.clear();
        socket->connects = 0;
        socket->connectState = platform::kSckConnecting;
        if (!visible) W().Form().Hide();
        BeginRegistRoom();
        const int64_t start = clock->Millis();
        std::vector<int64_t> attempts{start};
        int seen = socket->connects;
        // Ten-millisecond steps over at most 20 simulated seconds measure the gaps closely;
        // expected is the first attempt plus ten retries, each more than a second after the last,
        // then the socket closed and a single tip only for the visible window.
        while (bRegistPending && clock->Millis() - start < 20000) {
            clock->Advance(10);
            RegistConnectRoom();
            // A change in the connect count means a new attempt was made, so its time is recorded.
            if (socket->connects != seen) seen = socket->connects, attempts.push_back(clock->Millis());
        }
        forms_test::Settle();
        ASSERT_EQ(attempts.size(), 11u);
        for (size_t i = 1; i < attempts.size(); ++i) EXPECT_GT(attempts[i] - attempts[i - 1], 1000);
        EXPECT_EQ(tips, visible ? std::vector<std::string>{"暂时无法连接服务器，请稍后再试！"} : std::vector<std::string>{});
        EXPECT_FALSE(bRegistConnected);
        EXPECT_EQ(iRegistTries, 0);
        EXPECT_EQ(objNetWork.GetConnectState(), platform::kSckClosed);
        EXPECT_EQ(SubmitFace(), 401);
        EXPECT_TRUE(W().Buttons[4]->Enabled());
    }
}

TEST_F(RegistExchange, RequestBodyByteForByteAndNoKeepAliveTime) {
    // Four distinct bytes make the order visible: 0x01020304 ends each body as 04 03 02 01.
    lngHallID = 0x01020304;
    KeepAliveCurrTime = 777;
    SendRegister(1, "abcdef", "昵称ab", "abc123", 2);
    SendRegister(3, "", "nick01", "", 1);
    // Sending a registration frame must leave KeepAliveCurrTime as it was.
    EXPECT_EQ(KeepAliveCurrTime, 777);
    const auto frames = SentFrames();
    ASSERT_EQ(frames.size(), 2u);
    // Pads a field to a fixed width: shorter text gets one NUL and then spaces, so "abcdef" at
    // width 16 is 6 bytes, a NUL and 9 spaces; text of exactly the width gets no NUL.
    auto text = [](const std::string& bytes, size_t width) {
        std::string s = bytes;
        if (s.size() < width) s.push_back('\0'), s.resize(width, ' ');
        return s;
    };
    // Submit layout: kind byte, 16-byte account, 16-byte nickname (its non-ASCII part as the four
    // bytes given), the password abc123 as a fixed 32-character text rather than as typed, the
    // last argument as one byte, then the hall ID reversed.
    const std::string submit = std::string("\x01") + text("abcdef", 16) + text("\xea\xc7\xb3\xc6" "ab", 16) +
                               "57f231b1ec41dc6641270cb09a56f897" + "\x02" + "\x04\x03\x02\x01";
    // A question with an empty account and password sends padded fields (NUL plus spaces), not the
    // 32-character text.
    const std::string question = std::string("\x03") + text("", 16) + text("nick01", 16) + text("", 32) + "\x01" +
                                 "\x04\x03\x02\x01";
    EXPECT_EQ(frames[0].key, "19/10/14");
    EXPECT_EQ(std::string(frames[0].body.begin(), frames[0].body.end()), submit);
    EXPECT_EQ(std::string(frames[1].body.begin(), frames[1].body.end()), question);
}

// For each kind and code: the row's mark, tip text and colour, the row state and the answer list.
// Code 0 accepts with state "1" and keeps "name;0/"; codes 1 to 3 refuse and keep their code; code
// 10 refuses but keeps no entry; an unknown code leaves the row and its hint alone.
TEST_F(RegistExchange, AvailabilityAnswersMarkTipAndRecord) {
    const struct {
        int kind, code;
        int mark;  // 0 unchanged (hidden)
        std::string tip;
        uint32_t colour;
        std::string state, list;
    } cases[] = {
        {2, 0, 408, "", kBlack, "1", "name01;0/"},
        {2, 10, 409, "您的操作太频繁，请稍后再试", kRed, "2", ""},
        {2, 1, 409, "该账号已注册", kRed, "2", "name01;1/"},
        {2, 3, 409, "账号长度不够", kRed, "2", "name01;1/"},
        {2, 2, 0, "hint", kBlack, "", ""},
        {3, 0, 408, "", kBlack, "1", "name01;0/"},
        {3, 10, 409, "您的操作太频繁，请稍后再试", kRed, "2", ""},
        {3, 1, 409, "该昵称已注册", kRed, "2", "name01;1/"},
        {3, 2, 409, "该昵称中包含敏感词", kRed, "2", "name01;2/"},
        {3, 3, 409, "昵称长度不够", kRed, "2", "name01;1/"},
        {3, 7, 0, "hint", kBlack, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.code));
        W().InitData();
        const int row = c.kind - 1;
        // The account row keeps its answer list in Buttons[1].Tag and the name asked in
        // Buttons[4].Tag; the nickname row uses Buttons[2] and Buttons[3].
        W().Buttons[row == 1 ? 1 : 2]->Tag.clear();
        W().Buttons[row == 1 ? 4 : 3]->Tag = "name01";
        W().Labels[9 + row]->SetCaption("hint");
        // Submit starts in its waiting face and disabled, so every reply, even one with an unknown
        // code, must be seen to restore 401 and enable it.
        W().ShowPicture(*W().Buttons[4], 403);
        W().Buttons[4]->SetEnabled(false);
        Reply(c.kind, c.code);
        EXPECT_EQ(SubmitFace(), 401);
        EXPECT_TRUE(W().Buttons[4]->Enabled());
        EXPECT_EQ(MarkOf(row), c.mark);
        EXPECT_EQ(W().Labels[9 + row]->Caption(), c.tip);
        EXPECT_EQ(W().Labels[9 + row]->ForeColor(), c.colour);
        EXPECT_EQ(State(row), c.state);
        EXPECT_EQ(W().Buttons[row == 1 ? 1 : 2]->Tag, c.list);
    }
    EXPECT_TRUE(tips.empty());  // nobody waits on these rows
    EXPECT_TRUE(Requests().empty());
}

// Submit replies: codes 1, 10 and 5 each raise one tip, kinds 0 and 4 raise none, and in every
// case submit is enabled again and the window stays shown.
TEST_F(RegistExchange, SubmitAnswers) {
    const struct {
        int kind, code;
        const char* tip;
    } cases[] = {
        {1, 1, "该账号已被注册"}, {1, 10, "您的操作太频繁，请稍后再试"}, {1, 5, "注册失败"}, {0, 0, nullptr}, {4, 0, nullptr},
    };
    for (const auto& c : cases) {
        tips.clear();
        W().Buttons[4]->SetEnabled(false);
        Reply(c.kind, c.code);
        EXPECT_EQ(tips, c.tip ? std::vector<std::string>{c.tip} : std::vector<std::string>{}) << c.kind << c.code;
        EXPECT_TRUE(W().Buttons[4]->Enabled());
        EXPECT_TRUE(W().Visible());
    }
}

// A reply after Unload loads the window again without showing it and still applies the answer to
// the account row.
TEST_F(RegistExchange, AReplyBeforeTheWindowWasLoadedLoadsIt) {
    W().Unload();
    Reply(2, 0);
    ASSERT_TRUE(W().Loaded());
    EXPECT_FALSE(W().Visible());
    EXPECT_EQ(SubmitFace(), 401);
    EXPECT_EQ(MarkOf(1), 408);
}

// Loads the splash window first so its login boxes exist. On success the number field appears in
// the tip only when the window was visible; either way the window hides, its boxes are cleared and
// the account and password go into the login boxes.
TEST_F(RegistExchange, SuccessHandsTheAccountToTheLoginBoxes) {
    frmSplash.Form();
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible);
        tips.clear();
        W().Form().Show();
        Fill("abcdef", "nick01", "abc123", "abc123");
        strRegistInfo = {"abcdef", "abc123"};
        frmSplash.txt_username->SetText("");
        frmSplash.txt_userpwd->SetText("");
        if (!visible) W().Form().Hide();
        Reply(1, 0, "1024");
        EXPECT_EQ(tips, visible ? std::vector<std::string>{"恭喜您成为本游戏第1024位用户"} : std::vector<std::string>{});
        EXPECT_FALSE(W().Visible());
        EXPECT_EQ(Box(1).Text(), "");
        EXPECT_EQ(frmSplash.txt_username->Text(), "abcdef");
        EXPECT_EQ(frmSplash.txt_userpwd->Text(), "abc123");
    }
}

// Labels[12].Tag names the row waiting for an answer. An answer for that row with every row
// accepted sends the submit; an answer for another row, or with nothing waiting, sends nothing; a
// refused box 4 or 5 stops with a tip and focus there; an unanswered nickname moves the wait to
// row 2.
TEST_F(RegistExchange, AutomaticSubmitReJudgesTheRequiredBoxes) {
    const struct {
        const char* name;
        int answerKind;
        std::string waiting;
        std::vector<std::pair<int, std::string>> states;  // field states before the answer
        std::vector<int> kinds;
        std::vector<std::string> tips;
        std::string waitingAfter;
        int focus;
    } cases[] = {
        {"all accepted", 2, "1", {{1, ""}}, {1}, {}, "1", 0},
        {"not the waiting row", 2, "2", {{1, ""}}, {}, {}, "2", 0},
        {"nothing waits", 3, "", {{2, ""}}, {}, {}, "", 0},
        {"confirmation mismatched", 2, "1", {{1, ""}, {5, "2"}}, {}, {"请检查您的输入"}, "5", 5},
        {"password too simple", 2, "1", {{1, ""}, {4, "2"}}, {}, {"请检查您的输入"}, "4", 4},
        {"nickname answer outstanding", 2, "1", {{1, ""}, {2, ""}}, {}, {}, "2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from all rows accepted, then clears or refuses rows, so the code-0
        // answer is what accepts the row it belongs to.
        Fresh();
        Accepted();
        // The names asked must be in these Tags for an answer to be applied to its row.
        W().Buttons[4]->Tag = "abcdef";
        W().Buttons[3]->Tag = "nick01";
        W().Labels[12]->Tag = c.waiting;
        for (const auto& [box, state] : c.states) State(box) = state;
        Reply(c.answerKind, 0);
        EXPECT_EQ(Kinds(), c.kinds);
        EXPECT_EQ(tips, c.tips);
        EXPECT_EQ(W().Labels[12]->Tag, c.waitingAfter);
        if (c.focus) {
            EXPECT_TRUE(forms_test::SettleUntil([&] { return Box(c.focus).HasFocus(); }));
        }
        // In this case only, the nickname answer then finishes the waiting submit, and only then
        // does kind 1 go out.
        if (c.name == std::string("nickname answer outstanding")) {
            EXPECT_EQ(SubmitFace(), 403);  // still waiting, for the nickname now
            Reply(3, 0);
            EXPECT_EQ(Kinds(), std::vector<int>{1});
        }
    }
}

// The account answer triggers the submit; the listed word is removed from the nickname in both the
// request and the box although the case differs, and strRegistInfo keeps the account and password.
TEST_F(RegistExchange, AutomaticSubmitFiltersTheNicknameAndKeepsTrimmedTexts) {
    Accepted("nick01bad");
    strFilterWords = "|BAD";  // a word list read after the nickname was typed
    W().Buttons[4]->Tag = "abcdef";
    W().Labels[12]->Tag = "1";
    W().Buttons_MouseDown(3, 1, 0, 0, 0);
    // Cleared after the click, so the kind-2 answer is what completes the account row.
    State(1) = "";
    Reply(2, 0);
    const auto sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].nickname, "nick01");
    EXPECT_EQ(sent[0].gender, 2);
    EXPECT_EQ(Box(2).Text(), "nick01");
    EXPECT_EQ(strRegistInfo[0], "abcdef");
    EXPECT_EQ(strRegistInfo[1], "abc123");
    EXPECT_TRUE(W().Buttons[4]->Enabled());  // enabled while the request is under way
}

// A refusal (code 1) for the nickname row that submit waits on keeps "nick01;1/", raises the
// check-your-input tip, moves focus to the nickname box and sends no registration.
TEST_F(RegistExchange, RefusalForTheWaitingRowStopsTheSubmit) {
    Accepted();
    State(2) = "";
    W().Buttons[3]->Tag = "nick01";
    W().Labels[12]->Tag = "2";
    Reply(3, 1);
    // The cross and the message were shown; the focus then brings the box's hint back.
    EXPECT_EQ(W().Buttons[2]->Tag, "nick01;1/");
    EXPECT_TRUE(forms_test::SettleUntil([&] { return W().Labels[11]->Caption() == "（字母+数字等，6-16个字符）"; }))
        << W().Labels[11]->Caption();
    EXPECT_EQ(tips, std::vector<std::string>{"请检查您的输入"});
    EXPECT_TRUE(Box(2).HasFocus());
    for (int kind : Kinds()) EXPECT_NE(kind, 1);  // no registration goes out
}

// While the connection is being made again, leaving a box sends nothing and raises no tip, and
// submit sends nothing and says kRegistNoServer. Once connected, submit sends what is missing:
// both questions when no answers are kept, or the registration at once when both lists already
// accept the typed names.
TEST_F(RegistExchange, ASubmitWhileTheConnectionIsMadeAgainSaysSoAndCompletesOnceItStands) {
    const struct {
        const char* name;
        std::string accounts, nicknames;  // answers kept from before
        std::vector<int> kindsOnceUp;      // sent by the submit once connected
    } cases[] = {
        {"the availability questions cannot go out", "", "", {2, 3}},
        {"the registration cannot go out", "abcdef;0/", "nick01;0/", {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        socket->connectState = platform::kSckConnecting;  // the watch is making the connection again
        Connect();
        Fresh();
        Fill("abcdef", "nick01", "abc123", "abc123");
        W().Buttons[1]->Tag = c.accounts;
        W().Buttons[2]->Tag = c.nicknames;
        // Leaving a box asks nothing that could be waited for; the row stays open.
        W().TextBoxs_LostFocus(2);
        EXPECT_TRUE(tips.empty());
        if (c.nicknames.empty()) {
            // With no kept answer, leaving the box sets the nickname row to "0" instead of asking.
            EXPECT_EQ(State(2), "0");
        }
        W().Buttons_MouseDown(4, 1, 0, 0, 0);
        EXPECT_TRUE(Requests().empty());
        EXPECT_EQ(tips, std::vector<std::string>{kRegistNoServer});
        EXPECT_EQ(SubmitFace(), 401);
        EXPECT_TRUE(W().Buttons[4]->Enabled());

        // The connection stands: the next submit goes through to the registration.
        socket->SetState(platform::kSckConnected);
        tips.clear();
        W().Buttons_MouseDown(4, 1, 0, 0, 0);
        EXPECT_EQ(Kinds(), c.kindsOnceUp);
        if (c.kindsOnceUp.size() > 1) {
            EXPECT_EQ(SubmitFace(), 403);  // waits for the answers, which come
            // Accepting both questions lets the submit follow with the registration.
            Reply(2, 0);
            Reply(3, 0);
            EXPECT_EQ(Kinds(), (std::vector<int>{2, 3, 1}));
        }
        EXPECT_TRUE(tips.empty()) << tips[0];
    }
}

// The whole road against the scripted hall server: the connection, the
// questions answered by the name asked, the submit, then a login on the same
// connection.
class RegistAgainstServer : public RegistFixture {
protected:
    // The script has specific names listed ahead of the catch-all rule for their kind. Each reply
    // carries kind, code and number, the same three fields the Reply helper builds, and a submit
    // gets 1024.
    void SetUp() override {
        RegistFixture::SetUp();
        hallserver::Script script;
        std::string error;
        const std::string schema = "\"70;1;1;2;16;2;16;2;32;1;1;1;4;\"";
        const std::string text =
            "on 19/10/14 where " + schema + " 0=2 1=taken1\n  reply 19/10/14 \"6;1;1;1;1;1;4;\" 2 1 0\n"
            "on 19/10/14 where " + schema + " 0=2 1=short1\n  reply 19/10/14 \"6;1;1;1;1;1;4;\" 2 3 0\n"
            "on 19/10/14 where " + schema + " 0=2 1=busy01\n  reply 19/10/14 \"6;1;1;1;1;1;4;\" 2 10 0\n"
            "on 19/10/14 where " + schema + " 0=2\n  reply 19/10/14 \"6;1;1;1;1;1;4;\" 2 0 0\n"
            "on 19/10/14 where " + schema + " 0=3 2=dirty1\n  reply 19/10/14 \"6;1;1;1;1;1;4;\" 3 2 0\n"
            "on 19/10/14 where " + schema + " 0=3\n  reply 19/10/14 \"6;1;1;1;1;1;4;\" 3 0 0\n"
            "on 19/10/14 where " + schema + " 0=1\n  reply 19/10/14 \"6;1;1;1;1;1;4;\" 1 0 1024\n";
        ASSERT_TRUE(hallserver::Script::Parse(text, script, &error)) << error;
        server = std::make_unique<hallserver::HallServer>(std::move(script));
        // Port 0 lets the system pick a free port, which is then published through
        // HALL_SERVER_PORT.
        ASSERT_GT(server->Listen(0), 0);
        server->Start();
        setenv("HALL_SERVER_PORT", std::to_string(server->Port()).c_str(), 1);
        // A real TCP socket is used here, and only 19/10/14 frames are routed to RevRegister.
        objNetWork.SetSocketControl(std::make_shared<platform::TcpSocket>());
        objNetWork.ReceiveMessage = [](int16_t g, int16_t b, int16_t s, int32_t, std::vector<std::string>& m) {
            if (g == 19 && b == 10 && s == 14) RevRegister(m);
        };
        strCurServer = "127.0.0.1";
        // Real time is restored because the socket runs on it; a simulated clock would not advance
        // by itself.
        platform::Clock::Install(nullptr);  // real time: the socket runs on it
    }
    // Disconnects and unhooks the handler before the server is destroyed, so no message reaches
    // RevRegister during teardown.
    void TearDown() override {
        objNetWork.Disconnect();
        objNetWork.ReceiveMessage = nullptr;
        unsetenv("HALL_SERVER_PORT");
        server.reset();
        RegistFixture::TearDown();
    }
    // Waits 10 ms on the message pump, runs events and calls RegistConnectRoom on each pass;
    // returns false after 60 real seconds.
    template <typename Pred>
    bool PumpUntil(Pred done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            platform::MessagePump::Current().WaitMsg(10);
            platform::MessagePump::Current().DoEvents();
            RegistConnectRoom();
        }
        return true;
    }
    // Leaves a box with a text and waits for the server's answer.
    void Ask(int box, const std::string& text) {
        // Waits both for a new request and for a row state, so the answer has been applied and not
        // only sent.
        const size_t before = server->Requests().size();
        Box(box).SetText(text);
        W().TextBoxs_LostFocus(static_cast<int16_t>(box));
        ASSERT_TRUE(PumpUntil([&] { return server->Requests().size() > before && !State(box).empty(); }));
    }

    std::unique_ptr<hallserver::HallServer> server;
};

// Connects, asks questions that the script refuses and accepts, submits, and checks that the login
// then uses the same connection.
TEST_F(RegistAgainstServer, QuestionsSubmitAndTheLoginOnTheSameConnection) {
    BeginRegistRoom();
    ASSERT_TRUE(PumpUntil([] { return bRegistConnected; }));
    EXPECT_EQ(SubmitFace(), 401);

    const struct {
        int box;
        const char* text;
        std::string state, tip;
    } asks[] = {
        {1, "taken1", "2", "该账号已注册"},  {1, "short1", "2", "账号长度不够"},
        {1, "busy01", "2", "您的操作太频繁，请稍后再试"}, {2, "dirty1", "2", "该昵称中包含敏感词"},
        {1, "abcdef", "1", ""},               {2, "nick01", "1", ""},
    };
    for (const auto& a : asks) {
        SCOPED_TRACE(a.text);
        Ask(a.box, a.text);
        EXPECT_EQ(State(a.box), a.state);
        EXPECT_EQ(W().Labels[9 + a.box]->Caption(), a.tip);
    }
    EXPECT_EQ(W().Buttons[1]->Tag, "taken1;1/short1;1/abcdef;0/");  // the busy answer is not kept
    EXPECT_EQ(W().Buttons[2]->Tag, "dirty1;2/nick01;0/");

    Box(4).SetText("abc123");
    Box(5).SetText("abc123");
    W().Buttons_MouseDown(4, 1, 0, 0, 0);
    // The submit is complete once the success reply hides the window.
    ASSERT_TRUE(PumpUntil([&] { return !W().Visible(); }));
    EXPECT_EQ(tips, std::vector<std::string>{"恭喜您成为本游戏第1024位用户"});
    EXPECT_EQ(frmSplash.txt_username->Text(), "abcdef");
    EXPECT_EQ(frmSplash.txt_userpwd->Text(), "abc123");
    const auto requests = server->Requests();
    ASSERT_FALSE(requests.empty());
    // The last body sent starts with kind 1, so the registration was the last request.
    EXPECT_EQ(requests.back().Body()[0], 1);

    BeginLoginRoom();  // reuses the registration's connection
    EXPECT_TRUE(bLoginPending);
    // The server saw one connection only, so the login opened no new one.
    EXPECT_EQ(server->Connections(), 1);
    EXPECT_EQ(objNetWork.GetConnectState(), platform::kSckConnected);
}

}  // namespace
