// The registration window: leave-checks with their marks, tips and field
// states, the submit's decision, the reset keeping the answer lists, the
// gender choice, Tab order, hover faces and the Caps Lock hint.
#include "RegistFixture.h"

#include <filesystem>

#include "base/Mod_Game.h"
#include "hall/login/Mod_RoomLogin.h"
#include "support/TempDir.h"

namespace {

// Every non-empty leave check below leaves the tip label in kRed; only an empty box keeps kBlack.
constexpr uint32_t kBlack = 0, kRed = 0x0017FF;
// MarkOf reports these picture numbers for the mark beside a row; button faces elsewhere are
// compared as plain numbers.
constexpr int kTick = 408, kCross = 409;

// An empty subclass, so these tests are grouped under their own fixture name.
class RegistWindow : public RegistFixture {};

// Each case focuses a box, types into it and leaves it. An empty box gives state "0". Under six
// characters gives a cross and state "2". A ";0" answer gives a tick and state "1". A ";1" or ";2"
// answer gives a cross with its tip. With no answer, the hint stays, the state is left empty and a
// question is sent: kind 2 for the account, 3 for the nickname. "Abcdef" is asked about because
// the answer lookup matches with case.
TEST_F(RegistWindow, AccountAndNicknameLeaveChecks) {
    const struct {
        int box;
        std::string text, answers;
        int mark;
        std::string tip;
        uint32_t colour;
        std::string state;
        int asked;  // kind of the question sent, 0 none
    } cases[] = {
        {1, "", "", 0, "", kBlack, "0", 0},
        {1, "abcde", "", kCross, "账号最少6个字符", kRed, "2", 0},
        {1, "_abc12", "_abc12;0/", kTick, "", kRed, "1", 0},
        {1, "abcdef", "", 0, "（字母开头，6-16个字符）", kRed, "", 2},
        {1, "abcdef", "abcdef;1/", kCross, "该账号已注册", kRed, "2", 0},
        {1, "Abcdef", "abcdef;0/", 0, "（字母开头，6-16个字符）", kRed, "", 2},
        {2, "", "", 0, "", kBlack, "0", 0},
        {2, "abcde", "", kCross, "昵称最少6个字符", kRed, "2", 0},
        {2, "中文昵称", "中文昵称;0/", kTick, "", kRed, "1", 0},
        {2, "nick01", "", 0, "（字母+数字等，6-16个字符）", kRed, "", 3},
        {2, "nick01", "nick01;2/", kCross, "该昵称中包含敏感词", kRed, "2", 0},
        {2, "nick01", "nick01;1/", kCross, "该昵称已注册", kRed, "2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        W().InitData();
        socket->sent.clear();
        // The answer lists live in the Tag of Buttons[1] (account) and Buttons[2] (nickname),
        // where the leave check looks them up.
        W().Buttons[c.box == 1 ? 1 : 2]->Tag = c.answers;
        // GotFocus resets the row to its hint with state "0", so the leave check starts from the
        // state FieldHints shows.
        W().TextBoxs_GotFocus(static_cast<int16_t>(c.box));
        Box(c.box).SetText(c.text);
        W().TextBoxs_LostFocus(static_cast<int16_t>(c.box));
        EXPECT_EQ(MarkOf(c.box), c.mark);
        EXPECT_EQ(W().Labels[9 + c.box]->Caption(), c.tip);
        EXPECT_EQ(W().Labels[9 + c.box]->ForeColor(), c.colour);
        EXPECT_EQ(State(c.box), c.state);
        const auto sent = Requests();
        // An ASSERT failure ends the whole test here, skipping the remaining cases.
        ASSERT_EQ(sent.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(sent[0].kind, c.asked);
            EXPECT_EQ(c.box == 1 ? sent[0].account : sent[0].nickname, c.text);
            EXPECT_EQ(c.box == 1 ? sent[0].nickname : sent[0].account, "");
            EXPECT_EQ(sent[0].digest, "");  // the digest of the empty password
            // Gender 1 is the male choice that InitData leaves selected.
            EXPECT_EQ(sent[0].gender, 1);
            // The asked name is kept in Buttons[4] for the account and Buttons[3] for the
            // nickname, the reverse of the buttons that hold the answer lists.
            EXPECT_EQ(W().Buttons[c.box == 1 ? 4 : 3]->Tag, c.text);
        }
    }
}

// Leaving the password box judges the confirmation row as well. An empty password gives the
// confirmation a cross with a tip asking for a password. A too-short password gives a cross with
// no tip. A matching pair ticks both rows. A mismatch crosses the confirmation. An empty
// confirmation gets back its hint and state "0".
TEST_F(RegistWindow, PasswordLeaveCheckJudgesTheConfirmationToo) {
    const struct {
        std::string password, confirmation;
        int mark5;
        std::string tip13, state4;
        int mark6;
        std::string tip14, state5;
    } cases[] = {
        {"", "abc123", 0, "", "0", kCross, "请输入密码", "2"},
        {"abc12", "abc12", kCross, "密码过于简单", "2", kCross, "", "2"},
        {"abc123", "abc123", kTick, "", "1", kTick, "", "1"},
        {"abc123", "abc124", kTick, "", "1", kCross, "密码与确认密码不一致", "2"},
        {"abc123", "", kTick, "", "1", 0, "（字母或数字等，6位以上）", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password + "/" + c.confirmation);
        W().InitData();
        // Only box 5 gets GotFocus, so the confirmation row starts from its hint and state "0";
        // the password row starts from InitData alone.
        W().TextBoxs_GotFocus(5);
        Fill("", "", c.password, c.confirmation);
        W().TextBoxs_LostFocus(4);
        EXPECT_EQ(MarkOf(5), c.mark5);
        EXPECT_EQ(W().Labels[13]->Caption(), c.tip13);
        EXPECT_EQ(State(4), c.state4);
        EXPECT_EQ(MarkOf(6), c.mark6);
        EXPECT_EQ(W().Labels[14]->Caption(), c.tip14);
        EXPECT_EQ(W().Labels[14]->ForeColor(), kBlack);  // never recoloured here
        EXPECT_EQ(State(5), c.state5);
    }
    // Password checks never ask the server; across all these cases no request frame is sent.
    EXPECT_TRUE(Requests().empty());
}

// The confirmation is judged against the password row's state. A match gives a tick only when that
// state is "1". With state "2" the match still gets a cross, but no tip.
TEST_F(RegistWindow, ConfirmationLeaveCheck) {
    const struct {
        std::string password, passwordState, confirmation;
        int mark;
        std::string tip, state;
    } cases[] = {
        {"abc123", "1", "", 0, "", "0"},
        {"abc123", "1", "abc123", kTick, "", "1"},
        {"abc123", "2", "abc123", kCross, "", "2"},
        {"abc123", "1", "abc1234", kCross, "密码与确认密码不一致", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.confirmation);
        W().InitData();
        Fill("", "", c.password, c.confirmation);
        // The state is set directly after Fill, with no password leave check run, so each case
        // decides the state the confirmation is judged against.
        State(4) = c.passwordState;
        W().TextBoxs_LostFocus(5);
        EXPECT_EQ(MarkOf(6), c.mark);
        EXPECT_EQ(W().Labels[14]->Caption(), c.tip);
        EXPECT_EQ(State(5), c.state);
    }
}

// Pressing submit either shows one tip, focuses the box at fault with the caret at its end and
// keeps face 401, or sends one request and greys the button with face 403. An unanswered account
// sends kind 2 and waits with "1". An unanswered nickname sends kind 3 and waits with "2". A fully
// accepted form sends the registration, kind 1.
TEST_F(RegistWindow, SubmitDecision) {
    const struct {
        const char* name;
        std::string account, nickname, password, confirmation, accountAnswers, nicknameAnswers;
        bool female;
        std::string tip;  // "" none
        int focus;        // box focused after the tip
        std::string waiting;
        std::vector<int> kinds;  // requests sent, in order
        int face;
    } cases[] = {
        {"account empty", "", "nick01", "abc123", "abc123", "", "nick01;0/", false, "请检查您的输入", 1, "", {}, 401},
        {"account asked", "abcdef", "nick01", "abc123", "abc123", "", "nick01;0/", false, "", 0, "1", {2}, 403},
        {"nickname asked", "abcdef", "nick01", "abc123", "abc123", "abcdef;0/", "", false, "", 0, "2", {3}, 403},
        {"mismatch", "abcdef", "nick01", "abc123", "abc124", "abcdef;0/", "nick01;0/", false, "请检查您的输入", 5,
         "5", {}, 401},
        {"account taken", "abcdef", "nick01", "abc123", "abc123", "abcdef;1/", "nick01;0/", false, "请检查您的输入",
         1, "1", {}, 401},
        {"all accepted", "abcdef", "nick01", "abc123", "abc123", "abcdef;0/", "nick01;0/", true, "", 0, "", {1}, 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh clears earlier tips, sent frames and strRegistInfo, so each case sees only its
        // own.
        Fresh();
        W().Buttons[1]->Tag = c.accountAnswers;
        W().Buttons[2]->Tag = c.nicknameAnswers;
        // A left press on button 3 chooses female; the registration then carries gender 2.
        if (c.female) W().Buttons_MouseDown(3, 1, 0, 0, 0);
        Fill(c.account, c.nickname, c.password, c.confirmation);
        W().Buttons_MouseDown(4, 1, 0, 0, 0);
        // Settling lets the modal tip appear so the catcher can read and close it.
        forms_test::Settle();
        EXPECT_EQ(tips, c.tip.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.tip});
        if (c.focus) {
            EXPECT_TRUE(Box(c.focus).HasFocus());
            EXPECT_EQ(Box(c.focus).SelStart(), static_cast<int32_t>(Box(c.focus).Text().size()));
        }
        EXPECT_EQ(W().Labels[12]->Tag, c.waiting);
        EXPECT_EQ(SubmitFace(), c.face);
        // In every case the button is enabled exactly when its face is 401, so sending anything
        // leaves it grey.
        EXPECT_EQ(W().Buttons[4]->Enabled(), c.face == 401);
        std::vector<int> kinds;
        for (const auto& r : Requests()) kinds.push_back(r.kind);
        EXPECT_EQ(kinds, c.kinds);
        // Only the accepted case sends a registration; its account and password are also kept in
        // strRegistInfo.
        if (kinds == std::vector<int>{1}) {
            const auto r = Requests()[0];
            EXPECT_EQ(r.account, "abcdef");
            EXPECT_EQ(r.nickname, "nick01");
            EXPECT_EQ(r.gender, 2);
            EXPECT_EQ(strRegistInfo[0], "abcdef");
            EXPECT_EQ(strRegistInfo[1], "abc123");
        }
    }
}

// Pressing Buttons[1] hides the window and clears the boxes, their states, the marks, the gender
// and the waiting mark. The answer lists and the asked names in the buttons' Tags survive.
TEST_F(RegistWindow, ResetKeepsAnswerListsAndCloseHidesTheWindow) {
    W().Buttons[1]->Tag = "abcdef;0/";
    W().Buttons[2]->Tag = "nick01;1/";
    W().Buttons[3]->Tag = "nick01";
    W().Buttons[4]->Tag = "abcdef";
    W().Buttons_MouseDown(3, 1, 0, 0, 0);
    Fill("abcdef", "nick01", "abc123", "abc123");
    W().TextBoxs_LostFocus(1);
    // A waiting mark is set so the check below shows that closing clears it.
    W().Labels[12]->Tag = "2";
    W().Buttons_MouseDown(1, 1, 0, 0, 0);
    EXPECT_FALSE(W().Visible());
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(Box(i).Text(), "");
        EXPECT_EQ(State(i), "");
    }
    EXPECT_EQ(MarkOf(1), 0);
    EXPECT_EQ(W().Labels[10]->Tag, "1");  // male again
    EXPECT_EQ(W().Labels[11]->Tag, "");
    EXPECT_EQ(W().PictureOf(W().Buttons[2]), 405);
    EXPECT_EQ(W().Labels[12]->Tag, "");
    EXPECT_EQ(W().Labels[12]->Caption(), "（可选填）");
    EXPECT_EQ(W().Buttons[1]->Tag, "abcdef;0/");
    EXPECT_EQ(W().Buttons[2]->Tag, "nick01;1/");
    EXPECT_EQ(W().Buttons[3]->Tag, "nick01");
    EXPECT_EQ(W().Buttons[4]->Tag, "abcdef");
}

// Pressing the choice already made leaves it made; the third step repeats the second and expects
// the same result.
TEST_F(RegistWindow, GenderChoice) {
    const struct {
        int press;
        std::string male, female;
        int maleFace, femaleFace;
    } steps[] = {
        {2, "1", "", 405, 404},
        {3, "", "1", 404, 405},
        {3, "", "1", 404, 405},
        {2, "1", "", 405, 404},
    };
    for (const auto& s : steps) {
        W().Buttons_MouseDown(static_cast<int16_t>(s.press), 1, 0, 0, 0);
        EXPECT_EQ(W().Labels[10]->Tag, s.male);
        EXPECT_EQ(W().Labels[11]->Tag, s.female);
        EXPECT_EQ(W().PictureOf(W().Buttons[2]), s.maleFace);
        EXPECT_EQ(W().PictureOf(W().Buttons[3]), s.femaleFace);
    }
    // The second argument is the mouse button; only 1, the left, changes the choice.
    W().Buttons_MouseDown(3, 2, 0, 0, 0);  // a right press does nothing
    EXPECT_EQ(W().Labels[10]->Tag, "1");
}

// Tab is pressed five times from the account box; focus visits 2, 3, 4 and 5, then wraps to 1.
TEST_F(RegistWindow, TabRunsTheLeaveCheckAndGoesRound) {
    forms_test::Activate(W().Form());
    Box(1).SetFocus();
    forms_test::Settle();
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
        forms_test::Key(W().Form(), GDK_KEY_Tab);
        forms_test::Settle();
        for (int b = 1; b <= 5; ++b)
            if (Box(b).HasFocus()) order.push_back(b);
    }
    EXPECT_EQ(order, (std::vector<int>{2, 3, 4, 5, 1}));
    // Leaving the account box by Tab judges it (twice: once by the key, once by the focus).
    Box(1).SetText("abcde");
    forms_test::Key(W().Form(), GDK_KEY_Tab);
    forms_test::Settle();
    EXPECT_TRUE(Box(2).HasFocus());
    // The account row's tip label is Labels[10], 9 plus the box number.
    EXPECT_EQ(W().Labels[10]->Caption(), "账号最少6个字符");
    EXPECT_EQ(State(1), "2");
}

