// The login window on the test display: its controls where the players (and
// the end-to-end runs) click them, faces, Tab order, Enter and Esc, the
// login and register buttons, the typing filters, the saved-account list and
// the tips shown over it; the notice strip against a loopback web server.
//
// Sections: window and controls | notice strip
#include <glib.h>
#include <webkit2/webkit2.h>

#include <chrono>

#include <string>
#include <vector>

#include "SessionFixture.h"
#include "TipCatcher.h"
#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "crypto/Mod_DEs.h"
#include "hall/login/Mod_FunctionAccounts.h"
#include "hall/login/Mod_RoomLogin.h"
#include "hall/login/Mod_RoomMsg.h"
#include "hall/login/UserInfo.h"
#include "hall/login/frmRegist.h"
#include "hall/login/frmSplash.h"
#include "hall/rooms/Mod_RoomList.h"
#include "hall/windows/FrmShowTip.h"
#include "hall/windows/Mod_Form.h"
#include "platform/CaptionRegistry.h"
#include "platform/forms/FormsFixture.h"
#include "../windows/RealPointer.h"
#include "support/LoopbackHttp.h"
#include "support/TempDir.h"

namespace {

// ---- window and controls ---------------------------------------------------------------

class LoginWindow : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        ASSERT_TRUE(forms_test::StartToolkit()) << "no display: run the tests under Xvfb (scripts/test.sh)";
        strAppPath = folder.str();
        strUserDir = folder.str() + "/";
        strCurServer = "127.0.0.1";
        forms::Form& f = frmSplash.Form();
        f.Show();
        frmSplash.showText();
        frmSplash.ShowFace(*frmSplash.btn_login, 301);
        forms_test::Activate(f);
        forms_test::Settle();
    }
    void TearDown() override {
        frmRegist.Unload();
        FrmShowTip.Unload();
        frmSplash.Unload();
        while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    }

    forms::Form& F() { return frmSplash.Form(); }
    forms::TextBox& Name() { return *frmSplash.txt_username; }
    forms::TextBox& Password() { return *frmSplash.txt_userpwd; }
    void Key(guint keyval) {
        forms_test::Key(F(), keyval);
        forms_test::Settle();
    }
    // The row's middle in the list's own pixels.
    void ClickRow(int row) {
        GtkWidget* view = gtk_bin_get_child(GTK_BIN(frmSplash.userList->Widget()));
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        GdkRectangle r{};
        gtk_tree_view_get_background_area(GTK_TREE_VIEW(view), path, nullptr, &r);
        gtk_tree_path_free(path);
        forms_test::ClickAt(view, r.x + 10, r.y + r.height / 2.0);
        forms_test::Settle();
    }

    testing_support::TempDir folder;
    TipCatcher catcher;  // tips are read and closed as the modal window shows them
    std::vector<std::string>& tips = catcher.tips;
};

TEST_F(LoginWindow, ControlsSitWhereTheTableHasThem) {
    EXPECT_EQ(F().Width(), 1024);
    EXPECT_EQ(F().Height(), 728);
    ASSERT_TRUE(F().GetPicture());
    EXPECT_EQ(F().GetPicture()->Width, 1024);
    EXPECT_EQ(F().GetPicture()->Height, 728);
    const struct {
        const char* name;
        const forms::Control* control;
        int left, top, width, height;
        const char* face;  // the Tag of an image button; nullptr for others
    } cases[] = {
        {"txt_username", frmSplash.txt_username, 496, 254, 97, 16, nullptr},
        {"txt_userpwd", frmSplash.txt_userpwd, 496, 310, 97, 16, nullptr},
        {"userList", frmSplash.userList, 493, 275, 113, 80, nullptr},
        {"Img_Gou", frmSplash.Img_Gou, 441, 345, 23, 22, nullptr},
        {"btn_login", frmSplash.btn_login, 492, 385, 88, 47, "301"},
        {"btn_Register", frmSplash.btn_Register, 492, 450, 88, 47, "312"},
        {"btn_close", frmSplash.btn_close, 980, 5, 41, 41, "304"},
        {"Lbl_ver", frmSplash.Lbl_ver, 4, 4, 80, 16, nullptr},
        {"Lbl_Register", frmSplash.Lbl_Register, 280, 176, 58, 16, nullptr},
        {"WebBrowser1", frmSplash.WebBrowser1, 0, 533, 1024, 125, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->Left(), c.left);
        EXPECT_EQ(c.control->Top(), c.top);
        EXPECT_EQ(c.control->Width(), c.width);
        EXPECT_EQ(c.control->Height(), c.height);
        if (c.face) {
            EXPECT_EQ(c.control->Tag, c.face);
        }
        // The toolkit places it there too, in the window's own pixels.
        GtkAllocation a;
        gtk_widget_get_allocation(c.control->Widget(), &a);
        if (c.control->Visible()) {
            EXPECT_EQ(a.x, c.left);
            EXPECT_EQ(a.y, c.top);
        }
    }
    EXPECT_FALSE(frmSplash.userList->Visible());
    EXPECT_EQ(frmSplash.Img_Gou->Tag, "");
    EXPECT_EQ(frmSplash.Lbl_ver->Caption(), "v 0.0.0.1");
    EXPECT_EQ(Name().MaxLength(), 16);
    EXPECT_EQ(Password().MaxLength(), 32);
    EXPECT_EQ(Password().PasswordChar(), "*");
    EXPECT_FALSE(Password().InputMethodEnabled());
    EXPECT_TRUE(Name().InputMethodEnabled());
}

