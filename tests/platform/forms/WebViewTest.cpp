// The web view against a web server on the loopback interface: a page that
// loads completes; a missing page, a refused connection, a server that never
// answers and a page the view refuses each end in NavigateError, then
// completion; a load given up for the next is no failure; loading never
// holds up the caller, and a slow start of WebKit's processes is no failure.
// A page's script never gets the keyboard from the window's text box, and
// nothing of WebKit's own shows, in the view or over the window around it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <webkit2/webkit2.h>

#include "FormsFixture.h"
#include "FullScreenWatch.h"
#include "platform/forms/WebView.h"
#include "support/LoopbackHttp.h"
#include "support/TempDir.h"

namespace {

using forms_test::PumpUntil;
using testing_support::LoopbackHttp;
using testing_support::TempDir;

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
        view->ScriptDialog = [this](const std::string& kind) { refused.push_back(kind); };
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
    std::vector<std::string> refused;  // what the view refused for the page
};

// A page the view itself refuses (its server asks for credentials, or it is
// a download) fails as a page that is missing does.
TEST_F(WebViewFixture, EachKindOfFailureIsANavigateErrorBeforeCompletion) {
    LoopbackHttp missing(404, "text/html", "<html><body>no</body></html>");
    LoopbackHttp silent(0, "", "");
    missing.Answer("/auth", 401, "text/html", "<html>no</html>", "WWW-Authenticate: Basic realm=\"notice\"\r\n");
    missing.Answer("/file", 200, "application/octet-stream", "data", "Content-Disposition: attachment; filename=\"x\"\r\n");
    const struct {
        const char* name;
        std::string url;
        std::vector<std::string> events;
        std::vector<std::string> refused;
    } cases[] = {
        {"404", missing.Url("/x"), {"error 404", "complete"}, {}},
        {"refused", "http://127.0.0.1:" + std::to_string(LoopbackHttp::FreePort()) + "/x", {"error 0", "complete"}, {}},
        {"silent", silent.Url("/x"), {"error 0", "complete"}, {}},
        {"401", missing.Url("/auth"), {"error 401", "complete"}, {"credentials request"}},
        {"attachment", missing.Url("/file"), {"error 0", "complete"}, {"download"}},
    };
    view->TimeoutMs = 3000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        refused.clear();
        const auto t0 = std::chrono::steady_clock::now();
        view->Navigate(c.url);
        // Never waits on the page: well under the time-out, by which a silent
        // server would have held it.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2000));
        ASSERT_TRUE(WaitComplete());
        PumpUntil([&] { return refused.size() >= c.refused.size(); });
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(refused, c.refused);
    }
    EXPECT_EQ(silent.Requests().size(), 1u);
}