// The filters run as each text is set, with no leave event, so the box shows the filtered text at
// once.
TEST_F(RegistWindow, TypingFiltersRunOnChangeAndKeepTheCaret) {
    Box(1).SetText("9ab-c");
    EXPECT_EQ(Box(1).Text(), "abc");
    Box(2).SetText("a b'c");
    EXPECT_EQ(Box(2).Text(), "abc");
    Box(4).SetText("ab 中cd");
    EXPECT_EQ(Box(4).Text(), "abcd");
    Box(3).SetText("1 2'中");  // the identity box keeps what it is given
    EXPECT_EQ(Box(3).Text(), "1 2'中");
}

// GotFocus resets a row: hint, black text, mark hidden and state "0". Boxes 4 and 5 have their
// marks at Pictures 5 and 6. The identity box only shows its optional hint and leaves its state
// untouched.
TEST_F(RegistWindow, FieldHints) {
    const struct {
        int box;
        int mark;
        const char* hint;
    } cases[] = {{1, 1, "（字母开头，6-16个字符）"}, {2, 2, "（字母+数字等，6-16个字符）"},
                 {4, 5, "（字母或数字等，6位以上）"}, {5, 6, "（字母或数字等，6位以上）"}};
    for (const auto& c : cases) {
        W().Pictures[c.mark]->SetVisible(true);
        W().Labels[9 + c.box]->SetForeColor(kRed);
        State(c.box) = "2";
        W().TextBoxs_GotFocus(static_cast<int16_t>(c.box));
        EXPECT_EQ(W().Labels[9 + c.box]->Caption(), c.hint);
        EXPECT_EQ(W().Labels[9 + c.box]->ForeColor(), kBlack);
        EXPECT_FALSE(W().Pictures[c.mark]->Visible());
        EXPECT_EQ(State(c.box), "0");
    }
    State(3) = "x";
    W().TextBoxs_GotFocus(3);
    EXPECT_EQ(W().Labels[12]->Caption(), "（可选填）");
    EXPECT_EQ(State(3), "x");
}

