// The web view against a web server on the loopback interface: a page that
// loads completes; a missing page, a refused connection and a server that
// never answers each end in NavigateError, then completion; loading never
// holds up the caller, and a slow start of WebKit's processes is no failure.
// A page's script never gets the keyboard from the window's text box.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FormsFixture.h"
#include "platform/forms/WebView.h"
#include "support/LoopbackHttp.h"

namespace {

using testing_support::LoopbackHttp;

class WebViewFixture : public forms_test::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        form = std::make_unique<forms::Form>(forms_test::Size(400, 200));
        view = &form->Add<forms::WebView>(0, 0, 400, 200);
        view->NavigateError = [this](const std::string&, int32_t status) {
            events.push_back("error " + std::to_string(status));
        };
        view->DocumentComplete = [this](const std::string&) { events.push_back("complete"); };
        form->Show();
        forms_test::Settle();
    }
    void TearDown() override { form.reset(); }

    // Pumps until the load has completed (60 s at most: WebKit's first start
    // is slow on a busy machine).
    bool WaitComplete() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            for (const auto& e : events)
                if (e == "complete") return true;
            platform::MessagePump::Current().WaitMsg(10);
            platform::MessagePump::Current().DoEvents();
        }
        return false;
    }

    std::unique_ptr<forms::Form> form;
    forms::WebView* view = nullptr;
    std::vector<std::string> events;
};

TEST_F(WebViewFixture, EachKindOfFailureIsANavigateErrorBeforeCompletion) {
    LoopbackHttp missing(404, "text/html", "<html><body>no</body></html>");
    LoopbackHttp silent(0, "", "");
    const struct {
        const char* name;
        std::string url;
        std::vector<std::string> events;
    } cases[] = {
        {"404", missing.Url("/x"), {"error 404", "complete"}},
        {"refused", "http://127.0.0.1:" + std::to_string(LoopbackHttp::FreePort()) + "/x", {"error 0", "complete"}},
        {"silent", silent.Url("/x"), {"error 0", "complete"}},
    };
    view->TimeoutMs = 3000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        const auto t0 = std::chrono::steady_clock::now();
        view->Navigate(c.url);
        // Never waits on the page: well under the time-out, by which a silent
        // server would have held it.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2000));
        ASSERT_TRUE(WaitComplete());
        EXPECT_EQ(events, c.events);
    }
    EXPECT_EQ(silent.Requests().size(), 1u);
}

TEST_F(WebViewFixture, APageThatLoadsCompletesWithoutError) {
    LoopbackHttp page(200, "text/html", "<html><body>notice</body></html>");
    view->TimeoutMs = 5000;
    view->Navigate(page.Url("/n?a=1"));
    ASSERT_TRUE(WaitComplete());
    EXPECT_EQ(events, std::vector<std::string>{"complete"});
    ASSERT_EQ(page.Requests().size(), 1u);
    EXPECT_EQ(page.Requests()[0], "GET /n?a=1 HTTP/1.1");
    EXPECT_EQ(view->LocationURL(), page.Url("/n?a=1"));
}

// The time-out counts from when the web process starts the load: here the
// caller holds the main loop past the time-out before WebKit can start.
TEST_F(WebViewFixture, ASlowStartOfTheWebProcessIsNoFailure) {
    LoopbackHttp page(200, "text/html", "<html><body>notice</body></html>");
    view->TimeoutMs = 2000;
    view->Navigate(page.Url("/n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    ASSERT_TRUE(WaitComplete());
    EXPECT_EQ(events, std::vector<std::string>{"complete"});
    EXPECT_EQ(page.Requests().size(), 1u);
}

// ---- the keyboard stays with the window ----------------------------------------

// The page of a hostile notice: it takes the focus, asks with every kind of
// script dialog, asks to print, asks again in a loop, takes the focus again, records every key
// it is given and reports through requests to its server. Every request gets
// the same page, so the followed link shows it again.
constexpr const char* kGrabbingPage = R"(<html><body style="margin:0">
<input id="f" autofocus><a id="l" href="/followed" style="display:block;height:150px">more</a>
<script>
var keys = "";
document.addEventListener("keydown", function (e) { keys += e.key; }, true);
function report(path) { new Image().src = path; }
function grab() { window.focus(); document.getElementById("f").focus(); }
setTimeout(function () {
  grab();
  var a = alert("a"), c = confirm("c"), p = prompt("your name?", "x");
  window.print();
  for (var i = 0; i < 300; ++i) alert(i);
  report("/answers?a=" + a + "&c=" + c + "&p=" + p);
  setTimeout(grab, 200);
}, 300);
</script></body></html>)";

class KeyboardFixture : public forms_test::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        form = std::make_unique<forms::Form>(forms_test::Size(400, 240));
        box = &form->AddTextBox(10, 10, 200, 20);
        view = &form->Add<forms::WebView>(0, 40, 400, 200);
        view->ScriptDialog = [this](const std::string& kind) { dialogs.push_back(kind); };
        view->DocumentComplete = [this](const std::string&) { ++completed; };
        form->Show();
        forms_test::Settle();
        forms_test::Activate(*form);
        box->SetFocus();
        // A window of WebKit's own (a modal one would hold the test) is noted
        // and closed after 15 s.
        fallback = g_timeout_add(15000, +[](gpointer self) -> gboolean {
            auto* f = static_cast<KeyboardFixture*>(self);
            f->fallback = 0;
            GList* windows = gtk_window_list_toplevels();
            for (GList* w = windows; w; w = w->next) g_object_ref(w->data);
            for (GList* w = windows; w; w = w->next) {
                if (w->data == f->form->Window() || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
                f->foreignWindows += std::string(G_OBJECT_TYPE_NAME(w->data)) + " ";
                gtk_widget_destroy(GTK_WIDGET(w->data));
            }
            g_list_free_full(windows, g_object_unref);
            return G_SOURCE_REMOVE;
        }, this);
    }
    void TearDown() override {
        if (fallback != 0) g_source_remove(fallback);
        form.reset();
    }

    // Pumps until pred holds or seconds pass; whether it held.
    template <typename Pred>
    bool PumpUntil(Pred pred, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            platform::MessagePump::Current().WaitMsg(10);
            platform::MessagePump::Current().DoEvents();
        }
        return true;
    }
    // The request line of the first request whose path starts with prefix.
    static std::string RequestTo(const LoopbackHttp& server, const std::string& prefix) {
        for (const std::string& r : server.Requests())
            if (r.rfind("GET " + prefix, 0) == 0) return r;
        return "";
    }
    // Widgets WebKit has put inside the view (its own dialogs are drawn there).
    std::string ChildrenOfTheView() const {
        std::string names;
        gtk_container_forall(
            GTK_CONTAINER(view->Widget()),
            [](GtkWidget* child, gpointer out) {
                *static_cast<std::string*>(out) += std::string(G_OBJECT_TYPE_NAME(child)) + " ";
            },
            &names);
        return names;
    }

    std::unique_ptr<forms::Form> form;
    forms::TextBox* box = nullptr;
    forms::WebView* view = nullptr;
    std::vector<std::string> dialogs;
    int completed = 0;
    guint fallback = 0;
    std::string foreignWindows;
};