// A load given up for the next one is no failure: Navigate called again, or
// the page going on to another page before its own load ended (here a
// picture of it never comes).
TEST_F(WebViewFixture, ALoadGivenUpForTheNextIsNoFailure) {
    LoopbackHttp page(200, "text/html", "<html><body>next</body></html>");
    page.Answer("/first", 200, "text/html",
                "<html><body><img src=\"/held\"><script>setTimeout(function () { location.href = \"/next\"; }, 200);"
                "</script></body></html>");
    page.Answer("/held", 0, "", "");
    page.Answer("/silent", 0, "", "");
    const struct {
        const char* name;
        std::string first;  // "/silent": given up by Navigate once the request is under way
    } cases[] = {{"Navigate again", "/silent"}, {"the page goes on", "/first"}};
    view->TimeoutMs = 5000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        const auto asked = [&](const std::string& path) {
            const auto r = page.Requests();
            return std::count(r.begin(), r.end(), "GET " + path + " HTTP/1.1");
        };
        const auto before = asked("/next");
        view->Navigate(page.Url(c.first));
        ASSERT_TRUE(PumpUntil([&] { return asked(c.first) > 0; }));
        if (c.first == std::string("/silent")) view->Navigate(page.Url("/next"));
        ASSERT_TRUE(PumpUntil([&] {
            return asked("/next") > before && !webkit_web_view_is_loading(WEBKIT_WEB_VIEW(view->Widget()));
        }));
        EXPECT_EQ(events, std::vector<std::string>{"complete"});
    }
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
        // Room above the strip, as in the login window, for whatever WebKit
        // would draw over the window above it.
        form = std::make_unique<forms::Form>(forms_test::Size(400, 300));
        box = &form->AddTextBox(10, 10, 200, 20);
        view = &form->Add<forms::WebView>(0, 100, 400, 200);
        view->ScriptDialog = [this](const std::string& kind) { dialogs.push_back(kind); };
        view->DocumentComplete = [this](const std::string&) { ++completed; };
        form->Show();
        forms_test::Settle();
        forms_test::Activate(*form);
        box->SetFocus();
        aroundTheView = SteadyAroundTheView();
        // A window of WebKit's own (a modal one would hold the test) is noted
        // and closed after 15 s.
        fallback = g_timeout_add(15000, +[](gpointer self) -> gboolean {
            auto* f = static_cast<KeyboardFixture*>(self);
            f->fallback = 0;
            f->foreignWindows += f->ForeignWindows(true);
            return G_SOURCE_REMOVE;
        }, this);
    }
    void TearDown() override {
        if (fallback != 0) g_source_remove(fallback);
        ForeignWindows(true);
        form.reset();
    }

    // The shown windows besides the form (a menu and a tooltip are windows
    // too), closed when close is set.
    std::string ForeignWindows(bool close) {
        std::string names;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) g_object_ref(w->data);
        for (GList* w = windows; w; w = w->next) {
            if (w->data == form->Window() || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
            names += std::string(G_OBJECT_TYPE_NAME(w->data)) + " ";
            if (close) gtk_widget_destroy(GTK_WIDGET(w->data));
        }
        g_list_free_full(windows, g_object_unref);
        return names;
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

    // What shows over the window besides its own controls: a popover is a
    // child of the window itself, drawn over whatever lies below it.
    std::string OverTheWindow() const {
        struct Walk {
            GtkWidget* content;
            std::string names;
        } walk{gtk_bin_get_child(GTK_BIN(form->Window())), ""};
        gtk_container_forall(
            GTK_CONTAINER(form->Window()),
            [](GtkWidget* child, gpointer data) {
                auto* w = static_cast<Walk*>(data);
                if (child != w->content && gtk_widget_get_mapped(child))
                    w->names += std::string(G_OBJECT_TYPE_NAME(child)) + " ";
            },
            &walk);
        return walk.names;
    }
    // The window as the X server shows it, anything over it included, without
    // the view's rectangle and the text box's (its text and caret change).
    std::vector<uint8_t> AroundTheView() const {
        std::vector<uint8_t> px;
        GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(form->Window()));
        GdkPixbuf* shot =
            gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window), gdk_window_get_height(window));
        if (!shot) return px;
        px.reserve(static_cast<size_t>(gdk_pixbuf_get_width(shot)) * gdk_pixbuf_get_height(shot) * 3);
        const auto area = [&](GtkWidget* w, int margin) {
            GdkRectangle r{0, 0, gtk_widget_get_allocated_width(w) + 2 * margin,
                           gtk_widget_get_allocated_height(w) + 2 * margin};
            gtk_widget_translate_coordinates(w, GTK_WIDGET(form->Window()), -margin, -margin, &r.x, &r.y);
            return r;
        };
        const GdkRectangle skipped[] = {area(view->Widget(), 0), area(box->Widget(), 3)};
        const guchar* data = gdk_pixbuf_get_pixels(shot);
        const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
        for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y)
            for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
                const bool left = std::any_of(std::begin(skipped), std::end(skipped), [&](const GdkRectangle& r) {
                    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
                });
                for (int c = 0; c < 3; ++c) px.push_back(left ? 0 : data[y * stride + x * channels + c]);
            }
        g_object_unref(shot);
        return px;
    }
    // AroundTheView once two pictures a moment apart agree (the window's
    // first frame can lag on a busy machine).
    std::vector<uint8_t> SteadyAroundTheView() {
        std::vector<uint8_t> last = AroundTheView();
        for (int i = 0; i < 50; ++i) {
            forms_test::Settle();
            std::vector<uint8_t> now = AroundTheView();
            if (now == last && !now.empty()) break;
            last = std::move(now);
        }
        return last;
    }
    // How many pixels around the view differ from when the test began.
    size_t DrawnAroundTheView() const {
        const std::vector<uint8_t> now = AroundTheView();
        if (now.size() != aroundTheView.size()) return now.size() + aroundTheView.size();
        size_t n = 0;
        for (size_t i = 0; i < now.size(); i += 3) n += !std::equal(&now[i], &now[i] + 3, &aroundTheView[i]);
        return n;
    }

    std::unique_ptr<forms::Form> form;
    forms::TextBox* box = nullptr;
    forms::WebView* view = nullptr;
    std::vector<std::string> dialogs;
    int completed = 0;
    guint fallback = 0;
    std::string foreignWindows;
    std::vector<uint8_t> aroundTheView;
};