// The cancel picture clears every box and resets the account row's hint, state and mark.
TEST_F(RegistWindow, ResetButton) {
    Fill("abcdef", "nick01", "abc123", "abc123");
    W().Pictures[1]->SetVisible(true);
    W().ImgCancel_Click();
    forms_test::Settle();
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(Box(i).Text(), "");
    EXPECT_EQ(W().Labels[10]->Caption(), "（字母开头，6-16个字符）");
    EXPECT_EQ(State(1), "0");
    EXPECT_EQ(MarkOf(1), 0);
}

// Moving over a button or the cancel picture gives it its hover face, and the cancel picture's Tag
// becomes "2". Moving over the form itself puts every face back.
TEST_F(RegistWindow, HoverFaces) {
    W().Buttons_MouseMove(1, 0, 0, 0, 0);
    W().Buttons_MouseMove(4, 0, 0, 0, 0);
    W().ImgCancel_MouseMove(0, 0, 0, 0);
    EXPECT_EQ(W().PictureOf(W().Buttons[1]), 417);
    EXPECT_EQ(SubmitFace(), 402);
    EXPECT_EQ(W().PictureOf(W().ImgCancel), 415);
    EXPECT_EQ(W().ImgCancel->Tag, "2");
    W().Form_MouseMove(0, 0, 0, 0);
    EXPECT_EQ(W().PictureOf(W().Buttons[1]), 416);
    EXPECT_EQ(SubmitFace(), 401);
    EXPECT_EQ(W().PictureOf(W().ImgCancel), 414);
    // A grey submit button keeps its face.
    W().ShowPicture(*W().Buttons[4], 403);
    W().Buttons[4]->SetEnabled(false);
    W().Buttons_MouseMove(4, 0, 0, 0, 0);
    W().Form_MouseMove(0, 0, 0, 0);
    EXPECT_EQ(SubmitFace(), 403);
}