TEST_F(LoginWindow, TabGoesBetweenTheTwoBoxesOnly) {
    Name().SetFocus();
    forms_test::Settle();
    std::vector<std::string> order;
    for (int i = 0; i < 3; ++i) {
        Key(GDK_KEY_Tab);
        order.push_back(Name().HasFocus() ? "name" : Password().HasFocus() ? "password" : "other");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"password", "name", "password"}));
}

TEST_F(LoginWindow, LoginButtonRefusesOrLocksAndBuildsTheHall) {
    const struct {
        const char* name;
        const char* password;
        bool built;  // what building the hall gives
        std::vector<std::string> tips;
        const char* focus;  // the box that has the focus after
        bool hallMode, quit, connected;
    } cases[] = {
        {"abc", "secret", true, {"请检查用户名！"}, "name", false, false, false},
        {"sys_email", "secret", true, {"请检查用户名！"}, "name", false, false, false},
        {"player1", "", true, {"请检查密码！"}, "password", false, false, false},
        {"player1", "secret", true, {}, nullptr, true, false, true},
        {"player1", "secret", false, {}, nullptr, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + (c.built ? "built" : "not built"));
        UnLockLoginForm();
        tips.clear();
        bHallMode = bQuitGame = false;
        frmRegist.Tag.clear();
        const int connects = socket->connects;
        bool asked = false;
        BuildHallForms = [&] {
            asked = true;
            return c.built;
        };
        Name().SetText(c.name);
        Password().SetText(c.password);
        frmSplash.btn_login_Click();
        forms_test::Settle();
        EXPECT_EQ(tips, c.tips);
        if (c.focus) {
            EXPECT_TRUE(std::string(c.focus) == "name" ? Name().HasFocus() : Password().HasFocus());
        }
        EXPECT_EQ(asked, c.connected);
        EXPECT_EQ(bHallMode, c.hallMode);
        EXPECT_EQ(bQuitGame, c.quit);
        EXPECT_EQ(socket->connects - connects, c.connected ? 1 : 0);
        EXPECT_EQ(bLoginPending, c.connected);
        EXPECT_EQ(frmSplash.btn_login->Enabled(), !c.connected);
        EXPECT_EQ(frmSplash.btn_login->Tag, c.connected ? "303" : "301");
        EXPECT_EQ(Name().Text(), c.name);  // the boxes keep their text
        EXPECT_EQ(Password().Text(), c.password);
        EndLoginRoom();
    }
}

TEST_F(LoginWindow, EnterLogsInUnlessLockedAndEscQuitsAlways) {
    BuildHallForms = [] { return true; };
    Name().SetText("abc");
    Name().SetFocus();
    Key(GDK_KEY_Return);
    EXPECT_EQ(tips, std::vector<std::string>{"请检查用户名！"});

    LockLoginForm();
    tips.clear();
    Key(GDK_KEY_Return);
    EXPECT_TRUE(tips.empty());
    EXPECT_FALSE(bHallMode);
    // The pointer leaving a button keeps the grey face while locked.
    frmSplash.Form_MouseMove(0, 0, 10, 10);
    EXPECT_EQ(frmSplash.btn_login->Tag, "303");
    EXPECT_EQ(frmSplash.btn_close->Tag, "304");

    Key(GDK_KEY_Escape);
    EXPECT_TRUE(bQuitGame);
    EXPECT_FALSE(bEngineReady);
}