TEST_F(KeyboardFixture, APagesScriptCannotTakeTheKeyboardNorSeeWhatIsTyped) {
    LoopbackHttp page(200, "text/html", kGrabbingPage);
    const std::string ownChildren = ChildrenOfTheView();
    view->Navigate(page.Url("/notice"));
    ASSERT_TRUE(PumpUntil([&] { return completed > 0; }, 120));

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
    EXPECT_EQ(OverTheWindow(), "") << "something of WebKit's own shows over the window";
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
    ASSERT_TRUE(PumpUntil([&] { return completed > 0; }, 120));
    forms_test::Settle();
    forms_test::Mouse(view->Widget(), GDK_MOTION_NOTIFY, 50, 50);
    forms_test::ClickAt(view->Widget(), 50, 50);
    EXPECT_TRUE(PumpUntil([&] { return !RequestTo(page, "/followed").empty(); }, 20)) << "the link was not followed";
    forms_test::Type(*form, "ab");
    EXPECT_EQ(box->Text(), "ab");
    EXPECT_TRUE(box->HasFocus());
}

// A page that asks for credentials in a loop and then with script dialogs:
// what the view tells of is bounded for both together.
TEST_F(KeyboardFixture, CredentialsRequestsAndScriptDialogsShareOneBound) {
    LoopbackHttp page(200, "text/html", R"(<html><body><script>
function next(i) {
  if (i == 60) {
    for (var j = 0; j < 60; ++j) alert(j);
    new Image().src = "/done";
    return;
  }
  fetch("/auth" + i).then(function () { next(i + 1); }, function () { next(i + 1); });
}
next(0);
</script></body></html>)");
    page.Answer("/auth", 401, "text/html", "<html>no</html>", "WWW-Authenticate: Basic realm=\"notice\"\r\n");
    view->Navigate(page.Url("/notice"));
    ASSERT_TRUE(PumpUntil([&] { return !RequestTo(page, "/done").empty(); }, 60));
    EXPECT_EQ(dialogs.size(), static_cast<size_t>(forms::WebView::kMaxReportedDialogs));
    EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), "credentials request"), 60);
}

// ---- nothing of WebKit's own shows -------------------------------------------------

// A notice page that raises one thing for which WebKit would show a dialog,
// a window, a menu or a message of its own, or ask the player: the name after
// '#' says which. It raises it by itself, or on a click in the strip as a
// page's click handler can; a title text shows where the pointer rests, and
// the player's click on its form's button submits the form (whose fields are
// not valid, so it must not be sent).
constexpr const char* kRaisingPage = R"(<html><body style="margin:0">
<select id="menu" style="position:absolute;left:0;top:0;width:90px;height:30px"><option>a<option>b</select>
<div style="position:absolute;left:0;top:40px;width:90px">
<input type="file" id="file"><input type="color" id="colour"><input type="date" id="date">
<input id="suggest" list="words"><datalist id="words"><option value="one"><option value="two"></datalist>
<a id="blank" href="/blank" target="_blank">new</a></div>
<div id="pad" style="position:absolute;left:100px;top:0;width:300px;height:200px"></div>
<form id="form" action="/outcome" style="position:absolute;left:250px;top:0;width:150px;margin:0">
<input id="need" name="need" required style="width:140px"><input id="mail" name="mail" type="email" value="bad"
 style="width:140px"><button id="send" style="position:absolute;left:0;top:160px;width:60px;height:30px">send</button>