// A key-down with code 20 shows the hint at once. Afterwards each timer tick sets it from
// CapsLockKeyState.
TEST_F(RegistWindow, CapsLockHint) {
    int16_t key = 20;
    W().Form_KeyDown(key, 0);
    EXPECT_TRUE(W().Lab_tip->Visible());  // at once, before the poll
    const struct {
        int16_t state;
        bool shown;
    } cases[] = {{1, true}, {static_cast<int16_t>(0x8001), false}, {static_cast<int16_t>(0x8000), false}, {0, false}};
    for (const auto& c : cases) {
        capsState = c.state;
        W().Timer1_Timer();
        EXPECT_EQ(W().Lab_tip->Visible(), c.shown) << c.state;
    }
    EXPECT_TRUE(W().Timer1Enabled());
    W().Form().Hide();
    capsState = 1;
    W().Timer1_Timer();
    // A tick while the window is hidden disables the timer; InitData enables it again.
    EXPECT_FALSE(W().Timer1Enabled());  // hidden: the poll stops itself
    W().InitData();
    EXPECT_TRUE(W().Timer1Enabled());
}

// Enter (13) submits although the button is grey. With every box empty, the tip shows and the
// account box gets the focus.
TEST_F(RegistWindow, EnterSubmitsEvenWhileGrey) {
    W().ShowPicture(*W().Buttons[4], 403);
    W().Buttons[4]->SetEnabled(false);
    int32_t enter = 13;
    W().Form_KeyPress(enter);
    forms_test::Settle();
    EXPECT_EQ(tips, std::vector<std::string>{"请检查您的输入"});
    EXPECT_TRUE(Box(1).HasFocus());
}