TEST_F(LoginWindow, HoverFacesFollowThePointer) {
    const struct {
        forms::Image* button;
        const char* hover;
    } cases[] = {{frmSplash.btn_login, "302"}, {frmSplash.btn_Register, "313"}, {frmSplash.btn_close, "305"}};
    for (const auto& c : cases) {
        forms_test::Mouse(c.button->Widget(), GDK_MOTION_NOTIFY, 5, 5);
        forms_test::Settle();
        EXPECT_EQ(c.button->Tag, c.hover);
        ASSERT_TRUE(c.button->GetPicture());
        EXPECT_EQ(c.button->Width(), c.button == frmSplash.btn_close ? 41 : 88);
    }
    frmSplash.Form_MouseMove(0, 0, 100, 100);
    EXPECT_EQ(frmSplash.btn_login->Tag, "301");
    EXPECT_EQ(frmSplash.btn_Register->Tag, "312");
    EXPECT_EQ(frmSplash.btn_close->Tag, "304");
}

TEST_F(LoginWindow, TypingFiltersKeepOnlyNameAndPasswordCharacters) {
    Name().SetFocus();
    forms_test::Settle();
    forms_test::Type(F(), "9abc");
    forms_test::Settle();
    EXPECT_EQ(Name().Text(), "abc");
    EXPECT_EQ(Name().SelStart(), 3);
    // A refused character typed in the middle goes; the caret keeps the
    // place the key took it to.
    Name().SetSelStart(1);
    forms_test::Type(F(), "-");
    forms_test::Settle();
    EXPECT_EQ(Name().Text(), "abc");
    EXPECT_EQ(Name().SelStart(), 2);
    Name().SetText("ab 中-c_1");  // pasted
    EXPECT_EQ(Name().Text(), "abc_1");
    Password().SetText("pw d中");
    EXPECT_EQ(Password().Text(), "pwd");
    // Keys reach the password box without an input method.
    Password().SetFocus();
    Password().SetSelStart(3);
    forms_test::Settle();
    forms_test::Type(F(), "9!");
    forms_test::Settle();
    EXPECT_EQ(Password().Text(), "pwd9!");
    // While a login is under way the boxes are left alone.
    LockLoginForm();
    Name().SetText("9 9");
    EXPECT_EQ(Name().Text(), "9 9");
}

TEST_F(LoginWindow, RegisterButtonOpensHidesAndShowsTheRegistration) {
    F().Move(40, 30);
    frmSplash.btn_Register_Click();
    forms_test::Settle();
    ASSERT_TRUE(frmRegist.Visible());
    EXPECT_EQ(frmSplash.Lbl_Register->Tag, "1");
    EXPECT_EQ(frmRegist.Form().Left(), 40 + (1024 - 343) / 2);
    EXPECT_EQ(frmRegist.Form().Top(), 30 + 728 - 374);
    EXPECT_EQ(socket->connects, 1);
    EXPECT_TRUE(bRegistPending);
    EXPECT_EQ(frmRegist.Tag, "1");
    EXPECT_EQ(frmRegist.PictureOf(frmRegist.Buttons[4]), 403);
    EXPECT_TRUE(frmRegist.TextBoxs[1]->HasFocus());

    frmSplash.btn_Register_Click();
    EXPECT_FALSE(frmRegist.Visible());
    frmSplash.btn_Register_Click();
    forms_test::Settle();
    EXPECT_TRUE(frmRegist.Visible());
    EXPECT_EQ(socket->connects, 1);  // no second connection

    // The login button resets and hides it, also when the name is refused.
    frmRegist.TextBoxs[1]->SetText("abcdef");
    Name().SetText("abc");
    frmSplash.btn_login_Click();
    forms_test::Settle();
    EXPECT_FALSE(frmRegist.Visible());
    EXPECT_EQ(frmRegist.TextBoxs[1]->Text(), "");
    EXPECT_EQ(tips, std::vector<std::string>{"请检查用户名！"});

    // Locked, the register button does nothing.
    LockLoginForm();
    frmSplash.btn_Register_Click();
    EXPECT_FALSE(frmRegist.Visible());
}