</form><div id="host" style="position:absolute;left:110px;top:0"></div>
<script>
function report(path) { new Image().src = path; }
function frame(src) { var f = document.createElement("iframe"); f.src = src; document.body.appendChild(f); }
function outcome(p) { p.then(function () { report("/outcome?ok"); }, function (e) { report("/outcome?" + e.name); }); }
var byItself = {
  credentials: function () { frame("/auth"); },
  geolocation: function () { navigator.geolocation.getCurrentPosition(function () { report("/outcome?ok"); },
                                                                  function (e) { report("/outcome?" + e.code); }); },
  camera: function () { outcome(navigator.mediaDevices.getUserMedia({audio: true, video: true})); },
  download: function () { frame("/file"); },
  validity: function () {
    var f = document.getElementById("need");
    f.setCustomValidity("the notice page's own words");
    report("/outcome?" + f.reportValidity());
  },
  email: function () { report("/outcome?" + document.getElementById("mail").reportValidity()); },
  shadow: function () {
    var s = document.getElementById("host").attachShadow({mode: "closed"});
    s.innerHTML = "<input required>";
    report("/outcome?" + s.firstChild.reportValidity());
  },
};
var onClick = {
  clipboard: function () { outcome(navigator.clipboard.readText()); },
  file: function () { document.getElementById("file").click(); },
  colour: function () { document.getElementById("colour").click(); },
  fullscreen: function () { outcome(document.getElementById("pad").requestFullscreen()); },
  window: function () { report("/outcome?" + (window.open("/popup") ? "window" : "none")); },
  link: function () { document.getElementById("blank").click(); },
  date: function () { document.getElementById("date").showPicker(); },
  suggestions: function () { var s = document.getElementById("suggest"); s.focus(); s.showPicker(); },
};
var kind = location.hash.substring(1);
if (byItself[kind]) setTimeout(byItself[kind], 100);
document.getElementById("pad").addEventListener("click", function () {
  try { if (onClick[kind]) onClick[kind](); } catch (e) { report("/outcome?" + e.name); }
  report("/clicked");
});
if (kind == "tooltip") document.getElementById("pad").title = "the notice page's own words ".repeat(200);
</script></body></html>)";

struct Raised {
    const char* name;
    const char* kind;  // the page's name for it
    enum { kByItself, kClickOnPage, kClickOnMenu, kClickOnSubmit, kPointerRests } how;
    std::vector<std::string> logged;  // what the view tells of
    const char* outcome;  // what the page learns of its request ("" when it reports none)
};
void PrintTo(const Raised& c, std::ostream* out) { *out << c.name; }

