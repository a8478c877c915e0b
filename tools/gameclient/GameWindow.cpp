/*
 * Builds the game client's small GTK window from the hall's command line and polls it for closing.
 * TitleFromCommandLine splits the "-" separated argument and converts each field from GBK to
 * UTF-8; Caption and Open turn the resulting GameTitle into the window title and a centred markup
 * label. Open must succeed before ClosedByPlayer does anything: its delete-event handler only sets
 * closed_, and ClosedByPlayer pumps pending events and reports that flag.
 */
#include "GameWindow.h"

#include <gtk/gtk.h>

#include <sstream>
#include <vector>

#include "platform/CodePage.h"

namespace gameclient {

namespace {

// The names go into Pango markup, so characters such as "<" or "&" must be escaped; GLib returns a
// newly allocated string, which is copied and then freed.
std::string Escaped(const std::string& text) {
    gchar* e = g_markup_escape_text(text.c_str(), -1);
    std::string out(e);
    g_free(e);
    return out;
}

}  // namespace

GameTitle TitleFromCommandLine(const std::string& argument, const std::string& program) {
    std::vector<std::string> fields;
    std::stringstream ss(argument);
    for (std::string f; std::getline(ss, f, '-');) fields.push_back(platform::GbkToUtf8(f));
    GameTitle t;
    if (fields.size() >= 3) {
        t.server = fields[0] + ":" + fields[1];
        t.room = fields[2];
    }
    if (fields.size() >= 10) {
        t.group = fields[8];
        t.game = fields[9];
    }
    if (t.game.empty()) t.game = program;
    return t;
}

std::string Caption(const GameTitle& t) { return t.room.empty() ? t.game : t.game + " - 房间 " + t.room; }

bool GameWindow::Open(const GameTitle& t) {
    // Without a display this fails before any widget is made, and open_ stays false.
    if (!gtk_init_check(nullptr, nullptr)) return false;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), Caption(t).c_str());
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    // The top-left corner of the screen, clear of the hall's window in its middle.
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    std::string markup = "<big><b>" + Escaped(t.game) + "</b></big>";
    if (!t.room.empty())
        markup += "\n" + (t.group.empty() ? std::string() : Escaped(t.group) + " · ") + "房间 " + Escaped(t.room);
    if (!t.server.empty()) markup += "\n服务器 " + Escaped(t.server);
    markup += "\n\n关闭本窗口即退出游戏。";
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_markup(GTK_LABEL(label), markup.c_str());
    gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
    gtk_container_set_border_width(GTK_CONTAINER(window), 16);
    gtk_container_add(GTK_CONTAINER(window), label);
    // Closing is left to the game: it tells the hall first, then ends.
    g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer closed) -> gboolean {
                         *static_cast<bool*>(closed) = true;
                         // Returning TRUE stops the default handler, so the window is not
                         // destroyed; the flag is written through a pointer to closed_, so this
                         // GameWindow must stay alive while events are handled.
                         return TRUE;
                     }),
                     &closed_);
    gtk_widget_show_all(window);
    open_ = true;
    return true;
}

bool GameWindow::ClosedByPlayer() {
    // When Open failed no events are pumped and closed_ stays false, so a headless run never
    // reports a close.
    if (open_)
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    return closed_;
}

}  // namespace gameclient