TEST_F(LoginWindow, ChoosingASavedAccountFillsTheBoxesAndClosesTheList) {
    myinfo.MachineId = "FP-1";
    testing_support::WriteFileBytes(folder / "userinfo.ini",
                                    "[user]\nnum=2\nusername1=keeper1\nuserpwd1=" + EncryptString("pw1", "FP-1") +
                                        "\ntime1=2024-02-01 10:00:00\nusername2=plain22\ntime2=2024-01-01 10:00:00\n");
    GetUserinfo();
    ShowUserinfo();
    EXPECT_EQ(Name().Text(), "keeper1");
    EXPECT_EQ(Password().Text(), "pw1");
    EXPECT_EQ(frmSplash.Img_Gou->Tag, "1");

    // A double click opens the list; a click on an entry takes it, then the list closes.
    Name().SetFocus();
    forms_test::Settle();
    frmSplash.txt_username_DblClick();
    forms_test::Settle();
    ASSERT_TRUE(frmSplash.userList->Visible());
    ClickRow(1);
    EXPECT_EQ(Name().Text(), "plain22");
    EXPECT_EQ(Name().SelStart(), 7);
    EXPECT_EQ(Password().Text(), "");
    EXPECT_EQ(frmSplash.Img_Gou->Tag, "");
    EXPECT_FALSE(frmSplash.userList->Visible());

    frmSplash.txt_username_DblClick();
    forms_test::Settle();
    ClickRow(0);
    EXPECT_EQ(Name().Text(), "keeper1");
    EXPECT_EQ(Password().Text(), "pw1");
    EXPECT_EQ(frmSplash.Img_Gou->Tag, "1");

    // The tick turns over on a click; a press on the background closes the list.
    frmSplash.Img_Gou_Click();
    EXPECT_EQ(frmSplash.Img_Gou->Tag, "");
    frmSplash.Img_Gou_Click();
    EXPECT_EQ(frmSplash.Img_Gou->Tag, "1");
    frmSplash.userList->SetVisible(true);
    frmSplash.Form_MouseDown(platform::vbRightButton, 0, 5, 600);
    EXPECT_FALSE(frmSplash.userList->Visible());
}

TEST_F(LoginWindow, NoticesWhileItIsShownGoToTheTipWindow) {
    // A refused login: the text over the login window, the caret after the password.
    Connect();
    bHallMode = true;
    Password().SetText("secret");
    Password().SetSelStart(2);
    std::vector<std::string> reply{"3", ""};
    RoomLogin(reply);
    forms_test::Settle();
    EXPECT_EQ(tips, std::vector<std::string>{"用户名或者密码错误"});
    EXPECT_FALSE(bHallMode);
    EXPECT_TRUE(Password().HasFocus());
    EXPECT_EQ(Password().SelStart(), 6);
    EXPECT_FALSE(Box().Visible());

    // The give-up of the login connection.
    tips.clear();
    ShowRoomMsg("大厅暂时无法登陆，请稍后再试！");
    EXPECT_EQ(tips, std::vector<std::string>{"大厅暂时无法登陆，请稍后再试！"});
    EXPECT_FALSE(Box().Visible());

    // Hidden, the login window leaves notices to the hall's box.
    tips.clear();
    F().Hide();
    ShowRoomMsg("hall notice");
    EXPECT_TRUE(tips.empty());
    EXPECT_TRUE(Box().Visible());
}

// The display's own pointer pressed at the table's coordinates, as a player
// (or a run driving the program from outside) does.
TEST_F(LoginWindow, RealClicksAtTheTableCoordinatesReachTheButtons) {
    F().Move(100, 60);
    forms_test::Settle();
    gint ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(F().Window())), &ox, &oy);
    ASSERT_EQ(ox, 100);
    ASSERT_EQ(oy, 60);
    const auto click = [&](int x, int y) {
        forms_test::RealPointer(ox + x, oy + y);
        forms_test::Settle();
        forms_test::RealPointer(ox + x, oy + y, +1);
        forms_test::RealPointer(ox + x, oy + y, -1);
        forms_test::Settle();
    };
    click(441 + 11, 345 + 11);  // the remember tick
    EXPECT_EQ(frmSplash.Img_Gou->Tag, "1");
    Name().SetText("abc");
    click(492 + 44, 385 + 23);  // login: the name is refused
    EXPECT_EQ(tips, std::vector<std::string>{"请检查用户名！"});
    click(492 + 44, 450 + 23);  // register
    EXPECT_TRUE(frmRegist.Visible());
    EXPECT_EQ(frmSplash.Lbl_Register->Tag, "1");
    frmRegist.Form().Hide();
    click(980 + 20, 5 + 20);  // close
    EXPECT_TRUE(bQuitGame);
}

