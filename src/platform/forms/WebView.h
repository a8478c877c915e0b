// A web page shown in an ordinary window (WebKitGTK), with the events of the
// original browser control:
//   NavigateError     the page could not be loaded: a network failure, an
//                     HTTP status of 400 or more (a page behind a request
//                     for credentials included), a download, or no answer
//                     within the time-out counted from when the web process
//                     starts the load (the load is then stopped); a load
//                     given up for the next one is no failure
//   DownloadComplete  a load ended, loaded or failed
//   DocumentComplete  a load ended (after NavigateError for a failed one)
//   StatusTextChange  the status text changed: the load committed, finished,
//                     or the pointer went over a link or off it
// ContextMenu decides whether the page's context menu shows (no handler: it
// shows). Loading never blocks: the page comes in through GLib's main context.
//
// The page never gets the keyboard: the view takes no focus (a click still
// reaches the page, so links work), so focus requests of the page's script
// are refused and keys stay with the window's own controls. Nothing of
// WebKit's own is ever shown for the page, nor is the player asked: its script
// dialogs are answered at once (an alert is closed, a confirm and a prompt are
// answered as cancelled (false, null), a question before leaving the page
// lets it go); a request for credentials is answered with none (the page
// gets the server's 401 answer); a request to print, a permission
// request (location, notifications, camera and microphone, clipboard, ...),
// a file or colour chooser, a <select>'s option menu, a new window and a
// download are refused; a form field's validation message (the page's
// reportValidity(), or a submit with a field not valid, which is still not
// sent) and any other popover WebKit puts over the window for the view are
// hidden before they are drawn. ScriptDialog tells of each (the first
// kMaxReportedDialogs of the view's life together, so a page that asks in a
// loop costs a bounded log). Full screen is off; date, time and suggestion
// fields are plain text fields (WebKit would open a calendar or a list of its
// own); the page's title texts show no tooltip.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/forms/Form.h"

namespace forms {

class WebView : public Control {
public:
    WebView(Form& form, int32_t left, int32_t top, int32_t width, int32_t height);
    ~WebView() override;

    // Starts loading url; a load under way is given up.
    void Navigate(const std::string& url);
    const std::string& LocationURL() const { return url_; }
    // Milliseconds a load may take, from when the web process starts it,
    // before it counts as failed; 0 waits for ever.
    int32_t TimeoutMs = 0;
    // Runs a script in the page; its result and its failure are ignored.
    void RunScript(const std::string& script);
    // Raises the control above its sibling controls.
    void ZOrder();

    std::function<void(const std::string& url, int32_t status)> NavigateError;
    std::function<void()> DownloadComplete;
    std::function<void(const std::string& url)> DocumentComplete;
    std::function<void(const std::string& text)> StatusTextChange;
    std::function<bool()> ContextMenu;
    // kind: "alert", "confirm", "prompt", "beforeunload", "print",
    // "credentials request", "<what> request" for a permission request
    // ("geolocation request", "camera or microphone request", ...),
    // "file chooser", "colour chooser", "option menu", "new window",
    // "download", "validation message" or "popover".
    std::function<void(const std::string& kind)> ScriptDialog;
    static constexpr int32_t kMaxReportedDialogs = 100;

private:
    friend struct WebSignals;
    void StartTimer();
    void StopTimer();
    void Status(const std::string& text);
    void Ended();
    void Refused(const char* kind);

    std::string url_;
    unsigned timer_ = 0;
    bool timerArmed_ = false;  // Navigate's load has not started yet
    bool failed_ = false;  // the load under way has raised NavigateError
    bool ended_ = true;
    int32_t dialogsReported_ = 0;
};

}  // namespace forms
