// The web view against a web server on the loopback interface: a page that
// loads completes; a missing page, a refused connection and a server that
// never answers each end in NavigateError, then completion; loading never
// holds up the caller, and a slow start of WebKit's processes is no failure.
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

}  // namespace