class RaisedFixture : public KeyboardFixture, public testing::WithParamInterface<Raised> {
protected:
    void SetUp() override {
        KeyboardFixture::SetUp();
        // Nothing here holds the test: what WebKit shows stays to be seen.
        g_source_remove(fallback);
        fallback = 0;
        // The player's machine has a camera and a microphone.
        WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view->Widget()));
        WebKitFeatureList* features = webkit_settings_get_all_features();
        for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
            WebKitFeature* f = webkit_feature_list_get(features, i);
            if (std::string(webkit_feature_get_identifier(f)) == "MockCaptureDevices")
                webkit_settings_set_feature_enabled(settings, f, TRUE);
        }
        webkit_feature_list_unref(features);
        // Where a download would go, were it kept.
        downloads = g_signal_connect(webkit_web_view_get_context(WEBKIT_WEB_VIEW(view->Widget())), "download-started",
                                     G_CALLBACK(Download), this);
        fullScreen = std::make_unique<forms_test::FullScreenWatch>(form->Window());
        // Whatever is drawn around the view and left there is seen: its pixels
        // are looked at every 100 ms (GTK shows a popover whole at its first
        // frame). More often would take the main loop from the page's load on
        // a busy machine.
        g_object_get(gtk_settings_get_default(), "gtk-enable-animations", &animations, nullptr);
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
        watch = g_timeout_add(100, +[](gpointer self) -> gboolean {
            auto* f = static_cast<RaisedFixture*>(self);
            f->mostDrawnAroundTheView = std::max(f->mostDrawnAroundTheView, f->DrawnAroundTheView());
            return G_SOURCE_CONTINUE;
        }, this);
    }
    void TearDown() override {
        g_source_remove(watch);
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", animations, nullptr);
        g_signal_handler_disconnect(webkit_web_view_get_context(WEBKIT_WEB_VIEW(view->Widget())), downloads);
        for (GObject* d : started) {
            g_signal_handlers_disconnect_by_data(d, this);
            g_object_unref(d);
        }
        fullScreen.reset();
        KeyboardFixture::TearDown();
    }
    static void Download(WebKitWebContext*, WebKitDownload* download, RaisedFixture* f) {
        f->started.push_back(G_OBJECT(g_object_ref(download)));
        const std::string uri = "file://" + (f->folder / "download").string();
        webkit_download_set_destination(download, uri.c_str());
        g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError*, RaisedFixture* f) {
            f->downloadEnds.push_back("failed");
        }), f);
        g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload*, RaisedFixture* f) {
            f->downloadEnds.push_back("finished");
        }), f);
    }
    void Pump(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        PumpUntil([&] { return std::chrono::steady_clock::now() > until; }, 1 + ms / 1000);
    }

    TempDir folder;
    gulong downloads = 0;
    std::vector<GObject*> started;
    std::vector<std::string> downloadEnds;
    std::unique_ptr<forms_test::FullScreenWatch> fullScreen;
    gboolean animations = TRUE;
    guint watch = 0;
    size_t mostDrawnAroundTheView = 0;
};