TEST_F(LoginWindow, CloseRequestQuitsAndTheWindowTakesACaptionAndHandle) {
    auto captions = std::make_shared<platform::FakeCaptionRegistry>();
    platform::CaptionRegistry::Install(captions);
    F().SetCaption(" Lumvex");
    EXPECT_EQ(captions->FindWindow(" Lumvex"), F().hWnd());
    const int32_t handle = F().hWnd();
    ASSERT_GT(handle, 0);
    EXPECT_EQ(platform::WindowSystem::Get().DispatchMessage({handle, platform::WM_CLOSE, 0, 0}), 0);
    EXPECT_TRUE(bQuitGame);
    EXPECT_TRUE(F().Visible());  // the window stays until the program ends
    platform::CaptionRegistry::Install(nullptr);
}

}  // namespace

// ---- notice strip ------------------------------------------------------------------------

namespace {

using testing_support::LoopbackHttp;

// The notice strip: the login window loaded with "[web] url" pointing at a
// web server of the test.
// The window never waits on the page: showing it takes well under the strip's
// 15 s give-up even on a busy machine, so one that waited on a silent server
// fails.
constexpr auto kShowBound = std::chrono::seconds(10);
class NoticeStrip : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(forms_test::StartToolkit()) << "no display: run the tests under Xvfb (scripts/test.sh)";
        strAppPath = folder.str();
        lngHallID = 7;
    }
    void TearDown() override { frmSplash.Unload(); }

    void Load(const std::string& url) {
        testing_support::WriteFileBytes(folder / "setting.ini", "[web]\r\nurl=" + url + "/\r\n");
        const auto t0 = std::chrono::steady_clock::now();
        frmSplash.Form().Show();
        loadTime = std::chrono::steady_clock::now() - t0;
    }
    template <typename Pred>
    static bool PumpUntil(Pred pred) { return forms_test::PumpUntil(pred); }
    forms::WebView& Strip() { return *frmSplash.WebBrowser1; }

    testing_support::TempDir folder;
    std::chrono::steady_clock::duration loadTime{};
};

TEST_F(NoticeStrip, WebAddressComesFromTheSettingOrTheDefault) {
    EXPECT_EQ(WebAddressSetting(), "http://127.0.0.1");  // no setting.ini
    const struct {
        const char* file;
        const char* address;
    } cases[] = {
        {"[server]\r\nnum=1\r\n", "http://127.0.0.1"},
        {"[web]\r\nurl= http://notice.example:8080// \r\n", "http://notice.example:8080"},
        {"[WEB]\r\nURL=https://n.example\r\n", "https://n.example"},
    };
    for (const auto& c : cases) {
        testing_support::WriteFileBytes(folder / "setting.ini", c.file);
        EXPECT_EQ(WebAddressSetting(), c.address) << c.file;
    }
}

// The page's own script colours its body red only when its code-page-936
// text arrived as the right characters; the page around the body is green,
// so the corner turns red only once the body's margin is gone.
constexpr const char* kGbkPage =
    "<html style=\"background:#00ff00;height:100%\"><head><meta http-equiv=\"Content-Type\" "
    "content=\"text/html; charset=gb2312\"></head>"
    "<body style=\"background:#0000ff;height:100%\"><p id=\"t\">\xB9\xAB\xB8\xE6</p><script>"
    "if (document.getElementById('t').textContent == '\\u516c\\u544a')"
    " document.body.style.background = '#ff0000';</script></body></html>";