TEST_F(KeyboardFixture, APagesScriptCannotTakeTheKeyboardNorSeeWhatIsTyped) {
    LoopbackHttp page(200, "text/html", kGrabbingPage);
    const std::string ownChildren = ChildrenOfTheView();
    view->Navigate(page.Url("/notice"));
    ASSERT_TRUE(PumpUntil([&] { return completed > 0; }, 60));

    // The name typed a key at a time while the page takes the focus and asks.
    const std::string name = "prompt01";
    for (const char c : name) {
        forms_test::Key(*form, gdk_unicode_to_keyval(static_cast<guint32>(c)));
        const auto pause = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
        PumpUntil([&] { return std::chrono::steady_clock::now() > pause; }, 1);
    }
    const bool answered = PumpUntil([&] { return !RequestTo(page, "/answers").empty(); }, 20);
    EXPECT_EQ(box->Text(), name);
    EXPECT_TRUE(box->HasFocus());
    EXPECT_TRUE(answered) << "the page's script still waits on a dialog";
    EXPECT_EQ(ChildrenOfTheView(), ownChildren) << "a dialog is shown in the view";
    EXPECT_EQ(foreignWindows, "") << "a window of WebKit's own was shown";
    EXPECT_EQ(RequestTo(page, "/answers"), "GET /answers?a=undefined&c=false&p=null HTTP/1.1");
    // Each dialog told of, a page asking in a loop up to the bound.
    EXPECT_EQ(dialogs.size(), static_cast<size_t>(forms::WebView::kMaxReportedDialogs));
    dialogs.resize(5);
    EXPECT_EQ(dialogs, (std::vector<std::string>{"alert", "confirm", "prompt", "print", "alert"}));

    // The page's second grab comes 200 ms after its answers.
    const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    PumpUntil([&] { return std::chrono::steady_clock::now() > later; }, 1);
    forms_test::Type(*form, "x");
    EXPECT_EQ(box->Text(), name + "x");
    EXPECT_TRUE(box->HasFocus());

    // What the page got: no key and nothing in its own field.
    view->RunScript("report('/seen?keys=' + encodeURIComponent(keys) + '&field=' + "
                    "encodeURIComponent(document.getElementById('f').value))");
    EXPECT_TRUE(PumpUntil([&] { return !RequestTo(page, "/seen").empty(); }, 20));
    EXPECT_EQ(RequestTo(page, "/seen"), "GET /seen?keys=&field= HTTP/1.1");
}

// A click on the strip still follows its link; the keyboard stays in the box.
TEST_F(KeyboardFixture, AClickOnTheStripFollowsItsLinkAndLeavesTheKeyboardInTheBox) {
    LoopbackHttp page(200, "text/html", "<html><body style=\"margin:0\"><a href=\"/followed\" "
                                        "style=\"display:block;height:200px\">more</a></body></html>");
    view->Navigate(page.Url("/notice"));
    ASSERT_TRUE(PumpUntil([&] { return completed > 0; }, 60));
    forms_test::Settle();
    forms_test::Mouse(view->Widget(), GDK_MOTION_NOTIFY, 50, 50);
    forms_test::ClickAt(view->Widget(), 50, 50);
    EXPECT_TRUE(PumpUntil([&] { return !RequestTo(page, "/followed").empty(); }, 20)) << "the link was not followed";
    forms_test::Type(*form, "ab");
    EXPECT_EQ(box->Text(), "ab");
    EXPECT_TRUE(box->HasFocus());
}

}  // namespace