// While the page raises it and the player types: the box keeps every key,
// nothing but the strip shows, and the view tells of what it refused.
TEST_P(RaisedFixture, NothingButTheStripShowsAndTheBoxKeepsEveryKey) {
    const Raised& c = GetParam();
    LoopbackHttp page(200, "text/html", kRaisingPage);
    page.Answer("/auth", 401, "text/html", "<html>no</html>", "WWW-Authenticate: Basic realm=\"notice\"\r\n");
    page.Answer("/file", 200, "application/octet-stream", "data",
                "Content-Disposition: attachment; filename=\"x\"\r\n");
    const std::string ownChildren = ChildrenOfTheView();
    view->Navigate(page.Url("/notice#" + std::string(c.kind)));
    ASSERT_TRUE(PumpUntil([&] { return completed > 0; }, 120));
    forms_test::Settle();

    forms_test::Type(*form, "a");
    if (c.how == Raised::kClickOnPage) forms_test::ClickAt(view->Widget(), 250, 100);
    if (c.how == Raised::kClickOnMenu) forms_test::ClickAt(view->Widget(), 40, 15);
    if (c.how == Raised::kClickOnSubmit) forms_test::ClickAt(view->Widget(), 280, 175);
    if (c.how == Raised::kPointerRests) {
        // GTK shows a tooltip where the display's own pointer rests a while.
        gint x = 0, y = 0;
        gdk_window_get_origin(forms_test::InputWindowOf(view->Widget()), &x, &y);
        gdk_device_warp(forms_test::Pointer(), gdk_screen_get_default(), x + 250, y + 100);
        for (int i = 0; i < 3; ++i) {
            Pump(300);
            forms_test::Mouse(view->Widget(), GDK_MOTION_NOTIFY, 250 + i, 100);
        }
        PumpUntil([&] { return !ForeignWindows(false).empty(); }, 3);
    }
    const std::string outcome = c.outcome[0] ? "GET /outcome?" + std::string(c.outcome) + " HTTP/1.1" : "";
    if (c.logged.empty() && c.how != Raised::kPointerRests) {
        // Nothing to tell of: a window of WebKit's would show at once.
        EXPECT_TRUE(PumpUntil([&] { return !RequestTo(page, "/clicked").empty(); }, 20));
        Pump(1000);
    } else {
        PumpUntil([&] { return dialogs.size() >= c.logged.size(); }, 60);
    }
    if (!outcome.empty()) PumpUntil([&] { return !RequestTo(page, "/outcome").empty(); }, 20);
    if (c.how == Raised::kClickOnSubmit) Pump(1000);  // a form sent would have come by now
    EXPECT_EQ(RequestTo(page, "/outcome"), outcome);
    const std::string shownWhileTyping = ForeignWindows(false);
    const std::string overWhileTyping = OverTheWindow();
    forms_test::Type(*form, "b");
    Pump(200);

    EXPECT_EQ(box->Text(), "ab");
    EXPECT_TRUE(box->HasFocus());
    EXPECT_EQ(shownWhileTyping, "") << "a window of WebKit's own was shown";
    EXPECT_EQ(ForeignWindows(false), "") << "a window of WebKit's own is shown";
    EXPECT_EQ(ChildrenOfTheView(), ownChildren) << "a dialog is shown in the view";
    EXPECT_EQ(overWhileTyping, "") << "something of WebKit's own showed over the window";
    EXPECT_EQ(OverTheWindow(), "") << "something of WebKit's own shows over the window";
    EXPECT_EQ(std::max(mostDrawnAroundTheView, DrawnAroundTheView()), 0u) << "pixels around the view changed";
    GtkWidget* grab = gtk_grab_get_current();
    const std::string holder = grab ? G_OBJECT_TYPE_NAME(grab) : "";
    EXPECT_EQ(holder, "") << "a widget of WebKit's own holds the input";
    EXPECT_EQ(fullScreen->Requests(), 0) << "the window was asked to show full screen";
    EXPECT_EQ(dialogs, c.logged);
    if (std::string(c.kind) == "download") {
        EXPECT_TRUE(PumpUntil([&] { return !downloadEnds.empty(); }, 20));
        EXPECT_EQ(downloadEnds.empty() ? "" : downloadEnds.front(), "failed");
        EXPECT_FALSE(std::filesystem::exists(folder / "download")) << "the page's download was kept";
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, RaisedFixture,
    testing::Values(
        Raised{"CredentialsForAFrame", "credentials", Raised::kByItself, {"credentials request"}, ""},
        Raised{"Geolocation", "geolocation", Raised::kByItself, {"geolocation request"}, "1"},  // denied
        Raised{"CameraAndMicrophone", "camera", Raised::kByItself, {"camera or microphone request"}, "NotAllowedError"},
        Raised{"DownloadInAFrame", "download", Raised::kByItself, {"download"}, ""},
        Raised{"ClipboardRead", "clipboard", Raised::kClickOnPage, {"clipboard request"}, "NotAllowedError"},
        Raised{"FileChooser", "file", Raised::kClickOnPage, {"file chooser"}, ""},
        Raised{"ColourChooser", "colour", Raised::kClickOnPage, {"colour chooser"}, ""},
        Raised{"NewWindowByScript", "window", Raised::kClickOnPage, {"new window"}, "none"},
        Raised{"NewWindowByLink", "link", Raised::kClickOnPage, {"new window"}, ""},
        Raised{"OptionMenu", "menu", Raised::kClickOnMenu, {"option menu"}, ""},
        Raised{"FullScreen", "fullscreen", Raised::kClickOnPage, {}, "TypeError"},
        Raised{"DatePicker", "date", Raised::kClickOnPage, {}, ""},
        Raised{"Suggestions", "suggestions", Raised::kClickOnPage, {}, ""},
        Raised{"TitleTooltip", "tooltip", Raised::kPointerRests, {}, ""},
        Raised{"ValidityMessageByScript", "validity", Raised::kByItself, {"validation message"}, "false"},
        Raised{"EmailMessageByScript", "email", Raised::kByItself, {"validation message"}, "false"},
        Raised{"ValidityMessageInAClosedShadowRoot", "shadow", Raised::kByItself, {"validation message"}, "false"},
        Raised{"SubmitWithAnInvalidField", "submit", Raised::kClickOnSubmit, {"validation message"}, ""}),
    [](const testing::TestParamInfo<Raised>& info) { return std::string(info.param.name); });

}  // namespace
