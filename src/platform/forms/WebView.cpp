#include "platform/forms/WebView.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

#include "platform/forms/FormsRuntime.h"

namespace forms {

// The WebKit signal handlers: each raises the control's events under the guard.
struct WebSignals {
    static constexpr const char* kSelf = "forms-web-view";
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
    // Whatever else the page asks of WebKit that would show a window or a
    // dialog of WebKit's own, or ask the player, is refused the same way.
    template <typename Request, void (*Cancel)(Request*), const char* Kind>
    static gboolean Cancelled(WebKitWebView*, Request* request, WebView* w) {
        Cancel(request);
        w->Refused(Kind);
        return TRUE;
    }
    static constexpr char kFileChooser[] = "file chooser", kColourChooser[] = "colour chooser";
    // Refused as a browser whose user dismissed the question: the load goes
    // on without credentials and gets the server's 401 answer, so a page
    // behind a challenge fails as any other page of status 400 or more.
    // (Cancelling the request would end the load as cancelled, which is what
    // a load given up for the next one ends with.)
    static gboolean Credentials(WebKitWebView*, WebKitAuthenticationRequest* request, WebView* w) {
        webkit_authentication_request_authenticate(request, nullptr);
        w->Refused("credentials request");
        return TRUE;
    }
    static gboolean Permission(WebKitWebView*, WebKitPermissionRequest* request, WebView* w) {
        webkit_permission_request_deny(request);
        w->Refused(PermissionKind(request));
        return TRUE;
    }
    static const char* PermissionKind(WebKitPermissionRequest* r) {
        if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(r)) return "geolocation request";
        if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(r)) return "notification request";
        if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(r))
            return webkit_user_media_permission_is_for_display_device(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(r))
                       ? "screen capture request"
                       : "camera or microphone request";
        if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(r)) return "pointer lock request";
        if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(r)) return "clipboard request";
        if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(r)) return "device list request";
        if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(r)) return "storage access request";
        if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(r)) return "media key request";
        if (WEBKIT_IS_INSTALL_MISSING_MEDIA_PLUGINS_PERMISSION_REQUEST(r)) return "media plugin request";
        return "permission request";
    }
    static gboolean OptionMenu(WebKitWebView*, WebKitOptionMenu* menu, GdkEvent*, GdkRectangle*, WebView* w) {
        webkit_option_menu_close(menu);
        w->Refused("option menu");
        return TRUE;
    }
    static GtkWidget* NewWindow(WebKitWebView*, WebKitNavigationAction*, WebView* w) {
        w->Refused("new window");
        return nullptr;
    }
    // Every download of the run's context is a page's: none is kept, and
    // nothing is written.
    static void Download(WebKitWebContext*, WebKitDownload* download, gpointer) {
        webkit_download_cancel(download);
        WebKitWebView* view = webkit_download_get_web_view(download);
        if (auto* w = view ? static_cast<WebView*>(g_object_get_data(G_OBJECT(view), kSelf)) : nullptr)
            w->Refused("download");
    }
    // A tooltip of the page's title texts can reach past the strip.
    static gboolean Tooltip(GtkWidget* view, gint, gint, gboolean, GtkTooltip*, WebView*) {
        g_signal_stop_emission_by_name(view, "query-tooltip");
        return FALSE;
    }
    // WebKit pops some things of its own up over the window with no signal to
    // refuse them first: a form field's validation message (the page's
    // reportValidity(), or a submit with a field not valid) and the emoji
    // chooser, each a popover of the window pointing into the view. Such a
    // popover of a view is hidden before it is drawn: see-through at once,
    // and hidden at the main loop's next turn, ahead of any drawing.
    struct Popover {
        GtkWidget* popover;
        GtkWidget* view;
        const char* kind;
    };
    static gboolean PopoverMapped(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
        GtkWidget* popover = GTK_WIDGET(g_value_get_object(&params[0]));
        GtkWidget* view = GTK_IS_POPOVER(popover) ? ViewOf(popover) : nullptr;
        if (!view) return TRUE;
        gtk_widget_set_opacity(popover, 0);
        const char* kind = GTK_IS_LABEL(gtk_bin_get_child(GTK_BIN(popover))) ? "validation message" : "popover";
        g_idle_add_full(G_PRIORITY_HIGH, HidePopover,
                        new Popover{GTK_WIDGET(g_object_ref(popover)), GTK_WIDGET(g_object_ref(view)), kind},
                        +[](gpointer data) {
                            auto* p = static_cast<Popover*>(data);
                            g_object_unref(p->popover);
                            g_object_unref(p->view);
                            delete p;
                        });
        return TRUE;  // the hook stays
    }
    static gboolean HidePopover(gpointer data) {
        auto* p = static_cast<Popover*>(data);
        gtk_widget_hide(p->popover);
        // Told of unless the control is gone meanwhile (WebKit may have
        // destroyed the popover too: it was shown all the same).
        if (auto* w = static_cast<WebView*>(g_object_get_data(G_OBJECT(p->view), kSelf))) w->Refused(p->kind);
        return G_SOURCE_REMOVE;
    }
    // The view of a control that a popover points into.
    static GtkWidget* ViewOf(GtkWidget* popover) {
        for (GtkWidget* a = gtk_popover_get_relative_to(GTK_POPOVER(popover)); a; a = gtk_widget_get_parent(a))
            if (g_object_get_data(G_OBJECT(a), kSelf)) return a;
        return nullptr;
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
        g_signal_connect(c, "download-started", G_CALLBACK(WebSignals::Download), nullptr);
        g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, WebSignals::PopoverMapped, nullptr,
                                   nullptr);
        return c;
    }();
    GtkWidget* view = webkit_web_view_new_with_context(context);
    // No full screen: the page's request fails as in a browser without it
    // (WebKit would make the whole window full screen).
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
    webkit_settings_set_enable_fullscreen(settings, FALSE);
    // The date and time fields open a calendar of WebKit's own that takes the
    // keyboard, and a field with a list of suggestions opens a window of
    // them: without these features such fields are plain text fields.
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* f = webkit_feature_list_get(features, i);
        const std::string_view id = webkit_feature_get_identifier(f);
        for (const char* off : {"InputTypeDate", "InputTypeDateTimeLocal", "InputTypeMonth", "InputTypeTime",
                                "InputTypeWeek", "DataListElement"})
            if (id == off) webkit_settings_set_feature_enabled(settings, f, FALSE);
    }
    webkit_feature_list_unref(features);
    return view;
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
    g_signal_connect(widget_, "authenticate", G_CALLBACK(WebSignals::Credentials), this);
    g_signal_connect(widget_, "run-file-chooser",
                     G_CALLBACK((WebSignals::Cancelled<WebKitFileChooserRequest, webkit_file_chooser_request_cancel,
                                                       WebSignals::kFileChooser>)),
                     this);
    g_signal_connect(widget_, "run-color-chooser",
                     G_CALLBACK((WebSignals::Cancelled<WebKitColorChooserRequest, webkit_color_chooser_request_cancel,
                                                       WebSignals::kColourChooser>)),
                     this);
    g_signal_connect(widget_, "permission-request", G_CALLBACK(WebSignals::Permission), this);
    g_signal_connect(widget_, "show-option-menu", G_CALLBACK(WebSignals::OptionMenu), this);
    g_signal_connect(widget_, "create", G_CALLBACK(WebSignals::NewWindow), this);
    g_signal_connect(widget_, "query-tooltip", G_CALLBACK(WebSignals::Tooltip), this);
    // The context's downloads find the control through its view while both live.
    g_object_set_data(G_OBJECT(widget_), WebSignals::kSelf, this);
    g_signal_connect(widget_, "destroy", G_CALLBACK(+[](GtkWidget* view, gpointer) {
        g_object_set_data(G_OBJECT(view), WebSignals::kSelf, nullptr);
    }), nullptr);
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