TEST_F(NoticeStrip, ACodePage936PageLoadsAndShows) {
    LoopbackHttp page(200, "text/html", kGbkPage);
    Load("http://127.0.0.1:" + std::to_string(page.Port()));
    EXPECT_LT(loadTime, kShowBound);
    ASSERT_TRUE(PumpUntil([&] { return !page.Requests().empty(); }));
    EXPECT_EQ(page.Requests()[0], "GET /hall/sysnotice.php?hallid=7 HTTP/1.1");
    // Loaded: shown, no error.
    bool completed = false;
    const auto complete = Strip().DocumentComplete;
    Strip().DocumentComplete = [&](const std::string& url) {
        complete(url);
        completed = true;
    };
    ASSERT_TRUE(PumpUntil([&] { return completed; }));
    EXPECT_TRUE(Strip().Visible());
    EXPECT_FALSE(frmSplash.bNavError);

    // What the strip shows: the body's red, in the middle and, without its
    // margin, in the corner (the first pictures may come before the page's
    // script and the margin's removal).
    struct Shot {
        cairo_surface_t* surface = nullptr;
        bool done = false;
    } shot;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    uint32_t corner = 0, middle = 0;
    do {
        shot = {};
        webkit_web_view_get_snapshot(
            WEBKIT_WEB_VIEW(Strip().Widget()), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
            [](GObject* view, GAsyncResult* result, gpointer data) {
                auto* s = static_cast<Shot*>(data);
                s->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
                s->done = true;
            },
            &shot);
        ASSERT_TRUE(PumpUntil([&] { return shot.done; }));
        ASSERT_NE(shot.surface, nullptr);
        cairo_surface_flush(shot.surface);
        const unsigned char* data = cairo_image_surface_get_data(shot.surface);
        const int stride = cairo_image_surface_get_stride(shot.surface);
        corner = reinterpret_cast<const uint32_t*>(data)[0] & 0xFFFFFF;
        middle = reinterpret_cast<const uint32_t*>(data + 60 * stride)[512] & 0xFFFFFF;
        EXPECT_EQ(cairo_image_surface_get_width(shot.surface), 1024);
        cairo_surface_destroy(shot.surface);
    } while ((corner != 0xFF0000 || middle != 0xFF0000) && std::chrono::steady_clock::now() < end);
    EXPECT_EQ(corner, 0xFF0000u);
    EXPECT_EQ(middle, 0xFF0000u);
}

TEST_F(NoticeStrip, AFailedLoadHidesTheStripForTheRestOfTheRun) {
    LoopbackHttp missing(404, "text/html", "<html><body>gone</body></html>");
    LoopbackHttp silent(0, "", "");
    LoopbackHttp good(200, "text/html", "<html><body>ok</body></html>");
    // Pages the strip refuses: behind a credentials challenge, and a download.
    LoopbackHttp guarded(401, "text/html", "<html><body>no</body></html>");
    guarded.Answer("/", 401, "text/html", "<html><body>no</body></html>", "WWW-Authenticate: Basic realm=\"notice\"\r\n");
    LoopbackHttp attachment(200, "application/octet-stream", "data");
    attachment.Answer("/", 200, "application/octet-stream", "data", "Content-Disposition: attachment; filename=\"n\"\r\n");
    const struct {
        const char* name;
        std::string url;
    } cases[] = {
        {"404", "http://127.0.0.1:" + std::to_string(missing.Port())},
        {"refused", "http://127.0.0.1:" + std::to_string(LoopbackHttp::FreePort())},
        {"silent", "http://127.0.0.1:" + std::to_string(silent.Port())},
        {"401", "http://127.0.0.1:" + std::to_string(guarded.Port())},
        {"attachment", "http://127.0.0.1:" + std::to_string(attachment.Port())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmSplash.Unload();
        Load(c.url);
        EXPECT_LT(loadTime, kShowBound);
        // The silent server is given up after the strip's time-out; here a short one.
        if (std::string(c.name) == "silent") {
            Strip().TimeoutMs = 300;
            Strip().Navigate(c.url + "/hall/sysnotice.php?hallid=7");
        }
        ASSERT_TRUE(PumpUntil([] { return frmSplash.bNavError; }));
        ASSERT_TRUE(PumpUntil([&] { return !Strip().Visible(); }));
        // A later load that succeeds leaves it hidden.
        bool completed = false;
        const auto complete = Strip().DocumentComplete;
        Strip().DocumentComplete = [&](const std::string& url) {
            complete(url);
            completed = true;
        };
        Strip().Navigate(good.Url("/hall/sysnotice.php?hallid=7"));
        ASSERT_TRUE(PumpUntil([&] { return completed; }));
        EXPECT_FALSE(Strip().Visible());
    }
}

}  // namespace
