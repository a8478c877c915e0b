#include "platform/forms/WebView.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/forms/FormsRuntime.h"

namespace forms {

// The WebKit signal handlers: each raises the control's events under the guard.
struct WebSignals {
    static void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, WebView* w) {
        if (event == WEBKIT_LOAD_STARTED) {
            w->StartTimer();
        } else if (event == WEBKIT_LOAD_COMMITTED) {
            WebKitWebResource* main = webkit_web_view_get_main_resource(view);
            WebKitURIResponse* response = main ? webkit_web_resource_get_response(main) : nullptr;
            const guint status = response ? webkit_uri_response_get_status_code(response) : 0;
            if (status >= 400 && !w->failed_) {
                w->failed_ = true;
                if (w->NavigateError) RaiseGuarded([&] { w->NavigateError(w->url_, static_cast<int32_t>(status)); });
            }
            w->Status("");
        } else if (event == WEBKIT_LOAD_FINISHED) {
            w->Status("");
            w->Ended();
        }
    }
    static gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, WebView* w) {
        // A load given up for the next one is no failure of the page.
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return TRUE;
        if (!w->failed_) {
            w->failed_ = true;
            if (w->NavigateError) RaiseGuarded([&] { w->NavigateError(w->url_, 0); });
        }
        return TRUE;  // no error page of WebKit's own
    }
    static void MouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, WebView* w) {
        const gchar* link = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
        w->Status(link ? link : "");
    }
    static gboolean ContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, WebView* w) {
        if (!w->ContextMenu) return FALSE;
        bool show = true;
        RaiseGuarded([&] { show = w->ContextMenu(); });
        return show ? FALSE : TRUE;
    }
    // Answered at once, as the player would dismiss it, and never shown.
    static gboolean Dialog(WebKitWebView*, WebKitScriptDialog* dialog, WebView* w) {
        const char* kind = "alert";
        switch (webkit_script_dialog_get_dialog_type(dialog)) {
            case WEBKIT_SCRIPT_DIALOG_ALERT:
                break;
            case WEBKIT_SCRIPT_DIALOG_CONFIRM:
                kind = "confirm";
                webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
                break;
            case WEBKIT_SCRIPT_DIALOG_PROMPT:
                kind = "prompt";  // no text set: the prompt gives null
                break;
            case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
                kind = "beforeunload";
                webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);  // leave
                break;
        }
        w->Refused(kind);
        return TRUE;
    }
    static gboolean Print(WebKitWebView*, WebKitPrintOperation*, WebView* w) {
        w->Refused("print");
        return TRUE;
    }
    static gboolean TimedOut(gpointer self) {
        auto* w = static_cast<WebView*>(self);
        w->timer_ = 0;
        if (!w->failed_) {
            w->failed_ = true;
            if (w->NavigateError) RaiseGuarded([&] { w->NavigateError(w->url_, 0); });
        }
        webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(w->Widget()));
        return G_SOURCE_REMOVE;
    }
};

namespace {

GtkWidget* NewView() {
    // One ephemeral context for the run: pages keep no cookies or cache on
    // disk, and every view shares its network process.
    // Its web processes run in WebKit's sandbox.
    static WebKitWebContext* const context = [] {
        WebKitWebContext* c = webkit_web_context_new_ephemeral();
        webkit_web_context_set_sandbox_enabled(c, TRUE);
        return c;
    }();
    return webkit_web_view_new_with_context(context);
}

}  // namespace

WebView::WebView(Form& form, int32_t left, int32_t top, int32_t width, int32_t height)
    : Control(form, NewView(), false) {
    g_signal_connect(widget_, "load-changed", G_CALLBACK(WebSignals::LoadChanged), this);
    g_signal_connect(widget_, "load-failed", G_CALLBACK(WebSignals::LoadFailed), this);
    g_signal_connect(widget_, "mouse-target-changed", G_CALLBACK(WebSignals::MouseTarget), this);
    g_signal_connect(widget_, "context-menu", G_CALLBACK(WebSignals::ContextMenu), this);
    g_signal_connect(widget_, "script-dialog", G_CALLBACK(WebSignals::Dialog), this);
    g_signal_connect(widget_, "print", G_CALLBACK(WebSignals::Print), this);
    // WebKit grabs the focus for a click and for the page's focus requests:
    // a view that cannot take it leaves the keyboard where it is.
    gtk_widget_set_can_focus(widget_, FALSE);
    Move(left, top, width, height);
    gtk_widget_show(widget_);
}

// The window has destroyed the widget, and with it the signal connections.
WebView::~WebView() { StopTimer(); }

void WebView::Navigate(const std::string& url) {
    StopTimer();
    url_ = url;
    failed_ = false;
    ended_ = false;
    timerArmed_ = TimeoutMs > 0;
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(widget_), url.c_str());
}

void WebView::RunScript(const std::string& script) {
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(widget_), script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

void WebView::ZOrder() {
    if (!gtk_widget_get_has_window(widget_)) return;
    if (GdkWindow* w = gtk_widget_get_window(widget_)) gdk_window_raise(w);
}

// The time-out counts from when the web process starts the load, so that a
// slow start of WebKit's processes is not taken for a page that never comes.
void WebView::StartTimer() {
    if (!timerArmed_) return;
    timerArmed_ = false;
    if (timer_ != 0) g_source_remove(timer_);
    timer_ = g_timeout_add(static_cast<guint>(TimeoutMs), WebSignals::TimedOut, this);
}

void WebView::StopTimer() {
    timerArmed_ = false;
    if (timer_ == 0) return;
    g_source_remove(timer_);
    timer_ = 0;
}

void WebView::Status(const std::string& text) {
    if (StatusTextChange) RaiseGuarded([&] { StatusTextChange(text); });
}

void WebView::Refused(const char* kind) {
    if (dialogsReported_ >= kMaxReportedDialogs) return;
    ++dialogsReported_;
    if (ScriptDialog) RaiseGuarded([&] { ScriptDialog(kind); });
}

void WebView::Ended() {
    StopTimer();
    if (ended_) return;
    ended_ = true;
    if (DownloadComplete) RaiseGuarded(DownloadComplete);
    if (DocumentComplete) RaiseGuarded([&] { DocumentComplete(url_); });
}

}  // namespace forms