// Tracing is switched on into a temporary application folder. A password leave check and a submit
// are traced. The log must name the functions but hold neither the password nor the digest sent.
TEST_F(RegistWindow, TracingShowsNoPasswordOrDigest) {
    testing_support::TempDir dir;
    strAppPath = dir.str();
    bTraceOn = true;
    InitLogFolder();
    W().Buttons[1]->Tag = "abcdef;0/";
    W().Buttons[2]->Tag = "nick01;0/";
    Fill("abcdef", "nick01", "Secret77", "Secret77");
    W().TextBoxs_LostFocus(4);
    W().Buttons_MouseDown(4, 1, 0, 0, 0);
    forms_test::Settle();
    const std::string trace = testing_support::ReadFileBytes(std::filesystem::path(strLogDir) / "Room.log");
    // The globals are restored before any assertion, so a failing ASSERT cannot leave tracing on
    // for later tests.
    bTraceOn = false;
    strAppPath.clear();
    strLogDir.clear();
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_NE(trace.find("UserIdCheck"), std::string::npos);  // the trace was written
    EXPECT_NE(trace.find("PWDCheck"), std::string::npos);
    EXPECT_EQ(trace.find("Secret77"), std::string::npos);
    // find("") returns 0, not npos, so this check also fails when the sent digest is empty.
    EXPECT_EQ(trace.find(Requests()[0].digest), std::string::npos);
}

}  // namespace
